#include "foundation/ScreenRequests.h"

#include <deque>
#include <mutex>

namespace {

// A battle run without a screen never drains the queue; beyond this many waiting requests the
// oldest are dropped (a screen drains every timer period, far below this).
constexpr size_t kMaxWaiting = 4096;

std::mutex g_requestsMutex;
std::deque<ScreenRequest> g_requests;

} // namespace

namespace ScreenRequests {

void Push(const ScreenRequest& request)
{
    std::lock_guard<std::mutex> guard(g_requestsMutex);
    if (g_requests.size() >= kMaxWaiting) {
        g_requests.pop_front();
    }
    g_requests.push_back(request);
}

std::vector<ScreenRequest> Drain()
{
    std::lock_guard<std::mutex> guard(g_requestsMutex);
    std::vector<ScreenRequest> taken(g_requests.begin(), g_requests.end());
    g_requests.clear();
    return taken;
}

void Clear()
{
    std::lock_guard<std::mutex> guard(g_requestsMutex);
    g_requests.clear();
}

} // namespace ScreenRequests

namespace modSound {

void StartSoundThread(int32_t kind)
{
    ScreenRequest request;
    request.kind = ScreenRequest::Kind::Sound;
    request.soundKind = kind;
    ScreenRequests::Push(request);
}

} // namespace modSound

namespace modGraphics {

namespace {

void PushAt(ScreenRequest::Kind kind, int32_t x, int32_t y)
{
    ScreenRequest request;
    request.kind = kind;
    request.x = x;
    request.y = y;
    ScreenRequests::Push(request);
}

} // namespace

void StartExplosionThread(int32_t x, int32_t y) { PushAt(ScreenRequest::Kind::Explosion, x, y); }

void StartGunsmokeThread(int32_t x, int32_t y) { PushAt(ScreenRequest::Kind::Gunsmoke, x, y); }

} // namespace modGraphics
