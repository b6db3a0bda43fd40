// Explosions and gun smoke over the map: three frames 100 ms apart at one shaken corner, drawn
// over one another through their masks, the repaints they ask for, missing pictures, and the
// effects' layer over the map. Frames are pictures of our own in a temporary resources folder;
// the clock is moved by hand and the shake comes from a script.
#include "EffectsFakes.h"

#include "engine/Battlefield.h"
#include "mapview/Animations.h"
#include "mapview/BattleEffects.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <set>

using namespace effectstest;

namespace {

const QColor kFrameColour[] = {QColor(255, 0, 0), QColor(0, 255, 0), QColor(0, 0, 255)};
constexpr int kWidth = 11; // odd, so the centring has a half pixel to drop
constexpr int kHeight = 7;

// Each test gets its own temporary folder with a resources subfolder and a GameFiles rooted there.
// It also gets a clock moved by hand, a scripted random source and an Animations object whose
// repaint callback only records the rectangles it is given.
class AnimationTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // WriteFrames saves through ResourcePath, so this folder must exist before any picture is
        // written, or every save assertion fails.
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("resources")));
    }

    // Frames of one colour each; the third frame's mask leaves its left half transparent.
    void WriteFrames(const QString& stem, std::initializer_list<int> frames = {1, 2, 3})
    {
        // Each frame becomes two files, the stem and number with .bmp and with _mask.bmp. kWidth /
        // 2 is 5, so frame 3's white strip covers columns 0 to 4 and column 5 onward stays black;
        // the expectations read black as opaque.
        for (const int frame : frames) {
            const QString name = m_files->ResourcePath(stem + QString::number(frame));
            QImage picture(kWidth, kHeight, QImage::Format_RGB32);
            picture.fill(kFrameColour[frame - 1]);
            ASSERT_TRUE(picture.save(name + QStringLiteral(".bmp")));
            QImage mask(kWidth, kHeight, QImage::Format_RGB32);
            mask.fill(Qt::black);
            if (frame == 3) {
                QPainter(&mask).fillRect(0, 0, kWidth / 2, kHeight, Qt::white);
            }
            ASSERT_TRUE(mask.save(name + QStringLiteral("_mask.bmp")));
        }
    }

    // Paints onto a 100 by 80 image filled with the ground colour, so any pixel no animation
    // covers keeps that colour.
    QImage Render() const
    {
        QImage image(100, 80, QImage::Format_RGB32);
        image.fill(testsupport::kMapGround);
        QPainter g(&image);
        animations.Paint(g);
        return image;
    }

    // Members are built in declaration order: the folder exists before GameFiles takes its path,
    // and the clock exists before its Clock function is handed to the Animations object.
    QTemporaryDir m_dir;
    std::shared_ptr<GameFiles> m_files = std::make_shared<GameFiles>(m_dir.path());
    FakeClock clock;
    std::vector<QRect> repainted;
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    Animations animations{m_files, [this](const QRect& area) { repainted.push_back(area); }, clock.Clock(),
                          random};
};

TEST_F(AnimationTest, ThreeFramesAHundredMillisecondsApartAtOneShakenCorner)
{
    WriteFrames(QStringLiteral("explosion"));
    random->Add({-5, 3});
    // Starting draws the shake at once, two draws each from -5 to 5; the first answer moves the
    // corner's x and the second its y, as the area below shows.
    ASSERT_TRUE(animations.StartExplosionThread(50, 40));
    EXPECT_EQ(random->asked, (std::vector<std::pair<int32_t, int32_t>>{{-5, 5}, {-5, 5}}));
    // 50 - 5.5 and 40 - 3.5 drop their halves, then the shake.
    const QRect area(QPoint(44 - 5, 36 + 3), QSize(kWidth, kHeight));
    // The samples sit one pixel inside opposite corners. Left is (40, 40), column 1 of the frame,
    // under the third mask's white strip; right is (48, 44), column 9, under its black part.
    const QPoint left = area.topLeft() + QPoint(1, 1);
    const QPoint right = area.bottomRight() - QPoint(1, 1);

    // Each step gives a time since the start, the colours expected at the two samples and the
    // repaints asked so far. There is one repaint at the start, one for each new frame at 100 and
    // 200 ms, and one when the animation ends at 300 ms.
    const struct {
        int64_t at;
        QColor left;
        QColor right;
        size_t repaints;
    } steps[] = {
        {0, kFrameColour[0], kFrameColour[0], 1},
        {99, kFrameColour[0], kFrameColour[0], 1},
        {100, kFrameColour[1], kFrameColour[1], 2},
        {200, kFrameColour[1], kFrameColour[2], 3}, // the second frame shows through the third's mask
        {299, kFrameColour[1], kFrameColour[2], 3},
        {300, testsupport::kMapGround, testsupport::kMapGround, 4},
    };
    // Times are taken from the clock's value at the start, 1000 in FakeClock, not from zero.
    const int64_t start = clock.now;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.at);
        clock.now = start + step.at;
        animations.Advance();
        const QImage image = Render();
        EXPECT_EQ(QColor(image.pixel(left)), step.left);
        EXPECT_EQ(QColor(image.pixel(right)), step.right);
        // The pixels just outside both corners must stay ground at every step, which pins what is
        // painted to exactly 11 by 7.
        EXPECT_EQ(QColor(image.pixel(area.topLeft() - QPoint(1, 1))), testsupport::kMapGround);
        EXPECT_EQ(QColor(image.pixel(area.bottomRight() + QPoint(1, 1))), testsupport::kMapGround);
        EXPECT_EQ(repainted.size(), step.repaints);
    }
    EXPECT_TRUE(animations.Current().empty());
    // Every repaint asked, including the one at the end, covers the same rectangle the frames
    // occupy.
    for (const QRect& r : repainted) {
        EXPECT_EQ(r, area);
    }
}

