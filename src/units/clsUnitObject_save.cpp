// A unit in a saved game: the rows it writes and how it reads its own row back. Every value goes
// to the database as a bound parameter of its own kind (doubles as doubles, so they come back bit
// for bit; booleans as 1 and 0), and each row names its columns, so the order of the table's
// columns does not matter.
#include "units/clsUnitObject.h"

#include "platform/Database.h"
#include "platform/Yield.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"

namespace {

// The SaveID and ID that begin every row a unit writes besides its own.
DatabaseRecord KeyedRecord(int32_t saveID, int32_t id)
{
    DatabaseRecord row;
    row.Column("SaveID", saveID);
    row.Column("ID", id);
    return row;
}

bool InsertLeg(Database& database, const char* table, int32_t saveID, int32_t id,
               const modGIS::Waypoint& leg)
{
    DatabaseRecord row = KeyedRecord(saveID, id);
    row.Column("OriginLatitude", leg.Origin.Latitude);
    row.Column("OriginLongitude", leg.Origin.Longitude);
    row.Column("DestinationLatitude", leg.Destination.Latitude);
    row.Column("DestinationLongitude", leg.Destination.Longitude);
    row.Column("TerrainFactor", leg.TerrainFactor);
    return database.InsertRecord(table, row);
}

} // namespace

bool clsUnitObject::Save(int32_t saveID, Database& database) const
{
    DatabaseRecord unitRow;
    unitRow.Column("SaveID", saveID);
    unitRow.Column("Latitude", Latitude());
    unitRow.Column("Longitude", Longitude());
    unitRow.Column("X", X());
    unitRow.Column("Y", Y());
    unitRow.Column("AimpointSet", m_bAimPointSet);
    unitRow.Column("Visible", m_bVisible);
    unitRow.Column("Aggression", m_dblAggression);
    unitRow.Column("ArtilleryLoadingSeconds", m_dblArtilleryLoadingSeconds);
    unitRow.Column("CCC", m_dblCCC);
    unitRow.Column("Dead", m_nDead);
    unitRow.Column("Fatigue", m_dblFatigue);
    unitRow.Column("Operability", m_dblOperability);
    unitRow.Column("SensorRange", m_dblSensorRange);
    unitRow.Column("Speed", m_dblSpeed);
    unitRow.Column("SpeedPercentage", m_dblSpeedPercentage);
    unitRow.Column("Supply", m_dblSupply);
    unitRow.Column("WaypointTotalTime", m_dblWaypointTotalTime);
    unitRow.Column("WeaponRange", m_dblWeaponRange);
    unitRow.Column("ArtilleryPieces", m_nArtilleryPieces); // the guns at full strength
    unitRow.Column("ArtilleryRounds", m_nArtilleryRounds);
    unitRow.Column("InfantryCavalryRounds", m_nInfantryCavalryRounds);
    unitRow.Column("GeoEntityID", m_nGeoEntityID);
    unitRow.Column("Heading", m_nHeading);
    unitRow.Column("ID", m_nID);
    unitRow.Column("Men", m_nMen);
    unitRow.Column("Orders", m_nOrders);
    unitRow.Column("ParentUnitID", m_nParentUnitID);
    unitRow.Column("Posture", m_nPosture);
    unitRow.Column("RetreatCount", m_nRetreatCount);
    unitRow.Column("ROE", m_nROE);
    unitRow.Column("ShellType", m_nShellType);
    unitRow.Column("Type", m_nType);
    unitRow.Column("AimpointLatitude", m_pcAimPoint.Latitude);
    unitRow.Column("AimpointLongitude", m_pcAimPoint.Longitude);
    unitRow.Column("CommanderName", m_strCommanderName);
    unitRow.Column("EchelonName", m_strEchelonName);
    unitRow.Column("Name", m_strName);
    if (!database.InsertRecord("SavedUnits", unitRow)) {
        return false;
    }

    // The legs go in route order, the leg to walk first first: no column numbers them, and the
    // restore reads them back in the order they were written.
    for (const modGIS::Waypoint& leg : m_wpWaypoints) {
        if (!InsertLeg(database, "SavedWaypoints", saveID, m_nID, leg)) {
            return false;
        }
        YieldToScheduler();
    }

    if (m_clsRetreatPlan) {
        // The plan's row is written even when it has no legs left; such a plan comes back with
        // no legs.
        const clsRetreatPlan& plan = *m_clsRetreatPlan;
        DatabaseRecord planRow = KeyedRecord(saveID, m_nID);
        planRow.Column("Movement", plan.Movement());
        planRow.Column("RetreatReason", plan.RetreatReason());
        planRow.Column("RetreatPointLatitude", plan.RetreatPoint().Latitude);
        planRow.Column("RetreatPointLongitude", plan.RetreatPoint().Longitude);
        if (!database.InsertRecord("SavedRetreatPlans", planRow)) {
            return false;
        }
        for (int32_t i = 0; i <= plan.WaypointCount(); ++i) {
            if (!InsertLeg(database, "SavedRetreatPlanWaypoints", saveID, m_nID, plan.Waypoint(i))) {
                return false;
            }
            YieldToScheduler();
        }
    }

    if (m_clsOrders) {
        // The columns of the scenario's Orders table, so that one reader serves both tables. All
        // four move points are written, the unused ones as the order holds them (latitude -1).
        const clsOrders& order = *m_clsOrders;
        DatabaseRecord orderRow = KeyedRecord(saveID, m_nID);
        orderRow.Column("Date", order.Date());
        orderRow.Column("Echelon", order.Echelon());
        orderRow.Column("CommanderName", order.CommanderName());
        for (int32_t i = 0; i < clsOrders::kMovePoints; ++i) {
            const std::string prefix = "Move" + std::to_string(i + 1);
            const modGIS::PolarCoordinate point = order.Move(i);
            orderRow.Column(prefix + "Latitude", point.Latitude);
            orderRow.Column(prefix + "Longitude", point.Longitude);
        }
        orderRow.Column("Heading", order.Heading());
        orderRow.Column("Range", order.Range());
        orderRow.Column("Engage", order.Engage());
        orderRow.Column("Retreat", order.Retreat());
        if (!database.InsertRecord("SavedOrders", orderRow)) {
            return false;
        }
    }
    return true;
}

