/*
 * Tests DbManager against a SQLite database that is built once from an SQL fixture and copied
 * afresh before each test, inside a TestAppFolder with file logging switched on. Finders are run
 * by name from a data table, and their records are flattened to '|'-joined strings so that each
 * expected result reads as a plain list. Writers are checked by taking a snapshot of a table over
 * a separate connection before and after a call made to fail, which shows the call kept no rows,
 * and by reading the log line each failure leaves. Further tests cover connection names per object
 * and per thread, a missing or unopenable file, the schema check, and folder names with URI
 * characters.
 */
#include "appfolder.h"
#include "dbmanager.h"
#include "testappfolder.h"
#include "warningrecorder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Fields are joined with '|', so an empty field shows as two adjacent bars; "7|2|1|Power||x" has
// an empty tabText.
QString join(const QStringList& fields)
{
    return fields.join(QLatin1Char('|'));
}

// Documents are gathered as key=value and sorted, so the string does not depend on the container's
// iteration order; chip 7 ends with Datasheet=zx7.pdf,Manual=zx7-manual.pdf.
QString row(const S_ChipsTable& r)
{
    QStringList docs;
    for (auto it = r.documents.cbegin(); it != r.documents.cend(); ++it)
        docs << it.key() + QLatin1Char('=') + it.value();
    docs.sort();
    return join({QString::number(r.cid), QString::number(r.kind), r.name, r.function, r.band, r.modulation,
                 r.dataRate, r.package, QString::number(r.flags), QString::number(r.c10), r.remark,
                 docs.join(QLatin1Char(','))});
}

QString row(const S_GroupTable& r)
{
    return join(
        {QString::number(r.cid), QString::number(r.gid), QString::number(r.type), r.title, r.tabText, r.c5});
}

// Both item record types are passed here as S_ItemText, so their shared columns (enable, name,
// min, max, value, unit, remark) print in one order after each type's own key fields.
QStringList textColumns(const S_ItemText& r)
{
    return {QString::number(r.enable), r.name, r.min, r.max, r.value, r.unit, r.remark};
}

// Six key fields come first, then the text columns; "7|2|4098|61440|1|0|0|Freq|08|0A|09|MHz|r" is
// cid 7, gid 2, eid 4098, oid 61440, row 1, column 0, then enable 0 and the texts.
QString row(const S_ItemsTable& r)
{
    return join(QStringList{QString::number(r.cid), QString::number(r.gid), QString::number(r.eid),
                            QString::number(r.oid), QString::number(r.row), QString::number(r.column)} +
                textColumns(r));
}

QString row(const S_OptionTable& r)
{
    return join({QString::number(r.oid), QString::number(r.value), r.text, r.pattern});
}

QString row(const S_TabLinkTable& r)
{
    return join({QString::number(r.cid), QString::number(r.c1), QString::number(r.eid),
                 QString::number(r.index), QString::number(r.gid), r.remark});
}

QString row(const S_ItemsLinkTable& r)
{
    return join(QStringList{QString::number(r.cid), QString::number(r.c1), QString::number(r.activeEid),
                            QString::number(r.index), QString::number(r.eid), QString::number(r.oid)} +
                textColumns(r));
}

QString row(const S_RegisterTable& r)
{
    return join({QString::number(r.cid), QString::number(r.rid), QString::number(r.addr),
                 QString::number(r.value), r.remark});
}

QString row(const S_ParamTable& r)
{
    return join({QString::number(r.cid), QString::number(r.groups), QString::number(r.key),
                 QString::number(r.addr), QString::number(r.value), r.remark});
}

QString row(const S_TestTable& r)
{
    return join({QString::number(r.cid), QString::number(r.eid), QString::number(r.enable),
                 QString::number(r.data), r.dataString, r.remark});
}

QString row(const S_ConfigTable& r)
{
    return join({r.type, r.name, r.c1, r.c2, r.c3, r.c4, r.c5, r.remark});
}

QString row(const S_NetworkTable& r)
{
    return join({r.idn, r.ip, QString::number(r.port), r.remark});
}

QString row(const S_UsbTable& r)
{
    return join(
        {r.deviceName, r.interfaceType, r.vendorId, r.productId, r.serialNumber, r.deviceType, r.remark});
}

// Overload resolution picks the row() for T, so one template serves every record type.
template <typename T> QStringList rows(const QVector<T>& v)
{
    QStringList out;
    for (const T& r : v)
        out << row(r);
    return out;
}