TEST_F(AnimationTest, TheCornerIsCentredByTruncationAndMayLieOffTheMap)
{
    WriteFrames(QStringLiteral("gunsmoke"), {1});
    // Each case scripts its own shake. Worked case: 100 - 5.5 = 94.5 truncates to 94, plus 5 gives
    // 99; 80 - 3.5 = 76.5 gives 76, plus 5 gives 81.
    const struct {
        int32_t x, y, dx, dy;
        QPoint corner;
    } cases[] = {
        {50, 40, 0, 0, {44, 36}},
        {2, 1, 0, 0, {-3, -2}}, // -3.5 and -2.5 truncate toward zero
        {0, 0, -5, -5, {-10, -8}},
        {100, 80, 5, 5, {99, 81}},
    };
    for (const auto& c : cases) {
        random->Add({c.dx, c.dy});
        ASSERT_TRUE(animations.StartGunsmokeThread(c.x, c.y));
        EXPECT_EQ(animations.Current().back().corner, c.corner) << c.x << ", " << c.y;
        EXPECT_EQ(animations.Current().back().kind, AnimationKind::Gunsmoke);
    }
    // Only the part inside the map shows.
    const QImage image = Render();
    // (0, 0) is covered by the second case's frame, corner (-3, -2), which reaches x 7 and y 4;
    // the third case's frame ends at y -2 and misses it.
    EXPECT_EQ(QColor(image.pixel(0, 0)), kFrameColour[0]);
    // (99, 79) stays ground: the last frame starts at y 81, below the image, and no other frame
    // reaches that corner.
    EXPECT_EQ(QColor(image.pixel(99, 79)), testsupport::kMapGround);
}

TEST_F(AnimationTest, MissingPictures)
{
    // Without its first frame an animation does not start.
    random->Add({0, 0});
    EXPECT_FALSE(animations.StartExplosionThread(50, 40));
    EXPECT_TRUE(animations.Current().empty());
    EXPECT_TRUE(repainted.empty());
    // Nothing was drawn from the script, so the shake is drawn only once the first frame is found;
    // the scripted {0, 0} stays for the start further down.
    EXPECT_EQ(random->asked.size(), 0u);

    // Without its later frames it shows the first for its whole time. (The picture cache keeps
    // a picture it could not load as missing: forget it, as a new run of the game would.)
    WriteFrames(QStringLiteral("explosion"), {1});
    m_files->ForgetPicture(QStringLiteral("explosion1.bmp"));
    m_files->ForgetPicture(QStringLiteral("explosion1_mask.bmp"));
    ASSERT_TRUE(animations.StartExplosionThread(50, 40));
    // The two steps reach the times of frames 2 and 3, which cannot be loaded, and frame 1 stays
    // at (50, 40), inside the corner (44, 36).
    for (const int64_t step : {100, 100}) {
        clock.now += step;
        animations.Advance();
        EXPECT_EQ(QColor(Render().pixel(50, 40)), kFrameColour[0]);
    }
    // At 300 ms the animation ends just as one with all its frames would.
    clock.now += 100;
    animations.Advance();
    EXPECT_TRUE(animations.Current().empty());
    EXPECT_EQ(repainted.size(), 2u) << "its start and its end";
}