void clsUnitObject::Restore(const RecordSet& row)
{
    // Read everything first: a row missing a column throws before the unit has changed.
    const double latitude = row.Field("Latitude").DoubleValue();
    const double longitude = row.Field("Longitude").DoubleValue();
    StoredFields f;
    f.AimPointSet = row.Field("AimpointSet").BooleanValue();
    f.Visible = row.Field("Visible").BooleanValue();
    f.Aggression = row.Field("Aggression").DoubleValue();
    f.ArtilleryLoadingSeconds = row.Field("ArtilleryLoadingSeconds").DoubleValue();
    f.CCC = row.Field("CCC").DoubleValue();
    f.Dead = row.Field("Dead").IntegerValue();
    f.Fatigue = row.Field("Fatigue").DoubleValue();
    f.Operability = row.Field("Operability").DoubleValue();
    f.SensorRange = row.Field("SensorRange").DoubleValue();
    f.Speed = row.Field("Speed").DoubleValue();
    f.SpeedPercentage = row.Field("SpeedPercentage").DoubleValue();
    f.Supply = row.Field("Supply").DoubleValue();
    f.WaypointTotalTime = row.Field("WaypointTotalTime").DoubleValue();
    f.WeaponRange = row.Field("WeaponRange").DoubleValue();
    f.ArtilleryPieces = row.Field("ArtilleryPieces").IntegerValue();
    f.ArtilleryRounds = row.Field("ArtilleryRounds").IntegerValue();
    f.InfantryCavalryRounds = row.Field("InfantryCavalryRounds").IntegerValue();
    f.GeoEntityID = row.Field("GeoEntityID").IntegerValue();
    f.Heading = row.Field("Heading").IntegerValue();
    f.ID = row.Field("ID").IntegerValue();
    f.Men = row.Field("Men").IntegerValue();
    f.Orders = row.Field("Orders").IntegerValue();
    f.ParentUnitID = row.Field("ParentUnitID").IntegerValue();
    f.Posture = row.Field("Posture").IntegerValue();
    f.RetreatCount = row.Field("RetreatCount").IntegerValue();
    f.ROE = row.Field("ROE").IntegerValue();
    f.ShellType = row.Field("ShellType").IntegerValue();
    f.Type = row.Field("Type").IntegerValue();
    f.AimPoint.Latitude = row.Field("AimpointLatitude").DoubleValue();
    f.AimPoint.Longitude = row.Field("AimpointLongitude").DoubleValue();
    f.CommanderName = row.Field("CommanderName").StringValue();
    f.EchelonName = row.Field("EchelonName").StringValue();
    f.Name = row.Field("Name").StringValue();

    // The design pixels follow from the position, whatever the row's X and Y say.
    SetLatitude(latitude);
    SetLongitude(longitude);
    Restore(f);
}

modGIS::Waypoint clsUnitObject::RestoreLeg(const RecordSet& row)
{
    modGIS::Waypoint leg;
    leg.Origin.Latitude = row.Field("OriginLatitude").DoubleValue();
    leg.Origin.Longitude = row.Field("OriginLongitude").DoubleValue();
    leg.Destination.Latitude = row.Field("DestinationLatitude").DoubleValue();
    leg.Destination.Longitude = row.Field("DestinationLongitude").DoubleValue();
    leg.TerrainFactor = row.Field("TerrainFactor").DoubleValue();
    return leg;
}
