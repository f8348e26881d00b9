// The page host: factory, layout from the database, assembly with its CRCs, the button state
// machine, the tab slots, and the buttons pressed against the simulated board.
#include "boardfixture.h"
#include "burnerdialog.h"
#include "chipwidget.h"
#include "createchipwidget.h"
#include "dbmanager.h"
#include "edititem.h"
#include "exportconfigdialog.h"
#include "findpushbutton.h"
#include "modalanswerer.h"
#include "pagehost.h"
#include "printwidget.h"
#include "uiprompter.h"
#include "utils.h"

#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>
#include <memory>

namespace {

// This order fixes the order of the words in enabledOperations.
const QStringList kOperationNames{"Set", "Start", "Burn", "Download"};
// Each failure text is the operation name followed by this suffix, which ends in a fullwidth
// exclamation mark and a newline.
const QString kFailed = QStringLiteral(" is failed,please try again later\uFF01\n");

// When no row matches, chips.value(0) gives a default-constructed S_ChipsTable.
S_ChipsTable fixtureChip(int cid)
{
    QVector<S_ChipsTable> chips;
    DbManager db;
    db.findChipsTable(chips, cid, QString());
    return chips.value(0);
}

// "Set Start" style list of the operation buttons that are present and enabled; absent ones "-".
QString enabledOperations(QWidget& host)
{
    // Enabled buttons give their name, absent ones give "-", and disabled ones give nothing.
    // Example: Set enabled, Start disabled, Burn and Download absent gives "Set - -".
    QStringList names;
    for (const QString& name : kOperationNames) {
        QPushButton* button = findPushButton(host, name);
        if (!button)
            names.append(QStringLiteral("-"));
        else if (button->isEnabled())
            names.append(name);
    }
    return names.join(QLatin1Char(' '));
}

QStringList tabTexts(QWidget& host)
{
    // Reads the tab texts in tab order from the host's tab widget.
    QTabWidget* tabs = host.findChild<QTabWidget*>();
    QStringList texts;
    for (int i = 0; i < tabs->count(); ++i)
        texts.append(tabs->tabText(i));
    return texts;
}

quint16 crcOf(const QList<quint8>& values)
{
    QByteArray bytes;
    for (quint8 v : values)
        bytes.append(char(v));
    // CRC16 over the values in list order, starting from 0xFFFF. The tests pass kPreset.values(),
    // which are in ascending address order.
    return quint16(crc16(bytes.constData(), bytes.size(), 0xFFFF));
}

// Chip 100's default preset, ascending address.
const QMap<quint8, quint8> kPreset{{0x00, 0x12}, {0x05, 0x00}, {0x10, 0xA5}, {0x21, 0x01}, {0x22, 0x02}};

// Like setFrameText, but always over kPreset, and the CRC is padded to four digits only above
// 0xFF.
QString setFrame(int operation, quint16 crc)
{
    QString text = QStringLiteral("2|7:64 3:01 9:%1 5:%2")
                       .arg(operation, 2, 16, QLatin1Char('0'))
                       .arg(crc, crc > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
    for (auto it = kPreset.cbegin(); it != kPreset.cend(); ++it)
        text += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());
    return text;
}

// Returns a fixed path instead of showing a file dialog. It is installed through
// UiPrompter::setInstance.
class ScriptedPrompter : public UiPrompter
{
public:
    QString getOpenFileName(QWidget*, const QString&, const QString&, const QString&) override
    {
        return path;
    }
    QString path;
};

} // namespace

using Reports = QList<QPair<bool, int>>;
// Registered so that Reports can serve as a QTest data column.
Q_DECLARE_METATYPE(Reports)

class TstPageHost : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void factoryPages_data();
    void factoryPages();
    void layoutFromDatabase();
    void missingRowsAreNamed_data();
    void missingRowsAreNamed();
    void buttonsFollowChipFlags_data();
    void buttonsFollowChipFlags();
    void assembly();
    void noIdCrcBeforeFileCrc();
    void emptyImage();
    void validity();
    void assemblyWhileHostDisabled();
    void buttonStates_data();
    void buttonStates();
    void tabSlots();
    void oneAssemblyPerOpenAndChange();
    void storedPresetsShowAtOnce();
    void editValuesAndActiveItems();
    void closedOnDestruction();

    void setPressed_data();
    void setPressed();
    void startAndBurnPressed();
    void downloadPressed();
    void customDownloadThroughShownDialog();
    void silentBoardGivesGenericMessage();
    void linkDropDisablesButtons();

private:
    std::unique_ptr<PageHost> connectedHost(int cid = 100);
    BoardFixture fixture;
};

