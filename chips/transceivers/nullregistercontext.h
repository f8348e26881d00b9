#pragma once

#include "designbregistercontext.h"

#include <QVector>

// A context that reads 0 (texts empty, items disabled) and records nothing. A register map runs
// every Eid against it to list those it converts: the map itself is the list. It answers the
// design-B reads too, so it serves both designs.
class NullRegisterContext : public DesignBRegisterContext
{
public:
    float itemFloat(int) override { return 0.0f; }
    int itemIndex(int) override { return 0; }
    int itemFirstOptionValue(int) override { return 0; }
    QString itemText(int) override { return QString(); }
    int itemInt(int, int) override { return 0; }
    uint itemUInt(int, int) override { return 0; }
    quint64 itemULongLong(int, int) override { return 0; }
    quint8 regGet(quint8) override { return 0; }
    void regSet(quint8, quint8) override {}
    void applyPowerPreset(int, int) override {}
    bool itemEnabled(int) override { return false; }

    // Every Eid from 0 to 0xFFFF for which converts(eid, context) is true, ascending.
    template <typename Converts> static QVector<int> eidsWhere(Converts converts)
    {
        NullRegisterContext ctx;
        QVector<int> eids;
        for (int eid = 0; eid <= 0xFFFF; ++eid) {
            if (converts(eid, ctx))
                eids.append(eid);
        }
        return eids;
    }
};
