/*
 * Checks withFilterSuffix, which appends the suffix of the first pattern in the first filter to a
 * chosen save path unless the file name already ends in it. The match ignores case and looks only
 * at the file name. A trailing bare dot is completed rather than doubled. An empty path, a "*"
 * pattern or an empty filter leaves the path as chosen.
 */
#include "savesuffix.h"

#include <QtTest>

class TestSaveSuffix : public QObject
{
    Q_OBJECT
private slots:
    void withFilterSuffix_data();
    void withFilterSuffix();
};

void TestSaveSuffix::withFilterSuffix_data()
{
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("saved");
    const QString header = QStringLiteral(".h(*.h)");
    QTest::newRow("bare name") << "/out/rfconfig" << header << "/out/rfconfig.h";
    QTest::newRow("suffix typed") << "/out/rfconfig.h" << header << "/out/rfconfig.h";
    QTest::newRow("suffix in capitals") << "/out/RFCONFIG.H" << header << "/out/RFCONFIG.H";
    // Only the final suffix counts. ".config" is not ".h", so ".h" is added after it.
    QTest::newRow("another dot-part") << "/out/my.config" << header << "/out/my.config.h";
    QTest::newRow("ends in the letters only") << "/out/rfconfigh" << header << "/out/rfconfigh.h";
    // The lone dot is taken as the start of the suffix, which gives one dot, not two.
    QTest::newRow("bare dot at the end") << "/out/rfconfig." << header << "/out/rfconfig.h";
    // The dot in "v1.2" belongs to the folder, not the file name, so it does not count as a
    // suffix.
    QTest::newRow("dot in the folder") << "/out/v1.2/power"
                                       << ".xlsx(*.xlsx)"
                                       << "/out/v1.2/power.xlsx";
    QTest::newRow("raw register file") << "/out/rfconfig"
                                       << ".sbin(*.sbin)"
                                       << "/out/rfconfig.sbin";
    QTest::newRow("cancelled") << "" << header << "";
    QTest::newRow("first pattern of a list") << "/out/a"
                                             << "Headers (*.h *.hpp)"
                                             << "/out/a.h";
    QTest::newRow("first of two filters") << "/out/a"
                                          << ".sbin(*.sbin);;.h(*.h)"
                                          << "/out/a.sbin";
    QTest::newRow("any file") << "/out/a"
                              << "All files (*)"
                              << "/out/a";
    QTest::newRow("no filter") << "/out/a"
                               << ""
                               << "/out/a";
}

void TestSaveSuffix::withFilterSuffix()
{
    QFETCH(QString, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, saved);
    QCOMPARE(::withFilterSuffix(chosen, filter), saved);
}

QTEST_GUILESS_MAIN(TestSaveSuffix)
#include "tst_savesuffix.moc"
