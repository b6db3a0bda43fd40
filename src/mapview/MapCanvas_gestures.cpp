// The mouse on the map: a press selects units or starts a rubber band, or takes up the move,
// heading or aim that a command armed; dragging draws what the release will do; the release
// selects the units in the rubber band or gives the armed order; a double click lets go of the
// selection. While the mouse is dragged the feedback (lines from the units, circles, the heading
// and range read-outs) lies on a see-through layer over the map.
#include "mapview/MapCanvas.h"

#include "engine/Battlefield.h"
#include "mapview/MapDrawing.h"
#include "foundation/clsMapRectangle.h"
#include "foundation/modGIS.h"
#include "platform/ToInt32.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include <QPainter>
#include <mutex>
#include <optional>

namespace {

using namespace mapdraw;

constexpr qreal PenWidth = 2;
// The unit-selection filters under which a single unit picked takes its whole command.
constexpr int32_t UnionEchelon = 2;
constexpr int32_t ConfederateEchelon = 5;

void UsePen(QPainter& g, const QColor& colour)
{
    g.setPen(QPen(colour, PenWidth));
    g.setBrush(Qt::NoBrush);
}

// A green 20-pixel circle whose box has its upper-left corner at (left, top); the stroke stays
// inside the box.
void Circle(QPainter& g, int32_t left, int32_t top)
{
    UsePen(g, Green);
    const qreal half = PenWidth / 2;
    g.drawEllipse(QRectF(left + half, top + half, CircleSize - PenWidth, CircleSize - PenWidth));
}

// A circle around a point, its box placed by the unit's radius (centred for a 20-pixel unit).
void CircleAt(QPainter& g, const clsUnitObject& unit, QPoint point)
{
    Circle(g, point.x() - unit.Radius(), point.y() - unit.Radius());
}

void Line(QPainter& g, const QColor& colour, QPoint from, QPoint to)
{
    UsePen(g, colour);
    g.drawLine(from, to);
}

// The feedback texts: "Courier" 14, the platform's monospaced font.
QFont FeedbackFont()
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    return font;
}

// A read-out just above the pointer: dark brown over a white copy one pixel right and down.
void ReadOut(QPainter& g, int32_t x, int32_t y, const QString& text)
{
    g.setFont(FeedbackFont());
    g.setPen(White);
    g.drawText(QPoint(x, y - 10), text);
    g.setPen(Brown);
    g.drawText(QPoint(x - 1, y - 11), text);
}

// A unit's offset from the base unit for moves: measured in design pixels and brought to the
// control's size, so that the formation scales with the map.
QPoint MoveOffset(const ViewFrame& view, const clsUnitObject& base, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return QPoint(ToInt32((base.X() - unit.X()) * view.ZoomXFactor()), ToInt32((base.Y() - unit.Y()) * view.ZoomYFactor()));
}

// For aims: measured between the units' places on the control.
QPoint AimOffset(const ViewFrame& view, const clsUnitObject& base, const clsUnitObject& unit) REQUIRES(BattleData)
{
    return Centre(view, base) - Centre(view, unit);
}

// From a unit's start to its target: the base unit's line is red and ends at the pointer, the
// others' lines in the colour given end at the pointer less their offset; circles at both ends.
void LineToTarget(QPainter& g, const clsUnitObject& unit, bool isBase, QPoint from, QPoint pointer, QPoint offset,
                  const QColor& colour)
{
    CircleAt(g, unit, from);
    const QPoint target = isBase ? pointer : pointer - offset;
    Line(g, isBase ? Red : colour, from, target);
    CircleAt(g, unit, target);
}

// The test of the selected units still in the battle.
auto SelectedAndLiving(const Selection& selection) REQUIRES(BattleData)
{
    return [&selection](const clsUnitObject& unit) REQUIRES(BattleData) {
        return selection.Contains(unit) && !unit.IsDead();
    };
}

// The gesture a press takes an armed one up to; none for a gesture that is not armed.
std::optional<Gesture> Dragged(Gesture armed)
{
    switch (armed) {
    case Gesture::HeadingArmed:
        return Gesture::HeadingDragged;
    case Gesture::MoveArmed:
        return Gesture::MoveDragged;
    case Gesture::AimArmed:
        return Gesture::AimDragged;
    default:
        return std::nullopt;
    }
}

