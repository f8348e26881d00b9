/*
 * Turns a changed edit item of a design-B page into follow-up changes on other items and on the
 * block diagram. apply dispatches on the item's Eid to the data-path, duty-cycle, pin-function or
 * packet rules, and the packet rules split further into length, address and sequence-number rules.
 * Each rule changes other items' enabled state, options, text or maximum, or the titles and
 * visibility of the diagram boxes held in w. bitMask turns a sync-word length into the maximum of
 * the sync value item.
 */
#include "designbhookrules.h"

#include "chipwidget.h"
#include "edititem.h"
#include "packetdiagram.h"

namespace {

// The mask of the low n bits as upper-case hexadecimal: the largest sync word of n bits.
QString bitMask(int n)
{
    // A length of zero or less allows only 0.
    if (n <= 0)
        return QStringLiteral("0");
    // Shifting a quint64 by 64 or more is undefined, so those lengths take all ones. For n = 12
    // this gives (1 << 12) - 1 = 4095, returned as "FFF".
    const quint64 mask = n >= 64 ? ~quint64(0) : (quint64(1) << n) - 1;
    return QString::number(mask, 16).toUpper();
}

} // namespace

DesignBHookRules::DesignBHookRules(ChipWidget* page, DesignBModel model, PacketDiagramWidgets& widgets)
    : TrxHookRules(page, widgets), model(model)
{
}

void DesignBHookRules::apply(EditItem* changed, int index)
{
    const int eid = changed->eid();
    // Only Eid 0x2000 keeps the index passed in by the caller; every other rule reads the item's
    // current index instead.
    if (eid != 0x2000)
        index = changed->currentIndex();
    // Models without a clock pin skip the exclusion rules of 0x2001 and 0x2002 and take the
    // single-pin branches of dataPath and pinFunctions.
    const bool clockPin = designBHasClockPin(model);
    switch (eid) {
    case 0x2000:
        dataPath(index);
        return;
    case 0x2001:
        if (clockPin)
            dataPinChanged(changed, index);
        return;
    case 0x2002:
        if (clockPin)
            clockPinChanged(changed);
        return;
    case 0x3110:
    case 0x3111:
    case 0x3113:
    case 0x3131:
        dutyCycle(eid, index);
        return;
    case 0x3500:
    case 0x3501:
    case 0x3502:
        pinFunctions(eid, index);
        return;
    default:
        packetRule(eid, index);
        return;
    }
}

void DesignBHookRules::dataPath(int index)
{
    // A negative index, meaning no selection, changes nothing.
    if (index < 0)
        return;
    const bool transmit = index == 0 || index == 2; // the data arrow points towards the chip
    // Indexes 2 and 3 show the clock path; index 2 keeps the data pointing towards the chip, and
    // index 3 points it away.
    const bool clockShown = index >= 2;
    // When the clock is shown, the clock pin is reset from the data pin item's index before the
    // arrows are redrawn.
    if (designBHasClockPin(model) && clockShown)
        resetClockPin(indexOf(0x2001));
    showDataDirection(transmit);
    // Without a clock pin, the data arrow gets a fixed text, and the clock path and pin texts are
    // left untouched.
    if (!designBHasClockPin(model)) {
        if (w.dataArrow)
            w.dataArrow->setText(tr("Data(GPIO0)"));
        return;
    }
    showClockPath(clockShown);
    showPinTexts();
}

