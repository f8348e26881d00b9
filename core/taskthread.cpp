/*
 * run() loops while running: each pass sleeps interval milliseconds on sleepWake, then emits
 * tasked(). The destructor clears running, sets abandoned under sleepMutex and notifies, so a
 * sleeping run() returns without emitting.
 */
#include "taskthread.h"

#include <chrono>

TaskThread::TaskThread(int intervalMs, QObject* parent) : QThread(parent), interval(intervalMs), running(true)
{
}

TaskThread::~TaskThread()
{
    running = false;
    {
        std::lock_guard<std::mutex> lock(sleepMutex);
        abandoned = true;
    }
    sleepWake.notify_all();
    wait(10000);
}

void TaskThread::onQuit()
{
    running = false;
}

void TaskThread::run()
{
    while (running) {
        {
            std::unique_lock<std::mutex> lock(sleepMutex);
            if (sleepWake.wait_for(lock, std::chrono::milliseconds(interval), [this] { return abandoned; }))
                return;
        }
        emit tasked();
    }
}
