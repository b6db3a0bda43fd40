// The unit record: construction and pictures, strength and condition, postures and rules of
// engagement.
#include "units/clsUnitObject.h"

#include "foundation/BattleGround.h"
#include "foundation/modLog.h"
#include "platform/GameFiles.h"
#include "platform/ToInt32.h"
#include "units/Surroundings.h"
#include "units/UnitCodes.h"
#include "units/clsOrders.h"
#include "units/clsRetreatPlan.h"
#include "units/modUnitObject.h"

#include <QColor>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Every picture made here is this square, and the game picture is allocated at the same size.
constexpr int32_t kSize = clsUnitObject::kPictureSize;

// Fill colours picked by side in UnitPicture; any side other than Union gets the grey fill.
const QRgb kUnionFill = qRgb(0, 0, 255);
const QRgb kConfederateFill = qRgb(76, 76, 76);
const QRgb kOutline = qRgb(255, 255, 255);
const QRgb kSelectedOutline = qRgb(0, 255, 0);
// Facing marker colour, drawn over the copied picture in GamePicture.
const QRgb kMarker = qRgb(255, 0, 0);
// The mask over the whole game picture is grey 64: the unit lets a quarter of the map show
// through.
constexpr int kGamePictureAlpha = 255 - 64;

// One row per ordinary unit type, looked up by DefaultsOf for both the picture and the
// constructor's starting values.
struct TypeDefaults {
    int32_t type;
    const char* picture; // the lower half of the unit's picture
    double speed;        // miles per 100 game minutes
    bool artilleryRounds;
};

// Infantry, cavalry and artillery; a headquarters shows its side's army picture instead.
const TypeDefaults kTypes[] = {
    {UnitType::Infantry, "infantry_insignia24x13.png", 5, false},
    {UnitType::Cavalry, "cavalry_insignia24x13.png", 14, true},
    {UnitType::Artillery, "artillery_insignia24x13.png", 7, true},
};
// A headquarters has no row in kTypes, so the constructor takes its speed from here.
constexpr double kHeadquartersSpeed = 14;

struct EchelonMark {
    const char* name;
    const char* picture;
};

// Indexed by echelon code minus one: code 1 is Battalion and 5 is Army.
const EchelonMark kEchelons[] = {
    {"Battalion", "battalion_echelon24x13.png"}, {"Brigade", "brigade_echelon24x13.png"},
    {"Division", "division_echelon24x13.png"},   {"Corps", "corps_echelon24x13.png"},
    {"Army", "army_echelon24x13.png"},
};

// Linear search; nullptr for Headquarters and any unknown type, which the callers treat as no
// insignia and no defaults.
const TypeDefaults* DefaultsOf(int32_t type)
{
    for (const TypeDefaults& defaults : kTypes) {
        if (defaults.type == type) {
            return &defaults;
        }
    }
    return nullptr;
}

const EchelonMark* MarkOf(int32_t echelon)
{
    // Codes outside 1 to 5 have no mark, so 0 or 6 gives neither an echelon name nor a picture.
    if (echelon < 1 || echelon > 5) {
        return nullptr;
    }
    return &kEchelons[echelon - 1];
}

QImage LowerHalfPicture(GameFiles& files, int32_t side, int32_t type)
{
    if (type == UnitType::Headquarters) {
        const QString army = side == SideCode::Union ? QStringLiteral("army-potomac-small.bmp")
                                                     : QStringLiteral("army-northernvirginia-small.bmp");
        // Both sides' army pictures are loaded with the same mask file.
        return files.LoadPictureWithMask(army, QStringLiteral("army-northernvirginia-small_mask.bmp"));
    }
    if (const TypeDefaults* defaults = DefaultsOf(type)) {
        return files.LoadPicture(QString::fromLatin1(defaults->picture));
    }
    // An unknown type gives a null image, which UnitPicture skips.
    return QImage();
}