// Runs one find method by name; the arguments come from the data table.
bool runFind(DbManager& db, const QString& call, const QVariantList& a, QStringList& out)
{
    // Each branch reads its arguments from a by position and type, so a data row's QVariantList
    // must follow the finder's parameter order; the records found are flattened with rows().
    if (call == QLatin1String("chips")) {
        QVector<S_ChipsTable> v;
        const bool ok = db.findChipsTable(v, a.at(0).toInt(), a.at(1).toString());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("group")) {
        QVector<S_GroupTable> v;
        const bool ok = db.findGroupTable(v, a.at(0).toInt(), a.at(1).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("items")) {
        QVector<S_ItemsTable> v;
        const bool ok = db.findItemsTable(v, a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("option")) {
        QVector<S_OptionTable> v;
        const bool ok = db.findOptionTable(v, a.at(0).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("tabLink")) {
        QVector<S_TabLinkTable> v;
        const bool ok = db.findTabLinkTable(v, a.at(0).toInt(), a.at(1).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("itemsLink")) {
        QVector<S_ItemsLinkTable> v;
        const bool ok = db.findItemsLinkTable(v, a.at(0).toInt(), a.at(1).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("reg")) {
        QVector<S_RegisterTable> v;
        const bool ok = db.findRegTable(v, a.at(0).toInt(), a.at(1).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("param")) {
        QVector<S_ParamTable> v;
        const bool ok =
            db.findParamTable(v, a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("test")) {
        QVector<S_TestTable> v;
        const bool ok = db.findTestTable(v, a.at(0).toInt(), a.at(1).toInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("config")) {
        QVector<S_ConfigTable> v;
        const bool ok = db.findConfigTable(v, a.at(0).toString());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("network")) {
        QVector<S_NetworkTable> v;
        const bool ok = db.findNetworkTable(v, a.at(0).toUInt());
        out = rows(v);
        return ok;
    }
    if (call == QLatin1String("usb")) {
        QVector<S_UsbTable> v;
        const bool ok = db.findUsbTable(v, a.at(0).toUInt());
        out = rows(v);
        return ok;
    }
    // findConfigFlag and findMapTable(key) return a value rather than a status, so these branches
    // report success and put the value itself in out.
    if (call == QLatin1String("flag")) {
        out = QStringList{db.findConfigFlag(a.at(0).toUInt()) ? QStringLiteral("on") : QStringLiteral("off")};
        return true;
    }
    if (call == QLatin1String("mapKey")) {
        const QString v = db.findMapTable(a.at(0).toString());
        // A null QString means no row was found; "<null>" keeps that case apart from a stored
        // empty text.
        out = QStringList{v.isNull() ? QStringLiteral("<null>") : v};
        return true;
    }
    if (call == QLatin1String("mapGroup")) {
        QHash<QString, QString> h;
        const bool ok = db.findMapTable(h, a.at(0).toString());
        for (auto it = h.cbegin(); it != h.cend(); ++it)
            out << it.key() + QLatin1Char('=') + it.value();
        // QHash order is unspecified, so the pairs are sorted before the comparison.
        out.sort();
        return ok;
    }
    if (call == QLatin1String("listNames")) {
        const bool ok = db.findListNameTable(out, a.at(0).toInt());
        return ok;
    }
    if (call == QLatin1String("list")) {
        QMap<int, QString> m;
        const bool ok = db.findListTable(m, a.at(0).toInt(), a.at(1).toString());
        // QMap iterates in ascending key order, so this list needs no sort.
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            out << QString::number(it.key()) + QLatin1Char('=') + it.value();
        return ok;
    }
    // A call name in the data table that matches no branch ends the run here.
    qFatal("unknown call %s", qPrintable(call));
    return false;
}

// The table's rows in storage order, read over a connection of the test's own.
QStringList tableRows(const QString& path, const QString& table)
{
    QStringList out;
    {
        // A connection named "check", separate from DbManager's own, reads the file as it is on
        // disk. The inner scope destroys db and q before removeDatabase, which Qt needs in order
        // to release the connection without a warning.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(path);
        if (!db.open())
            return {QStringLiteral("<cannot open>")};
        QSqlQuery q(db);
        // ORDER BY rowid lists rows in the order they were stored, so a comparison also catches
        // reordering, and listTableWriters can skip rows by count.
        if (!q.exec(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(table)))
            return {QStringLiteral("<query failed>")};
        while (q.next()) {
            QStringList fields;
            // Every column is turned to text and joined, so a NULL and an empty text both appear
            // as nothing between bars.
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            out << join(fields);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return out;
}

using Writer = std::function<bool(DbManager&)>;

} // namespace

// Registering Writer lets a std::function serve as a column of the data table.
Q_DECLARE_METATYPE(Writer)

class TestDbManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void finds_data();
    void finds();
    void findsAppend();
    void integerColumnHoldingText();
    void documentLookupFailure();

    void writersKeepRows_data();
    void writersKeepRows();
    void writerAfterFailure();
    void commitFailure();

    void paramDeleteAndAdd();
    void testTableWriters();
    void configFlagRoundTrip();
    void networkRoundTrip();
    void usbRoundTrip();
    void mapTableWriters();
    void listTableWriters();

    void connectionPerObject();
    void connectionPerThread();
    void missingDatabaseFile();
    void schemaTables_data();
    void schemaTables();
    void folderNameWithUriCharacters();
    void unopenableDatabase();

private:
    QStringList logLines() const;
    QString logPath() const { return folder->filePath(QStringLiteral("log/debugLog.txt")); }
    QString templatePath() const { return folder->filePath(QStringLiteral("fixture.db")); }

    // One folder serves the whole test case; init replaces only the database file and the log
    // inside it.
    std::unique_ptr<TestAppFolder> folder;
};

void TestDbManager::initTestCase()
{
    // Failure lines are only written while the administrator's debug/file switch is on, and the
    // settings are read once per process: set them up before anything asks for them.
    folder = std::make_unique<TestAppFolder>();
    QVERIFY(folder->isValid());
    QVERIFY(folder->enableFileLog(QStringLiteral("tester"), QStringLiteral("246810")));

    // The fixture SQL builds the database once; the copy at templatePath is what init restores
    // before each test.
    QFile fixture(sourceFilePath(QStringLiteral("tests/support/fixtures/dbmanager.sql")));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    QVERIFY(folder->buildDatabase({QString::fromUtf8(fixture.readAll())}));
    QVERIFY(QFile::copy(folder->databasePath(), templatePath()));
}

void TestDbManager::init()
{
    // Every test starts from a fresh copy of the fixture database.
    QFile::remove(folder->databasePath());
    // QFile::copy does not overwrite an existing file, hence the remove before it.
    QVERIFY(QFile::copy(templatePath(), folder->databasePath()));
    // The copy is made owner read-write so that writers can change it whatever permissions the
    // template carries.
    QFile::setPermissions(folder->databasePath(), QFile::ReadOwner | QFile::WriteOwner);
    // Removing the log lets each test count only the lines it caused.
    QFile::remove(logPath());
}

QStringList TestDbManager::logLines() const
{
    QFile file(logPath());
    // No log file means no failure was written, which reads as an empty list.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Empty parts are skipped, so a trailing newline does not add an empty line.
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The columns are the finder's name for runFind, its arguments in parameter order, and the records
// expected, in order.
void TestDbManager::finds_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QStringList>("expected");

    // Chip 3's flags print 16 and its documents field is empty; chip 9's flags print 0 because its
    // stored text is not a number, as integerColumnHoldingText checks.
    const QString chip3 = QStringLiteral("3|2|ZX'300|Tx|868M|OOK|10k|SOP8|16|0|quote|");
    const QString chip7 = QStringLiteral(
        "7|1|ZX7001|TRx|433M|FSK|100k|QFN20|3|11|seven|Datasheet=zx7.pdf,Manual=zx7-manual.pdf");
    const QString chip9 = QStringLiteral("9|1|ZX9009|TRx|2.4G|GFSK|1M|QFN32|0|0||Errata=zx9-errata.pdf");

    // Only chips whose flag column is 1 are listed, as the query logged in missingDatabaseFile
    // shows; cid 5 is not among them, either here or in the by-cid row below.
    QTest::newRow("chips: list sorted by cid, flag 0 hidden")
        << "chips" << QVariantList{-1, QString()} << QStringList{chip3, chip7, chip9};
    QTest::newRow("chips: by cid") << "chips" << QVariantList{7, QString()} << QStringList{chip7};
    QTest::newRow("chips: hidden cid") << "chips" << QVariantList{5, QString()} << QStringList{};
    // A name holding a quote matches exactly, and a name shaped like an SQL condition matches no
    // row, so the name is compared as a value rather than pasted into the statement.
    QTest::newRow("chips: part number with a quote")
        << "chips" << QVariantList{-1, QStringLiteral("ZX'300")} << QStringList{chip3};
    QTest::newRow("chips: unknown part number")
        << "chips" << QVariantList{-1, QStringLiteral("ZX' OR '1'='1")} << QStringList{};
    // Both conditions apply together: cid 7 with chip 9's name gives nothing.
    QTest::newRow("chips: cid and name disagree")
        << "chips" << QVariantList{7, QStringLiteral("ZX9009")} << QStringList{};

    QTest::newRow("group: chip, any page")
        << "group" << QVariantList{7, -1} << QStringList{"7|2|1|Power||x", "7|1|3|Radio|RF|"};
    QTest::newRow("group: chip and page 1")
        << "group" << QVariantList{7, 1} << QStringList{"7|1|3|Radio|RF|"};
    QTest::newRow("group: any chip, page 0")
        << "group" << QVariantList{-1, 0} << QStringList{"7|2|1|Power||x", "3|1|2|Beside||"};

    // These are the three shown items of chip 7: gain belongs to group 1, mode and freq to group
    // 2, and item 4100 of group 2 is hidden.
    const QString mode = QStringLiteral("7|2|4097|1|0|0|1|Mode|||0||");
    const QString freq = QStringLiteral("7|2|4098|61440|1|0|0|Freq|08|0A|09|MHz|r");
    const QString gain = QStringLiteral("7|1|4099|0|0|0|1|Gain||||dB|");
    QTest::newRow("items: chip and group") << "items" << QVariantList{7, 2, -1} << QStringList{mode, freq};
    QTest::newRow("items: chip and eid") << "items" << QVariantList{7, -1, 4097} << QStringList{mode};
    QTest::newRow("items: whole chip") << "items" << QVariantList{7, -1, -1} << QStringList{mode, freq, gain};
    // With cid -1, an eid matches in every chip; chip 7's row comes before chip 3's, so results
    // are not sorted by cid.
    QTest::newRow("items: eid across chips")
        << "items" << QVariantList{-1, -1, 4097} << QStringList{mode, "3|1|4097|0|0|0|1|Other|||||"};
    QTest::newRow("items: hidden item") << "items" << QVariantList{7, 2, 4100} << QStringList{};

    // -1 is the only wildcard for oid, and 0 selects list 0 alone. Rows come in storage order, so
    // Low comes before zero.
    QTest::newRow("option: -1 gives all")
        << "option" << QVariantList{-1}
        << QStringList{"1|0|Low|", "0|0|zero|", "1|0|High|", "61440|16||^[0-9A-F]{1,2}$"};
    QTest::newRow("option: 0 gives only list 0") << "option" << QVariantList{0} << QStringList{"0|0|zero|"};
    QTest::newRow("option: list in row order")
        << "option" << QVariantList{1} << QStringList{"1|0|Low|", "1|0|High|"};
    QTest::newRow("option: unknown list") << "option" << QVariantList{2} << QStringList{};

    QTest::newRow("tabLink: chip") << "tabLink" << QVariantList{7, -1}
                                   << QStringList{"7|0|4097|0|1|a", "7|0|4097|1|2|b", "7|0|4098|0|3|"};
    QTest::newRow("tabLink: chip and selector")
        << "tabLink" << QVariantList{7, 4097} << QStringList{"7|0|4097|0|1|a", "7|0|4097|1|2|b"};
    QTest::newRow("itemsLink: chip and source")
        << "itemsLink" << QVariantList{7, 4097} << QStringList{"7|0|4097|1|4098|61440|2|Freq2|1|9|5|kHz|"};
    QTest::newRow("itemsLink: any chip, source")
        << "itemsLink" << QVariantList{-1, 4097}
        << QStringList{"7|0|4097|1|4098|61440|2|Freq2|1|9|5|kHz|", "3|0|4097|0|4097|1|1||||||"};
    QTest::newRow("reg: chip") << "reg" << QVariantList{7, -1} << QStringList{"7|1|0|18|r0", "7|2|256|52|r1"};
    QTest::newRow("reg: chip and rid") << "reg" << QVariantList{7, 2} << QStringList{"7|2|256|52|r1"};

    // For param, 255 stands for any key or address, while cid -1 means any chip; (7, 1, 255, 16)
    // thus returns both rows of group 1 at address 16, keys 0 and 1.
    QTest::newRow("param: group index of a chip")
        << "param" << QVariantList{7, 0, 255, 255}
        << QStringList{"7|0|0|1|0|Defaults", "7|0|0|2|1|Power table"};
    QTest::newRow("param: one preset")
        << "param" << QVariantList{7, 1, 0, 255} << QStringList{"7|1|0|16|170|", "7|1|0|17|187|"};
    QTest::newRow("param: one address of a group")
        << "param" << QVariantList{7, 1, 255, 16} << QStringList{"7|1|0|16|170|", "7|1|1|16|204|"};
    QTest::newRow("param: signed key")
        << "param" << QVariantList{7, 2, -5, 255} << QStringList{"7|2|-5|16|1|"};
    // groups has no wildcard: -1 matches a row stored with groups -1.
    QTest::newRow("param: groups -1 is a value, not any")
        << "param" << QVariantList{7, -1, 255, 255} << QStringList{"7|-1|0|16|2|minus"};
    QTest::newRow("param: group index of every chip")
        << "param" << QVariantList{-1, 0, 255, 255}
        << QStringList{"7|0|0|1|0|Defaults", "7|0|0|2|1|Power table", "3|0|0|1|0|Other chip"};

    QTest::newRow("test: chip") << "test" << QVariantList{7, -1}
                                << QStringList{"7|64256|1|10|ten|", "7|64257|0|20||x"};
    QTest::newRow("test: eid across chips")
        << "test" << QVariantList{-1, 64256} << QStringList{"7|64256|1|10|ten|", "3|64256|1|30||"};

    QTest::newRow("config: one key") << "config" << QVariantList{QStringLiteral("usb_0005")}
                                     << QStringList{"usb_0005|PSU|USB0|0x1234|0x5678|SN1|INSTR|bench"};
    QTest::newRow("config: empty key matches nothing")
        << "config" << QVariantList{QString()} << QStringList{};
    // Network rows print idn|ip|port|remark; a port stored as letters is read as 0, as in the
    // second row.
    QTest::newRow("network: port parsed, letters give 0")
        << "network" << QVariantList{2u}
        << QStringList{"ACME,SA1|192.168.0.7|5025|lab", "ACME,SA2|0.0.0.0|0|"};
    QTest::newRow("network: kind without rows") << "network" << QVariantList{3u} << QStringList{};
    QTest::newRow("usb: entry") << "usb" << QVariantList{5u}
                                << QStringList{"PSU|USB0|0x1234|0x5678|SN1|INSTR|bench"};
    // Only the text 1 counts as on; 0, a word, an empty text and a missing row all read as off.
    QTest::newRow("flag: 0 is off") << "flag" << QVariantList{1u} << QStringList{"off"};
    QTest::newRow("flag: 1 is on") << "flag" << QVariantList{2u} << QStringList{"on"};
    QTest::newRow("flag: a word is off") << "flag" << QVariantList{3u} << QStringList{"off"};
    QTest::newRow("flag: missing row is off") << "flag" << QVariantList{4u} << QStringList{"off"};
    QTest::newRow("flag: empty text is off") << "flag" << QVariantList{5u} << QStringList{"off"};

    QTest::newRow("mapKey: version") << "mapKey" << QVariantList{QStringLiteral("software_ver")}
                                     << QStringList{"V2.68"};
    // With two rows for one key, the later row is returned.
    QTest::newRow("mapKey: last row wins")
        << "mapKey" << QVariantList{QStringLiteral("twice")} << QStringList{"second"};
    QTest::newRow("mapKey: absent is null")
        << "mapKey" << QVariantList{QStringLiteral("nope")} << QStringList{"<null>"};
    QTest::newRow("mapGroup: later key replaces")
        << "mapGroup" << QVariantList{QStringLiteral("docs7")}
        << QStringList{"Datasheet=zx7.pdf", "Manual=zx7-manual.pdf"};
    // An empty group reads every row of mapTable, document entries and plain keys alike.
    QTest::newRow("mapGroup: empty reads all")
        << "mapGroup" << QVariantList{QString()}
        << QStringList{"Datasheet=zx7.pdf", "Errata=zx9-errata.pdf", "Manual=zx7-manual.pdf",
                       "software_ver=V2.68", "twice=second"};

    // Each name comes once, in the order of its first row.
    QTest::newRow("listNames: distinct in first-row order")
        << "listNames" << QVariantList{7} << QStringList{"beta", "alpha"};
    QTest::newRow("list: one configuration, later eid wins")
        << "list" << QVariantList{7, QStringLiteral("beta")} << QStringList{"4097=0", "4098=0B"};
    // An empty configuration name reads the chip's rows across names; where an eid repeats, the
    // later row's text wins.
    QTest::newRow("list: empty name reads the chip")
        << "list" << QVariantList{7, QString()} << QStringList{"4097=0", "4098=0B"};
    QTest::newRow("list: other chip") << "list" << QVariantList{3, QString()} << QStringList{"4097=2"};
}

void TestDbManager::finds()
{
    QFETCH(QString, call);
    QFETCH(QVariantList, args);
    QFETCH(QStringList, expected);

    DbManager db;
    QStringList got;
    QVERIFY(runFind(db, call, args, got));
    QCOMPARE(got, expected);
    // A successful read writes no log line.
    QCOMPARE(logLines(), QStringList());
}

// Finders append to the vector given rather than clearing it, so two calls for the same chip leave
// two records.
void TestDbManager::findsAppend()
{
    DbManager db;
    QVector<S_OptionTable> options;
    QVERIFY(db.findOptionTable(options, 0));
    QVERIFY(db.findOptionTable(options, 1));
    QCOMPARE(rows(options), (QStringList{"0|0|zero|", "1|0|Low|", "1|0|High|"}));

    QVector<S_ChipsTable> chips;
    QVERIFY(db.findChipsTable(chips, 3, QString()));
    QVERIFY(db.findChipsTable(chips, 3, QString()));
    QCOMPARE(chips.size(), 2);
}

void TestDbManager::integerColumnHoldingText()
{
    // Chip 9 stores 'abc' in flags and item 4099 stores 'x' in column: both read as 0.
    DbManager db;
    QVector<S_ChipsTable> chips;
    QVERIFY(db.findChipsTable(chips, 9, QString()));
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips.first().flags, 0);
    QVector<S_ItemsTable> items;
    QVERIFY(db.findItemsTable(items, 7, -1, 4099));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().column, 0);
}

void TestDbManager::documentLookupFailure()
{
    // Without mapTable the chips are still listed; each document lookup logs its own failure.
    QVERIFY(folder->runSql(QStringLiteral("DROP TABLE \"mapTable\";")));
    DbManager db;
    QVector<S_ChipsTable> chips;
    QVERIFY(db.findChipsTable(chips, -1, QString()));
    QCOMPARE(chips.size(), 3);
    for (const S_ChipsTable& chip : chips)
        QVERIFY(chip.documents.isEmpty());
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 2); // chips 7 and 9 have a document group, chip 3 has none
    for (const QString& line : lines)
        QVERIFY2(
            line.contains(QStringLiteral("DbManager::findMapTable() Exec sql is failed[error:no such table")),
            qPrintable(line));
}

// Each row names a writer call that is expected to fail, the table it writes, the method name and
// the error text its log line must carry. The lists put a good row before the failing one, so an
// unchanged table afterwards shows that rows already inserted were rolled back.
void TestDbManager::writersKeepRows_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("error");

    // Records whose remark is FAIL are the ones expected to fail, with the error "forced failure".
    auto param = [](const QString& remark) { return S_ParamTable{3, 4, 0, 1, 2, remark}; };
    QTest::newRow("addParamTable") << Writer([=](DbManager& db) {
        return db.addParamTable({param("a"), param("FAIL"), param("c")});
    }) << "paramTable"
                                   << "addParamTable"
                                   << "forced failure";
    auto test = [](const QString& remark) {
        return S_TestTable{3, 64300, 1, 5, QStringLiteral("s"), remark};
    };
    QTest::newRow("addTestTable") << Writer([=](DbManager& db) {
        return db.addTestTable({test("a"), test("FAIL"), test("c")});
    }) << "testTable"
                                  << "addTestTable"
                                  << "forced failure";
    auto config = [](const QString& remark) {
        S_ConfigTable c;
        c.type = QStringLiteral("extra");
        c.remark = remark;
        return c;
    };
    QTest::newRow("addConfigTable") << Writer([=](DbManager& db) {
        return db.addConfigTable({config("a"), config("FAIL"), config("c")});
    }) << "configTable"
                                    << "addConfigTable"
                                    << "forced failure";
    QTest::newRow("addListTable") << Writer([](DbManager& db) {
        return db.addListTable(
            7, QStringLiteral("new"),
            {{1, QStringLiteral("a")}, {2, QStringLiteral("FAIL")}, {3, QStringLiteral("c")}});
    }) << "listTable"
                                  << "addListTable"
                                  << "forced failure";
    // This is a single-row writer: setConfigFlag for kind 6 is expected to fail with the same
    // error.
    QTest::newRow("setConfigFlag") << Writer([](DbManager& db) { return db.setConfigFlag(6, false); })
                                   << "configTable"
                                   << "setConfigFlag"
                                   << "forced failure";
    // A '%1' inside the driver's text must reach the log as it is.
    QTest::newRow("addListTable, error text with a place marker") << Writer([](DbManager& db) {
        // The text PCT is expected to fail with an error containing "100%1 full".
        return db.addListTable(7, QStringLiteral("new"),
                               {{1, QStringLiteral("a")}, {2, QStringLiteral("PCT")}});
    }) << "listTable"
                                                                  << "addListTable"
                                                                  << "100%1 full";
    auto net = [](const QString& remark) {
        return S_NetworkTable{QStringLiteral("ID"), QStringLiteral("10.0.0.1"), 1, remark};
    };
    // setNetworkTable and setUsbTable write into configTable, so that is the table whose rows must
    // survive.
    QTest::newRow("setNetworkTable") << Writer([=](DbManager& db) {
        return db.setNetworkTable({net("a"), net("FAIL"), net("c")}, 2);
    }) << "configTable"
                                     << "setNetworkTable"
                                     << "forced failure";
    auto usb = [](const QString& remark) {
        S_UsbTable u;
        u.deviceName = QStringLiteral("D");
        u.remark = remark;
        return u;
    };
    QTest::newRow("setUsbTable") << Writer([=](DbManager& db) {
        return db.setUsbTable({usb("a"), usb("FAIL"), usb("c")}, 5);
    }) << "configTable"
                                 << "setUsbTable"
                                 << "forced failure";
}

void TestDbManager::writersKeepRows()
{
    QFETCH(Writer, writer);
    QFETCH(QString, table);
    QFETCH(QString, method);
    QFETCH(QString, error);

    // A non-empty snapshot makes the comparison meaningful, since an emptied table would then
    // differ.
    const QStringList before = tableRows(folder->databasePath(), table);
    QVERIFY(!before.isEmpty());
    {
        // The DbManager is destroyed before the second snapshot, so its connection is closed by
        // then.
        DbManager db;
        QVERIFY(!writer(db));
    }
    QCOMPARE(tableRows(folder->databasePath(), table), before);

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    // The line format is [Qt][time][Line:n] DbManager::method() Exec sql is
    // failed[error:text...][sql:INSERT INTO "table" ...]. The error is escaped so that characters
    // such as % match literally, and the three-argument arg fills %1, %2 and %3 in one pass, so a
    // %1 inside the error text is not replaced again.
    const QRegularExpression pattern(
        QStringLiteral("^\\[Qt\\]\\[[-0-9 :]+\\]\\[Line:\\d+\\] DbManager::%1\\(\\) "
                       "Exec sql is failed\\[error:%2[^\\]]*\\]"
                       "\\[sql:INSERT INTO \"%3\" .*\\]$")
            .arg(method, QRegularExpression::escape(error), table));
    QVERIFY2(pattern.match(lines.first()).hasMatch(), qPrintable(lines.first()));
}

void TestDbManager::writerAfterFailure()
{
    // After a rolled-back call the same object can begin the next transaction.
    DbManager db;
    // The failing call writes the only log line; after its rollback the same object must be able
    // to start the next transaction.
    QVERIFY(!db.addParamTable({S_ParamTable{3, 4, 0, 1, 2, QStringLiteral("FAIL")}}));
    QVERIFY(db.addParamTable({S_ParamTable{3, 4, 0, 1, 2, QStringLiteral("ok")}}));
    QVector<S_ParamTable> got;
    QVERIFY(db.findParamTable(got, 3, 4, 255, 255));
    QCOMPARE(rows(got), QStringList{"3|4|0|1|2|ok"});
    QCOMPARE(logLines().size(), 1);
}

void TestDbManager::commitFailure()
{
    // A reader of another connection holds its lock, so the commit cannot get the file; SQLite gives
    // up after the driver's busy timeout.
    const QStringList before = tableRows(folder->databasePath(), QStringLiteral("testTable"));
    {
        // holder opens its own connection, starts a transaction and reads, which keeps a read lock
        // on the file until its commit.
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(folder->databasePath());
        QVERIFY(holder.open());
        QVERIFY(holder.transaction());
        QSqlQuery read(holder);
        QVERIFY(read.exec(QStringLiteral("SELECT count(*) FROM \"testTable\"")));
        QVERIFY(read.next());

        DbManager db;
        // The commit cannot get the write lock, so the call returns false and logs a commit
        // failure.
        QVERIFY(!db.addTestTable({S_TestTable{3, 64300, 1, 1, QString(), QString()}}));

        // finish releases the query's statement before commit ends the reader's transaction.
        read.finish();
        QVERIFY(holder.commit());
        holder.close();
        QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("testTable")), before);

        // The failed transaction does not linger: the same object writes once the lock is gone.
        QVERIFY(db.addTestTable({S_TestTable{3, 64301, 1, 1, QString(), QString()}}));
    }
    // holder was destroyed with the inner scope, so the name can be removed without a warning.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Only the second row was stored, so the size is the earlier size plus one.
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("testTable")).size(), before.size() + 1);

    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(
        lines.first().contains(QStringLiteral("DbManager::addTestTable() Db commit data is failed [error:")),
        qPrintable(lines.first()));
    // The logged sql is the prepared statement with its ? markers, not the bound values.
    QVERIFY2(lines.first().endsWith(
                 QStringLiteral("][sql:INSERT INTO \"testTable\" (\"cid\", \"eid\", \"enable\", "
                                "\"data\", \"dataString\", \"remark\") VALUES (?, ?, ?, ?, ?, ?)]")),
             qPrintable(lines.first()));
}

