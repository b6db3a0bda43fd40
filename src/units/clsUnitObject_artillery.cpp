// Guns: aiming at the closest enemy, turning to the aim point, loading and readiness, and the two
// ammunition counters every unit carries.
#include "units/clsUnitObject.h"

#include "foundation/Battlefield.h"
#include "platform/ToInt32.h"
#include "units/UnitCodes.h"
#include "units/modUnitObject.h"

namespace {

// Seven minutes come to 420 seconds: ArtillerySecondsAccrue(7) gives exactly one shot's loading.
constexpr double kSecondsPerShot = 420; // seven game minutes of loading
constexpr double kCanisterMiles = 0.2;
constexpr double kShellMiles = 1.0;

} // namespace

// Only an artillery unit with a valid aim turns. The bearing is reckoned from the current heading
// and added to it, so the gun turns by that bearing from where it faces.
void clsUnitObject::ArtilleryFaceAimPoint()
{
    if (m_nType != UnitType::Artillery || !m_bAimPointSet) {
        return;
    }
    const int32_t bearing = modGIS::CalculateBearing(m_nHeading, Latitude(), Longitude(),
                                                     m_pcAimPoint.Latitude, m_pcAimPoint.Longitude);
    SetHeading(ToInt32(modGIS::AddDegrees(m_nHeading, bearing)));
}

// Any failed gate returns false before seconds accrue, so a decimated, moving, silenced or
// unrecovered gun loads nothing. Seconds then accrue even without an aim or Weapons Free. With
// both, 60-second steps give Loading for six steps and Firing from the seventh (420); nothing here
// resets the count.
bool clsUnitObject::ArtilleryReadyToShoot(double seconds)
{
    if (m_nType != UnitType::Artillery || IsDecimated() || modUnitObject::IsMoving(*this) ||
        m_nROE == ROECode::NoFire || !ArtilleryRecovered()) {
        return false;
    }
    if (m_nArtilleryRounds <= 0) {
        // Posted at every combat step while the gun could otherwise fire.
        m_ground->State().PushGameMessage("Sir, " + m_strName + " is out of artillery ammo!");
        return false;
    }
    m_dblArtilleryLoadingSeconds += seconds;
    if (m_bAimPointSet && m_nROE == ROECode::WeaponsFree) {
        // Written straight into the posture: speed, orders and aim stay as they are.
        if (m_dblArtilleryLoadingSeconds < kSecondsPerShot) {
            m_nPosture = PostureCode::Loading;
            return false;
        }
        m_nPosture = PostureCode::Firing;
        return true;
    }
    return false;
}

void clsUnitObject::ArtilleryPrepareToFireAtClosestOpFor()
{
    if (m_nType != UnitType::Artillery || m_nROE == ROECode::NoFire) {
        return;
    }
    const std::shared_ptr<clsUnitObject> enemy = FindClosestOpfor();
    if (enemy == nullptr) {
        return;
    }
    const double range = m_map->CalculateRange(this, enemy.get());
    // Example in miles: an enemy at 0.15 gets canister, at 0.5 shell, and at 1.3 the aim is
    // dropped under Weapons Tight. With no enemy the aim stays as it was.
    if (range <= kCanisterMiles) {
        SetShellType(ShellKind::Canister);
    } else if (range <= kShellMiles) {
        SetShellType(ShellKind::Shell);
    } else {
        SetAimPointSet(false);
        SetROE(ROECode::WeaponsTight);
        return;
    }
    SetAimPoint(modGIS::PolarCoordinate{enemy->Latitude(), enemy->Longitude()});
    SetAimPointSet(true);
    SetROE(ROECode::WeaponsFree);
}

void clsUnitObject::ArtillerySecondsAccrue(double minutes)
{
    m_dblArtilleryLoadingSeconds += 60 * minutes;
}

bool clsUnitObject::ArtilleryRecovered() const
{
    if (m_nPosture == PostureCode::Hold) {
        return m_dblFatigue <= UnitLimits::RecoveredFatigue;
    }
    return true;
}

void clsUnitObject::SetArtilleryRounds(int32_t rounds)
{
    // Other types ignore the call and keep their count.
    if (m_nType == UnitType::Artillery || m_nType == UnitType::Cavalry) {
        m_nArtilleryRounds = rounds;
    }
}

void clsUnitObject::ArtilleryFireRound()
{
    // The count floors at 0, so firing an empty gun leaves 0 and a negative count becomes 0. The
    // small-arms count below works the same way.
    m_nArtilleryRounds = m_nArtilleryRounds <= 0 ? 0 : m_nArtilleryRounds - 1;
}

void clsUnitObject::InfantryCavalryFireRound()
{
    m_nInfantryCavalryRounds = m_nInfantryCavalryRounds <= 0 ? 0 : m_nInfantryCavalryRounds - 1;
}
