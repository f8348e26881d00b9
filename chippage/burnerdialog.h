#pragma once

#include "dbrecords.h"
#include "regdata.h"

#include <QByteArray>
#include <QDialog>
#include <QMap>
#include <QString>
#include <QVector>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class TaviPacket;

// Hands a register configuration to the board's burner: the page's current image or the
// registers of a header file, optionally an address rule for the following chips and a list of
// custom addresses, and always a closing request. The page either runs it silently or shows it.
class BurnerDialog : public QDialog
{
    Q_OBJECT
public:
    // Row kinds, visited in this order by a download.
    enum RowKind
    {
        PageDataRow = 0,
        AddrRuleRow = 1,
        AddrStepRow = 2,
        CustomAddrRow = 3,
        ConfigFileRow = 4
    };

    BurnerDialog(S_ChipsTable chip, QWidget* parent);
    ~BurnerDialog() override;

    void addRegDataRow(S_RegData data);
    void addConfigFileRow();
    void addAddrRulesRows();
    void setButtonText(const QString& text);
    void setButtonEnabled(bool enabled);
    bool getResult(QString& message);

    QSize sizeHint() const override;

    // What a header file holds for the burner: its registers by full address and, when a
    // "File CRC" line parsed, the CRC it claims.
    struct ConfigFile
    {
        QMap<quint32, quint32> regs;
        bool crcArmed = false;
        quint16 storedCrc = 0;
    };
    static ConfigFile parseConfigFile(const QByteArray& text);
    static QVector<quint32> parseCustomAddrFile(const QByteArray& text);
    // CRC-16 of the register values, one byte each, in ascending address order.
    static quint16 registerCrc(const QMap<quint32, quint32>& regs);

public slots:
    void onClickedDownloadBtn();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool sendRegDataFrame();
    bool loadConfigFile();
    bool sendAddrRules(const TaviPacket& rules);
    bool sendCustomAddrFile();
    bool sendBurnFrame();
    // One request to the board, judged alike for every step of a download.
    bool exchange(const TaviPacket& request);
    bool rowCounts(int kind) const;
    void setRow(int kind, QWidget* widget);
    void showFailure();

    S_ChipsTable chip;
    S_RegData data;
    QMap<int, QWidget*> rows;
    QVBoxLayout* rowsLayout = nullptr;
    QPushButton* actionButton = nullptr;
    QProgressBar* addrScrollBar = nullptr;
    QLineEdit* configFileEdit = nullptr;
    QPushButton* importButton = nullptr;
    QString configFilePath;
    QString customAddrFilePath;
    QString message;
    bool result = false;
    // The message of the download in progress; only stored when it ends.
    QString workingMessage;
};
