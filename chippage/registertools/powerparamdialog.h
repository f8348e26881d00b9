#pragma once

#include "dbrecords.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class ExportExcelDialog;
class QStandardItemModel;
class QTabWidget;

// The chip's transmit-power tables (paramTable groups of a kind other than 0), read-only: one tab
// per group, power levels against registers; the current tab can be exported as a workbook.
class PowerParamDialog : public QDialog
{
    Q_OBJECT
public:
    PowerParamDialog(S_ChipsTable chip, QWidget* parent = nullptr);
    ~PowerParamDialog() override;

    QSize sizeHint() const override;
    QWidget* createGroupPage(S_ParamTable groupRow);
    void fillPowerTable(QStandardItemModel* model, int group);

    // The sheet of one group as exported, and its proposed file name (no path characters).
    QList<QStringList> exportRows(int group) const;
    QString exportTitle(int group) const;

    QTabWidget* tabs() const { return tabWidget; }

public slots:
    void onClickedExportBtn();

protected:
    // The export window; tests answer its file question.
    virtual ExportExcelDialog* createExportDialog();

private:
    // The chip's paramTable rows of one group (0: the list of groups).
    QVector<S_ParamTable> paramRows(int group) const;

    S_ChipsTable chipInfo;
    QTabWidget* tabWidget = nullptr;
};
