/*
 * Takes a resource name apart. It splits the text at "::", reads the interface word and an
 * optional board number from the first part, and then applies per-interface rules. Each rule
 * returns early, leaving the kind Invalid, unless the form is fully recognised. The original text
 * is always kept, so a name can still be passed on verbatim.
 */
#include "visaresourcename.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// "0x1234" or "4660"; false when the text is no 16-bit number.
bool parseUsbId(const QString& text, quint16& out)
{
    bool ok = false;
    uint value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toUInt(&ok, 16);
    else
        value = text.toUInt(&ok, 10);
    // The length limit rejects padded forms whose value would fit: "0x00001234" has 10 characters
    // and is refused, while "65535" is accepted.
    if (!ok || value > 0xFFFF || text.size() > 6)
        return false;
    out = static_cast<quint16>(value);
    return true;
}

bool parseInt(const QString& text, int min, int max, int& out)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    // The first-character check rejects a leading sign or space, such as "+5", which toInt would
    // otherwise accept.
    if (!ok || value < min || value > max || text.isEmpty() || !text.at(0).isDigit())
        return false;
    out = value;
    return true;
}

} // namespace

VisaResourceName VisaResourceName::parse(const QString& text)
{
    VisaResourceName name;
    name.m_text = text;
    const QStringList parts = text.split(QStringLiteral("::"));
    // The letter class excludes digits, so trailing digits always land in the board group: "GPIB0"
    // gives "GPIB" and "0", and "GPIB-VXI1" gives "GPIB-VXI" and "1".
    static const QRegularExpression head(QStringLiteral("^([A-Za-z][A-Za-z-]*?)(\\d*)$"));
    const QRegularExpressionMatch m = head.match(parts.value(0));
    if (!m.hasMatch() || parts.size() < 2)
        return name;
    const QString interface = m.captured(1).toUpper();
    if (!m.captured(2).isEmpty() && !parseInt(m.captured(2), 0, 65535, name.m_board))
        return name;
    const QString last = parts.last().toUpper();
    if (interface == QLatin1String("TCPIP")) {
        if (parts.at(1).isEmpty())
            return name;
        name.m_host = parts.at(1);
        // A socket needs exactly host::port::SOCKET after the interface. A TCPIP name fitting
        // neither branch keeps its host but stays Invalid.
        if (parts.size() == 4 && last == QLatin1String("SOCKET")) {
            int port = 0;
            if (!parseInt(parts.at(2), 1, 65535, port))
                return name;
            name.m_port = static_cast<quint16>(port);
            name.m_kind = TcpipSocket;
        } else if (parts.size() == 2 || (parts.size() <= 4 && last == QLatin1String("INSTR"))) {
            name.m_kind = TcpipInstr;
        }
        return name;
    }
    if (interface == QLatin1String("USB")) {
        // Five parts is vid::pid::serial::INSTR. Six parts adds a USB interface number before
        // INSTR.
        if ((parts.size() != 5 && parts.size() != 6) || last != QLatin1String("INSTR"))
            return name;
        if (!parseUsbId(parts.at(1), name.m_vendor) || !parseUsbId(parts.at(2), name.m_product))
            return name;
        name.m_serial = parts.at(3);
        if (parts.size() == 6 && !parseInt(parts.at(4), 0, 255, name.m_interface))
            return name;
        name.m_kind = UsbInstr;
        return name;
    }
    if (interface == QLatin1String("GPIB")) {
        // The count excludes a trailing INSTR. "GPIB0::5::INSTR" gives count 2 and primary 5;
        // "GPIB0::5::3::INSTR" gives count 3 and secondary 3.
        int count = parts.size();
        if (last == QLatin1String("INSTR"))
            --count;
        else if (last == QLatin1String("INTFC")) {
            name.m_kind = Other;
            return name;
        }
        if (count < 2 || count > 3 || !parseInt(parts.at(1), 0, 30, name.m_primary))
            return name;
        if (count == 3 && !parseInt(parts.at(2), 0, 31, name.m_secondary))
            return name;
        name.m_kind = GpibInstr;
        return name;
    }
    static const QStringList others = {QStringLiteral("ASRL"), QStringLiteral("VXI"), QStringLiteral("GPIB-VXI"),
                                       QStringLiteral("PXI")};
    // These interfaces become Other without further parsing. Any unknown interface word stays
    // Invalid.
    if (others.contains(interface))
        name.m_kind = Other;
    return name;
}
