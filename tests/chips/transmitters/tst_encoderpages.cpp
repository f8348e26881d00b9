// The encoder transmitter pages built from the shipped rows in the real page host: registers of
// the default page, the "NO ID CRC", the frame titles and the mode, clock and power-step rules,
// bad input, and every download through the burner dialog against the simulated board.
#include "arrow.h"
#include "boardfixture.h"
#include "burnerdialog.h"
#include "chipwidget.h"
#include "dbmanager.h"
#include "edititem.h"
#include "encoderframerules.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "scriptedprompter.h"
#include "serialmanager.h"
#include "shippedpage.h"
#include "utils.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Passed whole to fixture.start in initTestCase, so every test function reads one database built
// from these row files, with base.sql listed before the four chip files.
const QStringList kShippedRows = {QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ450.sql"),
                                  QStringLiteral("data/chips/WZ452.sql"), QStringLiteral("data/chips/WZ470.sql"),
                                  QStringLiteral("data/chips/WZ471.sql")};

// Maps a part name to the chip id its rows use; an unknown name gives 0, because QMap::value
// returns a default int. For example, "WZ452" gives 4, and that 4 is also the cid written into the
// WZ452 frames.
int cidOf(const QString& part)
{
    static const QMap<QString, int> ids = {{"WZ452", 4}, {"WZ471", 5}, {"WZ450", 6}, {"WZ470", 7}};
    return ids.value(part);
}

// Each call builds a fresh page host for the part. The unique_ptr destroys it when the test
// function or loop iteration ends, so no page state carries into the next test.
std::unique_ptr<PageHost> openHost(const QString& part)
{
    return openShippedPage(cidOf(part));
}

// Takes the ChipWidget found among the host's descendants; every helper below reaches the page's
// items through it.
ChipWidget* pageOf(PageHost& host)
{
    return host.findChild<ChipWidget*>();
}

// Looks an item up by eid on the current page. Callers use the result without checking it, so the
// eid must exist on that part's page.
EditItem* item(PageHost& host, int eid)
{
    return pageOf(host)->getEditItem(eid);
}

// Formats one register as "addr=0xVV" so it compares directly with the expected strings in the
// data tables. An absent address reads as 0; for example, address 41 holding 0x2B gives "41=0x2B".
QString hex(const QMap<quint8, quint8>& regs, int addr)
{
    return QString::asprintf("%d=0x%02X", addr, regs.value(static_cast<quint8>(addr)));
}

// The title box above (row 0) or below (row 2) a frame button of the diagram on screen.
QGroupBox* frameBox(PageHost& host, const QString& field, int row)
{
    // Finds the frame button by its text; the box is then looked up in the same grid column as
    // that button.
    QPushButton* button = findPushButton(host, field);
    if (!button || !button->parentWidget())
        return nullptr;
    // Searches each grid under the button's parent for the one that holds the button. Only the
    // button's column is used, and the row argument picks the cell in that column.
    for (QGridLayout* grid : button->parentWidget()->findChildren<QGridLayout*>()) {
        const int at = grid->indexOf(button);
        if (at < 0)
            continue;
        int r = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(at, &r, &column, &rowSpan, &columnSpan);
        QLayoutItem* cell = grid->itemAtPosition(row, column);
        // Returns from the first grid that holds the button. An empty cell, or a cell whose widget
        // is not a QGroupBox, gives nullptr.
        return cell ? qobject_cast<QGroupBox*>(cell->widget()) : nullptr;
    }
    return nullptr;
}

// Reads one value from the export comment: the first line starting with " * ", the name and a
// space, cut after "= " and trimmed. For example, " * File CRC = 0x1A2B" with name "File CRC"
// gives "0x1A2B"; with no matching line the result is empty.
QString exportValue(const QString& comment, const QString& name)
{
    for (const QString& line : comment.split(QLatin1Char('\n'))) {
        if (line.startsWith(QStringLiteral(" * ") + name + QLatin1Char(' ')))
            return line.mid(line.indexOf(QStringLiteral("= ")) + 2).trimmed();
    }
    return QString();
}

// Concatenates the register values in ascending address order, since QMap iterates by key. It runs
// crc16 over them with seed 0xFFFF and formats the result as "0x" plus four upper-case hex digits,
// the same form as the CRC lines of the comment.
QString crcOf(const QMap<quint8, quint8>& regs)
{
    QByteArray bytes;
    for (auto it = regs.cbegin(); it != regs.cend(); ++it)
        bytes.append(static_cast<char>(it.value()));
    return QString::asprintf("0x%04X", crc16(bytes.constData(), bytes.size(), 0xFFFF) & 0xFFFF);
}

// Collects the texts of an item's option list in index order.
QStringList options(EditItem* it)
{
    QStringList texts;
    for (int i = 0; i < it->count(); ++i)
        texts << it->itemText(i);
    return texts;
}

// The register frame of a burn ("3:01 9:08") or a download ("3:02 9:10").
QString setFrameText(int cid, const QString& operation, const S_RegData& data)
{
    // Builds the expected text of one board frame: "2|7:" with the cid as two lower-case hex
    // digits, then the operation pair, then "5:" with the CRC. The CRC takes four digits when it
    // exceeds 0xFF and two otherwise; for example, cid 7 gives "7:07".
    QString text = QStringLiteral("2|7:%1 %2 5:%3")
                       .arg(cid, 2, 16, QLatin1Char('0'))
                       .arg(operation)
                       .arg(data.crc, data.crc > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
    // Appends each register in address order, with its address offset by 0x1000 and its value as
    // two hex digits. For example, address 5 holding 0xAB gives " 1005:ab".
    for (auto it = data.regs.cbegin(); it != data.regs.cend(); ++it)
        text += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());
    return text;
}

// Runs act on the burner dialog as soon as it is shown modally; the dialog's own exec keeps the
// event loop going, so act works on the dialog as the user would.
class BurnerDriver : public QObject
{
public:
    // A 20 ms timer polls QApplication::activeModalWidget. The driver must therefore exist before
    // the call that shows the dialog, and it stops polling when it is destroyed along with its
    // timer.
    explicit BurnerDriver(std::function<void(BurnerDialog*)> act) : act(std::move(act))
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* dialog = qobject_cast<BurnerDialog*>(QApplication::activeModalWidget());
            // Skips ticks when no burner dialog is modal, or when it is the dialog already acted
            // on, so act runs once per dialog although the timer keeps firing.
            if (!dialog || dialog == handled)
                return;
            // Recorded before act runs, so ticks that fire during act, for example inside a nested
            // message-box loop, cannot start act a second time on the same dialog.
            handled = dialog;
            // Tests compare shown with 1 to prove that exactly one burner dialog appeared.
            ++shown;
            this->act(dialog);
        });
        timer.start(20);
    }
    int shown = 0;

