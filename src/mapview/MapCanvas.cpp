#include "mapview/MapCanvas.h"

#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "platform/GameFiles.h"
#include "platform/ToInt32.h"
#include "units/UnitCodes.h"
#include "units/clsUnitObject.h"

#include "mapview/MapDrawing.h"

#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QThread>
#include <mutex>
#include <stdexcept>

namespace {

using namespace mapdraw;


// An oval inside the box at (x, y) of the given size: the pen's stroke stays within the box.
void DrawOval(QPainter& g, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const qreal half = g.pen().widthF() / 2.0;
    g.setBrush(Qt::NoBrush);
    g.drawEllipse(QRectF(x + half, y + half, width - 2 * half, height - 2 * half));
}

} // namespace

MapCanvas::MapCanvas(Battlefield& battlefield, std::shared_ptr<GameFiles> files, QWidget* parent)
    : QWidget(parent),
      m_bufferSize(size()),
      m_makePicture([](QSize size, QImage::Format format) { return QImage(size, format); }),
      m_map(battlefield),
      m_files(files ? std::move(files) : std::make_shared<GameFiles>())
{
    // The map paints every pixel itself: no background erased beforehand, no focus by clicking
    // or tabbing (the window gives it the keyboard focus once).
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
}

const ViewFrame& MapCanvas::View() const
{
    if (m_view.Width() != width() || m_view.Height() != height()) {
        m_view.Resized(width(), height());
    }
    return m_view;
}

// --- Repaint ------------------------------------------------------------------------------------------

bool MapCanvas::RunsElsewhere(std::function<void()> call)
{
    if (QThread::currentThread() == thread()) {
        return false;
    }
    // Queued to the map itself: a map gone before the call is run drops it.
    QMetaObject::invokeMethod(this, [call = std::move(call)] { CatchAndLog(call); }, Qt::QueuedConnection);
    return true;
}

void MapCanvas::PlatformRepaint(const QRect& area, bool eraseBackground)
{
    if (RepaintRequested) {
        RepaintRequested(area, eraseBackground);
    }
    // A direct map paints the same pixels wherever it paints. Past a few small repaints before its
    // next paint (the explosions and smoke of a busy moment ask for hundreds), they are joined into
    // the rectangle around them: a region of hundreds of pieces costs more to keep, piece by piece,
    // than the rectangle costs to paint.
    QRect repainted = area;
    if (!RequiresBuffering()) {
        m_pendingRepaint |= area;
        if (++m_pendingRepaints > MaxPendingRepaints) {
            repainted = m_pendingRepaint;
        }
    }
    if (eraseBackground) {
        m_eraseRegion += repainted;
    }
    update(repainted);
}

void MapCanvas::Refresh(bool eraseBackground)
{
    if (RunsElsewhere([this, eraseBackground] { Refresh(eraseBackground); })) {
        return;
    }
    if (!RequiresBuffering()) {
        PlatformRepaint(rect(), eraseBackground);
        return;
    }
    if (!PaintNewBuffer()) {
        return;
    }
    if (eraseBackground) {
        PlatformRepaint(rect(), true);
    } else {
        BufferToScreen();
    }
}

void MapCanvas::RefreshRect(int32_t x, int32_t y, int32_t width, int32_t height, bool eraseBackground)
{
    if (RunsElsewhere([=, this] { RefreshRect(x, y, width, height, eraseBackground); })) {
        return;
    }
    const QRect area(x, y, width, height);
    if (RequiresBuffering() && !PaintNewBuffer()) {
        return;
    }
    // Without erasing, a buffered map's paint event copies the buffer over the rectangle.
    PlatformRepaint(area, eraseBackground);
}

void MapCanvas::RepaintMap()
{
    Refresh(!RequiresBuffering());
}

void MapCanvas::BufferToScreen()
{
    if (RunsElsewhere([this] { BufferToScreen(); })) {
        return;
    }
    QSize buffer;
    {
        std::lock_guard lock(m_bufferMutex);
        buffer = mBuffer.size();
    }
    if (buffer.isEmpty()) {
        Refresh(true);
    } else {
        PlatformRepaint(QRect(QPoint(0, 0), buffer), false);
    }
}

void MapCanvas::BufferToScreenRect(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (RunsElsewhere([=, this] { BufferToScreenRect(x, y, width, height); })) {
        return;
    }
    bool buffered = false;
    {
        std::lock_guard lock(m_bufferMutex);
        buffered = !mBuffer.isNull();
    }
    if (buffered) {
        PlatformRepaint(QRect(x, y, width, height), false);
    } else {
        RefreshRect(x, y, width, height, true);
    }
}

MapCanvas::Surface MapCanvas::Buffer()
{
    if (RequiresBuffering()) {
        std::unique_lock lock(m_bufferMutex);
        if (mBuffer.isNull()) {
            NewBuffer();
        }
        if (!mBuffer.isNull()) {
            return Surface(&mBuffer, std::move(lock));
        }
    }
    return Surface(this, {});
}

