// The scenario timeline: arrivals, scheduled orders and the change of day. The arrival and
// order windows begin strictly after their mark and end at the clock, compared as date-time
// texts in whole seconds, so each row is read in exactly one check while the clock advances.

#include "battleflow/Battle.h"

#include "battleflow/BuiltInOrderOfBattle.h"
#include "battleflow/LoadChecks.h"
#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"
#include "platform/Database.h"
#include "platform/NilObjectError.h"
#include "platform/Yield.h"
#include "units/clsOrders.h"
#include "units/clsUnitObject.h"
#include "units/modUnitObject.h"

#include <QString>

#include <algorithm>

#include <exception>
#include <memory>
#include <mutex>

namespace {

std::string Text(const DateTime& date) { return modDate::GameDayTimeAsString(date); }

std::shared_ptr<Database> RequireDatabase(const char* who)
{
    std::shared_ptr<Database> database = modDatabase::GameDatabase();
    if (!database) {
        throw NilObjectError(std::string(who) + ": no game database");
    }
    return database;
}

// A select that gave no rows at all: the table, or a column the select names, is gone from the
// file under the running battle. That is a read that failed, never a window without rows.
void RequireSelected(const std::unique_ptr<RecordSet>& rows, const Database& database,
                     const std::string& table)
{
    if (!rows && database.Error()) {
        throw ReadError(table, database.ErrorCode(), database.ErrorMessage(),
                        SavedTableNotLaidOut(table));
    }
}

// The value to look a unit ID up by: the integer when the text is one, else the text itself
// (which then matches no integer ID).
SqlValue IdParameter(const std::string& idText)
{
    bool isNumber = false;
    const qlonglong number = QString::fromStdString(idText).trimmed().toLongLong(&isNumber);
    if (isNumber) {
        return static_cast<int64_t>(number);
    }
    return idText;
}

const char* EchelonText(int32_t echelon)
{
    switch (echelon) {
    case 1:
        return "Battalion";
    case 2:
        return "Brigade";
    case 3:
        return "Division";
    case 4:
        return "Corps";
    case 5:
        return "Army";
    default:
        return "";
    }
}

} // namespace

// --- Arrivals ----------------------------------------------------------------------------------

void Battle::CheckForNewUnits()
{
    BattleLock lock(m_map.BattleMutex());
    CheckForNewUnitsHeld();
}

void Battle::CheckForNewUnitsHeld(TimelineRead read)
{
    if (!(m_date > m_dateLastCheckedUnits)) {
        return;
    }
    modLog::Log([&] {
        return "Checking for new units at " + Text(m_date) + " last limit " +
               Text(m_dateLastCheckedUnits);
    });
    const DateTime clock = m_date;
    bool found = false;
    try {
        found = LoadUnits(m_dateLastCheckedUnits, clock);
    } catch (const ReadError& error) {
        // The units of the window placed before the failure stay, and none comes twice.
        m_dateLastCheckedUnits = clock;
        if (read == TimelineRead::Opening) {
            throw;
        }
        NoteReadFailure(error, "reinforcements due by " + Text(clock) + " may not come");
        return;
    } catch (...) {
        // The window is done with even when it failed: a unit placed before the failure must
        // never be placed a second time by the next check.
        m_dateLastCheckedUnits = clock;
        throw;
    }
    if (found) {
        m_map.Ground().MapDirty(true);
    }
    m_dateLastCheckedUnits = clock;
}

