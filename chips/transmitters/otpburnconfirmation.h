#pragma once

#include <QString>

#include <functional>

class QWidget;

// The confirmations around burning a one-time-programmable chip, shared by every OTP transmitter
// page. A burn starts only after the user chose "Continue"; a chip that the board reports as
// already burned is burned again only after a second "Continue". Texts are translated in the
// calling page's context.
class OtpBurnConfirmation
{
public:
    // error, force -> burned; the page's base burn.
    using BaseBurn = std::function<bool(QString& error, bool force)>;

    // burnedText: the board's result text for an already burned chip. cancelText (untranslated):
    // the error text left behind when the user cancels.
    static bool burn(QWidget* page, const char* context, const char* cancelText, const QString& burnedText,
                     QString& error, const BaseBurn& baseBurn);

    // The modal warning box "Tips" with "Continue" (default) and "Cancel" and no Escape button.
    // True only when "Continue" was clicked: closing the box any other way counts as Cancel.
    static bool ask(QWidget* parent, const char* context, const QString& text);
};
