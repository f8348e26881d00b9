#pragma once

#include "dbrecords.h"
#include "testinstruments.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class Device;
class EditItem;
class ProgressButton;
class QPushButton;
class QStandardItemModel;
class QTableView;
class QTabWidget;

// What the bench test windows share: the Start/Stop toggle with its progress ring, the result
// table and its workbook export, the chip page's configuration applied through the page host,
// the board's work modes, timed waits, instrument checks and the rule cells stored per chip.
//
// A run is one long call inside the Start click, kept responsive by the nested event loops of its
// waits and exchanges. Closing the window (also when the page host goes away) stops the run and
// the window closes once the run has returned, so a run never outlives its window.
class BenchTestDialog : public QDialog
{
    Q_OBJECT
public:
    BenchTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments, QWidget* parent);
    ~BenchTestDialog() override;

    bool isRunning() const { return running; }
    QStandardItemModel* resultModel() const { return model; }
    ProgressButton* startButton() const { return startBtn; }
    // The header row and then every result row, as the export writes them.
    QList<QStringList> resultRows() const;

public slots:
    // The page host's answer to setBtnClicked.
    void onSetBtnResult(int button, bool ok);
    // Hands the result table to the workbook export.
    void onClickedExportBtn();

protected:
    void closeEvent(QCloseEvent* event) override;

    // The result table with the Start, Config and Export buttons beside it.
    QWidget* createResultArea(QWidget* belowTable = nullptr);
    void setResultHeader(const QStringList& header);
    void appendResultRow(const QStringList& cells);

    // The Start/Stop toggle: idle -> running calls runTest(); running -> idle.
    void toggleRun();
    virtual void runTest() = 0;
    // Which widgets a run disables besides Config and Export.
    virtual QList<QWidget*> lockedWhileRunning() const;
    // Emits the window's own set-configuration signal.
    virtual void requestPageConfig() = 0;

    // Set-configuration handshake: the page host answers before the emit returns. False also when
    // the page host is gone.
    bool applyPageConfig();
    // The board's work mode; false when the exchange fails or the board refuses the mode.
    bool setWorkMode(uint mode);
    // A wait of the row's `data` ms when the row is checked; events are processed meanwhile.
    void waitIfChecked(const S_TestTable& row);
    // isConnected() of the device's face, with the warning when it is not.
    bool checkDevice(Device* device, const QString& text);
    void warn(const QString& text);
    // The run must end now: the window is closing or its page host has gone.
    bool mustAbort() const { return closing; }

    // Held while a slot waits in a modal child window (settings, file choice, export, a message):
    // a close meanwhile rejects the child and takes effect once the slot has returned, so the
    // window is not deleted under the waiting slot.
    class BusyGuard
    {
    public:
        explicit BusyGuard(BenchTestDialog* window);
        ~BusyGuard();
        BusyGuard(const BusyGuard&) = delete;
        BusyGuard& operator=(const BusyGuard&) = delete;

    private:
        BenchTestDialog* window;
    };

    EditItem* createRuleItem(int eid, const QString& name, const QString& defaultText, int base);
    void saveRuleItem(EditItem* cell, int base);
    // "0x" and at least two upper-case hex digits.
    static QString hexText(qint64 value);

    S_ChipsTable chip;
    TestInstruments instruments;
    bool running = false;
    bool setResult = false;
    QTabWidget* tabs = nullptr;
    ProgressButton* startBtn = nullptr;
    QPushButton* configBtn = nullptr;
    QPushButton* exportBtn = nullptr;
    QTableView* resultView = nullptr;
    QStandardItemModel* model = nullptr;

private:
    void setIdle();

    void closeWhenIdle();

    bool closing = false;
    bool inRun = false;
    int busy = 0;
};