TEST_F(AnimationTest, AnimationsAtTheSamePlaceRunEachOnItsOwn)
{
    WriteFrames(QStringLiteral("gunsmoke"));
    // Both gunsmokes at (50, 40) get no shake and so the same corner, (44, 36); the second starts
    // 50 ms after the first.
    random->Add({0, 0, 0, 0});
    animations.StartGunsmokeThread(50, 40);
    clock.now += 50;
    animations.StartGunsmokeThread(50, 40);
    // At 300 ms from the first start the first ends, while the second, 250 ms old, passes the
    // times of both frame 2 and frame 3 in this one Advance.
    clock.now += 250;
    animations.Advance();
    ASSERT_EQ(animations.Current().size(), 1u);
    EXPECT_EQ(animations.Current().front().framesShown, 3);
    // (52, 40) is column 8 of the frame, under the black part of the third mask, so it shows frame
    // 3's blue.
    EXPECT_EQ(QColor(Render().pixel(52, 40)), kFrameColour[2]) << "the later one is still there";
    // The eight repaints checked below hold only if an Advance that passes several frame times
    // asks one repaint for each, as happens for both animations here.
    clock.now += 50;
    animations.Advance();
    EXPECT_TRUE(animations.Current().empty());
    // Each: its start, two more frames, its end.
    EXPECT_EQ(repainted.size(), 8u);
}

TEST_F(AnimationTest, TheFramesKeptPaintAsTheLoadedPicturesWithTheirMasks)
{
    // Frames of many colours under masks of every grey, so that each pixel is laid over the
    // ones below at its own opacity.
    for (const QString& stem : {QStringLiteral("explosion"), QStringLiteral("gunsmoke")}) {
        for (int frame = 1; frame <= 3; ++frame) {
            const QString name = m_files->ResourcePath(stem + QString::number(frame));
            QImage picture(kWidth, kHeight, QImage::Format_RGB32);
            QImage mask(kWidth, kHeight, QImage::Format_RGB32);
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    picture.setPixel(x, y, qRgb(23 * x + 40 * frame, 31 * y + 7 * frame, 250 - 19 * x));
                    const int grey = (17 * x + 29 * y + 61 * frame) % 256;
                    mask.setPixel(x, y, qRgb(grey, grey, grey));
                }
            }
            ASSERT_TRUE(picture.save(name + QStringLiteral(".bmp")));
            ASSERT_TRUE(mask.save(name + QStringLiteral("_mask.bmp")));
        }
    }
    // Overlapping animations at every stage of their frames.
    for (int i = 0; i < 12; ++i) {
        // The shakes stay within -5 to 5: i % 11 - 5 and (3 * i) % 11 - 5 for i from 0 to 11.
        random->Add({i % 11 - 5, (3 * i) % 11 - 5});
        // Even i start explosions and odd i start gunsmoke, each 40 ms after the last, and each
        // start is followed by an Advance.
        ASSERT_TRUE(animations.Start(i % 2 == 0 ? AnimationKind::Explosion : AnimationKind::Gunsmoke, 20 + 5 * i, 30 + 3 * i));
        clock.now += 40;
        animations.Advance();
    }
    std::set<int> stages;
    for (const Animations::Animation& animation : animations.Current()) {
        stages.insert(animation.framesShown);
    }
    // At the end the clock is 480 ms past the first start. Animations 0 to 4 are past 300 ms and
    // gone; 5 to 7 show three frames, 8 and 9 show two, and 10 and 11 show one.
    ASSERT_EQ(stages, (std::set<int>{1, 2, 3}));
    // The reference takes the animations in the order Current gives them. For each, it draws
    // frames 1 to framesShown, loaded with their masks through the same GameFiles, one over
    // another at the corner; Paint must match it pixel for pixel.
    const auto reference = [&](QImage::Format format) {
        QImage image(100, 80, format);
        image.fill(testsupport::kMapGround);
        QPainter g(&image);
        for (const Animations::Animation& animation : animations.Current()) {
            const QString stem = animation.kind == AnimationKind::Explosion ? QStringLiteral("explosion") : QStringLiteral("gunsmoke");
            for (int frame = 1; frame <= animation.framesShown; ++frame) {
                const QString name = stem + QString::number(frame);
                g.drawImage(animation.corner, m_files->LoadPictureWithMask(name + QStringLiteral(".bmp"), name + QStringLiteral("_mask.bmp")));
            }
        }
        return image;
    };
    // The comparison is made on a plain and on a premultiplied target, with the reference drawn
    // anew in each format.
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        QImage image(100, 80, format);
        image.fill(testsupport::kMapGround);
        QPainter g(&image);
        animations.Paint(g);
        // The painter is ended before the comparison so that all of its drawing has reached the
        // image.
        g.end();
        EXPECT_EQ(image, reference(format)) << format;
    }
}

