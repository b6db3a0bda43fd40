#pragma once
// The combat unit: one infantry, cavalry or artillery formation, or a commander's headquarters,
// of either side, standing on the battlefield. It knows its identity, strength and condition,
// its posture and rules of engagement, its route, its artillery aim and ammunition, the combat
// situation it fights in, the scripted order it follows and its retreat plan, and it decides for
// itself when to retreat and when it has recovered.
//
// Threads: units are shared by the game thread and the user-interface thread under the battle
// mutex; every operation here needs it held (REQUIRES(BattleData)), except the unit's identity:
// its ID, name, side, type, parent, commander, echelon name and men are given before the unit
// joins the roster (or by a restore, while no tick runs) and never changed by the battle, so
// they read without the lock.
//
// Setters named Set... store their value unless said otherwise. A few add instead, as the
// battle passes increments: SetFatigue and SetDead add their argument, SetAttrition accumulates
// fractional casualties, and SetSupply recomputes from the ammunition without reading its
// argument. Their order matters at arrival: SetMen before SetSupply and SetFatigue.

#include "foundation/BattleMutex.h"
#include "foundation/clsMapObject.h"

#include "foundation/modGIS.h"

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Battlefield;
class Database;
class RecordSet;
class clsOrders;
class clsRetreatPlan;
class clsSituation;

class clsUnitObject : public clsMapObject {
public:
    // The 20 x 20 picture drawn on the map.
    static constexpr int32_t kPictureSize = 20;
    // Full ammunition: a battery's rounds, and every unit's small-arms rounds.
    static constexpr int32_t kFullArtilleryRounds = 80;
    static constexpr int32_t kFullInfantryCavalryRounds = 40;

    // Builds the unit's pictures from its side, type and echelon and gives it the defaults of
    // its type (base speed, rounds); it is then placed at the position. Side 1 is the Union, any
    // other value the Confederacy; an echelon outside 1 to 5 has no mark and no name, a type
    // outside 1, 2, 3 and 100 a blank lower half, type 0 and no speed or rounds.
    clsUnitObject(Battlefield* map, int32_t side, int32_t type, int32_t echelon, double longitude,
                  double latitude);
    ~clsUnitObject() override;

    clsUnitObject(const clsUnitObject&) = delete;
    clsUnitObject& operator=(const clsUnitObject&) = delete;

    // --- The picture on the map --------------------------------------------------------------
    // The unit's picture, as the selection shows it or not, at 75 % opacity with the red facing
    // marker on the edge or corner its heading points to. Kept between calls and made again, into
    // the same picture, only when the selection, the unit's pictures or the heading's sector
    // changed.
    QImage GamePicture(bool selected) REQUIRES(BattleData);
    int32_t Width() const override { return kPictureSize; }
    int32_t Height() const override { return kPictureSize; }

