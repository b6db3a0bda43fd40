// The map control's own state and events: the display options and the dirty flag, the stake and
// the previous drag position, the owner's mouse handlers, and its repaints, straight onto the
// screen and through its buffer, asked for on this thread or another.
#include "engine/Battlefield.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QTest>
#include <atomic>
#include <memory>
#include <set>
#include <thread>

namespace {

TEST(MapCanvas, DisplayOptionsStartOffAndAllButAimPointsMarkTheMapDirty)
{
    // The maps in these tests are built without pictures.
    const auto files = std::make_shared<GameFiles>(); // without pictures
    Battlefield map(files);
    MapCanvas canvas(map, files);
    // Each option gives a getter, a setter and whether turning it on and off again leaves the
    // ground marked dirty.
    struct Option {
        const char* name;
        std::function<bool()> get;
        std::function<void(bool)> set;
        bool marksDirty;
    };
    const std::vector<Option> options = {
        {"waypoints", [&] { return canvas.DisplayWaypoints(); }, [&](bool on) { canvas.SetDisplayWaypoints(on); }, true},
        {"names", [&] { return canvas.DisplayUnitnames(); }, [&](bool on) { canvas.SetDisplayUnitnames(on); }, true},
        {"aim points", [&] { return canvas.DisplayAimpoints(); }, [&](bool on) { canvas.SetDisplayAimpoints(on); }, false},
        {"subordinates", [&] { return canvas.DisplaySubordinateUnits(); },
         [&](bool on) { canvas.SetDisplaySubordinateUnits(on); }, true},
    };
    for (const Option& option : options) {
        SCOPED_TRACE(option.name);
        EXPECT_FALSE(option.get());
        // The flag is cleared before each option so that only that option's toggles can set it.
        map.Ground().MapDirty(false);
        option.set(!option.get());
        EXPECT_TRUE(option.get());
        option.set(!option.get());
        EXPECT_FALSE(option.get()) << "toggled twice: as it was";
        // Of these four, aim points are the only option that leaves the ground clean after two
        // toggles.
        EXPECT_EQ(map.Ground().IsDirty(), option.marksDirty);
    }
    // The control starts with no game message.
    EXPECT_TRUE(canvas.GameMessage().empty());
}

TEST(MapCanvas, APressSetsTheStakeAndTheOwnerDecidesWhetherTheGestureFollows)
{
    const auto files = std::make_shared<GameFiles>(); // without pictures
    Battlefield map(files);
    MapCanvas canvas(map, files);
    canvas.resize(575, 575);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));

    // The previous drag position starts at (0, 0), and PreviousMouseEqual holds only when both
    // coordinates match.
    EXPECT_TRUE(canvas.PreviousMouseEqual(0, 0));
    canvas.SetPreviousMouseX(5);
    canvas.SetPreviousMouseY(6);
    EXPECT_TRUE(canvas.PreviousMouseEqual(5, 6));
    EXPECT_FALSE(canvas.PreviousMouseEqual(5, 7));
    EXPECT_FALSE(canvas.PreviousMouseEqual(4, 6));

    std::vector<std::string> events;
    // The handlers record strings, so the order and the coordinates of drag and release are
    // checked at once.
    canvas.MouseDrag = [&](int x, int y) { events.push_back("drag " + std::to_string(x) + "," + std::to_string(y)); };
    canvas.MouseUp = [&](int x, int y) { events.push_back("up " + std::to_string(x) + "," + std::to_string(y)); };

    // No press handler: the stake moves, the rest of the gesture is not followed.
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseMove(&canvas, QPoint(35, 45));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(35, 45));
    // The stake takes the press position, (30, 40), not the release position.
    EXPECT_EQ(canvas.StakeX(), 30);
    EXPECT_EQ(canvas.StakeY(), 40);
    EXPECT_TRUE(events.empty());

    std::vector<std::pair<int, int>> presses;
    // The gesture is run once with the owner declining it and once accepting it. A press handler
    // that returns true gets the drag and the release; one that returns false gets neither.
    for (const bool follow : {false, true}) {
        events.clear();
        presses.clear();
        canvas.MouseDown = [&](int x, int y) {
            presses.emplace_back(x, y);
            EXPECT_EQ(canvas.StakeX(), x) << "the stake is set before the owner sees the press";
            return follow;
        };
        QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(100, 120));
        QTest::mouseMove(&canvas, QPoint(110, 130));
        QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(110, 130));
        ASSERT_EQ(presses.size(), 1u);
        // A left-button press is not a contextual click.
        EXPECT_FALSE(canvas.IsContextualClick());
        if (follow) {
            EXPECT_EQ(events, (std::vector<std::string>{"drag 110,130", "up 110,130"}));
        } else {
            EXPECT_TRUE(events.empty());
        }
    }

    // A contextual click moves the stake too.
    canvas.MouseDown = nullptr;
    // A right-button press is contextual and, with no press handler, still moves the stake, here
    // to (7, 8).
    QTest::mousePress(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
    EXPECT_TRUE(canvas.IsContextualClick());
    EXPECT_EQ(canvas.StakeX(), 7);
    QTest::mouseRelease(&canvas, Qt::RightButton, Qt::NoModifier, QPoint(7, 8));
}

