#pragma once

#include "dbrecords.h"
#include "pagerows.h"
#include "regdata.h"

#include <QMap>
#include <QString>
#include <QVector>
#include <QWidget>

class EditItem;
class QGridLayout;
class QGroupBox;

// The base of every chip page: builds its group boxes and edit items from its chip's description
// rows, runs the change pipeline of tab links, item links and the model hook, and keeps the
// register image that the page host assembles. A chip without a model class gets this page as it is.
class ChipWidget : public QWidget
{
    Q_OBJECT
public:
    // Reads the chip's description rows once: the page builds its groups and follows its links
    // from them for as long as it lives.
    ChipWidget(S_ChipsTable chip, QWidget* parent = nullptr);
    ~ChipWidget() override;

    // A group's box is made inside the given parent (the widget that will show it), with its style
    // sheet in force before it joins the parent and before its items are made in it.
    virtual QGroupBox* createGroupBox(int gid, QWidget* parent = nullptr);
    virtual QGroupBox* createDiagramSideBox(int gid, QWidget* parent = nullptr);
    virtual QGroupBox* createDiagramBox(int packetIndex);
    virtual QGroupBox* createTabGroupBox(int gid, QWidget* parent = nullptr,
                                         const QString& styleSheet = QString());
    virtual void createExtraWidgets();
    virtual void editItemChangedHook(EditItem* item, QString text, int index);
    virtual void loadDefaultRegisters();
    virtual bool editItem2RegData(EditItem* item, S_ItemsTable row);
    virtual void regData2editItem(const S_RegData& data, EditItem* item);
    // The board operations: one blocking exchange each over the board link (Download goes through
    // the burner dialog). Model pages override Burn and Download and call these.
    virtual bool setChipConfig(S_RegData data, QString& error);
    virtual bool startChip(S_RegData data, QString& error);
    virtual bool burnChip(S_RegData data, QString& error, bool force);
    virtual bool downloadConfig(S_RegData data, QString& error, bool custom);

    // The presets have been stored anew (default-parameter dialog): the page reads them again.
    void rereadPresets();
    QVector<S_TabLinkTable> tabLinkRows(int eid) const;

    EditItem* createEditItem(S_ItemsTable row, int orientation, QWidget* parent = nullptr);
    QGridLayout* groupLayout(int gid) const;

    EditItem* getEditItem(int eid) const;
    S_ItemsTable itemsRow(int eid) const;
    QMap<int, S_ItemsTable> itemsRows() const;
    QMap<int, EditItem*> editItems() const;
    S_ChipsTable chipInfo() const;
    S_RegData regData() const;

    quint8 regGet(quint8 addr) const;
    void regSet(quint8 addr, quint8 value);
    void mergeRegisters(QMap<quint8, quint8> regs);
    void clearRegData();
    void setRegValid(quint8 valid);
    void setRegCrc(quint16 crc);
    void setNoIdReg(quint8 addr, quint8 value);

    void appendExportLine(EditItem* item);
    void appendExportLine(const QString& name, EditItem* item);
    void appendExportLine(const QString& name, const QString& value, const QString& unit);

    void setItemMaximum(int eid, const QString& max, int base);
    void setItemMinimum(int eid, const QString& min, int base);

    void emitPacketIndexes();
    void refreshItemLinks(QVector<int> gids);
    void applyItemLink(EditItem* target, S_ItemsLinkTable link);
    // Nested link runs beyond this many stop, whatever the data: a safety net behind the cycle check.
    static constexpr int maxLinkDepth = 32;
    QMap<quint8, quint8> regPreset(int group, int key);
    QMap<quint8, quint8> regPresetGroup(int group);
    void applyRegPreset(QMap<quint8, quint8> regs);

    // The item's own enabled flag. The host disables itself during board operations, which must
    // not make the items look disabled to the assembly or the replays.
    static bool isItemEnabled(const EditItem* item);
    // One export comment line: " * " and the name, "= " at character index 59, value and unit.
    static QString exportLine(const QString& name, const QString& value, const QString& unit);

signals:
    void packetIndexChanged(int eid, int index);
    void tabIndexActived(int gid);
    void tabIndexReplaced(int newGid, int oldGid);
    // Test hook: every item change, also those that links, hooks and tab replays make on the way
    // of another. The program connects nothing to it (the page host assembles on changeSettled);
    // tests count with it that each change of a chain reached the page.
    void editChanged();
    // An item change that no other change made has settled: its tab links, item links and hook
    // have run, and so has every change they made. Once per change from outside the page; the
    // items it set report before it, so only the page as it stands now is worth assembling.
    void changeSettled();
    void btnStatusChanged(int status);

public slots:
    void onEditItemChanged(EditItem* item, QString text, int index);

private:
    enum class BoxKind
    {
        Page,
        DiagramSide,
        Tab
    };
    QGroupBox* buildGroup(int gid, BoxKind kind, QWidget* parent, const QString& styleSheet);
    QString itemLabel(const S_ItemsTable& row) const;
    QString eidSuffix(int eid) const;
    int formatBase(int oid) const;
    QVector<S_OptionTable> optionRows(int oid) const;
    QVector<S_ItemsLinkTable> itemLinkRows(int activeEid) const;
    QByteArray partNumber() const;

    S_ChipsTable chip;
    PageRows description;
    QMap<int, EditItem*> items;
    QMap<int, S_ItemsTable> rows;
    QMap<int, QGridLayout*> layouts;
    S_RegData data;
    // The changes whose links are running, outermost first. A change that repeats one of them
    // (same item, same value) is a cycle in the data: its links are not followed again.
    struct LinkStep
    {
        int eid;
        int index;
        QString text;
    };
    QVector<LinkStep> changesInProgress;
    // Item changes running, the outermost included (links, hooks and tab replays nest in it).
    int changeDepth = 0;
};
