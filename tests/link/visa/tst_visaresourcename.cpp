/*
 * Table-driven checks of resource-name parsing and of the find-expression matcher. parse_data
 * lists texts with the kind, host, port and GPIB primary address each must yield. parse always
 * compares the kind and compares the other fields only for valid names, so invalid rows carry
 * placeholder values. usbFields covers the USB-only accessors, and expression_data pairs an
 * expression with a name and whether it must match.
 */
#include "visaexpression.h"
#include "visaresourcename.h"

#include <QtTest>

class TestVisaResourceName : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void usbFields();
    void expression_data();
    void expression();
};

void TestVisaResourceName::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<int>("primary");

    using R = VisaResourceName;
    QTest::newRow("socket") << "TCPIP0::127.0.0.1::5025::SOCKET" << int(R::TcpipSocket) << "127.0.0.1" << 5025 << -1;
    // Interface and class names match in any case, and the board number may be left out.
    QTest::newRow("socket no board, lower case") << "tcpip::bench-sa::5025::socket" << int(R::TcpipSocket)
                                                 << "bench-sa" << 5025 << -1;
    QTest::newRow("socket board 3") << "TCPIP3::10.0.0.1::1::SOCKET" << int(R::TcpipSocket) << "10.0.0.1" << 1 << -1;
    // The port must lie from 1 to 65535: 0 and 65536 are rejected, as is a port with trailing
    // letters.
    QTest::newRow("socket port 0") << "TCPIP0::10.0.0.1::0::SOCKET" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("socket port too big") << "TCPIP0::10.0.0.1::65536::SOCKET" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("socket port not a number") << "TCPIP0::10.0.0.1::50x::SOCKET" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("socket empty host") << "TCPIP0::::5025::SOCKET" << int(R::Invalid) << "" << 0 << -1;
    // A LAN INSTR name reports port 0 and is TcpipInstr, like the short form with no device or
    // class.
    QTest::newRow("lan instr") << "TCPIP0::10.0.0.1::inst0::INSTR" << int(R::TcpipInstr) << "10.0.0.1" << 0 << -1;
    QTest::newRow("lan short") << "TCPIP::10.0.0.1" << int(R::TcpipInstr) << "10.0.0.1" << 0 << -1;
    QTest::newRow("gpib") << "GPIB0::12::INSTR" << int(R::GpibInstr) << "" << 0 << 12;
    // A secondary address of 96 is rejected while 31 is accepted; as a primary address 31 is
    // already too big.
    QTest::newRow("gpib secondary") << "GPIB1::3::96::INSTR" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("gpib secondary ok") << "GPIB1::3::31::INSTR" << int(R::GpibInstr) << "" << 0 << 3;
    QTest::newRow("gpib no class") << "GPIB0::7" << int(R::GpibInstr) << "" << 0 << 7;
    QTest::newRow("gpib address 31") << "GPIB0::31::INSTR" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("gpib negative") << "GPIB0::-1::INSTR" << int(R::Invalid) << "" << 0 << -1;
    // A known interface with a class other than INSTR, or a serial name, parses as Other rather
    // than Invalid.
    QTest::newRow("gpib interface") << "GPIB0::INTFC" << int(R::Other) << "" << 0 << -1;
    QTest::newRow("serial") << "ASRL1::INSTR" << int(R::Other) << "" << 0 << -1;
    QTest::newRow("empty") << "" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("unknown interface") << "FOO0::1::INSTR" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("path text") << "/dev/usbtmc0" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("usb missing class") << "USB0::0x1234::0x5678::SN000001" << int(R::Invalid) << "" << 0 << -1;
    // Ids must be hex digits that fit in 16 bits; 0x10000 is one past the limit.
    QTest::newRow("usb bad vendor") << "USB0::0x1G00::0x5678::X::INSTR" << int(R::Invalid) << "" << 0 << -1;
    QTest::newRow("usb vendor too big") << "USB0::0x10000::0x5678::X::INSTR" << int(R::Invalid) << "" << 0 << -1;
}