private:
    std::function<void(BurnerDialog*)> act;
    // A QPointer turns null once the handled dialog is deleted, so a later dialog is never
    // mistaken for the old one.
    QPointer<BurnerDialog> handled;
    QTimer timer;
};

// Finds the dialog's row whose eid equals kind. The address-rule row must be in option mode and
// every other kind must not be, which tells the rows apart. Returns nullptr when no row matches.
EditItem* dialogRow(BurnerDialog* dialog, int kind)
{
    for (EditItem* it : dialog->findChildren<EditItem*>()) {
        if (it->eid() == kind && it->isOptionMode() == (kind == BurnerDialog::AddrRuleRow))
            return it;
    }
    return nullptr;
}

} // namespace

// Each _data slot fills the table that QFETCH reads in the test of the same name. All slots share
// the one board fixture.
class TstEncoderPages : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before every test. If the fixture fails to start from the row files, the whole run
    // stops there.
    void initTestCase();
    void cleanupTestCase();
    void shippedRows_data();
    void shippedRows();
    void defaultPage_data();
    void defaultPage();
    void noIdCrcIgnoresTheId_data();
    void noIdCrcIgnoresTheId();
    void hexTitle_data();
    void hexTitle();
    void frameTitlesFollowTheItems_data();
    void frameTitlesFollowTheItems();
    void switchedOffFieldsHideTheirTopBox();
    void rateMaximum_data();
    void rateMaximum();
    void clockRoutingAndPowerSteps();
    void frequencyMirror();
    void diagramFacesKeepOneSet();
    void badInputKeepsLastGoodBytes_data();
    void badInputKeepsLastGoodBytes();
    void downloadButtonShowsTheBurner_data();
    void downloadButtonShowsTheBurner();
    void customDownloadLoadsAHeader();
    void closedBurnerSendsNothing();
    void failedDownloadCanBeRetried();
    void preambleFollowsOnlyInDataMode();
    void burnAsksFirst_data();
    void burnAsksFirst();

private:
    // Started once and stopped once, so the board link and reply codes carry from one test to the
    // next. Tests therefore measure frames as a difference from a count taken at their own start.
    BoardFixture fixture;
};

void TstEncoderPages::initTestCase()
{
    QVERIFY(fixture.start(kShippedRows));
}

void TstEncoderPages::cleanupTestCase()
{
    fixture.stop();
}

// Adds one row per part; the _data slots of other tests call it to run over the same four parts.
void TstEncoderPages::shippedRows_data()
{
    QTest::addColumn<QString>("part");
    for (const char* part : {"WZ450", "WZ452", "WZ470", "WZ471"})
        QTest::newRow(part) << part;
}

// Checks the rows through DbManager alone, without building a page.
void TstEncoderPages::shippedRows()
{
    QFETCH(QString, part);
    const int cid = cidOf(part);
    DbManager db;
    QVector<S_ChipsTable> chips;
    QVERIFY(db.findChipsTable(chips, cid, QString()));
    // Exactly one chip row carries the cid, and its name is the part name.
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips.first().name, part);
    QCOMPARE(chips.first().flags & 0x18, 0x18); // Burn and Download
    QVector<S_RegisterTable> registers;
    QVERIFY(db.findRegTable(registers, cid, -1));
    // Every part has 63 register rows, and the last of them is at address 62.
    QCOMPARE(registers.size(), 63);
    QCOMPARE(registers.last().addr, 62);
    QVector<S_GroupTable> groups;
    QVERIFY(db.findGroupTable(groups, cid, -1));
    QVector<int> gids;
    for (const S_GroupTable& group : groups)
        gids << group.gid;
    // A missing group is reported with its id in hex in the failure message.
    for (int gid : {0x01, 0x10, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36})
        QVERIFY2(gids.contains(gid), qPrintable(QString::number(gid, 16)));

    // Items coupled by option index share one list; the key item counts the model's key bytes.
    QVector<S_ItemsTable> rows;
    QVERIFY(db.findItemsTable(rows, cid, -1, -1));
    QMap<int, S_ItemsTable> byEid;
    for (const S_ItemsTable& row : rows)
        byEid.insert(row.eid, row);
    // The SyncWord and Stop Bit length items share one option list, and their order items share
    // another. frameTitlesFollowTheItems relies on this when one index moves the other.
    QCOMPARE(byEid.value(0x3202).oid, byEid.value(0x3602).oid);
    QCOMPARE(byEid.value(0x3204).oid, byEid.value(0x3603).oid);
    QVector<S_OptionTable> lengths;
    QVERIFY(db.findOptionTable(lengths, byEid.value(0x3202).oid));
    // The shared length list runs from "32" to "0" over 33 entries. Index 24 is therefore the
    // 8-bit length that other tests select.
    QCOMPARE(lengths.size(), 33);
    QCOMPARE(lengths.first().text, QStringLiteral("32"));
    QCOMPARE(lengths.last().text, QStringLiteral("0"));
    // Only WZ450 and WZ470 have the 0x341E, 0x3413 and 0x3701 items; every part has 0x3412.
    const bool longKey = part == QLatin1String("WZ450") || part == QLatin1String("WZ470");
    QCOMPARE(byEid.contains(0x341E), longKey);
    QCOMPARE(byEid.contains(0x3412), true);
    QCOMPARE(byEid.contains(0x3413), longKey);
    QCOMPARE(byEid.contains(0x3701), longKey);
    // The WZ452 mode list has "2" at index 2, the index that "0102#2" selects in rateMaximum.
    if (part == QLatin1String("WZ452")) {
        QVector<S_OptionTable> modes;
        QVERIFY(db.findOptionTable(modes, byEid.value(0x0102).oid));
        QCOMPARE(modes.value(2).text, QStringLiteral("2"));
    }
    // Option 3 of the first pin selector is "Clock", the option that clockRoutingAndPowerSteps
    // sets on selector 2.
    if (longKey) {
        QVector<S_OptionTable> pins;
        QVERIFY(db.findOptionTable(pins, byEid.value(0x3701).oid));
        QCOMPARE(pins.value(3).text, QStringLiteral("Clock"));
    }
}

