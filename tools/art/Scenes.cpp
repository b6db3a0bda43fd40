// The game's name as a picture, and the introduction picture of the splash screen: a page of old
// paper with a small engraved view of the town among its hills and the story of the battle.
#include "Art.h"
#include "ArtCommon.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QLinearGradient>
#include <QTextOption>
#include <cmath>

namespace art {

namespace {

// One warm ink colour is shared by every line, rule and letter on the page.
const QColor kInk(62, 44, 30);

QPainterPath FittedText(const QString& text, const QFont& font, const QRectF& box, double letterSpacing)
{
    // The letters are laid out one at a time, and each advance is widened by letterSpacing.
    QPainterPath path;
    double x = 0;
    const QFontMetricsF metrics(font);
    for (const QChar ch : text) {
        path.addText(x, 0, font, QString(ch));
        x += metrics.horizontalAdvance(ch) + letterSpacing;
    }
    const QRectF bounds = path.boundingRect();
    // The path is scaled by one factor so it fits the box without distortion, then centred in it.
    // For example, a 600 x 70 path in a 252 x 35 box gets factor 0.42, filling the width at 29.4
    // high.
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(scale, scale);
    t.translate(-bounds.center().x(), -bounds.center().y());
    return t.map(path);
}

// A small engraved landscape: hills, the town with its church, a road with a marching column,
// woods, and smoke rising where the battle has begun.
void PaintVignette(QPainter& p, const QRectF& r)
{
    p.save();
    QPainterPath frame;
    frame.addRoundedRect(r, 6, 6);
    // Everything is clipped to the rounded frame until the restore at the end, which comes before
    // the border is stroked so that the border itself is not clipped.
    p.setClipPath(frame);
    p.setPen(QPen(QColor(kInk.red(), kInk.green(), kInk.blue(), 150), 0.5));
    // Sky: horizontal hatching, thinning toward the horizon, broken by clouds.
    for (double y = r.top() + 2; y < r.top() + r.height() * 0.5; y += 2.6) {
        const double t = (y - r.top()) / (r.height() * 0.5);
        for (double x = r.left(); x < r.right(); x += 6) {
            const double cloud = FractalNoise(x / 30.0, y / 9.0, 41, 3);
            if (cloud < 0.55 - t * 0.2) {
                p.drawLine(QPointF(x, y), QPointF(x + 6, y));
            }
        }
    }
    // Each ridge is a closed path from its noisy top line down to the bottom corners, so filling
    // it covers everything below. Different seeds give the two ridges different outlines.
    const auto ridge = [&](double base, double height, uint32_t seed) {
        QPainterPath path;
        path.moveTo(r.left(), r.bottom());
        for (double x = r.left(); x <= r.right() + 1; x += 2) {
            const double n = FractalNoise(x / 60.0, 0.5, seed, 3);
            path.lineTo(x, base - height * n);
        }
        path.lineTo(r.right(), r.bottom());
        path.closeSubpath();
        return path;
    };
    // Far ridge, shaded with close hatching.
    const QPainterPath far = ridge(r.top() + r.height() * 0.55, r.height() * 0.32, 11);
    p.setBrush(QColor(222, 206, 172));
    p.setPen(QPen(kInk, 0.8));
    p.drawPath(far);
    // The nested save and restore limit the intersected clip to this hatching, so later drawing
    // falls back to the rounded frame.
    p.save();
    p.setClipPath(far, Qt::IntersectClip);
    p.setPen(QPen(QColor(kInk.red(), kInk.green(), kInk.blue(), 120), 0.5));
    for (double y = r.top(); y < r.bottom(); y += 1.8) {
        p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    }
    p.restore();
    // Smoke of the guns on the far ridge.
    p.setPen(QPen(kInk, 0.5));
    p.setBrush(QColor(246, 240, 226));
    // Six puffs spread from 12 to 37 percent of the width, and their sizes cycle with i.
    for (int i = 0; i < 6; ++i) {
        const double x = r.left() + r.width() * (0.12 + 0.05 * i);
        const double y = r.top() + r.height() * (0.36 - 0.02 * (i % 3));
        p.drawEllipse(QPointF(x, y), 6 + (i % 2) * 2, 3.5 + (i % 3));
    }
    // Near fields.
    const QPainterPath near = ridge(r.top() + r.height() * 0.78, r.height() * 0.16, 23);
    p.setBrush(QColor(236, 224, 196));
    p.setPen(QPen(kInk, 0.9));
    p.drawPath(near);
    // The town: houses and the church spire in the middle distance.
    const double townY = r.top() + r.height() * 0.66;
    const double townX = r.left() + r.width() * 0.5;
    // The generator is seeded with a constant, not a name. The woods below reuse it after the
    // houses' 64 draws, so changing the houses also moves the trees.
    Rng rng(77);
    p.setPen(QPen(kInk, 0.6));
    for (int i = 0; i < 16; ++i) {
        // Sixteen houses are scattered over 100 pixels centred on the town, each with a pitched
        // roof 4 high.
        const double x = townX - 50 + rng.Range(0, 100);
        const double w = rng.Range(6, 10);
        const double h = rng.Range(4, 7);
        const double y = townY + rng.Range(-3, 5);
        p.setBrush(QColor(240, 232, 214));
        p.drawRect(QRectF(x, y - h, w, h));
        QPainterPath roof;
        roof.moveTo(x - 1, y - h);
        roof.lineTo(x + w / 2, y - h - 4);
        roof.lineTo(x + w + 1, y - h);
        roof.closeSubpath();
        p.setBrush(QColor(120, 92, 70));
        p.drawPath(roof);
    }
    p.setBrush(QColor(240, 232, 214));
    // The church tower is 7 wide and 18 tall, and its spire rises 34 above the town line.
    p.drawRect(QRectF(townX - 3, townY - 18, 7, 18));
    QPainterPath spire;
    spire.moveTo(townX - 4, townY - 18);
    spire.lineTo(townX + 0.5, townY - 34);
    spire.lineTo(townX + 5, townY - 18);
    spire.closeSubpath();
    p.setBrush(QColor(110, 84, 62));
    p.drawPath(spire);
    // The road winding up from the foreground, with a column on the march.
    QPainterPath road;
    // The road starts 2 below the vignette's bottom edge, so it enters from outside the clip.
    road.moveTo(r.left() + r.width() * 0.18, r.bottom() + 2);
    road.cubicTo(r.left() + r.width() * 0.35, r.bottom() - 18, r.left() + r.width() * 0.25, townY + 12, townX - 20, townY + 4);
    p.setBrush(Qt::NoBrush);
    // A wide pale stroke forms the roadway. Two thin ink copies, offset 2.5 up and down, form its
    // edges.
    p.setPen(QPen(QColor(200, 182, 146), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(road);
    p.setPen(QPen(kInk, 0.6));
    p.drawPath(road.translated(0, -2.5));
    p.drawPath(road.translated(0, 2.5));
    p.setPen(QPen(QColor(40, 40, 60), 1.2));
    // Each soldier is a short vertical stroke, placed every 3.5 percent of the road's length from
    // 18 to about 80 percent.
    for (double t = 0.18; t < 0.8; t += 0.035) {
        const QPointF at = road.pointAtPercent(t);
        p.drawLine(at + QPointF(0, -2.2), at + QPointF(0, 0.8));
    }
    // Woods on the right, stippled.
    p.setPen(QPen(kInk, 0.6));
    // The trees are scattered over 68 to 97 percent of the width and 62 to 80 percent of the
    // height.
    for (int i = 0; i < 22; ++i) {
        const double x = r.left() + r.width() * rng.Range(0.68, 0.97);
        const double y = r.top() + r.height() * rng.Range(0.62, 0.8);
        const double s = rng.Range(3.5, 6.5);
        p.setBrush(QColor(150, 140, 110));
        p.drawEllipse(QPointF(x, y), s, s * 0.85);
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, 1.2));
    p.drawRoundedRect(r, 6, 6);
}

} // namespace

QImage GameNamePicture()
{
    return DrawSmooth(260, 43, 4, [](QPainter& p) {
        // The letters are fitted into the box inset from the 260 x 43 picture.
        const QPainterPath name = FittedText(QStringLiteral("DUNSMARROW"), SerifFont(100, true), QRectF(4, 3, 252, 35), 10);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 70));
        // A faint shadow copy is drawn 1.5 down and to the right before the lettering, so the
        // lettering covers most of it.
        p.drawPath(name.translated(1.5, 1.5));
        QLinearGradient face(0, 3, 0, 38);
        face.setColorAt(0, QColor(150, 30, 30));
        face.setColorAt(1, QColor(80, 14, 14));
        p.setBrush(face);
        p.setPen(QPen(QColor(214, 170, 70), 0.9));
        p.drawPath(name);
    });
}

