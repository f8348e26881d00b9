#pragma once

#include <QByteArray>
#include <QMutex>

// Fixed-capacity byte queue shared between threads. When full, a new byte drops the oldest one.
class ByteRingBuffer
{
public:
    // A capacity below 1 is raised to 1.
    explicit ByteRingBuffer(int capacity);

    void clear();

    void put(char byte);
    void put(const QByteArray& data);
    void put(const char* data, int length);

    // The oldest byte, removed; 0 when empty.
    char take();
    // The byte at (read position + index) modulo the capacity, left in place.
    char peek(int index) const;
    // Takes every held byte into out (which must have room for count() bytes), oldest first.
    void readAll(char* out, int& length);

    int count() const;

private:
    void putLocked(char byte);
    char takeLocked();

    QByteArray storage;
    const int capacity;
    int writePos = 0;
    int readPos = 0;
    int held = 0;
    mutable QMutex mutex;
};