// Each registers entry is an "addr=0xVV" string. Every part shares the common set, and each row
// appends the registers that differ by part.
void TstEncoderPages::defaultPage_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QStringList>("registers");

    // The shipped defaults: 9.6 kbps on a 26 MHz crystal with Data Mode on (m = 1: B = 153600,
    // g = 3200, v = 48, u = 8077); 16-bit preamble of 0x55, 16-bit sync word 0x2DD4, ID 0x12345678
    // at 32 bits, key type 0 with the key on, key bytes 1, 2, 3...
    const QStringList common = {"4=0x0F",  "17=0x0C", "26=0x30", "27=0x80", "28=0x8D", "29=0x1F",
                                "30=0x08", "33=0x78", "34=0x56", "35=0x34", "36=0x12", "37=0x1F",
                                "39=0x2F", "41=0xD4", "42=0x2D", "43=0x00", "44=0x00", "47=0x50",
                                "32=0x00", "38=0x00", "40=0x07", "48=0x01"};
    QTest::newRow("WZ450") << "WZ450" << (common + QStringList{"31=0x03", "62=0x0F"});
    QTest::newRow("WZ452") << "WZ452" << (common + QStringList{"31=0x07", "50=0x02", "54=0x03"});
    QTest::newRow("WZ470") << "WZ470" << (common + QStringList{"31=0x03", "49=0x02"});
    QTest::newRow("WZ471") << "WZ471" << (common + QStringList{"31=0x07", "50=0x02"});
}

void TstEncoderPages::defaultPage()
{
    QFETCH(QString, part);
    QFETCH(QStringList, registers);

    auto host = openHost(part);
    QVERIFY(host);
    // The page's class name equals the part name, so the host built the part's own widget class.
    QCOMPARE(QString::fromLatin1(pageOf(*host)->metaObject()->className()), part);
    // valid is 1 only when the page assembled without a rejected item.
    const S_RegData data = host->assembleConfig();
    QCOMPARE(int(data.valid), 1);
    // The address is the text before '=', so hex() rebuilds the same string only when the register
    // holds the expected byte.
    for (const QString& expected : registers)
        QCOMPARE(hex(data.regs, expected.section(QLatin1Char('='), 0, 0).toInt()), expected);
    // Data Mode is on: the frame row with its six buttons, titles from the replayed items.
    for (const char* field : {"Preamble", "SyncWord", "ID/ADDR", "Key", "LBD", "Stop Bit"})
        QVERIFY2(findPushButton(*host, QString::fromLatin1(field)), field);
    // Row 0 above a frame button shows the value and row 2 below it shows the length.
    QCOMPARE(frameBox(*host, "SyncWord", 0)->title(), QStringLiteral("0x2DD4"));
    QCOMPARE(frameBox(*host, "SyncWord", 2)->title(), QStringLiteral("16 bit"));
    QCOMPARE(frameBox(*host, "ID/ADDR", 0)->title(), QStringLiteral("0x12345678"));
    QCOMPARE(frameBox(*host, "Preamble", 0)->title(), QStringLiteral("0x55"));
    QCOMPARE(frameBox(*host, "Key", 2)->title(), QStringLiteral("1 byte"));
    // LBD is off: its box above is hidden; the length item, replayed after the switch, titles
    // the box below.
    QVERIFY(!frameBox(*host, "LBD", 0)->isVisibleTo(host.get()));
    QCOMPARE(frameBox(*host, "LBD", 2)->title(), QStringLiteral("1 bit"));
    // The tips of the Stop Bit tab are there.
    bool tips = false;
    // The tips label is found by its leading text anywhere under the host.
    for (QLabel* label : host->findChildren<QLabel*>())
        tips = tips || label->text().startsWith(QStringLiteral("Tips: Stop Bit data configurations"));
    QVERIFY(tips);
    // No diagram widget shows on its own.
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible() || top == host.get(), top->metaObject()->className());
}

// Runs the same four parts as shippedRows.
void TstEncoderPages::noIdCrcIgnoresTheId_data()
{
    shippedRows_data();
}

void TstEncoderPages::noIdCrcIgnoresTheId()
{
    QFETCH(QString, part);
    auto host = openHost(part);
    QVERIFY(host);
    const S_RegData before = host->assembleConfig();
    // The typed ID is stored least-significant byte first: "A1B2C3D4" puts 0xD4 in register 33
    // through 0xA1 in register 36.
    item(*host, 0x3302)->setText(QStringLiteral("A1B2C3D4"));
    const S_RegData after = host->assembleConfig();
    QCOMPARE(QStringList({hex(after.regs, 33), hex(after.regs, 34), hex(after.regs, 35), hex(after.regs, 36)}),
             (QStringList{"33=0xD4", "34=0xC3", "35=0xB2", "36=0xA1"}));

    // NO ID CRC is the CRC over all registers with the four ID registers, 33 to 36, set to zero.
    QMap<quint8, quint8> noId = after.regs;
    for (quint8 addr = 33; addr <= 36; ++addr)
        noId[addr] = 0;
    QCOMPARE(exportValue(after.comment, "NO ID CRC"), crcOf(noId));
    QCOMPARE(exportValue(after.comment, "File CRC"), crcOf(after.regs));
    // Zeroing the ID bytes makes NO ID CRC unchanged by the ID edit, while File CRC, which covers
    // them, changes.
    QCOMPARE(exportValue(after.comment, "NO ID CRC"), exportValue(before.comment, "NO ID CRC"));
    QVERIFY(exportValue(after.comment, "File CRC") != exportValue(before.comment, "File CRC"));
    // The NO ID CRC line comes before the File CRC line in the comment.
    QVERIFY(after.comment.indexOf(QStringLiteral("NO ID CRC")) < after.comment.indexOf(QStringLiteral("File CRC")));
    // The comment also records the ID exactly as typed.
    QCOMPARE(exportValue(after.comment, "ID/ADDR Value"), QStringLiteral("A1B2C3D4"));
}

