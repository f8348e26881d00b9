#pragma once

#include <QLabel>

// A one-line label whose text, when it is wider than the label, is shown cut in the middle
// ("Ammeter:VICT…/ttyUSB0)  "), both ends kept, with the whole text as the tool tip. It asks its
// layout for the whole text's width but can be squeezed to a few letters, so a row of them shares
// what room there is and each shows its whole text again once the room is back. Trailing blanks
// are padding: they never make a text cut and are left out of a cut one. text() is always the
// whole text. Plain text only; the tool tip is the label's own.
class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = QString(), QWidget* parent = nullptr);

    // Hides QLabel::setText: call it through this class so that the tool tip follows the text.
    void setText(const QString& text);
    // What the label shows at its present width.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textRoom() const;
    void updateToolTip();
};
