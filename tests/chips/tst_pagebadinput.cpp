// Bad input on the receiver and transceiver pages, typed as a user types it into the shipped
// pages in the page host: whatever lands in a field, nothing crashes, a text the item refuses
// leaves the register image as it was, a text it flags blocks Export, and putting the old text
// back gives the old image.
#include "boardfixture.h"
#include "chipwidget.h"
#include "edititem.h"
#include "findpushbutton.h"
#include "pagehost.h"
#include "shippedpage.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

struct ShippedPage
{
    const char* part;
    int cid;
};

const ShippedPage kPages[] = {{"WZ440", 11}, {"WZ460", 10}, {"WZ420", 13}, {"WZ421", 12},
                              {"WZ500", 1},  {"WZ800", 9},  {"WZ510", 14}, {"WZ810", 15}};

// The items a user can type into or pick from right now: shown groups, enabled.
QList<EditItem*> reachableItems(PageHost& host, bool options)
{
    QList<EditItem*> found;
    const QMap<int, EditItem*> items = host.activeEditItems();
    for (EditItem* item : items) {
        if (!ChipWidget::isItemEnabled(item) || item->isOptionMode() != options)
            continue;
        if (!options && !item->lineEdit()->isEnabled())
            continue;
        found << item;
    }
    return found;
}

// Select all, then the keys; an empty text is typed as a Backspace over the selection.
void typeOver(EditItem* item, const QString& text)
{
    QLineEdit* edit = item->lineEdit();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

QString where(const char* part, const EditItem* item, const QString& text)
{
    return QStringLiteral("%1 item 0x%2 (%3), text \"%4\"")
        .arg(QLatin1String(part))
        .arg(item->eid(), 4, 16, QLatin1Char('0'))
        .arg(item->name(), text);
}

QString diff(const QMap<quint8, quint8>& before, const QMap<quint8, quint8>& after)
{
    QStringList lines;
    QMap<quint8, quint8> all = before;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        all.insert(it.key(), it.value());
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const quint8 addr = it.key();
        if (before.contains(addr) && after.contains(addr) && before.value(addr) == after.value(addr))
            continue;
        lines << QStringLiteral("reg %1: %2 -> %3")
                     .arg(addr)
                     .arg(before.contains(addr) ? QString::asprintf("0x%02X", before.value(addr))
                                                : QStringLiteral("none"))
                     .arg(after.contains(addr) ? QString::asprintf("0x%02X", after.value(addr))
                                               : QStringLiteral("none"));
    }
    return lines.join(QStringLiteral("; "));
}

} // namespace

class TstPageBadInput : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void typedBadTextKeepsTheImage_data();
    void typedBadTextKeepsTheImage();
    void storedOptionTheListLacksKeepsTheImage_data();
    void storedOptionTheListLacksKeepsTheImage();

private:
    BoardFixture fixture;
};

void TstPageBadInput::initTestCase()
{
    QStringList rows{QStringLiteral("data/base.sql")};
    for (const ShippedPage& page : kPages)
        rows << QStringLiteral("data/chips/%1.sql").arg(QLatin1String(page.part));
    QVERIFY(fixture.start(rows));
}

void TstPageBadInput::cleanupTestCase()
{
    fixture.stop();
}

void TstPageBadInput::typedBadTextKeepsTheImage_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("text");
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {{"empty", ""},
                 {"letters", "abc"},
                 {"minus", "-"},
                 {"huge", "999999999999999999999999"},
                 {"overflowing exponent", "1e999"},
                 {"bare hex prefix", "0x"},
                 {"spaces", "   "},
                 {"hex word with a non-hex digit", "0x12G4"}};
    for (const ShippedPage& page : kPages) {
        for (const auto& c : cases)
            QTest::addRow("%s %s", page.part, c.name)
                << page.cid << QString::fromLatin1(page.part) << QString::fromLatin1(c.text);
    }
}

