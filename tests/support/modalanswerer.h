#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the modal boxes a test triggers, one scripted answer per box, and records what each
// box showed. Answers: a button text to click, "reject" (QDialog::reject, e.g. a window manager
// close), "close+<button>" (a close request first, then the button if the box is still open) or
// "escape+<button>" (the Escape key, a close request, then the button).
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString title;
        QString text;
        QStringList buttons; // in layout order
        QString defaultButton;
        QString escapeButton; // empty when none
        bool warningIcon = false;
        bool stillOpenAfterClose = false;
    };

    explicit ModalAnswerer(QStringList answers, QObject* parent = nullptr);

    QList<Seen> seen() const { return boxes; }
    int pending() const { return answers.size(); }

private:
    void poll();

    QStringList answers;
    QList<Seen> boxes;
    QTimer timer;
};