void TestDbManager::paramDeleteAndAdd()
{
    DbManager db;
    // Replacing one group as the default parameter dialog does.
    QVERIFY(db.delParamTable(7, 1, 255, 255));
    QVERIFY(db.addParamTable(
        {S_ParamTable{7, 1, 0, 20, 1, QString()}, S_ParamTable{7, 1, 0, 21, 2, QStringLiteral("r")}}));
    QVector<S_ParamTable> got;
    QVERIFY(db.findParamTable(got, 7, 1, 255, 255));
    QCOMPARE(rows(got), (QStringList{"7|1|0|20|1|", "7|1|0|21|2|r"}));
    // A null remark is stored as an empty text, not NULL.
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("paramTable"))
                 .filter(QStringLiteral("7|1|0|20|"))
                 .size(),
             1);

    // An empty list is a successful call that writes nothing.
    QVERIFY(db.addParamTable({}));
    // cid -1 with 255 for the other arguments matches every row, which leaves paramTable empty.
    QVERIFY(db.delParamTable(-1, 255, 255, 255));
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("paramTable")), QStringList());
    // None of these calls wrote a log line.
    QCOMPARE(logLines(), QStringList());
}

void TestDbManager::testTableWriters()
{
    DbManager db;
    // updateTestTable finds its row by cid and eid and replaces the other fields, so 7/64256 goes
    // from 1|10|ten| to 0|99|new|rm.
    QVERIFY(db.addTestTable({S_TestTable{3, 64257, 0, 7, QStringLiteral("t"), QString()}}));
    QVERIFY(db.updateTestTable(S_TestTable{7, 64256, 0, 99, QStringLiteral("new"), QStringLiteral("rm")}));
    // No such row: nothing changes and the call succeeds.
    QVERIFY(db.updateTestTable(S_TestTable{7, 1, 1, 1, QString(), QString()}));
    QVector<S_TestTable> got;
    QVERIFY(db.findTestTable(got, 7, -1));
    QCOMPARE(rows(got), (QStringList{"7|64256|0|99|new|rm", "7|64257|0|20||x"}));

    QVERIFY(db.delTestTable(7, 64257));
    // eid -1 removes every row of chip 3, both the fixture's row and the one added above, so only
    // chip 7's updated row remains.
    QVERIFY(db.delTestTable(3, -1));
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("testTable")),
             QStringList{"7|64256|0|99|new|rm"});
}

