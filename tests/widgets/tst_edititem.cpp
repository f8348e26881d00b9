/*
 * Qt Test cases for EditItem, a labelled field that edits a value either as text in a line edit or
 * as a choice in a combo box. It switches to the combo box once options are added and goes back to
 * the line edit after clear. The cases cover parsing numbers and formatting hex in a given base,
 * trimming typed or pasted text against a minimum and maximum, and when editChanged is emitted
 * with its item, text and index. They also cover the red border for invalid values, enabling, the
 * optional check box and sizing. Most cases make their QSignalSpy only after setup, so only the
 * step under test is counted.
 */
#include "edititem.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

class TestEditItem : public QObject
{
    Q_OBJECT

private slots:
    void toHexText_data();
    void toHexText();
    void setTextOptionMode_data();
    void setTextOptionMode();
    void currentIndexLineEdit_data();
    void currentIndexLineEdit();
    void typing_data();
    void typing();
    void longPasteIsTrimmedOnceAndReportedOnce();
    void programmaticValueAboveMaximumStays();
    void setItemEnabledMovesSelection_data();
    void setItemEnabledMovesSelection();
    void redBorderFollowsEnabledState();
    void modesAndCounts();
    void addingOptionsReportsBeforeTheSwitch_data();
    void addingOptionsReportsBeforeTheSwitch();
    void conversions();
    void settingTheSameTextReportsNothing();
    void checkBoxEnablesEditors();
    void fixedSizesAndOptionRows();
    void growsOnlyAsTextsNeed();
};

// Rows give the text, the base and bit width passed to toHexText, and the expected result; the
// item's own base is 16. A width masks the value to its low bits and pads it to width/4 digits. So
// "1F3" keeps F3 at 8 bits, pads to 01F3 at 16 bits, keeps 3 at 4 bits and gives 0 at 0 bits. A
// width of -1 neither masks nor pads.
void TestEditItem::toHexText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("bits");
    QTest::addColumn<QString>("expected");
    QTest::newRow("8 bits") << "1F3" << 16 << 8 << "0xF3";
    QTest::newRow("16 bits") << "1F3" << 16 << 16 << "0x01F3";
    QTest::newRow("12 bits") << "1F3" << 16 << 12 << "0x1F3";
    QTest::newRow("no width") << "1F3" << 16 << -1 << "0x1F3";
    QTest::newRow("zero width") << "1F3" << 16 << 0 << "0x0";
    QTest::newRow("4 bits") << "1F3" << 16 << 4 << "0x3";
    QTest::newRow("0x prefix") << "0x1F3" << 16 << 16 << "0x01F3";
    QTest::newRow("decimal") << "255" << 10 << 8 << "0xFF";
    // At 64 bits an all-ones value is kept whole. At 72 bits the value is padded to 18 digits
    // without change, and at 40 bits only the low 10 digits are kept.
    QTest::newRow("64 bits kept") << "FFFFFFFFFFFFFFFF" << 16 << 64 << "0xFFFFFFFFFFFFFFFF";
    QTest::newRow("wider than 64") << "123456789ABCDEF0" << 16 << 72 << "0x00123456789ABCDEF0";
    QTest::newRow("40 bits") << "123456789ABC" << 16 << 40 << "0x3456789ABC";
    // Without a width, the nine hex digits of "123456789" need more than 32 bits and give 0x0.
    // Text that does not parse gives 0, padded to the width.
    QTest::newRow("over 32 bits unframed") << "123456789" << 16 << -1 << "0x0";
    QTest::newRow("not a number") << "zz" << 16 << 8 << "0x00";
    // Base 0 falls back to the item's own base, so "1F3" is still read as hex.
    QTest::newRow("item base") << "1F3" << 0 << 16 << "0x01F3";
}

void TestEditItem::toHexText()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(int, bits);
    QFETCH(QString, expected);
    EditItem item(0x101, QStringLiteral("Value"), Qt::Vertical);
    item.setBase(16);
    item.setText(text);
    QCOMPARE(item.toHexText(base, bits), expected);
}

