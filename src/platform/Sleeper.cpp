#include "platform/Sleeper.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

void RealSleeper::Sleep(int milliseconds, const std::stop_token& stop)
{
    if (milliseconds <= 0) {
        return;
    }
    std::mutex mutex;
    std::condition_variable_any woken;
    std::unique_lock<std::mutex> lock(mutex);
    woken.wait_for(lock, stop, std::chrono::milliseconds(milliseconds), [] { return false; });
}

void ZeroSleeper::Sleep(int, const std::stop_token&) {}

std::shared_ptr<Sleeper> DefaultSleeper()
{
    // A real sleeper keeps nothing between sleeps, so every thread may share this one.
    static const std::shared_ptr<Sleeper> real = std::make_shared<RealSleeper>();
    return real;
}