void TestDbManager::configFlagRoundTrip()
{
    DbManager db;
    // Kind 4 has no row, which reads as off; setting it creates the row.
    QVERIFY(!db.findConfigFlag(4));
    QVERIFY(db.setConfigFlag(4, true));
    QVERIFY(db.findConfigFlag(4));
    QVERIFY(db.setConfigFlag(4, false));
    QVERIFY(!db.findConfigFlag(4));
    // Kind 2 was on in the fixture.
    QVERIFY(db.setConfigFlag(2, false));
    QVERIFY(!db.findConfigFlag(2));

    QVector<S_ConfigTable> got;
    QVERIFY(db.findConfigTable(got, QStringLiteral("config_flag_0004")));
    // The flag is stored as 0 or 1 in c1, the third field, of a configTable row keyed config_flag_
    // plus the kind.
    QCOMPARE(rows(got), QStringList{"config_flag_0004||0|||||"});
    // Kind numbers are written as four upper-case hex digits.
    QVERIFY(db.setConfigFlag(0xab, true));
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("configTable"))
                 .filter(QStringLiteral("config_flag_00AB")),
             QStringList{"config_flag_00AB||1|||||"});
}

void TestDbManager::networkRoundTrip()
{
    DbManager db;
    const QVector<S_NetworkTable> entries{
        {QStringLiteral("ACME,SA9"), QStringLiteral("127.0.0.1"), 5025, QString()},
        {QStringLiteral("GPIB"), QStringLiteral("0.0.0.0"), 7, QStringLiteral("r")}};
    // setNetworkTable replaces every row of kind 2, so the find returns exactly these two entries
    // and none of the fixture's.
    QVERIFY(db.setNetworkTable(entries, 2));
    QVector<S_NetworkTable> got;
    QVERIFY(db.findNetworkTable(got, 2));
    QCOMPARE(rows(got), rows(entries));
    QVector<S_ConfigTable> raw;
    QVERIFY(db.findConfigTable(raw, QStringLiteral("network_0002")));
    // In configTable each entry becomes a row keyed network_0002, with idn, ip and port in c1 to
    // c3 and the remark last.
    QCOMPARE(rows(raw),
             (QStringList{"network_0002||ACME,SA9|127.0.0.1|5025|||", "network_0002||GPIB|0.0.0.0|7|||r"}));

    // An empty list removes the kind's rows and still succeeds.
    QVERIFY(db.setNetworkTable({}, 2));
    got.clear();
    QVERIFY(db.findNetworkTable(got, 2));
    QVERIFY(got.isEmpty());
    // Other keys are untouched.
    QVector<S_UsbTable> usb;
    // USB kind 5 is stored in the same table under another key and keeps its row.
    QVERIFY(db.findUsbTable(usb, 5));
    QCOMPARE(usb.size(), 1);
}

