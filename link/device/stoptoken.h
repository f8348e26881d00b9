#pragma once

#include <QMetaType>

#include <atomic>
#include <memory>

// A run's one stop signal. The window that runs a test makes a fresh token per run and stops it
// when it closes; every batch request of the run (board steps, analyzer or ammeter queries)
// carries a copy, and the device thread serving it checks it between its steps, so nothing more
// goes out once the window is going. Copies share one flag; a default token is a fresh one.
class StopToken
{
public:
    StopToken() : flag(std::make_shared<std::atomic<bool>>(false)) {}

    // Any thread.
    void stop() const { flag->store(true); }
    bool isStopped() const { return flag->load(); }

private:
    std::shared_ptr<std::atomic<bool>> flag;
};

Q_DECLARE_METATYPE(StopToken)
