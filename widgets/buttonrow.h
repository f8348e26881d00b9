#pragma once

#include <QHBoxLayout>
#include <QPushButton>
#include <QString>

// The row of push buttons a dialog or group box ends with, kept to the right.
class ButtonRow : public QHBoxLayout
{
public:
    ButtonRow();

    // A button on parent, after the ones added before, whose click calls slot of receiver.
    template <typename Receiver, typename Slot>
    QPushButton* addButton(const QString& text, QWidget* parent, const Receiver* receiver, Slot slot)
    {
        auto* button = new QPushButton(text, parent);
        QObject::connect(button, &QPushButton::clicked, receiver, slot);
        addWidget(button);
        return button;
    }
};