TEST_F(AnimationTest, AnimationsOfOlderFramesAndSeeThroughPaintsShowEveryFrame)
{
    // The second frame is missing when the first explosion shows it and found before the second
    // does: the first goes on with its own frames (none for the second) beside the second's.
    WriteFrames(QStringLiteral("explosion"), {1, 3});
    // The first explosion gets no shake and the second is shaken by (3, -2).
    random->Add({0, 0, 3, -2});
    ASSERT_TRUE(animations.StartExplosionThread(40, 30));
    clock.now += 50;
    ASSERT_TRUE(animations.StartExplosionThread(44, 32));
    clock.now += 50;
    animations.Advance();
    // Frame 2 is written only after the first explosion has passed its time for it, 100 ms, and
    // the cache forgets the failed load. The second explosion, which reaches 100 ms at the next
    // step, then finds it.
    WriteFrames(QStringLiteral("explosion"), {2});
    m_files->ForgetPicture(QStringLiteral("explosion2.bmp"));
    m_files->ForgetPicture(QStringLiteral("explosion2_mask.bmp"));
    // For each frame an animation has shown, whether its kept picture is non-null; a frame that
    // could not be loaded is kept as a null image.
    const auto shown = [](const Animations::Animation& animation) {
        std::vector<bool> frames;
        for (int i = 0; i < animation.framesShown; ++i) {
            frames.push_back(!animation.frames[static_cast<size_t>(i)].isNull());
        }
        return frames;
    };
    // Each animation's own frames laid one over another: plainly, half see-through, enlarged.
    const auto reference = [](const std::vector<Animations::Animation>& running, QPainter& g) {
        for (const Animations::Animation& animation : running) {
            for (int i = 0; i < animation.framesShown; ++i) {
                const QImage& frame = animation.frames[static_cast<size_t>(i)];
                if (!frame.isNull()) {
                    g.drawImage(animation.corner, frame);
                }
            }
        }
    };
    // Paint is compared with the reference at full opacity, at half opacity and under a scale with
    // a shift, so its result must follow the painter's own state.
    const struct {
        qreal opacity;
        QTransform transform;
    } painters[] = {{1.0, QTransform()}, {0.5, QTransform()}, {1.0, QTransform::fromScale(1.5, 1.5).translate(-7, -3)}};
    // The stages fall at 150, 200 and 250 ms after the first start. The older explosion shows 2
    // and then 3 frames with the second null; the newer one reaches 2 and then 3 frames, all
    // found.
    const struct {
        std::vector<bool> older, newer;
    } stages[] = {
        {{true, false}, {true, true}},
        {{true, false, true}, {true, true}},
        {{true, false, true}, {true, true, true}},
    };
    for (const auto& stage : stages) {
        clock.now += 50;
        animations.Advance();
        const std::vector<Animations::Animation>& running = animations.Current();
        ASSERT_EQ(running.size(), 2u);
        EXPECT_EQ(shown(running.front()), stage.older);
        EXPECT_EQ(shown(running.back()), stage.newer);
        for (const auto& settings : painters) {
            SCOPED_TRACE(testing::Message() << clock.now << " ms, opacity " << settings.opacity);
            QImage painted(100, 80, QImage::Format_RGB32);
            painted.fill(testsupport::kMapGround);
            // The expected image starts as a copy of the same ground, and both images get the same
            // painter settings.
            QImage expected = painted.copy();
            for (QImage* image : {&painted, &expected}) {
                QPainter g(image);
                g.setOpacity(settings.opacity);
                g.setTransform(settings.transform);
                if (image == &painted) {
                    animations.Paint(g);
                } else {
                    reference(running, g);
                }
            }
            EXPECT_EQ(painted, expected);
        }
    }
}

// A map without its picture: an even ground, in the colour of the window's background.
void PaintGround(MapCanvas& map)
{
    // Only the palette's window colour changes, so grabbed pixels of the map can be compared with
    // kMapGround.
    QPalette colours = map.palette();
    colours.setColor(QPalette::Window, testsupport::kMapGround);
    map.setPalette(colours);
}

