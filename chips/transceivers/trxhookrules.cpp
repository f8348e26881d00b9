/*
 * Gives the transceiver hook rules their shared helpers. Each item access looks the Eid up through
 * the page's getEditItem and tolerates a missing item. Each diagram change checks its QPointer
 * first, so a widget that is deleted or not yet built is skipped. Texts are translated in the
 * context of the page's runtime class name.
 */
#include "trxhookrules.h"

#include "chipwidget.h"
#include "edititem.h"

#include <QCoreApplication>

// w is held by reference, so the widgets that a later build puts into the same struct are the ones
// used here.
TrxHookRules::TrxHookRules(ChipWidget* page, PacketDiagramWidgets& widgets) : page(page), w(widgets) {}

EditItem* TrxHookRules::item(int eid) const
{
    return page->getEditItem(eid);
}

int TrxHookRules::indexOf(int eid) const
{
    const EditItem* it = item(eid);
    return it ? it->currentIndex() : 0;
}

QString TrxHookRules::textOf(int eid) const
{
    const EditItem* it = item(eid);
    return it ? it->text() : QString();
}

QString TrxHookRules::textWithUnitOf(int eid) const
{
    const EditItem* it = item(eid);
    return it ? it->textWithUnit() : QString();
}

QString TrxHookRules::hexTextOf(int eid, int bits) const
{
    const EditItem* it = item(eid);
    return it ? it->toHexText(16, bits) : QString();
}

void TrxHookRules::setEnabled(int eid, bool enabled) const
{
    if (EditItem* it = item(eid))
        it->setEnabled(enabled);
}

QString TrxHookRules::tr(const char* text) const
{
    // The context comes from the page's runtime class name, so the same source text can translate
    // differently for each model page.
    return QCoreApplication::translate(page->metaObject()->className(), text);
}

void TrxHookRules::setTitle(QGroupBox* box, const QString& title)
{
    if (box)
        box->setTitle(title);
}

void TrxHookRules::setShown(QWidget* widget, bool shown)
{
    if (widget)
        widget->setVisible(shown);
}

void TrxHookRules::showDataDirection(bool transmit) const
{
    if (w.antenna)
        w.antenna->setText(transmit ? tr("RFO") : tr("RFI"));
    if (w.dataArrow)
        w.dataArrow->setDirection(transmit ? 3 : 4);
}

void TrxHookRules::showClockPath(bool shown) const
{
    setShown(w.clockArrow, shown);
    setShown(w.clockLineV, shown);
    setShown(w.clockLineH, shown);
}

void TrxHookRules::showPinTexts() const
{
    if (w.dataArrow)
        w.dataArrow->setText(tr("Data(%1)").arg(textOf(0x2001)));
    if (w.clockArrow)
        w.clockArrow->setText(tr("Clock(%1)").arg(textOf(0x2002)));
}

void TrxHookRules::resetClockPin(int dataPinOption) const
{
    EditItem* clock = item(0x2002);
    if (!clock)
        return;
    // First every option is enabled again, which clears the greying of any earlier data pin. Then
    // the clock goes back to option 0, and only then is the current data pin's option disabled.
    clock->setItemsEnabled(true);
    clock->setCurrentIndex(0);
    clock->setItemEnabled(dataPinOption, false);
}

void TrxHookRules::dataPinChanged(EditItem* dataPin, int clockOption) const
{
    EditItem* clock = item(0x2002);
    // The clock list is changed only while it is enabled. Enabling every option first removes the
    // greying left by the previous data pin.
    if (clock && ChipWidget::isItemEnabled(clock)) {
        clock->setItemsEnabled(true);
        clock->setItemEnabled(clockOption, false);
    }
    if (w.dataArrow)
        w.dataArrow->setText(tr("Data(%1)").arg(dataPin->text()));
}

void TrxHookRules::clockPinChanged(EditItem* clockPin) const
{
    // clockPin must not be null; only the arrow text follows it.
    if (w.clockArrow)
        w.clockArrow->setText(tr("Clock(%1)").arg(clockPin->text()));
}