bool Battle::LoadUnits(const DateTime& from, const DateTime& to)
{
    const std::shared_ptr<Database> database = RequireDatabase("LoadUnits");
    const std::string fromText = Text(from);
    const std::string toText = Text(to);
    if (!m_arrivalDates.MayHoldRows(database, fromText, toText)) {
        return false;
    }
    // The rowid first: it tells the rows the set-up left out.
    const std::unique_ptr<RecordSet> arrivals = database->SQLSelect(
        "SELECT rowid AS ArrivalRow, * FROM Appearance WHERE Date > ?1 AND Date <= ?2 ORDER BY rowid",
        {fromText, toText});
    RequireSelected(arrivals, *database, "Appearance");
    if (!modDatabase::IsValidRSwRecord(arrivals)) {
        return false;
    }
    while (!arrivals->AtEnd()) {
        const std::string idText = arrivals->Field("ID").StringValue();
        try {
            if (QString::fromStdString(idText).trimmed().isEmpty()) {
                modLog::Log("Arrival skipped: a row without a unit ID, dated " +
                            arrivals->Field("Date").StringValue());
            } else {
                // A row whose values the game cannot hold (the player was told at the start)
                // places no unit.
                loadcheck::CheckArrivalRow(*arrivals);
                const std::unique_ptr<RecordSet> unitRow = database->SQLSelect(
                    "SELECT * FROM InitialUnits WHERE ID = ?1 ORDER BY rowid",
                    {IdParameter(idText)});
                RequireSelected(unitRow, *database, "InitialUnits");
                if (!modDatabase::IsValidRSwRecord(unitRow)) {
                    modLog::Log("Arrival skipped: no unit " + idText);
                } else if (m_arrivalRowsLeftOut.count(arrivals->IdxField(0).Int64Value())) {
                    // The unit comes by another of its rows, the one the player was told of
                    // at the start, even when this one comes first in the table.
                    modLog::Log("Arrival skipped: unit " + idText + " dated " +
                                arrivals->Field("Date").StringValue() + " was left out at the start");
                } else if (m_map.Roster().FindUnit(unitRow->Field("ID").IntegerValue())) {
                    // A unit comes once, whichever row would bring it again.
                    modLog::Log("Arrival skipped: unit " + idText + " is already on the field");
                } else {
                    loadcheck::CheckUnitRow(*unitRow);
                    PlaceArrival(*arrivals, *unitRow);
                }
            }
        } catch (const ReadError&) {
            throw; // never taken for a row that is not there
        } catch (const std::exception& e) {
            modLog::Log("Arrival skipped: unit " + idText + ", " + e.what());
        }
        arrivals->MoveNext();
        YieldToScheduler();
    }
    return true;
}

void Battle::PlaceArrival(const RecordSet& arrival, const RecordSet& unitRow)
{
    const int32_t type = unitRow.Field("Type").IntegerValue();
    auto unit = std::make_shared<clsUnitObject>(
        &m_map, unitRow.Field("GeoEntityID").IntegerValue(), type,
        unitRow.Field("Echelon").IntegerValue(), arrival.Field("Longitude").DoubleValue(),
        arrival.Field("Latitude").DoubleValue());
    if (unit->Type() == 100) {
        unit->SetSpeed(LoadSpeed(arrival.Field("ID").IntegerValue()));
    }
    unit->SetCCC(unitRow.Field("CCC").DoubleValue());
    unit->SetAggression(unitRow.Field("Aggression").DoubleValue());
    unit->SetCommanderName(unitRow.Field("CommanderName").StringValue());
    unit->SetName(unitRow.Field("Name").StringValue());
    // Men first: supply and fatigue look at who is present.
    unit->SetMen(unitRow.Field("Men").IntegerValue());
    unit->SetArtilleryPieces(unitRow.Field("ArtilleryPieces").IntegerValue());
    unit->SetSupply(1);
    unit->SetFatigue(0.1);
    unit->SetOperability(0.9);
    unit->SetSpeedPercentage(1);
    unit->SetParentUnitID(unitRow.Field("ParentUnitID").IntegerValue());
    unit->SetSensorRange(unitRow.Field("SensorRange").DoubleValue());
    unit->SetID(unitRow.Field("ID").IntegerValue());
    unit->SetWeaponRange(0.4);
    unit->SetHeading(arrival.Field("Heading").IntegerValue());
    // Arrivals stand where they arrive until they get orders.
    unit->SetPosture(type == 3 ? 1 : 6);
    unit->SetROE(2);
    unit->SetVisible(true);

    const std::string side = unit->GeoEntityID() == 1 ? "Union" : "Confederate";
    PushGameMessage("Sir, " + side + " forces, " + unit->Name() +
                    ", have arrived on the battlefield.");
    m_map.Roster().PushUnit(unit);
}