void DesignBHookRules::dutyCycle(int eid, int index)
{
    switch (eid) {
    // Every command option is re-enabled first, and then the ones that do not apply are removed.
    // Modes 1 and 2 enable 0x3118 and 0x3119 and reset 0x3119 to option 0, and mode 2 also removes
    // command option 1. Any other mode disables both items, and modes 3 and above also remove
    // command options 1 and 2.
    case 0x3110: {
        EditItem* command = item(0x3111);
        if (command)
            command->setItemsEnabled(true);
        if (index == 1 || index == 2) {
            if (EditItem* it = item(0x3119))
                it->setCurrentIndex(0);
            setEnabled(0x3119, true);
            setEnabled(0x3118, true);
            if (index == 2 && command)
                command->setItemEnabled(1, false);
        } else {
            setEnabled(0x3119, false);
            setEnabled(0x3118, false);
            if (index >= 3 && command) {
                command->setItemEnabled(1, false);
                command->setItemEnabled(2, false);
            }
        }
        return;
    }
    case 0x3111:
        // Item 0x3113 is offered, starting at option 0, when the command is at option 1 or the
        // mode is 2. Otherwise 0x3116, which the 0x3113 rule enables, is disabled along with it.
        if (index == 1 || indexOf(0x3110) == 2) {
            setEnabled(0x3113, true);
            if (EditItem* it = item(0x3113))
                it->setCurrentIndex(0);
        } else {
            setEnabled(0x3113, false);
            setEnabled(0x3116, false);
        }
        return;
    case 0x3113:
        // Option 1 keeps 0x3118 and 0x3119 only while the mode is 1; any other option restores
        // them and enables 0x3116 only for option 2.
        if (index == 1) {
            setEnabled(0x3116, true);
            if (indexOf(0x3110) != 1) {
                setEnabled(0x3119, false);
                setEnabled(0x3118, false);
            }
        } else {
            setEnabled(0x3116, index == 2);
            setEnabled(0x3119, true);
            setEnabled(0x3118, true);
        }
        return;
    case 0x3131: {
        // The slot count has an effect only while item 0x3101 is at option 1.
        if (indexOf(0x3101) != 1)
            return;
        // Counts outside 1 to 3 show no slots. For example, index 2 enables 0x3137 and 0x3138 and
        // disables 0x3139.
        const int shown = index >= 1 && index <= 3 ? index : 0;
        for (int slot = 0; slot < 3; ++slot)
            setEnabled(0x3137 + slot, slot < shown);
        return;
    }
    default:
        return;
    }
}

void DesignBHookRules::pinFunctions(int eid, int index)
{
    // With a single pin only item 0x3500 matters, and its option 8 enables 0x3503.
    if (!designBHasClockPin(model)) {
        if (eid == 0x3500)
            setEnabled(0x3503, index == 8);
        return;
    }
    // Pin code 9 (the options that need item 0x3503) and the function only one pin may take.
    setEnabled(0x3503, indexOf(0x3500) == 7 || indexOf(0x3501) == 7 || indexOf(0x3502) == 6);
    EditItem* first = item(0x3500);
    EditItem* second = item(0x3501);
    // All options are re-enabled before the exclusion, so an option blocked by the other pin comes
    // back once that pin leaves option 6.
    if (first)
        first->setItemsEnabled(true);
    if (second)
        second->setItemsEnabled(true);
    // Each index is read again: disabling a selected option moves that selection first.
    if (second && indexOf(0x3500) == 6)
        second->setItemEnabled(6, false);
    if (first && indexOf(0x3501) == 6)
        first->setItemEnabled(6, false);
}

