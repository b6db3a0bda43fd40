#pragma once
// A small battlefield for the engine's tests: the frame at its opening size over a terrain of
// one green, units placed by distance and heading from the middle of the field, and the
// dispatches, screen requests and log lines the engine leaves behind.

#include "foundation/App.h"
#include "foundation/Battlefield.h"
#include "foundation/modGIS.h"
#include "foundation/modLog.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace enginetest {

// The middle of the battlefield.
inline modGIS::PolarCoordinate Centre() { return {39.822, -77.228}; }

// The point so many miles from `from` along the heading.
inline modGIS::PolarCoordinate Offset(const modGIS::PolarCoordinate& from, int32_t heading,
                                      double miles)
{
    return modGIS::CalculateEndpoint(from, heading, miles);
}

struct UnitSpec {
    int32_t side = SideCode::Union;
    int32_t type = UnitType::Infantry;
    int32_t men = 1000;
    std::string name = "unit";
    int32_t id = 0;
    int32_t parent = 0;
    int32_t heading = 360;
    int32_t guns = 0;
    double ccc = 0.5;
    double aggression = 1.0;
};

// A unit as the timeline brings it onto the field, appended to the roster.
inline std::shared_ptr<clsUnitObject> AddUnit(Battlefield& map, const UnitSpec& def,
                                              const modGIS::PolarCoordinate& at)
{
    auto unit = std::make_shared<clsUnitObject>(&map, def.side, def.type, 2, at.Longitude,
                                                at.Latitude);
    unit->SetCCC(def.ccc);
    unit->SetAggression(def.aggression);
    unit->SetName(def.name);
    unit->SetMen(def.men);
    unit->SetArtilleryPieces(def.guns);
    unit->SetSupply(1);
    unit->SetFatigue(0.1);
    unit->SetOperability(0.9);
    unit->SetSpeedPercentage(1);
    unit->SetParentUnitID(def.parent);
    unit->SetID(def.id);
    unit->SetWeaponRange(0.4);
    unit->SetHeading(def.heading);
    unit->SetPosture(def.type == UnitType::Artillery ? PostureCode::Hold : PostureCode::Defending);
    unit->SetROE(ROECode::WeaponsFree);
    unit->SetVisible(true);
    map.PushUnit(unit);
    return unit;
}

inline QImage UniformTerrain(int green)
{
    QImage picture(16, 16, QImage::Format_RGB32);
    picture.fill(qRgb(0, green, 0));
    return picture;
}

inline bool Contains(const std::vector<std::string>& lines, const std::string& text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

inline int CountOf(const std::vector<std::string>& lines, const std::string& text)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
        return line.find(text) != std::string::npos;
    }));
}

// Turns the debug log on into a file of the test's own for as long as it lives.
class CapturedLog {
public:
    CapturedLog()
    {
        m_path = m_dir.filePath(QStringLiteral("log.txt"));
        modLog::SetLogFile(m_path);
        App::SetDebug(true);
    }
    ~CapturedLog()
    {
        App::SetDebug(false);
        modLog::SetLogFile(QString());
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (!line.isEmpty()) {
                    lines.push_back(line.toStdString());
                }
            }
        }
        return lines;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// A battlefield at its opening size over open ground, with empty dispatch and screen queues of
// its own.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { map.Ground().SetTopographicPicture(UniformTerrain(0)); }

    // The dispatches and the requests for the screen queued since the last call, oldest first.
    std::vector<std::string> TakeDispatches() { return map.State().DrainGameMessages(); }
    std::vector<ScreenRequest> TakeScreenRequests() { return map.State().DrainScreenRequests(); }

    std::shared_ptr<clsUnitObject> Add(const UnitSpec& def, const modGIS::PolarCoordinate& at)
    {
        return AddUnit(map, def, at);
    }

    Battlefield map;
};

} // namespace enginetest
