#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QMap>
#include <QVector>

class QStandardItemModel;
class QTableView;

// The chip's default register presets (paramTable groups of kind 0): each group as a register
// grid, replaced from a register header file, exported as the short header, and written back to
// the database with "Update".
class DefaultParamDialog : public QDialog
{
    Q_OBJECT
public:
    DefaultParamDialog(S_ChipsTable chip, QWidget* parent = nullptr);
    ~DefaultParamDialog() override;

    QSize sizeHint() const override;
    QWidget* createGroupBox(S_ParamTable groupRow);
    void refreshTables();

    // The short register header of a group's registers: the full header without its comment boxes.
    static QString shortHeaderText(const QMap<quint8, quint8>& regs);
    // The address/value pairs of a register header file; empty when no line holds one.
    static QMap<quint8, quint8> readHeaderPairs(const QByteArray& content);

    // For the tests: group numbers in display order and their working register maps.
    QVector<int> groupNumbers() const;
    QMap<quint8, quint8> groupRegisters(int group) const;
    QTableView* groupTable(int group) const;
    int columns() const { return columnCount; }

signals:
    // "Update" stored the registers of at least one group.
    void presetsStored();

public slots:
    void onClickedLoadBtn();
    void onClickedExportBtn();
    void onClickedOkBtn();
    // Load and Export of one group, as its buttons run them.
    void loadGroup(int group);
    void exportGroup(int group);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct GroupRecord
    {
        int group = 0;
        QTableView* view = nullptr;
        QStandardItemModel* model = nullptr;
        QMap<quint8, quint8> regs;
    };
    GroupRecord* record(int group);
    int senderGroup() const;

    S_ChipsTable chipInfo;
    int columnCount = 0;
    QVector<GroupRecord> groups;
};
