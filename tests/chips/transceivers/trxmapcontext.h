#pragma once

// The register context both designs' register-map tests run on: item values from plain maps in,
// a plain image out, the power presets asked for recorded (and merged when a row is given).
#include "designbregistercontext.h"

#include <QByteArray>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QVector>

class TrxMapContext : public DesignBRegisterContext
{
public:
    QMap<int, float> floats;
    QMap<int, int> indexes;
    QMap<int, QString> texts;
    QMap<int, int> bases; // the item's own number base (10 when not given)
    QSet<int> disabled;
    int firstPowerOption = 20;
    QMap<quint8, quint8> image;
    QVector<QPair<int, int>> presets;
    QMap<QPair<int, int>, QMap<quint8, quint8>> presetRows;

    float itemFloat(int eid) override { return floats.value(eid, 0.0f); }
    int itemIndex(int eid) override { return indexes.value(eid, 0); }
    int itemFirstOptionValue(int) override { return firstPowerOption; }
    QString itemText(int eid) override { return texts.value(eid); }
    int itemInt(int eid, int base) override { return texts.value(eid).toInt(nullptr, resolve(eid, base)); }
    uint itemUInt(int eid, int base) override { return texts.value(eid).toUInt(nullptr, resolve(eid, base)); }
    quint64 itemULongLong(int eid, int base) override
    {
        return texts.value(eid).toULongLong(nullptr, resolve(eid, base));
    }
    quint8 regGet(quint8 addr) override { return image.value(addr, 0); }
    void regSet(quint8 addr, quint8 value) override { image[addr] = value; }
    void applyPowerPreset(int group, int key) override
    {
        presets.append({group, key});
        const QMap<quint8, quint8> rows = presetRows.value({group, key});
        for (auto it = rows.cbegin(); it != rows.cend(); ++it)
            image[it.key()] = it.value();
    }
    bool itemEnabled(int eid) override { return floats.contains(eid) && !disabled.contains(eid); }

    // count bytes of the image from first on (0 where nothing was written).
    QByteArray bytes(int first, int count) const
    {
        QByteArray result;
        for (int i = 0; i < count; ++i)
            result.append(static_cast<char>(image.value(static_cast<quint8>(first + i), 0)));
        return result;
    }

private:
    int resolve(int eid, int base) const { return base == 0 ? bases.value(eid, 10) : base; }
};