// Draws, from the bottom of the roster up (a later unit over an earlier one), each unit that
// passes the test, until the drawing answers false.
template <typename Test, typename Draw>
void DrawEach(const Battlefield& map, Test test, Draw draw) REQUIRES(BattleData)
{
    for (int32_t i = 0; i <= map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = map.Roster().UnitObject(i);
        if (unit && test(*unit) && !draw(unit)) {
            return;
        }
    }
}

} // namespace

// --- The feedback layer ------------------------------------------------------------------------------

QImage& MapCanvas::FeedbackSurface()
{
    if (m_feedback.size() != size()) {
        m_feedback = QImage(size(), QImage::Format_ARGB32_Premultiplied);
        m_feedback.fill(Qt::transparent);
    }
    m_bFeedbackShown = true;
    return m_feedback;
}

void MapCanvas::ClearFeedback()
{
    if (m_bFeedbackShown) {
        m_feedback.fill(Qt::transparent);
        m_bFeedbackShown = false;
    }
}

// --- Feedback drawing ------------------------------------------------------------------------------------

void MapCanvas::DrawRectangle(int32_t x, int32_t y, const QColor& colour)
{
    QPainter g(&FeedbackSurface());
    UsePen(g, colour);
    // The band spans the stake and the pointer whichever way it was dragged.
    g.drawRect(QRect(QPoint(m_nStakeX, m_nStakeY), QPoint(x, y)).normalized());
}

void MapCanvas::DrawLine(int32_t x, int32_t y, const QColor& colour)
{
    QPainter g(&FeedbackSurface());
    Circle(g, m_nStakeX - CircleSize / 2, m_nStakeY - CircleSize / 2);
    Line(g, colour, QPoint(m_nStakeX, m_nStakeY), QPoint(x, y));
    Circle(g, x - CircleSize / 2, y - CircleSize / 2);
}

void MapCanvas::DrawLine(const clsUnitObject& unit, int32_t x, int32_t y, const QColor& colour)
{
    QPainter g(&FeedbackSurface());
    Circle(g, View().Left(unit), View().Top(unit));
    Line(g, colour, Centre(View(), unit), QPoint(x, y));
    Circle(g, x - CircleSize / 2, y - CircleSize / 2);
}

void MapCanvas::DrawString(int32_t x, int32_t y, const QString& text)
{
    QPainter g(&FeedbackSurface());
    g.setFont(FeedbackFont());
    g.setPen(Blue);
    g.drawText(QPoint(x, y), text);
}

// Without a base unit the order lines are not drawn: the release gives no order then either.

void MapCanvas::DrawLineFromSelectedUnits(int32_t x, int32_t y, const QColor& colour)
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return;
    }
    QPainter g(&FeedbackSurface());
    const auto selectedAndLiving = SelectedAndLiving(m_selection);
    DrawEach(m_map, selectedAndLiving, [&](const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData) {
        LineToTarget(g, *unit, unit == base, Centre(View(), *unit), QPoint(x, y), MoveOffset(View(), *base, *unit),
                     colour);
        return true;
    });
}

void MapCanvas::DrawLineFromSelectedUnitsLastWaypoint(int32_t x, int32_t y, const QColor& colour)
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    QPainter g(&FeedbackSurface());
    const auto selectedAndLiving = SelectedAndLiving(m_selection);
    DrawEach(m_map, selectedAndLiving, [&](const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData) {
        if (!unit->HasWaypoints()) {
            // A chain needs a route to go on from: without one the gesture ends here, with a
            // leader or without.
            GameMapState(Gesture::Idle);
            return false;
        }
        if (!base) {
            return true;
        }
        const QPoint last = View().ToPixel(unit->Waypoint(unit->WaypointCount()).Destination);
        LineToTarget(g, *unit, unit == base, last, QPoint(x, y), MoveOffset(View(), *base, *unit), colour);
        return true;
    });
}

