/*
 * A 10 ms timer polls for the active modal QMessageBox. It records the box's title, text, icon,
 * buttons from left to right and its default and escape buttons, then answers it from the queue. A
 * dynamic property ensures each box is handled once. An answer can first send Escape or a close
 * request and stop there if the box goes away.
 */
#include "modalanswerer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

ModalAnswerer::ModalAnswerer(QStringList answers, QObject* parent)
    : QObject(parent), answers(std::move(answers))
{
    connect(&timer, &QTimer::timeout, this, &ModalAnswerer::poll);
    timer.start(10);
}

void ModalAnswerer::poll()
{
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    // Boxes on the stack of one function may reuse an address: mark the box, not the pointer.
    if (!box || box->property("modalAnswered").toBool())
        return;
    box->setProperty("modalAnswered", true);
    Seen seen;
    seen.title = box->windowTitle();
    seen.text = box->text();
    seen.icon = box->icon();
    seen.warningIcon = box->icon() == QMessageBox::Warning;
    if (auto* buttonBox = box->findChild<QDialogButtonBox*>()) {
        QList<QAbstractButton*> buttons = buttonBox->buttons();
        // Sorted by x so the list follows what the user sees left to right, not the order the
        // buttons were added.
        std::sort(buttons.begin(), buttons.end(),
                  [](QAbstractButton* a, QAbstractButton* b) { return a->x() < b->x(); });
        for (QAbstractButton* button : buttons)
            seen.buttons << button->text();
    }
    if (box->defaultButton())
        seen.defaultButton = box->defaultButton()->text();
    if (box->escapeButton())
        seen.escapeButton = box->escapeButton()->text();

    const bool scripted = !answers.isEmpty();
    QString answer = scripted ? answers.takeFirst() : QStringLiteral("OK");
    if (answer.startsWith(QLatin1String("escape+"))) {
        QTest::keyClick(box, Qt::Key_Escape);
        // Escape falls through to the close path, so a box that ignores Escape also gets a close
        // request before its button is tried.
        answer = QStringLiteral("close+") + answer.mid(7);
        if (!box->isVisible()) {
            seen.stillOpenAfterClose = false;
            boxes << seen;
            return;
        }
    }
    if (answer.startsWith(QLatin1String("close+"))) {
        box->close();
        seen.stillOpenAfterClose = box->isVisible();
        answer = answer.mid(6);
        if (!seen.stillOpenAfterClose) {
            boxes << seen;
            return;
        }
    }
    // Recorded before answering, since a click or reject ends the box and the modal loop.
    boxes << seen;
    if (answer == QLatin1String("reject")) {
        box->reject();
        return;
    }
    for (QAbstractButton* button : box->buttons()) {
        if (button->text() == answer) {
            button->click();
            return;
        }
    }
    // No such button: leave a trace of a scripted answer that missed, and end the box so the test
    // does not hang.
    if (scripted)
        boxes.last().text += QStringLiteral(" [no button %1]").arg(answer);
    box->reject();
}
