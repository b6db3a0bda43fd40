/*
 * Places each added control by its anchors for a given client size. Add stores the entries in
 * order and turns the container into the index of an earlier entry, so PlaceAll can place
 * everything in one pass: each entry's design rectangle is measured against its container's design
 * rectangle, and the result is set inside the container's rectangle already placed. PlaceFor and
 * Apply turn those window-coordinate rectangles into the container's own coordinates. Apply runs
 * on each resize of the root, through the event filter the constructor installs.
 */
#include "mainwindow/AnchorLayout.h"

#include <QEvent>
#include <QWidget>
#include <algorithm>
#include <stdexcept>

namespace {

// One axis: the control's start and length at the design size, the container's length at the
// design size and now.
std::pair<int, int> PlaceOnAxis(int start, int length, int designSpan, int span, bool lockStart,
                                bool lockEnd)
{
    // The gap from the control's far edge to the container's far edge at the design size: start
    // 10, length 50, designSpan 200 gives 140.
    const int endGap = designSpan - (start + length);
    if (lockStart && lockEnd) {
        // Both edges locked: the length takes up what the two design gaps leave. With span 300:
        // 300 - 10 - 140 = 150. It is held at zero when the container shrinks below start +
        // endGap.
        return {start, std::max(0, span - start - endGap)};
    }
    if (lockEnd) {
        // Far edge only: the far gap is kept and the length stays. With span 300 the start is 300
        // - 140 - 50 = 110.
        return {span - endGap - length, length};
    }
    // Near edge only, or neither edge locked: the design start and length stay as they are.
    return {start, length};
}

} // namespace

AnchorLayout::AnchorLayout(QWidget* root, QSize designSize)
    : QObject(root), m_root(root), m_designSize(designSize)
{
    // Without the filter, eventFilter never sees the root's resizes.
    root->installEventFilter(this);
}

void AnchorLayout::Add(QWidget* control, QWidget* container, QRect designRect, int anchors)
{
    int index = -1;
    // A control of the root keeps index -1, which PlaceAll reads as "place within the client
    // area".
    if (container != m_root) {
        const auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                        [container](const Entry& e) { return e.control == container; });
        if (found == m_entries.end()) {
            // PlaceAll reads a container's placed rectangle before its controls. An earlier entry
            // guarantees that the container is placed first.
            throw std::logic_error("AnchorLayout: a container must be added before its controls");
        }
        index = static_cast<int>(found - m_entries.begin());
    }
    m_entries.push_back({control, index, designRect, anchors});
}

std::vector<QRect> AnchorLayout::PlaceAll(QSize clientSize) const
{
    // Rectangles in window coordinates; containers come before their controls.
    std::vector<QRect> placed;
    placed.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        QRect designBox(QPoint(0, 0), m_designSize);
        QRect box(QPoint(0, 0), clientSize);
        if (e.container >= 0) {
            designBox = m_entries[e.container].design;
            // The container's index is lower than this entry's, so placed already holds its
            // rectangle.
            box = placed[e.container];
        }
        // The design rectangle is in window coordinates, so the start is taken relative to the
        // container's design origin.
        const auto [x, w] = PlaceOnAxis(e.design.x() - designBox.x(), e.design.width(), designBox.width(),
                                        box.width(), e.anchors & AnchorLeft, e.anchors & AnchorRight);
        const auto [y, h] = PlaceOnAxis(e.design.y() - designBox.y(), e.design.height(),
                                        designBox.height(), box.height(), e.anchors & AnchorTop,
                                        e.anchors & AnchorBottom);
        // Back to window coordinates by adding the container's placed origin.
        placed.emplace_back(box.x() + x, box.y() + y, w, h);
    }
    return placed;
}

QRect AnchorLayout::PlaceFor(QWidget* control, QSize clientSize) const
{
    const std::vector<QRect> placed = PlaceAll(clientSize);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].control == control) {
            const int c = m_entries[i].container;
            // Qt places a child relative to its parent, so a contained control's rectangle is
            // shifted by its container's placed top-left.
            return c < 0 ? placed[i] : placed[i].translated(-placed[c].topLeft());
        }
    }
    // A control that was never added gets an empty rectangle.
    return {};
}

void AnchorLayout::Apply()
{
    const std::vector<QRect> placed = PlaceAll(m_root->size());
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const int c = m_entries[i].container;
        m_entries[i].control->setGeometry(c < 0 ? placed[i] : placed[i].translated(-placed[c].topLeft()));
    }
}

bool AnchorLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_root && event->type() == QEvent::Resize) {
        Apply();
    }
    // The resize is handled here but still passed on, not consumed.
    return QObject::eventFilter(watched, event);
}
