#pragma once
// The combat unit: one infantry, cavalry or artillery formation, or a commander's headquarters,
// of either side, standing on the battlefield. It knows its identity, strength and condition,
// its posture and rules of engagement, its route, its artillery aim and ammunition, the combat
// situation it fights in, the scripted order it follows and its retreat plan, and it decides for
// itself when to retreat and when it has recovered.
//
// Threads: units are shared by the game thread and the user-interface thread under the battle
// mutex; every operation here assumes the caller holds it.
//
// Setters named Set... store their value unless said otherwise. A few add instead, as the
// battle passes increments: SetFatigue and SetDead add their argument, SetAttrition accumulates
// fractional casualties, and SetSupply recomputes from the ammunition without reading its
// argument. Their order matters at arrival: SetMen before SetSupply and SetFatigue.

#include "foundation/clsMapObject.h"
#include "foundation/modGIS.h"

#include <QImage>

#include <cstdint>
#include <memory>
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
    // The unit's picture (selected or not) at 75 % opacity with the red facing marker on the
    // edge or corner its heading points to. Kept between calls and made again, into the same
    // picture, only when the selection, the unit's pictures or the heading's sector changed.
    QImage GamePicture();
    int32_t Width() const override { return kPictureSize; }
    int32_t Height() const override { return kPictureSize; }

    // --- Identity and plain values -------------------------------------------------------------
    // Facing in degrees clockwise from north; -1 leaves the heading as it is.
    void SetHeading(int32_t heading);
    int32_t Heading() const { return m_nHeading; }
    void SetOperability(double value) { m_dblOperability = value; }
    double Operability() const { return m_dblOperability; }
    void SetSensorRange(double value) { m_dblSensorRange = value; }
    double SensorRange() const { return m_dblSensorRange; }
    // Miles: the retreat distance of infantry and cavalry, and the reach of contact and support.
    void SetWeaponRange(double value) { m_dblWeaponRange = value; }
    double WeaponRange() const { return m_dblWeaponRange; }
    void SetGeoEntityID(int32_t side) { m_nGeoEntityID = side; }
    int32_t GeoEntityID() const { return m_nGeoEntityID; }
    void SetParentUnitID(int32_t id) { m_nParentUnitID = id; }
    int32_t ParentUnitID() const { return m_nParentUnitID; }
    void SetID(int32_t id) { m_nID = id; }
    int32_t ID() const { return m_nID; }
    void SetCommanderName(const std::string& name) { m_strCommanderName = name; }
    const std::string& CommanderName() const { return m_strCommanderName; }
    void SetEchelonName(const std::string& name) { m_strEchelonName = name; }
    const std::string& EchelonName() const { return m_strEchelonName; }
    void SetCCC(double value) { m_dblCCC = value; }
    double CCC() const { return m_dblCCC; }
    void SetType(int32_t type) { m_nType = type; }
    int32_t Type() const { return m_nType; }
    // Strength on arrival; the battle never changes it.
    void SetMen(int32_t men) { m_nMen = men; }
    int32_t Men() const { return m_nMen; }
    void SetName(const std::string& name) { m_strName = name; }
    const std::string& Name() const { return m_strName; }
    int32_t Posture() const { return m_nPosture; }
    void SetSpeedPercentage(double value) { m_dblSpeedPercentage = value; }
    double SpeedPercentage() const { return m_dblSpeedPercentage; }
    void SetAimPoint(const modGIS::PolarCoordinate& point) { m_pcAimPoint = point; }
    modGIS::PolarCoordinate AimPoint() const { return m_pcAimPoint; }
    int32_t ROE() const { return m_nROE; }
    bool AimPointSet() const { return m_bAimPointSet; }
    void SetAimPointSet(bool value) { m_bAimPointSet = value; }
    // Guns at full strength in; guns still in action (full strength times Active) out.
    void SetArtilleryPieces(int32_t guns) { m_nArtilleryPieces = guns; }
    int32_t ArtilleryPieces() const;
    void SetOrders(int32_t code) { m_nOrders = code; }
    int32_t Orders() const { return m_nOrders; }
    void SetShellType(int32_t shell) { m_nShellType = shell; }
    int32_t ShellType() const { return m_nShellType; }
    void SetAggression(double value) { m_dblAggression = value; }
    double Aggression() const { return m_dblAggression; }
    int32_t RetreatCount() const { return m_nRetreatCount; }
    bool IsVisible() const { return m_bVisible; }
    void SetVisible(bool value) { m_bVisible = value; }

    // --- Combat situation ------------------------------------------------------------------------
    // The situation the unit fights in, or nullptr. The unit does not own it.
    std::shared_ptr<clsSituation> Situation() const { return m_clsSituation.lock(); }
    void SetSituation(const std::shared_ptr<clsSituation>& situation) { m_clsSituation = situation; }
    bool IsEngaged() const { return Situation() != nullptr; }

    // --- Strength, fatigue, supply and morale --------------------------------------------------
    // Men present: Men less casualties.
    int32_t Present() const;
    int32_t Casualties() const { return m_nDead; }
    int32_t Dead() const { return m_nDead; }
    // The fraction still in action, 1 at full strength; 0 for a unit without men.
    double Active() const;
    bool IsDead() const { return Present() <= 0; }
    // True unless more than 5 % of the unit is still in action.
    bool IsDecimated() const { return !(Active() > 0.05); }
    // Adds casualties (a negative number counts as 0); casualties reaching Men kill the unit.
    void SetDead(int32_t casualties);
    // Adds casualties that may carry a fraction: the whole men accrue as casualties and the
    // fraction waits for later calls. Negative, NaN and infinite amounts are ignored.
    void SetAttrition(double amount);
    // Puts the unit out of the battle for good: all casualties, exhausted, no supply or
    // operability, no fire, posture Dead, invisible and deselected.
    void MakeDead();
    // Adds fatigue; a recovery (negative amount) goes at the unit's supply ratio. Kept within 0
    // to 1; a unit with nobody present is exhausted.
    void SetFatigue(double amount);
    double Fatigue() const { return m_dblFatigue; }
    // Recomputes the stored supply from the rounds, clamped to 0..1, 0 with nobody present;
    // the argument is not used.
    void SetSupply(double unused);
    // Recomputes the supply ratio from the rounds (unclamped), stores it and answers it.
    double Supply();
    double Morale();
    double CombatStrength();

    // --- Posture and rules of engagement ---------------------------------------------------------
    // Sets the posture with its speed percentage, orders code, retreat count and aim state.
    // Artillery never attacks or defends: 5 and 8 become Moving, 6 and 7 Hold.
    void SetPosture(int32_t posture);
    // Stores the rule; artillery told No Fire while standing is first put on Hold.
    void SetROE(int32_t roe);
    bool IsDefensive() const;
    bool IsOffensive() const;

    // --- Movement along waypoints ------------------------------------------------------------------
    void PushWaypoint(const modGIS::Waypoint& leg);
    // The route's last index, -1 when empty.
    int32_t WaypointCount() const { return static_cast<int32_t>(m_wpWaypoints.size()) - 1; }
    bool HasWaypoints() const { return WaypointCount() >= 0; }
    // A copy of leg i; outside 0 to WaypointCount throws std::out_of_range.
    modGIS::Waypoint Waypoint(int32_t index) const;
    // The route itself.
    const std::vector<modGIS::Waypoint>& Waypoints() const { return m_wpWaypoints; }
    // Replaces the route with copies of the legs.
    void SetWaypoints(const std::vector<modGIS::Waypoint>& legs);
    // Empties the route and restarts the time on the head leg.
    void ClearAllWaypoints();
    // The base speed, miles per 100 game minutes.
    void SetSpeed(double speed) { m_dblSpeed = speed; }
    // The base speed times the speed percentage.
    double Speed() const { return m_dblSpeed * m_dblSpeedPercentage; }
    double BaseSpeed() const { return m_dblSpeed; }
    double WaypointTotalTime() const { return m_dblWaypointTotalTime; }
    void SetWaypointTotalTime(double minutes) { m_dblWaypointTotalTime = minutes; }
    void SetWaypointAddTime(double minutes) { m_dblWaypointTotalTime += minutes; }
    // One step of dt game minutes along the head leg: true when the unit advanced and the leg
    // goes on, false when it finished the leg, stood still or cannot move.
    bool LinearMove(double dt);
    // At the end of the route: follows up the order it held, or settles into a new posture.
    void WaypointCompleted();
    // The fatigue of marching dt game minutes.
    void ApplyFatigueMovement(double dt);
    // Rest of dt game minutes, and small-arms rounds refilled when the way home is clear.
    void ApplyRest(double dt);

    // --- Retreat, disengagement and recovery ---------------------------------------------------
    // Out of rounds, worn out against the commander's threshold, or decimated.
    bool ShouldRetreat();
    // The unit's orders allow it to retreat (not under an all-hazards order).
    bool CanRetreat();
    // Falls back one short leg away from the enemy, keeping a retreat plan (made on the first
    // retreat). The caller takes the unit out of its situation.
    void Retreat();
    bool IsRetreating() const;
    // Falls back one short leg and leaves the combat situation, without a plan.
    void Disengage();
    // The unit's situation has ended: it attacks on along its route or defends where it stands.
    void RetireFromSituation();
    // The nearest living enemy on the map, or nullptr.
    std::shared_ptr<clsUnitObject> FindClosestOpfor() const;
    // The aggression of the unit's living commander, else its own.
    double CommanderAggression() const;
    // The fatigue at which the unit breaks.
    double FatigueThreshold() const;
    std::shared_ptr<clsRetreatPlan> RetreatPlan() const { return m_clsRetreatPlan; }
    void SetRetreatPlan(std::shared_ptr<clsRetreatPlan> plan) { m_clsRetreatPlan = std::move(plan); }
    bool HasRetreatPlan() const { return m_clsRetreatPlan != nullptr; }
    // Sends the unit back when its plan allows, and drops the plan then.
    void RetreatPlanEvaluate(Battlefield& map);

    // --- Artillery readiness and ammunition ----------------------------------------------------
    // Turns an aimed gun to face its aim point.
    void ArtilleryFaceAimPoint();
    // One combat step's readiness test, accruing the step's seconds of loading.
    bool ArtilleryReadyToShoot(double seconds);
    // Aims at the closest enemy within a mile (canister within 0.2 mile, else shell), or drops
    // the aim when the enemy is farther.
    void ArtilleryPrepareToFireAtClosestOpFor();
    void ArtillerySecondsAccrue(double minutes);
    void ArtillerySecondsInitialize() { m_dblArtilleryLoadingSeconds = 0; }
    double ArtilleryLoadingSeconds() const { return m_dblArtilleryLoadingSeconds; }
    // A holding gun is recovered at fatigue 0.2 or less; in any other posture it is.
    bool ArtilleryRecovered() const;
    // Stored only for artillery and cavalry.
    void SetArtilleryRounds(int32_t rounds);
    void ArtilleryFireRound();
    int32_t ArtilleryRounds() const { return m_nArtilleryRounds; }
    void InfantryCavalryFireRound();
    void SetInfantryCavalryRounds(int32_t rounds) { m_nInfantryCavalryRounds = rounds; }
    int32_t InfantryCavalryRounds() const { return m_nInfantryCavalryRounds; }

    // --- Scripted orders -----------------------------------------------------------------------
    // Applies an order; units of the player's side ignore it.
    void IssueOrders(const std::shared_ptr<clsOrders>& order);
    // The route of an order from the unit's position through its move points, rated for terrain.
    std::vector<modGIS::Waypoint> ProcessMovements(const clsOrders& order);
    bool HasOrders() const { return m_clsOrders != nullptr; }
    // The order being followed, or nullptr.
    std::shared_ptr<clsOrders> HeldOrders() const { return m_clsOrders; }
    void FreeOrders() { m_clsOrders.reset(); }
    // The unit is on the side the player does not command.
    bool IsOpponentControlled() const;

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
    StoredFields Stored() const;
    // Writes the values straight into the fields; the position is set separately.
    void Restore(const StoredFields& fields);
    // The unit's rows of saved game saveID: its SavedUnits row, its legs (SavedWaypoints, in
    // route order), its retreat plan with the plan's legs and its scripted order. False at the
    // first row the database refuses; the caller's transaction then drops the whole save.
    bool Save(int32_t saveID, Database& database) const;
    // Reads a SavedUnits row into the unit: the position through the position setters (the
    // row's X and Y are not read), then every stored value as it stands. The whole row is read
    // before anything changes; the record set is not moved.
    void Restore(const RecordSet& row);
    // One leg of a SavedWaypoints or SavedRetreatPlanWaypoints row.
    static modGIS::Waypoint RestoreLeg(const RecordSet& row);