void TstPageHost::initTestCase()
{
    QVERIFY(fixture.start());
}

// Resets reply codes and silence before every test function. setSilentFrom(-1) undoes the silence
// set in silentBoardGivesGenericMessage.
void TstPageHost::init()
{
    fixture.board->clearReplyCodes();
    fixture.board->setSilentFrom(-1);
}

void TstPageHost::cleanupTestCase()
{
    fixture.stop();
}

std::unique_ptr<PageHost> TstPageHost::connectedHost(int cid)
{
    // connectChanged is wired before connectBoard so the link report reaches the host. Set
    // becoming enabled within 3000 ms shows that it arrived.
    auto host = std::make_unique<PageHost>(fixtureChip(cid));
    connect(SerialManager::instance(), &SerialManager::connectChanged, host.get(),
            qOverload<bool, int>(&PageHost::onBtnStatusChanged));
    if (!fixture.connectBoard())
        return nullptr;
    if (!QTest::qWaitFor([&host]() { return findPushButton(*host, QStringLiteral("Set"))->isEnabled(); },
                         3000))
        return nullptr;
    return host;
}

void TstPageHost::factoryPages_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("className");
    // Each of these ids is expected to get the plain ChipWidget.
    for (int cid : {-1, 0, 16, 100})
        QTest::newRow(qPrintable(QString::number(cid))) << cid << "ChipWidget";
    QTest::newRow("2") << 2 << "WZ410";
    QTest::newRow("3") << 3 << "WZ430";
    QTest::newRow("8") << 8 << "WZ451";
    // Encoder transmitters.
    QTest::newRow("4") << 4 << "WZ452";
    QTest::newRow("5") << 5 << "WZ471";
    QTest::newRow("6") << 6 << "WZ450";
    QTest::newRow("7") << 7 << "WZ470";
    // Packet transceivers, design A.
    QTest::newRow("1") << 1 << "WZ500";
    QTest::newRow("9") << 9 << "WZ800";
    QTest::newRow("12") << 12 << "WZ421";
    QTest::newRow("13") << 13 << "WZ420";
    // Packet transceivers, design B.
    QTest::newRow("14") << 14 << "WZ510";
    QTest::newRow("15") << 15 << "WZ810";
}

void TstPageHost::factoryPages()
{
    QFETCH(int, cid);
    QFETCH(QString, className);
    S_ChipsTable chip;
    chip.cid = cid;
    chip.name = QStringLiteral("any");
    // The factory returns a page without a parent; the unique_ptr owns it.
    std::unique_ptr<ChipWidget> page(createChipWidget(chip));
    QVERIFY(page);
    // Ids whose model class has not joined the build yet are served by the plain page.
    QCOMPARE(QString::fromLatin1(page->metaObject()->className()), className);
    QCOMPARE(page->chipInfo().cid, cid);
    QVERIFY(!page->parent());
}

void TstPageHost::layoutFromDatabase()
{
    PageHost host(fixtureChip(100));
    QTabWidget* tabs = host.findChild<QTabWidget*>();
    QVERIFY(tabs);
    QVERIFY(!tabs->isHidden());
    // The selector's first option links tabs A and C.
    QCOMPARE(tabTexts(host), (QStringList{" TabA ", " TabC "}));
    QCOMPARE(
        tabs->styleSheet(),
        QStringLiteral("QTabBar::tab {height: 16px;   border: 1px solid #C4C4C3;   border-bottom: none;   "
                       "border-top-left-radius: 4px;   border-top-right-radius: 4px;   padding: 5px;}"
                       "QTabBar::tab:selected {   border-color: #9B9B9B;   background: white;}"
                       "QTabWidget::pane {   border: 1px solid #C4C4C3;   top: -1px;   background: white;}"));
    // Untitled group boxes are skipped, and the titles are sorted so the order of findChildren
    // does not matter.
    const QList<QGroupBox*> boxes = host.findChildren<QGroupBox*>();
    QStringList titles;
    for (QGroupBox* box : boxes) {
        if (!box->title().isEmpty())
            titles.append(box->title());
    }
    titles.sort();
    QCOMPARE(titles, (QStringList{"Common", "Main", "Packet A", "Packet B", "Side"}));

    for (const QString& name : QStringList{"Export", "Set", "Start", "Burn", "Download"}) {
        QPushButton* button = findPushButton(host, name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->size(), QSize(120, 40));
    }
    // Exactly five push buttons: no other button may exist on the page.
    QCOMPARE(host.findChildren<QPushButton*>().size(), 5);
    // Order of the column: Export above Set above ... Download.
    host.resize(800, 600);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    int lastY = -1;
    for (const QString& name : QStringList{"Export", "Set", "Start", "Burn", "Download"}) {
        const int y = findPushButton(host, name)->mapTo(&host, QPoint()).y();
        QVERIFY(y > lastY);
        lastY = y;
    }
    // The label shows the CRC of the preset bytes in ascending address order.
    const QString crcText = QString::asprintf(" CRC : 0x%04X", crcOf(kPreset.values()));
    bool labelFound = false;
    const QList<QLabel*> labels = host.findChildren<QLabel*>();
    for (QLabel* label : labels)
        labelFound = labelFound || label->text() == crcText;
    QVERIFY(labelFound);

    // Chip 102 has no groups: the tab widget stays hidden and no edit item is built.
    PageHost bare(fixtureChip(102));
    QVERIFY(bare.findChild<QTabWidget*>()->isHidden());
    QVERIFY(bare.findChildren<EditItem*>().isEmpty());
}