// Every line edit of the page's current face in turn: type the bad text, then put the old one
// back. A text the item refuses leaves the image as it was; a text it flags makes the whole
// configuration invalid, so Export and the board operations stay off. When every state the keys
// passed through was refused or flagged, putting the old text back gives the old image exactly;
// a key that formed a valid value on the way (the "1" of "1e999") was a real edit and may have
// cut dependent items, as typing that value would.
void TstPageBadInput::typedBadTextKeepsTheImage()
{
    QFETCH(int, cid);
    QFETCH(QString, part);
    QFETCH(QString, text);
    auto host = openShippedPage(cid);
    QVERIFY(host);
    QPushButton* exportButton = findPushButton(*host, QStringLiteral("Export"));
    QVERIFY(exportButton);
    const QByteArray name = part.toLatin1();
    const QList<EditItem*> items = reachableItems(*host, false);
    QVERIFY2(!items.isEmpty(), name.constData());
    for (EditItem* item : items) {
        const S_RegData before = host->assembleConfig();
        const QString oldText = item->text();
        QVERIFY(exportButton->isEnabled() == (before.valid != 0));

        bool validOnTheWay = false;
        const QMetaObject::Connection watch =
            connect(item, &EditItem::editChanged, this, [&](EditItem* changed, const QString& now, int) {
                validOnTheWay = validOnTheWay || (changed->isValid() && now != oldText);
            });
        typeOver(item, text);
        disconnect(watch);
        const S_RegData typed = host->assembleConfig();
        const QString shown = item->text();
        const QString at =
            where(name.constData(), item, text) + QStringLiteral(" shown as \"%1\"").arg(shown);
        if (shown == oldText && !validOnTheWay)
            QVERIFY2(typed.regs == before.regs,
                     qPrintable(at + QStringLiteral(": ") + diff(before.regs, typed.regs)));
        if (!item->isValid()) {
            QVERIFY2(typed.valid == 0, qPrintable(at));
            QVERIFY2(!exportButton->isEnabled(), qPrintable(at));
        }

        item->setText(oldText);
        QVERIFY2(item->text() == oldText, qPrintable(at));
        const S_RegData back = host->assembleConfig();
        QVERIFY2(back.valid == before.valid && exportButton->isEnabled() == (back.valid != 0),
                 qPrintable(at));
        if (!validOnTheWay) {
            QVERIFY2(back.regs == before.regs,
                     qPrintable(at + QStringLiteral(", put back: ") + diff(before.regs, back.regs)));
            QVERIFY2(back.comment == before.comment, qPrintable(at));
        }
    }
}

void TstPageBadInput::storedOptionTheListLacksKeepsTheImage_data()
{
    QTest::addColumn<int>("cid");
    QTest::addColumn<QString>("part");
    for (const ShippedPage& page : kPages)
        QTest::newRow(page.part) << page.cid << QString::fromLatin1(page.part);
}

// A named configuration saved before a list shrank names an option the list no longer has: it
// reaches the item as the number of an option past the end. The item cannot take it, so the
// image stays, unless the page says the configuration is invalid.
void TstPageBadInput::storedOptionTheListLacksKeepsTheImage()
{
    QFETCH(int, cid);
    QFETCH(QString, part);
    auto host = openShippedPage(cid);
    QVERIFY(host);
    const QByteArray name = part.toLatin1();
    const QList<EditItem*> items = reachableItems(*host, true);
    QVERIFY2(!items.isEmpty(), name.constData());
    for (EditItem* item : items) {
        const S_RegData before = host->assembleConfig();
        const QString oldText = item->text();
        const int oldIndex = item->currentIndex();
        // Past the end, and not the text of an option either (lists of lengths name numbers).
        int past = item->count();
        while (item->comboBox()->findText(QString::number(past)) >= 0)
            ++past;
        const QString missing = QString::number(past);

        host->setEditValues({{item->eid(), missing}});
        const S_RegData stored = host->assembleConfig();
        const QString at = where(name.constData(), item, missing);
        QVERIFY2(item->currentIndex() == oldIndex, qPrintable(at));
        QVERIFY2(stored.valid == 0 || stored.regs == before.regs,
                 qPrintable(at + QStringLiteral(": ") + diff(before.regs, stored.regs)));

        host->setEditValues({{item->eid(), oldText}});
        QVERIFY2(item->text() == oldText && !item->comboBox()->isEditable(), qPrintable(at));
        const S_RegData back = host->assembleConfig();
        QVERIFY2(back.regs == before.regs,
                 qPrintable(at + QStringLiteral(", set back: ") + diff(before.regs, back.regs)));
        QCOMPARE(back.valid, before.valid);
    }
}

QTEST_MAIN(TstPageBadInput)
#include "tst_pagebadinput.moc"
