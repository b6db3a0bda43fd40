#include "foundation/modLog.h"

#include "foundation/App.h"
#include "foundation/GameClock.h"
#include "foundation/modDate.h"
#include "platform/Files.h"
#include "platform/NamedLock.h"

#include <QFile>

namespace {

const char* const kLogLock = "protectdunsmarrowlog";
QString g_logFile; // guarded by the log lock; empty means log.txt in the application's folder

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
        const std::optional<DateTime> clock = GameClock::Current();
        const DateTime* date = clock ? &*clock : nullptr;
        const std::string line = modDate::GameDayAsString(date) + ", " +
                                 modDate::GameTimeAsString(date) + " " + message + "\n";

        NamedLockGuard guard{std::string(kLogLock)};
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

} // namespace modLog
