#pragma once
// Base of the game's threads. Run starts Body on a new thread; Kill is a cooperative stop: it
// asks the body to stop (its sleeps end at once, StopRequested turns true) and waits for it to
// finish. A finished thread object can be run again from the start.
//
// A derived class must call Kill() in its own destructor (before its members go away) if its
// body may still be running then.

#include "platform/Sleeper.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <thread>

class Thread {
public:
    Thread() = default;
    virtual ~Thread();

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts Body; does nothing while the body is still running.
    void Run();
    // Requests a stop and waits for the body to end. From the thread's own body it only
    // requests the stop.
    void Kill();
    bool IsRunning() const;
    bool StopRequested() const;
    void SetSleeper(std::shared_ptr<Sleeper> sleeper);

protected:
    virtual void Body() = 0;
    // Sleeps through the sleeper; returns early when a stop is requested.
    void Sleep(int milliseconds);

private:
    mutable std::mutex m_mutex;
    std::jthread m_thread;
    std::stop_source m_stop{std::nostopstate};
    std::shared_ptr<Sleeper> m_sleeper;
    std::atomic<bool> m_running{false};
};