void TstPageHost::missingRowsAreNamed_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("complete chip") << 100 << QStringList();
    QTest::newRow("no groups")
        << 102 << QStringList{"[ZX102::buildPage] : The database has no groups for this chip [cid:102]\n"};
    QTest::newRow("groups without items")
        << 103 << QStringList{"[ZX103::buildPage] : The database has no items for this chip [cid:103]\n"};
}

void TstPageHost::missingRowsAreNamed()
{
    QFETCH(int, cid);
    QFETCH(QStringList, lines);

    // Chip 103 has two groups and not one item.
    QVERIFY(fixture.folder.runSql(
        QStringLiteral("INSERT INTO \"groupTable\" VALUES (103, 1, 1, 'Main', '', '', 1, 0), "
                       "(103, 16, 3, 'Packet', 'Tab', '', 1, 0);")));
    S_ChipsTable chip = fixtureChip(100);
    chip.cid = cid;
    chip.name = QStringLiteral("ZX%1").arg(cid);

    QSignalSpy printed(PrintWidget::instance(), &PrintWidget::printed);
    {
        // Constructed and destroyed at once: only the lines printed while the page is built
        // matter.
        PageHost host(chip);
    }
    QVERIFY(fixture.folder.runSql(QStringLiteral("DELETE FROM \"groupTable\" WHERE \"cid\" = 103;")));
    QStringList named;
    for (const QList<QVariant>& args : qAsConst(printed)) {
        const QString text = args.at(0).toString();
        if (text.contains(QLatin1String("::buildPage]")))
            named << text;
    }
    QCOMPARE(named, lines);
}

void TstPageHost::buttonsFollowChipFlags_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("buttons");
    // By these rows each bit yields one button: 0x03 gives Export and Set, 0x1C gives Start, Burn
    // and Download, and 0x10 gives Download alone.
    QTest::newRow("0x03") << 0x03 << QStringList{"Export", "Set"};
    QTest::newRow("0x1c") << 0x1C << QStringList{"Start", "Burn", "Download"};
    QTest::newRow("0x10") << 0x10 << QStringList{"Download"};
    QTest::newRow("none") << 0x00 << QStringList{};
}

void TstPageHost::buttonsFollowChipFlags()
{
    QFETCH(int, flags);
    QFETCH(QStringList, buttons);
    S_ChipsTable chip = fixtureChip(100);
    chip.flags = flags;
    PageHost host(chip);
    QStringList present;
    for (const QString& name : QStringList{"Export", "Set", "Start", "Burn", "Download"}) {
        if (findPushButton(host, name))
            present.append(name);
    }
    QCOMPARE(present, buttons);
    // Without a link, Export is enabled and every present operation button stays disabled.
    if (findPushButton(host, QStringLiteral("Export")))
        QVERIFY(findPushButton(host, QStringLiteral("Export"))->isEnabled());
    for (const QString& name : QStringList{"Start", "Burn", "Download"}) {
        if (QPushButton* button = findPushButton(host, name))
            QVERIFY(!button->isEnabled());
    }
}

void TstPageHost::assembly()
{
    PageHost host(fixtureChip(100));
    const S_RegData data = host.assembleConfig();
    QCOMPARE(data.regs, kPreset);
    QCOMPARE(data.valid, quint8(1));
    const quint16 crc = crcOf(kPreset.values());
    QCOMPARE(data.crc, crc);
    const QStringList lines = data.comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // chopped(1) drops the trailing newline of exportLine, which split already removed.
    QCOMPARE(lines.size(), 2); // the plain page converts no item: "Chip" and "File CRC"
    QCOMPARE(lines.first(), ChipWidget::exportLine("Chip", "ZX100", "").chopped(1));
    QCOMPARE(lines.last(),
             ChipWidget::exportLine("File CRC", QString::asprintf("0x%04X", crc), "").chopped(1));
    // The value column starts at a fixed offset: "= " sits at index 59.
    QCOMPARE(lines.last().indexOf(QLatin1String("= ")), 59);
    // Every press assembles afresh: a second assembly gives the same configuration.
    const S_RegData again = host.assembleConfig();
    QCOMPARE(again.comment, data.comment);
    QCOMPARE(again.regs, data.regs);
}

