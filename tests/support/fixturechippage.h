#pragma once

#include "chipwidget.h"

#include <QList>
#include <QVector>

class QWidget;

// A model page for the fixture chip (cid 90): converts a few Eids the way model pages do and
// declares no-ID registers, so the page API is exercised without a real chip model.
class FixtureChipPage : public ChipWidget
{
    Q_OBJECT
public:
    explicit FixtureChipPage(S_ChipsTable chip, QWidget* parent = nullptr);

    bool editItem2RegData(EditItem* item, S_ItemsTable row) override;
    void editItemChangedHook(EditItem* item, QString text, int index) override;

    struct HookCall
    {
        int eid;
        QString text;
        int index;
    };
    QList<HookCall> hookCalls;
};

// What the page host does with a page, reduced to what the tests need: the group boxes go into
// one holder widget; the assembly follows the host's order (page groups, then the given tabs).
namespace pagetest {
S_ChipsTable fixtureChip();
// Builds every group of the page (types 1 and 2, then tabs 3 and 4) into holder and replays links.
void buildPage(ChipWidget* page, QWidget* holder);
S_RegData assemble(ChipWidget* page, const QVector<int>& gids);
quint16 fileCrc(const QMap<quint8, quint8>& regs, const QMap<quint8, quint8>& replaced = {});
} // namespace pagetest
