/*
 * Checks that FileOpener::open passes the path to a replaceable opener as a local-file URL and
 * returns that opener's answer. When the opener refuses, the caller's sink gets one message naming
 * the file and its folder. Each row installs a fake opener that records every URL it is asked for.
 * cleanup clears the fake with setOpener(nullptr) after each test.
 */
#include "fileopener.h"

#include <QUrl>
#include <QtTest>

class TestFileOpener : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { FileOpener::setOpener(nullptr); }
    void refusalIsTold_data();
    void refusalIsTold();
};

void TestFileOpener::refusalIsTold_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("desktopOpens");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("opened") << "/data/out/rfconfig.h" << true << QStringList();
    QTest::newRow("no program") << "/data/out/rfconfig.h" << false
                                << QStringList{"Could not open rfconfig.h: there is no program for this file "
                                               "type. The file is in /data/out."};
    // The texts are filled in one pass: a name with a place marker of its own stays as it is.
    QTest::newRow("name with a percent sign")
        << "/data/100%2/gain%1.xlsx" << false
        << QStringList{"Could not open gain%1.xlsx: there is no program "
                       "for this file type. The file is in /data/100%2."};
}

void TestFileOpener::refusalIsTold()
{
    QFETCH(QString, path);
    QFETCH(bool, desktopOpens);
    QFETCH(QStringList, told);
    QList<QUrl> asked;
    FileOpener::setOpener([&asked, desktopOpens](const QUrl& url) {
        asked << url;
        return desktopOpens;
    });
    QStringList messages;
    // The second argument is the message sink. The test expects it untouched when the opener
    // succeeds, and called once with the refusal text when it does not.
    QCOMPARE(FileOpener::open(path, [&messages](const QString& text) { messages << text; }), desktopOpens);
    QCOMPARE(asked, QList<QUrl>{QUrl::fromLocalFile(path)});
    QCOMPARE(messages, told);
}

QTEST_GUILESS_MAIN(TestFileOpener)
#include "tst_fileopener.moc"
