/*
 * Keeps the encoder frame row's titles and some items in step as items change. apply takes a
 * changed Eid and its new option index, retitles or shows the matching top and bottom boxes, and
 * returns false for an Eid it does not handle. SyncWord and Stop Bit mirror each other: a length,
 * order or value change on one is copied into the other. hexTitle renders a value as hex cut to
 * the field's bit width, and createExtraWidgets adds a spacer box and a tip label to two groups.
 */
#include "encoderframerules.h"

#include "chipwidget.h"
#include "edititem.h"
#include "encoderdiagram.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>

namespace {

// The preamble selector changes the diagram only while this item's option is 1.
constexpr int kDataMode = 0x1000;

// One field whose length, order and value another field copies (SyncWord and Stop Bit).
struct CopiedField
{
    // The Eids of the field's selector, length, order and value items, and member pointers to its
    // two title boxes. SyncWord keeps order at 0x3204 and value at 0x3203; Stop Bit has them the
    // other way round.
    int selector, length, order, value;
    QPointer<QGroupBox> EncoderDiagram::*top;
    QPointer<QGroupBox> EncoderDiagram::*bottom;
};

const CopiedField kSyncWord = {0x3201, 0x3202, 0x3204, 0x3203, &EncoderDiagram::syncWordTopBox,
                               &EncoderDiagram::syncWordBottomBox};
const CopiedField kStopBit = {0x3601, 0x3602, 0x3603, 0x3604, &EncoderDiagram::stopBitTopBox,
                              &EncoderDiagram::stopBitBottomBox};

// Binds page and diagram for one apply call. A missing item reads as index 0 and empty text and is
// not written; a null box is skipped.
class Rules
{
public:
    Rules(ChipWidget* page, EncoderDiagram& diagram) : page(page), diagram(diagram) {}

    QString text(int eid) const
    {
        const EditItem* item = page->getEditItem(eid);
        return item ? item->text() : QString();
    }
    QString textWithUnit(int eid) const
    {
        const EditItem* item = page->getEditItem(eid);
        return item ? item->textWithUnit() : QString();
    }
    int option(int eid) const
    {
        const EditItem* item = page->getEditItem(eid);
        return item ? item->currentIndex() : 0;
    }
    bool enabled(int eid) const
    {
        const EditItem* item = page->getEditItem(eid);
        // A missing item counts as disabled.
        return item && ChipWidget::isItemEnabled(item);
    }
    void setEnabled(int eid, bool on) const
    {
        if (EditItem* item = page->getEditItem(eid))
            item->setEnabled(on);
    }
    void setText(int eid, const QString& value) const
    {
        if (EditItem* item = page->getEditItem(eid))
            item->setText(value);
    }
    void setValue(int eid, int value) const
    {
        if (EditItem* item = page->getEditItem(eid))
            item->setValue(value);
    }
    static void title(const QPointer<QGroupBox>& box, const QString& value)
    {
        if (box)
            box->setTitle(value);
    }
    static void show(const QPointer<QGroupBox>& box, bool visible)
    {
        if (box)
            box->setVisible(visible);
    }
    QString hex(int valueEid, int lengthEid) const
    {
        // The value item's text, cut to the width given by the length item's option.
        return EncoderFrameRules::hexTitle(text(valueEid), option(lengthEid));
    }

    void lbdTitles(int lengthOption) const
    {
        const char* context = page->metaObject()->className();
        // Any nonzero length option gives Voltage over 4 bit; option 0 gives Status over 1 bit.
        const bool voltage = lengthOption != 0;
        title(diagram.lbdTopBox, voltage ? QCoreApplication::translate(context, "Voltage")
                                         : QCoreApplication::translate(context, "Status"));
        title(diagram.lbdBottomBox, voltage ? QCoreApplication::translate(context, "4 bit")
                                            : QCoreApplication::translate(context, "1 bit"));
    }

    void selector(const CopiedField& f, int index) const
    {
        // A nonzero index shows the top box with the hex value and the length below it. Index 0
        // hides the top and puts the selector's own text below.
        if (index != 0) {
            show(diagram.*f.top, true);
            title(diagram.*f.top, hex(f.value, f.length));
            title(diagram.*f.bottom, textWithUnit(f.length));
        } else {
            show(diagram.*f.top, false);
            title(diagram.*f.bottom, text(f.selector));
        }
    }

    void length(const CopiedField& f, const CopiedField& other) const
    {
        // Only option 1 of the selector retitles, not any nonzero option.
        if (option(f.selector) == 1)
            title(diagram.*f.bottom, textWithUnit(f.length));
        // The length is copied only when it differs. If the copy comes back through apply for the
        // other field, that field finds the two equal and stops.
        if (option(other.length) != option(f.length))
            setValue(other.length, option(f.length));
        // The value is rewritten cut to the new width: with a length index of 24 (8 bits), 0x1234
        // becomes 0x34.
        setText(f.value, hex(f.value, f.length));
    }

    void value(const CopiedField& f, const CopiedField& other) const
    {
        if (option(f.selector) == 1) {
            title(diagram.*f.top, hex(f.value, f.length));
            setEnabled(f.value, true);
        } else {
            setEnabled(f.value, false);
        }
        // The value is copied as text, so the other field gets the same digits before any cutting
        // of its own.
        if (text(other.value) != text(f.value))
            setText(other.value, text(f.value));
    }

    void order(const CopiedField& f, const CopiedField& other) const
    {
        if (option(other.order) != option(f.order))
            setValue(other.order, option(f.order));
    }

    ChipWidget* page;
    EncoderDiagram& diagram;
};

} // namespace

