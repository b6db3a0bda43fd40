#pragma once
// The map of the battle on screen (the main window's GameMap): it draws the battlefield it is
// given, keeps the map view's own state (the stake of the latest press, the previous drag
// position, the four display options, the paint counter) and hands the mouse to its owner.
//
// Threads: the widget lives on the user-interface thread. Refresh and RefreshRect may be called
// from any thread: the repaint is queued to the user-interface thread. Painting takes the battle
// mutex while it reads the battle, and only then.
//
// Qt's backing store already double-buffers every paint, so the map paints straight onto its
// surface and keeps no buffer of its own.

#include <QImage>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>

class Battlefield;
class clsUnitObject;
class QPainter;

class MapCanvas : public QWidget {
public:
    // The owner's handlers of the map's mouse events, in control pixels. MouseDown answers
    // whether the owner follows this press: only then do its drags and release reach the owner.
    using PressHandler = std::function<bool(int32_t x, int32_t y)>;
    using PointHandler = std::function<void(int32_t x, int32_t y)>;

    explicit MapCanvas(Battlefield& battlefield, QWidget* parent = nullptr);

    Battlefield& Map() const { return m_map; }

    // --- Repaint, from any thread ------------------------------------------------------------------
    // Repaints the whole map. The map paints every pixel, so erasing first changes nothing.
    void Refresh(bool eraseBackground);
    void RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground);

    // --- The map view's state (user-interface thread) ---------------------------------------------
    void SetStake(int32_t x, int32_t y);
    int32_t StakeX() const { return m_nStakeX; }
    int32_t StakeY() const { return m_nStakeY; }
    void SetPreviousMouseX(int32_t x) { m_PreviousMouseX = x; }
    void SetPreviousMouseY(int32_t y) { m_PreviousMouseY = y; }
    bool PreviousMouseEqual(int32_t x, int32_t y) const { return x == m_PreviousMouseX && y == m_PreviousMouseY; }
    // Whether the latest press was a contextual (secondary) click.
    bool IsContextualClick() const { return m_bContextualClick; }
    // Always empty: the map shows no message of its own.
    const std::string& GameMessage() const { return m_strGameMessage; }

    // The display options; all off at start. Setting waypoints, names or subordinates marks the
    // map dirty; setting aim points does not.
    bool DisplayWaypoints() const { return m_bDisplayWaypoints; }
    void SetDisplayWaypoints(bool on);
    bool DisplayUnitnames() const { return m_bDisplayUnitnames; }
    void SetDisplayUnitnames(bool on);
    bool DisplayAimpoints() const { return m_bDisplayAimpoints; }
    void SetDisplayAimpoints(bool on) { m_bDisplayAimpoints = on; }
    bool DisplaySubordinateUnits() const { return m_bDisplaySubordinates; }
    void SetDisplaySubordinateUnits(bool on);

    // Paints so far; each paint adds one.
    int32_t NumTimesDrawn = 0;

    // The owner's mouse handlers; unset, a press is not followed.
    PressHandler MouseDown;
    PointHandler MouseDrag;
    PointHandler MouseUp;
    PointHandler DoubleClick;

    // --- Drawing -------------------------------------------------------------------------------------
    // One whole paint of the map onto a surface the size of the control: counts the paint, then
    // the map picture stretched over the control, the units, and the waypoint, aim-point and
    // subordinate overlays that are switched on. Takes the battle mutex while it reads the battle.
    void Paint(QPainter& g);
    // The parts of a paint; the caller holds the battle mutex.
    void DrawMapPicture(QPainter& g);
    void DrawAllUnits(QPainter& g);
    void DrawUnitname(QPainter& g, const clsUnitObject& unit);
    void DrawAllUnitsWaypoints(QPainter& g);
    void DrawAllUnitsAimpoints(QPainter& g);
    void DrawAllUnitsSubordinates(QPainter& g);
    // White text wrapped at 500 pixels near the top-left corner and near the top edge.
    void DrawLatLon(QPainter& g, const QString& text);
    void DrawMessage(QPainter& g, const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    Battlefield& m_map;

    int32_t m_nStakeX = 0;
    int32_t m_nStakeY = 0;
    int32_t m_PreviousMouseX = 0;
    int32_t m_PreviousMouseY = 0;
    std::string m_strGameMessage;
    bool m_bDisplayWaypoints = false;
    bool m_bDisplayUnitnames = false;
    bool m_bDisplayAimpoints = false;
    bool m_bDisplaySubordinates = false;
    bool m_bContextualClick = false;
    bool m_bFollowingPress = false;

    // The map picture stretched to the control's size, made again when either changes.
    QImage m_scaledMap;
    qint64 m_scaledMapKey = 0;
};
