/*
 * Keeps the scripted port's state in plain members. open() and close() clear both buffers. write()
 * logs every call, but queues the scripted answer in arriving only when the write is accepted in
 * full. waitForReadyRead() moves arriving into input, which readAll() hands out and empties.
 */
#include "scriptedserialport.h"

#include <QThread>

ScriptedSerialPort::ScriptedSerialPort(QObject* parent) : SerialPort(parent) {}

void ScriptedSerialPort::raiseOnNextRead(QSerialPort::SerialPortError error, int repeats)
{
    readError = error;
    readErrorRepeats = repeats;
}

bool ScriptedSerialPort::open(QIODevice::OpenMode)
{
    ++opens;
    // Opening a port that is already open fails without asking openResult, but the call still
    // takes a number.
    if (opened || !openResult(opens))
        return false;
    opened = true;
    input.clear();
    arriving.clear();
    return true;
}

void ScriptedSerialPort::close()
{
    if (!opened)
        return;
    ++closes;
    opened = false;
    input.clear();
    arriving.clear();
}

bool ScriptedSerialPort::clear(QSerialPort::Directions directions)
{
    if (!opened)
        return false;
    if (directions & QSerialPort::Input)
        input.clear();
    return true;
}

qint64 ScriptedSerialPort::write(const QByteArray& data)
{
    written.append(data);
    if (!opened)
        return -1;
    // For example, a 5-byte write scripted to accept 3 bytes is logged but gets no answer.
    const qint64 accepted = writeResult(written.size(), data);
    if (accepted == data.size())
        arriving.append(answer(data));
    return accepted;
}

bool ScriptedSerialPort::waitForBytesWritten(int)
{
    ++writeWaits;
    if (!opened)
        return false;
    if (writeWaitResult(writeWaits))
        return true;
    reportError(QSerialPort::WriteError);
    return false;
}

bool ScriptedSerialPort::waitForReadyRead(int msecs)
{
    // The scripted errors are raised even when the port is closed, and only once, because the
    // count ends at zero.
    for (; readErrorRepeats > 0; --readErrorRepeats)
        reportError(readError);
    if (!opened)
        return false;
    input.append(arriving);
    arriving.clear();
    if (!input.isEmpty())
        return true;
    // A negative wait sleeps for no time at all.
    QThread::msleep(static_cast<unsigned long>(qMax(0, msecs)));
    return false;
}

QByteArray ScriptedSerialPort::readAll()
{
    const QByteArray out = input;
    input.clear();
    return out;
}