TEST_F(AnimationTest, TheEffectsPlayTheBattlesRequestsOverTheMap)
{
    WriteFrames(QStringLiteral("explosion"));
    Battlefield battlefield(m_files);
    MapCanvas map(battlefield, m_files);
    PaintGround(map);
    map.resize(100, 80);
    map.show();
    auto output = std::make_shared<FakeOutput>();
    BattleEffects effects(map, output, clock.Clock(), random);
    // The layer must cover the map exactly, let the mouse reach the map beneath it, and keep
    // covering the map after a resize.
    ASSERT_NE(effects.Layer(), nullptr);
    EXPECT_EQ(effects.Layer()->geometry(), map.rect());
    EXPECT_EQ(map.childAt(10, 10), nullptr) << "the mouse finds the map, not the layer";
    map.resize(120, 90);
    EXPECT_EQ(effects.Layer()->geometry(), map.rect()) << "the layer follows the map's size";

    // The script holds the explosion's shake (0, 0), then the 2 that the sound's file name
    // carries. The gunsmoke request fails before any draw, as a start without its first frame
    // does.
    random->Add({0, 0, 2});
    ScreenRequest request;
    request.kind = ScreenRequest::Kind::Explosion;
    request.x = 60;
    request.y = 45;
    EXPECT_TRUE(effects.Handle(request));
    request.kind = ScreenRequest::Kind::Gunsmoke; // no gun-smoke pictures here
    EXPECT_FALSE(effects.Handle(request));
    request = ScreenRequest{};
    request.kind = ScreenRequest::Kind::Sound;
    request.soundKind = 3;
    EXPECT_TRUE(effects.Handle(request));
    EXPECT_EQ(output->played, QStringList{QStringLiteral("cannon2.wav")});
    EXPECT_FALSE(effects.Handle(ScreenRequest{})) << "repaints are the window's";

    // The explosion at (60, 45) has its corner at (54, 41), so the pixel shows frame 1 red in the
    // grabbed map; 300 ms later it shows ground again.
    EXPECT_EQ(QColor(map.grab().toImage().pixel(60, 45)), kFrameColour[0]);
    clock.now += 300;
    effects.Overlays().Advance();
    EXPECT_EQ(QColor(map.grab().toImage().pixel(60, 45)), testsupport::kMapGround);

    // After StopSounds no sound thread is left for the kind that was played.
    effects.StopSounds();
    EXPECT_EQ(effects.Sounds().SoundThread(3), nullptr);
}

TEST_F(AnimationTest, AnEndingAnimationHasTheMapCopyItsBufferOverTheFirstFrame)
{
    WriteFrames(QStringLiteral("gunsmoke"));
    Battlefield battlefield(m_files);
    MapCanvas map(battlefield, m_files);
    map.resize(100, 80);
    map.show();
    BattleEffects effects(map, std::make_shared<FakeOutput>(), clock.Clock(), random);
    std::vector<std::pair<QRect, bool>> asked;
    // The hook records each repaint the map asks for and whether it erases.
    map.RepaintRequested = [&](const QRect& area, bool erase) { asked.emplace_back(area, erase); };
    for (const bool buffered : {false, true}) {
        SCOPED_TRACE(buffered ? "buffered" : "direct");
        // Refresh(false) brings the map up to date in the chosen mode before the animation starts.
        map.SetBuffered(buffered);
        map.Refresh(false);
        random->Add({2, -1});
        ASSERT_TRUE(effects.Overlays().StartGunsmokeThread(30, 20));
        // By 200 ms frames 2 and 3 have come; the Advance at 300 ms, which ends the animation, is
        // the one under test.
        clock.now += 200;
        effects.Overlays().Advance(); // the second and third frames
        clock.now += 100;
        asked.clear();
        const int32_t paints = map.NumTimesDrawn;
        effects.Overlays().Advance();
        ASSERT_TRUE(effects.Overlays().Current().empty());
        // Without a buffer the rectangle is repainted, erasing; with one the buffer is copied.
        const QRect first(QPoint(24 + 2, 16 - 1), QSize(kWidth, kHeight)); // 30 - 5.5 and 20 - 3.5, shaken
        EXPECT_EQ(asked, (std::vector<std::pair<QRect, bool>>{{first, !buffered}}));
        EXPECT_EQ(map.NumTimesDrawn, paints) << "the map is not painted at once";
    }
}

TEST_F(AnimationTest, TheTimerEndsAnAnimationByItself)
{
    WriteFrames(QStringLiteral("gunsmoke"));
    random->Add({0, 0});
    // SteadyMilliseconds is the real clock and nothing here calls Advance. Only the object's own
    // timer can end the animation while qWaitFor runs the event loop for up to ten seconds.
    Animations timed(m_files, [](const QRect&) {}, SteadyMilliseconds, random);
    ASSERT_TRUE(timed.StartGunsmokeThread(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return timed.Current().empty(); }, 10000));
}

} // namespace
