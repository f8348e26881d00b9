#pragma once

#include "dbrecords.h"

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <QMap>

class EditItem;
class LineChart;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTextBrowser;
class QTimer;
class RegexTextEdit;

// The communication test: puts the board's chip into one work mode after another (Status tab),
// makes it send a data frame again and again (Transmitter), polls the data it received (Receiver)
// and charts the RSSI samples it returns (RSSI Scan).
//
// A run is a chain of steps, each one or two board exchanges, each scheduling the next with a
// timer of its tab. The board link serves one exchange at a time and a click or close request can
// arrive while a step waits for the board: such a Stop is remembered and carried out (the idle
// mode request) when the step has returned, and a scheduled step is cancelled by Stop. Every way
// out (Escape, the close button, the page host going away) closes through
// BusyScope::closeWhenIdle: the window hides at once, its runs stop as by Stop, and it announces
// its close (and is freed) only once the idle request a stopped run owes was answered or failed.
class CommunicationDialog : public QDialog
{
    Q_OBJECT
public:
    // The chip's kind chooses the tabs.
    enum Kind
    {
        Transceiver = 1,
        Transmitter = 2,
        Receiver = 3
    };

    CommunicationDialog(const S_ChipsTable& chip, QWidget* parent = nullptr);
    ~CommunicationDialog() override;

    QSize sizeHint() const override;

    QTabWidget* tabWidget() const { return tabs; }
    // The setting item of this Eid, or nullptr when its tab was not built.
    EditItem* item(int eid) const { return items.value(eid); }
    QTextBrowser* statusLog() const { return statusLogView; }
    QTextBrowser* transmitLog() const { return txLog; }
    QTextBrowser* receiveLog() const { return rxLog; }
    RegexTextEdit* transmitData() const { return txData; }
    QRadioButton* transmitHexRadio() const { return txHexRadio; }
    QRadioButton* transmitTextRadio() const { return txTextRadio; }
    QRadioButton* receiveHexRadio() const { return rxHexRadio; }
    QRadioButton* receiveTextRadio() const { return rxTextRadio; }
    QCheckBox* autoTransmitBox() const { return txAutoBox; }
    QCheckBox* carrierBox() const { return txCarrierBox; }
    QPushButton* transmitStartButton() const { return txStartBtn; }
    QPushButton* receiveStartButton() const { return rxStartBtn; }
    QPushButton* rssiStartButton() const { return rssiStartBtn; }
    LineChart* rssiChartWidget() const { return rssiChart; }
    bool isTransmitting() const { return txRunning; }
    bool isReceiving() const { return rxRunning; }
    bool isScanning() const { return rssiRunning; }

    // Every character as two upper-case hex digits of its Latin-1 code ("00" outside Latin-1).
    static QString hexFromText(const QString& text);
    // The hex digits as bytes (a leading odd digit is a byte of its own, other characters are
    // skipped), up to the first zero byte, read as UTF-8.
    static QString textFromHex(const QString& hex);
    // Upper-case hex pairs separated by single blanks.
    static QByteArray hexPairs(const QByteArray& data);

signals:
    // Asks the page host to apply the chip page's configuration to the board.
    void setBtnClicked();

public slots:
    void onTxRadioChanged();
    void onTxCarrierCheckBox(bool checked);
    void onClickedTxStartBtn();
    void onClickedRxStartBtn();
    void onClickedRssiStartBtn();
    // The page host's answer to setBtnClicked.
    void onClickedSetBtnResult(int button, bool ok);

protected:
    // The one way every close goes; the close event reaches it through reject().
    void done(int result) override;

private:
    enum Run
    {
        TxRun,
        RxRun,
        RssiRun,
        RunCount
    };

    QWidget* createStatusTab();
    QWidget* createTransmitterTab();
    QWidget* createReceiverTab();
    QWidget* createRssiTab();
    // A setting item entered in the item map.
    EditItem* addOptionItem(int eid, const QString& name, int orientation);
    EditItem* addValueItem(int eid, const QString& name, const QString& unit, const QString& value,
                           int orientation);
    // A log with the "Clear" context menu.
    QTextBrowser* createLog(QWidget* parent);
    // The log and the column of controls side by side, the Start button at the column's foot.
    QWidget* runPage(QWidget* left, const QList<QWidget*>& column, QPushButton* start);

    void setWorkMode(QObject* button, quint8 mode);
    void appendModeLog(const QString& text);
    void appendSendLog(const QByteArray& data);
    void appendRecvLog(const QByteArray& data);
    void setOtherTabsEnabled(bool enabled);

    // The configuration handshake, with its warning when it fails.
    bool applyPageConfig();
    void warn(const QString& text);

    bool& runFlag(Run run);
    QPushButton* startButton(Run run) const;
    // The Start/Stop slot of a tab.
    void startOrStop(Run run);
    // Stop's part that needs no board: the run ends at its next step and owes the idle request.
    void haltRun(Run run);
    // Refuses a run whose intervals or group number cannot be used.
    bool checkRunSettings(Run run);
    void setRunControlsEnabled(Run run, bool enabled);
    // Back to idle: the Start button, the other tabs and the tab's controls.
    void restoreTab(Run run);
    // One step with the exchange guard; afterwards a Stop or close that came meanwhile.
    void runStep(Run run);
    void onStepTimer(Run run);
    void txStep();
    void rxStep();
    void rssiStep();
    // The idle work mode at the end of a run; the Transmitter and Receiver log it.
    void sendIdle(Run run);

    QTabWidget* tabs = nullptr;
    QMap<int, EditItem*> items;
    bool setResult = false;
    bool firstStep = false;

    QTextBrowser* txLog = nullptr;
    RegexTextEdit* txData = nullptr;
    QRadioButton* txHexRadio = nullptr;
    QRadioButton* txTextRadio = nullptr;
    QRadioButton* lastTxRadio = nullptr;
    QCheckBox* txAutoBox = nullptr;
    QCheckBox* txCarrierBox = nullptr;
    QPushButton* txStartBtn = nullptr;
    bool txRunning = false;

    QTextBrowser* rxLog = nullptr;
    QRadioButton* rxHexRadio = nullptr;
    QRadioButton* rxTextRadio = nullptr;
    QPushButton* rxStartBtn = nullptr;
    bool rxRunning = false;

    LineChart* rssiChart = nullptr;
    QPushButton* rssiStartBtn = nullptr;
    bool rssiRunning = false;
    float rssiTime = 0.0f;
    // Since the last RSSI poll was sent.
    QElapsedTimer rssiPolled;

    QTextBrowser* statusLogView = nullptr;
    bool workModeOk = false;

    // The next step of each run; stopped by Stop and by a close.
    QTimer* stepTimers[RunCount] = {};
    // A stopped run whose idle request has not gone out yet.
    bool idleOwed[RunCount] = {};
};
