#pragma once

#include "dbrecords.h"

#include <QHash>
#include <QMap>
#include <QVector>

// The description rows of one chip's page, read in one go when the page is made: the items of
// every group, the option lists and input formats that they and the item links use, the tab links,
// the item links and the preset rows with the default preset they name. Building the page and
// every item change read them from here; the presets are read again when new ones are stored.
class PageRows
{
public:
    explicit PageRows(int cid);

    // In table order, as the database gives them for one filter value; the links take -1 for all.
    QVector<S_ItemsTable> groupItems(int gid) const;
    QVector<S_OptionTable> options(int oid) const;
    QVector<S_TabLinkTable> tabLinks(int eid) const;
    QVector<S_ItemsLinkTable> itemLinks(int activeEid) const;
    // 255 stands for any group or key, as in the database's preset query.
    QVector<S_ParamTable> presetRows(int group, int key) const;
    QMap<quint8, quint8> defaultPreset() const;
    void readPresets();

    static QMap<quint8, quint8> registers(const QVector<S_ParamTable>& rows);

private:
    void keepDefaults();
    // The preset group the chip's index rows name as the default one; 0 for none.
    static int defaultGroup(const QVector<S_ParamTable>& indexRows);

    int cid;
    QHash<int, QVector<S_ItemsTable>> itemsByGroup;
    QHash<int, QVector<S_OptionTable>> optionsByOid;
    QVector<S_TabLinkTable> tabLinkRows;
    QVector<S_ItemsLinkTable> itemLinkRows;
    QVector<S_ParamTable> paramRows;
    QMap<quint8, quint8> defaults;
};
