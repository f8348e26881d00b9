// The frame analyzer: the tree of the preset frame and the error row.
#include "tavitoolsdialog.h"

#include <QStandardItemModel>
#include <QTextEdit>
#include <QtTest>

namespace {

// One "name|value" string per top-level row, taken from columns 0 and 1.
QStringList topRows(const QStandardItemModel* model)
{
    QStringList rows;
    for (int r = 0; r < model->rowCount(); ++r)
        rows << model->index(r, 0).data().toString() + QLatin1Char('|') +
                    model->index(r, 1).data().toString();
    return rows;
}

// The same as topRows for the children of the given top-level row.
QStringList childRows(const QStandardItemModel* model, int row)
{
    QStringList rows;
    const QModelIndex parent = model->index(row, 0);
    for (int r = 0; r < model->rowCount(parent); ++r)
        rows << model->index(r, 0, parent).data().toString() + QLatin1Char('|') +
                    model->index(r, 1, parent).data().toString();
    return rows;
}

// The seven top rows for the frame the dialog's edit holds when it is constructed; the two OID
// rows also have children.
const QStringList kPresetTree{"Head|0xBB",
                              "Cmd|0x01",
                              "Length|0x000E",
                              "OID|0x0001 -> [Len:1][Reply:0x00][Data:01]",
                              "OID|0x0009 -> [Len:1][Reply:0x00][Data:03]",
                              "CRC|0x099C",
                              "Tail|0x55"};

} // namespace

class TstTaviToolsDialog : public QObject
{
    Q_OBJECT
private slots:
    void presetFrame_data();
    void presetFrame();
    void errors_data();
    void errors();
    void secondAnalysisReplacesFirst();
};

void TstTaviToolsDialog::presetFrame_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("preset") << QString();
    // The same bytes written with blanks and a line break give the same tree, so the analyzer
    // ignores whitespace.
    QTest::newRow("blanks and line breaks") << "bb 01 00 0e 00 06 00 01 00 01\n00 06 00 09 00 03 09 9c 55";
}

void TstTaviToolsDialog::presetFrame()
{
    QFETCH(QString, text);
    TaviToolsDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tavi Protocol"));
    // An empty text means the edit is left as constructed, so the preset frame is analyzed.
    if (!text.isEmpty())
        dialog.frameEdit()->setPlainText(text);
    dialog.onClickedAnalyzeBtn();
    const QStandardItemModel* model = dialog.treeModel();
    QCOMPARE(topRows(model), kPresetTree);
    QCOMPARE(childRows(model, 3), (QStringList{"len|0x0006", "Oid|0x0001", "Reply|0x00", "Buffer|0x01"}));
    QCOMPARE(childRows(model, 4), (QStringList{"len|0x0006", "Oid|0x0009", "Reply|0x00", "Buffer|0x03"}));
    // Head has no children; only OID rows expand.
    QCOMPARE(model->rowCount(model->index(0, 0)), 0);
}

void TstTaviToolsDialog::errors_data()
{
    QTest::addColumn<QString>("text");
    // Only the last CRC digit differs from the preset. Any failure replaces the whole tree with
    // the single error row.
    QTest::newRow("one digit changed") << "bb01000e000600010001000600090003099d55";
    // An explicitly emptied edit is an error, unlike the untouched preset.
    QTest::newRow("empty") << "";
    QTest::newRow("wrong tail") << "bb01000e000600010001000600090003099c56";
    QTest::newRow("cut short") << "bb01000e0006000100";
}

void TstTaviToolsDialog::errors()
{
    QFETCH(QString, text);
    TaviToolsDialog dialog;
    dialog.frameEdit()->setPlainText(text);
    dialog.onClickedAnalyzeBtn();
    QCOMPARE(topRows(dialog.treeModel()), QStringList{"Analyze|Error"});
}

void TstTaviToolsDialog::secondAnalysisReplacesFirst()
{
    TaviToolsDialog dialog;
    // Analyzing twice still gives seven rows, not fourteen, so each analysis clears the model
    // first.
    dialog.onClickedAnalyzeBtn();
    dialog.onClickedAnalyzeBtn();
    QCOMPARE(topRows(dialog.treeModel()), kPresetTree);
    // Clearing the edit after a good analysis turns the tree into the error row.
    dialog.frameEdit()->clear();
    dialog.onClickedAnalyzeBtn();
    QCOMPARE(topRows(dialog.treeModel()), QStringList{"Analyze|Error"});
}

QTEST_MAIN(TstTaviToolsDialog)
#include "tst_tavitoolsdialog.moc"