// The index column is an option index of a length list, where index i means 32 - i bits, as the
// row names show. The title is the value cut to that width, with at least two hex digits. For
// example, "1a2b" at index 24 keeps 8 bits and gives 0x2B, and at index 28 keeps 4 bits and gives
// 0xB, shown as "0x0B".
void TstEncoderPages::hexTitle_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("title");

    QTest::newRow("16 bits") << "1a2b" << 16 << "0x1A2B";
    QTest::newRow("8 bits") << "1a2b" << 24 << "0x2B";
    QTest::newRow("4 bits, two digits") << "0x1A2B" << 28 << "0x0B";
    QTest::newRow("32 bits") << "1a2b" << 0 << "0x00001A2B";
    QTest::newRow("0 bits") << "1a2b" << 32 << "0x00";
    // Index 1 means 31 bits, so 0xFFFFFFFF cut to 31 bits gives 0x7FFFFFFF.
    QTest::newRow("prefix 0X") << "0XFFFFFFFF" << 1 << "0x7FFFFFFF";
    QTest::newRow("not hex, 8 bits") << "xyz" << 24 << "0x00";
    QTest::newRow("not hex, 16 bits") << "xyz" << 16 << "0x0000";
    // Nine hex digits overflow 32 bits, so the title falls back to zero at the full width.
    QTest::newRow("wider than 32 bits") << "123456789" << 0 << "0x00000000";
    QTest::newRow("leading zeros fit") << "0000000012" << 24 << "0x12";
    // Indexes outside the list are held to 0 to 32 bits.
    QTest::newRow("index -1") << "1a2b" << -1 << "0x00001A2B";
    // The largest int is held to 32, which means 0 bits and gives "0x00".
    QTest::newRow("index 2^31 - 1") << "1a2b" << 2147483647 << "0x00";
    // Written as -2147483647 - 1 because 2147483648 does not fit in an int; like -1, it is held to
    // 0 and so gives the full 32 bits.
    QTest::newRow("index -2^31") << "1a2b" << (-2147483647 - 1) << "0x00001A2B";
}

// Calls the static rule directly, with no page involved.
void TstEncoderPages::hexTitle()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, title);
    QCOMPARE(EncoderFrameRules::hexTitle(text, index), title);
}

void TstEncoderPages::frameTitlesFollowTheItems_data()
{
    shippedRows_data();
}

void TstEncoderPages::frameTitlesFollowTheItems()
{
    QFETCH(QString, part);
    auto host = openHost(part);
    QVERIFY(host);
    // Index 1 switches the Stop Bit field on, so its box above shows the copied value.
    item(*host, 0x3601)->setCurrentIndex(1);
    item(*host, 0x3203)->setText(QStringLiteral("1a2b"));
    // SyncWord Value copies into Stop Value; both titles follow.
    QCOMPARE(item(*host, 0x3604)->text(), QStringLiteral("1a2b"));
    QCOMPARE(frameBox(*host, "SyncWord", 0)->title(), QStringLiteral("0x1A2B"));
    QCOMPARE(frameBox(*host, "Stop Bit", 0)->title(), QStringLiteral("0x1A2B"));
    QCOMPARE(frameBox(*host, "Stop Bit", 2)->title(), QStringLiteral("16 bit"));

    // A shorter length cuts the value; the Stop Bit field follows with matching titles.
    item(*host, 0x3202)->setCurrentIndex(24);
    QCOMPARE(item(*host, 0x3203)->text(), QStringLiteral("0x2B"));
    QCOMPARE(item(*host, 0x3602)->currentIndex(), 24);
    QCOMPARE(item(*host, 0x3604)->text(), QStringLiteral("0x2B"));
    QCOMPARE(frameBox(*host, "SyncWord", 0)->title(), QStringLiteral("0x2B"));
    QCOMPARE(frameBox(*host, "SyncWord", 2)->title(), QStringLiteral("8 bit"));
    QCOMPARE(frameBox(*host, "Stop Bit", 0)->title(), QStringLiteral("0x2B"));
    QCOMPARE(frameBox(*host, "Stop Bit", 2)->title(), QStringLiteral("8 bit"));
    S_RegData data = host->assembleConfig();
    QCOMPARE(hex(data.regs, 39), QStringLiteral("39=0x27")); // sync on, 31 - 24
    QCOMPARE(hex(data.regs, 41), QStringLiteral("41=0x2B"));

    // Order couples both ways; LSB first reverses the low 8 bits of 0x2B into 0xD4.
    item(*host, 0x3603)->setCurrentIndex(1);
    QCOMPARE(item(*host, 0x3204)->currentIndex(), 1);
    data = host->assembleConfig();
    QCOMPARE(hex(data.regs, 41), QStringLiteral("41=0xD4"));
    // Setting order back from the SyncWord side moves the Stop Bit order too, showing the coupling
    // runs both ways.
    item(*host, 0x3204)->setCurrentIndex(0);
    QCOMPARE(item(*host, 0x3603)->currentIndex(), 0);
    // Stop Value edits copy back as well.
    item(*host, 0x3604)->setText(QStringLiteral("0x3C"));
    QCOMPARE(item(*host, 0x3203)->text(), QStringLiteral("0x3C"));

    // ID/ADDR: a length change rewrites the value cut to the new length.
    item(*host, 0x3301)->setCurrentIndex(24);
    // The default ID is 0x12345678, as defaultPage checks, so cutting it to 8 bits leaves 0x78.
    QCOMPARE(item(*host, 0x3302)->text(), QStringLiteral("0x78"));
    QCOMPARE(frameBox(*host, "ID/ADDR", 0)->title(), QStringLiteral("0x78"));
    QCOMPARE(frameBox(*host, "ID/ADDR", 2)->title(), QStringLiteral("8 bit"));

    // LBD titles by its length option.
    item(*host, 0x3501)->setCurrentIndex(1);
    QVERIFY(frameBox(*host, "LBD", 0)->isVisibleTo(host.get()));
    QCOMPARE(frameBox(*host, "LBD", 0)->title(), QStringLiteral("Status"));
    QCOMPARE(frameBox(*host, "LBD", 2)->title(), QStringLiteral("1 bit"));
    item(*host, 0x3502)->setCurrentIndex(1);
    QCOMPARE(frameBox(*host, "LBD", 0)->title(), QStringLiteral("Voltage"));
    QCOMPARE(frameBox(*host, "LBD", 2)->title(), QStringLiteral("4 bit"));

    // Key titles.
    item(*host, 0x3401)->setCurrentIndex(1);
    QCOMPARE(frameBox(*host, "Key", 0)->title(), item(*host, 0x3401)->text());
    item(*host, 0x3402)->setCurrentIndex(2);
    QCOMPARE(frameBox(*host, "Key", 2)->title(), QStringLiteral("3 byte"));
}

