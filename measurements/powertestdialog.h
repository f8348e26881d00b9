#pragma once

#include "benchtestdialog.h"
#include "rulestepping.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QVector>

class EditItem;
class QLabel;
class QStandardItemModel;
class QTableView;

// The power test: chip registers stepped through value ranges (rules tab) or taken from a loaded
// workbook (custom tab) are written to the board; at every point the board is put into its work
// mode and frequency, power and current are read into one result row.
class PowerTestDialog : public BenchTestDialog
{
    Q_OBJECT
public:
    enum Tab
    {
        RulesTab = 0,
        CustomTab = 1
    };

    // The cells of one rule row.
    struct RuleCells
    {
        EditItem* addr = nullptr;
        EditItem* value = nullptr;
        EditItem* step = nullptr;
        EditItem* min = nullptr;
        EditItem* max = nullptr;
    };

    // One register write of a point: address byte and value byte.
    using RegisterWrite = QPair<quint8, quint8>;

    PowerTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments, QWidget* parent = nullptr);
    ~PowerTestDialog() override;

    QMap<int, RuleCells> ruleRows() const { return rules; }
    QStandardItemModel* customModel() const { return custom; }
    QString totalText() const;
    QString completedText() const;
    QString remainingText() const;
    QString remainingTimeText() const;

    // The register writes of a loaded cell; false when the text is no register setting.
    static bool parseRegisterCell(const QString& text, RegisterWrite& write);
    // The mean of the given point durations times the points left, in ms (at most the largest
    // 64-bit value).
    static qint64 remainingMs(const QVector<qint64>& durations, quint64 left);
    // "%02d:%02d:%02d" of a duration in ms.
    static QString durationText(qint64 ms);

signals:
    void setBtnClicked();

public slots:
    void onClickedConfigBtn();
    void onClickedLoadCustomBtn();
    void onClickedClearCustomBtn();

protected:
    void runTest() override;
    void requestPageConfig() override;

private:
    QWidget* createStatusArea();
    QWidget* createRulesTab();
    QWidget* createRuleRow(int base);
    QWidget* createCustomTab();
    void saveItem(EditItem* cell, int base);
    // Whether the board's answer to the register values took every register.
    static bool registersAccepted(const TaviPacket& answer);
    void runRulesTest();
    void runCustomTest();

    bool checkBoardForConfig(int configMode, bool startable);
    // One point: IDLE, the page configuration, the register values, the measure mode, the readings
    // and the result row; false ends the run (the warning has been shown).
    bool measurePoint(const QVector<RegisterWrite>& writes, QStringList cells);
    void startCounting(quint64 count);
    void pointDone(qint64 elapsedMs);

    QMap<int, S_TestTable> settings;
    int configMode = 0;
    QMap<int, RuleCells> rules;
    QStandardItemModel* custom = nullptr;
    QTableView* customView = nullptr;
    QLabel* totalLabel = nullptr;
    QLabel* completedLabel = nullptr;
    QLabel* remainingLabel = nullptr;
    QLabel* timeLabel = nullptr;
    quint64 pointTotal = 0;
    quint64 pointsHandled = 0;
    QVector<qint64> durations;
};
