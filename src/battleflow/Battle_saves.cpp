// Saving and restoring a game. A saved game is a row of SavedGames (the clock and the side the
// player commands) and, under the same SaveID, the rows of its units: SavedUnits, their legs
// (SavedWaypoints), their retreat plans (SavedRetreatPlans, SavedRetreatPlanWaypoints) and their
// scripted orders (SavedOrders). Rows are read back in the order they were written.
//
// Both operations are whole-tick operations: they wait for a tick the game thread is still
// computing, and then hold the battle mutex while they read or replace the battlefield; the
// screen is told afterwards, without the mutex.

#include "battleflow/Battle.h"

#include "battleflow/LoadChecks.h"

#include "foundation/Battlefield.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"
#include "platform/Database.h"
#include "platform/NilObjectError.h"
#include "platform/Yield.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

void BattleScreen::ShowMessage(const std::string& text) { modLog::Log(text); }

void BattleScreen::ShowSideToPlay(int32_t) {}

namespace {

std::shared_ptr<Database> RequireGameDatabase(const char* who)
{
    std::shared_ptr<Database> database = modDatabase::GameDatabase();
    if (!database) {
        throw NilObjectError(std::string(who) + ": no game database");
    }
    return database;
}

// The next free save number: one more than the largest, 1 for the first. Read inside the save's
// transaction, which holds the file's write lock: another copy of the game saving into the same
// file at the same moment cannot take the same number. 0 when the largest number is the largest
// the game can hold.
int32_t NewSaveID(Database& database)
{
    const std::unique_ptr<RecordSet> largest =
        database.SQLSelect("SELECT MAX(SaveID) FROM SavedGames");
    if (!modDatabase::IsValidRSwRecord(largest)) {
        return 1;
    }
    const int32_t last = largest->IdxField(0).IntegerValue();
    return last == std::numeric_limits<int32_t>::max() ? 0 : last + 1;
}

// The start of the game day of the date: the hour at which the battle's first day began.
DateTime StartOfGameDay(const DateTime& date)
{
    const DateTime firstMorning = modDate::GameDateOrigin();
    return DateTime::FromFields(date.Year(), date.Month(), date.Day(), firstMorning.Hour(),
                                firstMorning.Minute(), firstMorning.Second());
}

// The rows of one unit in one of the saved-game tables, in the order they were written.
std::unique_ptr<RecordSet> UnitRows(Database& database, const char* table, int32_t saveID,
                                    int32_t id)
{
    return database.SQLSelect("SELECT * FROM " + QuoteIdentifier(table) +
                                  " WHERE SaveID = ?1 AND ID = ?2 ORDER BY rowid",
                              {int64_t{saveID}, int64_t{id}});
}

std::vector<modGIS::Waypoint> ReadLegs(Database& database, const char* table, int32_t saveID,
                                       int32_t id)
{
    std::vector<modGIS::Waypoint> legs;
    const std::unique_ptr<RecordSet> rows = UnitRows(database, table, saveID, id);
    while (modDatabase::IsValidRSwRecord(rows)) {
        loadcheck::CheckLegRow(*rows);
        legs.push_back(clsUnitObject::RestoreLeg(*rows));
        rows->MoveNext();
        YieldToScheduler();
    }
    return legs;
}

// A unit read back from its rows, and its saved order, which is issued only once the battle
// has been replaced.
struct RestoredUnit {
    std::shared_ptr<clsUnitObject> unit;
    std::shared_ptr<clsOrders> order;
};

// Reads one part of a saved game; a part that cannot be read, or holds a value the game cannot
// hold, is named in the error, so that the player learns what of the save is damaged.
// (The attribute leads: the checker does not see one after a trailing return type.)
template <typename Read>
REQUIRES(BattleData) auto ReadPart(const std::string& what, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const DatabaseError& error) {
        throw SavedGameError(what + ": " + error.what());
    } catch (const RowProblem& problem) {
        throw SavedGameError(what + ": " + problem.what());
    }
}

// "the row of First Brigade (unit 11)", or "a unit's row" when the row cannot name its unit.
std::string UnitRowName(const RecordSet& row)
{
    try {
        return "the row of " + row.Field("Name").StringValue() + " (unit " +
               row.Field("ID").StringValue() + ")";
    } catch (const DatabaseError&) {
        return "a unit's row";
    }
}