    // --- Identity and plain values -------------------------------------------------------------
    // Facing in degrees clockwise from north; -1 leaves the heading as it is.
    void SetHeading(int32_t heading) REQUIRES(BattleData);
    int32_t Heading() const REQUIRES(BattleData) { return m_nHeading; }
    void SetOperability(double value) REQUIRES(BattleData) { m_dblOperability = value; }
    double Operability() const REQUIRES(BattleData) { return m_dblOperability; }
    void SetSensorRange(double value) REQUIRES(BattleData) { m_dblSensorRange = value; }
    double SensorRange() const REQUIRES(BattleData) { return m_dblSensorRange; }
    // Miles: the retreat distance of infantry and cavalry, and the reach of contact and support.
    void SetWeaponRange(double value) REQUIRES(BattleData) { m_dblWeaponRange = value; }
    double WeaponRange() const REQUIRES(BattleData) { return m_dblWeaponRange; }
    void SetGeoEntityID(int32_t side) REQUIRES(BattleData) { m_nGeoEntityID = side; }
    int32_t GeoEntityID() const { return m_nGeoEntityID; }
    void SetParentUnitID(int32_t id) REQUIRES(BattleData) { m_nParentUnitID = id; }
    int32_t ParentUnitID() const { return m_nParentUnitID; }
    void SetID(int32_t id) REQUIRES(BattleData) { m_nID = id; }
    int32_t ID() const { return m_nID; }
    void SetCommanderName(const std::string& name) REQUIRES(BattleData) { m_strCommanderName = name; }
    const std::string& CommanderName() const { return m_strCommanderName; }
    void SetEchelonName(const std::string& name) REQUIRES(BattleData) { m_strEchelonName = name; }
    const std::string& EchelonName() const { return m_strEchelonName; }
    void SetCCC(double value) REQUIRES(BattleData) { m_dblCCC = value; }
    double CCC() const REQUIRES(BattleData) { return m_dblCCC; }
    void SetType(int32_t type) REQUIRES(BattleData) { m_nType = type; }
    int32_t Type() const { return m_nType; }
    // Strength on arrival; the battle never changes it.
    void SetMen(int32_t men) REQUIRES(BattleData) { m_nMen = men; }
    int32_t Men() const { return m_nMen; }
    void SetName(const std::string& name) REQUIRES(BattleData) { m_strName = name; }
    const std::string& Name() const { return m_strName; }
    int32_t Posture() const REQUIRES(BattleData) { return m_nPosture; }
    void SetSpeedPercentage(double value) REQUIRES(BattleData) { m_dblSpeedPercentage = value; }
    double SpeedPercentage() const REQUIRES(BattleData) { return m_dblSpeedPercentage; }
    void SetAimPoint(const modGIS::PolarCoordinate& point) REQUIRES(BattleData) { m_pcAimPoint = point; }
    modGIS::PolarCoordinate AimPoint() const REQUIRES(BattleData) { return m_pcAimPoint; }
    int32_t ROE() const REQUIRES(BattleData) { return m_nROE; }
    bool AimPointSet() const REQUIRES(BattleData) { return m_bAimPointSet; }
    void SetAimPointSet(bool value) REQUIRES(BattleData) { m_bAimPointSet = value; }
    // Aims at the point: the aim point set and marked valid.
    void AimAt(const modGIS::PolarCoordinate& point) REQUIRES(BattleData)
    {
        SetAimPoint(point);
        SetAimPointSet(true);
    }
    // Guns at full strength in; guns still in action (full strength times Active) out.
    void SetArtilleryPieces(int32_t guns) REQUIRES(BattleData) { m_nArtilleryPieces = guns; }
    int32_t ArtilleryPieces() const REQUIRES(BattleData);
    void SetOrders(int32_t code) REQUIRES(BattleData) { m_nOrders = code; }
    int32_t Orders() const REQUIRES(BattleData) { return m_nOrders; }
    void SetShellType(int32_t shell) REQUIRES(BattleData) { m_nShellType = shell; }
    int32_t ShellType() const REQUIRES(BattleData) { return m_nShellType; }
    void SetAggression(double value) REQUIRES(BattleData) { m_dblAggression = value; }
    double Aggression() const REQUIRES(BattleData) { return m_dblAggression; }
    int32_t RetreatCount() const REQUIRES(BattleData) { return m_nRetreatCount; }
    bool IsVisible() const REQUIRES(BattleData) { return m_bVisible; }
    void SetVisible(bool value) REQUIRES(BattleData) { m_bVisible = value; }

    // --- Combat situation ------------------------------------------------------------------------
    // The situation the unit fights in, or nullptr. The unit does not own it.
    std::shared_ptr<clsSituation> Situation() const REQUIRES(BattleData) { return m_clsSituation.lock(); }
    void SetSituation(const std::shared_ptr<clsSituation>& situation) REQUIRES(BattleData)
    {
        m_clsSituation = situation;
    }
    bool IsEngaged() const REQUIRES(BattleData) { return Situation() != nullptr; }

