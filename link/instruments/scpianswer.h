#pragma once

#include <QByteArray>
#include <QElapsedTimer>

// When an instrument's answer counts as received, the same for every SCPI instrument of the bench:
// an answer is whole only with its line end. Bytes that stop short of it are a torn answer, a
// failed reading, never a value; their tail, when it comes later, is dropped before the next
// command so that it is not glued to the next answer.
//
// The port is anything with waitForReadyRead(int) and readAll() (a QTcpSocket, a SerialPort).
// Reads through VISA keep the same rule by their status: a read that ends before the answer's end
// is a time-out error with the bytes it had, and the socket backend drops late input before a write.
class ScpiAnswer
{
public:
    static bool isComplete(const QByteArray& bytes) { return bytes.contains('\n'); }

    // Whether the bytes the port holds (not taken from it) make a whole answer.
    template <typename Port> static bool holdsWholeAnswer(Port& port)
    {
        return isComplete(port.peek(port.bytesAvailable()));
    }

    // Adds what arrives to `received` until it holds a whole answer or `timeoutMs` has passed.
    // True only for a whole answer.
    template <typename Port> static bool readLine(Port& port, QByteArray& received, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        received += port.readAll();
        while (!isComplete(received)) {
            const int left = timeoutMs - int(clock.elapsed());
            if (left <= 0 || !port.waitForReadyRead(left))
                break;
            received += port.readAll();
        }
        return isComplete(received);
    }

    // Drops input left from an earlier exchange, bytes the system holds but the port has not yet
    // fetched included (a torn answer's tail that came after its wait gave up).
    template <typename Port> static void dropLateInput(Port& port)
    {
        port.readAll();
        if (port.waitForReadyRead(0))
            port.readAll();
    }
};
