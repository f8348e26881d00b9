#pragma once

class QObject;
class SerialPort;

// Where a serial worker gets its port. The base makes the real one (SystemSerialPort); a test
// derives its own to hand out a scripted port.
class SerialPortFactory
{
public:
    virtual ~SerialPortFactory() = default;

    // A closed port owned by `parent`.
    virtual SerialPort* createPort(QObject* parent) const;

    // The factory of real ports.
    static const SerialPortFactory& system();
};