TEST(MapCanvas, AnErrorInTheOwnersHandlerStaysInsideTheHandler)
{
    const auto files = std::make_shared<GameFiles>(); // without pictures
    Battlefield map(files);
    MapCanvas canvas(map, files);
    canvas.resize(100, 100);
    canvas.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
    // The handler throws on the press. The test carries on only if the exception does not leave
    // the control's event handling, and the stake, set before the handler runs, stays at (10, 10).
    canvas.MouseDown = [](int, int) -> bool { throw std::runtime_error("a fault in a command"); };
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(canvas.StakeX(), 10);
}

// --- Repaints ------------------------------------------------------------------------------------------

const QColor kRed(255, 0, 0);

// One repaint as reported through RepaintRequested: its area and whether the background is erased
// first; defaulted == lets vectors of them be compared.
struct Repaint {
    QRect area;
    bool erase;
    bool operator==(const Repaint&) const = default;
};

// Lets googletest print a Repaint in failure messages as x, y, width and height, marked when
// erasing.
void PrintTo(const Repaint& r, std::ostream* out)
{
    *out << "(" << r.area.x() << ", " << r.area.y() << ", " << r.area.width() << ", " << r.area.height()
         << (r.erase ? ", erasing)" : ")");
}

// The areas of the paint events the map receives.
class PaintEvents : public QObject {
public:
    std::vector<QRegion> regions;

protected:
    // Records the region of every paint event and returns false, so the map still receives the
    // event and paints.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        }
        return false;
    }
};

// A shown map of 200 by 150 pixels that records the repaints it asks of Qt, the paint events it
// gets and the pictures it asks for; a picture of a format in noMemory cannot be made.
class MapRepaintTest : public testing::Test {
protected:
    // The window colour becomes the ground colour that an unpictured map shows. The first paints
    // are processed before the hooks are set, so every record starts empty.
    void SetUp() override
    {
        QPalette colours = canvas.palette();
        colours.setColor(QPalette::Window, testsupport::kMapGround);
        canvas.setPalette(colours);
        canvas.resize(200, 150);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        QApplication::processEvents();
        // Each buffer the canvas asks for is recorded by format; a format listed in noMemory gets
        // a null image.
        canvas.SetPictureMaker([this](QSize size, QImage::Format format) {
            asked.push_back(format);
            return noMemory.count(format) != 0 ? QImage() : QImage(size, format);
        });
        canvas.RepaintRequested = [this](const QRect& area, bool erase) { requested.push_back({area, erase}); };
        canvas.installEventFilter(&paints);
    }
    // Clears all three records between cases, so each case sees only what its own call caused.
    void Forget()
    {
        asked.clear();
        requested.clear();
        paints.regions.clear();
    }
    QColor Shown(const QImage& image, int x, int y) const { return QColor(image.pixel(x, y)); }