void DesignBHookRules::packetRule(int eid, int index)
{
    // on is true for every index except 0, including a negative one.
    const bool on = index != 0;
    switch (eid) {
    case 0x3003:
        // The payload size text follows 0x3003 only while item 0x1000 is at option 1.
        if (indexOf(0x1000) == 1)
            setTitle(w.payloadBottomBox, on ? tr("128 byte") : tr("64 byte"));
        return;
    case 0x3200:
        // Each switch item shows its top box only while on; while off, the bottom box takes the
        // switch's own text.
        setShown(w.preambleTopBox, on);
        if (on) {
            setTitle(w.preambleTopBox, hexTextOf(0x3203, 8));
            setTitle(w.preambleBottomBox, textWithUnitOf(0x3201));
        } else {
            setTitle(w.preambleBottomBox, textOf(0x3200));
        }
        return;
    case 0x3201:
    case 0x3202:
        setTitle(w.preambleBottomBox, textWithUnitOf(0x3201));
        return;
    case 0x3203:
        setTitle(w.preambleTopBox, hexTextOf(0x3203, 8));
        return;
    case 0x3300: {
        setShown(w.syncWordTopBox, on);
        if (on) {
            // The sync value is shown with as many bits as item 0x3301 holds, or 0 bits when that
            // item is missing.
            setTitle(w.syncWordTopBox, hexTextOf(0x3302, item(0x3301) ? item(0x3301)->toInt(0) : 0));
            setTitle(w.syncWordBottomBox, textWithUnitOf(0x3301));
        } else {
            setTitle(w.syncWordBottomBox, textOf(0x3300));
        }
        return;
    }
    case 0x3301: {
        const int n = item(0x3301)->toInt(0);
        setTitle(w.syncWordBottomBox, textWithUnitOf(0x3301));
        // A length the item refuses (emptied, "-", 0 while typing) cuts nothing: the bits it
        // would cut could not come back when the old length is typed again.
        if (!item(0x3301)->isValid())
            return;
        // The value is re-rendered to n bits and capped at the n-bit mask. For example, n = 16
        // caps 0x3302 at FFFF.
        if (EditItem* value = item(0x3302))
            value->setText(value->toHexText(16, n));
        page->setItemMaximum(0x3302, bitMask(n), 16);
        return;
    }
    case 0x3302:
        setTitle(w.syncWordTopBox, hexTextOf(0x3302, item(0x3301) ? item(0x3301)->toInt(0) : 0));
        return;
    case 0x3400:
        setShown(w.crcTopBox, on);
        if (on) {
            setTitle(w.crcTopBox, textWithUnitOf(0x3402));
            setTitle(w.crcBottomBox, textWithUnitOf(0x3401));
            // Only format 4 offers the range; switching the CRC on elsewhere leaves it as it is.
            if (indexOf(0x1000) == 4)
                setEnabled(0x3407, true);
        } else {
            setTitle(w.crcBottomBox, textWithUnitOf(0x3400));
        }
        return;
    case 0x3401:
        setTitle(w.crcBottomBox, textWithUnitOf(0x3401));
        return;
    case 0x3402:
        setTitle(w.crcTopBox, textWithUnitOf(0x3402));
        return;
    case 0x4001:
    case 0x4102:
    case 0x4202:
        // Each of these three payload items titles the top box with its own text.
        setTitle(w.payloadTopBox, textOf(eid));
        return;
    case 0x4100:
        setTitle(w.payloadBottomBox, textWithUnitOf(0x4100));
        return;
    case 0x4200:
        setTitle(w.payloadBottomBox, tr("FIFO ") + textWithUnitOf(0x4200));
        return;
    case 0x4300:
        // A fixed payload length hides the top box.
        setShown(w.payloadTopBox, false);
        setTitle(w.payloadBottomBox, textWithUnitOf(0x4300));
        return;
    case 0x4400:
    case 0x4401:
    case 0x4402:
        lengthRule(eid, index);
        return;
    case 0x4500:
    case 0x4501:
    case 0x4502:
    case 0x4503:
        addressRule(eid, index);
        return;
    case 0x4600:
    case 0x4601:
    case 0x4602:
    case 0x4603:
        seqnumRule(eid, index);
        return;
    case 0x4700:
        setShown(w.fcs2TopBox, on);
        setTitle(w.fcs2BottomBox, textOf(0x4700));
        return;
    default:
        return;
    }
}