    // --- Strength, fatigue, supply and morale --------------------------------------------------
    // Men present: Men less casualties.
    int32_t Present() const REQUIRES(BattleData);
    int32_t Casualties() const REQUIRES(BattleData) { return m_nDead; }
    int32_t Dead() const REQUIRES(BattleData) { return m_nDead; }
    // The fraction still in action, 1 at full strength; 0 for a unit without men.
    double Active() const REQUIRES(BattleData);
    bool IsDead() const REQUIRES(BattleData) { return Present() <= 0; }
    // True unless more than 5 % of the unit is still in action.
    bool IsDecimated() const REQUIRES(BattleData) { return !(Active() > 0.05); }
    // Adds casualties (a negative number counts as 0); casualties reaching Men kill the unit.
    void SetDead(int32_t casualties) REQUIRES(BattleData);
    // Adds casualties that may carry a fraction: the whole men accrue as casualties and the
    // fraction waits for later calls. Negative, NaN and infinite amounts are ignored.
    void SetAttrition(double amount) REQUIRES(BattleData);
    // Puts the unit out of the battle for good: all casualties, exhausted, no supply or
    // operability, no fire, posture Dead and invisible. Each call counts as a fall.
    void MakeDead() REQUIRES(BattleData);
    // How many times MakeDead has put the unit out of the battle. A view's selection lets go of a
    // unit that falls after it was picked.
    int32_t TimesFallen() const REQUIRES(BattleData) { return m_nTimesFallen; }
    // Adds fatigue; a recovery (negative amount) goes at the unit's supply ratio. Kept within 0
    // to 1; a unit with nobody present is exhausted.
    void SetFatigue(double amount) REQUIRES(BattleData);
    double Fatigue() const REQUIRES(BattleData) { return m_dblFatigue; }
    // Recomputes the stored supply from the rounds, clamped to 0..1, 0 with nobody present;
    // the argument is not used.
    void SetSupply(double unused) REQUIRES(BattleData);
    // Recomputes the supply ratio from the rounds (unclamped), stores it and answers it.
    double Supply() REQUIRES(BattleData);
    double Morale() REQUIRES(BattleData);
    double CombatStrength() REQUIRES(BattleData);

    // --- Posture and rules of engagement ---------------------------------------------------------
    // Sets the posture with its speed percentage, orders code, retreat count and aim state.
    // Artillery never attacks or defends: 5 and 8 become Moving, 6 and 7 Hold.
    void SetPosture(int32_t posture) REQUIRES(BattleData);
    // Stores the rule; artillery told No Fire while standing is first put on Hold.
    void SetROE(int32_t roe) REQUIRES(BattleData);
    bool IsDefensive() const REQUIRES(BattleData);
    bool IsOffensive() const REQUIRES(BattleData);