void MapCanvas::DrawSelectedUnitsWaypoints()
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    QPainter g(&FeedbackSurface());
    const auto shownAndSelected = [this](const clsUnitObject& unit) REQUIRES(BattleData) {
        return unit.IsVisible() && IsSelected(unit);
    };
    DrawEach(m_map, shownAndSelected, [&](const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData) {
        const QColor& colour = unit == base ? Red : Yellow;
        // Every leg from its own stored origin, the first one too.
        for (int32_t j = 0; j <= unit->WaypointCount(); ++j) {
            const modGIS::Waypoint leg = unit->Waypoint(j);
            const QPoint origin = View().ToPixel(leg.Origin);
            const QPoint destination = View().ToPixel(leg.Destination);
            CircleAt(g, *unit, origin);
            Line(g, colour, origin, destination);
            CircleAt(g, *unit, destination);
        }
        return true;
    });
}

void MapCanvas::DrawAimPointFromSelectedUnits(int32_t x, int32_t y, const QColor& colour)
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return;
    }
    QPainter g(&FeedbackSurface());
    // Every selected battery, whatever its state: the aim is given to all of them.
    const auto selectedBattery = [this](const clsUnitObject& unit) REQUIRES(BattleData) {
        return IsSelected(unit) && unit.Type() == UnitType::Artillery;
    };
    DrawEach(m_map, selectedBattery, [&](const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData) {
        LineToTarget(g, *unit, unit == base, Centre(View(), *unit), QPoint(x, y), AimOffset(View(), *base, *unit),
                     colour);
        return true;
    });
}

void MapCanvas::DrawHeadingFromSelectedUnits(int32_t x, int32_t y)
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return;
    }
    const int32_t heading =
        modGIS::CalculateHeading(base->Latitude(), base->Longitude(), View().YAsLatitude(y), View().XAsLongitude(x));
    QPainter g(&FeedbackSurface());
    ReadOut(g, x, y, QString::number(heading) + QChar(0x00B0));
}

void MapCanvas::DrawRangeFromSelectedUnits(int32_t x, int32_t y)
{
    const std::shared_ptr<clsUnitObject> base = BaseUnit();
    if (!base) {
        return;
    }
    const double miles =
        modGIS::CalculateDistance(base->Latitude(), base->Longitude(), View().YAsLatitude(y), View().XAsLongitude(x), 1);
    QPainter g(&FeedbackSurface());
    ReadOut(g, x, y, QString::number(miles, 'f', 2) + QLatin1Char('m'));
}

// --- The gestures -------------------------------------------------------------------------------------------

void MapCanvas::BindGestures(GestureOwner owner)
{
    m_gestureOwner = std::move(owner);
    MouseDown = [this](int32_t x, int32_t y) { return GameMap_MouseDown(x, y); };
    MouseDrag = [this](int32_t x, int32_t y) { GameMap_MouseDrag(x, y); };
    MouseUp = [this](int32_t x, int32_t y) { GameMap_MouseUp(x, y); };
    DoubleClick = [this](int32_t x, int32_t y) { GameMap_DoubleClick(x, y); };
}

void MapCanvas::SelectCommandOfSinglePick()
{
    // One unit picked: under an echelon filter it brings its whole command along, and it comes
    // to the top of the map.
    const std::shared_ptr<clsUnitObject> picked = FirstSelectedUnit();
    if (!picked) {
        return;
    }
    const int32_t filter = m_gestureOwner.DisplayOption ? m_gestureOwner.DisplayOption() : 0;
    if (filter == UnionEchelon || filter == ConfederateEchelon) {
        SelectAllUnitsCommandedBy(picked->ID());
    }
    BringUnitToTop(picked);
}

bool MapCanvas::GameMap_MouseDown(int32_t x, int32_t y)
{
    setFocus();
    if (IsContextualClick()) {
        // The context menu is modal: the battle mutex is not held while it shows.
        return m_gestureOwner.DoContextualClick ? m_gestureOwner.DoContextualClick() : false;
    }
    bool follow = false;
    bool selected = false;
    {
        BattleLock battle(m_map.BattleMutex());
        const Gesture state = GameMapState();
        if (const std::optional<Gesture> dragged = Dragged(state)) {
            // The armed order is now being dragged; the selection stays as it is.
            GameMapState(*dragged);
            return true;
        }
        ClearFeedback();
        if (!ShiftAtPress()) {
            DeselectAllUnits();
        }
        const int32_t hits = SelectAllUnits(x, y);
        if (hits == 0) {
            GameMapState(Gesture::RubberBand);
            follow = true;
        } else {
            GameMapState(Gesture::UnitsSelected);
            if (hits == 1) {
                SelectCommandOfSinglePick();
            }
            selected = true;
        }
    }
    if (selected && m_gestureOwner.UpdateUnits) {
        m_gestureOwner.UpdateUnits();
    }
    RepaintMap();
    return follow;
}

