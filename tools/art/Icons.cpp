// Small icons: the shaded status balls, the delete button's icon, the type icons of the unit list,
// the settings icon of the preferences window and the two aiming cursors of the map.
#include "Art.h"
#include "ArtCommon.h"

#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <cmath>

namespace art {

namespace {


// The first point starts the path, each later point adds a straight edge to it, and the path is
// closed back to the start. An empty list gives an empty path.
QPainterPath Polygon(std::initializer_list<QPointF> points)
{
    QPainterPath path;
    bool first = true;
    for (const QPointF& p : points) {
        if (first) {
            path.moveTo(p);
            first = false;
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return path;
}

} // namespace

// The three colours of the chosen case are used only inside the drawing routine below.
QImage StatusBall(BallColour colour)
{
    QColor base;
    QColor light;
    QColor dark;
    switch (colour) {
    case BallColour::Green: base = QColor(40, 170, 55); light = QColor(190, 250, 170); dark = QColor(10, 70, 20); break;
    case BallColour::Red: base = QColor(205, 35, 30); light = QColor(255, 180, 160); dark = QColor(90, 10, 10); break;
    case BallColour::Yellow: base = QColor(235, 195, 25); light = QColor(255, 250, 190); dark = QColor(120, 90, 5); break;
    }
    return DrawSmooth(17, 17, 8, [&](QPainter& p) {
        // The radial gradient is centred on the 17-pixel image, but its focal point sits up and to
        // the left. That puts the light stop toward the upper left and fades through the base
        // colour at 0.45 to the dark colour at the rim, so the ball looks lit from above.
        QRadialGradient shade(QPointF(8.5, 8.5), 8.0, QPointF(6.0, 5.5));
        shade.setColorAt(0.0, light);
        shade.setColorAt(0.45, base);
        shade.setColorAt(1.0, dark);
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawEllipse(QPointF(8.5, 8.5), 8.0, 8.0);
        // A small, partly transparent white oval near the focal point serves as the glint.
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(QPointF(6.2, 5.6), 1.9, 1.3);
    });
}

QImage DeleteIcon()
{
    // A shaded red disc of radius 7 with a dark rim, on a 16-pixel square, crossed by two white
    // strokes with round caps from 5.2 to 10.8 on each axis.
    return DrawSmooth(16, 16, 8, [](QPainter& p) {
        QRadialGradient shade(QPointF(8, 8), 7.2, QPointF(6, 5.5));
        shade.setColorAt(0, QColor(240, 110, 95));
        shade.setColorAt(1, QColor(160, 20, 15));
        p.setPen(QPen(QColor(100, 10, 8), 0.8));
        p.setBrush(shade);
        p.drawEllipse(QPointF(8, 8), 7.0, 7.0);
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5.2, 5.2), QPointF(10.8, 10.8));
        p.drawLine(QPointF(10.8, 5.2), QPointF(5.2, 10.8));
    });
}

// The images differ in size: infantry is 20 × 32, cavalry and headquarters 32 × 32, and artillery
// 32 × 24. A value outside the four cases falls through to a null image.
QImage UnitTypeIcon(TypeIcon icon)
{
    const QColor ink(34, 36, 46);
    const QColor steel(150, 155, 165);
    switch (icon) {
    case TypeIcon::Infantry:
        // A soldier at shoulder arms, facing right.
        return DrawSmooth(20, 32, 8, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            // Musket and bayonet, resting on the left shoulder.
            p.save();
            p.setPen(QPen(QColor(90, 62, 36), 1.3, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(12.8, 19.5), QPointF(6.2, 3.0));
            p.setPen(QPen(steel, 0.7, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(6.2, 3.0), QPointF(5.0, 0.3));
            p.restore();
            p.drawPath(Polygon({{8.2, 3.2}, {12.6, 2.6}, {13.0, 5.6}, {8.4, 6.0}}));   // kepi
            p.drawPath(Polygon({{12.4, 5.2}, {14.8, 5.9}, {12.6, 6.2}}));               // visor
            p.drawEllipse(QPointF(10.9, 7.6), 2.5, 2.7);                                 // head
            p.drawPath(Polygon({{9.8, 9.8}, {12.0, 9.8}, {12.0, 11.0}, {9.8, 11.0}}));   // neck
            p.drawPath(Polygon({{7.2, 10.8}, {13.8, 10.6}, {14.6, 15.0}, {13.9, 19.6}, {7.4, 19.6}, {7.0, 15.0}})); // coat
            p.drawPath(Polygon({{13.2, 11.0}, {15.2, 15.5}, {13.6, 19.8}, {12.2, 19.4}, {13.2, 15.6}, {12.0, 12.0}})); // arm
            p.drawPath(Polygon({{7.8, 19.4}, {10.6, 19.4}, {10.3, 29.6}, {7.9, 29.6}}));  // leg
            p.drawPath(Polygon({{10.9, 19.4}, {13.5, 19.4}, {14.6, 29.6}, {12.2, 29.6}})); // leg
            p.drawPath(Polygon({{7.6, 29.4}, {11.2, 29.4}, {11.4, 31.0}, {7.6, 31.0}}));  // shoes
            p.drawPath(Polygon({{12.0, 29.4}, {15.6, 29.4}, {15.8, 31.0}, {12.0, 31.0}}));
            // The cross belt is stroked last so it shows over the dark coat.
            p.setPen(QPen(QColor(235, 232, 220), 0.8));
            p.drawLine(QPointF(7.8, 11.5), QPointF(13.2, 18.6)); // cross belt
        });
    case TypeIcon::Cavalry:
        // A trooper at the gallop with his sabre raised.
        return DrawSmooth(32, 32, 8, [&](QPainter& p) {
            const QColor horse(70, 44, 28);
            p.setPen(Qt::NoPen);
            p.setBrush(horse);
            p.drawEllipse(QPointF(15.0, 19.0), 9.0, 4.4);
            p.drawPath(Polygon({{20.5, 17.5}, {23.6, 11.0}, {26.8, 10.6}, {24.6, 19.2}}));      // neck
            p.drawPath(Polygon({{23.8, 10.0}, {27.8, 9.4}, {31.2, 12.8}, {29.8, 14.6}, {25.8, 13.2}})); // head
            p.drawPath(Polygon({{24.8, 10.0}, {25.8, 7.6}, {26.6, 10.0}}));                      // ear
            // With no brush, the open tail curve and the leg lines are drawn as strokes only. Each
            // leg is its own moveTo followed by two segments.
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(horse, 1.7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            QPainterPath tail;
            tail.moveTo(6.6, 17.2);
            tail.cubicTo(3.5, 17.0, 2.5, 20.0, 1.8, 23.5);
            p.drawPath(tail);
            QPainterPath legs;
            legs.moveTo(21.0, 21.0); legs.lineTo(25.5, 24.0); legs.lineTo(28.5, 26.0);
            legs.moveTo(19.4, 22.0); legs.lineTo(22.5, 26.2); legs.lineTo(21.5, 29.8);
            legs.moveTo(9.0, 21.0); legs.lineTo(6.0, 25.5); legs.lineTo(2.8, 27.5);
            legs.moveTo(11.2, 22.0); legs.lineTo(10.5, 26.8); legs.lineTo(12.5, 30.0);
            p.drawPath(legs);
            // The rider.
            p.setPen(Qt::NoPen);
            p.setBrush(ink);
            p.drawPath(Polygon({{12.8, 8.6}, {16.8, 8.0}, {18.2, 15.0}, {13.0, 15.4}}));        // body
            p.drawEllipse(QPointF(15.2, 5.8), 2.0, 2.2);                                      // head
            p.drawPath(Polygon({{12.2, 4.4}, {18.6, 4.0}, {18.4, 4.9}, {12.4, 5.2}}));        // hat brim
            p.drawPath(Polygon({{13.6, 4.6}, {14.2, 2.6}, {16.8, 2.5}, {17.2, 4.4}}));        // crown
            p.drawPath(Polygon({{13.6, 14.6}, {17.6, 14.4}, {18.0, 19.0}, {16.8, 23.2}, {15.4, 23.0}, {16.0, 19.2}})); // leg
            p.setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(16.2, 9.0), QPointF(19.6, 3.6));                               // arm
            p.setPen(QPen(steel, 0.9, Qt::SolidLine, Qt::RoundCap));
            QPainterPath blade;
            blade.moveTo(19.8, 3.4);
            blade.quadTo(24.0, 0.6, 28.5, 0.9);
            p.drawPath(blade);
        });
    case TypeIcon::Artillery:
        // A bronze field gun on its carriage, facing right.
        return DrawSmooth(32, 24, 8, [&](QPainter& p) {
            const QColor wood(96, 64, 34);
            p.setPen(Qt::NoPen);
            p.setBrush(wood);
            // The trail comes first so that the barrel and the wheel overlap it.
            p.drawPath(Polygon({{11.0, 13.0}, {13.5, 15.5}, {2.8, 23.2}, {0.8, 22.0}}));      // trail
            // The vertical gradient spans the barrel's height, roughly y 8.5 to 14.5, which gives
            // it a light top and a dark underside.
            QLinearGradient bronze(0, 8.5, 0, 14.5);
            bronze.setColorAt(0, QColor(225, 180, 90));
            bronze.setColorAt(0.5, QColor(160, 110, 40));
            bronze.setColorAt(1, QColor(90, 60, 20));
            p.setBrush(bronze);
            p.drawPath(Polygon({{7.0, 10.0}, {29.0, 7.6}, {30.8, 7.3}, {30.8, 11.3}, {29.0, 11.0}, {7.0, 14.6}})); // barrel
            p.drawEllipse(QPointF(6.2, 12.3), 1.6, 1.6);                                     // cascabel
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(58, 38, 20), 1.7));
            p.drawEllipse(QPointF(12.5, 15.5), 7.2, 7.2);                                    // wheel rim
            p.setPen(QPen(QColor(58, 38, 20), 0.9));
            // Seven spokes, 2π/7 apart. They are 6.8 long, inside the rim's 7.2 radius, and the
            // hub drawn afterwards covers the point where they meet.
            for (int i = 0; i < 7; ++i) {
                const double a = i * kPi / 7 * 2;
                p.drawLine(QPointF(12.5, 15.5), QPointF(12.5 + 6.8 * std::cos(a), 15.5 + 6.8 * std::sin(a)));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 28, 16));
            p.drawEllipse(QPointF(12.5, 15.5), 1.7, 1.7);                                    // hub
        });
    case TypeIcon::Headquarters:
        // A headquarters tent with the commander's swallow-tailed flag.
        return DrawSmooth(32, 32, 8, [&](QPainter& p) {
            p.setPen(QPen(QColor(70, 52, 36), 0.8));
            p.drawLine(QPointF(15.5, 14.0), QPointF(15.5, 1.0));                              // pole
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(30, 50, 130));
            // The notch at (24.6, 4.4) cuts the swallow tail into the flag's outer edge.
            p.drawPath(Polygon({{15.9, 1.2}, {28.0, 1.2}, {24.6, 4.4}, {28.0, 7.6}, {15.9, 7.6}}));
            p.setBrush(QColor(250, 248, 240));
            // A star traced as a five-point polygon, each point joined to the second point after
            // it.
            p.drawPath(Polygon({{19.0, 3.0}, {19.7, 4.9}, {17.9, 3.7}, {20.1, 3.7}, {18.3, 4.9}})); // star
            p.setPen(QPen(QColor(70, 56, 40), 0.9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
            QLinearGradient canvas(0, 12, 0, 29);
            canvas.setColorAt(0, QColor(245, 238, 215));
            canvas.setColorAt(1, QColor(200, 188, 155));
            p.setBrush(canvas);
            // The tent body is drawn first, and the lighter gable end and the dark door opening
            // are painted over its left part.
            p.drawPath(Polygon({{7.5, 13.0}, {24.0, 13.0}, {29.5, 22.0}, {29.5, 29.0}, {2.0, 29.0}, {2.0, 22.0}}));
            p.setBrush(QColor(215, 205, 178));
            p.drawPath(Polygon({{2.0, 22.0}, {7.5, 13.0}, {13.0, 22.0}, {13.0, 29.0}, {2.0, 29.0}}));   // gable end
            p.setBrush(QColor(60, 46, 32));
            p.drawPath(Polygon({{7.5, 17.0}, {10.6, 22.6}, {10.6, 29.0}, {4.4, 29.0}, {4.4, 22.6}}));   // open door
        });
    }
    return {};
}

