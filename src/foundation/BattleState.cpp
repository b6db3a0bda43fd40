/*
 * Each part of the shared state has its own mutex or atomic. The dispatch list and the request
 * queue are emptied whole when drained, under their own locks. The three effect helpers only build
 * a ScreenRequest and queue it. The clock is one atomic count of milliseconds, with kNoClock
 * meaning none. The tick flag is paired with a condition variable that wakes waiters when the flag
 * drops.
 */
#include "foundation/BattleState.h"

#include "foundation/modLog.h"
#include "platform/Random.h"

#include <utility>

namespace {

// A battle run without a screen never drains the requests; beyond this many waiting requests the
// oldest are dropped (a screen drains every timer period, far below this).
constexpr size_t kMaxWaitingRequests = 4096;

ScreenRequest At(ScreenRequest::Kind kind, int32_t x, int32_t y)
{
    ScreenRequest request;
    request.kind = kind;
    request.x = x;
    request.y = y;
    return request;
}

} // namespace

// Every new state starts with its own random source built from BattleSeed, the same seed
// SetRandomSource falls back to.
BattleState::BattleState() : m_random(std::make_shared<RandomSource>(BattleSeed)) {}

BattleState::~BattleState() = default;

// --- Dispatches ----------------------------------------------------------------------------------

void BattleState::PushGameMessage(const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_messagesMutex);
    m_messages.push_back(text);
    modLog::Log(text); // takes the log's lock inside ours: messages, then log
}

std::vector<std::string> BattleState::DrainGameMessages()
{
    std::lock_guard<std::mutex> guard(m_messagesMutex);
    std::vector<std::string> taken;
    // Swapping empties the member and hands over the strings in one step under the lock, so no
    // push lands between taking and clearing.
    taken.swap(m_messages);
    return taken;
}

// --- Requests for the screen ---------------------------------------------------------------------

void BattleState::PushScreenRequest(const ScreenRequest& request)
{
    std::lock_guard<std::mutex> guard(m_requestsMutex);
    // Once 4096 requests are waiting, the oldest is dropped before the new one goes in, so the
    // queue never holds more than 4096.
    if (m_requests.size() >= kMaxWaitingRequests) {
        m_requests.pop_front();
    }
    m_requests.push_back(request);
}

std::vector<ScreenRequest> BattleState::DrainScreenRequests()
{
    std::lock_guard<std::mutex> guard(m_requestsMutex);
    std::vector<ScreenRequest> taken(m_requests.begin(), m_requests.end());
    // Copying and clearing happen under the same lock, so a request is never lost or returned
    // twice.
    m_requests.clear();
    return taken;
}

void BattleState::StartSoundThread(int32_t kind)
{
    ScreenRequest request;
    request.kind = ScreenRequest::Kind::Sound;
    request.soundKind = kind;
    PushScreenRequest(request);
}

void BattleState::StartExplosionThread(int32_t x, int32_t y)
{
    PushScreenRequest(At(ScreenRequest::Kind::Explosion, x, y));
}

void BattleState::StartGunsmokeThread(int32_t x, int32_t y)
{
    PushScreenRequest(At(ScreenRequest::Kind::Gunsmoke, x, y));
}

// --- The game clock ------------------------------------------------------------------------------

std::optional<DateTime> BattleState::Clock() const
{
    const int64_t milliseconds = m_clockMilliseconds.load();
    // Until the first PublishClock, the atomic still holds kNoClock and readers get no clock.
    if (milliseconds == kNoClock) {
        return std::nullopt;
    }
    return DateTime::FromMilliseconds(milliseconds);
}

// --- The tick ------------------------------------------------------------------------------------

void BattleState::GameThreadRunning(bool running)
{
    {
        // The flag is written under m_tickMutex even though it is atomic. This way a waiter that
        // has checked it under the mutex cannot miss the notification before it sleeps.
        std::lock_guard<std::mutex> guard(m_tickMutex);
        m_bGameThreadRunning = running;
    }
    // Only lowering the flag notifies, because waiters wait for it to be false.
    if (!running) {
        m_tickEnded.notify_all();
    }
}

bool BattleState::WaitForTickEnd(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_tickMutex);
    // Returns true at once when no tick is running. Otherwise it gives the predicate's value when
    // woken or when the timeout ends.
    return m_tickEnded.wait_for(lock, timeout, [this] { return !m_bGameThreadRunning; });
}

// --- The battle's random source ------------------------------------------------------------------

std::shared_ptr<RandomSource> BattleState::Random() const
{
    std::lock_guard<std::mutex> guard(m_randomMutex);
    return m_random;
}

void BattleState::SetRandomSource(std::shared_ptr<RandomSource> source)
{
    // A null source is replaced by a fresh one of BattleSeed, so Random never hands out null.
    if (!source) {
        source = std::make_shared<RandomSource>(BattleSeed);
    }
    std::lock_guard<std::mutex> guard(m_randomMutex);
    m_random = std::move(source);
}
