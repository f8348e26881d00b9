#pragma once

#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>

// Emits tasked() every interval until onQuit() is called; the loop ends after the current sleep.
class TaskThread : public QThread
{
    Q_OBJECT

public:
    explicit TaskThread(int intervalMs, QObject* parent = nullptr);
    // Cuts the current sleep short so that the join waits at most for one emission.
    ~TaskThread() override;

signals:
    void tasked();

public slots:
    void onQuit();

protected:
    void run() override;

private:
    const int interval;
    std::atomic<bool> running;

    // Only the destructor wakes the sleep early.
    std::mutex sleepMutex;
    std::condition_variable sleepWake;
    bool abandoned = false;
};
