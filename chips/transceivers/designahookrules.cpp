/*
 * Updates dependent items and the packet-diagram boxes of the design-A page after an item is
 * edited. apply() settles which index to use, then dispatches on the item's id. The data rate
 * recomputes deviation and filter, the pin ids go through the data-path logic and the inherited
 * pin helpers, and every other id reaches packetRule. packetRule sets the titles and visibility of
 * the top and bottom boxes, and hands preamble/FCS2 (0x31xx, 0x36xx) and sequence-number (0x35xx)
 * ids to their own rules. The model given at construction selects per-model behaviour through the
 * designA* predicates.
 */
#include "designahookrules.h"

#include "chipwidget.h"
#include "edititem.h"
#include "packetdiagram.h"

// The model is kept by value; the page and widgets go to TrxHookRules, and the rules reach them
// through page, w and the item accessors.
DesignAHookRules::DesignAHookRules(ChipWidget* page, DesignAModel model, PacketDiagramWidgets& widgets)
    : TrxHookRules(page, widgets), model(model)
{
}

void DesignAHookRules::apply(EditItem* changed, int index)
{
    const int eid = changed->eid();
    // For these ids the caller's index is kept; every other id takes the item's current selection
    // instead.
    switch (eid) {
    case 0x2000:
    case 0x2001:
    case 0x3100:
    case 0x3200:
    case 0x3800:
        break;
    default:
        index = changed->currentIndex();
        break;
    }
    switch (eid) {
    case 0x0103:
        dataRate();
        return;
    case 0x2000:
        dataPath(index);
        return;
    case 0x2001:
        // The data pin's index is turned into clock-list numbering before the clock list is told
        // which pin to exclude.
        dataPinChanged(changed, clockOptionOfDataPin(index));
        return;
    case 0x2002:
        clockPinChanged(changed);
        return;
    default:
        // Every id that is not a radio or pin id, the packet-format item 0x1000 included, goes to
        // packetRule.
        packetRule(eid, index);
        return;
    }
}

void DesignAHookRules::dataRate()
{
    // With index 2 of 0x0102, deviation and filter stay as the user set them.
    if (indexOf(0x0102) == 2)
        return;
    const float r = textOf(0x0103).toFloat();
    float k = 5.0f;
    // The deviation is k times the rate, with k falling as the rate rises. For example, 100 gives
    // k = 0.5 and a deviation of 50, and 10 gives k = 2 and 20. A rate of 0.5 or below, or text
    // toFloat cannot parse (0), keeps k = 5.
    if (r > 225.0f)
        k = 0.25f;
    else if (r > 40.0f)
        k = 0.5f;
    else if (r > 15.0f)
        k = 1.0f;
    else if (r > 1.0f)
        k = 2.0f;
    else if (r > 0.5f)
        k = 2.5f;
    const float deviation = k * r;
    if (EditItem* dev = item(0x0104))
        dev->setText(QString::number(static_cast<double>(deviation), 'g', 6));
    if (EditItem* filter = item(0x0106))
        filter->setCurrentIndex(r > 150.0f ? 0 : 1);
}

// WZ800's data-pin list skips the second pin, which its register rule takes into account (index 1
// is the third pin); the clock-pin list offers all three, so the data pin's index is mapped before
// the same pin is greyed out there.
int DesignAHookRules::clockOptionOfDataPin(int dataIndex) const
{
    return dataIndex == 1 && !designAHasSecondPin(model) ? 2 : dataIndex;
}

void DesignAHookRules::dataPath(int index)
{
    bool transmit = false; // the data arrow points towards the chip
    // Without radio extras, any index but 0 shows the clock path and the arrow stays towards the
    // chip. With extras, indexes 0 and 2 transmit, and indexes 0 and 1 hide the clock.
    bool clockShown = index != 0;
    if (designAHasRadioExtras(model)) {
        transmit = index == 0 || index == 2;
        clockShown = index != 0 && index != 1;
    }
    if (clockShown)
        resetClockPin(clockOptionOfDataPin(indexOf(0x2001)));
    showDataDirection(transmit);
    showClockPath(clockShown);
    showPinTexts();
}