void MapCanvas::GameMap_MouseDrag(int32_t x, int32_t y)
{
    if (!PreviousMouseEqual(x, y)) {
        SetPreviousMouseX(x);
        SetPreviousMouseY(y);
        // The feedback for the last point goes.
        ClearFeedback();
    }
    {
        BattleLock battle(m_map.BattleMutex());
        switch (GameMapState()) {
        case Gesture::HeadingDragged:
            DrawLineFromSelectedUnits(x, y, Blue);
            DrawHeadingFromSelectedUnits(x, y);
            break;
        case Gesture::RubberBand:
            DrawRectangle(x, y, Yellow);
            break;
        case Gesture::MoveDragged:
            DrawLineFromSelectedUnits(x, y, Yellow);
            break;
        case Gesture::ChainOfWaypoints:
            DrawSelectedUnitsWaypoints();
            DrawLineFromSelectedUnitsLastWaypoint(x, y, Yellow);
            break;
        case Gesture::AimDragged:
            DrawAimPointFromSelectedUnits(x, y, Yellow);
            DrawRangeFromSelectedUnits(x, y);
            break;
        default:
            break;
        }
    }
    // The next paint shows the map with the layer over it; Qt gathers the repaints of a quick
    // run of drag events into one.
    RepaintMap();
}

void MapCanvas::GameMap_MouseUp(int32_t x, int32_t y)
{
    std::optional<QString> refusal;
    {
        BattleLock battle(m_map.BattleMutex());
        ClearFeedback();
        // Each step tests the state as the one before left it; a step only ever leaves the state
        // 2 or 0, on which no later step acts.
        if (GameMapState() == Gesture::RubberBand) {
            // Shift does not extend a rubber band: the band's units alone are selected.
            const clsMapRectangle band(StakeX(), StakeY(), x, y);
            DeselectAllUnits();
            const int32_t hits = SelectAllUnits(band);
            if (hits >= 1) {
                GameMapState(Gesture::UnitsSelected);
            }
            if (hits == 1) {
                SelectCommandOfSinglePick();
            }
        }
        const Gesture state = GameMapState();
        if (state == Gesture::MoveDragged || state == Gesture::ChainOfWaypoints) {
            PlayerOrders::Apply(m_map, LegsTo(x, y));
            DeselectAllUnits();
            GameMapState(Gesture::Idle);
            setCursor(Qt::ArrowCursor);
        }
        if (GameMapState() == Gesture::HeadingDragged) {
            if (const std::shared_ptr<clsUnitObject> base = BaseUnit()) {
                const int32_t heading = modGIS::CalculateHeading(base->Latitude(), base->Longitude(),
                                                                 View().YAsLatitude(y), View().XAsLongitude(x));
                PlayerOrders::Apply(m_map, PlayerOrders::Heading{SelectedUnitIDs(Walk::FromTop), heading});
                DeselectAllUnits();
            }
            GameMapState(Gesture::Idle);
            setCursor(Qt::ArrowCursor);
        }
        if (GameMapState() == Gesture::AimDragged) {
            // The battle refuses a target out of the guns' reach; the selection goes either way.
            if (const std::optional<PlayerOrders::Aim> aim = AimAt(x, y)) {
                const PlayerOrders::Outcome outcome = PlayerOrders::Apply(m_map, *aim);
                if (!outcome.Given()) {
                    refusal = QString::fromStdString(outcome.refusal);
                }
                DeselectAllUnits();
            }
            GameMapState(Gesture::Idle);
            setCursor(Qt::ArrowCursor);
        }
    }
    // The message box is modal: shown with the battle mutex let go.
    if (refusal && m_gestureOwner.ShowMessage) {
        m_gestureOwner.ShowMessage(*refusal);
    }
    RepaintMap();
    if (m_gestureOwner.UpdateUnits) {
        m_gestureOwner.UpdateUnits();
    }
}

void MapCanvas::GameMap_DoubleClick(int32_t, int32_t)
{
    {
        BattleLock battle(m_map.BattleMutex());
        DeselectAllUnits();
        GameMapState(Gesture::Idle);
    }
    ClearFeedback();
    RepaintMap();
}
