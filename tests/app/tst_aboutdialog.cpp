/*
 * Checks the about dialog against a database built in a throwaway application folder. Each test
 * builds the database from data/base.sql, sometimes with extra SQL, and only then constructs the
 * dialog. It then finds child widgets by object name and inspects them. The version text is read
 * while the dialog is being built, so the database has to exist before construction. The closing
 * test queues its actions on zero-delay timers so they run inside the event loop that exec()
 * starts.
 */
#include "aboutdialog.h"
#include "testappfolder.h"
#include "zavixresources.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

class TestAboutDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { initZavixResources(); }

    void versionLine_data();
    void versionLine();
    void logoAndFlags();
    void closes_data();
    void closes();
};

void TestAboutDialog::versionLine_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QString>("expected");

    // With no extra SQL, the version comes from the row that base.sql writes.
    QTest::newRow("shipped version") << QStringList() << QStringLiteral("ZAVIX V2.68\n");
    QTest::newRow("version as stored now")
        << QStringList{QStringLiteral(
               "UPDATE \"mapTable\" SET \"value\" = 'V3.01' WHERE \"key\" = 'software_ver';")}
        << QStringLiteral("ZAVIX V3.01\n");
    // A missing row and a missing table give the same result: an empty version after "ZAVIX ", not
    // an error text.
    QTest::newRow("no version row") << QStringList{QStringLiteral("DELETE FROM \"mapTable\";")}
                                    << QStringLiteral("ZAVIX \n");
    QTest::newRow("no mapTable at all")
        << QStringList{QStringLiteral("DROP TABLE \"mapTable\";")} << QStringLiteral("ZAVIX \n");
}

void TestAboutDialog::versionLine()
{
    QFETCH(QStringList, sql);
    QFETCH(QString, expected);

    // The folder is built before the dialog so that the dialog reads this row's database.
    TestAppFolder folder;
    QVERIFY(folder.buildDatabaseFromFiles({QStringLiteral("data/base.sql")}, sql));
    AboutDialog dialog;
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("programLabel"));
    QVERIFY(label);
    QCOMPARE(label->text(), expected);
}

void TestAboutDialog::logoAndFlags()
{
    TestAppFolder folder;
    QVERIFY(folder.buildDatabaseFromFiles({QStringLiteral("data/base.sql")}));
    AboutDialog dialog;
    auto* logo = dialog.findChild<QLabel*>(QStringLiteral("logoLabel"));
    QVERIFY(logo);
    QVERIFY(!logo->pixmap(Qt::ReturnByValue).isNull());
    QCOMPARE(logo->pixmap(Qt::ReturnByValue).width(), 128);
    // The dialog has no title and offers only a close button, never minimize or maximize.
    QVERIFY(dialog.windowTitle().isEmpty());
    const Qt::WindowFlags flags = dialog.windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void TestAboutDialog::closes_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ok button") << QStringLiteral("ok");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("close request") << QStringLiteral("close");
}

void TestAboutDialog::closes()
{
    QFETCH(QString, how);
    TestAppFolder folder;
    QVERIFY(folder.buildDatabaseFromFiles({QStringLiteral("data/base.sql")}));
    AboutDialog dialog;
    bool done = false;
    // A zero-delay timer only fires once exec() is running its loop, so the dialog is already
    // shown when it is closed.
    QTimer::singleShot(0, &dialog, [&] {
        if (how == QLatin1String("ok")) {
            const QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
            for (QPushButton* b : buttons) {
                // Only a button whose text is exactly "Ok" is clicked; if there is none, exec()
                // runs until the fallback timer ends it with 42.
                if (b->text() == QLatin1String("Ok"))
                    b->click();
            }
        } else if (how == QLatin1String("esc")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
    });
    // A dialog that does not close would hang exec(); give up after a while instead.
    QTimer::singleShot(3000, &dialog, [&] {
        if (!done)
            dialog.done(42);
    });
    const int result = dialog.exec();
    done = true;
    // Only the fallback timer returns 42, so any other result means the dialog closed itself.
    QVERIFY(result != 42);
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
