#pragma once
// The battlefield as one view shows it. The battle keeps its own frame at the map's design size
// whatever the window's size (BattleGround::Frame); a view of the map keeps this frame at its own
// size and converts through it: the mouse's pixels to latitude and longitude on the way in, the
// battle's points and pixels to its own pixels on the way out. The battle never sees it.
//
// Threads: the view's own (a window's user-interface thread); it holds no battle data.

#include "foundation/BattleGround.h"
#include "foundation/BattleState.h"
#include "foundation/modGIS.h"

#include <QPoint>

#include <cstdint>

class clsMapObject;

class ViewFrame {
public:
    // A view at the design size: zoom 1, the battle's own pixels.
    ViewFrame();

    // The view's new size in pixels. A size of no pixels on either axis is ignored: the view
    // keeps its last frame rather than divide by zero.
    void Resized(int32_t width, int32_t height);
    int32_t Width() const { return m_frame.Width; }
    int32_t Height() const { return m_frame.Height; }
    const MapFrame& Frame() const { return m_frame; }

    // The view's size over the design size: a design pixel times the zoom is a pixel of the view.
    double ZoomXFactor() const;
    double ZoomYFactor() const;

    // Latitude/longitude and the view's pixels, as MapFrame converts them.
    double LongitudeAsX(double longitude) const { return m_frame.LongitudeAsX(longitude); }
    double LatitudeAsY(double latitude) const { return m_frame.LatitudeAsY(latitude); }
    double XAsLongitude(double x) const { return m_frame.XAsLongitude(x); }
    double YAsLatitude(double y) const { return m_frame.YAsLatitude(y); }
    // The point of the ground at a pixel of the view.
    modGIS::PolarCoordinate PointAt(double x, double y) const;
    // The pixel of the view, fractions dropped, where a point of the ground is shown.
    QPoint ToPixel(const modGIS::PolarCoordinate& point) const;

    // Where a map object stands in the view: its design pixel times the zoom, made whole.
    int32_t XZoomed(const clsMapObject& object) const REQUIRES(BattleData);
    int32_t YZoomed(const clsMapObject& object) const REQUIRES(BattleData);
    // The upper-left corner of its square in the view: the position less the radius. Pictures
    // keep their size at any zoom.
    int32_t Left(const clsMapObject& object) const REQUIRES(BattleData);
    int32_t Top(const clsMapObject& object) const REQUIRES(BattleData);

    // A request of the battle as this view shows it: smoke and explosions move from the battle's
    // pixels to the view's; other requests pass unchanged.
    ScreenRequest OnScreen(const ScreenRequest& request) const;

private:
    MapFrame m_frame;
};
