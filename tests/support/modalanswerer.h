#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

// Answers the message boxes the code under test opens modally, and records what each box showed.
// Each box takes the next queued answer; with the queue empty it gets "OK" (or is rejected when it
// has no such button). Answers: a button text to click, "reject" (QDialog::reject, e.g. a window
// manager close), "close+<button>" (a close request first, then the button if the box is still
// open) or "escape+<button>" (the Escape key, a close request, then the button).
class ModalAnswerer : public QObject
{
    Q_OBJECT
public:
    struct Seen
    {
        QString title;
        QString text;
        QStringList buttons; // in layout order
        int icon = 0;        // QMessageBox::Icon
        QString defaultButton;
        QString escapeButton; // empty when none
        bool warningIcon = false;
        bool stillOpenAfterClose = false;
    };

    explicit ModalAnswerer(QStringList answers = {}, QObject* parent = nullptr);

    void queue(const QString& answer) { answers.append(answer); }
    QList<Seen> seen() const { return boxes; }
    int pending() const { return answers.size(); }

private:
    void poll();

    QStringList answers;
    QList<Seen> boxes;
    QTimer timer;
};