    const std::shared_ptr<GameFiles> files = std::make_shared<GameFiles>(); // without pictures
    Battlefield map{files};
    MapCanvas canvas{map, files};
    const QRect whole{0, 0, 200, 150};
    std::set<QImage::Format> noMemory;
    std::vector<QImage::Format> asked;
    std::vector<Repaint> requested;
    PaintEvents paints;
};

// A call, the single repaint it must ask for, and how many times the map must be drawn before
// events run.
struct RepaintCase {
    const char* name;
    std::function<void(MapCanvas&)> call;
    Repaint expected;
    int32_t paintsNow = 0; // map paints before the events are processed
};

TEST_F(MapRepaintTest, DirectEveryRequestIsOneRepaintOfExactlyItsArea)
{
    // A direct map needs no buffering and has no mask, and its drawing surface is the control
    // itself.
    EXPECT_FALSE(canvas.RequiresBuffering());
    EXPECT_FALSE(canvas.Mask());
    EXPECT_EQ(canvas.Buffer().Device(), &canvas) << "the control's own surface";
    const RepaintCase cases[] = {
        {"Refresh(false)", [](MapCanvas& c) { c.Refresh(false); }, {whole, false}},
        {"Refresh(true)", [](MapCanvas& c) { c.Refresh(true); }, {whole, true}},
        {"RefreshRect", [](MapCanvas& c) { c.RefreshRect(10, 20, 30, 40, false); }, {{10, 20, 30, 40}, false}},
        {"RefreshRect erasing", [](MapCanvas& c) { c.RefreshRect(7, 0, 1, 150, true); }, {{7, 0, 1, 150}, true}},
        {"BufferToScreen", [](MapCanvas& c) { c.BufferToScreen(); }, {whole, true}},
        {"BufferToScreenRect", [](MapCanvas& c) { c.BufferToScreenRect(190, 135, 10, 15); }, {{190, 135, 10, 15}, true}},
        {"RepaintMap", [](MapCanvas& c) { c.RepaintMap(); }, {whole, true}},
    };
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        const int32_t before = canvas.NumTimesDrawn;
        c.call(canvas);
        // Each call asks exactly one repaint of its area; on a direct map BufferToScreen,
        // BufferToScreenRect and RepaintMap all erase.
        EXPECT_EQ(requested, std::vector{c.expected});
        EXPECT_EQ(canvas.NumTimesDrawn, before) << "only asked for";
        QApplication::processEvents();
        EXPECT_EQ(paints.regions, std::vector{QRegion(c.expected.area)});
        // Nothing is drawn until events are processed; then one paint event of exactly the area
        // draws the map once.
        EXPECT_EQ(canvas.NumTimesDrawn, before + 1);
    }
    // A direct map never asks the maker for a picture.
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(canvas.BufferImage().isNull()) << "no buffer is made";
}

TEST_F(MapRepaintTest, ManySmallRepaintsBeforeAPaintAreJoinedOnADirectMapOnly)
{
    // Forty small areas, as the smoke of a busy moment asks for: each is asked for as it is.
    std::vector<Repaint> areas;
    QRect around;
    QRegion pieces;
    for (int i = 0; i < 40; ++i) {
        // The areas are 6 by 5 at (37i mod 190, 23i mod 140), so all forty lie within the 200 by
        // 150 control.
        const QRect area((i * 37) % 190, (i * 23) % 140, 6, 5);
        areas.push_back({area, true});
        around |= area;
        pieces += area;
    }
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "direct");
        canvas.SetBuffered(buffered);
        // A full refresh and an event pass come first, so the records hold only the small
        // requests.
        canvas.Refresh(false);
        QApplication::processEvents();
        Forget();
        for (const Repaint& r : areas) {
            canvas.BufferToScreenRect(r.area.x(), r.area.y(), r.area.width(), r.area.height());
        }
        std::vector<Repaint> expected = areas;
        for (Repaint& r : expected) {
            // Each request goes out unchanged: erasing on a direct map and not erasing on a
            // buffered one.
            r.erase = !buffered;
        }
        EXPECT_EQ(requested, expected);
        QApplication::processEvents();
        // A direct map paints the rectangle around them in one piece; a buffered one copies
        // exactly the areas, since its buffer may be newer than the screen elsewhere.
        ASSERT_EQ(paints.regions.size(), 1u);
        EXPECT_EQ(paints.regions[0], buffered ? pieces : QRegion(around));

        // After the paint, one small repaint is again exactly its area.
        Forget();
        // A single area after the joined paint must not be widened by the forty before it.
        canvas.BufferToScreenRect(3, 4, 5, 6);
        QApplication::processEvents();
        EXPECT_EQ(paints.regions, std::vector{QRegion(3, 4, 5, 6)});
    }
}

