#pragma once
// The explosions and puffs of gun smoke shown on the map when combat is resolved and guns fire.
// An animation shows three frames 100 ms apart, each drawn over the ones before, at a corner
// shaken by a few pixels at random; 300 ms after its start it is gone and the ground under it
// is repainted. Any number may run at once, each on its own.
//
// The animations are an overlay: whoever paints the map calls Paint after it. They are advanced
// by a timer of the user-interface thread and ask for the repaint of the rectangle they change;
// an ending animation asks through its own handler for the map under its first frame.
// User-interface thread only.

#include "foundation/EffectsClock.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QTimer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class GameFiles;
class QPainter;
class RandomSource;

enum class AnimationKind { Explosion, Gunsmoke };

class Animations {
public:
    using RepaintHandler = std::function<void(const QRect& area)>;

    // The time between two frames, and from the last frame to the animation's end.
    static constexpr int64_t FramePeriodMs = 100;
    static constexpr int FrameCount = 3;

    // files: where the frames' pictures are read from (shared with the program); repaint: a
    // frame was shown or taken away; ended: an animation is over, the map is to be shown again
    // under its first frame's rectangle (repaint when not given); random: the shake, a source of
    // the effects' own seed when not given.
    Animations(std::shared_ptr<GameFiles> files, RepaintHandler repaint,
               MillisecondClock clock = SteadyMilliseconds, std::shared_ptr<RandomSource> random = nullptr);
    Animations(std::shared_ptr<GameFiles> files, RepaintHandler repaint, RepaintHandler ended,
               MillisecondClock clock, std::shared_ptr<RandomSource> random = nullptr);

    // Starts an animation whose first frame is centred on (x, y) in pixels of the map; the corner
    // is then moved by a random -5 to 5 pixels on each axis. Answers false, and starts nothing,
    // when the first frame's picture is missing.
    bool StartExplosionThread(int32_t x, int32_t y) { return Start(AnimationKind::Explosion, x, y); }
    bool StartGunsmokeThread(int32_t x, int32_t y) { return Start(AnimationKind::Gunsmoke, x, y); }
    bool Start(AnimationKind kind, int32_t x, int32_t y);

    // Shows the frames that have come due and ends the animations whose time is over. The timer
    // calls it; tests call it after moving their clock.
    void Advance();

    // Draws every running animation, oldest first: the frames it has shown so far, in order.
    void Paint(QPainter& g) const;

    struct Animation {
        AnimationKind kind;
        QPoint corner;   // top-left of every frame, shake included
        QSize size;      // the first frame's size: the rectangle repainted at the end
        int framesShown; // 1 to 3
        int64_t started;
        std::array<QImage, FrameCount> frames; // null for a frame whose picture is missing
    };
    // The animations running now, oldest first.
    const std::vector<Animation>& Current() const { return m_running; }

private:
    // Sets the timer for the earliest frame or end due among the running animations.
    void ArmTimer();
    // Sets it for a moment that may come before what it is set for (an animation just started):
    // the others' moments are already accounted for.
    void ArmTimerFor(int64_t due);
    // Frame 1 to 3 of a kind, loaded at its first use and kept; a missing one is asked for again
    // at its next use (null while it is missing).
    const QImage& Frame(AnimationKind kind, int frame);

    // What an animation that has shown its first n frames lays over the map, ready to be drawn in
    // fewer and smaller pieces: at each pixel, the frames that show there (none below an opaque
    // one), the lowest first; piece 1 holds every pixel's lowest such frame, piece 2 the next one,
    // and so on, each cut to the rectangle of the pixels it holds. Laid over the map in order,
    // the pieces give the same pixels as the frames would. Made from the frames whose cache keys
    // it keeps; empty when they cannot be stacked (frames of different sizes or formats).
    struct Piece {
        QImage picture;
        QPoint offset; // from the animation's corner
    };
    struct Stack {
        std::array<qint64, FrameCount> keys{};
        std::vector<Piece> pieces;
    };
    // The stack for an animation as it now is, made again when its frames changed.
    void KeepStack(const Animation& animation);
    // The stack to draw the animation with; null when its frames are not the stack's.
    const Stack* StackFor(const Animation& animation) const;

    std::shared_ptr<GameFiles> m_files;
    RepaintHandler m_repaint;
    RepaintHandler m_ended;
    MillisecondClock m_clock;
    std::shared_ptr<RandomSource> m_random;
    std::vector<Animation> m_running;
    std::array<std::array<QImage, FrameCount>, 2> m_frames; // explosion, gun smoke
    std::array<std::array<Stack, FrameCount>, 2> m_stacks;   // per kind, per frames shown
    QTimer m_timer;
    int64_t m_timerDue = 0; // the clock's time the timer is set for, while it runs
};