QString EncoderFrameRules::hexTitle(const QString& valueText, int lengthIndex)
{
    // One to eight hex digits, left after an optional 0x and trimming of extra leading zeros; any
    // other text yields value 0.
    static const QRegularExpression hexDigits(QStringLiteral("^[0-9A-Fa-f]{1,8}$"));
    QString digitsText = valueText.trimmed();
    if (digitsText.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digitsText = digitsText.mid(2);
    // Leading zeros do not make a value wider than 32 bits.
    while (digitsText.size() > 8 && digitsText.startsWith(QLatin1Char('0')))
        digitsText.remove(0, 1);
    quint32 value = 0;
    if (hexDigits.match(digitsText).hasMatch())
        value = digitsText.toUInt(nullptr, 16);
    // The length index stands for 32 - index bits; an index outside 0 to 32 is held to it, so the
    // title never asks for more than eight digits.
    const qint64 bits = qBound<qint64>(0, 32 - static_cast<qint64>(lengthIndex), 32);
    if (bits < 32)
        value &= (quint32(1) << bits) - 1u;
    // At least two digits. Example ("0x1ABC", 20): 12 bits, masked to 0xABC, three digits give
    // "0xABC". Index 28 gives 4 bits and "0x0C".
    const int digits = qMax(2, static_cast<int>((bits + 3) / 4));
    return QStringLiteral("0x") +
           QString::number(value, 16).toUpper().rightJustified(digits, QLatin1Char('0'));
}

bool EncoderFrameRules::apply(ChipWidget* page, EncoderDiagram& diagram, int eid, int index)
{
    Rules r(page, diagram);
    switch (eid) {
    case 0x3101:
        // Preamble selector changes are ignored unless data mode is option 1.
        if (r.option(kDataMode) != 1)
            break;
        if (index != 0) {
            Rules::show(diagram.preambleTopBox, true);
            Rules::title(diagram.preambleTopBox, r.text(0x3103));
            Rules::title(diagram.preambleBottomBox, r.textWithUnit(0x3102));
        } else {
            Rules::show(diagram.preambleTopBox, false);
            Rules::title(diagram.preambleBottomBox, r.text(0x3101));
        }
        break;
    case 0x3102:
        // The length retitles only while its item is enabled; 0x3502 follows the same rule below.
        if (r.enabled(0x3102))
            Rules::title(diagram.preambleBottomBox, r.textWithUnit(0x3102));
        break;
    case 0x3103:
        Rules::title(diagram.preambleTopBox, r.text(0x3103));
        break;
    case 0x3201:
        r.selector(kSyncWord, index);
        break;
    case 0x3202:
        r.length(kSyncWord, kStopBit);
        break;
    case 0x3203:
        r.value(kSyncWord, kStopBit);
        break;
    case 0x3204:
        r.order(kSyncWord, kStopBit);
        break;
    case 0x3301:
        Rules::title(diagram.idAddrBottomBox, r.textWithUnit(0x3301));
        // Unlike SyncWord and Stop Bit, ID/ADDR copies nowhere. It only re-cuts its own value to
        // the new length.
        r.setText(0x3302, r.hex(0x3302, 0x3301));
        break;
    case 0x3302:
        Rules::title(diagram.idAddrTopBox, r.hex(0x3302, 0x3301));
        break;
    case 0x3401:
        Rules::title(diagram.keyTopBox, r.text(0x3401));
        break;
    case 0x3402:
        Rules::title(diagram.keyBottomBox, r.textWithUnit(0x3402));
        break;
    case 0x3404:
        if (index != 0) {
            Rules::show(diagram.keyTopBox, true);
            Rules::title(diagram.keyTopBox, r.text(0x3401));
            Rules::title(diagram.keyBottomBox, r.textWithUnit(0x3402));
        } else {
            Rules::show(diagram.keyTopBox, false);
            Rules::title(diagram.keyBottomBox, r.text(0x3404));
        }
        break;
    case 0x3501:
        if (index != 0) {
            Rules::show(diagram.lbdTopBox, true);
            // The changed item is the LBD switch, so the current length option is read from
            // 0x3502.
            r.lbdTitles(r.option(0x3502));
        } else {
            Rules::show(diagram.lbdTopBox, false);
            Rules::title(diagram.lbdBottomBox, r.text(0x3501));
        }
        break;
    case 0x3502:
        if (r.enabled(0x3502))
            r.lbdTitles(index);
        break;
    case 0x3601:
        r.selector(kStopBit, index);
        break;
    case 0x3602:
        r.length(kStopBit, kSyncWord);
        break;
    case 0x3603:
        r.order(kStopBit, kSyncWord);
        break;
    case 0x3604:
        r.value(kStopBit, kSyncWord);
        break;
    default:
        // An Eid outside these cases is left to the caller.
        return false;
    }
    return true;
}

void EncoderFrameRules::createExtraWidgets(ChipWidget* page)
{
    // An empty, untitled box fills row 1, column 1 of the ID/ADDR group's grid; a group the page
    // lacks is skipped.
    if (QGridLayout* idAddr = page->groupLayout(0x33))
        idAddr->addWidget(new QGroupBox, 1, 1);
    if (QGridLayout* stopBit = page->groupLayout(0x36)) {
        const char* context = page->metaObject()->className();
        // The tip spans row 1, columns 0 to 3 of the Stop Bit grid.
        stopBit->addWidget(
            new QLabel(QCoreApplication::translate(
                context, "Tips: Stop Bit data configurations the same as them of SyncWord(Length/Order/Value)")),
            1, 0, 1, 4);
    }
}