// An axis-aligned line of pixels, both ends included, clipped to the picture.
void DrawStraightLine(QImage& picture, int x1, int y1, int x2, int y2, QRgb colour)
{
    // The ends are sorted first, so callers may pass them either way round. Each range is then
    // clipped: x from 0 to 20 on a 20-pixel picture stops at 19.
    const int left = std::min(x1, x2);
    const int right = std::max(x1, x2);
    const int top = std::min(y1, y2);
    const int bottom = std::max(y1, y2);
    for (int y = std::max(top, 0); y <= std::min(bottom, picture.height() - 1); ++y) {
        for (int x = std::max(left, 0); x <= std::min(right, picture.width() - 1); ++x) {
            picture.setPixel(x, y, colour);
        }
    }
}

// The side's fill, the echelon mark in the upper half, the type's picture in the lower half and
// the outline. The marks and insignia are drawn at their own size, clipped to the 20 x 20 square;
// a picture that is missing (or a unit without a battlefield to read them through) is simply not
// drawn.
QImage UnitPicture(GameFiles* files, int32_t side, int32_t type, int32_t echelon, QRgb outline)
{
    QImage picture(kSize, kSize, QImage::Format_ARGB32);
    picture.fill(side == SideCode::Union ? kUnionFill : kConfederateFill);
    if (files) {
        // The painter lives only inside this block, so it has finished before the outline is
        // written pixel by pixel below.
        QPainter painter(&picture);
        if (const EchelonMark* mark = MarkOf(echelon)) {
            const QImage markPicture = files->LoadPicture(QString::fromLatin1(mark->picture));
            if (!markPicture.isNull()) {
                painter.drawImage(QPoint(0, 0), markPicture);
            }
        }
        const QImage lower = LowerHalfPicture(*files, side, type);
        if (!lower.isNull()) {
            // The lower half starts at row 10; the headquarters picture is set 2 pixels in from
            // the left.
            painter.drawImage(type == UnitType::Headquarters ? QPoint(2, 10) : QPoint(0, 10), lower);
        }
    }
    // The outline goes on last, over any insignia that reached the edge, so every picture has a
    // one-pixel frame in the given colour.
    DrawStraightLine(picture, 0, 0, kSize - 1, 0, outline);
    DrawStraightLine(picture, 0, kSize - 1, kSize - 1, kSize - 1, outline);
    DrawStraightLine(picture, 0, 0, 0, kSize - 1, outline);
    DrawStraightLine(picture, kSize - 1, 0, kSize - 1, kSize - 1, outline);
    return picture;
}

// The eight sectors of the compass that the facing marker tells apart, 0 (north) clockwise to 7
// (north-west): a heading outside 0 to 359 counts as north.
int32_t FacingSector(int32_t heading)
{
    // Each sector spans about 45 degrees around its compass point: 45 gives 1 and 180 gives 4. 350
    // and 400 give 0, and so does -5, since it is at most 22.
    if (heading <= 22 || heading >= 338) {
        return 0;
    }
    if (heading <= 68) {
        return 1;
    }
    if (heading <= 112) {
        return 2;
    }
    if (heading <= 158) {
        return 3;
    }
    if (heading <= 202) {
        return 4;
    }
    if (heading <= 248) {
        return 5;
    }
    if (heading <= 292) {
        return 6;
    }
    return 7;
}

// The facing marker: the edge or corner of the square that the sector points to.
void DrawFacingMarker(QImage& picture, int32_t sector, int32_t w, int32_t h)
{
    // The half sizes place the corner marks: on a 20 x 20 picture, sector 1 runs along the top
    // from x 10 to 18 and down column 18 to y 10.
    const int32_t halfW = w / 2;
    const int32_t halfH = h / 2;
    switch (sector) {
    case 0:
        DrawStraightLine(picture, 0, 0, w, 0, kMarker);
        break;
    case 1:
        DrawStraightLine(picture, halfW, 0, w - 2, 0, kMarker);
        DrawStraightLine(picture, w - 2, 0, w - 2, halfH, kMarker);
        break;
    case 2:
        DrawStraightLine(picture, w - 1, 1, w - 1, h - 1, kMarker);
        break;
    case 3:
        DrawStraightLine(picture, halfW, h - 2, w - 2, h - 2, kMarker);
        DrawStraightLine(picture, w - 2, halfH, w - 2, h - 2, kMarker);
        break;
    case 4:
        DrawStraightLine(picture, 0, h - 2, w, h - 2, kMarker);
        break;
    case 5:
        DrawStraightLine(picture, 0, halfH, 0, h - 2, kMarker);
        DrawStraightLine(picture, 0, h - 2, halfW, h - 2, kMarker);
        break;
    case 6:
        DrawStraightLine(picture, 0, 0, 0, h, kMarker);
        break;
    default:
        DrawStraightLine(picture, 0, 0, halfW, 0, kMarker);
        DrawStraightLine(picture, 0, 0, 0, halfH, kMarker);
        break;
    }
}

} // namespace

