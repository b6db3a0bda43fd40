/*
 * Converts between one view's pixels and the battle's: the view's frame is rebuilt from its size,
 * the zoom factors scale design pixels to the view's, and map objects and screen requests pass
 * through them on their way to the screen.
 */
#include "foundation/ViewFrame.h"

#include "foundation/clsMapObject.h"
#include "platform/ToInt32.h"

ViewFrame::ViewFrame() : m_frame(MapFrame::ForSize(BattleGround::DesignWidth, BattleGround::DesignHeight)) {}

void ViewFrame::Resized(int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0) {
        return;
    }
    // Each axis gets its own zoom, so a view resized out of proportion stretches positions
    // unevenly.
    m_frame = MapFrame::ForSize(width, height);
}

double ViewFrame::ZoomXFactor() const
{
    // Example: a view twice the design width gives 2.0, so a design x of 100 shows at 200.
    return static_cast<double>(m_frame.Width) / BattleGround::DesignWidth;
}

double ViewFrame::ZoomYFactor() const
{
    return static_cast<double>(m_frame.Height) / BattleGround::DesignHeight;
}

modGIS::PolarCoordinate ViewFrame::PointAt(double x, double y) const
{
    return {YAsLatitude(y), XAsLongitude(x)};
}

QPoint ViewFrame::ToPixel(const modGIS::PolarCoordinate& point) const
{
    return QPoint(ToInt32(LongitudeAsX(point.Longitude)), ToInt32(LatitudeAsY(point.Latitude)));
}

int32_t ViewFrame::XZoomed(const clsMapObject& object) const
{
    return ToInt32(object.X() * ZoomXFactor());
}

int32_t ViewFrame::YZoomed(const clsMapObject& object) const
{
    return ToInt32(object.Y() * ZoomYFactor());
}

int32_t ViewFrame::Left(const clsMapObject& object) const
{
    // Radius throws NilObjectError when the object has no picture, so this does too.
    return XZoomed(object) - object.Radius();
}

int32_t ViewFrame::Top(const clsMapObject& object) const
{
    return YZoomed(object) - object.Radius();
}

ScreenRequest ViewFrame::OnScreen(const ScreenRequest& request) const
{
    ScreenRequest shown = request;
    if (request.kind == ScreenRequest::Kind::Explosion || request.kind == ScreenRequest::Kind::Gunsmoke) {
        shown.x = ToInt32(request.x * ZoomXFactor());
        shown.y = ToInt32(request.y * ZoomYFactor());
    }
    return shown;
}