void TestVisaResourceName::parse()
{
    QFETCH(QString, text);
    QFETCH(int, kind);
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(int, primary);
    const VisaResourceName name = VisaResourceName::parse(text);
    QCOMPARE(int(name.kind()), kind);
    if (kind == VisaResourceName::Invalid)
        return;
    QCOMPARE(name.host(), host);
    QCOMPARE(int(name.port()), port);
    QCOMPARE(name.primaryAddress(), primary);
}

void TestVisaResourceName::usbFields()
{
    const VisaResourceName a = VisaResourceName::parse("USB0::0x1234::0x5678::SN000001::INSTR");
    QCOMPARE(int(a.kind()), int(VisaResourceName::UsbInstr));
    QCOMPARE(a.vendorId(), quint16(0x1234));
    QCOMPARE(a.productId(), quint16(0x5678));
    QCOMPARE(a.serialNumber(), QStringLiteral("SN000001"));
    // With no interface field, usbInterface is -1.
    QCOMPARE(a.usbInterface(), -1);

    // Decimal ids, an interface number and a different board all name the same kind of thing.
    const VisaResourceName b = VisaResourceName::parse("usb2::4660::22136::sn000001::0::instr");
    QCOMPARE(int(b.kind()), int(VisaResourceName::UsbInstr));
    QCOMPARE(b.board(), 2);
    QCOMPARE(b.vendorId(), quint16(0x1234));
    QCOMPARE(b.productId(), quint16(0x5678));
    // The serial keeps its case as written.
    QCOMPARE(b.serialNumber(), QStringLiteral("sn000001"));
    QCOMPARE(b.usbInterface(), 0);
}

void TestVisaResourceName::expression_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");

    const QString usb = "USB0::0x1234::0x5678::SN000001::INSTR";
    QTest::newRow("usb any") << "USB?*::INSTR" << usb << true;
    QTest::newRow("usb any lower case") << "usb?*::instr" << usb << true;
    QTest::newRow("usb no tail") << "USB?*::INSTR" << "USB0::0x1234::0x5678::SN000001::RAW" << false;
    QTest::newRow("usb one char only") << "USB?::INSTR" << usb << false;
    // "?*" is any run of characters, the empty one included; a lone "?" is exactly one.
    QTest::newRow("question star may be empty") << "USB?*::INSTR" << "USB::INSTR" << true;
    QTest::newRow("question needs one") << "USB?::INSTR" << "USB::INSTR" << false;
    // A lone * is no wildcard, so USB*::INSTR misses the full name; with nothing before it, *
    // makes the expression invalid.
    QTest::newRow("not a glob star") << "USB*::INSTR" << usb << false;
    QTest::newRow("gpib") << "GPIB?*INSTR" << "GPIB0::12::INSTR" << true;
    QTest::newRow("gpib not usb") << "GPIB?*INSTR" << usb << false;
    QTest::newRow("everything") << "?*" << usb << true;
    QTest::newRow("set") << "GPIB[0-1]::1[0-9]::INSTR" << "GPIB1::12::INSTR" << true;
    QTest::newRow("negated set") << "GPIB[^0]::?*" << "GPIB0::12::INSTR" << false;
    QTest::newRow("alternative") << "(GPIB|USB)?*INSTR" << usb << true;
    QTest::newRow("plus") << "A+B" << "AAAB" << true;
    // A dot stands for itself, so 10x0x0x1 does not match.
    QTest::newRow("dot is literal") << "TCPIP0::10.0.0.1::?*" << "TCPIP0::10x0x0x1::5025::SOCKET" << false;
    // A backslash makes the next character literal: A\? matches only "A?".
    QTest::newRow("escaped question") << "A\\?" << "A?" << true;
    QTest::newRow("escaped question literal") << "A\\?" << "AB" << false;
    QTest::newRow("leading star invalid") << "*USB" << "USB" << false;
    // An invalid expression matches nothing instead of failing the call.
    QTest::newRow("open set invalid") << "USB[0" << "USB0" << false;
}

void TestVisaResourceName::expression()
{
    QFETCH(QString, expression);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    // Each row builds a fresh VisaExpression, so an invalid expression is judged only by matches
    // returning false.
    QCOMPARE(VisaExpression(expression).matches(name), matches);
}

QTEST_GUILESS_MAIN(TestVisaResourceName)
#include "tst_visaresourcename.moc"
