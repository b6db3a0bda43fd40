#include "foundation/GameMessages.h"

#include "foundation/modLog.h"
#include "platform/NamedLock.h"

namespace {

const char* const kMessagesLock = "protectmessages";
std::vector<std::string> g_queue; // guarded by the messages lock

} // namespace

namespace GameMessages {

void PushGameMessage(const std::string& text)
{
    NamedLockGuard guard{std::string(kMessagesLock)};
    g_queue.push_back(text);
    modLog::Log(text); // takes the log's lock inside ours: messages, then log
}

std::vector<std::string> Drain()
{
    NamedLockGuard guard{std::string(kMessagesLock)};
    std::vector<std::string> taken;
    taken.swap(g_queue);
    return taken;
}

void Clear()
{
    NamedLockGuard guard{std::string(kMessagesLock)};
    g_queue.clear();
}

} // namespace GameMessages