    // --- Movement along waypoints ------------------------------------------------------------------
    void PushWaypoint(const modGIS::Waypoint& leg) REQUIRES(BattleData);
    // A leg from one point to another, rated for the terrain of the unit's map (its terrain
    // surface). Throws NilObjectError when the unit lies on no map or the map has no surface.
    modGIS::Waypoint RatedLeg(const modGIS::PolarCoordinate& from, const modGIS::PolarCoordinate& to) const;
    // The route's last index, -1 when empty.
    int32_t WaypointCount() const REQUIRES(BattleData) { return static_cast<int32_t>(m_wpWaypoints.size()) - 1; }
    bool HasWaypoints() const REQUIRES(BattleData) { return WaypointCount() >= 0; }
    // A copy of leg i; outside 0 to WaypointCount throws std::out_of_range.
    modGIS::Waypoint Waypoint(int32_t index) const REQUIRES(BattleData);
    // The route itself.
    const std::vector<modGIS::Waypoint>& Waypoints() const REQUIRES(BattleData) { return m_wpWaypoints; }
    // Replaces the route with copies of the legs.
    void SetWaypoints(const std::vector<modGIS::Waypoint>& legs) REQUIRES(BattleData);
    // Empties the route and restarts the time on the head leg.
    void ClearAllWaypoints() REQUIRES(BattleData);
    // The base speed, miles per 100 game minutes.
    void SetSpeed(double speed) REQUIRES(BattleData) { m_dblSpeed = speed; }
    // The base speed times the speed percentage.
    double Speed() const REQUIRES(BattleData) { return m_dblSpeed * m_dblSpeedPercentage; }
    double BaseSpeed() const REQUIRES(BattleData) { return m_dblSpeed; }
    double WaypointTotalTime() const REQUIRES(BattleData) { return m_dblWaypointTotalTime; }
    void SetWaypointTotalTime(double minutes) REQUIRES(BattleData) { m_dblWaypointTotalTime = minutes; }
    void SetWaypointAddTime(double minutes) REQUIRES(BattleData) { m_dblWaypointTotalTime += minutes; }
    // One step of dt game minutes along the head leg: true when the unit advanced and the leg
    // goes on, false when it finished the leg, stood still or cannot move.
    bool LinearMove(double dt) REQUIRES(BattleData);
    // At the end of the route: follows up the order it held, or settles into a new posture.
    void WaypointCompleted() REQUIRES(BattleData);
    // The fatigue of marching dt game minutes.
    void ApplyFatigueMovement(double dt) REQUIRES(BattleData);
    // Rest of dt game minutes, and small-arms rounds refilled when the way home is clear. A
    // caller that has just asked the map whether it is (CalculateIsPathToHomeClear) may pass the
    // answer.
    void ApplyRest(double dt, std::optional<bool> pathHomeClear = std::nullopt) REQUIRES(BattleData);

    // --- Retreat, disengagement and recovery ---------------------------------------------------
    // Out of rounds, worn out against the commander's threshold, or decimated.
    bool ShouldRetreat() REQUIRES(BattleData);
    // The unit's orders allow it to retreat (not under an all-hazards order).
    bool CanRetreat() REQUIRES(BattleData);
    // Falls back one short leg away from the enemy, keeping a retreat plan (made on the first
    // retreat). The caller takes the unit out of its situation.
    void Retreat() REQUIRES(BattleData);
    bool IsRetreating() const REQUIRES(BattleData);
    // Falls back one short leg and leaves the combat situation, without a plan.
    void Disengage() REQUIRES(BattleData);
    // The unit's situation has ended: it attacks on along its route or defends where it stands.
    void RetireFromSituation() REQUIRES(BattleData);
    // The nearest living enemy on the map, or nullptr.
    std::shared_ptr<clsUnitObject> FindClosestOpfor() const REQUIRES(BattleData);
    // The aggression of the unit's living commander, else its own.
    double CommanderAggression() const REQUIRES(BattleData);
    // The fatigue at which the unit breaks.
    double FatigueThreshold() const REQUIRES(BattleData);
    std::shared_ptr<clsRetreatPlan> RetreatPlan() const REQUIRES(BattleData) { return m_clsRetreatPlan; }
    void SetRetreatPlan(std::shared_ptr<clsRetreatPlan> plan) REQUIRES(BattleData)
    {
        m_clsRetreatPlan = std::move(plan);
    }
    bool HasRetreatPlan() const REQUIRES(BattleData) { return m_clsRetreatPlan != nullptr; }
    // Sends the unit back when its plan allows, and drops the plan then.
    void RetreatPlanEvaluate(BattleGround& ground) REQUIRES(BattleData);