template <typename Read>
REQUIRES(BattleData) auto ReadPart(const clsUnitObject& unit, const std::string& what, Read&& read)
    -> decltype(read())
{
    return ReadPart(what + " " + unit.Name() + " (unit " + std::to_string(unit.ID()) + ")",
                    std::forward<Read>(read));
}

RestoredUnit ReadUnit(Battlefield& map, Database& database, int32_t saveID, const RecordSet& row)
    REQUIRES(BattleData)
{
    RestoredUnit restored;
    restored.unit = ReadPart(UnitRowName(row), [&]() REQUIRES(BattleData) {
        loadcheck::CheckSavedUnitRow(row);
        auto unit = std::make_shared<clsUnitObject>(
            &map, row.Field("GeoEntityID").IntegerValue(), row.Field("Type").IntegerValue(),
            modUnitObject::EchelonAsInteger(row.Field("EchelonName").StringValue()),
            row.Field("Longitude").DoubleValue(), row.Field("Latitude").DoubleValue());
        unit->Restore(row);
        return unit;
    });
    clsUnitObject& unit = *restored.unit;
    const int32_t id = unit.ID();

    const std::vector<modGIS::Waypoint> route =
        ReadPart(unit, "the route of", [&] { return ReadLegs(database, "SavedWaypoints", saveID, id); });
    for (const modGIS::Waypoint& leg : route) {
        unit.PushWaypoint(leg);
    }

    const std::unique_ptr<RecordSet> plan = UnitRows(database, "SavedRetreatPlans", saveID, id);
    if (modDatabase::IsValidRSwRecord(plan)) {
        // The plan's row holds its retreat point, reason and former posture; a plan that had
        // no legs left comes back with none.
        const std::vector<modGIS::Waypoint> legs = ReadPart(unit, "the retreat route of", [&] {
            return ReadLegs(database, "SavedRetreatPlanWaypoints", saveID, id);
        });
        unit.SetRetreatPlan(ReadPart(unit, "the retreat plan of", [&] {
            loadcheck::CheckRetreatPlanRow(*plan);
            return std::make_shared<clsRetreatPlan>(
                plan->Field("RetreatPointLatitude").DoubleValue(),
                plan->Field("RetreatPointLongitude").DoubleValue(),
                plan->Field("Movement").IntegerValue(), plan->Field("RetreatReason").IntegerValue(),
                legs);
        }));
    }

    const std::unique_ptr<RecordSet> order = UnitRows(database, "SavedOrders", saveID, id);
    if (modDatabase::IsValidRSwRecord(order)) {
        restored.order = ReadPart(unit, "the order of", [&] {
            loadcheck::CheckOrderRow(*order);
            return std::make_shared<clsOrders>(*order);
        });
    }
    return restored;
}

} // namespace

int32_t Battle::SaveGame()
{
    const std::shared_ptr<Database> database = RequireGameDatabase("SaveGame");
    // The units are read as a finished tick left them.
    WaitForTickEnd();

    std::string failure;       // the database's own text, for the log
    std::string playerFailure; // the same for the player
    int32_t saveID = 0;
    bool saved = false;
    {
        // One transaction: a save that stops part-way leaves no half-written game behind.
        Database::Transaction save(*database);
        if (!save.Active()) {
            failure = database->ErrorMessage();
            playerFailure = database->ErrorForPlayer();
        } else if ((saveID = NewSaveID(*database)) == 0) {
            failure = "no save number is left after the largest";
            playerFailure = "No save number is left: delete the saved game with the largest "
                            "number first.";
        } else {
            DatabaseRecord gameRow;
            gameRow.Column("SaveID", saveID);
            gameRow.Column("Year", m_date.Year());
            gameRow.Column("Month", m_date.Month());
            gameRow.Column("Day", m_date.Day());
            gameRow.Column("Hour", m_date.Hour());
            gameRow.Column("Minute", m_date.Minute());
            gameRow.Column("Second", m_date.Second());
            bool written = false;
            {
                BattleLock battle(m_map.BattleMutex());
                gameRow.Column("SideToPlay", m_map.SideToPlay());
                written = database->InsertRecord("SavedGames", gameRow);
                if (written) {
                    Battlefield::RosterLock roster = m_map.LockUnits();
                    for (int32_t i = 0; written && i <= m_map.UnitObjectCount(); ++i) {
                        const std::shared_ptr<clsUnitObject> unit = m_map.UnitObject(i);
                        written = unit == nullptr || unit->Save(saveID, *database);
                        YieldToScheduler();
                    }
                    m_map.UnlockUnits(roster);
                }
            }
            if (written) {
                written = save.Commit();
            }
            saved = written;
            if (!written) {
                failure = database->ErrorMessage();
                playerFailure = database->ErrorForPlayer();
                save.Rollback();
            }
        }
    }
    if (!saved) {
        modLog::Log("Save failed: " + failure);
        m_screen.ShowMessage("The game was not saved. " +
                             (playerFailure.empty() ? "The game database could not be written."
                                                    : playerFailure));
        return 0;
    }
    modLog::Log("Game saved as " + std::to_string(saveID));
    return saveID;
}

