#pragma once
// The last stop of an error that no game code caught. Qt's event loop must never see an
// exception, so every event handler of the windows runs its game code through CatchAndLog: what
// it throws is written to the debug log as "General Exception, <message> #(<number>)" and the
// program goes on. The handlers of the player's commands (menus, keys, the picker's buttons) run
// it through CatchAndTell instead, which also shows the player an error that the player or
// game.data caused.

#include <exception>
#include <string>

class DialogService;
class QWidget;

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

// The player's words for an error that the player or game.data caused: a saved game that cannot
// be opened, a file that cannot be read ("game.data is damaged."). Empty for a fault of the
// program itself, which only the log hears of.
std::string PlayerMessageOf(const std::exception& error);

// Shows the player the words of PlayerMessageOf, when there are any.
void TellPlayer(DialogService& dialogs, QWidget* parent, const std::exception& error) noexcept;

// Runs f as CatchAndLog does; an error that the player or the file caused is also shown to the
// player in a message box.
template <typename F>
bool CatchAndTell(DialogService& dialogs, QWidget* parent, F&& f) noexcept
{
    try {
        f();
        return true;
    } catch (const std::exception& error) {
        LogUnhandledException(error);
        TellPlayer(dialogs, parent, error);
    } catch (...) {
        LogUnhandledException(std::string("unknown error"));
    }
    return false;
}