    // --- Artillery readiness and ammunition ----------------------------------------------------
    // Turns an aimed gun to face its aim point.
    void ArtilleryFaceAimPoint() REQUIRES(BattleData);
    // One combat step's readiness test, accruing the step's seconds of loading.
    bool ArtilleryReadyToShoot(double seconds) REQUIRES(BattleData);
    // Aims at the closest enemy within a mile (canister within 0.2 mile, else shell), or drops
    // the aim when the enemy is farther.
    void ArtilleryPrepareToFireAtClosestOpFor() REQUIRES(BattleData);
    void ArtillerySecondsAccrue(double minutes) REQUIRES(BattleData);
    void ArtillerySecondsInitialize() REQUIRES(BattleData) { m_dblArtilleryLoadingSeconds = 0; }
    double ArtilleryLoadingSeconds() const REQUIRES(BattleData) { return m_dblArtilleryLoadingSeconds; }
    // A holding gun is recovered at fatigue 0.2 or less; in any other posture it is.
    bool ArtilleryRecovered() const REQUIRES(BattleData);
    // Stored only for artillery and cavalry.
    void SetArtilleryRounds(int32_t rounds) REQUIRES(BattleData);
    void ArtilleryFireRound() REQUIRES(BattleData);
    int32_t ArtilleryRounds() const REQUIRES(BattleData) { return m_nArtilleryRounds; }
    void InfantryCavalryFireRound() REQUIRES(BattleData);
    void SetInfantryCavalryRounds(int32_t rounds) REQUIRES(BattleData) { m_nInfantryCavalryRounds = rounds; }
    int32_t InfantryCavalryRounds() const REQUIRES(BattleData) { return m_nInfantryCavalryRounds; }

    // --- Scripted orders -----------------------------------------------------------------------
    // Applies an order; units of the player's side ignore it.
    void IssueOrders(const std::shared_ptr<clsOrders>& order) REQUIRES(BattleData);
    // The route of an order from the unit's position through its move points, rated for terrain.
    std::vector<modGIS::Waypoint> ProcessMovements(const clsOrders& order) REQUIRES(BattleData);
    bool HasOrders() const REQUIRES(BattleData) { return m_clsOrders != nullptr; }
    // The order being followed, or nullptr.
    std::shared_ptr<clsOrders> HeldOrders() const REQUIRES(BattleData) { return m_clsOrders; }
    void FreeOrders() REQUIRES(BattleData) { m_clsOrders.reset(); }
    // The unit is on the side the player does not command.
    bool IsOpponentControlled() const REQUIRES(BattleData);

    // --- Saved games ---------------------------------------------------------------------------
    // The stored values of a unit as a saved game keeps them, written and read back as they
    // stand (no setter's rules apply).
    struct StoredFields {
        int32_t Heading = 0;
        double Speed = 0; // the base speed
        double WaypointTotalTime = 0;
        int32_t GeoEntityID = 0;
        int32_t ID = 0;
        std::string CommanderName;
        std::string EchelonName;
        int32_t ParentUnitID = 0;
        double WeaponRange = 0;
        double Operability = 0;
        double SensorRange = 0;
        double CCC = 0;
        int32_t Type = 0;
        int32_t Men = 0;
        double Supply = 0; // as stored, not recomputed
        std::string Name;
        double Fatigue = 0;
        int32_t Dead = 0;
        int32_t Posture = 0;
        double SpeedPercentage = 0;
        modGIS::PolarCoordinate AimPoint;
        int32_t ROE = 0;
        bool AimPointSet = false;
        int32_t ArtilleryPieces = 0; // at full strength
        int32_t Orders = 0;
        int32_t ShellType = 0;
        double Aggression = 0;
        int32_t RetreatCount = 0;
        double ArtilleryLoadingSeconds = 0;
        bool Visible = false;
        int32_t ArtilleryRounds = 0;
        int32_t InfantryCavalryRounds = 0;
    };
    StoredFields Stored() const REQUIRES(BattleData);
    // Writes the values straight into the fields; the position is set separately.
    void Restore(const StoredFields& fields) REQUIRES(BattleData);
    // The unit's rows of saved game saveID: its SavedUnits row, its legs (SavedWaypoints, in
    // route order), its retreat plan with the plan's legs and its scripted order. False at the
    // first row the database refuses; the caller's transaction then drops the whole save.
    bool Save(int32_t saveID, Database& database) const REQUIRES(BattleData);
    // Reads a SavedUnits row into the unit: the position through the position setters (the
    // row's X and Y are not read), then every stored value as it stands. The whole row is read
    // before anything changes; the record set is not moved.
    void Restore(const RecordSet& row) REQUIRES(BattleData);
    // One leg of a SavedWaypoints or SavedRetreatPlanWaypoints row.
    static modGIS::Waypoint RestoreLeg(const RecordSet& row);

private:
    void BuildPictures(int32_t side, int32_t type, int32_t echelon) REQUIRES(BattleData);
    double SupplyFromRounds() const REQUIRES(BattleData);
    // The end of a fall-back leg: heading away from the enemy, weapon range (infantry,
    // cavalry) or 0.2 mile away, Disengaging with weapons tight.
    void FallBack() REQUIRES(BattleData);
    void TurnAbout() REQUIRES(BattleData);
    modGIS::PolarCoordinate Position() const REQUIRES(BattleData);