bool Battle::RestoreGame(int32_t saveID)
{
    const std::shared_ptr<Database> database = RequireGameDatabase("RestoreGame");
    // The roster is replaced: never while a tick is still stepping through it.
    WaitForTickEnd();

    bool restored = false;
    int32_t side = 0;
    {
        BattleLock battle(m_map.BattleMutex());
        const std::unique_ptr<RecordSet> game = database->SQLSelect(
            "SELECT * FROM SavedGames WHERE SaveID = ?1 ORDER BY rowid", {int64_t{saveID}});
        if (modDatabase::IsValidRSwRecord(game)) {
            // Read the whole save before anything changes: a save that cannot be read whole
            // leaves the game in play as it was, and the error names what could not be read.
            DateTime date;
            std::vector<RestoredUnit> units;
            try {
                date = ReadPart("the game's clock and side", [&] {
                    side = loadcheck::ReadInteger(*game, "SideToPlay");
                    return loadcheck::ReadClock(*game);
                });
                const std::unique_ptr<RecordSet> rows = database->SQLSelect(
                    "SELECT * FROM SavedUnits WHERE SaveID = ?1 ORDER BY rowid", {int64_t{saveID}});
                while (modDatabase::IsValidRSwRecord(rows)) {
                    units.push_back(ReadUnit(m_map, *database, saveID, *rows));
                    rows->MoveNext();
                    YieldToScheduler();
                }
            } catch (const SavedGameError& error) {
                throw SavedGameError("Saved game " + std::to_string(saveID) +
                                     " could not be read: " + error.what());
            }

            // The clock stands at the saved time, and so do the arrival and order marks: what
            // was due up to it is part of the saved units and orders. The day began at 08:00 of
            // the saved day, so the night falls at 20:00 as in a game played through.
            SetGameDate(date);
            m_dateLastCheckedDayChange = StartOfGameDay(date);
            m_dateLastCheckedOrders = date;
            m_dateLastCheckedUnits = date;
            m_map.SideToPlay(side);

            // The fights of the replaced game end with it: its situations would go on
            // resolving units that are no longer on the field.
            m_map.CreateCombatTheater();
            {
                Battlefield::RosterLock roster = m_map.LockUnits();
                m_map.DeleteAllUnits();
                m_map.UnlockUnits(roster);
            }
            for (RestoredUnit& entry : units) {
                // The saved order acts again as the scripted order it was (on the side the
                // player does not command), before the unit is on the roster.
                if (entry.order) {
                    try {
                        entry.unit->IssueOrders(entry.order);
                    } catch (const std::exception& error) {
                        modLog::Log("RestoreGame: the order of " + entry.unit->Name() +
                                    " was not issued, " + error.what());
                    }
                }
                m_map.PushUnit(entry.unit);
                m_map.Dirty(true);
                YieldToScheduler();
            }
            restored = true;
            modLog::Log("Game " + std::to_string(saveID) + " restored");
        }
    }

    if (restored) {
        m_screen.ShowSideToPlay(side);
        m_screen.ShowClock(m_date, true);
        m_screen.UpdateUnits();
    }
    if (m_map.MapDirty()) {
        m_map.MapDirty(false);
        m_screen.Repaint();
    }
    return restored;
}
