#pragma once
// The map of the battle on screen (the main window's GameMap): it draws the battlefield it is
// given, keeps the map view's own state (the selection and its base unit, the gesture state, the
// stake of the latest press, the previous drag position, the four display options, the paint
// counter) and hands the mouse to its owner. The battle learns of the player's selection through
// the orders given to it (PlayerOrders), and also through the roster: bringing a picked unit to
// the top of the map moves it to the end of the roster, which is the order the battle's steps
// walk the units in, so a pick can change which unit acts before which (BringUnitToTop).
//
// The battle keeps its own frame at the map's design size; the map shows it at the control's
// size and converts between the control's pixels and latitude/longitude through its view frame
// (View). Every point in the operations below is a pixel of the control.
//
// Threads: the widget lives on the user-interface thread. The repaint operations may be called
// from any thread: they are then queued to the user-interface thread. Painting takes the battle
// mutex while it reads the battle, and only then.
//
// The map paints in one of two ways. Direct (the game's way, since Qt's backing store already
// double-buffers every paint): the paint event paints the map onto the screen. Buffered: the map
// is painted into a picture of the control's size, the buffer, and the paint event copies the
// buffer to the screen, painting it anew only when it is missing or of another size.

#include "foundation/ViewFrame.h"
#include "mapview/Gesture.h"
#include "mapview/Selection.h"
#include "units/PlayerOrder.h"
#include "mapview/UnitNameLabels.h"

#include <QImage>
#include <QRegion>
#include <QWidget>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class Battlefield;
class GameFiles;
class clsMapRectangle;
class clsUnitObject;
class QPainter;
struct TerrainSnapshot;

class MapCanvas : public QWidget {
public:
    // The owner's handlers of the map's mouse events, in control pixels. MouseDown answers
    // whether the owner follows this press: only then do its drags and release reach the owner.
    using PressHandler = std::function<bool(int32_t x, int32_t y)>;
    using PointHandler = std::function<void(int32_t x, int32_t y)>;

    // files: the program's files, which the map shares for its own pictures (the fallen unit's
    // mark, the cursors) and lends to its effects.
    MapCanvas(Battlefield& battlefield, std::shared_ptr<GameFiles> files, QWidget* parent = nullptr);

    Battlefield& Map() const { return m_map; }
    GameFiles& Files() const { return *m_files; }
    const std::shared_ptr<GameFiles>& SharedFiles() const { return m_files; }
    // The battlefield at the control's present size: its zoom from the design size and the
    // conversions between the control's pixels, latitude/longitude and the battle's pixels.
    const ViewFrame& View() const;

