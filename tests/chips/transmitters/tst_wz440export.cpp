// The WZ440 page's Export button in the page host, from the shipped rows: the page writes the raw
// register file (one value byte and one zero byte per register, ascending address), never a
// header, and the file holds the image of the page as it is when the button is pressed.
#include "boardfixture.h"
#include "chipwidget.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "pagehost.h"
#include "scriptedprompter.h"
#include "shippedpage.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

constexpr int kWz440 = 11;
using Typed = QMap<int, QString>; // Eid -> text typed into its field
using Registers = QMap<int, int>; // address -> value the image must hold

} // namespace

class TstWz440Export : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void exportWritesTheRawImage_data();
    void exportWritesTheRawImage();

private:
    BoardFixture fixture;
    QTemporaryDir settingsDir;
};

void TstWz440Export::initTestCase()
{
    QVERIFY(settingsDir.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());
    QVERIFY(fixture.start({QStringLiteral("data/base.sql"), QStringLiteral("data/chips/WZ440.sql")}));
}

void TstWz440Export::cleanupTestCase()
{
    fixture.stop();
}

void TstWz440Export::exportWritesTheRawImage_data()
{
    QTest::addColumn<Typed>("typed");
    QTest::addColumn<Registers>("registers");
    QTest::newRow("shipped defaults") << Typed{} << Registers{{4, 42}, {28, 42}, {85, 200}};
    // RSSI threshold -60 dBm: register 85 = 120; 868.35 MHz sets the band bit of register 3.
    QTest::newRow("typed values") << Typed{{0x2202, "-60"}, {0x0100, "868.35"}} << Registers{{85, 120}};
}

void TstWz440Export::exportWritesTheRawImage()
{
    QFETCH(Typed, typed);
    QFETCH(Registers, registers);
    auto host = openShippedPage(kWz440);
    QVERIFY(host);
    ChipWidget* page = host->findChild<ChipWidget*>();
    QVERIFY(page);
    for (auto it = typed.cbegin(); it != typed.cend(); ++it) {
        QLineEdit* edit = page->getEditItem(it.key())->lineEdit();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(edit, it.value());
        QCOMPARE(edit->text(), it.value());
    }
    const S_RegData image = host->assembleConfig();
    QCOMPARE(int(image.valid), 1);
    for (auto it = registers.cbegin(); it != registers.cend(); ++it)
        QCOMPARE(int(image.regs.value(quint8(it.key()))), it.value());
    if (typed.contains(0x0100))
        QVERIFY(image.regs.value(3) & 0x08);

    QTemporaryDir out;
    const QString path = out.filePath(QStringLiteral("wz440.sbin"));
    ScriptedPrompter prompter;
    prompter.fileAnswers << path;
    QPushButton* exportButton = findPushButton(*host, QStringLiteral("Export"));
    QVERIFY(exportButton);
    QVERIFY(exportButton->isEnabled());
    QTest::mouseClick(exportButton, Qt::LeftButton);

    QCOMPARE(prompter.fileAsks.size(), 1);
    QCOMPARE(prompter.fileAsks.first().filter, QStringLiteral(".sbin(*.sbin)"));
    QVERIFY(prompter.boxAsks.isEmpty());
    QByteArray expected;
    for (auto it = image.regs.cbegin(); it != image.regs.cend(); ++it)
        expected.append(char(it.value())).append('\0');
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    QCOMPARE(written.size(), 2 * image.regs.size());
    QCOMPARE(written.toHex(' '), expected.toHex(' '));
    // Only the chosen file was written.
    QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("wz440.sbin")});
    QCOMPARE(QSettings(QStringLiteral("config"), QStringLiteral("zavix"))
                 .value(QStringLiteral("last_config_path"))
                 .toString(),
             QDir(out.path()).absolutePath());
}

QTEST_MAIN(TstWz440Export)
#include "tst_wz440export.moc"