// For each field, index 1 of its selector switches it on and index 0 switches it off. After the
// loop all four fields are off.
void TstEncoderPages::switchedOffFieldsHideTheirTopBox()
{
    auto host = openHost(QStringLiteral("WZ450"));
    QVERIFY(host);
    const struct
    {
        int selector;
        const char* field;
    } fields[] = {{0x3101, "Preamble"}, {0x3201, "SyncWord"}, {0x3404, "Key"}, {0x3601, "Stop Bit"}};
    for (const auto& f : fields) {
        item(*host, f.selector)->setCurrentIndex(1);
        QVERIFY2(frameBox(*host, f.field, 0)->isVisibleTo(host.get()), f.field);
        item(*host, f.selector)->setCurrentIndex(0);
        QVERIFY2(!frameBox(*host, f.field, 0)->isVisibleTo(host.get()), f.field);
        QCOMPARE(frameBox(*host, f.field, 2)->title(), QStringLiteral("Off"));
    }
    // The ID/ADDR box above is never hidden.
    QVERIFY(frameBox(*host, "ID/ADDR", 0)->isVisibleTo(host.get()));
    // With SyncWord off, a value change leaves its title and disables the value item.
    const QString title = frameBox(*host, "SyncWord", 0)->title();
    // The value is edited while SyncWord is off.
    item(*host, 0x3203)->setText(QStringLiteral("0x77"));
    QCOMPARE(frameBox(*host, "SyncWord", 0)->title(), title);
    QVERIFY(!ChipWidget::isItemEnabled(item(*host, 0x3203)));
}

// changes holds space-separated "eid#index" steps, with the eid in hex, applied in order. maximum
// is the max text expected on row 0x0103 afterwards.
void TstEncoderPages::rateMaximum_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("changes"); // "eid#index ..." in order
    QTest::addColumn<QString>("maximum");

    QTest::newRow("450 data off") << "WZ450" << "1000#0" << "100";
    QTest::newRow("450 data off, direct on") << "WZ450" << "1000#0 2001#1" << "300";
    QTest::newRow("450 direct off again") << "WZ450" << "1000#0 2001#1 2001#0" << "100";
    QTest::newRow("450 mode 2 holds") << "WZ450" << "0102#2 1000#0" << "300";
    QTest::newRow("450 mode back to 0 with modes on") << "WZ450" << "0102#2 0102#0" << "300";
    QTest::newRow("452 data off") << "WZ452" << "1000#0" << "100";
    QTest::newRow("452 data on") << "WZ452" << "1000#0 1000#1" << "300";
    QTest::newRow("452 mode 2 holds") << "WZ452" << "0102#2 1000#0" << "300";
    QTest::newRow("452 mode leaves 2 with data off") << "WZ452" << "0102#2 1000#0 0102#1" << "100";
    QTest::newRow("470 never") << "WZ470" << "1000#0 2001#1 2001#0" << "300";
    QTest::newRow("471 never") << "WZ471" << "1000#0 1000#1 1000#0" << "300";
}

void TstEncoderPages::rateMaximum()
{
    QFETCH(QString, part);
    QFETCH(QString, changes);
    QFETCH(QString, maximum);
    auto host = openHost(part);
    QVERIFY(host);
    for (const QString& change : changes.split(QLatin1Char(' ')))
        item(*host, change.left(4).toInt(nullptr, 16))->setCurrentIndex(change.mid(5).toInt());
    // Reads the max from the page's row data for 0x0103, not from the widget.
    QCOMPARE(pageOf(*host)->itemsRow(0x0103).max, maximum);
}

void TstEncoderPages::clockRoutingAndPowerSteps()
{
    auto host = openHost(QStringLiteral("WZ450"));
    QVERIFY(host);
    // Block diagram with the clock path: Direct Mode shows it. A new diagram shows once the host's
    // layout has shown it.
    item(*host, 0x1000)->setCurrentIndex(0);
    // Processing events lets the host's layout show the new block diagram before any button is
    // searched for.
    QCoreApplication::processEvents();
    QVERIFY(!findPushButton(*host, QStringLiteral("SyncWord")));
    QPushButton* chip = findPushButton(*host, QStringLiteral("WZ450"));
    QVERIFY(chip);
    // The block diagram has two arrows next to the chip button.
    QList<Arrow*> arrows = chip->parentWidget()->findChildren<Arrow*>();
    QCOMPARE(arrows.size(), 2);
    // Direct Mode on enables item 0x2005 and makes both arrows visible.
    item(*host, 0x2001)->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x2005)));
    int shown = 0;
    for (Arrow* arrow : chip->parentWidget()->findChildren<Arrow*>())
        shown += arrow->isVisibleTo(host.get()) ? 1 : 0;
    QCOMPARE(shown, 2);
    // Routing to pin 1: selector 1 shows "Clock" and is locked, selector 2 is free at option 0.
    QCOMPARE(item(*host, 0x3701)->text(), QStringLiteral("Clock"));
    QVERIFY(!ChipWidget::isItemEnabled(item(*host, 0x3701)));
    QCOMPARE(item(*host, 0x3702)->currentIndex(), 0);
    // Moving the clock to selector 2 resets selector 1 to option 0 and unlocks it.
    item(*host, 0x2005)->setCurrentIndex(1);
    QCOMPARE(item(*host, 0x3702)->text(), QStringLiteral("Clock"));
    QCOMPARE(item(*host, 0x3701)->currentIndex(), 0);
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3701)));
    // Direct Mode off leaves only one arrow visible.
    item(*host, 0x2001)->setCurrentIndex(0);
    shown = 0;
    for (Arrow* arrow : chip->parentWidget()->findChildren<Arrow*>())
        shown += arrow->isVisibleTo(host.get()) ? 1 : 0;
    QCOMPARE(shown, 1);

    // Data Mode on frees both selectors.
    item(*host, 0x1000)->setCurrentIndex(1);
    QCOMPARE(item(*host, 0x3701)->currentIndex(), 0);
    QCOMPARE(item(*host, 0x3702)->currentIndex(), 0);
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3701)) && ChipWidget::isItemEnabled(item(*host, 0x3702)));

    // Both selectors on "Power Step": three step items with the row's labels, ratio off.
    item(*host, 0x0107)->setCurrentIndex(1);
    item(*host, 0x0108)->setCurrentIndex(0);
    item(*host, 0x3701)->setCurrentIndex(2);
    item(*host, 0x3702)->setCurrentIndex(2);
    for (int eid : {0x3703, 0x3704, 0x3705}) {
        QVERIFY(ChipWidget::isItemEnabled(item(*host, eid)));
        QCOMPARE(options(item(*host, eid)), (QStringList{"15", "12", "7", "1"}));
    }
    // The ratio item 0x3706 stays disabled while both selectors are on "Power Step".
    QVERIFY(!ChipWidget::isItemEnabled(item(*host, 0x3706)));
    // Step 2 of row 0 is label 12, code 4, into register 10 bits 3:0, after the filter (rule B
    // for FSK) wrote 112.
    item(*host, 0x3704)->setCurrentIndex(1);
    const S_RegData data = host->assembleConfig();
    QCOMPARE(hex(data.regs, 10), QStringLiteral("10=0x74"));
    // The 14-column table at row 13.
    item(*host, 0x0107)->setCurrentIndex(0);
    // Switching to row 13 of the other table changes the step labels to that row's five entries.
    item(*host, 0x0108)->setCurrentIndex(13);
    QCOMPARE(options(item(*host, 0x3703)), (QStringList{"12", "10", "7", "3", "0"}));
    // One selector on "Power Step", the other on "Freq Out": step 1 and the ratio.
    item(*host, 0x3702)->setCurrentIndex(1);
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3703)));
    QVERIFY(!ChipWidget::isItemEnabled(item(*host, 0x3704)));
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3706)));
    // A selector on "Clock" (option 3) changes nothing.
    item(*host, 0x3702)->setCurrentIndex(3);
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3703)));
    QVERIFY(ChipWidget::isItemEnabled(item(*host, 0x3706)));
}