TEST_F(MapRepaintTest, BufferedTheMapIsPaintedIntoANewBufferWhichThePaintEventCopies)
{
    canvas.SetBuffered(true);
    EXPECT_TRUE(canvas.RequiresBuffering());
    EXPECT_FALSE(canvas.Mask()) << "no buffer yet";
    // paintsNow is 1 where the call draws the whole map into a new buffer at once, and 0 where it
    // only shows the buffer. When buffered, RepaintMap does not erase.
    const RepaintCase cases[] = {
        {"Refresh(false)", [](MapCanvas& c) { c.Refresh(false); }, {whole, false}, 1},
        {"Refresh(true)", [](MapCanvas& c) { c.Refresh(true); }, {whole, true}, 1},
        {"RefreshRect", [](MapCanvas& c) { c.RefreshRect(10, 20, 30, 40, false); }, {{10, 20, 30, 40}, false}, 1},
        {"RefreshRect erasing", [](MapCanvas& c) { c.RefreshRect(7, 0, 1, 150, true); }, {{7, 0, 1, 150}, true}, 1},
        {"RepaintMap", [](MapCanvas& c) { c.RepaintMap(); }, {whole, false}, 1},
        {"BufferToScreen", [](MapCanvas& c) { c.BufferToScreen(); }, {whole, false}, 0},
        {"BufferToScreenRect", [](MapCanvas& c) { c.BufferToScreenRect(190, 135, 10, 15); }, {{190, 135, 10, 15}, false}, 0},
    };
    for (const RepaintCase& c : cases) {
        SCOPED_TRACE(c.name);
        Forget();
        const int32_t before = canvas.NumTimesDrawn;
        c.call(canvas);
        EXPECT_EQ(canvas.NumTimesDrawn, before + c.paintsNow) << "the whole map, into the buffer, at once";
        // Exactly one RGB32 picture is asked for on each drawing of the map, and none when the
        // buffer is only shown.
        EXPECT_EQ(asked, c.paintsNow == 1 ? std::vector{QImage::Format_RGB32} : std::vector<QImage::Format>{})
            << "a new buffer for each paint of the map";
        EXPECT_EQ(requested, std::vector{c.expected});
        QApplication::processEvents();
        EXPECT_EQ(paints.regions, std::vector{QRegion(c.expected.area)});
        EXPECT_EQ(canvas.NumTimesDrawn, before + c.paintsNow) << "the paint event only copies the buffer";
    }
    // The last buffer matches the control's size, is 32 bits deep and holds the painted ground.
    const QImage buffer = canvas.BufferImage();
    EXPECT_EQ(buffer.size(), canvas.size());
    EXPECT_EQ(buffer.depth(), 32);
    EXPECT_EQ(Shown(buffer, 100, 75), testsupport::kMapGround);
}