// Rows give the text set on an item with options A, B and C, and the expected index, editability
// and shown text. A number within range selects that index, and text equal to an option selects
// that option. Anything else makes the combo box editable, shows the text as given and leaves
// index 0. That covers out-of-range and negative numbers and text that differs only in case.
void TestEditItem::setTextOptionMode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("editable");
    QTest::addColumn<QString>("shown");
    QTest::newRow("index text") << "2" << 2 << false << "C";
    QTest::newRow("out of range index") << "7" << 0 << true << "7";
    QTest::newRow("option text") << "B" << 1 << false << "B";
    QTest::newRow("case differs") << "b" << 0 << true << "b";
    QTest::newRow("negative") << "-1" << 0 << true << "-1";
}

void TestEditItem::setTextOptionMode()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(bool, editable);
    QFETCH(QString, shown);
    EditItem item(0x102, QStringLiteral("Mode"), QStringList{"A", "B", "C"}, Qt::Vertical);
    item.setText(text);
    QCOMPARE(item.currentIndex(), index);
    QCOMPARE(item.comboBox()->isEditable(), editable);
    QCOMPARE(item.text(), shown);
    // A known option afterwards makes the list fixed again.
    item.setText(QStringLiteral("A"));
    QVERIFY(!item.comboBox()->isEditable());
    QCOMPARE(item.text(), QStringLiteral("A"));
}

// In line-edit mode, currentIndex is the text read as a number in the base passed to setMaximum,
// with or without a 0x prefix in hex. So "12" gives 18 in base 16 and 12 in base 10. Empty text,
// or text that does not parse, gives 0.
void TestEditItem::currentIndexLineEdit_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("base");
    QTest::addColumn<int>("index");
    QTest::newRow("hex") << "12" << 16 << 18;
    QTest::newRow("hex prefix") << "0x12" << 16 << 18;
    QTest::newRow("decimal") << "12" << 10 << 12;
    QTest::newRow("not a number") << "zz" << 10 << 0;
    QTest::newRow("empty") << "" << 16 << 0;
}

void TestEditItem::currentIndexLineEdit()
{
    QFETCH(QString, text);
    QFETCH(int, base);
    QFETCH(int, index);
    EditItem item(0x103, QStringLiteral("Len"), Qt::Vertical);
    item.setMaximum(QStringLiteral("FFFF"), base);
    item.setText(text);
    QCOMPARE(item.currentIndex(), index);
    // With no options, itemValue returns -1 rather than the 0 passed to it.
    QCOMPARE(item.itemValue(0, 0), -1);
}

// Rows give the base, the minimum and maximum (empty means not set), the starting text and cursor
// position, and the keys typed. They then give the expected text, cursor position and validity.
void TestEditItem::typing_data()
{
    QTest::addColumn<int>("base");
    QTest::addColumn<QString>("min");
    QTest::addColumn<QString>("max");
    QTest::addColumn<QString>("start");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("finalCursor");
    QTest::addColumn<bool>("valid");

    // With a maximum of 100, any key whose result would exceed it is refused. 0 after "100" would
    // make 1000, 5 after "10" 105, 9 at position 1 of "10" 190, and 3 before "50" 350. In each
    // case the text and cursor stay as they were.
    QTest::newRow("fourth digit over 100") << 10 << ""
                                           << "100"
                                           << "100" << 3 << "0"
                                           << "100" << 3 << true;
    QTest::newRow("digit over max at end") << 10 << ""
                                           << "100"
                                           << "10" << 2 << "5"
                                           << "10" << 2 << true;
    QTest::newRow("digit over max in middle") << 10 << ""
                                              << "100"
                                              << "10" << 1 << "9"
                                              << "10" << 1 << true;
    QTest::newRow("digit at start") << 10 << ""
                                    << "100"
                                    << "50" << 0 << "3"
                                    << "50" << 0 << true;
    // 433.92 is below 915, so it is accepted in full, fraction included.
    QTest::newRow("fractional within") << 10 << ""
                                       << "915"
                                       << "433" << 3 << ".92"
                                       << "433.92" << 6 << true;
    // Text below the minimum, or a lone minus sign, is kept and only marked invalid.
    QTest::newRow("minus passes max, fails min") << 10 << "1"
                                                 << "255"
                                                 << "" << 0 << "-"
                                                 << "-" << 1 << false;
    QTest::newRow("below minimum stays") << 10 << "10"
                                         << "300"
                                         << "" << 0 << "5"
                                         << "5" << 1 << false;
    // In hex, "0x" is accepted as a prefix. The last 0 of "0x100" is refused because 0x100 exceeds
    // FF, and g is refused because it is not a hex digit.
    QTest::newRow("hex 0x passes") << 16 << ""
                                   << "FF"
                                   << "" << 0 << "0x"
                                   << "0x" << 2 << true;
    QTest::newRow("hex 0x100 loses last") << 16 << ""
                                          << "FF"
                                          << "" << 0 << "0x100"
                                          << "0x10" << 4 << true;
    QTest::newRow("hex digits") << 16 << ""
                                << "FF"
                                << "" << 0 << "1g"
                                << "1" << 1 << true;
}