void TestDbManager::usbRoundTrip()
{
    DbManager db;
    S_UsbTable a{QStringLiteral("Scope"),  QStringLiteral("USB0"), QStringLiteral("0x0AAD"),
                 QStringLiteral("0x01D6"), QStringLiteral("SN9"),  QStringLiteral("INSTR"),
                 QStringLiteral("desk")};
    S_UsbTable b{QStringLiteral("Other"),
                 QStringLiteral("USB1"),
                 QStringLiteral("1"),
                 QStringLiteral("2"),
                 QStringLiteral("3"),
                 QStringLiteral("INSTR"),
                 QString()};
    // Kinds 6 and 5 are replaced independently; kind 5 loses the fixture's entry to b.
    QVERIFY(db.setUsbTable({a, b}, 6));
    QVERIFY(db.setUsbTable({b}, 5));
    QVector<S_UsbTable> got;
    QVERIFY(db.findUsbTable(got, 6));
    QVERIFY(db.findUsbTable(got, 5));
    // Both finds append to got, so it holds kind 6's two entries followed by kind 5's one.
    QCOMPARE(rows(got), (QStringList{row(a), row(b), row(b)}));
}

void TestDbManager::mapTableWriters()
{
    DbManager db;
    // An empty group is passed for a key outside any group.
    QVERIFY(db.updateMapTable(QStringLiteral("software_ver"), QStringLiteral("V2.69"), QString()));
    QCOMPARE(db.findMapTable(QStringLiteral("software_ver")), QStringLiteral("V2.69"));
    QVERIFY(db.updateMapTable(QStringLiteral("Manual"), QStringLiteral("m.pdf"), QStringLiteral("docs9")));
    QHash<QString, QString> docs9;
    QVERIFY(db.findMapTable(docs9, QStringLiteral("docs9")));
    QCOMPARE(docs9.value(QStringLiteral("Manual")), QStringLiteral("m.pdf"));

    // Updating a key that has no row never inserts one.
    const QStringList before = tableRows(folder->databasePath(), QStringLiteral("mapTable"));
    QVERIFY(db.updateMapTable(QStringLiteral("absent"), QStringLiteral("x"), QString()));
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("mapTable")), before);
    // A null result confirms that no row was added for the key.
    QVERIFY(db.findMapTable(QStringLiteral("absent")).isNull());

    // A key with a quote is stored and found as written, and the new row comes last in storage
    // order.
    QVERIFY(db.addMapTable(QStringLiteral("k'1"), QStringLiteral("v"), QStringLiteral("g")));
    QCOMPARE(db.findMapTable(QStringLiteral("k'1")), QStringLiteral("v"));
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("mapTable")).last(), QStringLiteral("k'1|v|g"));
}

