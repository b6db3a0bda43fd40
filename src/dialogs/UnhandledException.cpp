#include "dialogs/UnhandledException.h"

#include "foundation/modLog.h"

void LogUnhandledException(const std::string& message, int number)
{
    modLog::Log("General Exception, " + message + " #(" + std::to_string(number) + ")");
}

void LogUnhandledException(const std::exception& error)
{
    LogUnhandledException(std::string(error.what()));
}