QImage ControlPanelIcon()
{
    // Two brass gears, the settings of the game.
    return DrawSmooth(48, 48, 6, [](QPainter& p) {
        // The outline has four points per tooth. Points where i mod 4 is 0 or 1 lie at the outer
        // radius and those where it is 2 or 3 at the inner radius, so each tooth top and each root
        // spans one step. With 10 teeth there are 40 steps of 9°. The loop includes i == steps,
        // which lands back on the starting outer point.
        const auto gear = [&](QPointF c, double outer, double inner, int teeth, double hole, double turn) {
            QPainterPath path;
            const int steps = teeth * 4;
            for (int i = 0; i <= steps; ++i) {
                const double a = turn + i * 2 * kPi / steps;
                const double r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
                const QPointF pt(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
                if (i == 0) {
                    path.moveTo(pt);
                } else {
                    path.lineTo(pt);
                }
            }
            path.closeSubpath();
            QPainterPath hub;
            hub.addEllipse(c, hole, hole);
            // The hub circle is subtracted from the gear, so the hole shows what lies beneath it.
            path = path.subtracted(hub);
            QRadialGradient brass(c, outer, c - QPointF(outer * 0.35, outer * 0.4));
            brass.setColorAt(0, QColor(255, 230, 150));
            brass.setColorAt(0.55, QColor(200, 150, 50));
            brass.setColorAt(1, QColor(120, 80, 20));
            p.setPen(QPen(QColor(80, 52, 12), 1.0));
            p.setBrush(brass);
            p.drawPath(path);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(110, 72, 18), 0.8));
            // A thin ring drawn halfway between the tooth roots and the hole.
            p.drawEllipse(c, (inner + hole) / 2, (inner + hole) / 2);
        };
        gear(QPointF(19, 19), 17.0, 13.2, 10, 5.0, 0.1);
        // The centres are about 23.3 apart, less than the outer radii's 17 + 11, so the gears
        // overlap. The smaller one, drawn second, lies over the larger.
        gear(QPointF(35.5, 35.5), 11.0, 8.2, 8, 3.2, 0.25);
    });
}

