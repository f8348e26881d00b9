#include "otpburnconfirmation.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

bool OtpBurnConfirmation::ask(QWidget* parent, const char* context, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, QCoreApplication::translate(context, "Tips"), text,
                    QMessageBox::NoButton, parent);
    // Both buttons in the action role, in this order: a reject-role button would become the
    // Escape button by itself, and Escape must never decide an irreversible burn.
    QPushButton* proceed =
        box.addButton(QCoreApplication::translate(context, "Continue"), QMessageBox::ActionRole);
    box.addButton(QCoreApplication::translate(context, "Cancel"), QMessageBox::ActionRole);
    box.setDefaultButton(proceed);
    box.exec();
    return box.clickedButton() == proceed;
}

bool OtpBurnConfirmation::burn(QWidget* page, const char* context, const char* cancelText,
                               const QString& burnedText, QString& error, const BaseBurn& baseBurn)
{
    if (!ask(page, context,
             QCoreApplication::translate(context, "One Time Programmable(OTP), Do you want to continue?"))) {
        error = QCoreApplication::translate(context, cancelText);
        return false;
    }
    if (baseBurn(error, false))
        return true;
    if (burnedText.isEmpty() || error != burnedText)
        return false;
    if (!ask(page, context, error)) {
        // Cancelling the second question is a burn that did not happen: never report success.
        error = QCoreApplication::translate(context, cancelText);
        return false;
    }
    error.clear();
    return baseBurn(error, true);
}
