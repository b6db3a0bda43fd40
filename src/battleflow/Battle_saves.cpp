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

#include "engine/Battlefield.h"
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

#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

void BattleScreen::ShowMessage(const std::string& text) { modLog::Log(text); }

std::string SavedTableNotLaidOut(const std::string& table)
{
    return "game.data is not laid out as this version of Dunsmarrow expects (table " + table + ").";
}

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

// The next free save number: one more than the largest that any saved-game table holds, 1 for
// the first. Rows left under a number by a delete that an older version ran part-way never join
// the save that takes the number next. Read inside the save's transaction, which holds the
// file's write lock: another copy of the game saving into the same file at the same moment
// cannot take the same number. 0 when the largest number is the largest the game can hold.
int32_t NewSaveID(Database& database)
{
    int64_t last = 0;
    for (const char* table : modDatabase::SavedGameTables) {
        // Each table's SaveID leads an index (SavedGames' is its rowid): one look each.
        const std::unique_ptr<RecordSet> largest =
            database.SQLSelect("SELECT MAX(SaveID) FROM " + std::string(table));
        if (modDatabase::IsValidRSwRecord(largest) && largest->IdxField(0).Int64Value() > last) {
            last = largest->IdxField(0).Int64Value();
        }
    }
    return last >= std::numeric_limits<int32_t>::max() ? 0 : static_cast<int32_t>(last + 1);
}

// The start of the game day of the date: the hour at which the battle's first day began.
DateTime StartOfGameDay(const DateTime& date)
{
    const DateTime firstMorning = modDate::GameDateOrigin();
    return DateTime::FromFields(date.Year(), date.Month(), date.Day(), firstMorning.Hour(),
                                firstMorning.Minute(), firstMorning.Second());
}

// The values a retreat plan's row holds besides its legs.
struct PlanRow {
    double latitude = 0;
    double longitude = 0;
    int32_t movement = 0;
    int32_t reason = 0;
};

// A unit read back from its rows, with what the tables beside SavedUnits hold for it; the unit
// gets its route, plan and order only once the whole save has been read, and the order is
// issued only once the battle has been replaced.
struct RestoredUnit {
    std::shared_ptr<clsUnitObject> unit;
    std::vector<modGIS::Waypoint> route;
    // The retreat plan's row: its point, former posture and reason; and the plan's legs.
    std::optional<PlanRow> plan;
    std::vector<modGIS::Waypoint> retreatRoute;
    std::shared_ptr<clsOrders> order;
};

// A saved game read whole, before anything of the battle in play changes.
struct SavedGame {
    DateTime date;
    int32_t side = 0;
    std::vector<RestoredUnit> units;
};

// A table the file lacks, or a select whose text does not fit it: the error names the table.
SavedGameError TableError(Database& database, const std::string& table)
{
    return SavedGameError("the table " + table + " cannot be read (" + database.ErrorMessage() + ")",
                          SavedTableNotLaidOut(table));
}

// The rows of one save in a saved-game table, in the order they were written.
std::unique_ptr<RecordSet> SaveRows(Database& database, const std::string& table, int32_t saveID)
{
    std::unique_ptr<RecordSet> rows = database.SQLSelect(
        "SELECT * FROM " + QuoteIdentifier(table) + " WHERE SaveID = ?1 ORDER BY rowid",
        {int64_t{saveID}});
    if (!rows) {
        throw TableError(database, table);
    }
    return rows;
}

// The unit a row belongs to: the unit whose ID equals the row's ID as SQL compares a column with
// a whole number. None for text, a fraction, NULL, a number beyond the game's IDs or a row
// without the column: such a row belongs to no unit.
std::optional<int32_t> RowUnit(const RecordSet& row)
{
    const SqlValue* value = nullptr;
    try {
        value = &row.Field("ID").Value();
    } catch (const DatabaseError&) {
        return std::nullopt;
    }
    double number = 0;
    if (const auto* integer = std::get_if<int64_t>(value)) {
        number = static_cast<double>(*integer);
        if (*integer < std::numeric_limits<int32_t>::min() ||
            *integer > std::numeric_limits<int32_t>::max()) {
            return std::nullopt;
        }
    } else if (const auto* real = std::get_if<double>(value)) {
        number = *real;
    } else {
        return std::nullopt;
    }
    if (!(number >= std::numeric_limits<int32_t>::min() &&
          number <= std::numeric_limits<int32_t>::max()) ||
        number != std::trunc(number)) {
        return std::nullopt;
    }
    return static_cast<int32_t>(number);
}

// The ID of a row as the file holds it, for naming a row that belongs to no unit.
std::string RowIDText(const RecordSet& row)
{
    try {
        const FieldValue& id = row.Field("ID");
        if (id.IsNull()) {
            return "no ID";
        }
        if (std::holds_alternative<std::string>(id.Value())) {
            return "the ID '" + id.StringValue() + "'";
        }
        return "the ID " + id.StringValue();
    } catch (const DatabaseError&) {
        return "no ID";
    }
}

