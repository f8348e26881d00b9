// The real-time register view: grid order, the picked register across new configurations, the
// CRC label and read-only bit boxes.
#include "registerrealtimedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>

namespace {

// Builds a configuration of count registers at addresses 0 to count-1, each holding base plus its
// address cut to 8 bits. For example, config(3, 0x30, 0) gives {0: 0x30, 1: 0x31, 2: 0x32}. With
// count 0 the map is empty and only the CRC is set.
S_RegData config(int count, quint8 base, quint16 crc)
{
    S_RegData d;
    d.crc = crc;
    for (int a = 0; a < count; ++a)
        d.regs.insert(quint8(a), quint8(base + a));
    return d;
}

// Scans the model row by row, left to right, and returns the first cell whose text starts with
// prefix, or an invalid index when none does.
QModelIndex cellOf(const RegisterRealTimeDialog& dialog, const QString& prefix)
{
    QStandardItemModel* m = dialog.tableModel();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString().startsWith(prefix))
                return m->index(r, c);
    return {};
}

} // namespace

class TstRegisterRealTimeDialog : public QObject
{
    Q_OBJECT
private slots:
    void gridRowByRowInAddressOrder();
    void pickedRegisterSurvivesNewConfiguration();
    void missingPickedRegisterFallsBackToFirstCell();
    void emptyConfiguration();
    void bitBoxesAreReadOnly();
};

void TstRegisterRealTimeDialog::gridRowByRowInAddressOrder()
{
    RegisterRealTimeDialog dialog;
    // As the main window does: the first configuration arrives before the window shows.
    dialog.setRegData(config(20, 0x30, 0x1D0F));
    dialog.resize(800, 576);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(dialog.crcText()->text(), QStringLiteral("CRC : 0x1D0F"));
    const int columns = dialog.tableModel()->columnCount();
    // The expected column count is the view's width divided by 105 pixels, clamped to 1..20. A
    // view 735 pixels wide gives 7 columns.
    QCOMPARE(columns, qBound(1, dialog.tableView()->width() / 105, 20));
    // Register i must sit at row i / columns, column i % columns. With 7 columns, i = 13 lands at
    // row 1, column 6 and shows "Reg0D = 0x3D".
    for (int i = 0; i < 20; ++i)
        QCOMPARE(dialog.tableModel()->index(i / columns, i % columns).data().toString(),
                 QString::asprintf("Reg%02X = 0x%02X", i, 0x30 + i));

    // Never more columns than registers.
    dialog.setRegData(config(3, 0x30, 0));
    QVERIFY(dialog.tableModel()->columnCount() <= 3);
}

void TstRegisterRealTimeDialog::pickedRegisterSurvivesNewConfiguration()
{
    RegisterRealTimeDialog dialog;
    dialog.setRegData(config(20, 0x00, 1));
    const QModelIndex cell = cellOf(dialog, QStringLiteral("Reg0A"));
    QVERIFY(cell.isValid());
    // The click goes straight to the slot, so this test never needs to show the window.
    dialog.onClickedItem(cell);
    QCOMPARE(dialog.selectedRegister(), 0x0A);

    dialog.setRegData(config(20, 0x80, 2)); // a page edit changed every value
    QCOMPARE(dialog.selectedRegister(), 0x0A);
    // The current index must find Reg0A again in the rebuilt grid, now holding 0x80 + 0x0A = 0x8A.
    // The hex label and the bit boxes follow it.
    QCOMPARE(dialog.tableView()->currentIndex().data().toString(), QStringLiteral("Reg0A = 0x8A"));
    QCOMPARE(dialog.hexText()->text(), QStringLiteral("Hex: Reg0A = 0x8A"));
    // Each box mirrors one bit of 0x8A = 1000 1010b, so only bits 1, 3 and 7 are checked.
    for (int bit = 0; bit < 8; ++bit)
        QCOMPARE(dialog.bitBox(bit)->isChecked(), bool((0x8A >> bit) & 1));
}

void TstRegisterRealTimeDialog::missingPickedRegisterFallsBackToFirstCell()
{
    RegisterRealTimeDialog dialog;
    dialog.setRegData(config(20, 0x00, 1));
    dialog.onClickedItem(cellOf(dialog, QStringLiteral("Reg13")));
    QCOMPARE(dialog.selectedRegister(), 0x13);
    // Address 0x13 is not among the four new registers 0 to 3, so the pick falls back to the first
    // cell, address 0.
    dialog.setRegData(config(4, 0x00, 1));
    QCOMPARE(dialog.selectedRegister(), 0x00);
    QCOMPARE(dialog.tableView()->currentIndex(), dialog.tableModel()->index(0, 0));
}

void TstRegisterRealTimeDialog::emptyConfiguration()
{
    RegisterRealTimeDialog dialog;
    dialog.setRegData(config(5, 0x00, 1));
    // Going from five registers to none empties the model and leaves no current index, while the
    // CRC label still takes the new CRC.
    dialog.setRegData(config(0, 0x00, 0xFFFF));
    QCOMPARE(dialog.tableModel()->rowCount(), 0);
    QVERIFY(!dialog.tableView()->currentIndex().isValid());
    QCOMPARE(dialog.crcText()->text(), QStringLiteral("CRC : 0xFFFF"));
}

void TstRegisterRealTimeDialog::bitBoxesAreReadOnly()
{
    RegisterRealTimeDialog dialog;
    dialog.setRegData(config(2, 0x81, 1));
    for (int bit = 0; bit < 8; ++bit) {
        QVERIFY(!dialog.bitBox(bit)->isEnabled());
        // The first cell is register 0, which holds 0x81 = 1000 0001b, so only bits 0 and 7 are
        // checked.
        QCOMPARE(dialog.bitBox(bit)->isChecked(), bit == 0 || bit == 7);
    }
    // A click on a disabled box must not toggle it.
    QTest::mouseClick(dialog.bitBox(3), Qt::LeftButton);
    QVERIFY(!dialog.bitBox(3)->isChecked());
}

QTEST_MAIN(TstRegisterRealTimeDialog)
#include "tst_registerrealtimedialog.moc"
