/*
 * Runs one modal burner-dialog session for an encoder page. The dialog's button follows the page's
 * status, and the dialog is fed either the page's register data or a configuration-file row.
 */
#include "encoderdownload.h"

#include "burnerdialog.h"
#include "chipwidget.h"
#include "taviprotocol.h"

#include <QCoreApplication>
#include <QPointer>

bool EncoderDownload::run(ChipWidget* page, const S_RegData& data, QString& error, bool custom)
{
    QPointer<BurnerDialog> dialog = new BurnerDialog(page->chipInfo(), page);
    // The dialog is the connection's context: the connection ends with the dialog.
    QObject::connect(page, &ChipWidget::btnStatusChanged, dialog, [dialog](int status) {
        if (dialog)
            dialog->setButtonEnabled((status & TaviProtocol::Operation::Download) != 0);
    });
    if (custom) {
        dialog->setButtonText(QCoreApplication::translate(page->metaObject()->className(), "Download"));
        dialog->addConfigFileRow();
    } else {
        dialog->addRegDataRow(data);
    }
    dialog->addAddrRulesRows();
    dialog->exec();
    // If the dialog is deleted while exec runs, the QPointer reads null and the run counts as
    // failed without touching error.
    if (!dialog)
        return false;
    const bool ok = dialog->getResult(error);
    delete dialog;
    return ok;
}
