/*
 * Gives the encoder register rules their view of one page. Radio reads and register access pass on
 * to a TxPageContext, while the number reads of item texts and every register write are also
 * tracked here. convertItem builds a fresh context for each conversion, so writes and readFailed
 * only ever describe the current item. The caller's LastWrites map carries the last good writes
 * from one conversion to the next.
 */
#include "encoderpagecontext.h"

#include "chipwidget.h"
#include "edititem.h"
#include "encoderregistermap.h"

#include <QCoreApplication>

#include <limits>

EncoderPageContext::EncoderPageContext(ChipWidget* page) : page(page), radio(page) {}

bool EncoderPageContext::convertItem(ChipWidget* page, const EncoderModel& model, int eid, LastWrites& lastWrites)
{
    // A new context per call starts with no writes and readFailed false.
    EncoderPageContext context(page);
    const std::optional<QVector<EncoderRegisterMap::ExportLine>> lines =
        EncoderRegisterMap(model).convert(eid, context);
    if (!lines)
        return false;
    // A conversion that read every number stores its writes as the item's last good ones. One that
    // failed and wrote nothing replays them onto the page. One that failed after writing some
    // registers keeps those and stores nothing.
    if (!context.readFailed) {
        lastWrites.insert(eid, context.writes);
    } else if (context.writes.isEmpty()) {
        // An item that never converted has an empty map, so nothing is replayed.
        const QMap<quint8, quint8> last = lastWrites.value(eid);
        for (auto it = last.cbegin(); it != last.cend(); ++it)
            page->regSet(it.key(), it.value());
    }
    for (const EncoderRegisterMap::ExportLine& line : *lines) {
        EditItem* shown = page->getEditItem(line.eid);
        // Lines whose Eid has no item on the page are skipped.
        if (!shown)
            continue;
        if (!line.label)
            page->appendExportLine(shown);
        else if (line.translated)
            page->appendExportLine(QCoreApplication::translate("EncoderRegisterMap", line.label), shown);
        else
            page->appendExportLine(QString::fromLatin1(line.label), shown);
    }
    return true;
}

void EncoderPageContext::regSet(quint8 addr, quint8 value)
{
    // The map keeps the last value written to each address.
    writes.insert(addr, value);
    radio.regSet(addr, value);
}

const EditItem* EncoderPageContext::readableItem(int eid) const
{
    const EditItem* item = page->getEditItem(eid);
    if (!item || !item->isValid())
        return nullptr;
    return item;
}

std::optional<quint32> EncoderPageContext::itemUInt(int eid, int base)
{
    const EditItem* item = readableItem(eid);
    bool ok = false;
    // A missing or invalid item leaves ok false and fails like a non-number. Base 0 takes the
    // item's own base. Parsing to 64 bits first lets a text such as 1FFFFFFFF (base 16) fail the
    // 32-bit check instead of wrapping.
    const quint64 value = item ? item->text().toULongLong(&ok, base == 0 ? item->base() : base) : 0;
    if (!ok || value > std::numeric_limits<quint32>::max()) {
        readFailed = true;
        return std::nullopt;
    }
    return static_cast<quint32>(value);
}

std::optional<qint32> EncoderPageContext::itemInt(int eid, int base)
{
    const EditItem* item = readableItem(eid);
    bool ok = false;
    // Same as itemUInt, with the value checked against both ends of the signed 32-bit range.
    const qint64 value = item ? item->text().toLongLong(&ok, base == 0 ? item->base() : base) : 0;
    if (!ok || value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        readFailed = true;
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}
