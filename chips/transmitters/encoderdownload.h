#pragma once

#include "regdata.h"

#include <QString>

class ChipWidget;

// Every download of an encoder transmitter goes through the burner dialog with its address rules:
// the page's configuration (or, for the custom download, a header file chosen in the dialog) is
// sent only when the user presses the dialog's button, which follows the page's Download status.
class EncoderDownload
{
public:
    // Shows the dialog modally; the result and error of its last download attempt (false with an
    // empty error when none ran). The dialog is deleted before returning.
    static bool run(ChipWidget* page, const S_RegData& data, QString& error, bool custom);
};
