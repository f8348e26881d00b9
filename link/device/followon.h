#pragma once

#include <atomic>
#include <functional>
#include <memory>

class DeviceFacade;

// A device request the GUI thread has made ready (DeviceFacade::prepareFollowOn) and that goes out
// once, from whichever thread comes first: the device thread serving the request before it, as
// soon as that one has succeeded, or the GUI thread when it comes to wait for it. A bench point's
// exchanges then follow one another without the GUI thread waking up between them, each of which
// costs a thread switch, often to a sleeping core. Withdrawn before it went out, it never does.
class FollowOn
{
public:
    FollowOn(DeviceFacade* owner, std::function<void()> send) : facade(owner), sendRequest(std::move(send)) {}

    DeviceFacade* owner() const { return facade; }

    // Sends the request unless it went out or was withdrawn before; safe from any thread.
    bool send()
    {
        int expected = Ready;
        if (!state.compare_exchange_strong(expected, Sent))
            return false;
        sendRequest();
        return true;
    }
    // Makes sure the request never goes out; false when it already has. Safe from any thread.
    bool withdraw()
    {
        int expected = Ready;
        return state.compare_exchange_strong(expected, Withdrawn) || expected == Withdrawn;
    }
    bool wentOut() const { return state.load() == Sent; }

private:
    enum
    {
        Ready,
        Sent,
        Withdrawn
    };

    DeviceFacade* facade;
    std::function<void()> sendRequest;
    std::atomic<int> state{Ready};
};

using FollowOnPtr = std::shared_ptr<FollowOn>;