    Battlefield* m_map = nullptr; // not owned: the battlefield outlives its units
    QImage m_picGamePicture GUARDED_BY(BattleData);
    // What the game picture was last made from: the sector of the heading (-1 before the first)
    // and the cache key of the normal or selected picture.
    int32_t m_nGamePictureSector GUARDED_BY(BattleData) = -1;
    qint64 m_nGamePictureSource GUARDED_BY(BattleData) = 0;
    int32_t m_nHeading GUARDED_BY(BattleData) = 0;
    std::vector<modGIS::Waypoint> m_wpWaypoints GUARDED_BY(BattleData);
    double m_dblSpeed GUARDED_BY(BattleData) = 0;
    double m_dblWaypointTotalTime GUARDED_BY(BattleData) = 0;
    int32_t m_nGeoEntityID = 0;
    int32_t m_nID = 0;
    std::string m_strCommanderName;
    std::string m_strEchelonName;
    int32_t m_nParentUnitID = 0;
    double m_dblWeaponRange GUARDED_BY(BattleData) = 0;
    double m_dblOperability GUARDED_BY(BattleData) = 0;
    double m_dblSensorRange GUARDED_BY(BattleData) = 0;
    double m_dblCCC GUARDED_BY(BattleData) = 0;
    int32_t m_nType = 0;
    int32_t m_nMen = 0;
    double m_dblSupply GUARDED_BY(BattleData) = 0;
    std::string m_strName;
    double m_dblFatigue GUARDED_BY(BattleData) = 0;
    int32_t m_nDead GUARDED_BY(BattleData) = 0;
    int32_t m_nTimesFallen GUARDED_BY(BattleData) = 0;
    int32_t m_nPosture GUARDED_BY(BattleData) = 0;
    double m_dblSpeedPercentage GUARDED_BY(BattleData) = 0;
    modGIS::PolarCoordinate m_pcAimPoint GUARDED_BY(BattleData);
    int32_t m_nROE GUARDED_BY(BattleData) = 0;
    std::weak_ptr<clsSituation> m_clsSituation GUARDED_BY(BattleData);
    bool m_bAimPointSet GUARDED_BY(BattleData) = false;
    int32_t m_nArtilleryPieces GUARDED_BY(BattleData) = 0;
    int32_t m_nOrders GUARDED_BY(BattleData) = 0;
    int32_t m_nShellType GUARDED_BY(BattleData) = 0;
    double m_dblAggression GUARDED_BY(BattleData) = 0;
    int32_t m_nRetreatCount GUARDED_BY(BattleData) = 0;
    double m_dblArtilleryLoadingSeconds GUARDED_BY(BattleData) = 0;
    std::shared_ptr<clsOrders> m_clsOrders GUARDED_BY(BattleData);
    double m_dblDead GUARDED_BY(BattleData) = 0;
    bool m_bVisible GUARDED_BY(BattleData) = false;
    std::shared_ptr<clsRetreatPlan> m_clsRetreatPlan GUARDED_BY(BattleData);
    int32_t m_nArtilleryRounds GUARDED_BY(BattleData) = 0;
    int32_t m_nInfantryCavalryRounds GUARDED_BY(BattleData) = 0;
};