TEST_F(MapRepaintTest, BufferedAPaintEventPaintsANewBufferOnlyWhenItHasNoneOfItsSize)
{
    canvas.SetBuffered(true);
    const int32_t before = canvas.NumTimesDrawn;
    // grab sends a paint event; with no buffer yet, that event makes one and draws the map into
    // it.
    EXPECT_EQ(Shown(canvas.grab().toImage(), 5, 5), testsupport::kMapGround);
    EXPECT_EQ(canvas.NumTimesDrawn, before + 1) << "no buffer yet: one is made and painted";
    EXPECT_EQ(canvas.BufferImage().size(), QSize(200, 150));

    {
        // Red is painted into the buffer's upper-left 50 by 50 through a Surface held only inside
        // this scope.
        const MapCanvas::Surface surface = canvas.Buffer();
        QPainter(surface.Device()).fillRect(0, 0, 50, 50, kRed);
    }
    QImage shown = canvas.grab().toImage();
    EXPECT_EQ(canvas.NumTimesDrawn, before + 1);
    EXPECT_EQ(Shown(shown, 5, 5), kRed) << "the buffer is copied as it is";
    EXPECT_EQ(Shown(shown, 100, 100), testsupport::kMapGround);

    // A buffer of another size than the control is painted anew before it is copied.
    canvas.SetBuffered(false);
    // After the resize the old buffer no longer matches. The grab that follows must draw once,
    // leaving a 240 by 160 buffer that covers even the new corner at (235, 155).
    canvas.resize(240, 160);
    canvas.SetBuffered(true);
    const int32_t resized = canvas.NumTimesDrawn;
    shown = canvas.grab().toImage();
    EXPECT_EQ(canvas.NumTimesDrawn, resized + 1);
    EXPECT_EQ(canvas.BufferImage().size(), QSize(240, 160));
    EXPECT_EQ(Shown(shown, 5, 5), testsupport::kMapGround);
    EXPECT_EQ(Shown(shown, 235, 155), testsupport::kMapGround);
}