QImage OpeningHistory()
{
    const int w = 324;
    const int h = 365;
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    FillPaper(image, 1863, QColor(238, 226, 196), 0.08);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    // A double rule around the page.
    p.setPen(QPen(kInk, 1.6));
    p.drawRect(QRectF(7.5, 7.5, w - 15, h - 15));
    p.setPen(QPen(kInk, 0.7));
    p.drawRect(QRectF(11.5, 11.5, w - 23, h - 23));

    p.setPen(kInk);
    p.setBrush(kInk);
    p.setPen(Qt::NoPen);
    // The title is filled with ink and drawn with no outline.
    p.drawPath(FittedText(QStringLiteral("DUNSMARROW"), SerifFont(60, true), QRectF(40, 20, w - 80, 26), 6));
    p.setPen(kInk);
    p.setFont(SerifFont(12.5, false, true));
    p.drawText(QRectF(20, 50, w - 40, 18), Qt::AlignHCenter | Qt::AlignVCenter, QStringLiteral("The First, Second and Third of July, 1863"));
    // A small ornament under the heading.
    p.setPen(QPen(kInk, 0.8));
    // The two rules stop 8 short of the centre, leaving a gap for the diamond, which is 4 wide on
    // each side.
    p.drawLine(QPointF(w / 2.0 - 60, 74), QPointF(w / 2.0 - 8, 74));
    p.drawLine(QPointF(w / 2.0 + 8, 74), QPointF(w / 2.0 + 60, 74));
    p.setBrush(kInk);
    QPainterPath diamond;
    diamond.moveTo(w / 2.0, 70.5);
    diamond.lineTo(w / 2.0 + 4, 74);
    diamond.lineTo(w / 2.0, 77.5);
    diamond.lineTo(w / 2.0 - 4, 74);
    diamond.closeSubpath();
    p.drawPath(diamond);

    // The vignette occupies y 84 to 182, between the ornament and the story.
    PaintVignette(p, QRectF(24, 84, w - 48, 98));

    const QString story = QStringLiteral(
        "In the first days of July the Confederate army, marching north in search of a "
        "victory that might end the war, meets the Union army hurrying to stand between it "
        "and the capital. Neither commander has chosen the ground: their advance guards "
        "collide among the ridges and farms around Dunsmarrow, a quiet market town where "
        "the roads of the county come together.\n"
        "For three days brigade after brigade will come down those roads. The Confederates "
        "must drive their enemy from the heights beyond the town; the Union must hold them.\n"
        "The battle is yours to command.");
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setAlignment(Qt::AlignJustify);
    p.setPen(QColor(40, 28, 20));
    p.setFont(SerifFont(10.4));
    // The story's box runs from y 190 to 16 above the page's bottom, which keeps it inside the
    // double rule.
    p.drawText(QRectF(26, 190, w - 52, h - 190 - 16), story, option);
    // The painter is ended before the image is returned, so all its drawing is finished.
    p.end();
    return image;
}

} // namespace art
