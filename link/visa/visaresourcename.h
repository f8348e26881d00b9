#pragma once

#include <QString>

// A VISA resource name taken apart. Only the forms the built-in backends and the GPIB check need
// are parsed in detail; every other well-formed name keeps its kind and its text.
class VisaResourceName
{
public:
    enum Kind { Invalid, TcpipSocket, TcpipInstr, UsbInstr, GpibInstr, Other };

    static VisaResourceName parse(const QString& text);

    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Invalid; }
    QString text() const { return m_text; }
    int board() const { return m_board; }

    // TCPIP
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // USB
    quint16 vendorId() const { return m_vendor; }
    quint16 productId() const { return m_product; }
    QString serialNumber() const { return m_serial; }
    int usbInterface() const { return m_interface; }
    // GPIB
    int primaryAddress() const { return m_primary; }
    int secondaryAddress() const { return m_secondary; }

private:
    Kind m_kind = Invalid;
    QString m_text;
    int m_board = 0;
    QString m_host;
    quint16 m_port = 0;
    quint16 m_vendor = 0;
    quint16 m_product = 0;
    QString m_serial;
    int m_interface = -1;
    int m_primary = -1;
    int m_secondary = -1;
};
