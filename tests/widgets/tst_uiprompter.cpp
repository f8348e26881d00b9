// The desktop's save question as a user meets it: the real file dialog, answered by typing a name, and
// the prompter's own question before a file is replaced. The question is about the file that will be
// written (the filter's suffix added), and only one question is ever asked.
#include "modalanswerer.h"
#include "uiprompter.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

// Types the next name into the file dialog that opens and accepts it; an empty name cancels the
// dialog. Records the name each dialog proposed and the folder it opened on.
class FileDialogAnswerer : public QObject
{
public:
    explicit FileDialogAnswerer(QStringList names) : names(std::move(names))
    {
        connect(&timer, &QTimer::timeout, this, [this] { poll(); });
        timer.start(10);
    }
    QStringList proposedNames;
    QStringList folders;

private:
    void poll()
    {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->property("answered").toBool())
            return;
        dialog->setProperty("answered", true);
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        proposedNames.append(edit ? edit->text() : QStringLiteral("?"));
        folders.append(dialog->directory().absolutePath());
        const QString name = names.isEmpty() ? QString() : names.takeFirst();
        if (name.isEmpty() || !edit) {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return;
        }
        // Typed into the focused name field, as a user does: unfocused, the field would leave the
        // proposed file selected once the folder has been read, and the selection wins over the text.
        QApplication::setActiveWindow(dialog);
        edit->setFocus(Qt::OtherFocusReason);
        edit->clear();
        QTest::keyClicks(edit, name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    }

    QStringList names;
    QTimer timer;
};

} // namespace

class TestUiPrompter : public QObject
{
    Q_OBJECT
private slots:
    void askSavePath_data();
    void askSavePath();
};

void TestUiPrompter::askSavePath_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("typed");      // one name per dialog; "" cancels it
    QTest::addColumn<QStringList>("boxAnswers"); // to the replace question
    QTest::addColumn<QString>("result");
    QTest::addColumn<QStringList>("asked"); // the files each question was about
    QTest::newRow("bare name, free") << QStringList() << QStringList{"hdr1"} << QStringList() << "hdr1.h"
                                     << QStringList();
    QTest::newRow("bare name, exists, Yes") << QStringList{"hdr1.h"} << QStringList{"hdr1"}
                                            << QStringList{"&Yes"} << "hdr1.h" << QStringList{"hdr1.h"};
    QTest::newRow("suffix typed, exists, Yes") << QStringList{"hdr1.h"} << QStringList{"hdr1.h"}
                                               << QStringList{"&Yes"} << "hdr1.h" << QStringList{"hdr1.h"};
    QTest::newRow("dotted name, written file exists, No, then cancelled")
        << QStringList{"my.config.h"} << QStringList{"my.config", ""} << QStringList{"&No"} << ""
        << QStringList{"my.config.h"};
    QTest::newRow("dotted name, No, then another name")
        << QStringList{"my.config.h"} << QStringList{"my.config", "other"} << QStringList{"&No"} << "other.h"
        << QStringList{"my.config.h"};
    QTest::newRow("only the typed name exists") << QStringList{"my.config"} << QStringList{"my.config"}
                                                << QStringList() << "my.config.h" << QStringList();
}

void TestUiPrompter::askSavePath()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, boxAnswers);
    QFETCH(QString, result);
    QFETCH(QStringList, asked);
    QTemporaryDir dir;
    for (const QString& name : existing) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    FileDialogAnswerer dialogs(typed);
    ModalAnswerer boxes(boxAnswers);
    const QString path = UiPrompter::instance()->askSavePath(
        nullptr, QStringLiteral("please save data config file"), dir.filePath(QStringLiteral("rfconfig")),
        QStringLiteral(".h(*.h)"));
    QCOMPARE(path, result.isEmpty() ? QString() : dir.filePath(result));
    QStringList about;
    for (const ModalAnswerer::Seen& box : boxes.seen()) {
        QCOMPARE(box.title, QStringLiteral("please save data config file"));
        QCOMPARE(box.buttons, (QStringList{"&Yes", "&No"}));
        QCOMPARE(box.defaultButton, QStringLiteral("&No"));
        QVERIFY2(box.text.endsWith(QLatin1String(" already exists.\nDo you want to replace it?")),
                 qPrintable(box.text));
        about.append(box.text.section(QLatin1Char(' '), 0, 0));
    }
    QCOMPARE(about, asked);
    // The first dialog opens on the proposal; after a No the next one opens on the file asked about.
    QCOMPARE(dialogs.proposedNames.value(0), QStringLiteral("rfconfig"));
    QCOMPARE(dialogs.folders.value(0), QDir(dir.path()).absolutePath());
    if (typed.size() > 1)
        QCOMPARE(dialogs.proposedNames.value(1), asked.value(0));
    QCOMPARE(dialogs.proposedNames.size(), typed.size());
    for (const QString& name : existing) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept")); // a question only asks; the caller writes
    }
}

QTEST_MAIN(TestUiPrompter)
#include "tst_uiprompter.moc"