void TestEditItem::typing()
{
    QFETCH(int, base);
    QFETCH(QString, min);
    QFETCH(QString, max);
    QFETCH(QString, start);
    QFETCH(int, cursor);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, finalCursor);
    QFETCH(bool, valid);

    // The minimum and maximum are set only when the row gives them, each in the row's base.
    EditItem item(0x104, QStringLiteral("Value"), QStringLiteral("MHz"), Qt::Vertical);
    if (!min.isEmpty())
        item.setMinimum(min, base);
    if (!max.isEmpty())
        item.setMaximum(max, base);
    item.setText(start);
    // The item is shown and its line edit focused before the keys are typed.
    item.show();
    item.lineEdit()->setFocus();
    item.lineEdit()->setCursorPosition(cursor);
    QSignalSpy spy(&item, &EditItem::editChanged);
    QTest::keyClicks(item.lineEdit(), keys);
    QCOMPARE(item.lineEdit()->text(), text);
    QCOMPARE(item.lineEdit()->cursorPosition(), finalCursor);
    QCOMPARE(item.isValid(), valid);
    // Each report carries the item, the text and an index of -1 in line-edit mode. The last report
    // holds the final text.
    QVERIFY(!spy.isEmpty());
    const QList<QVariant> last = spy.last();
    QCOMPARE(last.at(1).toString(), text);
    QCOMPARE(last.at(2).toInt(), -1);
}