MapCanvas::Surface MapCanvas::Mask()
{
    if (!RequiresBuffering()) {
        return {};
    }
    std::unique_lock lock(m_bufferMutex);
    if (mBuffer.isNull()) {
        return {};
    }
    if (mMask.isNull()) {
        mMask = m_makePicture(mBuffer.size(), QImage::Format_RGB32);
        if (mMask.isNull()) {
            return {};
        }
        mMask.fill(Qt::black);
    }
    return Surface(&mMask, std::move(lock));
}

void MapCanvas::SetPictureMaker(PictureMaker maker)
{
    std::lock_guard lock(m_bufferMutex);
    m_makePicture = std::move(maker);
}

QImage MapCanvas::BufferImage() const
{
    std::lock_guard lock(m_bufferMutex);
    return mBuffer.copy();
}

void MapCanvas::NewBuffer()
{
    // The size as the user-interface thread knows it, also for a buffer made on another one.
    if (QThread::currentThread() == thread()) {
        m_bufferSize = size();
    }
    mMask = QImage();
    if (m_bufferSize.isEmpty()) {
        // A control without an area has nothing to buffer, nor to show.
        mBuffer = QImage();
        return;
    }
    bool made = false;
    try {
        mBuffer = m_makePicture(m_bufferSize, QImage::Format_RGB32);
        if (mBuffer.isNull()) {
            mBuffer = m_makePicture(m_bufferSize, QImage::Format_RGB16);
        }
        if (mBuffer.isNull()) {
            throw std::runtime_error("Not enough memory for double buffer!");
        }
        mBuffer.fill(Qt::black);
        made = true;
    } catch (...) {
        // Out of memory the map goes on painting straight onto the screen, unannounced.
    }
    if (!made) {
        mBuffer = QImage();
        isBuffered = false;
        Refresh(true);
    }
}

bool MapCanvas::PaintNewBuffer()
{
    std::lock_guard lock(m_bufferMutex);
    NewBuffer();
    if (mBuffer.isNull()) {
        return false;
    }
    QPainter g(&mBuffer);
    Paint(g);
    return true;
}

// --- State ----------------------------------------------------------------------------------------------

void MapCanvas::SetStake(int32_t x, int32_t y)
{
    m_nStakeX = x;
    m_nStakeY = y;
}

void MapCanvas::SetDisplayWaypoints(bool on)
{
    m_bDisplayWaypoints = on;
    m_map.Ground().MapDirty(true);
}

void MapCanvas::SetDisplayUnitnames(bool on)
{
    m_bDisplayUnitnames = on;
    m_map.Ground().MapDirty(true);
}

void MapCanvas::SetDisplaySubordinateUnits(bool on)
{
    m_bDisplaySubordinates = on;
    m_map.Ground().MapDirty(true);
}

// --- Drawing --------------------------------------------------------------------------------------------

void MapCanvas::Paint(QPainter& g)
{
    ++NumTimesDrawn;
    BattleLock battle(m_map.BattleMutex());
    DrawMapPicture(g);
    DrawAllUnits(g);
    DrawAllUnitsWaypoints(g);
    DrawAllUnitsAimpoints(g);
    DrawAllUnitsSubordinates(g);
    // The feedback of a gesture being dragged lies over everything.
    if (m_bFeedbackShown) {
        g.drawImage(QPoint(0, 0), m_feedback);
    }
}

void MapCanvas::DrawMapPicture(QPainter& g)
{
    const QImage& picture = m_map.Ground().MapPicture();
    if (picture.isNull()) {
        // The battlefield without its picture: an even ground rather than what was there before.
        g.fillRect(rect(), palette().window());
        return;
    }
    if (picture.size() == size()) {
        g.drawImage(QPoint(0, 0), picture);
        return;
    }
    // Stretching the large picture costs more than the rest of a paint: it is done once per
    // size of the control.
    if (m_scaledMap.size() != size() || m_scaledMapKey != picture.cacheKey()) {
        m_scaledMap = picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        m_scaledMapKey = picture.cacheKey();
    }
    g.drawImage(QPoint(0, 0), m_scaledMap);
}

void MapCanvas::DrawAllUnits(QPainter& g)
{
    const QImage death = m_files->LoadPictureWithMask(QStringLiteral("death.bmp"), QStringLiteral("death_mask.bmp"));
    for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(i);
        if (!unit || !unit->IsVisible()) {
            continue;
        }
        g.drawImage(Corner(View(), *unit), unit->GamePicture(IsSelected(*unit)));
        if (DisplayUnitnames()) {
            DrawUnitname(g, *unit);
        }
        if (unit->Present() == 0 && !death.isNull()) {
            g.drawImage(Corner(View(), *unit) + QPoint(1, 1), death);
        }
    }
}

void MapCanvas::DrawUnitname(QPainter& g, const clsUnitObject& unit)
{
    // The label stands centred over the unit's centre with its baseline on the top of the
    // picture: black over a white copy one pixel right and down.
    m_unitNames.Draw(g, unit.CommanderName(), View().XZoomed(unit), View().Top(unit));
}

