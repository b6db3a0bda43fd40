#pragma once
// A counting semaphore made of a mutex and a condition variable.

#include <chrono>
#include <condition_variable>
#include <mutex>

class Semaphore {
public:
    explicit Semaphore(int initial);

    // Waits until a count is available and takes it.
    void Acquire();
    // Takes a count if one is available within the timeout; false when none came.
    bool TryAcquire(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
    // Returns one count, letting exactly one waiter through.
    void Release();
    int Count() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_available;
    int m_count;
};