void TstPageHost::noIdCrcBeforeFileCrc()
{
    PageHost host(fixtureChip(100));
    ChipWidget* page = host.findChild<ChipWidget*>();
    // 0x21 and 0x22 are zeroed only for the NO ID CRC, whose bytes become 0x12, 0x00, 0xA5, 0, 0.
    // The File CRC and data.crc keep the unaltered preset.
    page->setNoIdReg(0x21, 0x00);
    page->setNoIdReg(0x22, 0x00);
    page->setNoIdReg(0x40, 0x77); // not in the image: changes nothing
    const S_RegData data = host.assembleConfig();
    const QStringList lines = data.comment.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines.at(1), ChipWidget::exportLine(
                              "NO ID CRC", QString::asprintf("0x%04X", crcOf({0x12, 0x00, 0xA5, 0, 0})), "")
                              .chopped(1));
    QCOMPARE(lines.at(2),
             ChipWidget::exportLine("File CRC", QString::asprintf("0x%04X", crcOf(kPreset.values())), "")
                 .chopped(1));
    QCOMPARE(data.crc, crcOf(kPreset.values()));
}

void TstPageHost::emptyImage()
{
    PageHost host(fixtureChip(102));
    const S_RegData data = host.assembleConfig();
    QVERIFY(data.regs.isEmpty());
    QCOMPARE(data.crc, quint16(0xFFFF));
    // An empty image yields CRC 0xFFFF, and its comment ends with that value.
    QCOMPARE(data.valid, quint8(0)); // no items: a new page stays invalid
    QVERIFY(data.comment.endsWith(QLatin1String("= 0xFFFF\n")));
}

void TstPageHost::validity()
{
    PageHost host(fixtureChip(100));
    QSignalSpy status(&host, &PageHost::btnStatusChanged);
    QSignalSpy changed(&host, &PageHost::editItemChanged);
    const QMap<int, EditItem*> items = host.editItems();
    // Length B lives in the hidden tab B: out of range there does not matter.
    items.value(4353)->setText(QStringLiteral("99"));
    QCOMPARE(host.assembleConfig().valid, quint8(1));
    QVERIFY(findPushButton(host, QStringLiteral("Export"))->isEnabled());
    // Level is in the stacked group.
    items.value(258)->setText(QStringLiteral("99"));
    QCOMPARE(host.assembleConfig().valid, quint8(0));
    QVERIFY(!findPushButton(host, QStringLiteral("Export"))->isEnabled());
    // An invalid page sends status 0 and disables Export.
    QCOMPARE(status.last().first().toInt(), 0);
    QVERIFY(changed.count() >= 2);
    // A disabled item is neither converted nor checked.
    items.value(258)->setEnabled(false);
    QCOMPARE(host.assembleConfig().valid, quint8(1));
}

void TstPageHost::assemblyWhileHostDisabled()
{
    PageHost host(fixtureChip(100));
    // Level is made invalid before the host is disabled.
    host.editItems().value(258)->setText(QStringLiteral("99"));
    // Operations disable the host; an assembly meanwhile (register tools) must still see the items.
    host.setEnabled(false);
    QCOMPARE(host.assembleConfig().valid, quint8(0));
    // Five active items: Length B in the hidden tab is left out, as in editValuesAndActiveItems.
    QCOMPARE(host.activeEditItems().size(), 5);
}

