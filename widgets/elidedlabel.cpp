#include "elidedlabel.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidedLabel::setText(const QString& text)
{
    QLabel::setText(text);
    updateToolTip();
}

int ElidedLabel::textRoom() const
{
    return qMax(0, contentsRect().width() - 2 * margin() - qMax(0, indent()));
}

QString ElidedLabel::shownText() const
{
    // Trailing blanks only keep entries apart: a text whose letters fit is whole, and a cut one
    // ends in its last letters rather than in blanks.
    const QString whole = text();
    int end = whole.size();
    while (end > 0 && whole.at(end - 1).isSpace())
        --end;
    const QString letters = whole.left(end);
    const QFontMetrics metrics = fontMetrics();
    const int room = textRoom();
    if (metrics.horizontalAdvance(letters) <= room)
        return whole;
    const QString cut = metrics.elidedText(letters, Qt::ElideMiddle, room);
    return cut == letters ? whole : cut;
}

QSize ElidedLabel::minimumSizeHint() const
{
    // Room for the ellipsis and a letter on each side; QLabel would ask for the whole text.
    const int least = fontMetrics().horizontalAdvance(QStringLiteral("W\u2026W"));
    const int edges = 2 * (frameWidth() + margin()) + qMax(0, indent());
    return QSize(least + edges, QLabel::minimumSizeHint().height());
}

void ElidedLabel::paintEvent(QPaintEvent* event)
{
    const QString shown = shownText();
    if (shown == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin() + qMax(0, indent()), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    setToolTip(isElided() ? text() : QString());
}
