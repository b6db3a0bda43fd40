#pragma once
// What the map's drawing and its gesture feedback share: the colours of the map's marks, the
// circle size, the pen, and where a unit or a point falls on the control.

#include "foundation/ViewFrame.h"
#include "foundation/modGIS.h"
#include "units/clsUnitObject.h"

#include <QColor>
#include <QPainter>
#include <QPoint>
#include <cstdint>

namespace mapdraw {

inline const QColor White(255, 255, 255);
inline const QColor Black(0, 0, 0);
inline const QColor Red(255, 0, 0);
inline const QColor Orange(255, 128, 0);
inline const QColor Yellow(255, 255, 0);
inline const QColor Green(0, 255, 0);
inline const QColor Blue(0, 0, 255);
inline const QColor Brown(165, 42, 42);

// The circles drawn around units and aim points.
inline constexpr int32_t CircleSize = 20;

// Sets the pen's colour, and its width when one is given, keeping the rest of the pen.
inline void SetPen(QPainter& g, const QColor& colour, qreal width = -1)
{
    QPen pen = g.pen();
    pen.setColor(colour);
    if (width > 0) {
        pen.setWidthF(width);
    }
    g.setPen(pen);
}

// A unit's centre in pixels of the control.
inline QPoint Centre(const ViewFrame& view, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return QPoint(view.XZoomed(unit), view.YZoomed(unit));
}

// The upper-left corner of a unit's square in pixels of the control.
inline QPoint Corner(const ViewFrame& view, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return QPoint(view.Left(unit), view.Top(unit));
}

} // namespace mapdraw