void TstPageHost::buttonStates_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Reports>("reports");
    QTest::addColumn<QString>("enabled");
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<bool>("exportEnabled");

    // Each report is a pair of flag and mask. Traced through the rows: (false, 1) is a link drop,
    // (false, 0) marks the page invalid and (true, 0) valid again. The status is the mask plus
    // 0x01 while the page is valid, so 0x06 gives 0x07. The mask bits 0x02, 0x04, 0x08 and 0x10
    // enable Set, Start, Burn and Download.
    QTest::newRow("set and start") << 100 << true << Reports{{true, 0x06}} << "Set Start" << QList<int>{0x07}
                                   << true;
    QTest::newRow("then invalid") << 100 << true << Reports{{true, 0x06}, {false, 0}} << ""
                                  << QList<int>{0x07, 0x00} << false;
    QTest::newRow("no operation bit") << 100 << true << Reports{{true, 1}} << "" << QList<int>{0x01} << true;
    QTest::newRow("every bit") << 100 << true << Reports{{true, 0x1E}} << "Set Start Burn Download"
                               << QList<int>{0x1F} << true;
    QTest::newRow("link dropped") << 100 << true << Reports{{true, 0x1E}, {false, 1}} << ""
                                  << QList<int>{0x1F, 0x01} << true;
    QTest::newRow("invalid, then link")
        << 100 << false << Reports{{true, 0x1E}} << "" << QList<int>{0x00} << false;
    QTest::newRow("valid again") << 100 << false << Reports{{true, 0x1E}, {true, 0}}
                                 << "Set Start Burn Download" << QList<int>{0x00, 0x1F} << true;
    QTest::newRow("validity report keeps the mask")
        << 100 << true << Reports{{true, 0x0A}, {false, 0}, {true, 0}} << "Set Burn"
        << QList<int>{0x0B, 0x00, 0x0B} << true;
    // A new mask without a disconnect leaves earlier buttons on (the link never does that).
    QTest::newRow("shrinking mask") << 100 << true << Reports{{true, 0x1E}, {true, 0x02}}
                                    << "Set Start Burn Download" << QList<int>{0x1F, 0x03} << true;
    // Chip 101 has only Export and Set, so the other three show "-".
    QTest::newRow("only export and set")
        << 101 << true << Reports{{true, 0x1E}} << "Set - - -" << QList<int>{0x1F} << true;
    QTest::newRow("only set, dropped")
        << 101 << true << Reports{{true, 0x1E}, {false, 1}} << "- - -" << QList<int>{0x1F, 0x01} << true;
}

void TstPageHost::buttonStates()
{
    QFETCH(int, cid);
    QFETCH(bool, valid);
    QFETCH(Reports, reports);
    QFETCH(QString, enabled);
    QFETCH(QList<int>, statuses);
    QFETCH(bool, exportEnabled);

    PageHost host(fixtureChip(cid));
    // The link report that follows the host's own disconnect.
    host.onBtnStatusChanged(false, 1);
    if (!valid)
        host.editItems().value(cid == 100 ? 258 : 257)->setText(QStringLiteral("99"));
    // Dashes for absent buttons are stripped, so chip 101 also compares as empty.
    QCOMPARE(enabledOperations(host).remove(QLatin1Char('-')).trimmed(), QString());

    ChipWidget* page = host.findChild<ChipWidget*>();
    QStringList order;
    QList<int> hostStatuses;
    QList<int> pageStatuses;
    connect(page, &ChipWidget::btnStatusChanged, this, [&](int s) {
        order.append("page");
        pageStatuses.append(s);
    });
    connect(&host, &PageHost::btnStatusChanged, this, [&](int s) {
        order.append("host");
        hostStatuses.append(s);
    });
    for (const auto& report : reports)
        host.onBtnStatusChanged(report.first, report.second);

    QCOMPARE(enabledOperations(host), enabled);
    QCOMPARE(hostStatuses, statuses);
    QCOMPARE(pageStatuses, statuses);
    // The page relays the status before the host emits its own.
    QCOMPARE(order.first(), QStringLiteral("page"));
    QCOMPARE(findPushButton(host, QStringLiteral("Export"))->isEnabled(), exportEnabled);
}

void TstPageHost::tabSlots()
{
    PageHost host(fixtureChip(100));
    QTabWidget* tabs = host.findChild<QTabWidget*>();
    const QMap<int, EditItem*> items = host.editItems();
    QSignalSpy replayB(items.value(4353), &EditItem::editChanged);
    QSignalSpy replayA(items.value(4097), &EditItem::editChanged);

    // Option 1 of the selector shows only tab B. Its items are replayed through the pipeline, and
    // tab A's are not.
    items.value(257)->setCurrentIndex(1);
    QCOMPARE(tabTexts(host), QStringList{" TabB "});
    QVERIFY(replayB.count() >= 1); // the new tab's items run through the pipeline again
    QCOMPARE(replayA.count(), 0);
    // Items of hidden tabs are left out of the active set.
    QCOMPARE(host.activeEditItems().keys(), (QList<int>{257, 258, 513, 4353}));

    items.value(257)->setCurrentIndex(0);
    QCOMPARE(tabTexts(host), (QStringList{" TabA ", " TabC "}));

    // With tabs A and C shown, id 18 selects the second tab and 16 the first; 99 matches no tab
    // and keeps the selection.
    host.onTabIndexActived(18);
    QCOMPARE(tabs->currentIndex(), 1);
    host.onTabIndexActived(99);
    QCOMPARE(tabs->currentIndex(), 1);
    host.onTabIndexActived(16);
    QCOMPARE(tabs->currentIndex(), 0);

    // Replacing 18 by 17 puts TabB where TabC stood and selects it. With the unknown id 99 the
    // tabs stay as they are, and the tab for 16 is selected.
    host.onTabIndexReplaced(17, 18);
    QCOMPARE(tabTexts(host), (QStringList{" TabA ", " TabB "}));
    QCOMPARE(tabs->currentIndex(), 1);
    host.onTabIndexReplaced(99, 16);
    QCOMPARE(tabTexts(host), (QStringList{" TabA ", " TabB "}));
    QCOMPARE(tabs->currentIndex(), 0);
    // Tab B is shown now: its item counts in the assembly.
    items.value(4353)->setText(QStringLiteral("99"));
    QCOMPARE(host.assembleConfig().valid, quint8(0));
}