TEST_F(MapRepaintTest, WithoutMemoryForABufferTheMapPaintsStraightOntoTheScreenFromThenOn)
{
    // Without 32 bits, 16.
    noMemory = {QImage::Format_RGB32};
    // With RGB32 refused, the maker is asked again for RGB16, and buffering goes on with a 16-bit
    // buffer.
    canvas.SetBuffered(true);
    canvas.Refresh(false);
    EXPECT_EQ(asked, (std::vector{QImage::Format_RGB32, QImage::Format_RGB16}));
    EXPECT_EQ(canvas.BufferImage().depth(), 16);
    EXPECT_TRUE(canvas.RequiresBuffering());

    // Refusing both formats makes every call below give up buffering.
    noMemory = {QImage::Format_RGB32, QImage::Format_RGB16};
    const struct {
        const char* name;
        std::function<void()> call;
        int32_t paints; // the one paint event paints the map straight onto the screen
    } cases[] = {
        {"Refresh(false)", [&] { canvas.Refresh(false); }, 0},
        {"Refresh(true)", [&] { canvas.Refresh(true); }, 0},
        {"RefreshRect", [&] { canvas.RefreshRect(10, 20, 30, 40, false); }, 0},
        {"RefreshRect erasing", [&] { canvas.RefreshRect(10, 20, 30, 40, true); }, 0},
        {"Buffer", [&] { EXPECT_EQ(canvas.Buffer().Device(), &canvas); }, 0},
        {"a paint event", [&] { EXPECT_EQ(Shown(canvas.grab().toImage(), 5, 5), testsupport::kMapGround); }, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Buffering is switched on again before each case, so each case tries both formats anew.
        // Each must then turn buffering off, drop the buffer and ask one full erasing repaint.
        canvas.SetBuffered(true);
        Forget();
        const int32_t before = canvas.NumTimesDrawn;
        // Failing to get memory must not surface as an exception from any of these calls.
        EXPECT_NO_THROW(c.call());
        EXPECT_FALSE(canvas.RequiresBuffering());
        EXPECT_EQ(asked, (std::vector{QImage::Format_RGB32, QImage::Format_RGB16}));
        EXPECT_EQ(requested, (std::vector<Repaint>{{whole, true}})) << "one full repaint, erasing";
        EXPECT_EQ(canvas.NumTimesDrawn, before + c.paints);
        EXPECT_TRUE(canvas.BufferImage().isNull());
    }
}

TEST_F(MapRepaintTest, TheBuffersMaskHidesItWhereItIsWhite)
{
    canvas.SetBuffered(true);
    // A new buffer, and the whole control to be erased before it is copied.
    canvas.Refresh(true);
    {
        const MapCanvas::Surface surface = canvas.Buffer();
        QPainter(surface.Device()).fillRect(whole, kRed);
    }
    {
        // The mask is a picture of the control's size, and a new one is all black, which shows the
        // whole buffer.
        const MapCanvas::Surface mask = canvas.Mask();
        ASSERT_TRUE(mask);
        const auto* picture = static_cast<const QImage*>(mask.Device());
        EXPECT_EQ(picture->size(), whole.size());
        EXPECT_EQ(QColor(picture->pixel(150, 50)), QColor(Qt::black)) << "a new mask shows the whole buffer";
        // Whitening the left half hides the buffer there.
        QPainter(mask.Device()).fillRect(0, 0, 100, 150, Qt::white);
    }
    const QImage shown = canvas.grab().toImage();
    // Where the mask hides the buffer, the ground from the erase asked by Refresh(true) shows
    // through.
    EXPECT_EQ(Shown(shown, 50, 50), testsupport::kMapGround) << "hidden: erased";
    EXPECT_EQ(Shown(shown, 150, 50), kRed);

    // Refresh(false) makes a new buffer, and its mask starts all black again.
    canvas.Refresh(false);
    const MapCanvas::Surface mask = canvas.Mask();
    EXPECT_EQ(QColor(static_cast<const QImage*>(mask.Device())->pixel(50, 50)), QColor(Qt::black))
        << "a new buffer comes without a mask";
}

TEST(MapCanvas, ARepaintAskedFromAnotherThreadPaintsOnTheUserInterfaceThread)
{
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "direct");
        const auto files = std::make_shared<GameFiles>(); // without pictures
        Battlefield map(files);
        MapCanvas canvas(map, files);
        canvas.SetBuffered(buffered);
        canvas.resize(200, 200);
        canvas.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&canvas));
        QApplication::processEvents();
        const int32_t before = canvas.NumTimesDrawn;

        // The three requests come from a plain thread that is joined before the checks, so all of
        // them have been made.
        std::thread gameThread([&] {
            canvas.Refresh(true);
            canvas.RefreshRect(10, 10, 30, 30, false);
            canvas.BufferToScreenRect(10, 10, 30, 30);
        });
        gameThread.join();
        EXPECT_EQ(canvas.NumTimesDrawn, before) << "nothing is painted on the calling thread";
        // The drawing must happen on this thread, through the event loop that qWaitFor runs,
        // within five seconds.
        EXPECT_TRUE(QTest::qWaitFor([&] { return canvas.NumTimesDrawn > before; }, 5000));
    }
}

TEST_F(MapRepaintTest, AnotherThreadMayPaintTheBufferWhileTheMapMakesNewOnes)
{
    canvas.SetBuffered(true);
    canvas.Refresh(false);
    std::atomic<bool> done = false;
    // One thread fills the buffer through a Surface a thousand times, each Surface living for a
    // single fill, while this thread keeps making new buffers and grabbing.
    std::thread painter([&] {
        for (int i = 0; i < 1000; ++i) {
            const MapCanvas::Surface surface = canvas.Buffer();
            QPainter(surface.Device()).fillRect(0, 0, 20, 20, kRed);
        }
        done = true;
    });
    while (!done) {
        canvas.Refresh(false);
        canvas.grab();
    }
    painter.join();
    {
        // Once both threads are done, a last fill through a Surface must reach the screen in the
        // next grab.
        const MapCanvas::Surface surface = canvas.Buffer();
        QPainter(surface.Device()).fillRect(0, 0, 20, 20, kRed);
    }
    EXPECT_EQ(Shown(canvas.grab().toImage(), 5, 5), kRed);
}

} // namespace
