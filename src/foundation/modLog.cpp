#include "foundation/modLog.h"

#include "foundation/App.h"
#include "foundation/modDate.h"
#include "platform/Files.h"
#include "platform/NamedLock.h"

#include <QFile>
#include <utility>
#include <vector>

namespace {

const char* const kLogLock = "protectdunsmarrowlog";
QString g_logFile; // guarded by the log lock; empty means log.txt in the application's folder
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
        NamedLockGuard guard{std::string(kLogLock)};
        const std::optional<DateTime> clock =
            g_clocks.empty() ? std::nullopt : g_clocks.back().second();
        const DateTime* date = clock ? &*clock : nullptr;
        const std::string line = modDate::GameDayAsString(date) + ", " +
                                 modDate::GameTimeAsString(date) + " " + message + "\n";

        QFile file(g_logFile.isEmpty() ? AppFolder() + QStringLiteral("/log.txt") : g_logFile);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
            file.write(line.data(), static_cast<qint64>(line.size()));
            file.close();
        }
    } catch (...) {
    }
}

void SetLogFile(const QString& path)
{
    NamedLockGuard guard{std::string(kLogLock)};
    g_logFile = path;
}

int32_t RegisterClock(ClockReader reader)
{
    NamedLockGuard guard{std::string(kLogLock)};
    g_clocks.emplace_back(++g_lastRegistration, std::move(reader));
    return g_lastRegistration;
}

void UnregisterClock(int32_t registration)
{
    NamedLockGuard guard{std::string(kLogLock)};
    std::erase_if(g_clocks,
                  [registration](const auto& entry) { return entry.first == registration; });
}

} // namespace modLog