// Reads one part of a saved game; a part that cannot be read, or holds a value the game cannot
// hold, is named in the error, so that the player learns what of the save is damaged. A file
// that cannot be read at all is told as such, by the restore.
// (The attribute leads: the checker does not see one after a trailing return type.)
template <typename Read>
REQUIRES(BattleData) auto ReadPart(const std::string& what, Read&& read) -> decltype(read())
{
    try {
        return read();
    } catch (const ReadError&) {
        throw;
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

// "the route of First Brigade (unit 11)".
std::string PartName(const clsUnitObject& unit, const std::string& what)
{
    return what + " " + unit.Name() + " (unit " + std::to_string(unit.ID()) + ")";
}

// The unit of a SavedUnits row, as the row left it.
std::shared_ptr<clsUnitObject> ReadUnit(Battlefield& map, const RecordSet& row) REQUIRES(BattleData)
{
    return ReadPart(UnitRowName(row), [&]() REQUIRES(BattleData) {
        loadcheck::CheckSavedUnitRow(row);
        auto unit = std::make_shared<clsUnitObject>(
            &map, row.Field("GeoEntityID").IntegerValue(), row.Field("Type").IntegerValue(),
            modUnitObject::EchelonAsInteger(row.Field("EchelonName").StringValue()),
            row.Field("Longitude").DoubleValue(), row.Field("Latitude").DoubleValue());
        unit->Restore(row);
        return unit;
    });
}

// The save's units by ID: where each stands in SavedGame::units.
using UnitsByID = std::unordered_map<int32_t, size_t>;

// Hands every row of the save in the table to its unit: `read` adds the row to the unit's part
// (`what` names that part in an error). A row of no unit of the save is damage: the game never
// writes one.
template <typename Read>
void ReadUnitRows(Database& database, const char* table, const char* what, int32_t saveID,
                  const UnitsByID& byID, SavedGame& save, Read&& read) REQUIRES(BattleData)
{
    for (const std::unique_ptr<RecordSet> rows = SaveRows(database, table, saveID); !rows->AtEnd();
         rows->MoveNext()) {
        const std::optional<int32_t> id = RowUnit(*rows);
        const auto found = id ? byID.find(*id) : byID.end();
        if (found == byID.end()) {
            throw SavedGameError(std::string("a row of ") + table + " with " + RowIDText(*rows) +
                                 " belongs to no unit of the save");
        }
        RestoredUnit& unit = save.units[found->second];
        ReadPart(PartName(*unit.unit, what), [&] { read(*rows, unit); });
        YieldToScheduler();
    }
}

// The whole save: its clock and side, and each unit with its route, plan and order. None when
// the file holds no game of that number.
std::optional<SavedGame> ReadSave(Battlefield& map, Database& database, int32_t saveID)
    REQUIRES(BattleData)
{
    const std::unique_ptr<RecordSet> game = SaveRows(database, "SavedGames", saveID);
    if (game->AtEnd()) {
        return std::nullopt;
    }
    SavedGame save;
    save.date = ReadPart("the game's clock and side", [&] {
        save.side = loadcheck::ReadInteger(*game, "SideToPlay");
        return loadcheck::ReadClock(*game);
    });

    // The units, in the order they were written, each ID once: a route, plan or order row
    // names its unit by ID alone.
    UnitsByID byID;
    for (const std::unique_ptr<RecordSet> rows = SaveRows(database, "SavedUnits", saveID);
         !rows->AtEnd(); rows->MoveNext()) {
        RestoredUnit restored;
        restored.unit = ReadUnit(map, *rows);
        const auto [entry, added] = byID.try_emplace(restored.unit->ID(), save.units.size());
        if (!added) {
            const clsUnitObject& first = *save.units[entry->second].unit;
            throw SavedGameError("two units have the ID " + std::to_string(first.ID()) + ": " +
                                 first.Name() + " and " + restored.unit->Name());
        }
        save.units.push_back(std::move(restored));
        YieldToScheduler();
    }
    // A game always has its units on the roster, the fallen among them.
    if (save.units.empty()) {
        throw SavedGameError("it has no units");
    }

    // Each table beside SavedUnits is read once, its rows handed to their units. A leg's row
    // adds one leg to the route it belongs to.
    const auto legsInto = [](std::vector<modGIS::Waypoint> RestoredUnit::*route) {
        return [route](const RecordSet& row, RestoredUnit& unit) {
            loadcheck::CheckLegRow(row);
            (unit.*route).push_back(clsUnitObject::RestoreLeg(row));
        };
    };
    ReadUnitRows(database, "SavedWaypoints", "the route of", saveID, byID, save,
                 legsInto(&RestoredUnit::route));
    // A plan's row holds its retreat point, reason and former posture; a unit has one plan.
    ReadUnitRows(database, "SavedRetreatPlans", "the retreat plan of", saveID, byID, save,
                 [](const RecordSet& row, RestoredUnit& unit) {
                     if (unit.plan) {
                         throw RowProblem("the unit has a second plan");
                     }
                     loadcheck::CheckRetreatPlanRow(row);
                     PlanRow& plan = unit.plan.emplace();
                     plan.latitude = row.Field("RetreatPointLatitude").DoubleValue();
                     plan.longitude = row.Field("RetreatPointLongitude").DoubleValue();
                     plan.movement = row.Field("Movement").IntegerValue();
                     plan.reason = row.Field("RetreatReason").IntegerValue();
                 });
    ReadUnitRows(database, "SavedRetreatPlanWaypoints", "the retreat route of", saveID, byID,
                 save, legsInto(&RestoredUnit::retreatRoute));
    ReadUnitRows(database, "SavedOrders", "the order of", saveID, byID, save,
                 [](const RecordSet& row, RestoredUnit& unit) {
                     if (unit.order) {
                         throw RowProblem("the unit has a second order");
                     }
                     loadcheck::CheckOrderRow(row);
                     unit.order = std::make_shared<clsOrders>(row);
                 });

    for (RestoredUnit& entry : save.units) {
        clsUnitObject& unit = *entry.unit;
        for (const modGIS::Waypoint& leg : entry.route) {
            unit.PushWaypoint(leg);
        }
        if (!entry.plan && !entry.retreatRoute.empty()) {
            throw SavedGameError(PartName(unit, "the retreat route of") + ": it has no plan");
        }
        if (entry.plan) {
            // A plan that had no legs left comes back with none.
            const PlanRow& plan = *entry.plan;
            unit.SetRetreatPlan(ReadPart(PartName(unit, "the retreat plan of"), [&] {
                return std::make_shared<clsRetreatPlan>(plan.latitude, plan.longitude,
                                                        plan.movement, plan.reason,
                                                        std::move(entry.retreatRoute));
            }));
        }
    }
    return save;
}

// ReadSave, with what went wrong said for the save: what of it could not be read, or, when the
// file could not be read at all, why in the player's words ("game.data is damaged.").
std::optional<SavedGame> ReadWholeSave(Battlefield& map, Database& database, int32_t saveID)
    REQUIRES(BattleData)
{
    const std::string save = "Saved game " + std::to_string(saveID) + " could not be read";
    try {
        return ReadSave(map, database, saveID);
    } catch (const SavedGameError& error) {
        throw SavedGameError(save + ": " + error.what(), save + ": " + error.ForPlayer());
    } catch (const ReadError& error) {
        throw SavedGameError(save + ": " + error.what(),
                             save + " from " + error.Subject() + ". " + error.ForPlayer());
    }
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
        bool numbered = save.Active();
        if (numbered) {
            try {
                saveID = NewSaveID(*database);
            } catch (const ReadError& error) {
                // The numbers already taken cannot be read: no number is safe to take.
                numbered = false;
                failure = error.what();
                playerFailure = error.ForPlayer();
            }
        } else {
            failure = database->ErrorMessage();
            playerFailure = database->ErrorForPlayer();
        }
        if (!numbered) {
            // Told below.
        } else if (saveID == 0) {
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
                gameRow.Column("SideToPlay", m_map.Roster().SideToPlay());
                written = database->InsertRecord("SavedGames", gameRow);
                if (written) {
                    Roster::RosterLock roster = m_map.Roster().LockUnits();
                    for (int32_t i = 0; written && i <= m_map.Roster().UnitObjectCount(); ++i) {
                        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(i);
                        written = unit == nullptr || unit->Save(saveID, *database);
                        YieldToScheduler();
                    }
                    m_map.Roster().UnlockUnits(roster);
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
        // Read the whole save before anything changes: a save that cannot be read whole leaves
        // the game in play as it was, and the error names what could not be read.
        std::optional<SavedGame> save = ReadWholeSave(m_map, *database, saveID);
        if (save) {
            const DateTime& date = save->date;
            side = save->side;
            // The clock stands at the saved time, and so do the arrival and order marks: what
            // was due up to it is part of the saved units and orders. The day began at 08:00 of
            // the saved day, so the night falls at 20:00 as in a game played through.
            SetGameDate(date);
            m_dateLastCheckedDayChange = StartOfGameDay(date);
            m_dateLastCheckedOrders = date;
            m_dateLastCheckedUnits = date;
            m_map.Roster().SideToPlay(side);

            // The fights of the replaced game end with it: its situations would go on
            // resolving units that are no longer on the field.
            m_map.CreateCombatTheater();
            {
                Roster::RosterLock roster = m_map.Roster().LockUnits();
                m_map.Roster().DeleteAllUnits();
                m_map.Roster().UnlockUnits(roster);
            }
            for (RestoredUnit& entry : save->units) {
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
                m_map.Roster().PushUnit(entry.unit);
                m_map.Ground().Dirty(true);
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
    if (m_map.Ground().MapDirty()) {
        m_map.Ground().MapDirty(false);
        m_screen.Repaint();
    }
    return restored;
}