// Pasting 2000 nines with a maximum of 100 keeps the longest prefix that is not above it, "99".
// editChanged is emitted once, for that result only.
void TestEditItem::longPasteIsTrimmedOnceAndReportedOnce()
{
    EditItem item(0x105, QStringLiteral("Value"), Qt::Vertical);
    item.setMaximum(QStringLiteral("100"), 10);
    item.show();
    const QString paste(2000, QLatin1Char('9'));
    QApplication::clipboard()->setText(paste);
    QSignalSpy spy(&item, &EditItem::editChanged);
    item.lineEdit()->paste();
    QCOMPARE(item.text(), QStringLiteral("99"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("99"));
    QVERIFY(item.isValid());
}

// setText does not trim. 433.92 lies outside both bounds given to setRange, yet it is stored as
// given, reported once and marked invalid with a red border. setValue does the same and stores 500
// as text.
void TestEditItem::programmaticValueAboveMaximumStays()
{
    EditItem item(0x106, QStringLiteral("RF Frequency"), QStringLiteral("MHz"), Qt::Vertical);
    item.setRange(QStringLiteral("300"), QStringLiteral("43"), 10);
    QSignalSpy spy(&item, &EditItem::editChanged);
    item.setText(QStringLiteral("433.92"));
    QCOMPARE(item.text(), QStringLiteral("433.92"));
    QVERIFY(!item.isValid());
    QCOMPARE(item.lineEdit()->styleSheet(), QStringLiteral("border: 2px solid red;"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("433.92"));
    item.setValue(500);
    QCOMPARE(item.text(), QStringLiteral("500"));
    QVERIFY(!item.isValid());
}

// Rows give the number of options, the selected index, the index to disable and the index expected
// to be selected afterwards. Disabling the selected option moves the selection to the next option,
// wrapping from the last one to 0. With a single option the selection stays put. Disabling another
// option, or an index past the end, leaves the selection as it is.
void TestEditItem::setItemEnabledMovesSelection_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<int>("selected");
    QTest::addColumn<int>("disable");
    QTest::addColumn<int>("expected");
    QTest::newRow("first of three") << 3 << 0 << 0 << 1;
    QTest::newRow("only option") << 1 << 0 << 0 << 0;
    QTest::newRow("last selected") << 3 << 2 << 2 << 0;
    QTest::newRow("other option") << 3 << 1 << 2 << 1;
    QTest::newRow("beyond count") << 3 << 1 << 3 << 1;
}

void TestEditItem::setItemEnabledMovesSelection()
{
    QFETCH(int, options);
    QFETCH(int, selected);
    QFETCH(int, disable);
    QFETCH(int, expected);
    QStringList texts;
    for (int i = 0; i < options; ++i)
        texts << QStringLiteral("opt%1").arg(i);
    EditItem item(0x107, QStringLiteral("List"), texts, Qt::Vertical);
    item.setCurrentIndex(selected);
    item.setItemEnabled(disable, false);
    QCOMPARE(item.currentIndex(), expected);
    // The combo box's model is expected to be a QStandardItemModel, whose items hold the enabled
    // flag and the grey or black text colour.
    auto* model = qobject_cast<QStandardItemModel*>(item.comboBox()->model());
    QVERIFY(model);
    // An index past the end has no item to check.
    if (disable < options) {
        QVERIFY(!model->item(disable)->isEnabled());
        QCOMPARE(model->item(disable)->foreground().color(), QColor(Qt::gray));
        item.setItemEnabled(disable, true);
        QVERIFY(model->item(disable)->isEnabled());
        QCOMPARE(model->item(disable)->foreground().color(), QColor(Qt::black));
    }
}

// The item has a parent so that disabling the parent can be tried as well. 5 is below the minimum
// of 10, so the line edit gets a red border. While the item is disabled, either directly or
// through its parent, updateValidity clears the border. The test calls updateValidity after each
// change of enabled state.
void TestEditItem::redBorderFollowsEnabledState()
{
    QWidget parent;
    auto* item = new EditItem(0x108, QStringLiteral("Value"), Qt::Vertical, &parent);
    item->setMinimum(QStringLiteral("10"), 10);
    item->setText(QStringLiteral("5"));
    QCOMPARE(item->lineEdit()->styleSheet(), QStringLiteral("border: 2px solid red;"));
    item->setEnabled(false);
    item->updateValidity();
    QCOMPARE(item->lineEdit()->styleSheet(), QString());
    item->setEnabled(true);
    parent.setEnabled(false);
    item->updateValidity();
    QCOMPARE(item->lineEdit()->styleSheet(), QString());
    parent.setEnabled(true);
    // Valid text clears the border without an explicit call to updateValidity.
    item->setText(QStringLiteral("12"));
    QCOMPARE(item->lineEdit()->styleSheet(), QString());
    QVERIFY(item->isValid());
}

// A new item starts in line-edit mode with empty text, which counts as invalid. Adding options
// hides the line edit, shows the combo box and makes the item valid. itemValue reads an option's
// text as a number, so "-3" gives -3. clear() removes the options and returns to line-edit mode,
// and itemText for an index past the end gives an empty string.
void TestEditItem::modesAndCounts()
{
    EditItem item(0x109, QStringLiteral("Value"), Qt::Horizontal);
    QVERIFY(!item.isValid());
    QVERIFY(!item.lineEdit()->isHidden());
    QVERIFY(item.comboBox()->isHidden());
    item.addItems({QStringLiteral("10"), QStringLiteral("-3")});
    QVERIFY(item.lineEdit()->isHidden());
    QVERIFY(!item.comboBox()->isHidden());
    QVERIFY(item.isValid());
    QCOMPARE(item.count(), 2);
    QCOMPARE(item.itemValue(1, 0), -3);
    QCOMPARE(item.itemText(1), QStringLiteral("-3"));
    item.clear();
    QVERIFY(!item.lineEdit()->isHidden());
    QCOMPARE(item.count(), 0);
    QCOMPARE(item.comboBox()->count(), 0);
    QCOMPARE(item.itemText(0), QString());
    // Option index changes are reported with the index.
    item.addItem(QStringLiteral("x"));
    item.addItem(QStringLiteral("y"));
    QSignalSpy spy(&item, &EditItem::editChanged);
    // In option mode, setValue selects that index, here 1.
    item.setValue(1);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(1).toString(), QStringLiteral("y"));
    QCOMPARE(spy.at(0).at(2).toInt(), 1);
    // The first signal argument is the item itself.
    QCOMPARE(qvariant_cast<EditItem*>(spy.at(0).at(0)), &item);
}

