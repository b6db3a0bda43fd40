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

// What one unit's rows in one of the tables beside SavedUnits gave: the value read from them,
// or why they could not be read (the first row that failed), which the restore reports when it
// comes to that unit.
template <typename T>
struct UnitPart {
    T value{};
    std::optional<std::string> problem;
};

template <typename T>
using PartsByUnit = std::unordered_map<int32_t, UnitPart<T>>;

// The values a retreat plan's row holds besides its legs.
struct PlanRow {
    double latitude = 0;
    double longitude = 0;
    int32_t movement = 0;
    int32_t reason = 0;
};

// The rows of one save in one of the tables beside SavedUnits, in the order they were written.
std::unique_ptr<RecordSet> SaveRows(Database& database, const char* table, int32_t saveID)
{
    return database.SQLSelect("SELECT * FROM " + QuoteIdentifier(table) +
                                  " WHERE SaveID = ?1 ORDER BY rowid",
                              {int64_t{saveID}});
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

// Reads every row of the save in the table once, handing each to its unit: `read` adds the row
// to the unit's part, and a row it cannot read ends that unit's part with the reason. With
// `firstRowOnly` a unit's later rows are passed over.
template <typename T, typename Read>
PartsByUnit<T> ReadByUnit(Database& database, const char* table, int32_t saveID, bool firstRowOnly,
                          Read&& read)
{
    PartsByUnit<T> parts;
    const std::unique_ptr<RecordSet> rows = SaveRows(database, table, saveID);
    while (modDatabase::IsValidRSwRecord(rows)) {
        if (const std::optional<int32_t> id = RowUnit(*rows)) {
            const auto [entry, first] = parts.try_emplace(*id);
            UnitPart<T>& part = entry->second;
            if ((first || !firstRowOnly) && !part.problem) {
                try {
                    read(*rows, part.value);
                } catch (const DatabaseError& error) {
                    part.problem = error.what();
                } catch (const RowProblem& problem) {
                    part.problem = problem.what();
                }
            }
        }
        rows->MoveNext();
        YieldToScheduler();
    }
    return parts;
}

PartsByUnit<std::vector<modGIS::Waypoint>> ReadLegs(Database& database, const char* table,
                                                    int32_t saveID)
{
    return ReadByUnit<std::vector<modGIS::Waypoint>>(
        database, table, saveID, false, [](const RecordSet& row, std::vector<modGIS::Waypoint>& legs) {
            loadcheck::CheckLegRow(row);
            legs.push_back(clsUnitObject::RestoreLeg(row));
        });
}

// The rows of a save's units in the tables beside SavedUnits, each table read once.
struct SavedUnitParts {
    PartsByUnit<std::vector<modGIS::Waypoint>> routes;
    PartsByUnit<PlanRow> plans;
    PartsByUnit<std::vector<modGIS::Waypoint>> retreatRoutes;
    PartsByUnit<std::shared_ptr<clsOrders>> orders;
};

SavedUnitParts ReadSavedUnitParts(Database& database, int32_t saveID)
{
    SavedUnitParts parts;
    parts.routes = ReadLegs(database, "SavedWaypoints", saveID);
    // A plan's row holds its retreat point, reason and former posture.
    parts.plans = ReadByUnit<PlanRow>(database, "SavedRetreatPlans", saveID, true,
                                      [](const RecordSet& row, PlanRow& plan) {
                                          loadcheck::CheckRetreatPlanRow(row);
                                          plan.latitude = row.Field("RetreatPointLatitude").DoubleValue();
                                          plan.longitude = row.Field("RetreatPointLongitude").DoubleValue();
                                          plan.movement = row.Field("Movement").IntegerValue();
                                          plan.reason = row.Field("RetreatReason").IntegerValue();
                                      });
    parts.retreatRoutes = ReadLegs(database, "SavedRetreatPlanWaypoints", saveID);
    parts.orders = ReadByUnit<std::shared_ptr<clsOrders>>(
        database, "SavedOrders", saveID, true, [](const RecordSet& row, std::shared_ptr<clsOrders>& order) {
            loadcheck::CheckOrderRow(row);
            order = std::make_shared<clsOrders>(row);
        });
    return parts;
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

// "the route of First Brigade (unit 11)".
std::string PartName(const clsUnitObject& unit, const std::string& what)
{
    return what + " " + unit.Name() + " (unit " + std::to_string(unit.ID()) + ")";
}

template <typename Read>
REQUIRES(BattleData) auto ReadPart(const clsUnitObject& unit, const std::string& what, Read&& read)
    -> decltype(read())
{
    return ReadPart(PartName(unit, what), std::forward<Read>(read));
}

// The unit's part of a table read for the whole save: null when the unit has no rows there;
// a part that could not be read is named in the error, as ReadPart names it.
template <typename T>
const T* UnitPartOf(const clsUnitObject& unit, const std::string& what, const PartsByUnit<T>& parts)
{
    const auto found = parts.find(unit.ID());
    if (found == parts.end()) {
        return nullptr;
    }
    if (found->second.problem) {
        throw SavedGameError(PartName(unit, what) + ": " + *found->second.problem);
    }
    return &found->second.value;
}

RestoredUnit ReadUnit(Battlefield& map, const SavedUnitParts& parts, const RecordSet& row)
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

    if (const auto* route = UnitPartOf(unit, "the route of", parts.routes)) {
        for (const modGIS::Waypoint& leg : *route) {
            unit.PushWaypoint(leg);
        }
    }

    if (parts.plans.count(unit.ID()) != 0) {
        // A plan that had no legs left comes back with none.
        const auto* legs = UnitPartOf(unit, "the retreat route of", parts.retreatRoutes);
        const PlanRow& plan = *UnitPartOf(unit, "the retreat plan of", parts.plans);
        unit.SetRetreatPlan(ReadPart(unit, "the retreat plan of", [&] {
            return std::make_shared<clsRetreatPlan>(
                plan.latitude, plan.longitude, plan.movement, plan.reason,
                legs ? *legs : std::vector<modGIS::Waypoint>());
        }));
    }

    if (const auto* order = UnitPartOf(unit, "the order of", parts.orders)) {
        restored.order = *order;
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
                // Each table beside SavedUnits is read once, its rows handed to their units.
                const SavedUnitParts parts = ReadSavedUnitParts(*database, saveID);
                const std::unique_ptr<RecordSet> rows = database->SQLSelect(
                    "SELECT * FROM SavedUnits WHERE SaveID = ?1 ORDER BY rowid", {int64_t{saveID}});
                while (modDatabase::IsValidRSwRecord(rows)) {
                    units.push_back(ReadUnit(m_map, parts, *rows));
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
            m_map.Roster().SideToPlay(side);

            // The fights of the replaced game end with it: its situations would go on
            // resolving units that are no longer on the field.
            m_map.CreateCombatTheater();
            {
                Roster::RosterLock roster = m_map.Roster().LockUnits();
                m_map.Roster().DeleteAllUnits();
                m_map.Roster().UnlockUnits(roster);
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
