#pragma once

#include "dbrecords.h"
#include "regdata.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>

class ChipWidget;
class EditItem;
class QLabel;
class QPushButton;
class QTabWidget;
class QVBoxLayout;

// The widget the main window shows for the current chip: the chip's page laid out as its groups
// describe it, the button column with the CRC label, the assembly of the register configuration
// and the board operations behind the buttons.
class PageHost : public QWidget
{
    Q_OBJECT
public:
    PageHost(S_ChipsTable chip, QWidget* parent = nullptr);
    ~PageHost() override;

    // The host goes away: closed() now (the test windows stop their runs), then the widget is
    // deleted, at once when no board exchange or message of its own is on the stack, else once
    // the last of them has returned; until then it is kept out of its parent, so the parent may
    // go first.
    void release();

    S_RegData assembleConfig();
    void customDownload();
    S_ChipsTable chipInfo() const;
    QMap<int, EditItem*> editItems() const;
    QMap<int, EditItem*> activeEditItems() const;
    void setEditValues(QMap<int, QString> values);
    // The chip's presets have been stored anew: the page reads them again and the image is
    // assembled once with them.
    void rereadPresets();

signals:
    void closed();
    void btnStatusChanged(int status);
    void editItemChanged();
    void setBtnClickedFinished(int operation, bool ok);

public slots:
    void onTabIndexChanged(int eid, int index);
    void onTabIndexActived(int gid);
    void onTabIndexReplaced(int newGid, int oldGid);
    // A fresh assembly: once the page is built, then for each change the page says has settled.
    void onEditItemChanged();
    void onBtnStatusChanged(bool ok, int mask);
    void onBtnStatusChanged(bool ok);
    void onClickedExportBtn();
    void onClickedSetBtn();
    void onClickedStartBtn();
    void onClickedBurnBtn();
    void onClickedDownloadBtn();

private:
    struct TabEntry
    {
        int gid = 0;
        QString text;
        QWidget* area = nullptr;
    };

    void buildPage();
    QWidget* buildButtonColumn();
    QPushButton* addButton(QVBoxLayout* column, int flag, const QString& text, void (PageHost::*slot)());
    QVector<int> groupOrder() const;
    void showFailure(QPushButton* button, const QString& fallbackName, const QString& error);
    void showInformation(const QString& text);

    S_ChipsTable chip;
    QList<TabEntry> allTabs;
    QList<TabEntry> shownTabs;
    ChipWidget* page = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* diagramBox = nullptr;
    QVBoxLayout* diagramLayout = nullptr;
    bool linkConnected = false;
    bool configValid = false;
    int capabilityMask = 0;
    QLabel* crcLabel = nullptr;
    QPushButton* exportButton = nullptr;
    QPushButton* setButton = nullptr;
    QPushButton* startButton = nullptr;
    QPushButton* burnButton = nullptr;
    QPushButton* downloadButton = nullptr;
    // Gids of the groups that are not tabs, in table order: the head of every assembly.
    QVector<int> fixedGids;
    // Selectors whose tab switch is being replayed; a replay that selects again is a cycle.
    QVector<int> tabSwitchesInProgress;
    bool closedSent = false;
};