QString DesignAHookRules::syncWordTitle() const
{
    bool ok = false;
    // The length text is read as a byte count n, and the title keeps the last 2n digits of the
    // value zero-padded to 16. For example, n = 3 with 0x12AB gives "0012AB". Unparsable text or 0
    // gives an empty string; 8 or more bytes, or a negative count, keeps all 16 digits.
    const int n = textOf(0x3201).toInt(&ok, 10);
    const EditItem* value = item(0x3202);
    // A missing value item reads as 0.
    const quint64 v = value ? value->toULongLong(16) : 0;
    const QString s = QString::number(v, 16).toUpper().rightJustified(16, QLatin1Char('0'));
    const int digits = ok ? 2 * n : 0;
    if (digits >= 16 || digits < 0)
        return s;
    return s.right(digits);
}

QString DesignAHookRules::addressTitle() const
{
    // The width in bits is 8 × (0x3402 index + 1), clamped to 1..32; index 1 gives 16 bits.
    return hexTextOf(0x3404, qBound(1, 8 * (indexOf(0x3402) + 1), 32));
}

QString DesignAHookRules::seqnumTitle() const
{
    const EditItem* value = item(0x3503);
    if (!value)
        return QString();
    // A non-zero 0x3501 index selects the two-byte field. On the wide-title model the value is
    // masked to 16 bits, and %02X is only a minimum width, so 0x1234 with the narrow field still
    // prints 0x1234. Otherwise toHexText gets 8 or 16 bits.
    const bool wide = indexOf(0x3501) != 0;
    if (designAWideSeqnumTitle(model))
        return QString::asprintf(wide ? "0x%04X" : "0x%02X", value->toUInt(16) & 0xFFFF);
    return value->toHexText(16, wide ? 16 : 8);
}

QString DesignAHookRules::preambleTitle() const
{
    // The text is parsed as hex; unparsable text prints 0x00, and values above 0xFF keep all their
    // digits.
    return QString::asprintf("0x%02X", textOf(0x3102).toInt(nullptr, 16));
}