// With no surroundings the unit has no ground, and its pictures carry only fill and outline; the
// normal and selected pictures differ only in outline colour.
clsUnitObject::clsUnitObject(Surroundings* map, int32_t side, int32_t type, int32_t echelon,
                             double longitude, double latitude)
    : clsMapObject(map != nullptr ? &map->Ground() : nullptr,
                   UnitPicture(map != nullptr ? &map->Ground().Files() : nullptr, side, type, echelon, kOutline),
                   UnitPicture(map != nullptr ? &map->Ground().Files() : nullptr, side, type, echelon,
                               kSelectedOutline),
                   longitude, latitude),
      m_map(map),
      m_picGamePicture(kSize, kSize, QImage::Format_ARGB32)
{
    // Starts transparent until GamePicture draws into it.
    m_picGamePicture.fill(Qt::transparent);
    // Any side code other than Union is stored as Confederate.
    SetGeoEntityID(side == SideCode::Union ? SideCode::Union : SideCode::Confederate);
    if (const EchelonMark* mark = MarkOf(echelon)) {
        SetEchelonName(mark->name);
    }
    // An unknown type that is not Headquarters gets no speed, no type and no rounds here.
    if (const TypeDefaults* defaults = DefaultsOf(type)) {
        SetSpeed(defaults->speed);
        SetType(type); // before the artillery rounds, which only artillery and cavalry keep
        if (defaults->artilleryRounds) {
            SetArtilleryRounds(kFullArtilleryRounds);
        }
        SetInfantryCavalryRounds(kFullInfantryCavalryRounds);
    } else if (type == UnitType::Headquarters) {
        SetSpeed(kHeadquartersSpeed);
        SetType(type);
        SetInfantryCavalryRounds(kFullInfantryCavalryRounds);
    }
}

clsUnitObject::~clsUnitObject() = default;

QImage clsUnitObject::GamePicture(bool selected)
{
    // The picture shows only the normal or selected picture and the sector of the heading: it is
    // made again when either changed since it was last made, and otherwise handed out as it is.
    const QImage& source = Picture(selected);
    const int32_t sector = FacingSector(m_nHeading);
    // The cache key of a Qt image changes when the image is replaced or modified, so switching
    // between the normal and selected pictures is noticed.
    if (sector == m_nGamePictureSector && source.cacheKey() == m_nGamePictureSource) {
        return m_picGamePicture;
    }
    // Converted so each row can be read as 32-bit pixels; any part of the square the source does
    // not cover becomes black before the alpha pass.
    const QImage argb = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < kSize; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_picGamePicture.scanLine(y));
        const QRgb* from = y < argb.height() ? reinterpret_cast<const QRgb*>(argb.constScanLine(y)) : nullptr;
        for (int x = 0; x < kSize; ++x) {
            row[x] = from != nullptr && x < argb.width() ? from[x] : qRgb(0, 0, 0);
        }
    }
    // Width and Height come from the map object, not from kSize; DrawStraightLine clips the marker
    // to the picture either way.
    DrawFacingMarker(m_picGamePicture, sector, Width(), Height());
    // Every pixel, marker included, gets the same alpha of 191 (255 minus 64), so the whole square
    // is equally see-through.
    for (int y = 0; y < kSize; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(m_picGamePicture.scanLine(y));
        for (int x = 0; x < kSize; ++x) {
            row[x] = qRgba(qRed(row[x]), qGreen(row[x]), qBlue(row[x]), kGamePictureAlpha);
        }
    }
    m_nGamePictureSector = sector;
    m_nGamePictureSource = source.cacheKey();
    return m_picGamePicture;
}

