/*
 * Implements a mutex-guarded circular byte queue. writePos is (readPos + held) modulo capacity.
 * Every slot that holds no byte is kept zero, because clear() fills the storage and each take
 * zeroes its slot, so peek() outside the held range returns 0.
 */
#include "byteringbuffer.h"

#include <QMutexLocker>

ByteRingBuffer::ByteRingBuffer(int capacity) : storage(qMax(capacity, 1), '\0'), capacity(qMax(capacity, 1))
{
}

void ByteRingBuffer::clear()
{
    QMutexLocker lock(&mutex);
    storage.fill('\0');
    writePos = 0;
    readPos = 0;
    held = 0;
}

void ByteRingBuffer::put(char byte)
{
    QMutexLocker lock(&mutex);
    putLocked(byte);
}

void ByteRingBuffer::put(const QByteArray& data)
{
    put(data.constData(), data.size());
}

void ByteRingBuffer::put(const char* data, int length)
{
    QMutexLocker lock(&mutex);
    for (int i = 0; i < length; ++i)
        putLocked(data[i]);
}

char ByteRingBuffer::take()
{
    QMutexLocker lock(&mutex);
    return takeLocked();
}

char ByteRingBuffer::peek(int index) const
{
    QMutexLocker lock(&mutex);
    // A true modulo, so a negative index cannot reach outside the storage.
    const qint64 position = ((qint64(readPos) + index) % capacity + capacity) % capacity;
    return storage.at(static_cast<int>(position));
}

void ByteRingBuffer::readAll(char* out, int& length)
{
    QMutexLocker lock(&mutex);
    // Taken under one lock, so bytes put by another thread meanwhile wait for the next call.
    length = held;
    for (int i = 0; i < length; ++i)
        out[i] = takeLocked();
}

int ByteRingBuffer::count() const
{
    QMutexLocker lock(&mutex);
    return held;
}

void ByteRingBuffer::putLocked(char byte)
{
    // When the buffer is full, the oldest byte is taken first. held never exceeds capacity, and
    // writePos then equals readPos.
    if (held == capacity)
        takeLocked();
    storage[writePos] = byte;
    writePos = (writePos + 1) % capacity;
    ++held;
}

char ByteRingBuffer::takeLocked()
{
    if (held == 0)
        return 0;
    const char byte = storage.at(readPos);
    // Zeroed so that peek() over empty slots reads 0.
    storage[readPos] = '\0';
    readPos = (readPos + 1) % capacity;
    --held;
    return byte;
}
