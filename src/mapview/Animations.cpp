#include "mapview/Animations.h"

#include "foundation/modLog.h"
#include "platform/GameFiles.h"
#include "platform/Random.h"
#include "platform/ToInt32.h"

#include <QPainter>
#include <algorithm>

namespace {

constexpr int32_t MaxShake = 5;

// Frame 1 to 3 of an animation, with its mask, ready to be laid over the map (premultiplied, as
// the painter would make it at every drawing); null when the picture is missing.
QImage LoadFrame(GameFiles& files, AnimationKind kind, int frame)
{
    const QString stem = kind == AnimationKind::Explosion ? QStringLiteral("explosion") : QStringLiteral("gunsmoke");
    const QString name = stem + QString::number(frame);
    return files.LoadPictureWithMask(name + QStringLiteral(".bmp"), name + QStringLiteral("_mask.bmp"))
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

Animations::Animations(std::shared_ptr<GameFiles> files, RepaintHandler repaint, MillisecondClock clock,
                       std::shared_ptr<RandomSource> random)
    : Animations(std::move(files), repaint, repaint, std::move(clock), std::move(random))
{
}

Animations::Animations(std::shared_ptr<GameFiles> files, RepaintHandler repaint, RepaintHandler ended,
                       MillisecondClock clock, std::shared_ptr<RandomSource> random)
    : m_files(files ? std::move(files) : std::make_shared<GameFiles>()),
      m_repaint(std::move(repaint)), m_ended(std::move(ended)), m_clock(std::move(clock)),
      m_random(random ? std::move(random) : std::make_shared<RandomSource>(EffectsSeed))
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { Advance(); });
}

const QImage& Animations::Frame(AnimationKind kind, int frame)
{
    QImage& kept = m_frames[kind == AnimationKind::Explosion ? 0 : 1][static_cast<size_t>(frame - 1)];
    if (kept.isNull()) {
        kept = LoadFrame(*m_files, kind, frame);
    }
    return kept;
}

bool Animations::Start(AnimationKind kind, int32_t x, int32_t y)
{
    const QImage& first = Frame(kind, 1);
    if (first.isNull()) {
        // Without its first frame an animation has neither a size nor anything to show.
        modLog::Log("Missing animation frame, " + std::string(kind == AnimationKind::Explosion ? "explosion1.bmp" : "gunsmoke1.bmp"));
        return false;
    }
    Animation animation;
    animation.kind = kind;
    animation.size = first.size();
    // Centred on the point; an odd size leaves the half pixel to the truncation.
    const int32_t left = ToInt32(x - first.width() / 2.0);
    const int32_t top = ToInt32(y - first.height() / 2.0);
    const int32_t dx = m_random->Range(-MaxShake, MaxShake);
    const int32_t dy = m_random->Range(-MaxShake, MaxShake);
    animation.corner = QPoint(left + dx, top + dy);
    animation.framesShown = 1;
    animation.started = m_clock();
    animation.frames[0] = first;
    const QRect area(animation.corner, first.size());
    const int64_t due = animation.started + FramePeriodMs;
    m_running.push_back(std::move(animation));
    m_repaint(area);
    ArmTimerFor(due);
    return true;
}

void Animations::Advance()
{
    const int64_t now = m_clock();
    std::vector<QRect> areas;
    std::vector<QRect> ended;
    // One pass: the animations that go on move up in their order over the ones that ended.
    auto kept = m_running.begin();
    for (auto it = m_running.begin(); it != m_running.end(); ++it) {
        const int64_t elapsed = now - it->started;
        const int due = static_cast<int>(std::min<int64_t>(elapsed / FramePeriodMs + 1, FrameCount));
        while (it->framesShown < due) {
            QImage& frame = it->frames[static_cast<size_t>(it->framesShown)];
            frame = Frame(it->kind, it->framesShown + 1);
            ++it->framesShown;
            if (!frame.isNull()) {
                areas.emplace_back(it->corner, frame.size());
            }
        }
        if (elapsed >= FramePeriodMs * FrameCount) {
            // Over: the ground under the first frame's rectangle is shown again.
            ended.emplace_back(it->corner, it->size);
        } else {
            if (kept != it) {
                *kept = std::move(*it);
            }
            ++kept;
        }
    }
    m_running.erase(kept, m_running.end());
    for (const QRect& area : areas) {
        m_repaint(area);
    }
    for (const QRect& area : ended) {
        m_ended(area);
    }
    ArmTimer();
}

void Animations::Paint(QPainter& g) const
{
    for (const Animation& animation : m_running) {
        for (int i = 0; i < animation.framesShown; ++i) {
            const QImage& frame = animation.frames[static_cast<size_t>(i)];
            if (!frame.isNull()) {
                g.drawImage(animation.corner, frame);
            }
        }
    }
}

void Animations::ArmTimer()
{
    if (m_running.empty()) {
        m_timer.stop();
        return;
    }
    // The next frame of an animation that has shown n frames comes n periods after its start;
    // after the third, its end.
    int64_t next = m_running.front().started + FramePeriodMs * m_running.front().framesShown;
    for (const Animation& animation : m_running) {
        next = std::min(next, animation.started + FramePeriodMs * animation.framesShown);
    }
    m_timer.stop();
    ArmTimerFor(next);
}

void Animations::ArmTimerFor(int64_t due)
{
    // Hundreds of animations can start in one tick on the third day: each start only brings the
    // timer forward, instead of looking through them all.
    if (m_timer.isActive() && m_timerDue <= due) {
        return;
    }
    m_timerDue = due;
    m_timer.start(static_cast<int>(std::clamp<int64_t>(due - m_clock(), 0, FramePeriodMs * FrameCount)));
}