void TestEditItem::addingOptionsReportsBeforeTheSwitch_data()
{
    // The steps before the spy listens, then the step whose reports are recorded ("text|index").
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<QString>("lineText");
    // The first option added gives one report, holding the line edit's text and index -1, before
    // the switch to option mode. That text is neither trimmed nor cleared. Later options give no
    // report, and an empty list neither reports nor switches mode.
    QTest::newRow("first option of an empty item") << ""
                                                   << "add A" << QStringList{"|-1"} << "";
    QTest::newRow("first option of an item holding text") << "text 12"
                                                          << "add A" << QStringList{"12|-1"} << "12";
    // Not typed: the text over the maximum stays as it is.
    QTest::newRow("text over the maximum is not trimmed") << "max 100,text 500"
                                                          << "add A" << QStringList{"500|-1"} << "500";
    QTest::newRow("a list at once") << ""
                                    << "addAll A B" << QStringList{"|-1"} << "";
    QTest::newRow("empty list") << ""
                                << "addAll" << QStringList{} << "";
    QTest::newRow("a further option") << "add A"
                                      << "add B" << QStringList{} << "";
    // Reloading gives two reports, each with empty text and index -1.
    QTest::newRow("reloading a list") << "addAll A B,index 1"
                                      << "clear,addAll C D" << QStringList{"|-1", "|-1"} << "";
}

void TestEditItem::addingOptionsReportsBeforeTheSwitch()
{
    QFETCH(QString, setup);
    QFETCH(QString, step);
    QFETCH(QStringList, reports);
    QFETCH(QString, lineText);
    EditItem item(0x109, QStringLiteral("Value"), Qt::Horizontal);
    // run carries out a comma-separated list of actions, each a verb followed by space-separated
    // words. Unknown verbs are ignored.
    const auto run = [&item](const QString& actions) {
        for (const QString& action : actions.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            QStringList words = action.split(QLatin1Char(' '));
            const QString verb = words.takeFirst();
            if (verb == QLatin1String("add"))
                item.addItem(words.first());
            else if (verb == QLatin1String("addAll"))
                item.addItems(words.size() == 1 && words.first().isEmpty() ? QStringList() : words);
            else if (verb == QLatin1String("text"))
                item.setText(words.first());
            else if (verb == QLatin1String("max"))
                item.setMaximum(words.first(), 10);
            else if (verb == QLatin1String("index"))
                item.setCurrentIndex(words.first().toInt());
            else if (verb == QLatin1String("clear"))
                item.clear();
        }
    };
    run(setup);
    QSignalSpy spy(&item, &EditItem::editChanged);
    run(step);
    QStringList seen;
    for (const QList<QVariant>& args : qAsConst(spy)) {
        QCOMPARE(qvariant_cast<EditItem*>(args.at(0)), &item);
        seen << args.at(1).toString() + QLatin1Char('|') + QString::number(args.at(2).toInt());
    }
    QCOMPARE(seen, reports);
    QCOMPARE(item.lineEdit()->text(), lineText);
    // Whatever was reported, the item ends in option mode on its first option.
    const bool options = !step.endsWith(QLatin1String("addAll"));
    QCOMPARE(item.isOptionMode(), options);
    if (options) {
        QCOMPARE(item.currentIndex(), 0);
        QCOMPARE(item.text(), item.itemText(0));
    }
}

