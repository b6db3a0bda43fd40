#pragma once
// A small battlefield for the tests of units and of the engine's queries: the map frame at its
// design size over uniform terrain, units placed by distance and heading from a fixed point, and
// the debug log, dispatches and screen requests captured for inspection.

#include "engine/Battlefield.h"
#include "engine/clsSituation.h"
#include "foundation/App.h"
#include "foundation/modDate.h"
#include "foundation/modGIS.h"
#include "foundation/modLog.h"
#include "platform/GameFiles.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTextStream>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace unittest {

// The unit types under short names, for the tables of cases.
constexpr int32_t Inf = UnitType::Infantry;
constexpr int32_t Cav = UnitType::Cavalry;
constexpr int32_t Art = UnitType::Artillery;
constexpr int32_t HQ = UnitType::Headquarters;

// Near the middle of the battlefield.
inline const modGIS::PolarCoordinate kCentre{39.82, -77.23};

// The point `miles` from the centre along `heading`. Due north and due south keep the centre's
// longitude exactly (the projection would move it by a rounding error, enough to turn a heading
// of 360 into 359).
inline modGIS::PolarCoordinate At(int32_t heading, double miles)
{
    modGIS::PolarCoordinate point = modGIS::CalculateEndpoint(kCentre, heading, miles);
    if (heading % 180 == 0) {
        point.Longitude = kCentre.Longitude;
    }
    return point;
}

class World {
public:
    // Uniform terrain of that green (0: open ground, legs rated 0.9). The player commands the
    // Union. The units' pictures come from the files (none without them: the executable's folder
    // has no resources).
    explicit World(int green = 0, std::shared_ptr<GameFiles> files = nullptr) : map(std::move(files))
    {
        QImage topographic(64, 64, QImage::Format_RGB32);
        topographic.fill(qRgb(0, green, 0));
        map.Ground().SetTopographicPicture(topographic);
        map.Roster().SideToPlay(SideCode::Union);
    }

    // A unit as it arrives on the battlefield: full strength, fresh, Weapons Free, visible, in
    // the posture of its type, and on the roster.
    std::shared_ptr<clsUnitObject> Add(int32_t side, int32_t type, const modGIS::PolarCoordinate& at,
                                       const std::string& name, int32_t men = 1000, int32_t id = 0)
    {
        auto unit = std::make_shared<clsUnitObject>(&map, side, type, 2, at.Longitude, at.Latitude);
        unit->SetCCC(0.8);
        unit->SetAggression(1.0);
        unit->SetName(name);
        unit->SetMen(men);
        unit->SetArtilleryPieces(type == UnitType::Artillery ? 6 : 0);
        unit->SetSupply(1);
        unit->SetFatigue(0.1);
        unit->SetOperability(0.9);
        unit->SetSpeedPercentage(1);
        unit->SetID(id == 0 ? ++m_nextID : id);
        unit->SetWeaponRange(0.4);
        unit->SetPosture(type == UnitType::Artillery ? PostureCode::Hold : PostureCode::Defending);
        unit->SetROE(ROECode::WeaponsFree);
        unit->SetVisible(true);
        map.Roster().PushUnit(unit);
        return unit;
    }

    // A unit that is not on the roster.
    std::shared_ptr<clsUnitObject> Loose(int32_t side, int32_t type, const modGIS::PolarCoordinate& at,
                                         const std::string& name, int32_t men = 1000)
    {
        auto unit = std::make_shared<clsUnitObject>(&map, side, type, 2, at.Longitude, at.Latitude);
        unit->SetName(name);
        unit->SetMen(men);
        unit->SetAggression(1.0);
        unit->SetSupply(1);
        return unit;
    }

    // A situation of these members, in this order, each referring back to it, numbered in the
    // theater.
    std::shared_ptr<clsSituation> Engage(const std::vector<std::shared_ptr<clsUnitObject>>& members)
    {
        auto situation = std::make_shared<clsSituation>(&map);
        for (const auto& member : members) {
            situation->PushUnit(member);
            member->SetSituation(situation);
        }
        map.PushSituation(situation);
        return situation;
    }

    // The dispatches queued since the last call, oldest first.
    std::vector<std::string> TakeDispatches() { return map.State().DrainGameMessages(); }
    // The sounds asked for since the last call.
    std::vector<int32_t> TakeSounds()
    {
        std::vector<int32_t> sounds;
        for (const ScreenRequest& request : map.State().DrainScreenRequests()) {
            if (request.kind == ScreenRequest::Kind::Sound) {
                sounds.push_back(request.soundKind);
            }
        }
        return sounds;
    }

    Battlefield map;

private:
    int32_t m_nextID = 1000;
};

// A rated leg from one point to another.
inline modGIS::Waypoint Leg(const Battlefield& map, const modGIS::PolarCoordinate& from,
                            const modGIS::PolarCoordinate& to)
{
    modGIS::Waypoint leg;
    leg.Origin = from;
    leg.Destination = to;
    map.Ground().EvaluateWaypoint(leg, map.Ground().TerrainSurface());
    return leg;
}

inline double Miles(const modGIS::PolarCoordinate& a, const modGIS::PolarCoordinate& b)
{
    return modGIS::CalculateDistance(a.Latitude, a.Longitude, b.Latitude, b.Longitude, 1);
}

inline modGIS::PolarCoordinate PositionOf(const clsUnitObject& unit)
{
    return {unit.Latitude(), unit.Longitude()};
}

// Turns the debug log on into a file of its own while it lives.
class LogCapture {
public:
    LogCapture()
    {
        m_path = m_dir.filePath(QStringLiteral("log.txt"));
        modLog::SetLogFile(m_path);
        App::SetDebug(true);
    }
    ~LogCapture()
    {
        App::SetDebug(false);
        modLog::SetLogFile(QString());
    }

    // The messages written so far, without their time stamps, in order.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            return messages;
        }
        // Each line is "<long date>, <short time> <message>" of the game clock; without a battle
        // to lend the log its clock the stamp is empty.
        const std::string stamp =
            modDate::GameDayAsString(nullptr) + ", " + modDate::GameTimeAsString(nullptr) + " ";
        QTextStream in(&file);
        while (!in.atEnd()) {
            const std::string line = in.readLine().toStdString();
            messages.push_back(line.rfind(stamp, 0) == 0 ? line.substr(stamp.size()) : line);
        }
        return messages;
    }

    // The messages that end with one of the given texts, in order.
    std::vector<std::string> Matching(const std::vector<std::string>& endings) const
    {
        std::vector<std::string> found;
        for (const std::string& message : Messages()) {
            for (const std::string& ending : endings) {
                if (message.size() >= ending.size() &&
                    message.compare(message.size() - ending.size(), ending.size(), ending) == 0) {
                    found.push_back(message);
                    break;
                }
            }
        }
        return found;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

} // namespace unittest