void TestDbManager::listTableWriters()
{
    DbManager db;
    QMap<int, QString> values;
    values.insert(30, QStringLiteral("c"));
    values.insert(10, QStringLiteral("a"));
    values.insert(20, QStringLiteral("b"));
    // The keys are inserted as 30, 10, 20, so the written order can only come from the map's
    // ascending keys; mid(5) below skips the five rows the table held before.
    QVERIFY(db.addListTable(3, QStringLiteral("delta"), values));
    // Rows go in ascending Eid order.
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("listTable")).mid(5),
             (QStringList{"3|delta|10|a", "3|delta|20|b", "3|delta|30|c"}));
    QStringList names;
    QVERIFY(db.findListNameTable(names, 3));
    // Chip 3 already had gamma, so the new name follows it.
    QCOMPARE(names, (QStringList{"gamma", "delta"}));

    QVERIFY(db.delListTable(3, QStringLiteral("gamma")));
    QMap<int, QString> got;
    QVERIFY(db.findListTable(got, 3, QString()));
    // With gamma deleted, the chip's rows are only delta's, which equal values.
    QCOMPARE(got, values);
    QVERIFY(db.addListTable(3, QStringLiteral("empty"), {}));
    // The empty map adds nothing: five earlier rows plus three new ones, minus gamma's one row,
    // give 7.
    QCOMPARE(tableRows(folder->databasePath(), QStringLiteral("listTable")).size(), 7);
}

