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

// The cache keys of the first n frames, zero for those missing.
std::array<qint64, Animations::FrameCount> FrameKeys(const Animations::Animation& animation)
{
    std::array<qint64, Animations::FrameCount> keys{};
    for (int i = 0; i < animation.framesShown; ++i) {
        const QImage& frame = animation.frames[static_cast<size_t>(i)];
        keys[static_cast<size_t>(i)] = frame.isNull() ? 0 : frame.cacheKey();
    }
    return keys;
}

size_t KindIndex(AnimationKind kind) { return kind == AnimationKind::Explosion ? 0 : 1; }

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
    QImage& kept = m_frames[KindIndex(kind)][static_cast<size_t>(frame - 1)];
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
    KeepStack(animation);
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
            KeepStack(*it);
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
    // The pieces give the frames' pixels only where they are laid pixel for pixel, at full
    // opacity, over what is there.
    const bool stacked = g.worldTransform().type() == QTransform::TxNone && g.opacity() == 1.0 &&
                         g.compositionMode() == QPainter::CompositionMode_SourceOver;
    for (const Animation& animation : m_running) {
        if (const Stack* stack = stacked ? StackFor(animation) : nullptr) {
            for (const Piece& piece : stack->pieces) {
                g.drawImage(animation.corner + piece.offset, piece.picture);
            }
            continue;
        }
        for (int i = 0; i < animation.framesShown; ++i) {
            const QImage& frame = animation.frames[static_cast<size_t>(i)];
            if (!frame.isNull()) {
                g.drawImage(animation.corner, frame);
            }
        }
    }
}

void Animations::KeepStack(const Animation& animation)
{
    Stack& stack = m_stacks[KindIndex(animation.kind)][static_cast<size_t>(animation.framesShown - 1)];
    const std::array<qint64, FrameCount> keys = FrameKeys(animation);
    if (stack.keys == keys) {
        return;
    }
    stack.keys = keys;
    stack.pieces.clear();
    // Only frames of the first's size and the premultiplied format are stacked.
    std::vector<const QImage*> frames;
    const QSize size = animation.frames[0].size();
    for (int i = 0; i < animation.framesShown; ++i) {
        const QImage& frame = animation.frames[static_cast<size_t>(i)];
        if (frame.isNull()) {
            continue;
        }
        if (frame.size() != size || frame.format() != QImage::Format_ARGB32_Premultiplied) {
            stack.keys = {}; // never matches a shown animation, whose first frame is there
            return;
        }
        frames.push_back(&frame);
    }
    std::vector<QImage> layers;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // An opaque frame hides the ones below it; a clear pixel changes nothing.
            size_t lowest = 0;
            for (size_t i = 0; i < frames.size(); ++i) {
                if (qAlpha(reinterpret_cast<const QRgb*>(frames[i]->constScanLine(y))[x]) == 255) {
                    lowest = i;
                }
            }
            size_t depth = 0;
            for (size_t i = lowest; i < frames.size(); ++i) {
                const QRgb pixel = reinterpret_cast<const QRgb*>(frames[i]->constScanLine(y))[x];
                if (qAlpha(pixel) == 0) {
                    continue;
                }
                if (layers.size() <= depth) {
                    layers.emplace_back(size, QImage::Format_ARGB32_Premultiplied);
                    layers.back().fill(Qt::transparent);
                }
                reinterpret_cast<QRgb*>(layers[depth].scanLine(y))[x] = pixel;
                ++depth;
            }
        }
    }
    for (const QImage& layer : layers) {
        QRect used;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(reinterpret_cast<const QRgb*>(layer.constScanLine(y))[x]) != 0) {
                    used |= QRect(x, y, 1, 1);
                }
            }
        }
        stack.pieces.push_back({layer.copy(used), used.topLeft()});
    }
}

const Animations::Stack* Animations::StackFor(const Animation& animation) const
{
    const Stack& stack = m_stacks[KindIndex(animation.kind)][static_cast<size_t>(animation.framesShown - 1)];
    return stack.keys == FrameKeys(animation) ? &stack : nullptr;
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
