#pragma once
// The game's one connection to "game.data" and the routines that several windows share: opening
// and closing it, the test that a query gave a row, the two one-row settings tables (the main
// window's place and size, the general preferences), the update of the saved-game table's layout
// and the deletion of a saved game.
//
// The database is used by the user-interface thread only.

#include "platform/Database.h"
#include "platform/NilObjectError.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace modDatabase {

// What the settings routines need of the main window: its place and size in screen pixels.
// The window implements it; tests use a plain one.
struct WindowGeometry {
    virtual ~WindowGeometry() = default;
    virtual int32_t Left() const = 0;
    virtual int32_t Top() const = 0;
    virtual int32_t Width() const = 0;
    virtual int32_t Height() const = 0;
    virtual void SetLeft(int32_t left) = 0;
    virtual void SetTop(int32_t top) = 0;
    virtual void SetWidth(int32_t width) = 0;
    virtual void SetHeight(int32_t height) = 0;
};

// Opens "game.data" in the folder (the program's: GameFiles::Folder) with the key setting, as
// the game's one connection in place of any earlier one; false when it cannot be opened (missing
// file, wrong or missing key, a file that is no game database, another program holding it) or
// must not be (a game table that is a view, a trigger: a shared file made to run SQL of its own
// inside the game). Never creates a file. The failure is logged, the key never; forPlayer, when
// given, gets the cause in a sentence that names the file and its folder.
bool OpenGameDatabase(const QString& folder, std::string* forPlayer = nullptr);
void CloseGameDatabase();
// The open connection; nullptr before OpenGameDatabase succeeded and after CloseGameDatabase.
std::shared_ptr<Database> GameDatabase();
// True when the record set exists and stands on a row.
bool IsValidRSwRecord(const RecordSet* records);
inline bool IsValidRSwRecord(const std::unique_ptr<RecordSet>& records)
{
    return IsValidRSwRecord(records.get());
}
// The path of "game.data" in the folder.
QString GetDatabaseFolderItem(const QString& folder);

// The database key setting: the environment variable DUNSMARROW_DB_KEY, else the first line of
// "game.key" in the folder, without surrounding blanks; empty when neither is set.
std::string DatabaseKey(const QString& folder);

// The traditional way of making a seven-character key from stored pieces: two characters of the
// first text from firstStart (0-based), two of the second from secondStart, then three characters
// from their character codes. Out-of-range pieces give a shorter key.
std::string ComposeKey(const std::string& first, size_t firstStart, const std::string& second,
                       size_t secondStart, int code1, int code2, int code3);

// The settings tables. Without a connection they throw NilObjectError. A row that cannot be read
// or written stores or changes nothing: the writers then answer false, with forPlayer (when
// given) saying why (a read-only or damaged file, another program holding it), and SetSize
// leaves the window as it is. The failure is logged.
// Writes the first row of the one-row settings table: its columns are set to `edits`, or, when
// the table has no row yet, `insert` becomes its row.
bool StoreFirstRow(const std::string& table,
                   const std::vector<std::pair<std::string, SqlValue>>& edits,
                   const DatabaseRecord& insert, std::string* forPlayer = nullptr);
// Stores the window's place (left at least 10, top at least 50) and size in MainWindow.
bool SaveSize(const WindowGeometry& window, std::string* forPlayer = nullptr);
// Gives the window the stored place and size; without a stored row the window keeps its own.
void SetSize(WindowGeometry& window);
// Stores the two general preferences (1 ask before quitting, 1 show the splash screen).
bool SavePreferences(int32_t promptBeforeExit, int32_t showSplashScreen,
                     std::string* forPlayer = nullptr);

// Brings SavedGames to its current layout (with Year), in one transaction that also gives the
// saved-game tables the indexes a restore reads by when they lack them. Only a table laid out
// exactly as older versions made it (SaveID, Month, Day, Hour, Minute, Second, SideToPlay) is
// updated: its saved games, which this version cannot restore, are deleted and the table is made
// anew. Any other table without Year (a damaged file, a table of someone else's making) keeps
// its saves and is left as it is. True when the table is current, was updated, or is missing;
// false when it was left as it is, the update failed (nothing is changed then) or there is no
// connection. forPlayer, when given, is set whenever the table lacked Year: how many saved
// games the update removed, or why it removed none; it is left empty otherwise.
bool ApplyNecessaryUpdates(std::string* forPlayer = nullptr);
// Removes one saved game from the six saved-game tables: from all of them or, when one refuses,
// from none (false, logged, with forPlayer saying why). Throws NilObjectError without a
// connection.
bool DeleteGame(int32_t saveID, std::string* forPlayer = nullptr);

// The six saved-game tables; every saved game has rows in some of them under its SaveID.
inline constexpr const char* SavedGameTables[] = {"SavedGames",        "SavedUnits",
                                                  "SavedWaypoints",    "SavedRetreatPlans",
                                                  "SavedRetreatPlanWaypoints", "SavedOrders"};

} // namespace modDatabase
