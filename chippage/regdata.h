#pragma once

#include <QMap>
#include <QMetaType>
#include <QString>

// A page's register configuration, copied by value into every operation, export and view.
struct S_RegData
{
    QString comment;               // export comment lines
    quint8 valid = 0;              // 1 when every enabled item of the active groups was in range
    quint16 crc = 0;               // File CRC of the register image
    QMap<quint8, quint8> noIdRegs; // replacement values for the "NO ID CRC"
    QMap<quint8, quint8> regs;     // register image, ascending address
};

Q_DECLARE_METATYPE(S_RegData)
