#include "mapview/UnitNameLabels.h"

#include "mapview/MapDrawing.h"

#include <QPainter>
#include <QTextLayout>

namespace {

// The label font: a point of the design is a pixel of the map.
QFont LabelFont()
{
    QFont font(QStringLiteral("Verdana"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    font.setBold(false);
    return font;
}

// Whether drawText lays the name out on one line exactly as a text layout of it does: no control
// characters (tabs among them), no line or paragraph breaks.
bool FitsOneLine(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            return false;
        }
    }
    return true;
}

} // namespace

UnitNameLabels::UnitNameLabels() : m_font(LabelFont()), m_metrics(m_font) {}

const UnitNameLabels::Label& UnitNameLabels::LabelOf(const std::string& name, Qt::LayoutDirection direction)
{
    auto found = m_labels.find(name);
    if (found != m_labels.end() && found->second.direction == direction) {
        return found->second;
    }
    if (found == m_labels.end() && m_labels.size() >= MaxKept) {
        m_labels.clear();
    }
    Label& label = m_labels[name];
    label = Label();
    label.text = QString::fromStdString(name);
    label.halfWidth = m_metrics.horizontalAdvance(label.text) / 2;
    label.direction = direction;
    if (!FitsOneLine(label.text)) {
        return label;
    }
    QTextLayout layout(label.text, m_font);
    QTextOption option = layout.textOption();
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    if (layout.lineCount() != 1) {
        return label;
    }
    // The layout puts the baseline at the line's ascent: the glyphs are kept relative to it.
    const qreal ascent = line.ascent();
    label.runs = layout.glyphRuns();
    for (QGlyphRun& run : label.runs) {
        QList<QPointF> positions = run.positions();
        for (QPointF& position : positions) {
            position.ry() -= ascent;
        }
        run.setPositions(positions);
    }
    label.laidOut = true;
    return label;
}

void UnitNameLabels::Draw(QPainter& g, const std::string& name, int x, int y)
{
    using namespace mapdraw;
    const Label& label = LabelOf(name, g.layoutDirection());
    const QPoint at(x - label.halfWidth, y);
    if (!label.laidOut) {
        g.setFont(m_font);
        SetPen(g, White);
        g.drawText(at, label.text);
        SetPen(g, Black);
        g.drawText(at - QPoint(1, 1), label.text);
        return;
    }
    // The glyphs carry their font: the painter's is not needed.
    SetPen(g, White);
    for (const QGlyphRun& run : label.runs) {
        g.drawGlyphRun(at, run);
    }
    SetPen(g, Black);
    for (const QGlyphRun& run : label.runs) {
        g.drawGlyphRun(at - QPoint(1, 1), run);
    }
}
