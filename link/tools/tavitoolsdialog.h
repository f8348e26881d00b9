#pragma once

#include "tavipacket.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QStandardItem;
class QStandardItemModel;
class QTextEdit;
class QTreeView;

// Decodes one Tavi frame typed or pasted as hexadecimal text into a tree of its fields. It only
// decodes; nothing is sent to the board.
class TaviToolsDialog : public QDialog
{
    Q_OBJECT
public:
    explicit TaviToolsDialog(QWidget* parent = nullptr);
    ~TaviToolsDialog() override;

    void showPacket(const TaviPacket& packet);
    QList<QStandardItem*> makeRow(const QStringList& texts);
    QStringList rulerText();
    QSize sizeHint() const override;

    QTextEdit* frameEdit() const { return textEdit; }
    QStandardItemModel* treeModel() const { return model; }

public slots:
    void onClickedAnalyzeBtn();

private:
    QTextEdit* textEdit = nullptr;
    QTreeView* treeView = nullptr;
    QStandardItemModel* model = nullptr;
};