private:
    void BuildPictures(int32_t side, int32_t type, int32_t echelon);
    double SupplyFromRounds() const;
    // The end of a fall-back leg: heading away from the enemy, weapon range (infantry,
    // cavalry) or 0.2 mile away, Disengaging with weapons tight.
    void FallBack();
    void TurnAbout();
    modGIS::PolarCoordinate Position() const;

    QImage m_picGamePicture;
    // What the game picture was last made from: the sector of the heading (-1 before the first)
    // and the cache key of the normal or selected picture.
    int32_t m_nGamePictureSector = -1;
    qint64 m_nGamePictureSource = 0;
    int32_t m_nHeading = 0;
    std::vector<modGIS::Waypoint> m_wpWaypoints;
    double m_dblSpeed = 0;
    double m_dblWaypointTotalTime = 0;
    int32_t m_nGeoEntityID = 0;
    int32_t m_nID = 0;
    std::string m_strCommanderName;
    std::string m_strEchelonName;
    int32_t m_nParentUnitID = 0;
    double m_dblWeaponRange = 0;
    double m_dblOperability = 0;
    double m_dblSensorRange = 0;
    double m_dblCCC = 0;
    int32_t m_nType = 0;
    int32_t m_nMen = 0;
    double m_dblSupply = 0;
    std::string m_strName;
    double m_dblFatigue = 0;
    int32_t m_nDead = 0;
    int32_t m_nPosture = 0;
    double m_dblSpeedPercentage = 0;
    modGIS::PolarCoordinate m_pcAimPoint;
    int32_t m_nROE = 0;
    std::weak_ptr<clsSituation> m_clsSituation;
    bool m_bAimPointSet = false;
    int32_t m_nArtilleryPieces = 0;
    int32_t m_nOrders = 0;
    int32_t m_nShellType = 0;
    double m_dblAggression = 0;
    int32_t m_nRetreatCount = 0;
    double m_dblArtilleryLoadingSeconds = 0;
    std::shared_ptr<clsOrders> m_clsOrders;
    double m_dblDead = 0;
    bool m_bVisible = false;
    std::shared_ptr<clsRetreatPlan> m_clsRetreatPlan;
    int32_t m_nArtilleryRounds = 0;
    int32_t m_nInfantryCavalryRounds = 0;
};
