#pragma once
// The commanders' names over the units on the map: black over a white copy one pixel right and
// down, centred over the unit with the baseline on the top of its picture.
//
// A name is laid out once, in the map's one label font, and its glyphs and width are kept for the
// paints that follow; a paint only places them. What is drawn is what QPainter::drawText draws for
// the same text, font and point, pixel for pixel. Names that drawText would not lay out on one
// line as the kept glyphs are (control characters, line and paragraph breaks) are drawn with it.
//
// Threads: used by the paint, under the battle mutex, which guards it.

#include <QFont>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QList>
#include <QPoint>
#include <string>
#include <unordered_map>

class QPainter;

class UnitNameLabels {
public:
    UnitNameLabels();

    // The name centred on x with its baseline at y.
    void Draw(QPainter& g, const std::string& name, int x, int y);

    // How many names are kept; no more than MaxKept, the oldest forgotten all at once past it.
    size_t Kept() const { return m_labels.size(); }
    static constexpr size_t MaxKept = 2048;

private:
    struct Label {
        QString text;
        int halfWidth = 0;
        // Relative to the start of the baseline; empty for a name drawn with drawText.
        QList<QGlyphRun> runs;
        bool laidOut = false;
        // The painter's direction the name was laid out for.
        Qt::LayoutDirection direction = Qt::LeftToRight;
    };
    const Label& LabelOf(const std::string& name, Qt::LayoutDirection direction);

    QFont m_font;
    QFontMetrics m_metrics;
    std::unordered_map<std::string, Label> m_labels;
};
