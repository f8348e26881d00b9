#pragma once

#include <QComboBox>

// The option list of an edit item: every row of its popup has the same height. The popup and its
// row delegate are made when they are first needed, not with the box: most lists of a page are
// never opened, and the popup is the costliest part of an edit item to make.
class OptionComboBox : public QComboBox
{
    Q_OBJECT
public:
    OptionComboBox(int rowHeight, QWidget* parent = nullptr);
    ~OptionComboBox() override;

    void showPopup() override;
    // The width the box needs to show its longest option whole. Worked out here rather than by the
    // box's "adjust to contents" policy, which makes the popup on every insertion.
    int widthForOptions() const;

private:
    // Puts the row delegate on the popup's list, making the popup if it is not there yet.
    void ensureRowDelegate();

    int rowHeight;
    bool delegated = false;
};