double Battle::LoadSpeed(int32_t id)
{
    const std::shared_ptr<Database> database = RequireDatabase("LoadSpeed");
    // A headquarters keeps pace with its first brigade.
    const std::unique_ptr<RecordSet> brigade = database->SQLSelect(
        "SELECT * FROM InitialUnits WHERE ParentUnitID = ?1 AND Echelon = 2 ORDER BY rowid",
        {static_cast<int64_t>(id)});
    RequireSelected(brigade, *database, "InitialUnits");
    for (; modDatabase::IsValidRSwRecord(brigade); brigade->MoveNext()) {
        try {
            loadcheck::CheckUnitRow(*brigade);
        } catch (const RowProblem&) {
            continue; // a row left out of the battle commands no pace
        }
        return brigade->Field("Speed").DoubleValue();
    }
    return 5;
}

// --- Scheduled orders --------------------------------------------------------------------------

void Battle::CheckForNewOrders()
{
    BattleLock lock(m_map.BattleMutex());
    CheckForNewOrdersHeld();
}

void Battle::CheckForNewOrdersHeld()
{
    if (!(m_date > m_dateLastCheckedOrders)) {
        return;
    }
    modLog::Log([&] {
        return "Checking for new orders at " + Text(m_date) + " last limit " +
               Text(m_dateLastCheckedOrders);
    });
    const DateTime clock = m_date;
    const bool found = LoadOrders(m_dateLastCheckedOrders, clock);
    if (found) {
        m_map.Ground().MapDirty(true);
    }
    m_dateLastCheckedOrders = clock;
}

bool Battle::LoadOrders(const DateTime& from, const DateTime& to)
{
    bool found = false;
    try {
        const std::shared_ptr<Database> database = RequireDatabase("LoadOrders");
        const std::string fromText = Text(from);
        const std::string toText = Text(to);
        if (!m_orderDates.MayHoldRows(database, fromText, toText)) {
            return false;
        }
        const std::unique_ptr<RecordSet> rows = database->SQLSelect(
            "SELECT * FROM Orders WHERE Date > ?1 AND Date <= ?2 ORDER BY rowid",
            {fromText, toText});
        RequireSelected(rows, *database, "Orders");
        if (!modDatabase::IsValidRSwRecord(rows)) {
            return false;
        }
        found = true;
        while (!rows->AtEnd()) {
            // An order for a unit that has not arrived is dropped, and so is one whose values
            // the game cannot hold (the player was told at the start).
            std::shared_ptr<clsUnitObject> target;
            try {
                loadcheck::CheckOrderRow(*rows);
                target = m_map.Roster().FindUnit(rows->Field("ID").IntegerValue());
            } catch (const RowProblem& problem) {
                modLog::Log(std::string("Order skipped: ") + problem.what());
            }
            if (target) {
                const auto order = std::make_shared<clsOrders>(*rows);
                target->IssueOrders(order);
                if (order->IsCorpOrder()) {
                    // The corps commander's divisions, and their brigades.
                    for (int32_t k = 0; k <= m_map.Roster().UnitObjectCount(); ++k) {
                        const std::shared_ptr<clsUnitObject> division = m_map.Roster().UnitObject(k);
                        if (division && division->ParentUnitID() == target->ID() &&
                            !modUnitObject::IsMe(division.get(), target.get())) {
                            division->IssueOrders(order);
                            for (int32_t j = 0; j <= m_map.Roster().UnitObjectCount(); ++j) {
                                const std::shared_ptr<clsUnitObject> brigade = m_map.Roster().UnitObject(j);
                                if (brigade && brigade->ParentUnitID() == division->ID() &&
                                    !modUnitObject::IsMe(brigade.get(), division.get())) {
                                    brigade->IssueOrders(order);
                                }
                                YieldToScheduler();
                            }
                        }
                        YieldToScheduler();
                    }
                } else if (order->IsDivisionOrder()) {
                    for (int32_t k = 0; k <= m_map.Roster().UnitObjectCount(); ++k) {
                        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(k);
                        if (unit && unit->ParentUnitID() == target->ID() &&
                            !modUnitObject::IsMe(unit.get(), target.get())) {
                            unit->IssueOrders(order);
                        }
                        YieldToScheduler();
                    }
                }
            }
            rows->MoveNext();
            YieldToScheduler();
        }
    } catch (const ReadError& error) {
        // The rest of this window's orders are lost; the battle goes on, and the player knows.
        NoteReadFailure(error, "orders due by " + Text(to) + " may not be given");
    } catch (const std::exception& e) {
        // The rest of this window's orders are lost; the battle goes on.
        modLog::Log(std::string("LoadOrders: ") + e.what());
    }
    return found;
}