// In line-edit mode the conversions parse the text, and with no base given the text is read as
// decimal here. So "-42" gives -42 as int or long long and 0 as unsigned, and textWithUnit joins
// text and unit with a space. "1A" is 26 in base 16 but 0 in base 10. After setBase(16), toFloat
// and toULongLong with base 0 use the item's base.
void TestEditItem::conversions()
{
    EditItem item(0x10A, QStringLiteral("Value"), QStringLiteral("kHz"), Qt::Vertical);
    item.setText(QStringLiteral("-42"));
    QCOMPARE(item.toInt(), -42);
    QCOMPARE(item.toLongLong(10), qint64(-42));
    QCOMPARE(item.toUInt(10), 0u);
    QCOMPARE(item.textWithUnit(), QStringLiteral("-42 kHz"));
    item.setText(QStringLiteral("1A"));
    QCOMPARE(item.toInt(16), 26);
    QCOMPARE(item.toInt(), 0);
    item.setBase(16);
    QCOMPARE(item.toFloat(), 26.0f);
    QCOMPARE(item.toULongLong(0), quint64(26));
    item.setBase(10);
    item.setText(QStringLiteral("433.92"));
    QCOMPARE(item.toFloat(), 433.92f);

    // In option mode toInt gives the current index. toUInt parses the option text "High" instead,
    // so it gives 0.
    EditItem options(0x10B, QStringLiteral("Power"), QStringList{"Low", "High"}, Qt::Vertical);
    options.setCurrentIndex(1);
    QCOMPARE(options.toInt(), 1);
    QCOMPARE(options.toUInt(10), 0u);
}

// Setting the text the item already holds emits nothing.
void TestEditItem::settingTheSameTextReportsNothing()
{
    EditItem item(0x10C, QStringLiteral("Value"), Qt::Vertical);
    item.setText(QStringLiteral("7"));
    QSignalSpy spy(&item, &EditItem::editChanged);
    item.setText(QStringLiteral("7"));
    QCOMPARE(spy.count(), 0);
}

// Unchecking disables both editors and checking enables them again; neither change emits
// editChanged.
void TestEditItem::checkBoxEnablesEditors()
{
    EditItem item(0x10D, QStringLiteral("Value"), Qt::Vertical);
    QVERIFY(!item.isCheckable());
    item.setCheckable(true);
    QVERIFY(item.isCheckable());
    QSignalSpy spy(&item, &EditItem::editChanged);
    item.setChecked(false);
    QVERIFY(!item.isChecked());
    QVERIFY(!item.lineEdit()->isEnabled());
    QVERIFY(!item.comboBox()->isEnabled());
    item.setChecked(true);
    QVERIFY(item.lineEdit()->isEnabled());
    QCOMPARE(spy.count(), 0);
}