void clsUnitObject::SetHeading(int32_t heading)
{
    // -1 is the orders' keep-the-heading value, so an order's heading can be passed straight
    // through.
    if (heading != -1) {
        m_nHeading = heading;
    }
}

int32_t clsUnitObject::ArtilleryPieces() const
{
    // The guns scale with the share of men still present: 6 pieces at Active 0.5 gives 3.
    return ToInt32(m_nArtilleryPieces * Active());
}

// --- Strength, fatigue, supply and morale ------------------------------------------------------

int32_t clsUnitObject::Present() const
{
    // Worked in 64 bits and clamped, so a negative dead count cannot overflow the subtraction.
    const int64_t present = static_cast<int64_t>(m_nMen) - m_nDead;
    return static_cast<int32_t>(std::clamp<int64_t>(present, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

double clsUnitObject::Active() const
{
    if (m_nMen == 0) {
        return 0; // no men on the books: nothing in action
    }
    // 800 men with 200 dead gives 600 / 800 = 0.75.
    return static_cast<double>(Present()) / static_cast<double>(m_nMen);
}

void clsUnitObject::SetDead(int32_t casualties)
{
    // Negative casualties count as none, and the total stops at the int32 maximum instead of
    // wrapping.
    const int64_t added = std::max<int32_t>(casualties, 0);
    m_nDead = static_cast<int32_t>(
        std::min<int64_t>(m_nDead + added, std::numeric_limits<int32_t>::max()));
    // Reaching or passing the number of men kills the unit outright.
    if (m_nMen <= m_nDead) {
        MakeDead();
    }
}

void clsUnitObject::SetAttrition(double amount)
{
    // A negative amount would lower the running total and give back no casualties, so the next
    // losses would be counted a second time; NaN and infinity mean nothing here.
    if (!std::isfinite(amount) || amount < 0) {
        return;
    }
    // Fractions build up in m_dblDead and only whole casualties are passed on. At 2.7 dead, adding
    // 0.5 gives 3.2; floor 3 minus floor 2 is 1 casualty, and the 0.2 waits for the next call.
    const double total = m_dblDead + amount;
    if (!std::isfinite(total)) {
        return;
    }
    const double before = std::floor(m_dblDead);
    m_dblDead = total;
    SetDead(ToInt32(std::floor(m_dblDead) - before));
}

void clsUnitObject::MakeDead()
{
    // Dead is pinned to men, so Present and Active both read 0 afterwards.
    m_nDead = m_nMen;
    m_dblFatigue = 1.0;
    m_dblSupply = 0;
    m_dblOperability = 0;
    m_nROE = ROECode::NoFire;
    m_nPosture = PostureCode::Dead;
    m_bVisible = false;
    ++m_nTimesFallen;
}

void clsUnitObject::SetFatigue(double amount)
{
    // A unit with nobody present is fully fatigued, whatever the amount.
    if (Present() <= 0) {
        m_dblFatigue = 1;
        return;
    }
    if (amount < 0) {
        amount *= Supply(); // a unit recovers at its supply ratio
    }
    m_dblFatigue += amount;
    // Written as not-less-than so that a NaN result also ends at 1; fatigue stays within 0 to 1.
    // Example: 0.5 plus -0.2 at supply 0.5 gives 0.4.
    if (!(m_dblFatigue < 1)) {
        m_dblFatigue = 1;
    }
    if (m_dblFatigue < 0) {
        m_dblFatigue = 0;
    }
}

double clsUnitObject::SupplyFromRounds() const
{
    if (m_nType == UnitType::Artillery) {
        // Rounds left over a full load: artillery counts its artillery rounds, and every other
        // type, headquarters included, its small-arms rounds.
        return m_nArtilleryRounds / static_cast<double>(kFullArtilleryRounds);
    }
    return m_nInfantryCavalryRounds / static_cast<double>(kFullInfantryCavalryRounds);
}

void clsUnitObject::SetSupply(double /*unused*/)
{
    if (Present() <= 0) {
        m_dblSupply = 0;
        return;
    }
    // The argument is ignored: supply is recomputed from the rounds and clamped to 0 to 1, or set
    // to 0 when nobody is present.
    m_dblSupply = std::clamp(SupplyFromRounds(), 0.0, 1.0);
}

double clsUnitObject::Supply()
{
    // Recomputes and stores the ratio on every read, so Morale and CombatStrength see the current
    // rounds.
    m_dblSupply = SupplyFromRounds();
    return m_dblSupply;
}

double clsUnitObject::Morale()
{
    if (Present() <= 0) {
        return 0;
    }
    // Plain mean of five factors: fatigue 0.2, CCC 0.5, supply 1, active 0.8 and operability 1
    // give 4.1 / 5 = 0.82.
    return ((1 - Fatigue()) + CCC() + Supply() + Active() + Operability()) / 5;
}

double clsUnitObject::CombatStrength()
{
    // Morale, which already holds Active, is one of the four terms, and the mean is then scaled by
    // Active again. Fatigue 0.2, supply 1, morale 0.8, operability 1 and active 0.5 give 3.6 / 4 x
    // 0.5 = 0.45.
    return ((1 - Fatigue()) + Supply() + Morale() + Operability()) / 4 * Active();
}

// --- Postures and rules of engagement -----------------------------------------------------------

void clsUnitObject::SetPosture(int32_t posture)
{
    if (m_nType == UnitType::Artillery) {
        // Guns never attack or defend by posture: an attack order moves them, a defend order
        // makes them hold.
        if (posture == PostureCode::Attacking || posture == PostureCode::AttackingAllHazards) {
            posture = PostureCode::Moving;
        } else if (posture == PostureCode::Defending ||
                   posture == PostureCode::DefendingAllHazards) {
            posture = PostureCode::Hold;
        }
    }
    // The remapped code is the one stored, so this method never leaves artillery in Attacking or
    // Defending.
    m_nPosture = posture;
    const char* logText = nullptr;
    // Each posture sets the speed percentage and, except Engaged, derives the orders code; an
    // engaged attacker therefore keeps attack orders and still counts as offensive.
    switch (posture) {
    case PostureCode::Hold:
        m_dblSpeedPercentage = 0;
        m_nOrders = OrdersCode::Hold;
        m_nRetreatCount = 0;
        m_dblArtilleryLoadingSeconds = 0;
        logText = " set to hold.";
        break;
    case PostureCode::Moving:
        m_dblSpeedPercentage = 1.0;
        m_nOrders = OrdersCode::Move;
        m_nRetreatCount = 0;
        // Moving and disengaging drop the aim point, so a new one has to be chosen.
        m_bAimPointSet = false;
        logText = " set moving.";
        break;
    case PostureCode::Engaged:
        m_dblSpeedPercentage = 0;
        logText = " set engaged.";
        break;
    case PostureCode::Disengaging:
        m_dblSpeedPercentage = 1.0;
        m_nOrders = OrdersCode::Disengage;
        m_bAimPointSet = false;
        logText = " set disengaging.";
        break;
    case PostureCode::Attacking:
        // Attacks move at 110 percent of the unit's speed.
        m_dblSpeedPercentage = 1.1;
        m_nOrders = OrdersCode::Attack;
        m_nRetreatCount = 0;
        logText = " set attacking.";
        break;
    case PostureCode::Defending:
        m_dblSpeedPercentage = 0;
        m_nOrders = OrdersCode::Defend;
        m_nRetreatCount = 0;
        logText = " set defending, weapons free.";
        break;
    case PostureCode::DefendingAllHazards:
        m_dblSpeedPercentage = 0;
        m_nOrders = OrdersCode::DefendAllHazards;
        m_nRetreatCount = 0;
        logText = " set defending, all hazards, weapons free.";
        break;
    case PostureCode::AttackingAllHazards:
        m_dblSpeedPercentage = 1.1;
        m_nOrders = OrdersCode::AttackAllHazards;
        m_nRetreatCount = 0;
        logText = " set attacking, all hazards.";
        break;
    default:
        break; // Dead, Loading, Firing and unknown codes change nothing else
    }
    if (logText != nullptr) {
        modLog::Log(m_strName + logText);
    }
}

void clsUnitObject::SetROE(int32_t roe)
{
    // A gun that is not moving and is told not to fire drops to Hold (Hold orders, speed 0) before
    // the new rule is stored.
    if (m_nType == UnitType::Artillery && roe == ROECode::NoFire && !modUnitObject::IsMoving(*this)) {
        SetPosture(PostureCode::Hold);
    }
    m_nROE = roe;
}

bool clsUnitObject::IsDefensive() const
{
    // Both read the orders code that SetPosture derives, not the posture itself.
    return m_nOrders == OrdersCode::Defend || m_nOrders == OrdersCode::DefendAllHazards;
}

bool clsUnitObject::IsOffensive() const
{
    return m_nOrders == OrdersCode::Attack || m_nOrders == OrdersCode::AttackAllHazards;
}

// --- Saved games -------------------------------------------------------------------------------

clsUnitObject::StoredFields clsUnitObject::Stored() const
{
    // Copies the saved fields one by one; Restore reads back the same list, so a field added to
    // one must be added to the other.
    StoredFields f;
    f.Heading = m_nHeading;
    f.Speed = m_dblSpeed;
    f.WaypointTotalTime = m_dblWaypointTotalTime;
    f.GeoEntityID = m_nGeoEntityID;
    f.ID = m_nID;
    f.CommanderName = m_strCommanderName;
    f.EchelonName = m_strEchelonName;
    f.ParentUnitID = m_nParentUnitID;
    f.WeaponRange = m_dblWeaponRange;
    f.Operability = m_dblOperability;
    f.SensorRange = m_dblSensorRange;
    f.CCC = m_dblCCC;
    f.Type = m_nType;
    f.Men = m_nMen;
    f.Supply = m_dblSupply;
    f.Name = m_strName;
    f.Fatigue = m_dblFatigue;
    f.Dead = m_nDead;
    f.Posture = m_nPosture;
    f.SpeedPercentage = m_dblSpeedPercentage;
    f.AimPoint = m_pcAimPoint;
    f.ROE = m_nROE;
    f.AimPointSet = m_bAimPointSet;
    f.ArtilleryPieces = m_nArtilleryPieces;
    f.Orders = m_nOrders;
    f.ShellType = m_nShellType;
    f.Aggression = m_dblAggression;
    f.RetreatCount = m_nRetreatCount;
    f.ArtilleryLoadingSeconds = m_dblArtilleryLoadingSeconds;
    f.Visible = m_bVisible;
    f.ArtilleryRounds = m_nArtilleryRounds;
    f.InfantryCavalryRounds = m_nInfantryCavalryRounds;
    return f;
}

void clsUnitObject::Restore(const StoredFields& f)
{
    // Values are put back as saved, without the setters, so no posture remapping, log line or
    // death handling happens, and the pictures are not rebuilt.
    m_nHeading = f.Heading;
    m_dblSpeed = f.Speed;
    m_dblWaypointTotalTime = f.WaypointTotalTime;
    m_nGeoEntityID = f.GeoEntityID;
    m_nID = f.ID;
    m_strCommanderName = f.CommanderName;
    m_strEchelonName = f.EchelonName;
    m_nParentUnitID = f.ParentUnitID;
    m_dblWeaponRange = f.WeaponRange;
    m_dblOperability = f.Operability;
    m_dblSensorRange = f.SensorRange;
    m_dblCCC = f.CCC;
    m_nType = f.Type;
    m_nMen = f.Men;
    m_dblSupply = f.Supply;
    m_strName = f.Name;
    m_dblFatigue = f.Fatigue;
    m_nDead = f.Dead;
    m_nPosture = f.Posture;
    m_dblSpeedPercentage = f.SpeedPercentage;
    m_pcAimPoint = f.AimPoint;
    m_nROE = f.ROE;
    m_bAimPointSet = f.AimPointSet;
    m_nArtilleryPieces = f.ArtilleryPieces;
    m_nOrders = f.Orders;
    m_nShellType = f.ShellType;
    m_dblAggression = f.Aggression;
    m_nRetreatCount = f.RetreatCount;
    m_dblArtilleryLoadingSeconds = f.ArtilleryLoadingSeconds;
    m_bVisible = f.Visible;
    m_nArtilleryRounds = f.ArtilleryRounds;
    m_nInfantryCavalryRounds = f.InfantryCavalryRounds;
    m_dblDead = 0; // the fraction of a casualty is not saved
}