void TestDbManager::connectionPerObject()
{
    // DbManager's connection name is sqlite3_ followed by the current thread's address as a
    // number, so all objects of one thread use the same name.
    const QString name =
        QStringLiteral("sqlite3_") + QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
    for (int i = 0; i < 2; ++i) {
        auto* db = new DbManager;
        // The name exists while the object lives and is gone once it is deleted; the second round
        // shows it can be registered again.
        QVERIFY(QSqlDatabase::connectionNames().contains(name));
        QVector<S_ChipsTable> chips;
        QVERIFY(db->findChipsTable(chips, -1, QString()));
        QCOMPARE(chips.size(), 3);
        delete db;
        QVERIFY(!QSqlDatabase::connectionNames().contains(name));
    }
    QCOMPARE(logLines(), QStringList());
}

void TestDbManager::connectionPerThread()
{
    // workerReady tells the main thread that the worker's DbManager exists; mainDone holds the
    // worker open until the main thread has used its own connection, so both names exist at the
    // same time.
    QSemaphore workerReady;
    QSemaphore mainDone;
    QString workerName;
    bool workerOk = false;
    QThread* worker = QThread::create([&] {
        // workerName is written before workerReady is released, so the main thread can read it
        // safely after acquiring.
        workerName = QStringLiteral("sqlite3_") +
                     QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
        DbManager db;
        workerReady.release();
        QVector<S_NetworkTable> entries;
        workerOk = db.findNetworkTable(entries, 2) && entries.size() == 2;
        // Stay open until the main thread has used its own connection alongside.
        mainDone.acquire();
        QVector<S_ItemsTable> items;
        workerOk = workerOk && db.findItemsTable(items, 7, -1, -1) && items.size() == 3;
    });
    worker->start();
    // The 10 s limit keeps a stuck worker from hanging the test.
    QVERIFY(workerReady.tryAcquire(1, 10000));

    {
        DbManager db;
        const QString mainName = QStringLiteral("sqlite3_") +
                                 QString::number(reinterpret_cast<quintptr>(QThread::currentThread()));
        QVERIFY(mainName != workerName);
        const QStringList names = QSqlDatabase::connectionNames();
        QVERIFY(names.contains(mainName));
        QVERIFY(names.contains(workerName));
        // The main connection writes and reads while the worker's connection is still open.
        QVERIFY(db.setConfigFlag(1, true));
        QVERIFY(db.findConfigFlag(1));
        mainDone.release();
        // workerOk is read only after the thread has finished.
        QVERIFY(worker->wait(10000));
    }
    delete worker;
    QVERIFY(workerOk);
    // The worker's connection went away with its DbManager when the thread's function returned.
    QVERIFY(!QSqlDatabase::connectionNames().contains(workerName));
    QCOMPARE(logLines(), QStringList());
}