// The plain page converts nothing and names each item it was asked to convert in the debug output:
// the lines for Level (0x0102, always on the page) count the assemblies, those the constructor
// made included.
int assemblyCount(const QSignalSpy& printed)
{
    // The bool from the test counts as 0 or 1; only lines carrying both markers count.
    int count = 0;
    for (const QList<QVariant>& args : printed) {
        const QString text = args.at(0).toString();
        count += text.contains(QLatin1String("::editItem2RegData]")) &&
                 text.contains(QLatin1String("[Eid:0x0102]"));
    }
    return count;
}

void TstPageHost::oneAssemblyPerOpenAndChange()
{
    QSignalSpy printed(PrintWidget::instance(), &PrintWidget::printed);
    const auto assemblies = [&printed] { return assemblyCount(printed); };
    PageHost host(fixtureChip(100));
    // The selector's replay showed tabs A and C and replayed their items: still one assembly.
    QCOMPARE(tabTexts(host), (QStringList{" TabA ", " TabC "}));
    // Construction, the selector's replay included, gives one assembly.
    QCOMPARE(assemblies(), 1);

    QSignalSpy changed(&host, &PageHost::editItemChanged);
    const QMap<int, EditItem*> items = host.editItems();
    QSignalSpy replayB(items.value(4353), &EditItem::editChanged);
    // A selector change replays tab B's item once, yet gives one editItemChanged and one more
    // assembly.
    items.value(257)->setCurrentIndex(1);
    QCOMPARE(replayB.count(), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(assemblies(), 2);
    // A plain item change adds exactly one of each.
    items.value(258)->setText(QStringLiteral("6"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(assemblies(), 3);
}

// Presets stored anew (Reg Default Param): one assembly with them, and the CRC label, buttons and the
// main window's real-time view (editItemChanged) show the new image at once.
void TstPageHost::storedPresetsShowAtOnce()
{
    PageHost host(fixtureChip(100));
    const auto crcShown = [&host](const QMap<quint8, quint8>& preset) {
        const QString text = QString::asprintf(" CRC : 0x%04X", crcOf(preset.values()));
        const QList<QLabel*> labels = host.findChildren<QLabel*>();
        return std::any_of(labels.cbegin(), labels.cend(), [&text](QLabel* l) { return l->text() == text; });
    };
    QVERIFY(crcShown(kPreset));
    QMap<quint8, quint8> stored = kPreset;
    stored[0x10] = 0x5A;
    const auto storeValue = [this](int value) {
        return fixture.folder.runSql(
            QStringLiteral("UPDATE \"paramTable\" SET \"value\" = %1 WHERE \"cid\" = 100 "
                           "AND \"groups\" = 1 AND \"addr\" = 16;")
                .arg(value));
    };
    // Address 16 is 0x10, the preset entry changed to 0x5A above.
    QVERIFY(storeValue(0x5A));
    QSignalSpy printed(PrintWidget::instance(), &PrintWidget::printed);
    QSignalSpy changed(&host, &PageHost::editItemChanged);
    host.rereadPresets();
    // The label is read right after the reread, with no event loop in between.
    const bool shown = crcShown(stored);
    // The stored value is restored before the checks, so a failed check still leaves the table as
    // it was.
    QVERIFY(storeValue(kPreset.value(0x10)));
    QVERIFY(shown);
    QCOMPARE(assemblyCount(printed), 1);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(host.assembleConfig().regs.value(0x10), quint8(0x5A));
}

void TstPageHost::editValuesAndActiveItems()
{
    PageHost host(fixtureChip(100));
    QCOMPARE(host.editItems().keys(), (QList<int>{257, 258, 513, 4097, 4353, 4609}));
    QCOMPARE(host.activeEditItems().keys(), (QList<int>{257, 258, 513, 4097, 4609}));
    QSignalSpy changed(&host, &PageHost::editItemChanged);
    // The unknown id 9999 is ignored; each of the two applied values gives one editItemChanged.
    host.setEditValues({{258, "7"}, {4097, "60"}, {9999, "1"}});
    QCOMPARE(host.editItems().value(258)->text(), QStringLiteral("7"));
    QCOMPARE(host.editItems().value(4097)->text(), QStringLiteral("60"));
    QCOMPARE(changed.count(), 2);
    QCOMPARE(host.chipInfo().name, QStringLiteral("ZX100"));
}

void TstPageHost::closedOnDestruction()
{
    auto* host = new PageHost(fixtureChip(100));
    // The spy must exist before the delete; closed is emitted during destruction.
    QSignalSpy closed(host, &PageHost::closed);
    delete host;
    QCOMPARE(closed.count(), 1);
}

void TstPageHost::setPressed_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("box");

    // Code 0 succeeds with no box. Codes 1, 4 and 5 fail, each with its own warning text.
    QTest::newRow("success") << 0 << true << "";
    QTest::newRow("code 1") << 1 << false << QString("Set" + kFailed);
    QTest::newRow("code 4") << 4 << false << "Not connected to the chip!";
    QTest::newRow("code 5") << 5 << false << "Has been burned, do you want to continue?";
}

void TstPageHost::setPressed()
{
    QFETCH(int, code);
    QFETCH(bool, ok);
    QFETCH(QString, box);

    auto host = connectedHost();
    QVERIFY(host);
    if (code)
        fixture.board->setReplyCode(9, code);
    ModalAnswerer answerer;
    QList<bool> finished;
    int boxesAtFinish = -1;
    // boxesAtFinish records how many boxes had appeared when the finish signal came.
    connect(host.get(), &PageHost::setBtnClickedFinished, this, [&](int operation, bool result) {
        QCOMPARE(operation, 2);
        finished.append(result);
        boxesAtFinish = answerer.seen().size();
    });
    // The request is taken up while the host is disabled (heard here within the exchange's wait).
    bool disabledDuring = false;
    // Connected only for the click, because the lambda captures locals of this test.
    const QMetaObject::Connection probe = connect(SerialManager::instance(), &SerialManager::requestTaken,
                                                  this, [&]() { disabledDuring = !host->isEnabled(); });
    const int before = fixture.board->frameCount();
    QTest::mouseClick(findPushButton(*host, QStringLiteral("Set")), Qt::LeftButton);
    disconnect(probe);

    QCOMPARE(finished, QList<bool>{ok});
    QCOMPARE(boxesAtFinish, 0); // the finish signal comes before the warning
    QVERIFY(disabledDuring);
    QVERIFY(host->isEnabled());
    // Exactly one image frame per press, whatever the reply code.
    QCOMPARE(framesSince(*fixture.board, before), QStringList{setFrame(2, crcOf(kPreset.values()))});
    if (box.isEmpty()) {
        QVERIFY(answerer.seen().isEmpty());
    } else {
        QCOMPARE(answerer.seen().size(), 1);
        QCOMPARE(answerer.seen().first().title, QStringLiteral("Tips"));
        QCOMPARE(answerer.seen().first().text, box);
        QCOMPARE(answerer.seen().first().buttons, QStringList{"OK"});
        QCOMPARE(answerer.seen().first().icon, int(QMessageBox::Warning));
    }
}

void TstPageHost::startAndBurnPressed()
{
    auto host = connectedHost();
    QVERIFY(host);
    const quint16 crc = crcOf(kPreset.values());

    ModalAnswerer answerer;
    int before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Start"))->click();
    // Start sends one fixed frame that carries no image.
    QCOMPARE(framesSince(*fixture.board, before), QStringList{"2|7:64 3:01 9:04 4:01"});
    QVERIFY(answerer.seen().isEmpty());

    // With reply code 1, Start fails and shows the generic failure box.
    fixture.board->setReplyCode(4, 1);
    findPushButton(*host, QStringLiteral("Start"))->click();
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().last().text, QString("Start" + kFailed));
    fixture.board->clearReplyCodes();

    before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Burn"))->click();
    // Burn sends the image with operation 8, then "2|8:01".
    QCOMPARE(framesSince(*fixture.board, before), (QStringList{setFrame(8, crc), "2|8:01"}));
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Burning Successful"));
    QCOMPARE(answerer.seen().last().icon, int(QMessageBox::Information));
    QCOMPARE(answerer.seen().last().title, QStringLiteral("Tips"));

    // With code 5 on the image, nothing follows it: one frame, then the warning question.
    fixture.board->setReplyCode(9, 5);
    before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Burn"))->click();
    QCOMPARE(framesSince(*fixture.board, before).size(), 1);
    QCOMPARE(answerer.seen().size(), 3);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Has been burned, do you want to continue?"));
    QCOMPARE(answerer.seen().last().icon, int(QMessageBox::Warning));
}

void TstPageHost::downloadPressed()
{
    auto host = connectedHost();
    QVERIFY(host);
    const quint16 crc = crcOf(kPreset.values());
    // Unlike setFrame, the CRC here is always padded to four hex digits.
    QString data = QStringLiteral("2|7:64 3:02 9:10 5:%1").arg(crc, 4, 16, QLatin1Char('0'));
    for (auto it = kPreset.cbegin(); it != kPreset.cend(); ++it)
        data += QString::asprintf(" %x:%02x", 0x1000 + it.key(), it.value());

    ModalAnswerer answerer;
    int before = fixture.board->frameCount();
    findPushButton(*host, QStringLiteral("Download"))->click();
    QCOMPARE(framesSince(*fixture.board, before), (QStringList{data, "2|8:03"}));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Download Successful"));

    // A failure is reported by the burner alone.
    fixture.board->setReplyCode(8, 4);
    findPushButton(*host, QStringLiteral("Download"))->click();
    QCOMPARE(answerer.seen().size(), 2);
    QCOMPARE(answerer.seen().last().text, QStringLiteral("Not connected to the chip!"));
    QVERIFY(host->isEnabled());
}

void TstPageHost::customDownloadThroughShownDialog()
{
    auto host = connectedHost();
    QVERIFY(host);
    // The header is written from the current assembly, and the prompter hands its path to the
    // dialog's Load.
    const QString path = fixture.folder.filePath(QStringLiteral("custom.h"));
    ExportConfigDialog exporter;
    QVERIFY(exporter.writeHeaderFile(path, host->assembleConfig()));
    ScriptedPrompter prompter;
    prompter.path = path;
    UiPrompter::setInstance(&prompter);

    // The user loads the header and presses the dialog's button while the host is disabled.
    bool clicked = false;
    // customDownload blocks in the modal dialog, so a 5 ms timer finds the dialog and clicks Load,
    // then Download, once only.
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, this, [&]() {
        auto* dialog = qobject_cast<BurnerDialog*>(QApplication::activeModalWidget());
        if (!dialog || clicked)
            return;
        clicked = true;
        QTest::mouseClick(findPushButton(*dialog, QStringLiteral("Load")), Qt::LeftButton);
        QTest::mouseClick(findPushButton(*dialog, QStringLiteral("Download")), Qt::LeftButton);
    });
    poll.start();
    ModalAnswerer answerer;
    const int before = fixture.board->frameCount();
    host->customDownload();
    // The prompter is a local, so the global instance is reset right after use.
    UiPrompter::setInstance(nullptr);

    QVERIFY(clicked);
    const QStringList frames = framesSince(*fixture.board, before);
    QCOMPARE(frames.size(), 2);
    // Only the prefix of the image frame is compared.
    QVERIFY(frames.first().startsWith(QLatin1String("2|7:64 3:02 9:10 5:")));
    QCOMPARE(frames.last(), QStringLiteral("2|8:03"));
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QStringLiteral("Custom Download Successful"));
}

