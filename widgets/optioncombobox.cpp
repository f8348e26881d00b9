/*
 * Makes the equal-height row delegate only when the popup first opens, and works out the width
 * needed for the widest option through the style.
 */
#include "optioncombobox.h"

#include "comboboxitemdelegate.h"

#include <QStyle>
#include <QStyleOptionComboBox>

OptionComboBox::OptionComboBox(int rowHeight, QWidget* parent) : QComboBox(parent), rowHeight(rowHeight) {}

OptionComboBox::~OptionComboBox() = default;

void OptionComboBox::showPopup()
{
    ensureRowDelegate();
    QComboBox::showPopup();
}

void OptionComboBox::ensureRowDelegate()
{
    // The flag makes the delegate be set once; later openings keep the same one.
    if (delegated)
        return;
    delegated = true;
    setItemDelegate(new ComboBoxItemDelegate(rowHeight, this));
}

int OptionComboBox::widthForOptions() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QFontMetrics metrics = fontMetrics();
    int text = 0;
    for (int i = 0; i < count(); ++i)
        text = qMax(text, metrics.horizontalAdvance(itemText(i)));
    // The style adds the frame and arrow room around the widest option text, measured with the
    // box's current style options.
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), this).width();
}
