#pragma once
// The debug log: lines stamped with the game clock, appended to its file ("log.txt" in the
// program's folder) while the debug switch is on. Callable from any thread; never throws. The
// log is one of the two process-wide services (the game database is the other).

#include "platform/DateTime.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>

namespace modLog {

void Log(const std::string& message);
// True while the debug switch is on, so that a line would be written.
bool Enabled();
// A line built only while the log is on: Log([&] { return unit.Name() + " moved."; }). The
// lines of the battle's every tick go this way, so a game without the log spends nothing on
// texts that nobody reads.
template <class BuildLine>
    requires std::is_invocable_r_v<std::string, BuildLine&>
void Log(BuildLine&& buildLine)
{
    if (!Enabled()) {
        return;
    }
    try {
        Log(std::string(buildLine()));
    } catch (...) {
    }
}

// Reads the clock that stamps the lines. It is called under the log's lock, so it must take no
// lock of its own and never write to the log; nullopt leaves the stamp empty.
using ClockReader = std::function<std::optional<DateTime>()>;
// A battle lends the log its clock while it lives: the reader registered last of those still
// registered stamps the lines; with none the stamp is empty. Returns the registration's number.
int32_t RegisterClock(ClockReader reader);
// Takes the registration back; once it returns, the reader is never called again.
void UnregisterClock(int32_t registration);
// The log's file: the program sets "log.txt" in its folder at start-up, tests a file of their
// own; an empty path means "log.txt" in the executable's folder.
void SetLogFile(const QString& path);

} // namespace modLog
