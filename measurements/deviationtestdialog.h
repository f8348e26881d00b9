#pragma once

#include "benchtestdialog.h"

#include <QMap>
#include <QPointer>

class EditItem;

// The FM deviation test: rule rows set chip-page items to fixed values or step them through
// ranges; at every point the page's configuration goes to the board, which then transmits the
// modulation with data byte 0x00 and 0xFF while the analyzer reads the two peak frequencies.
// Deviation = (+Peak - -Peak) / 2, one result row per point.
class DeviationTestDialog : public BenchTestDialog
{
    Q_OBJECT
public:
    // The cells of one rule row.
    struct RuleRow
    {
        EditItem* eid = nullptr;
        EditItem* value = nullptr;
        EditItem* rules = nullptr;
        EditItem* step = nullptr;
        EditItem* min = nullptr;
        EditItem* max = nullptr;
    };

    enum RuleMode
    {
        Fixed = 0,
        Step = 1
    };

    DeviationTestDialog(const S_ChipsTable& chip, const QMap<int, EditItem*>& pageItems,
                        const TestInstruments& instruments, QWidget* parent = nullptr);
    ~DeviationTestDialog() override;

    QMap<int, RuleRow> ruleRows() const { return rules; }

signals:
    void setBtnClicked(int index = 0);

public slots:
    void startBtnSlot();
    void configBtnSlot();
    void exportBtnSlot();

protected:
    void runTest() override;
    void requestPageConfig() override;

private:
    QWidget* createPeakTestTab();
    QWidget* createRuleTable(int count);
    void saveRules();
    // Writes the rows' Value texts into the page; false when the page refuses one.
    bool applyValues(const QList<int>& eids, QStringList& cells);
    // One point: the board frames and waits before the page's configuration and before each peak
    // reading, each stretch as BoardSteps; false ends the run (its warning has been shown).
    bool measurePoint(QStringList cells);
    bool readPeak(float& hz);

    QMap<int, QPointer<EditItem>> pageItems;
    QMap<int, S_TestTable> settings;
    QMap<int, RuleRow> rules;
    QMap<int, int> rowBases;
    quint64 done = 0;
    quint64 total = 1;
};
