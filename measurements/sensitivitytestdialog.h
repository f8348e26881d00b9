#pragma once

#include "benchtestdialog.h"

#include <QMap>

class EditItem;

// The sensitivity test: its page holds the EID, register and signal-generator step tables, whose
// cells are stored test settings; Start stores them, writes the result headings and prepares the
// signal generator for the bit error rate measurement.
class SensitivityTestDialog : public BenchTestDialog
{
    Q_OBJECT
public:
    // One row of a step table: first cell, Value, Rules, Step, Min, Max.
    struct RuleRow
    {
        EditItem* cells[6] = {};
    };

    enum : int
    {
        RowBase = 0xFC00,
        SignalBase = 0xFCA0,
        RowStride = 16,
        RegOffset = 8,
        MaxRows = 3,
    };

    SensitivityTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments,
                          QWidget* parent = nullptr);
    ~SensitivityTestDialog() override;

    QMap<int, EditItem*> ruleCells() const { return cells; }
    QMap<int, RuleRow> eidTableRows() const { return eidRows; }
    QMap<int, RuleRow> regTableRows() const { return regRows; }
    QMap<int, RuleRow> signalTableRows() const { return signalRows; }

public slots:
    void onClickedConfigBtn();

protected:
    void runTest() override;
    // The page's configuration is not applied by this test.
    void requestPageConfig() override;

private:
    QWidget* createBertTab();
    QWidget* createEidTable(int rows);
    QWidget* createRegTable(int rows);
    QWidget* createSignalTable();
    QWidget* createTable(const QString& title, int rows, int base, int offset, const QStringList& labels,
                         QMap<int, RuleRow>& registry);
    EditItem* createRuleItem(int eid, const QString& label, const QString& text, const QStringList& options,
                             int base);
    void saveRules();
    void startBertTest();
    bool openBertMode();

    QMap<int, EditItem*> cells;
    QMap<int, RuleRow> eidRows;
    QMap<int, RuleRow> signalRows;
    QMap<int, RuleRow> regRows;
};
