#include "optioncombobox.h"

#include "comboboxitemdelegate.h"

OptionComboBox::OptionComboBox(int rowHeight, QWidget* parent) : QComboBox(parent), rowHeight(rowHeight) {}

OptionComboBox::~OptionComboBox() = default;

void OptionComboBox::showPopup()
{
    ensureRowDelegate();
    QComboBox::showPopup();
}

void OptionComboBox::ensureRowDelegate()
{
    if (delegated)
        return;
    delegated = true;
    setItemDelegate(new ComboBoxItemDelegate(rowHeight, this));
}
