#pragma once
// The debug log: lines stamped with the game clock, appended to "log.txt" in the application's
// folder while the debug switch is on. Callable from any thread; never throws.

#include <QString>
#include <string>

namespace modLog {

void Log(const std::string& message);
// Tests send the log elsewhere; an empty path goes back to "log.txt" in the application's folder.
void SetLogFile(const QString& path);

} // namespace modLog
