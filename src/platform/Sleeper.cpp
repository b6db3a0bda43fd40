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

namespace {

std::mutex g_defaultMutex;
std::shared_ptr<Sleeper> g_default;

} // namespace

std::shared_ptr<Sleeper> DefaultSleeper()
{
    std::lock_guard<std::mutex> guard(g_defaultMutex);
    if (!g_default) {
        g_default = std::make_shared<RealSleeper>();
    }
    return g_default;
}

void SetDefaultSleeper(std::shared_ptr<Sleeper> sleeper)
{
    std::lock_guard<std::mutex> guard(g_defaultMutex);
    g_default = std::move(sleeper);
}
