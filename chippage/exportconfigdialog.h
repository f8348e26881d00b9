#pragma once

#include "dbrecords.h"
#include "regdata.h"

#include <QByteArray>
#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

// Writes a page's register configuration as a C header (array "rf_config") or, for the one chip
// that takes it, as a raw register file. Never shown: it only parents the file dialog and the
// message boxes of the export.
class ExportConfigDialog : public QDialog
{
public:
    ExportConfigDialog();
    ~ExportConfigDialog() override;

    // True when the user chose a file, false when the save dialog was cancelled.
    bool exportConfig(S_ChipsTable chip, S_RegData data);
    // Both return whether the whole file reached the disk; a failure leaves any old file as it was.
    bool writeHeaderFile(QString path, S_RegData data);
    bool writeSbinFile(QString path, S_RegData data);

    // The header text of a configuration, before conversion to the local 8-bit encoding.
    static QString headerText(const QString& fileName, const S_RegData& data, const QString& version,
                              const QDateTime& time);

    // Exports stamp the header with this clock; tests fix it to get byte-exact files.
    static void setClock(std::function<QDateTime()> clock);

private:
    static std::function<QDateTime()>& clock();
};