void TstPageHost::silentBoardGivesGenericMessage()
{
    auto host = connectedHost();
    QVERIFY(host);
    // The board ignores every frame from the current count on.
    fixture.board->setSilentFrom(fixture.board->frameCount());
    ModalAnswerer answerer;
    QSignalSpy finished(host.get(), &PageHost::setBtnClickedFinished);
    // The product's three tries of 3000 ms: the one slow case of this suite.
    findPushButton(*host, QStringLiteral("Set"))->click();
    fixture.board->setSilentFrom(-1);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().at(1).toBool(), false);
    QCOMPARE(answerer.seen().size(), 1);
    QCOMPARE(answerer.seen().first().text, QString("Set" + kFailed));
}

void TstPageHost::linkDropDisablesButtons()
{
    auto host = connectedHost();
    QVERIFY(host);
    QCOMPARE(enabledOperations(*host), QStringLiteral("Set Start Burn Download"));
    SerialManager::instance()->disconnectPort();
    // QTRY_COMPARE retries until the link drop has reached the buttons. Export needs no link and
    // stays enabled.
    QTRY_COMPARE(enabledOperations(*host), QString());
    QVERIFY(findPushButton(*host, QStringLiteral("Export"))->isEnabled());
}

QTEST_MAIN(TstPageHost)
#include "tst_pagehost.moc"