void DesignAHookRules::packetRule(int eid, int index)
{
    // on: any index other than 0.
    const bool on = index != 0;
    switch (eid) {
    case 0x1000:
        // The CRC-range item is enabled only with packet format 4 and 0x3800 at index 1; the
        // 0x3800 case re-evaluates it when the CRC switch changes.
        setEnabled(0x3807, index == 4 && indexOf(0x3800) == 1);
        return;
    case 0x3003:
        // Only format 1 titles the payload with a size: 0x3003 index 0 gives 128 bytes, any other
        // 256.
        if (indexOf(0x1000) == 1)
            setTitle(w.payloadBottomBox, index == 0 ? tr("128 byte") : tr("256 byte"));
        return;
    case 0x3200:
    case 0x3201:
        // Switching the sync word off hides the top box and shows the switch text below. Switching
        // it on, or changing the length, refreshes both titles and rewrites the value item with
        // the title, which cuts the value to the chosen length: two bytes turn 0x123456 into
        // 0x3456.
        if (eid == 0x3200 && !on) {
            setShown(w.syncWordTopBox, false);
            setTitle(w.syncWordBottomBox, textOf(0x3200));
            return;
        }
        if (eid == 0x3200)
            setShown(w.syncWordTopBox, true);
        setTitle(w.syncWordTopBox, QStringLiteral("0x") + syncWordTitle());
        setTitle(w.syncWordBottomBox, textWithUnitOf(0x3201));
        if (EditItem* value = item(0x3202))
            value->setText(QStringLiteral("0x") + syncWordTitle());
        return;
    case 0x3202:
        setTitle(w.syncWordTopBox, QStringLiteral("0x") + syncWordTitle());
        return;
    case 0x3300:
    case 0x3400:
        lengthOrAddressSwitch(eid, index);
        return;
    case 0x3301:
        setTitle(w.lengthBottomBox, textWithUnitOf(0x3301));
        // The length top box shows only for a non-zero 0x3301 index.
        setShown(w.lengthTopBox, index != 0);
        if (index != 0)
            setTitle(w.lengthTopBox, textWithUnitOf(0x3303));
        return;
    case 0x3303:
        setTitle(w.lengthTopBox, textWithUnitOf(0x3303));
        return;
    case 0x3401:
        PacketDiagram::placeLengthAndAddress(w, index != 0);
        return;
    case 0x3402:
        setTitle(w.addressTopBox, addressTitle());
        setTitle(w.addressBottomBox, textWithUnitOf(0x3402));
        return;
    case 0x3404:
        setTitle(w.addressTopBox, addressTitle());
        return;
    case 0x3702:
        setTitle(w.payloadTopBox, textOf(0x3702));
        return;
    case 0x3800:
        if (!on) {
            setShown(w.crcTopBox, false);
            setTitle(w.crcBottomBox, textOf(0x3800));
            setEnabled(0x3807, false);
        } else {
            setShown(w.crcTopBox, true);
            setTitle(w.crcTopBox, textOf(0x3802));
            setTitle(w.crcBottomBox, textWithUnitOf(0x3801));
            setEnabled(0x3807, indexOf(0x1000) == 4);
        }
        return;
    case 0x3801:
        setTitle(w.crcBottomBox, textWithUnitOf(0x3801));
        return;
    case 0x3802:
        setTitle(w.crcTopBox, textOf(0x3802));
        return;
    case 0x3901:
        setTitle(w.payloadBottomBox, textWithUnitOf(0x3901));
        return;
    case 0x3903:
        setTitle(w.payloadTopBox, textOf(0x3903));
        return;
    case 0x3A00:
        setTitle(w.payloadBottomBox, tr("FIFO ") + textWithUnitOf(0x3A00));
        return;
    case 0x3A02:
        setTitle(w.payloadTopBox, textOf(0x3A02));
        return;
    case 0x3B00:
        // A data-length change hides the payload top box.
        setShown(w.payloadTopBox, false);
        setTitle(w.payloadBottomBox, textWithUnitOf(0x3B00));
        return;
    default:
        break;
    }
    // Ids not matched above are routed by their high byte. 0x31 and 0x36 go to preambleRule, 0x35
    // goes to seqnumRule, and any other id changes nothing.
    if ((eid >> 8) == 0x31 || (eid >> 8) == 0x36)
        preambleRule(eid, index);
    else if ((eid >> 8) == 0x35)
        seqnumRule(eid, index);
}

void DesignAHookRules::lengthOrAddressSwitch(int eid, int index)
{
    // 0x3401 is enabled only while both the length and the address switch are on, so each branch
    // reads the other switch's current index. Turning length on also caps data length 0x3B00 at
    // 65536 with the address on and at 256 without.
    if (eid == 0x3300) {
        if (index == 0) {
            setShown(w.lengthTopBox, false);
            setTitle(w.lengthBottomBox, textOf(0x3300));
            setEnabled(0x3401, false);
            return;
        }
        setShown(w.lengthTopBox, false);
        setTitle(w.lengthBottomBox, textWithUnitOf(0x3301));
        const bool addressOn = indexOf(0x3400) == 1;
        setEnabled(0x3401, addressOn);
        page->setItemMaximum(0x3B00, addressOn ? QStringLiteral("65536") : QStringLiteral("256"), 10);
        return;
    }
    if (index == 0) {
        setShown(w.addressTopBox, false);
        setTitle(w.addressBottomBox, textOf(0x3400));
        setEnabled(0x3401, false);
        return;
    }
    setShown(w.addressTopBox, true);
    setTitle(w.addressTopBox, addressTitle());
    setTitle(w.addressBottomBox, textWithUnitOf(0x3402));
    setEnabled(0x3401, indexOf(0x3300) == 1);
}

