#pragma once

#include "boardsteps.h"
#include "dbrecords.h"
#include "stoptoken.h"
#include "tavipacket.h"
#include "testinstruments.h"

#include <QDialog>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>

class Device;
class EditItem;
class QGroupBox;
class ProgressButton;
class QPushButton;
class QSplitter;
class QStandardItemModel;
class QTableView;
class QTabWidget;
class ScreenFit;

// What the bench test windows share: the Start/Stop toggle with its progress ring, the result
// table and its workbook export, the chip page's configuration applied through the page host,
// the board's work modes, timed waits, instrument checks and the rule cells stored per chip.
//
// A run is one long call inside the Start click, kept responsive by the nested event loops of its
// waits and exchanges. Every way out (Escape, the close button, the page host going away) is one
// close (BusyScope::closeWhenIdle): the window hides at once, the run stops at its next check,
// modal children are rejected, and the window really closes once the run, and any slot waiting in
// a modal child, has returned, so a run never outlives its window.
class BenchTestDialog : public QDialog
{
    Q_OBJECT
public:
    BenchTestDialog(const S_ChipsTable& chip, const TestInstruments& instruments, QWidget* parent);
    ~BenchTestDialog() override;

    QSize sizeHint() const override;

    bool isRunning() const { return running; }
    QTabWidget* tabWidget() const { return tabs; }
    QStandardItemModel* resultModel() const { return model; }
    ProgressButton* startButton() const { return startBtn; }
    // The header row and then every result row, as the export writes them.
    QList<QStringList> resultRows() const;

    // The number base of the chip item `eid`: that of its input format, else 10. False when the
    // chip has no such item; a format without a base gives 0.
    static bool chipItemBase(int cid, int eid, int& base);
    // The same with a format without a base read as 10: the base rule cells are kept in.
    static int rowBase(int cid, int eid);

public slots:
    // Start or Stop.
    void onClickedStartBtn();
    // The page host's answer to setBtnClicked.
    void onSetBtnResult(int button, bool ok);
    // Hands the result table to the workbook export.
    void onClickedExportBtn();

protected:
    // What a point may measure, in the order of the result columns: frequency and power from the
    // analyzer, current from the ammeter.
    enum Quantity
    {
        Frequency,
        Power,
        Current,
        QuantityCount
    };
    // The settings rows of a test's quantities (their units, and whether they are measured), by Quantity.
    using QuantityRows = std::array<int, QuantityCount>;

    // Every close comes here: Escape and reject() without a close event, the close button and
    // close() through QDialog's close event (which lets a window that is already hidden go).
    void done(int result) override;

