/*
 * Writes uncaught errors to the debug log and, for errors the player or game.data caused, shows
 * their message. PlayerMessageOf decides by exception type, and TellPlayer shows its result.
 */
#include "dialogs/UnhandledException.h"

#include "battleflow/Battle.h"
#include "dialogs/DialogService.h"
#include "foundation/modLog.h"
#include "platform/Database.h"

#include <QString>

// For example, message x with number 0 gives "General Exception, x #(0)".
void LogUnhandledException(const std::string& message, int number)
{
    modLog::Log("General Exception, " + message + " #(" + std::to_string(number) + ")");
}

void LogUnhandledException(const std::exception& error)
{
    LogUnhandledException(std::string(error.what()));
}

std::string PlayerMessageOf(const std::exception& error)
{
    if (const auto* save = dynamic_cast<const SavedGameError*>(&error)) {
        return save->ForPlayer();
    }
    if (const auto* read = dynamic_cast<const ReadError*>(&error)) {
        return read->ForPlayer();
    }
    return {};
}

// A failure inside ShowMessage is logged here instead of escaping from this noexcept function.
void TellPlayer(DialogService& dialogs, QWidget* parent, const std::exception& error) noexcept
{
    const std::string message = PlayerMessageOf(error);
    if (message.empty()) {
        return;
    }
    try {
        dialogs.ShowMessage(QString::fromStdString(message), parent);
    } catch (const std::exception& failure) {
        LogUnhandledException(failure);
    }
}