void TestDbManager::missingDatabaseFile()
{
    // remove succeeds only if the copy made by init was there.
    QVERIFY(QFile::remove(folder->databasePath()));
    {
        DbManager db;
        QVERIFY(!db.isOpen());
        QVector<S_ChipsTable> chips;
        QVERIFY(!db.findChipsTable(chips, -1, QString()));
        QVERIFY(chips.isEmpty());
        // Every call fails without an open database: finders return false or a null result, and
        // writers return false even for an empty list.
        QVERIFY(db.findMapTable(QStringLiteral("software_ver")).isNull());
        QVERIFY(!db.findConfigFlag(1));
        QVERIFY(!db.setNetworkTable({S_NetworkTable{}}, 2));
        QVERIFY(!db.addListTable(1, QStringLiteral("x"), {}));
    }
    // The file is never created: an empty one would serve nobody, on this start and every later one.
    QVERIFY(!QFile::exists(folder->databasePath()));
    const QStringList lines = logLines();
    // There are six lines: the open failure, then one for each call; findConfigFlag's failure is
    // logged under findConfigTable.
    QCOMPARE(lines.size(), 6);
    QVERIFY2(
        lines.at(0).endsWith(
            QStringLiteral("DbManager::open() Open sqlite3 db is failed![%1]").arg(folder->databasePath())),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QStringLiteral("DbManager::findChipsTable() Exec sql is failed[error:")),
             qPrintable(lines.at(1)));
    QVERIFY2(lines.at(1).endsWith(
                 QStringLiteral("[sql:SELECT * FROM \"chipsTable\" WHERE \"flag\" = 1 ORDER BY \"cid\"]")),
             qPrintable(lines.at(1)));
    QVERIFY(lines.at(2).contains(QStringLiteral("DbManager::findMapTable()")));
    QVERIFY(lines.at(3).contains(QStringLiteral("DbManager::findConfigTable()")));
    QVERIFY(lines.at(4).contains(QStringLiteral("DbManager::setNetworkTable()")));
    QVERIFY(lines.at(5).contains(QStringLiteral("DbManager::addListTable()")));
}

void TestDbManager::schemaTables_data()
{
    QTest::addColumn<QString>("dropped");
    QTest::addColumn<bool>("zavix");

    // The full fixture is a valid database; each further row drops one table and expects
    // isZavixDatabase to be false while the file still opens.
    QTest::newRow("every table") << QString() << true;
    // The tables as data/schema.sql creates them, so a table added there cannot be forgotten here.
    QFile schema(sourceFilePath(QStringLiteral("data/schema.sql")));
    QVERIFY(schema.open(QIODevice::ReadOnly));
    const QRegularExpression create(QStringLiteral("CREATE TABLE \"(\\w+)\""));
    auto it = create.globalMatch(QString::fromUtf8(schema.readAll()));
    int tables = 0;
    while (it.hasNext()) {
        const QString table = it.next().captured(1);
        QTest::newRow(qPrintable(QStringLiteral("without ") + table)) << table << false;
        ++tables;
    }
    // The count guards the regular expression: a schema written in another form would yield fewer
    // rows and fail here.
    QCOMPARE(tables, 12);
}

void TestDbManager::schemaTables()
{
    QFETCH(QString, dropped);
    QFETCH(bool, zavix);
    if (!dropped.isEmpty())
        QVERIFY(folder->runSql(QStringLiteral("DROP TABLE \"%1\";").arg(dropped)));
    DbManager db;
    QVERIFY(db.isOpen());
    QCOMPARE(db.isZavixDatabase(), zavix);
    // A missing table is not logged as a failure.
    QCOMPARE(logLines(), QStringList());
}

void TestDbManager::folderNameWithUriCharacters()
{
    // The file is opened through a URI: characters that mean something there must stay plain text.
    const QString odd = folder->filePath(QStringLiteral("a b#c%20d?e=f&g"));
    QVERIFY(QDir().mkpath(odd + QStringLiteral("/data")));
    QVERIFY(QFile::copy(templatePath(), odd + QStringLiteral("/data/zavix.db")));
    // setAppFolder changes where DbManager looks for data/zavix.db. The results are kept in locals
    // until the folder is restored, because a failed QVERIFY returns early and would leave the
    // change in place for later tests.
    setAppFolder(odd);
    bool open = false;
    bool zavix = false;
    QVector<S_ChipsTable> chips;
    {
        DbManager db;
        open = db.isOpen();
        zavix = db.isZavixDatabase();
        db.findChipsTable(chips, -1, QString());
    }
    setAppFolder(folder->path());
    QVERIFY(open);
    QVERIFY(zavix);
    QCOMPARE(chips.size(), 3);
    // Only zavix.db is in the folder, so nothing else was created beside it.
    QCOMPARE(QDir(odd + QStringLiteral("/data")).entryList(QDir::Files), QStringList{"zavix.db"});
    // Failures would have been logged below the folder in use then.
    QVERIFY(!QFile::exists(odd + QStringLiteral("/log/debugLog.txt")));
}

void TestDbManager::unopenableDatabase()
{
    const QString missing = folder->filePath(QStringLiteral("nowhere"));
    // This folder does not exist, so data/zavix.db cannot be opened.
    setAppFolder(missing);
    {
        DbManager db;
        QVector<S_GroupTable> groups;
        QVERIFY(!db.findGroupTable(groups, 7, -1));
        // Even an empty list fails when no database is open, and the failure is logged.
        QVERIFY(!db.addParamTable({}));
    }
    setAppFolder(folder->path());
    const QStringList lines = logLines();
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines.at(0).endsWith(
            QStringLiteral("DbManager::open() Open sqlite3 db is failed![%1/data/zavix.db]").arg(missing)),
        qPrintable(lines.at(0)));
    QVERIFY(lines.at(1).contains(QStringLiteral("DbManager::findGroupTable() Exec sql is failed")));
    QVERIFY(lines.at(2).contains(QStringLiteral("DbManager::addParamTable() Exec sql is failed")));
    // The failed object took its connection with it: the next object of the thread registers it
    // afresh and works normally.
    WarningRecorder warnings;
    // WarningRecorder collects warnings from here on; registering the same name twice would
    // produce a duplicate connection name warning.
    DbManager db;
    QVector<S_GroupTable> groups;
    QVERIFY(db.findGroupTable(groups, 7, -1));
    // Chip 7 has two groups, as in finds_data.
    QCOMPARE(groups.size(), 2);
    QCOMPARE(warnings.containing(QStringLiteral("duplicate connection name")), QStringList());
    // Nothing was created where the folder was missing.
    QVERIFY(!QFileInfo::exists(missing));
}

QTEST_MAIN(TestDbManager)
#include "tst_dbmanager.moc"
