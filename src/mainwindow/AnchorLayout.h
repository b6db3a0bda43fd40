#pragma once
// Lays controls out by anchors, the way the game's windows are designed: every control has a
// rectangle at the window's design size and is locked to some edges of its container. Locked to
// both opposite edges it stretches with the container; locked to the right (bottom) edge only it
// keeps its distance from that edge; otherwise it keeps its distance from the left (top) edge.
// A control inside a group box is laid out within the box and moves with it.

#include <QObject>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

enum Anchor : int {
    AnchorLeft = 1,
    AnchorTop = 2,
    AnchorRight = 4,
    AnchorBottom = 8,
    AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom,
};

class AnchorLayout : public QObject {
public:
    // root is the widget whose size is the window's client size; designSize its design size.
    AnchorLayout(QWidget* root, QSize designSize);

    // Adds a control. designRect is in window coordinates at the design size, also for a control
    // inside a container; container is root or a control added before.
    void Add(QWidget* control, QWidget* container, QRect designRect, int anchors);
    // Places every control for the root's current size (also done on every resize of the root).
    void Apply();
    // Where a control stands for a given client size, in its container's coordinates.
    QRect PlaceFor(QWidget* control, QSize clientSize) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry {
        QWidget* control;
        int container; // index of the container's entry, -1 for the root
        QRect design;  // in window coordinates
        int anchors;
    };
    std::vector<QRect> PlaceAll(QSize clientSize) const;

    QWidget* m_root;
    QSize m_designSize;
    std::vector<Entry> m_entries;
};