    // --- Repaint, from any thread ------------------------------------------------------------------
    // Call these without the battle mutex: painting into the buffer takes it. A repaint asks Qt to
    // repaint an area of the control through its paint event; eraseBackground asks for the area to
    // be cleared first. The map covers every pixel it paints, so a clearing can only be seen where
    // a masked buffer leaves the screen showing, and only there does the paint event clear.
    //
    // Whether the map paints through its buffer; off unless SetBuffered switched it on, and off
    // for good once no buffer can be made.
    bool RequiresBuffering() const { return isBuffered; }
    // Buffered: a new buffer with the whole map painted into it, then the whole control repainted
    // (erasing) or the new buffer copied to it (BufferToScreen). When no buffer can be made,
    // buffering goes off and the whole control is repainted, erasing; nothing is reported.
    // Direct: the whole control repainted.
    void Refresh(bool eraseBackground) EXCLUDES(BattleData);
    // The same, with only the rectangle repainted or copied; the buffer still gets the whole map.
    void RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground) EXCLUDES(BattleData);
    // The map redrawn after a change, as the window and the gestures ask for it: a buffered map
    // copies its new buffer without erasing, a direct one is erased and repainted.
    void RepaintMap() EXCLUDES(BattleData);
    // With a buffer (buffering on or not): the whole buffer, or its rectangle, copied to the same
    // place of the control, the map not painted again. Without one: Refresh(true), or
    // RefreshRect of the rectangle with erasing.
    void BufferToScreen();
    void BufferToScreenRect(int32_t x, int32_t y, int32_t width, int32_t height);

    // A drawing surface lent by Buffer or Mask, on any thread. While a buffer's surface is held,
    // the buffer is locked: the paint event and a new buffer wait for it, so paint on it, let the
    // QPainter go, then the surface; never hold one while holding the battle mutex or waiting for
    // the user-interface thread. The control's own surface can be painted only in its paint event.
    class Surface {
    public:
        Surface() = default;
        QPaintDevice* Device() const { return m_device; }
        explicit operator bool() const { return m_device != nullptr; }

    private:
        friend class MapCanvas;
        Surface(QPaintDevice* device, std::unique_lock<std::mutex> lock) : m_device(device), m_lock(std::move(lock)) {}
        QPaintDevice* m_device = nullptr;
        std::unique_lock<std::mutex> m_lock;
    };
    // Buffered: the buffer's surface, made first when there is none (black until painted). Direct,
    // or when no buffer can be made: the control itself.
    Surface Buffer();
    // Buffered, with a buffer: the surface of the buffer's mask, made on demand. As with every
    // picture's mask in the game, black lets the buffer show and white leaves the screen as it
    // was; a new mask is black, and a new buffer has none. Otherwise no surface.
    Surface Mask();

    // For tests (the game never calls these): switches painting through the buffer on or off;
    // replaces how a picture is made, a null image standing for no memory; a copy of the buffer,
    // null when there is none; and an observer of each repaint asked of Qt.
    using PictureMaker = std::function<QImage(QSize size, QImage::Format format)>;
    void SetBuffered(bool on) { isBuffered = on; }
    void SetPictureMaker(PictureMaker maker);
    QImage BufferImage() const;
    std::function<void(const QRect& area, bool eraseBackground)> RepaintRequested;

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
    void Paint(QPainter& g) EXCLUDES(BattleData);
    // The parts of a paint.
    void DrawMapPicture(QPainter& g) REQUIRES(BattleData);
    void DrawAllUnits(QPainter& g) REQUIRES(BattleData);
    void DrawUnitname(QPainter& g, const clsUnitObject& unit) REQUIRES(BattleData);
    void DrawAllUnitsWaypoints(QPainter& g) REQUIRES(BattleData);
    void DrawAllUnitsAimpoints(QPainter& g) REQUIRES(BattleData);
    void DrawAllUnitsSubordinates(QPainter& g) REQUIRES(BattleData);
    // White text wrapped at 500 pixels near the top-left corner and near the top edge.
    void DrawLatLon(QPainter& g, const QString& text);
    void DrawMessage(QPainter& g, const QString& text);

    // ==== Selection, orders and mouse gestures (MapCanvas_selection/_orders/_gestures.cpp) ======
    // The map's gesture state, idle at first (user-interface thread). Entering or leaving the
    // drawing of a move or a chain of waypoints tells the owner (GestureOwner::MoveBeingDrawn).
    using Gesture = ::Gesture;
    Gesture GameMapState() const { return m_gesture; }
    void GameMapState(Gesture state);

    // Selection: the map's own (Selection), of units of the battle it shows. A unit's square is
    // its picture's square on the control, edges included. The base unit leads a group order: the
    // other selected units keep their offsets from it. Nothing here repaints or rebuilds the unit
    // list.
    Selection& UnitSelection() { return m_selection; }
    bool IsSelected(const clsUnitObject& unit) const REQUIRES(BattleData) { return m_selection.Contains(unit); }
    void DeselectAllUnits() REQUIRES(BattleData);
    // Selects every unit whose square holds the point (without deselecting others) and answers
    // how many were hit. The base unit becomes the top-most non-artillery unit hit, else the
    // lowest artillery unit hit; with no hit it stays as it was.
    int32_t SelectAllUnits(int32_t x, int32_t y) REQUIRES(BattleData);
    // The same for every unit whose centre lies in the rectangle.
    int32_t SelectAllUnits(const clsMapRectangle& rectangle) REQUIRES(BattleData);
    // Deselects all, then selects the top-most unit with that ID as the base unit; nullptr when
    // there is none.
    std::shared_ptr<clsUnitObject> SelectUnit(int32_t id) REQUIRES(BattleData);
    // Selects every unit under that commander, through headquarters at any depth, bringing each
    // headquarters met to the top. A chain of command that loops is followed once round.
    void SelectAllUnitsCommandedBy(int32_t id) REQUIRES(BattleData);
    // Deselect the selected units of that type, or not of that side; a base unit among them
    // passes to the top-most unit still selected.
    void DeselectAllUnitsType(int32_t type) REQUIRES(BattleData);
    void DeselectAllUnitsNot(int32_t side) REQUIRES(BattleData);
    std::shared_ptr<clsUnitObject> FirstSelectedUnit() const REQUIRES(BattleData);
    // The selection's base unit while it is on the roster, else nullptr.
    std::shared_ptr<clsUnitObject> BaseUnit() const REQUIRES(BattleData);
    // A selected, visible unit of that type.
    bool IsUnitTypeSelected(int32_t type) const REQUIRES(BattleData);
    // A selected unit in a combat situation.
    bool AreUnitsEngaged() const REQUIRES(BattleData);
    // The top-most unit whose square holds the point, or nullptr; the selection stays.
    std::shared_ptr<clsUnitObject> UnitObjectAt(int32_t x, int32_t y) const REQUIRES(BattleData);
    void BringUnitToTop(const std::shared_ptr<clsUnitObject>& unit) REQUIRES(BattleData);

    // Orders to the selected units. The map says which units an order is for, in the order of a
    // walk of the roster (from the top or from the bottom), and, for an order given at a point of
    // the control, where each of them is to go or aim; the battle gives it (PlayerOrders::Apply).
    // A group order at a point keeps the formation: the base unit takes the point itself, every
    // other selected unit (a follower) the point moved by its own offset from the base unit.
    enum class Walk { FromTop, FromBottom };
    std::vector<int32_t> SelectedUnitIDs(Walk walk) const REQUIRES(BattleData);
    // One new leg for every selected unit to the point: the base unit's from the end of its route
    // (to the whole pixel) or from where it stands, each follower's the base unit's moved by its
    // offset. No legs without a base unit.
    PlayerOrders::AddLegs LegsTo(int32_t x, int32_t y) const REQUIRES(BattleData);
    // An aim at the point: the base unit's target, and every selected unit's own point in
    // formation. Nothing without a base unit.
    std::optional<PlayerOrders::Aim> AimAt(int32_t x, int32_t y) const REQUIRES(BattleData);
    // A move or a chain of waypoints is being drawn: the clock stands still.
    bool UnitBeingOrderedToMove() const;

    // Gesture feedback, drawn over the map while the mouse is dragged.
    // It lies on a see-through layer that every paint lays over the map, until the pointer moves
    // on or the gesture ends. Colours and pens as the player knows them: the base unit's lines
    // red, the others' in the colour given, green circles, texts white under dark brown.
    void DrawRectangle(int32_t x, int32_t y, const QColor& colour); // rubber band from the stake
    void DrawLine(int32_t x, int32_t y, const QColor& colour);      // from the stake
    void DrawLine(const clsUnitObject& unit, int32_t x, int32_t y, const QColor& colour) REQUIRES(BattleData);
    void DrawString(int32_t x, int32_t y, const QString& text);
    void DrawLineFromSelectedUnits(int32_t x, int32_t y, const QColor& colour) REQUIRES(BattleData);
    // From the end of each selected living unit's route; a unit without a route ends the chain
    // gesture (state idle) and what follows it is not drawn.
    void DrawLineFromSelectedUnitsLastWaypoint(int32_t x, int32_t y, const QColor& colour) REQUIRES(BattleData);
    void DrawSelectedUnitsWaypoints() REQUIRES(BattleData);
    void DrawAimPointFromSelectedUnits(int32_t x, int32_t y, const QColor& colour) REQUIRES(BattleData);
    // The heading and the range in miles from the base unit to the point, written there.
    void DrawHeadingFromSelectedUnits(int32_t x, int32_t y) REQUIRES(BattleData);
    void DrawRangeFromSelectedUnits(int32_t x, int32_t y) REQUIRES(BattleData);
    // The layer as drawn so far (null before anything was drawn) and its wiping.
    const QImage& FeedbackLayer() const { return m_feedback; }
    void ClearFeedback();

    // The mouse gestures. What they ask of the window that owns the map; any may be left unset.
    struct GestureOwner {
        // The map's context menu at the mouse; true when it carried out a command.
        std::function<bool()> DoContextualClick;
        // Rebuild the order-of-battle list (called without the battle mutex).
        std::function<void()> UpdateUnits;
        // The unit-selection filter: at 2 and 5 a single unit picked takes its whole command.
        std::function<int32_t()> DisplayOption;
        // A move or a chain of waypoints began (true) or ended being drawn: the clock waits
        // meanwhile.
        std::function<void(bool drawing)> MoveBeingDrawn;
        // Tells the player why an order was refused, in a message box (called without the battle
        // mutex).
        std::function<void(const QString& text)> ShowMessage;
    };
    // Makes the gestures below the handlers of the map's mouse events.
    void BindGestures(GestureOwner owner);
    // Press: completes the arming of a move, heading or aim, or selects at the point (Shift adds
    // to the selection) and starts a rubber band when nothing was hit; true when the drag and
    // release should follow. Drag: feedback. Release: the rubber band's selection or the armed
    // order. Double click: nothing selected, idle. Each takes the battle mutex itself.
    bool GameMap_MouseDown(int32_t x, int32_t y) EXCLUDES(BattleData);
    void GameMap_MouseDrag(int32_t x, int32_t y) EXCLUDES(BattleData);
    void GameMap_MouseUp(int32_t x, int32_t y) EXCLUDES(BattleData);
    void GameMap_DoubleClick(int32_t x, int32_t y) EXCLUDES(BattleData);
    // Whether Shift was held at the latest press.
    bool ShiftAtPress() const { return m_bShiftAtPress; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The repaint operations called on another thread: queued to the user-interface thread.
    bool RunsElsewhere(std::function<void()> call);
    // Qt's repaint of an area, remembering whether it is to be cleared first.
    void PlatformRepaint(const QRect& area, bool eraseBackground);
    // A new buffer of the control's size at 32 bits, else 16; when neither can be made, buffering
    // goes off and the whole control is repainted. The buffer lock is held.
    void NewBuffer();
    // A new buffer with the map painted into it; false when none could be made.
    bool PaintNewBuffer();
    // The paint event of a buffered map; false when buffering went off for lack of a buffer.
    bool PaintThroughBuffer(QPainter& g, const QRegion& erase);

    // The buffer, its mask and the control's size for a buffer made on another thread, guarded by
    // the buffer lock; the switch is read from any thread.
    QImage mBuffer;
    std::atomic<bool> isBuffered{false};
    QImage mMask;
    QSize m_bufferSize;
    PictureMaker m_makePicture;
    mutable std::mutex m_bufferMutex;
    // What the repaints asked for clearing and the paint event has not yet cleared, and the
    // rectangle around the repaints asked since the last paint with their count (user-interface
    // thread).
    QRegion m_eraseRegion;
    QRect m_pendingRepaint;
    int32_t m_pendingRepaints = 0;
    static constexpr int32_t MaxPendingRepaints = 16;

    Battlefield& m_map;
    std::shared_ptr<GameFiles> m_files;
    // Follows the control's size, also while a hidden control's resize event waits for its show.
    mutable ViewFrame m_view;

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
    // The commanders' names as laid out for the paints so far (guarded by the battle mutex).
    UnitNameLabels m_unitNames;

    // ---- Selection, orders and mouse gestures ----
    void SelectCommandOfSinglePick() REQUIRES(BattleData);
    void CommandedBy(int32_t id, std::vector<int32_t>& expanded) REQUIRES(BattleData);
    QImage& FeedbackSurface();
    GestureOwner m_gestureOwner;
    Gesture m_gesture = Gesture::Idle;
    Selection m_selection;
    QImage m_feedback;             // the see-through feedback layer, the control's size
    bool m_bFeedbackShown = false; // the layer holds something to lay over the map
    bool m_bShiftAtPress = false;
};