// Preamble (0x31xx) and FCS2 (0x36xx): A1 for WZ420 and WZ421, A2 for WZ500 and WZ800.
void DesignAHookRules::preambleRule(int eid, int index)
{
    // Models without extras have only the length item 0x3104, shown in the bottom box. Models with
    // extras switch the preamble with 0x3100 and show length 0x3101 and value 0x3102.
    const bool a2 = designAHasRadioExtras(model);
    switch (eid) {
    case 0x3104:
        if (!a2) {
            setShown(w.preambleTopBox, false);
            setTitle(w.preambleBottomBox, textWithUnitOf(0x3104));
        }
        return;
    case 0x3100:
        if (!a2)
            return;
        if (index == 0) {
            setShown(w.preambleTopBox, false);
            setTitle(w.preambleBottomBox, textOf(0x3100));
        } else {
            setShown(w.preambleTopBox, true);
            setTitle(w.preambleTopBox, preambleTitle());
            setTitle(w.preambleBottomBox, textWithUnitOf(0x3101));
        }
        return;
    case 0x3101:
        if (a2)
            setTitle(w.preambleBottomBox, textWithUnitOf(0x3101));
        return;
    case 0x3102:
        if (a2)
            setTitle(w.preambleTopBox, preambleTitle());
        return;
    case 0x3600:
        // The FCS2 top box appears only with FCS2 on and 0x3602 at index 1, titled with that
        // item's name; models without extras never show it.
        setTitle(w.fcs2BottomBox, textOf(0x3600));
        if (!a2) {
            setShown(w.fcs2TopBox, false);
        } else {
            const bool shown = index != 0 && indexOf(0x3602) == 1;
            setShown(w.fcs2TopBox, shown);
            if (shown)
                setTitle(w.fcs2TopBox, item(0x3602) ? item(0x3602)->name() : QString());
        }
        return;
    case 0x3602:
        if (!a2)
            return;
        setShown(w.fcs2TopBox, index == 1);
        if (index == 1)
            setTitle(w.fcs2TopBox, item(0x3602)->name());
        return;
    default:
        return;
    }
}

// Sequence number: A2 for WZ500 alone; WZ800 shares the rules of WZ420 and WZ421.
void DesignAHookRules::seqnumRule(int eid, int index)
{
    // Unlike preambleRule, a2 here is the wide-title predicate, true for one model only.
    const bool a2 = designAWideSeqnumTitle(model);
    switch (eid) {
    case 0x3500:
        if (index == 0) {
            setShown(w.seqnumTopBox, false);
            setTitle(w.seqnumBottomBox, textOf(0x3500));
            return;
        }
        setShown(w.seqnumTopBox, true);
        setTitle(w.seqnumBottomBox, textWithUnitOf(0x3501));
        // The top box shows the increase source when the model is not wide-title or the source
        // index is non-zero; otherwise it shows the hex value.
        if (!a2 || indexOf(0x3502) != 0)
            setTitle(w.seqnumTopBox, textWithUnitOf(0x3502));
        else
            setTitle(w.seqnumTopBox, seqnumTitle());
        return;
    case 0x3501:
        setTitle(w.seqnumBottomBox, textWithUnitOf(0x3501));
        // A width change retitles the value only for narrow-title models whose source is index 0.
        if (!a2 && indexOf(0x3502) == 0)
            setTitle(w.seqnumTopBox, seqnumTitle());
        return;
    case 0x3502:
        setTitle(w.seqnumTopBox, index != 0 ? textWithUnitOf(0x3502) : seqnumTitle());
        return;
    case 0x3503:
        if (a2 || indexOf(0x3502) == 0)
            setTitle(w.seqnumTopBox, seqnumTitle());
        return;
    default:
        return;
    }
}