QImage CompassCursor()
{
    // A compass rose, north in red; its centre, the hot spot, is the pixel (16, 16).
    return DrawSmooth(32, 32, 8, [](QPainter& p) {
        // The centre 16.5 is the middle of pixel 16, which makes that pixel the hot spot.
        const QPointF c(16.5, 16.5);
        // The angle runs clockwise from north, since screen y grows downward. Each point is split
        // along its axis into a left triangle and a right triangle so the two halves can be shaded
        // differently.
        const auto point = [&](double angle, double length, double width) {
            const QPointF tip(c.x() + length * std::sin(angle), c.y() - length * std::cos(angle));
            const QPointF left(c.x() + width * std::sin(angle - kPi / 2), c.y() - width * std::cos(angle - kPi / 2));
            const QPointF right(c.x() + width * std::sin(angle + kPi / 2), c.y() - width * std::cos(angle + kPi / 2));
            return std::pair<QPainterPath, QPainterPath>(Polygon({c, left, tip}), Polygon({c, tip, right}));
        };
        QPainterPath outline;
        for (int i = 0; i < 8; ++i) {
            // Even indices are the four cardinal points, 14.6 long; odd indices are the diagonals,
            // 8.5 long.
            const bool major = i % 2 == 0;
            const auto halves = point(i * kPi / 4, major ? 14.6 : 8.5, major ? 3.0 : 2.2);
            outline.addPath(halves.first);
            outline.addPath(halves.second);
        }
        outline.addEllipse(c, 9.5, 9.5);
        // A white halo so the cursor shows on dark ground and light.
        p.setPen(QPen(Qt::white, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::white);
        // Simplifying merges the triangles and the ring into one outline. The 2-pixel white stroke
        // then spreads the white a pixel past every edge, which forms the halo.
        p.drawPath(outline.simplified());
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(20, 20, 20), 0.9));
        p.drawEllipse(c, 9.5, 9.5);
        // The points are drawn from 7 down to 0, so north (index 0) is painted last, on top, in
        // red.
        for (int i = 7; i >= 0; --i) {
            const bool major = i % 2 == 0;
            const auto halves = point(i * kPi / 4, major ? 14.6 : 8.5, major ? 3.0 : 2.2);
            const QColor dark = i == 0 ? QColor(170, 20, 20) : QColor(20, 20, 20);
            const QColor light = i == 0 ? QColor(240, 90, 80) : QColor(235, 235, 235);
            p.setPen(QPen(dark, 0.6));
            p.setBrush(dark);
            p.drawPath(halves.first);
            p.setBrush(light);
            p.drawPath(halves.second);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 1.6, 1.6);
        p.setBrush(QColor(170, 20, 20));
        p.drawEllipse(c, 0.7, 0.7);
    });
}

