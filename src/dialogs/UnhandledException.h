#pragma once
// The last stop of an error that no game code caught. Qt's event loop must never see an
// exception, so every event handler of the windows runs its game code through CatchAndLog: what
// it throws is written to the debug log as "General Exception, <message> #(<number>)" and the
// program goes on.

#include <exception>
#include <string>

// Writes the log line for an error that reached the top of an event handler.
void LogUnhandledException(const std::string& message, int number = 0);
void LogUnhandledException(const std::exception& error);

// Runs f; any exception it throws is logged and swallowed. Returns true when f ended normally.
template <typename F>
bool CatchAndLog(F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (const std::exception& error) {
        LogUnhandledException(error);
    } catch (...) {
        LogUnhandledException(std::string("unknown error"));
    }
    return false;
}