void TstEncoderPages::frequencyMirror()
{
    // Runs for the two parts that have item 0x3706; each iteration opens its own host, and that
    // host is destroyed when the iteration ends.
    for (const QString& part : {QStringLiteral("WZ450"), QStringLiteral("WZ470")}) {
        auto host = openHost(part);
        QVERIFY(host);
        item(*host, 0x3706)->setText(QStringLiteral("5"));
        QCOMPARE(item(*host, 0x300E)->text(), QStringLiteral("5"));
        item(*host, 0x300E)->setText(QStringLiteral("2.5"));
        QCOMPARE(item(*host, 0x3706)->text(), QStringLiteral("2.5"));
        // Only 0x300E is enabled by default (the selectors are free): the rounded word is written.
        item(*host, 0x300E)->setText(QStringLiteral("5"));
        QCOMPARE(hex(host->assembleConfig().regs, 22), QStringLiteral("22=0x4F"));
    }
}

void TstEncoderPages::diagramFacesKeepOneSet()
{
    auto host = openHost(QStringLiteral("WZ470"));
    QVERIFY(host);
    ChipWidget* page = pageOf(*host);
    // The widget count before any switch; it must be the same after the rounds, so switching faces
    // must not leave widgets behind.
    const int widgets = page->findChildren<QWidget*>().size();
    for (int round = 0; round < 3; ++round) {
        item(*host, 0x1000)->setCurrentIndex(0);
        QVERIFY(findPushButton(*host, QStringLiteral("WZ470")));
        QVERIFY(!findPushButton(*host, QStringLiteral("Stop Bit")));
        // LBD alternates between off and on across the rounds while Data Mode is off, and the
        // frame row must still come back each time.
        item(*host, 0x3501)->setCurrentIndex(round % 2);
        item(*host, 0x1000)->setCurrentIndex(1);
        QVERIFY(findPushButton(*host, QStringLiteral("Stop Bit")));
    }
    QCOMPARE(page->findChildren<QWidget*>().size(), widgets);
    for (QWidget* top : QApplication::topLevelWidgets())
        QVERIFY2(!top->isVisible() || top == host.get(), top->metaObject()->className());
    // A frame button opens its tab.
    QSignalSpy activated(page, &ChipWidget::tabIndexActived);
    findPushButton(*host, QStringLiteral("LBD"))->click();
    QCOMPARE(activated.count(), 1);
    // 0x35 is the group of the LBD items 0x3501 and 0x3502, so the signal names the tab of the
    // clicked frame field.
    QCOMPARE(activated.first().first().toInt(), 0x35);
}

// Each row types a good text and then a bad one; the listed registers must hold the same bytes
// after both.
void TstEncoderPages::badInputKeepsLastGoodBytes_data()
{
    QTest::addColumn<int>("eid");
    QTest::addColumn<QString>("good");
    QTest::addColumn<QString>("bad");
    QTest::addColumn<QStringList>("registers"); // after the good text, kept after the bad one

    QTest::newRow("sync value not hex") << 0x3203 << "0x1234" << "xyz" << QStringList{"41=0x34", "42=0x12"};
    QTest::newRow("id value empty") << 0x3302 << "A1B2C3D4" << "" << QStringList{"33=0xD4", "36=0xA1"};
    QTest::newRow("key byte over its field") << 0x3410 << "0x5A" << "1FF" << QStringList{"48=0x5A"};
    // A preamble length of 8 gives 0x07 in register 4, and 9 gives 0x08 in the next row.
    QTest::newRow("preamble length empty") << 0x3102 << "8" << "" << QStringList{"4=0x07"};
    QTest::newRow("preamble length out of range") << 0x3102 << "9" << "999" << QStringList{"4=0x08"};
    QTest::newRow("user byte not hex") << 0x3008 << "C3" << "0xG1" << QStringList{"45=0xC3"};
}

// All rows run on WZ450.
void TstEncoderPages::badInputKeepsLastGoodBytes()
{
    QFETCH(int, eid);
    QFETCH(QString, good);
    QFETCH(QString, bad);
    QFETCH(QStringList, registers);

    auto host = openHost(QStringLiteral("WZ450"));
    QVERIFY(host);
    item(*host, eid)->setText(good);
    S_RegData data = host->assembleConfig();
    QCOMPARE(int(data.valid), 1);
    for (const QString& expected : registers)
        QCOMPARE(hex(data.regs, expected.section(QLatin1Char('='), 0, 0).toInt()), expected);
    item(*host, eid)->setText(bad);
    data = host->assembleConfig();
    // The bad text makes the whole assembly invalid, while the registers keep the bytes from the
    // good text.
    QCOMPARE(int(data.valid), 0);
    // The item itself is marked invalid as well.
    QVERIFY(!item(*host, eid)->isValid());
    for (const QString& expected : registers)
        QCOMPARE(hex(data.regs, expected.section(QLatin1Char('='), 0, 0).toInt()), expected);
}

// rule is the option index chosen on the dialog's address-rule row. ruleFrames lists the frames
// expected between the image and the closing "2|8:03".
void TstEncoderPages::downloadButtonShowsTheBurner_data()
{
    QTest::addColumn<int>("rule");
    QTest::addColumn<QStringList>("ruleFrames");

    QTest::newRow("no change") << 0 << QStringList{"2|a:01"};
    QTest::newRow("step +2") << 1 << QStringList{"2|a:02 b:0002"};
    QTest::newRow("custom addresses") << 2 << QStringList{"2|a:03", "3|0:1000000010000001"};
}