void MapCanvas::DrawAllUnitsWaypoints(QPainter& g)
{
    if (!m_bDisplayWaypoints) {
        return;
    }
    for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(i);
        if (!unit || !unit->IsVisible()) {
            continue;
        }
        for (int32_t j = 0; j <= unit->WaypointCount(); ++j) {
            const modGIS::Waypoint leg = unit->Waypoint(j);
            const QPoint destination = View().ToPixel(leg.Destination);
            if (j == 0) {
                // The first leg runs from where the unit stands now.
                SetPen(g, Orange);
                g.drawLine(Centre(View(), *unit), destination);
            } else {
                SetPen(g, Yellow);
                g.drawLine(View().ToPixel(leg.Origin), destination);
            }
        }
    }
}

void MapCanvas::DrawAllUnitsAimpoints(QPainter& g)
{
    if (!m_bDisplayAimpoints) {
        return;
    }
    for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(i);
        if (!unit || !unit->IsVisible() || !unit->AimPointSet()) {
            continue;
        }
        const QPoint aim = View().ToPixel(unit->AimPoint());
        SetPen(g, Green, 2);
        DrawOval(g, View().Left(*unit), View().Top(*unit), CircleSize, CircleSize);
        SetPen(g, Yellow);
        g.drawLine(Centre(View(), *unit), aim);
        SetPen(g, Green);
        DrawOval(g, aim.x() - CircleSize / 2, aim.y() - CircleSize / 2, CircleSize, CircleSize);
    }
}

void MapCanvas::DrawAllUnitsSubordinates(QPainter& g)
{
    if (!m_bDisplaySubordinates) {
        return;
    }
    for (int32_t i = 0; i <= m_map.Roster().UnitObjectCount(); ++i) {
        const std::shared_ptr<clsUnitObject> headquarters = m_map.Roster().UnitObject(i);
        if (!headquarters || !headquarters->IsVisible() || !IsSelected(*headquarters) ||
            headquarters->Type() != UnitType::Headquarters) {
            continue;
        }
        // Every unit directly under the headquarters, shown or not.
        for (int32_t j = 0; j <= m_map.Roster().UnitObjectCount(); ++j) {
            const std::shared_ptr<clsUnitObject> unit = m_map.Roster().UnitObject(j);
            if (unit && unit->ParentUnitID() == headquarters->ID()) {
                SetPen(g, Green, 2);
                DrawOval(g, View().Left(*unit), View().Top(*unit), CircleSize, CircleSize);
            }
        }
    }
}

void MapCanvas::DrawLatLon(QPainter& g, const QString& text)
{
    SetPen(g, White);
    g.drawText(QRect(20, 10, 500, height()), Qt::TextWordWrap, text);
}

void MapCanvas::DrawMessage(QPainter& g, const QString& text)
{
    SetPen(g, White);
    g.drawText(QRect(520, 10, 500, height()), Qt::TextWordWrap, text);
}

// --- Events ---------------------------------------------------------------------------------------------

void MapCanvas::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    const QRegion erase = m_eraseRegion.intersected(event->region());
    m_eraseRegion -= event->region();
    m_pendingRepaint = QRect();
    m_pendingRepaints = 0;
    CatchAndLog([&] {
        if (!RequiresBuffering() || !PaintThroughBuffer(g, erase)) {
            Paint(g);
        }
    });
}

bool MapCanvas::PaintThroughBuffer(QPainter& g, const QRegion& erase)
{
    std::lock_guard lock(m_bufferMutex);
    if (mBuffer.size() != size()) {
        NewBuffer();
        if (mBuffer.isNull()) {
            // Buffering has just gone off: this paint too goes straight onto the screen.
            return false;
        }
        QPainter into(&mBuffer);
        Paint(into);
    }
    if (mMask.isNull()) {
        g.drawImage(QPoint(0, 0), mBuffer);
        return true;
    }
    // Where the mask hides the buffer the screen stays as it was, or cleared where asked.
    for (const QRect& area : erase) {
        g.fillRect(area, palette().window());
    }
    g.drawImage(QPoint(0, 0), ApplyMask(mBuffer, mMask));
    return true;
}

void MapCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    {
        std::lock_guard lock(m_bufferMutex);
        m_bufferSize = event->size();
    }
    // Only the view follows the control's size (View); the battle keeps its own frame.
    CatchAndLog([this] { RepaintMap(); });
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_bContextualClick = event->button() == Qt::RightButton;
    m_bShiftAtPress = event->modifiers().testFlag(Qt::ShiftModifier);
    SetStake(at.x(), at.y());
    m_bFollowingPress = false;
    if (MouseDown) {
        CatchAndLog([&] { m_bFollowingPress = MouseDown(at.x(), at.y()); });
    }
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bFollowingPress && MouseDrag) {
        const QPoint at = event->position().toPoint();
        CatchAndLog([&] { MouseDrag(at.x(), at.y()); });
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_bFollowingPress) {
        m_bFollowingPress = false;
        if (MouseUp) {
            const QPoint at = event->position().toPoint();
            CatchAndLog([&] { MouseUp(at.x(), at.y()); });
        }
    }
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (DoubleClick) {
        const QPoint at = event->position().toPoint();
        CatchAndLog([&] { DoubleClick(at.x(), at.y()); });
    }
}
