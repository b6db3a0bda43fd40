#include "foundation/modLog.h"

#include "foundation/App.h"
#include "foundation/modDate.h"
#include "platform/GameFiles.h"

#include <QFile>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The log's lock: one line is written whole before the next begins, in the order the lines took
// it. It is the last lock taken: nothing under it takes another.
std::mutex g_logMutex;
QString g_logFile; // guarded by the log lock; empty means log.txt in the executable's folder
// The registered clocks, oldest first, with their numbers; guarded by the log lock.
std::vector<std::pair<int32_t, modLog::ClockReader>> g_clocks;
int32_t g_lastRegistration = 0; // guarded by the log lock

} // namespace

namespace modLog {

bool Enabled()
{
    return App::Debug();
}

void Log(const std::string& message)
{
    if (!Enabled()) {
        return;
    }
    // A failing log must never disturb its caller (the game thread writes here in the middle of
    // a tick): a line that cannot be written is lost and the game goes on.
    try {
        std::lock_guard guard(g_logMutex);
        const std::optional<DateTime> clock =
            g_clocks.empty() ? std::nullopt : g_clocks.back().second();
        const DateTime* date = clock ? &*clock : nullptr;
        const std::string line = modDate::GameDayAsString(date) + ", " +
                                 modDate::GameTimeAsString(date) + " " + message + "\n";

        QFile file(g_logFile.isEmpty() ? GameFiles::ExecutableFolder() + QStringLiteral("/log.txt") : g_logFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line.data(), static_cast<qint64>(line.size()));
            file.close();
        }
    } catch (...) {
    }
}

void SetLogFile(const QString& path)
{
    std::lock_guard guard(g_logMutex);
    g_logFile = path;
}

int32_t RegisterClock(ClockReader reader)
{
    std::lock_guard guard(g_logMutex);
    g_clocks.emplace_back(++g_lastRegistration, std::move(reader));
    return g_lastRegistration;
}

void UnregisterClock(int32_t registration)
{
    std::lock_guard guard(g_logMutex);
    std::erase_if(g_clocks,
                  [registration](const auto& entry) { return entry.first == registration; });
}

} // namespace modLog