    // The window's frame: the tabs above `createLowerArea()` in a splitter, the title and the
    // window buttons. The window is kept within its screen (ScreenFit).
    void createFrame(const QString& title, const std::function<QWidget*()>& createLowerArea);
    // A page of the tabs, shown whole where the screen has the room and scrolled where it has not,
    // so that many rule rows never push the result area and its buttons off the screen.
    void insertPage(int index, QWidget* page, const QString& title);
    // The result table with the Start, Config and Export buttons beside it; Start toggles the run.
    QWidget* createResultArea(QWidget* belowTable = nullptr);
    // A read-only table of whole rows with stretched, centred columns and a hidden header.
    QTableView* createTableView(QStandardItemModel* rows, QWidget* parent);
    // A group box without a border (its style sheet names it by `name`).
    QGroupBox* createBorderlessBox(const QString& name);
    // Puts a new `createPage()` at `index` in place of the old page, which is deleted; the shown tab stays.
    void replaceTab(int index, const QString& title, const std::function<QWidget*()>& createPage);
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
    // IDLE when the row is checked; false (after the warning) when the board refuses it.
    bool enterIdle(const S_TestTable& idleRow);
    // Rx for a row whose `data` is not 0, else Tx Carrier; false after the warning of the mode.
    bool enterMeasureMode(const S_TestTable& modeRow, const QString& rxFailure, const QString& txFailure);
    // The steps in order: the frames between two waits go out in one hand-over to the link, each
    // only after the one before was answered and accepted, and the waits pass here with events
    // processed. False, after the warning of the first frame that failed (none when the run must
    // end), when one failed or the run must end.
    bool runBoardSteps(const BoardSteps& steps);
    // The result column of a quantity in the row's unit, as "Freq(MHz)".
    static QString quantityColumn(Quantity quantity, const S_TestTable& unitRow);
    // Appends the columns of the measured quantities and, while `startable`, checks each one's
    // instrument; whether the run can still start.
    bool addQuantityColumns(const QMap<int, S_TestTable>& settings, const QuantityRows& rows,
                            QStringList& header, bool startable);
    // Sends the queued board frames, then reads the measured quantities in column order and hands
    // each value, in its unit, to `take`; false (after the warning of a failed frame or reading)
    // when one fails or the run must end.
    bool readQuantities(const QMap<int, S_TestTable>& settings, const QuantityRows& rows,
                        const std::function<void(Quantity, float)>& take);
    // The result cell of a measured value.
    static QString valueCell(float value);
    // A wait of the row's `data` ms when the row is checked; events are processed meanwhile.
    void waitIfChecked(const S_TestTable& row);
    void waitMs(int ms);
    // isConnected() of the device's face, with the warning when it is not.
    bool checkDevice(Device* device, const QString& text);
    void warn(const QString& text);
    // What a point shows (its counters, the progress ring, the rule cells' values) is set with the
    // display flush, in the order given.
    void showSoon(std::function<void()> show);
    // The ring's value: shown at once and kept, so that a click's animation can be undone.
    void showProgress(int value);
    // The run must end now: the window is closing or its page host has gone.
    bool mustAbort() const;
    // The run is still on the stack (also after Stop, until it has finished its point).
    bool runActive() const { return inRun; }

    // A rule cell restored from its stored row in `base`: hex text in base 16, the option of the
    // stored index for a cell with options, a stored fractional text as it was typed.
    EditItem* createRuleItem(int eid, const QString& name, const QString& defaultText, int base,
                             const QStringList& options = {});
    void saveRuleItem(EditItem* cell, int base);
    // Stores a cell as its row: checked, `data` and the cell's text.
    void storeCell(const EditItem* cell, int data);
    // "0x" and at least two upper-case hex digits.
    static QString hexText(qint64 value);
    // How a stored hex cell comes back: two digits, or four above 0xFF with `wideStoredHex`.
    QString storedHexText(qint64 value) const;
    // A stepped rule value as its cell shows it: "0x" and two hex digits in base 16, else six digits.
    static QString ruleValueText(float value, int base);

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
    // Rule cells that name chip items keep hex values above a byte in four digits.
    bool wideStoredHex = false;
    // The size the window asks for; an invalid one leaves it to the layout.
    QSize preferredSize{768, 400};

private:
    // Stop: the run ends at its next check; Start and Config stay disabled until it has returned.
    void stopRun();
    // The ring back to the run's share after a click that starts no run (Stop, a refused Start).
    void undoClickAnimation();
    void setIdle();
    // The window's least size within the room its screen has: as its pages and result area need where
    // the room allows (the window grows to show a page's new rows whole), else the pages scroll.
    void fitToRoom();
    // What a close does at once: the run stopped, modal children rejected.
    void stopForClose();
    // One board hand-over of runBoardSteps(): the frames steps[from, to).
    bool sendFrames(const QVector<BoardSteps::Step>& steps, int from, int to);
    // The display flush: a point's row scrolled to, and what it handed to showSoon(), are set from
    // the event loop, in the wait of the next point's first exchange, whose request has left by
    // then; the run's end flushes at once.
    void flushSoon();
    void flushDisplay();

    QSplitter* splitter = nullptr;
    ScreenFit* screenFit = nullptr;
    // The largest the window may be on its screen (without its frame); empty until it is known.
    QSize room;
    bool inRun = false;
    // The run's one stop for the device threads: a fresh one per run, stopped by a close; every
    // batch of board frames or instrument queries carries it.
    StopToken runStop;
    int progressShown = 0;
    QVector<std::function<void()>> pendingShows;
    // The result table has rows not yet scrolled to.
    bool rowsAdded = false;
    bool flushQueued = false;
};
