// The one-time-programmable burn confirmation: which questions are asked, what reaches the burn.
#include "modalanswerer.h"
#include "otpburnconfirmation.h"

#include <QWidget>
#include <QtTest>

namespace {
// Error text the fake base burn leaves to ask for a forced burn; a second question must show
// exactly this text.
const QString kBurned = QStringLiteral("Has been burned, do you want to continue?");
// Every burn call shows this text first; burn() compares it with the first box the answerer saw.
const QString kQuestion = QStringLiteral("One Time Programmable(OTP), Do you want to continue?");
} // namespace

// Checks OtpBurnConfirmation through ModalAnswerer, which answers each modal box in script order
// and records its text, buttons and state.
class TstOtpBurnConfirmation : public QObject
{
    Q_OBJECT
private slots:
    void burn_data();
    void burn();
    void boxShape();
    void closeRequestIsNoAnswer();
};

// clang-format off
void TstOtpBurnConfirmation::burn_data()
{
    QTest::addColumn<QStringList>("answers");      // one per question shown
    QTest::addColumn<QStringList>("boardErrors");  // per base burn: "" success, else the error left
    QTest::addColumn<QString>("cancelText");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("calls");            // force flags of the base burns, e.g. "0,1"
    // Number of boxes the answerer must have seen, whichever answer ended the run.
    QTest::addColumn<int>("questions");

    QTest::newRow("cancel first: nothing sent") << QStringList{"Cancel"} << QStringList{} << "Cancel burning" << false << "Cancel burning" << "" << 1;
    // The cancel text is passed through verbatim as the error, so a different capitalization must
    // come back unchanged.
    QTest::newRow("cancel text of WZ451") << QStringList{"Cancel"} << QStringList{} << "Cancel Burning" << false << "Cancel Burning" << "" << 1;
    QTest::newRow("burn succeeds") << QStringList{"Continue"} << QStringList{""} << "Cancel burning" << true << "" << "0" << 1;
    QTest::newRow("not connected: no second question") << QStringList{"Continue"} << QStringList{"Not connected to the chip!"} << "Cancel burning" << false << "Not connected to the chip!" << "0" << 1;
    // "<empty>" makes the fake burn fail without touching err, so burn returns false and the error
    // stays empty.
    QTest::newRow("exchange failed: error stays empty") << QStringList{"Continue"} << QStringList{"<empty>"} << "Cancel burning" << false << "" << "0" << 1;
    // Traced: burn with force 0 returns kBurned, the second box shows kBurned and is continued,
    // and burn with force 1 succeeds, so calls are "0,1" with two questions.
    QTest::newRow("burned, continue forces") << QStringList{"Continue", "Continue"} << QStringList{kBurned, ""} << "Cancel burning" << true << "" << "0,1" << 2;
    QTest::newRow("burned, forced burn fails") << QStringList{"Continue", "Continue"} << QStringList{kBurned, "Fail text"} << "Cancel burning" << false << "Fail text" << "0,1" << 2;
    QTest::newRow("burned twice: no third question") << QStringList{"Continue", "Continue"} << QStringList{kBurned, kBurned} << "Cancel burning" << false << kBurned << "0,1" << 2;
    QTest::newRow("burned, cancel is a failure") << QStringList{"Continue", "Cancel"} << QStringList{kBurned} << "Cancel burning" << false << "Cancel burning" << "0" << 2;
    QTest::newRow("first box rejected counts as cancel") << QStringList{"reject"} << QStringList{} << "Cancel burning" << false << "Cancel burning" << "" << 1;
    // Escape must leave the box open, so only the scripted Continue answers it and exactly one
    // unforced burn runs.
    QTest::newRow("escape and close do not answer") << QStringList{"escape+Continue"} << QStringList{""} << "Cancel burning" << true << "" << "0" << 1;
    QTest::newRow("second box rejected counts as cancel") << QStringList{"Continue", "reject"} << QStringList{kBurned} << "Cancel Burning" << false << "Cancel Burning" << "0" << 2;
}

// clang-format on

void TstOtpBurnConfirmation::burn()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, boardErrors);
    QFETCH(QString, cancelText);
    QFETCH(bool, result);
    QFETCH(QString, error);
    QFETCH(QString, calls);
    QFETCH(int, questions);

    QWidget page;
    QStringList forced;
    QStringList errorsAtCall;
    // Records each force flag and the error text passed in, then answers by call index.
    // QStringList::value past the end gives an empty string, so an unlisted call succeeds.
    auto baseBurn = [&](QString& err, bool force) {
        forced << QString::number(int(force));
        errorsAtCall << err;
        const QString answer = boardErrors.value(forced.size() - 1);
        if (answer.isEmpty())
            return true;
        if (answer != QLatin1String("<empty>"))
            err = answer;
        return false;
    };
    // Built before the burn so it answers every box the call opens.
    ModalAnswerer answerer(answers);
    QString err;
    // Kept in a named QByteArray because burn() takes a const char*, which must stay valid for the
    // whole call.
    const QByteArray cancel = cancelText.toLatin1();
    const bool ok = OtpBurnConfirmation::burn(&page, "WZ410", cancel.constData(), kBurned, err, baseBurn);

    QCOMPARE(ok, result);
    QCOMPARE(err, error);
    QCOMPARE(forced.join(QLatin1Char(',')), calls);
    QCOMPARE(answerer.seen().size(), questions);
    // All scripted answers were used, so no question was skipped.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().first().text, kQuestion);
    // Only a second question carries kBurned; with one question nothing more is checked.
    if (questions == 2) {
        QCOMPARE(answerer.seen().at(1).text, kBurned);
        // The forced burn starts with an empty error text.
        if (forced.size() == 2)
            QCOMPARE(errorsAtCall.at(1), QString());
    }
}

void TstOtpBurnConfirmation::boxShape()
{
    ModalAnswerer answerer({QStringLiteral("Cancel")});
    QWidget page;
    // ask() returns false when the box is answered Cancel.
    QVERIFY(!OtpBurnConfirmation::ask(&page, "WZ430", kQuestion));
    QCOMPARE(answerer.seen().size(), 1);
    const ModalAnswerer::Seen box = answerer.seen().first();
    QCOMPARE(box.title, QStringLiteral("Tips"));
    QVERIFY(box.warningIcon);
    QCOMPARE(box.buttons, QStringList({QStringLiteral("Continue"), QStringLiteral("Cancel")}));
    QCOMPARE(box.defaultButton, QStringLiteral("Continue"));
    // With no escape button, Escape cannot pick an answer, which the escape row relies on.
    QCOMPARE(box.escapeButton, QString());
}

// A close request (window manager, Alt+F4) neither burns nor ends the question; only a button does.
void TstOtpBurnConfirmation::closeRequestIsNoAnswer()
{
    QWidget page;
    int burns = 0;
    // The close request comes first; the box must survive it until Cancel is clicked.
    ModalAnswerer answerer({QStringLiteral("close+Cancel")});
    QString err;
    const bool ok =
        OtpBurnConfirmation::burn(&page, "WZ410", "Cancel burning", kBurned, err, [&](QString&, bool) {
            ++burns;
            return true;
        });
    QVERIFY(!ok);
    // Cancel on the first question ends before any burn, so the lambda never runs.
    QCOMPARE(burns, 0);
    QCOMPARE(err, QStringLiteral("Cancel burning"));
    QCOMPARE(answerer.seen().size(), 1);
    QVERIFY(answerer.seen().first().stillOpenAfterClose);
}

// Creates the application object the widgets and modal boxes need.
QTEST_MAIN(TstOtpBurnConfirmation)
#include "tst_otpburnconfirmation.moc"
