#pragma once

#include "benchtestdialog.h"

#include <QMap>
#include <QPointer>

class EditItem;

// The self test: rule rows sweep chip-page items through every combination of their ranges; at
// every point the page's configuration goes to the board, the board enters its measuring work
// mode and frequency, power and current are read into one result row.
class SelfTestDialog : public BenchTestDialog
{
    Q_OBJECT
public:
    // The cells of one rule row; the Rules cell is stored with the row but not shown.
    struct RuleRow
    {
        EditItem* eid = nullptr;
        EditItem* data = nullptr;
        EditItem* rules = nullptr;
        EditItem* step = nullptr;
        EditItem* min = nullptr;
        EditItem* max = nullptr;
    };

    SelfTestDialog(const S_ChipsTable& chip, const QMap<int, EditItem*>& pageItems,
                   const TestInstruments& instruments, QWidget* parent = nullptr);
    ~SelfTestDialog() override;

    QMap<int, RuleRow> ruleRows() const { return rules; }

signals:
    void setBtnClicked(int index = 0);

public slots:
    void onClickedConfigBtn();

protected:
    void runTest() override;
    void requestPageConfig() override;

private:
    struct Sweep
    {
        int eid = 0;
        int base = 10;
        RuleRow cells;
    };

    QWidget* createCustomTab();
    QWidget* createRuleRow(int base);
    // Writes the rows' current values into their Data cells and the page; false when the page
    // refuses one.
    bool applyValues(const QVector<Sweep>& sweeps, const QStringList& texts);
    // The chain of one point after the values were applied; false ends the run.
    bool measurePoint(const QVector<Sweep>& sweeps, const QStringList& texts);

    QMap<int, QPointer<EditItem>> pageItems;
    QMap<int, S_TestTable> settings;
    QMap<int, RuleRow> rules;
};
