/*
 * Filters port errors: only a read or resource error on an open, hung-up port closes it and raises
 * lost().
 */
#include "serialport.h"

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

void SerialPort::reportError(QSerialPort::SerialPortError error)
{
    if (error != QSerialPort::ReadError && error != QSerialPort::ResourceError)
        return;
    if (!isOpen())
        return;
    if (!hungUp())
        return;
    close();
    emit lost(error);
}
