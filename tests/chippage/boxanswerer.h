#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

// Answers the message boxes the code under test opens modally: each box met is recorded (title,
// text, button texts) and the button named by the next queued answer is clicked ("OK" when the
// queue is empty).
class BoxAnswerer : public QObject
{
public:
    struct Box
    {
        QString title;
        QString text;
        QStringList buttons;
        int icon = 0;
    };

    BoxAnswerer()
    {
        timer.setInterval(5);
        connect(&timer, &QTimer::timeout, this, [this]() { poll(); });
        timer.start();
    }

    void queue(const QString& buttonText) { answers.append(buttonText); }
    QList<Box> boxes;

private:
    void poll()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Boxes on the stack may reuse an address: mark the one answered, not its pointer.
        if (!box || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        Box seen;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        const QList<QAbstractButton*> buttons = box->buttons();
        for (QAbstractButton* button : buttons)
            seen.buttons.append(button->text());
        boxes.append(seen);
        const QString wanted = answers.isEmpty() ? QStringLiteral("OK") : answers.takeFirst();
        for (QAbstractButton* button : buttons) {
            if (button->text() == wanted) {
                QTimer::singleShot(0, button, &QAbstractButton::click);
                return;
            }
        }
        QTimer::singleShot(0, box, &QDialog::reject);
    }

    QTimer timer;
    QStringList answers;
};
