#pragma once
// A battlefield at the map's design size with its map control, and units placed on chosen pixels
// of it: the ground for the selection, order and gesture tests.

#include "engine/Battlefield.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <memory>
#include <mutex>

// Colours the map's marks are probed for.
inline const QColor kRed(255, 0, 0);
inline const QColor kYellow(255, 255, 0);
inline const QColor kGreen(0, 255, 0);

class MapUnitsFixture : public testing::Test {
protected:
    static constexpr int kSize = 575;

    MapUnitsFixture()
    {
        m_canvas.resize(kSize, kSize);
        BattleLock battle(m_map.BattleMutex());
        m_map.Ground().SetTopographicPicture(QImage()); // open ground for the legs to be rated on
    }

    // A visible unit of 500 men centred on the pixel (x, y) of the map.
    std::shared_ptr<clsUnitObject> AddUnit(int32_t id, int32_t type, int x, int y, int32_t side = SideCode::Union,
                                           int32_t parent = 0)
    {
        BattleLock battle(m_map.BattleMutex());
        auto unit = std::make_shared<clsUnitObject>(&m_map, side, type, 2, m_map.Ground().XAsLongitude(x + 0.5),
                                                    m_map.Ground().YAsLatitude(y + 0.5));
        unit->SetID(id);
        unit->SetParentUnitID(parent);
        unit->SetName("Unit " + std::to_string(id));
        unit->SetMen(500);
        unit->SetVisible(true);
        m_map.Roster().PushUnit(unit);
        EXPECT_EQ(m_canvas.View().XZoomed(*unit), x);
        EXPECT_EQ(m_canvas.View().YZoomed(*unit), y);
        return unit;
    }

    // Picks the unit as the map's selection does; makes a unit (or none) the base unit.
    void Select(const std::shared_ptr<clsUnitObject>& unit) { m_canvas.UnitSelection().Add(unit); }
    void SetBase(const std::shared_ptr<clsUnitObject>& unit) { m_canvas.UnitSelection().Base(unit); }

    void ClearRoster()
    {
        BattleLock battle(m_map.BattleMutex());
        m_map.Roster().DeleteAllUnits();
    }

    // The IDs of the selected units, in roster order.
    std::vector<int32_t> SelectedIDs() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
            if (m_canvas.IsSelected(*m_map.Roster().UnitObject(i))) {
                ids.push_back(m_map.Roster().UnitObject(i)->ID());
            }
        }
        return ids;
    }

    std::vector<int32_t> RosterIDs() const
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
            ids.push_back(m_map.Roster().UnitObject(i)->ID());
        }
        return ids;
    }

    int32_t BaseID() const
    {
        const auto base = m_canvas.BaseUnit();
        return base ? base->ID() : -1;
    }

    // The point on the map at a pixel's upper-left corner, as orders convert a pixel.
    modGIS::PolarCoordinate At(int x, int y) const { return {m_map.Ground().YAsLatitude(y), m_map.Ground().XAsLongitude(x)}; }

    static void ExpectSamePoint(const modGIS::PolarCoordinate& a, const modGIS::PolarCoordinate& b)
    {
        EXPECT_DOUBLE_EQ(a.Latitude, b.Latitude);
        EXPECT_DOUBLE_EQ(a.Longitude, b.Longitude);
    }

    // The current pixel, fraction dropped, of a point on the map.
    QPoint Pixel(const modGIS::PolarCoordinate& point) const
    {
        return QPoint(static_cast<int>(m_map.Ground().LongitudeAsX(point.Longitude)),
                      static_cast<int>(m_map.Ground().LatitudeAsY(point.Latitude)));
    }

    // Whether a pixel of that colour lies within `reach` pixels of the point.
    static bool ColourNear(const QImage& image, QPoint at, const QColor& colour, int reach = 1)
    {
        for (int dy = -reach; dy <= reach; ++dy) {
            for (int dx = -reach; dx <= reach; ++dx) {
                const QPoint p = at + QPoint(dx, dy);
                if (image.rect().contains(p) && image.pixelColor(p).rgb() == colour.rgb() &&
                    image.pixelColor(p).alpha() == 255) {
                    return true;
                }
            }
        }
        return false;
    }

    std::shared_ptr<GameFiles> m_files = std::make_shared<GameFiles>(); // without pictures
    Battlefield m_map{m_files};
    MapCanvas m_canvas{m_map, m_files};
};