void TstEncoderPages::downloadButtonShowsTheBurner()
{
    QFETCH(int, rule);
    QFETCH(QStringList, ruleFrames);

    auto host = openHost(QStringLiteral("WZ452"));
    QVERIFY(host);
    // Serial connection changes reach the host's button status, which lets the Download button
    // enable once the board connects.
    connect(SerialManager::instance(), &SerialManager::connectChanged, host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    QVERIFY(fixture.connectBoard());
    QPushButton* download = findPushButton(*host, QStringLiteral("Download"));
    QVERIFY(download);
    // The button enables through the serial link's signal, so the test waits for it for up to
    // three seconds.
    QVERIFY(QTest::qWaitFor([download] { return download->isEnabled(); }, 3000));
    // Written for the custom-address rule only: the prompter answers the file dialog that "Import
    // File" opens with this path.
    QVERIFY(fixture.folder.writeFile(QStringLiteral("addrs.h"), "0x10000000;first\n0x10000001;second\n"));
    ScriptedPrompter prompter;
    prompter.fileAnswers << fixture.folder.filePath(QStringLiteral("addrs.h"));
    ModalAnswerer answerer;
    ChipWidget* page = pageOf(*host);
    const S_RegData data = host->assembleConfig();
    const int before = fixture.board->frameCount();

    QString buttonText;
    bool rowsAsAsked = false;
    bool followsStatus = false;
    int framesBeforePress = -1;
    // Results are captured by reference and checked after click returns. A QCOMPARE inside the
    // lambda would only leave the lambda.
    BurnerDriver driver([&](BurnerDialog* dialog) {
        // Counting frames at this point shows the dialog appears before anything is sent.
        framesBeforePress = fixture.board->frameCount() - before;
        QPushButton* action = findPushButton(dialog, QStringLiteral("Set"));
        buttonText = action ? action->text() : QString();
        // A plain download offers the address-rule row but no Load button;
        // customDownloadLoadsAHeader checks the opposite.
        rowsAsAsked = dialogRow(dialog, BurnerDialog::AddrRuleRow) && !findPushButton(dialog, QStringLiteral("Load"));
        // Status 0x0F must disable the dialog's action and 0x1F must enable it again, so the
        // dialog follows the page's status signal.
        emit page->btnStatusChanged(0x0F);
        const bool off = action && !action->isEnabled();
        emit page->btnStatusChanged(0x1F);
        followsStatus = off && action && action->isEnabled();
        dialogRow(dialog, BurnerDialog::AddrRuleRow)->setCurrentIndex(rule);
        // A step of "+2" is what rule 1 sends as "b:0002".
        dialogRow(dialog, BurnerDialog::AddrStepRow)->setText(QStringLiteral("+2"));
        if (rule == 2)
            findPushButton(dialog, QStringLiteral("Import File"))->click();
        if (action)
            QTest::mouseClick(action, Qt::LeftButton);
    });
    // click returns only after the dialog closes, because the dialog's own exec runs the driver
    // during that time.
    download->click();

    QCOMPARE(driver.shown, 1);
    QCOMPARE(framesBeforePress, 0);
    QCOMPARE(buttonText, QStringLiteral("Set"));
    QVERIFY(rowsAsAsked);
    QVERIFY(followsStatus);
    // The expected frames are the image sent with the download pair "3:02 9:10", then the rule
    // frames, then "2|8:03".
    QCOMPARE(framesSince(*fixture.board, before),
             QStringList{setFrameText(4, QStringLiteral("3:02 9:10"), data)} + ruleFrames + QStringList{"2|8:03"});
    QVERIFY(!answerer.seen().isEmpty());
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Download Successful"));
    // The dialog is gone with its status connection.
    QVERIFY(page->findChildren<BurnerDialog*>().isEmpty());
    // Emitted after the dialog is gone; the test goes on only if nothing still connected to the
    // closed dialog is reached.
    emit page->btnStatusChanged(0x1F);
}

void TstEncoderPages::customDownloadLoadsAHeader()
{
    auto host = openHost(QStringLiteral("WZ470"));
    QVERIFY(host);
    QVERIFY(fixture.connectBoard());
    // Registers 0 and 5 with the File CRC of their values 0x12, 0xAB.
    const QByteArray values("\x12\xAB", 2);
    // Computed exactly as crcOf does, so the header's File CRC agrees with its two values.
    const quint16 crc = static_cast<quint16>(crc16(values.constData(), values.size(), 0xFFFF));
    QVERIFY(fixture.folder.writeFile(
        QStringLiteral("chip.h"),
        QStringLiteral(" * File CRC = 0x%1\n{\n    {0x00, 0x12},\n    {0x05, 0xAB},\n};\n").arg(crc, 4, 16, QLatin1Char('0')).toLatin1()));
    ScriptedPrompter prompter;
    prompter.fileAnswers << fixture.folder.filePath(QStringLiteral("chip.h"));
    ModalAnswerer answerer;
    const int before = fixture.board->frameCount();
    bool configRow = false;
    BurnerDriver driver([&](BurnerDialog* dialog) {
        // A custom download shows both the Load button and the address-rule row.
        configRow = findPushButton(dialog, QStringLiteral("Load")) && dialogRow(dialog, BurnerDialog::AddrRuleRow);
        findPushButton(dialog, QStringLiteral("Load"))->click();
        dialogRow(dialog, BurnerDialog::AddrRuleRow)->setCurrentIndex(1);
        // A step of "-1" is sent as 16 bits in two's complement, which the expected frame shows as
        // "b:ffff".
        dialogRow(dialog, BurnerDialog::AddrStepRow)->setText(QStringLiteral("-1"));
        QPushButton* action = findPushButton(dialog, QStringLiteral("Download"));
        if (action)
            QTest::mouseClick(action, Qt::LeftButton);
    });
    host->customDownload();

    QCOMPARE(driver.shown, 1);
    QVERIFY(configRow);
    // The expected image comes from the loaded header, not from the page. It has the header's CRC
    // and its two registers, sent with cid 7 for WZ470.
    S_RegData file;
    file.crc = crc;
    file.regs = {{0x00, 0x12}, {0x05, 0xAB}};
    QCOMPARE(framesSince(*fixture.board, before),
             (QStringList{setFrameText(7, QStringLiteral("3:02 9:10"), file), "2|a:02 b:ffff", "2|8:03"}));
    QVERIFY(!answerer.seen().isEmpty());
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Custom Download Successful"));
    QVERIFY(pageOf(*host)->findChildren<BurnerDialog*>().isEmpty());
}

void TstEncoderPages::closedBurnerSendsNothing()
{
    auto host = openHost(QStringLiteral("WZ471"));
    QVERIFY(host);
    ChipWidget* page = pageOf(*host);
    // The new host dropped the board link; the link's own thread carries the drop out.
    QTRY_VERIFY(!SerialManager::instance()->isConnected());
    ModalAnswerer answerer;
    const int before = fixture.board->frameCount();
    // The dialog's button starts disabled.
    bool startedDisabled = false;
    // The driver only checks the button and rejects the dialog, so nothing may be sent.
    BurnerDriver driver([&startedDisabled](BurnerDialog* dialog) {
        QPushButton* action = findPushButton(dialog, QStringLiteral("Set"));
        startedDisabled = action && !action->isEnabled();
        dialog->reject();
    });
    // Filled with "earlier" beforehand so the test can see that downloadConfig clears it.
    QString error = QStringLiteral("earlier");
    QVERIFY(!page->downloadConfig(host->assembleConfig(), error, false));
    QCOMPARE(driver.shown, 1);
    QVERIFY(startedDisabled);
    QCOMPARE(error, QString());
    // The frame count is unchanged and no message appeared, so a rejected dialog sends nothing and
    // reports nothing.
    QCOMPARE(fixture.board->frameCount(), before);
    QVERIFY(answerer.seen().isEmpty());
    QVERIFY(page->findChildren<BurnerDialog*>().isEmpty());
}

void TstEncoderPages::failedDownloadCanBeRetried()
{
    auto host = openHost(QStringLiteral("WZ450"));
    QVERIFY(host);
    QVERIFY(fixture.connectBoard());
    ChipWidget* page = pageOf(*host);
    const S_RegData data = host->assembleConfig();
    ModalAnswerer answerer;
    fixture.board->clearReplyCodes();
    // With this reply code set the first press fails; clearing the codes inside the driver lets
    // the second press succeed.
    fixture.board->setReplyCode(9, 1);
    const int before = fixture.board->frameCount();
    bool stayedOpen = false;
    BurnerDriver driver([&](BurnerDialog* dialog) {
        QPushButton* action = findPushButton(dialog, QStringLiteral("Set"));
        QTest::mouseClick(action, Qt::LeftButton);
        // After the failed press the dialog is still visible, so the user can press again.
        stayedOpen = dialog->isVisible();
        fixture.board->clearReplyCodes();
        QTest::mouseClick(action, Qt::LeftButton);
    });
    QString error = QStringLiteral("earlier");
    const bool ok = page->downloadConfig(data, error, false);
    // Cleared here as well, so the reply code cannot reach later tests through the shared fixture,
    // even if the driver never ran.
    fixture.board->clearReplyCodes();

    QVERIFY(ok);
    QCOMPARE(error, QString());
    QVERIFY(stayedOpen);
    // Only one message appears, the failure from the first press.
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Download is failed,please try again later\uFF01\n"));
    const QString image = setFrameText(6, QStringLiteral("3:02 9:10"), data);
    // The image is sent once per press, followed by "2|a:01" and "2|8:03".
    QCOMPARE(framesSince(*fixture.board, before), (QStringList{image, image, "2|a:01", "2|8:03"}));
    QVERIFY(page->findChildren<BurnerDialog*>().isEmpty());
}

void TstEncoderPages::preambleFollowsOnlyInDataMode()
{
    auto host = openHost(QStringLiteral("WZ452"));
    QVERIFY(host);
    // Index 0 switches the preamble off, which hides its box above and titles the box below "Off".
    item(*host, 0x3101)->setCurrentIndex(0);
    QVERIFY(!frameBox(*host, "Preamble", 0)->isVisibleTo(host.get()));
    QCOMPARE(frameBox(*host, "Preamble", 2)->title(), QStringLiteral("Off"));
    // With Data Mode off the selector changes nothing; the frame tabs are gone with the frame row,
    // so the hidden boxes of the new diagram keep what the replays gave them.
    item(*host, 0x1000)->setCurrentIndex(0);
    QVERIFY(!findPushButton(*host, QStringLiteral("Preamble")));
    item(*host, 0x3101)->setCurrentIndex(1);
    item(*host, 0x1000)->setCurrentIndex(1);
    QCOMPARE(frameBox(*host, "Preamble", 0)->title(), QStringLiteral("0x55"));
    QCOMPARE(frameBox(*host, "Preamble", 2)->title(), QStringLiteral("16 bit"));
    // Length and value titles follow whatever the selector says.
    item(*host, 0x3102)->setText(QStringLiteral("24"));
    QCOMPARE(frameBox(*host, "Preamble", 2)->title(), QStringLiteral("24 bit"));
    // Option 1 of the value item gives the title 0xAA.
    item(*host, 0x3103)->setCurrentIndex(1);
    QCOMPARE(frameBox(*host, "Preamble", 0)->title(), QStringLiteral("0xAA"));
}

// answer is the button the answerer presses on the OTP question; burned says whether frames must
// follow.
void TstEncoderPages::burnAsksFirst_data()
{
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("burned");

    QTest::newRow("WZ450 continue") << "WZ450" << "Continue" << true;
    QTest::newRow("WZ471 cancel") << "WZ471" << "Cancel" << false;
}

void TstEncoderPages::burnAsksFirst()
{
    QFETCH(QString, part);
    QFETCH(QString, answer);
    QFETCH(bool, burned);

    auto host = openHost(part);
    QVERIFY(host);
    connect(SerialManager::instance(), &SerialManager::connectChanged, host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    QVERIFY(fixture.connectBoard());
    QPushButton* burn = findPushButton(*host, QStringLiteral("Burn"));
    QVERIFY(burn);
    QVERIFY(QTest::qWaitFor([burn] { return burn->isEnabled(); }, 3000));
    const S_RegData data = host->assembleConfig();
    // The answerer presses the given button on the first message box, the OTP question.
    ModalAnswerer answerer({answer});
    const int before = fixture.board->frameCount();
    burn->click();

    // At least two messages appear: the question and the result.
    QVERIFY(answerer.seen().size() >= 2);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("One Time Programmable(OTP), Do you want to continue?"));
    QCOMPARE(answerer.seen().first().buttons, (QStringList{"Continue", "Cancel"}));
    QCOMPARE(answerer.seen().last().text, burned ? QStringLiteral("Burning Successful") : QStringLiteral("Cancel burning"));
    // A burn sends the image with the burn pair "3:01 9:08", then "2|8:01". After Cancel no frame
    // is sent at all.
    const QString image = setFrameText(cidOf(part), QStringLiteral("3:01 9:08"), data);
    QCOMPARE(framesSince(*fixture.board, before), burned ? (QStringList{image, "2|8:01"}) : QStringList{});
}

// Creates the application and runs the private slots in the order they are declared. The moc
// include below provides the meta-object that Q_OBJECT needs for a class declared in this file.
QTEST_MAIN(TstEncoderPages)
#include "tst_encoderpages.moc"