void DesignBHookRules::lengthRule(int eid, int index)
{
    // Eid 0x4300 gets the wide maximum when 0x4400 is off, when 0x4400 switches on with 0x4401 at
    // a nonzero option, or when 0x4401 changes to option 1; every other case gets the narrow
    // maximum.
    const QString wide = QStringLiteral("65536");
    const QString narrow = QStringLiteral("256");
    switch (eid) {
    case 0x4400:
        if (index != 0) {
            setTitle(w.lengthBottomBox, textWithUnitOf(0x4401));
            // Item 0x4501 needs both the length field and the address at option 1. The address
            // rule checks the same pair from its side, so either change can switch it.
            setEnabled(0x4501, indexOf(0x4500) == 1);
            page->setItemMaximum(0x4300, indexOf(0x4401) != 0 ? wide : narrow, 10);
        } else {
            setShown(w.lengthTopBox, false);
            setTitle(w.lengthBottomBox, textOf(0x4400));
            setEnabled(0x4501, false);
            page->setItemMaximum(0x4300, wide, 10);
        }
        return;
    case 0x4401:
        // Changes of 0x4401 count only while 0x4400 is at option 1; option 1 also shows the top
        // box with the text of 0x4402.
        if (indexOf(0x4400) != 1)
            return;
        setTitle(w.lengthBottomBox, textWithUnitOf(0x4401));
        page->setItemMaximum(0x4300, index == 1 ? wide : narrow, 10);
        setShown(w.lengthTopBox, index == 1);
        if (index == 1)
            setTitle(w.lengthTopBox, textOf(0x4402));
        return;
    default:
        // Only 0x4402 reaches here.
        setTitle(w.lengthTopBox, textOf(0x4402));
        return;
    }
}

void DesignBHookRules::addressRule(int eid, int index)
{
    // Option k of the size item means 8k + 8 bits, so option 0 is 8 bits and option 2 is 24 bits.
    const int bits = 8 * indexOf(0x4502) + 8;
    switch (eid) {
    case 0x4500:
        setShown(w.addressTopBox, index != 0);
        if (index != 0) {
            setTitle(w.addressTopBox, hexTextOf(0x4503, bits));
            setTitle(w.addressBottomBox, textWithUnitOf(0x4502));
            setEnabled(0x4501, indexOf(0x4400) == 1);
        } else {
            setTitle(w.addressBottomBox, textOf(0x4500));
            setEnabled(0x4501, false);
        }
        return;
    case 0x4501:
        // The positions of the length and address boxes are left to PacketDiagram.
        PacketDiagram::placeLengthAndAddress(w, index != 0);
        return;
    case 0x4502:
        setTitle(w.addressBottomBox, textWithUnitOf(0x4502));
        // Both address values are re-rendered to the new width; for example, option 1 gives 16
        // bits.
        for (int target : {0x4503, 0x4504}) {
            if (EditItem* it = item(target))
                it->setText(it->toHexText(16, 8 * index + 8));
        }
        return;
    default:
        // Only 0x4503 reaches here.
        setTitle(w.addressTopBox, hexTextOf(0x4503, bits));
        return;
    }
}

QString DesignBHookRules::seqnumValueTitle() const
{
    const EditItem* value = item(0x4603);
    // A missing item shows 0. Width option 0 prints two hex digits and any other option four, so
    // 2A with 0x4601 at option 1 gives 0x002A.
    const int v = value ? value->toInt(16) : 0;
    return QString::asprintf(indexOf(0x4601) == 0 ? "0x%02X" : "0x%04X", v);
}

void DesignBHookRules::seqnumRule(int eid, int index)
{
    switch (eid) {
    case 0x4600:
        setShown(w.seqnumTopBox, index != 0);
        if (index != 0) {
            setTitle(w.seqnumTopBox, textOf(0x4602));
            setTitle(w.seqnumBottomBox, textWithUnitOf(0x4601));
        } else {
            setTitle(w.seqnumBottomBox, textOf(0x4600));
        }
        return;
    case 0x4601:
        setTitle(w.seqnumBottomBox, textWithUnitOf(0x4601));
        if (EditItem* it = item(0x4603))
            it->setText(it->toHexText(16, 8 * index + 8));
        return;
    case 0x4602:
        // Option 0 shows the value of 0x4603 instead of the option text.
        setTitle(w.seqnumTopBox, index != 0 ? textOf(0x4602) : seqnumValueTitle());
        return;
    default:
        // Only 0x4603 reaches here, and its value is shown only while 0x4602 is at option 0.
        if (indexOf(0x4602) == 0)
            setTitle(w.seqnumTopBox, seqnumValueTitle());
        return;
    }
}