void TestEditItem::fixedSizesAndOptionRows()
{
    // With a font that fits them, the given sizes hold exactly.
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(9);
    // With a 9-pixel font, the vertical item is 185 by 50 with a fixed size policy. Its line edit
    // is exactly 140 by 23, and its combo box is at most 140 by 23 with 8 rows visible at once. A
    // horizontal item does not get that maximum.
    EditItem twoRows(0x10E, QStringLiteral("Value"), Qt::Vertical);
    twoRows.setFont(small);
    QCOMPARE(twoRows.sizeHint(), QSize(185, 50));
    QCOMPARE(twoRows.minimumSizeHint(), QSize(185, 50));
    QCOMPARE(twoRows.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(twoRows.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(twoRows.lineEdit()->minimumSize(), QSize(140, 23));
    QCOMPARE(twoRows.lineEdit()->maximumSize(), QSize(140, 23));
    QCOMPARE(twoRows.comboBox()->maximumSize(), QSize(140, 23));
    QCOMPARE(twoRows.comboBox()->maxVisibleItems(), 8);
    EditItem oneRow(0x10F, QStringLiteral("Value"), QStringList{"a", "b"}, Qt::Horizontal);
    QVERIFY(oneRow.maximumSize() != QSize(185, 50));
    // Reading the item makes no popup; the list's rows get their height when it first opens.
    QComboBox* combo = oneRow.comboBox();
    QCOMPARE(oneRow.text(), QStringLiteral("a"));
    QCOMPARE(oneRow.count(), 2);
    QVERIFY(combo->findChildren<QAbstractItemView*>().isEmpty());
    oneRow.show();
    // The popup is opened only after the window has been exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&oneRow));
    combo->showPopup();
    // The delegate's parent is the combo box, and each option row is 22 pixels high.
    QAbstractItemDelegate* delegate = combo->itemDelegate();
    QVERIFY(delegate);
    QCOMPARE(delegate->parent(), combo);
    QStyleOptionViewItem option;
    option.initFrom(combo);
    QCOMPARE(delegate->sizeHint(option, combo->model()->index(1, 0)).height(), 22);
    combo->hidePopup();
}

// A larger font or a longer text grows the item and its editors only as far as they need: the name,
// the unit and the longest option stay whole, and the editors keep their text's height.
void TestEditItem::growsOnlyAsTextsNeed()
{
    QFont large(QStringLiteral("DejaVu Sans"));
    large.setPixelSize(16);
    EditItem item(0x110, QStringLiteral("Rx Match Preamble Length(1~65535)"), QStringLiteral("kbps"),
                  Qt::Vertical);
    item.setFont(large);
    item.addItems({QStringLiteral("Off"), QStringLiteral("A rather long option text")});
    item.show();
    QVERIFY(QTest::qWaitForWindowExposed(&item));
    // The label reading "kbps" is taken as the unit, and any other label as the name.
    QLabel* name = nullptr;
    QLabel* unit = nullptr;
    for (QLabel* label : item.findChildren<QLabel*>())
        (label->text() == QLatin1String("kbps") ? unit : name) = label;
    QVERIFY(name && unit);
    // The item is laid out at its size hint, which here is larger than the 185 by 50 fixed size
    // used with the small font.
    QCOMPARE(item.size(), item.sizeHint());
    QVERIFY(item.width() > 185 && item.height() > 50);
    QVERIFY(name->width() >= name->sizeHint().width());
    QVERIFY(unit->width() >= unit->sizeHint().width());
    QComboBox* combo = item.comboBox();
    QVERIFY(combo->width() >= combo->sizeHint().width());
    QVERIFY(combo->height() >= combo->sizeHint().height());
    QVERIFY(item.rect().contains(combo->geometry()));
    QVERIFY(item.rect().contains(unit->geometry()));
    // The unit sits to the right of the combo box and the name above it, both inside the item.
    QVERIFY(unit->geometry().left() >= combo->geometry().right());
    QVERIFY(name->geometry().bottom() < combo->geometry().top());
    // The line edit keeps its given width; only its height follows the font.
    QCOMPARE(item.lineEdit()->width(), 140);
    QVERIFY(item.lineEdit()->height() >= item.lineEdit()->sizeHint().height());
    // Back to line-edit mode the option width is given up.
    item.clear();
    // clear() sets the combo box's maximum width back to 140.
    QCOMPARE(combo->maximumWidth(), 140);
}

QTEST_MAIN(TestEditItem)
#include "tst_edititem.moc"
