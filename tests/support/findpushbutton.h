#pragma once

#include <QString>

class QPushButton;
class QWidget;

// The first push button below parent that shows text, or nullptr: tests press buttons by the text
// the user sees.
QPushButton* findPushButton(const QWidget* parent, const QString& text);
inline QPushButton* findPushButton(const QWidget& parent, const QString& text)
{
    return findPushButton(&parent, text);
}
