#include "platform/Semaphore.h"

Semaphore::Semaphore(int initial) : m_count(initial) {}

void Semaphore::Acquire()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate makes a spurious wakeup go back to waiting.
    m_available.wait(lock, [this] { return m_count > 0; });
    --m_count;
}

bool Semaphore::TryAcquire(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // wait_for returns the predicate's value, so a zero timeout simply checks the count.
    if (!m_available.wait_for(lock, timeout, [this] { return m_count > 0; })) {
        return false;
    }
    --m_count;
    return true;
}

void Semaphore::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_count;
    }
    // Notifying after the mutex is released spares the woken waiter from blocking on it straight
    // away.
    m_available.notify_one();
}

int Semaphore::Count() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