// --- Reads that fail in play -------------------------------------------------------------------

void Battle::NoteReadFailure(const ReadError& error, const std::string& lost)
{
    modLog::Log(std::string("Timeline: ") + error.what());
    // A damaged table fails at every look: the player hears of it once.
    if (std::find(m_unreadTables.begin(), m_unreadTables.end(), error.Table()) !=
        m_unreadTables.end()) {
        return;
    }
    m_unreadTables.push_back(error.Table());
    std::string subject = error.Subject();
    subject.front() = 'T'; // "The table Orders", "The file's list of its tables"
    m_readFailuresToShow.push_back(subject + " cannot be read: " + lost + ". " + error.ForPlayer());
}

void Battle::ShowReadFailures()
{
    if (m_readFailuresToShow.empty()) {
        return;
    }
    const std::vector<std::string> messages = std::move(m_readFailuresToShow);
    m_readFailuresToShow.clear();
    const bool wasRunning = Running();
    if (wasRunning) {
        RespondToGoStop(false);
    }
    for (const std::string& message : messages) {
        m_screen.ShowMessage(message);
    }
    if (wasRunning) {
        RespondToGoStop(true);
    }
}

// --- The night ---------------------------------------------------------------------------------

void Battle::CheckForDayChange()
{
    const DateTime limit = modDate::AddTwelveHours(m_dateLastCheckedDayChange);
    modLog::Log([&] {
        return "Checking for day change at " + Text(m_date) + " this limit " + Text(limit);
    });
    if (!(m_date > limit)) {
        return;
    }
    const bool wasRunning = Running();
    if (wasRunning) {
        RespondToGoStop(false);
    }
    // The night resets every unit: never while a tick is still moving them.
    WaitForTickEnd();

    // The report judges the day that ends, before the clock jumps.
    m_screen.ShowStatus();

    SetGameDate(modDate::AddTwelveHours(m_date));
    m_screen.ShowClock(m_date, false); // the weather follows with the next tick
    {
        BattleLock lock(m_map.BattleMutex());
        m_dateLastCheckedOrders = modDate::MorningMark(m_date);
        m_dateLastCheckedUnits = m_dateLastCheckedOrders;
        m_dateLastCheckedDayChange = modDate::AddOneDay(m_dateLastCheckedDayChange);
        // The morning's arrivals come in before the reset, so they are reset with the rest.
        CheckForNewUnitsHeld();
        m_map.Steps().Morning();
    }
    if (wasRunning) {
        RespondToGoStop(true);
    }
}

// --- Built-in order of battle ------------------------------------------------------------------

void Battle::CreateUnits()
{
    BattleLock lock(m_map.BattleMutex());
    for (const BuiltInUnit& entry : kBuiltInOrderOfBattle) {
        double longitude = entry.x;
        double latitude = entry.y;
        if (entry.atPixel) {
            latitude = m_map.Ground().YAsLatitude(entry.y);
            longitude = m_map.Ground().XAsLongitude(entry.x);
        }
        auto unit = std::make_shared<clsUnitObject>(&m_map, entry.side, entry.type, entry.echelon,
                                                    longitude, latitude);
        unit->SetCCC(entry.ccc);
        unit->SetAggression(entry.aggression);
        unit->SetCommanderName(entry.commanderName);
        unit->SetEchelonName(EchelonText(entry.echelon));
        unit->SetName(entry.name);
        unit->SetMen(entry.men);
        unit->SetSupply(1);
        unit->SetFatigue(0.1);
        unit->SetOperability(0.9);
        unit->SetSpeedPercentage(1);
        unit->SetParentUnitID(entry.parentId);
        unit->SetSensorRange(2);
        unit->SetID(entry.id);
        unit->SetWeaponRange(entry.weaponRange);
        if (entry.guns > 0) {
            unit->SetArtilleryPieces(entry.guns);
        }
        unit->SetHeading(entry.heading);
        unit->SetPosture(1);
        unit->SetROE(entry.roe);
        m_map.Roster().PushUnit(unit);
    }
}