QImage GunSightCursor()
{
    // The ring and cross hairs of a gun sight; the hot spot is the centre pixel (16, 16).
    return DrawSmooth(32, 32, 8, [](QPainter& p) {
        const QPointF c(16.5, 16.5);
        // The whole sight is drawn twice, a wide white pass and then a narrow red pass over it, so
        // the red lines carry a white outline.
        const auto draw = [&](QColor colour, double width) {
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 10.5, 10.5);
            // The hairs run from 3.5 to 15.2 from the centre. That leaves an open gap around the
            // aim point, which the two dots fill.
            p.drawLine(QPointF(c.x(), c.y() - 15.2), QPointF(c.x(), c.y() - 3.5));
            p.drawLine(QPointF(c.x(), c.y() + 3.5), QPointF(c.x(), c.y() + 15.2));
            p.drawLine(QPointF(c.x() - 15.2, c.y()), QPointF(c.x() - 3.5, c.y()));
            p.drawLine(QPointF(c.x() + 3.5, c.y()), QPointF(c.x() + 15.2, c.y()));
            // Short ticks, 3.2 long, crossing each hair at 6.5 on either side of the centre.
            for (const double t : {-6.5, 6.5}) {
                p.drawLine(QPointF(c.x() + t, c.y() - 1.6), QPointF(c.x() + t, c.y() + 1.6));
                p.drawLine(QPointF(c.x() - 1.6, c.y() + t), QPointF(c.x() + 1.6, c.y() + t));
            }
        };
        draw(Qt::white, 2.8);
        draw(QColor(150, 15, 15), 1.1);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 1.5, 1.5);
        p.setBrush(QColor(150, 15, 15));
        p.drawEllipse(c, 0.8, 0.8);
    });
}

} // namespace art
