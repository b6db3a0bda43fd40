#pragma once
// A throw-away encrypted game database in a temporary folder, with the settings tables and the
// six saved-game tables of a shipped "game.data" (empty), for tests that read and write it.

#include "platform/Database.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace testsupport {

class TempDatabase {
public:
    // The layout of SavedGames: the current one (with Year), the old one (without), or none;
    // Shipped: every table as the shipped game.data is made (data/scenario/schema.sql), empty.
    enum class SavedGamesLayout { Current, Old, Missing, Shipped };

    // Makes "game.data" in a new temporary folder from the schema, then runs extraSql on it
    // (more tables or rows of the test's own).
    explicit TempDatabase(SavedGamesLayout layout = SavedGamesLayout::Current,
                          const std::string& extraSql = {});
    // Closes the game database if this made it the game's.
    ~TempDatabase();
    TempDatabase(const TempDatabase&) = delete;
    TempDatabase& operator=(const TempDatabase&) = delete;

    bool Valid() const { return m_valid; }
    // Why the database could not be made.
    const std::string& Failure() const { return m_failure; }
    QString Folder() const;
    QString Path() const;
    static std::string Key() { return "temp-test-key"; }

    // A connection of the test's own.
    std::unique_ptr<Database> Open() const;
    // Writes the key to "game.key" beside the database, where the program reads it.
    bool WriteKeyFile() const;
    // Makes it the game's database: writes its key to "game.key" beside it and opens the
    // temporary folder's file with modDatabase::OpenGameDatabase.
    bool OpenAsGameDatabase();

    // The CREATE TABLE statements of the settings and saved-game tables.
    static std::string Schema(SavedGamesLayout layout);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
    bool m_gameDatabase = false;
    std::string m_failure;
};

// Rebuilds the table without the column, its rows in their order (this SQLite cannot drop a
// column). False, with the database's error set, when that fails.
bool DropColumn(Database& database, const std::string& table, const std::string& column);

} // namespace testsupport
