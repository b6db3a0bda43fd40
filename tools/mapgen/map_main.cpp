// Draws the player's map "dunsmarrow_1488x1488.bmp" from the battlefield's description: a period
// battle map on a paper tone, with hill shading and contours, fenced fields, woods, orchards,
// streams, cased roads, the town's blocks, farmsteads, names in a serif face, a scale bar in
// miles and a north arrow. Optionally also writes a scaled PNG for the documentation.
//
// Usage: dunsmarrow_mapgen_map <description> <output.bmp> [<preview.png> <preview size>]

#include "Ground.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

using namespace ground;

const double kPi = 3.14159265358979323846;

// Palette shared by all drawing steps; kPaper also colours the text halos, the scale bar box and
// the cartouche, so they read as bare paper laid over the map.
const QColor kPaper(236, 224, 193);
const QColor kInk(62, 44, 30);
const QColor kRoadFill(246, 236, 205);
const QColor kRoadCasing(92, 60, 36);
const QColor kWater(64, 104, 160);
const QColor kWoods(120, 146, 92);
const QColor kHeavyWoods(88, 116, 70);
const QColor kBrick(140, 58, 44);

// Family that Serif builds every font from; it stays the generic "serif" unless LoadSerifFace
// registers a face, and must be set before drawing because each Serif call reads it when the font
// is made.
QString g_serif = QStringLiteral("serif");

// Pixel size is rounded and held to at least 1, so a tiny scale still yields a valid font; letter
// spacing is set in absolute pixels only when non-zero, leaving the face's own spacing otherwise.
QFont Serif(double px, bool bold = false, double spacing = 0)
{
    QFont f(g_serif);
    f.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
    f.setBold(bold);
    f.setStyleStrategy(QFont::PreferAntialias);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

// Distance from p to the segment ab.
double SegmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double len2 = QPointF::dotProduct(ab, ab);
    // t is the projection of p onto ab as a fraction of its length, clamped so points beyond
    // either end measure to that endpoint; a zero-length segment falls back to t = 0, the distance
    // to a.
    double t = len2 > 0 ? QPointF::dotProduct(p - a, ab) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF d = p - (a + ab * t);
    return std::sqrt(QPointF::dotProduct(d, d));
}

// Minimum over consecutive segments; a path with fewer than two points returns 1e18, which lies
// beyond every cutoff in Elevation, so such a line adds no height.
double PolylineDistance(QPointF p, const QPolygonF& line)
{
    double best = 1e18;
    for (int i = 0; i + 1 < line.size(); ++i)
        best = std::min(best, SegmentDistance(p, line[i], line[i + 1]));
    return best;
}

// Heights in feet over the whole picture: a gently rolling floor, the hills and ridges of the
// description, and the valleys of the streams.
std::vector<float> Elevation(const GroundScene& s, int w, int h)
{
    // Row-major grid, one float per pixel at index y * w + x; ShadeRelief and DrawContours read it
    // with the same layout and the same w.
    std::vector<float> e(static_cast<size_t>(w * h));
    struct Bump {
        QPointF c;
        double height, radius;
    };
    struct RidgeLine {
        QPolygonF path;
        double height, width;
    };
    std::vector<Bump> hills;
    std::vector<RidgeLine> ridges;
    std::vector<QPolygonF> streams;
    // Hills come from point features and ridges and streams from lines; radii and widths are given
    // in miles and turned into pixels here, with 50/0.3 and 40/0.2 passed to value as the
    // fallbacks.
    for (const Feature* f : s.points)
        if (f->kind == "hill")
            hills.push_back({s.proj.toPixel(f->points[0]), f->value("height", 50), f->value("radius", 0.3) * s.pxPerMile});
    for (const Line& l : s.lines) {
        if (l.feature->kind == "ridge")
            ridges.push_back({l.path, l.feature->value("height", 40), l.feature->value("width", 0.2) * s.pxPerMile});
        else if (l.feature->kind == "stream")
            streams.push_back(l.path);
    }
    // Half-width of a stream valley in pixels, shared by every stream.
    const double valley = 0.22 * s.pxPerMile;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QPointF p(x, y);
            // Two crossed sine waves give a floor that varies by at most 18 feet (12 + 6), enough
            // to break up flat ground without outlining false hills.
            double z = 12 * std::sin(x * 0.0041 + 0.7) * std::cos(y * 0.0037 - 0.4) + 6 * std::sin((x + y) * 0.011);
            for (const Bump& b : hills) {
                // Gaussian falloff in units of the hill's radius: at d = 1 the hill adds
                // exp(-2.2), about 11 percent of its height; beyond d = 1.6 it would add under 0.4
                // percent, so it is skipped to save time.
                const double d = std::hypot(p.x() - b.c.x(), p.y() - b.c.y()) / b.radius;
                if (d < 1.6)
                    z += b.height * std::exp(-2.2 * d * d);
            }
            for (const RidgeLine& r : ridges) {
                // Same falloff shape along the ridge's whole polyline, so a ridge becomes a long
                // crest rather than a row of peaks; the cutoff at d = 1.8 leaves under 0.3 percent
                // of the height.
                const double d = PolylineDistance(p, r.path) / r.width;
                if (d < 1.8)
                    z += r.height * std::exp(-1.8 * d * d);
            }
            for (const QPolygonF& st : streams) {
                // Streams cut up to 14 feet at their bed; at the cutoff d = 2 the cut is about
                // 0.26 feet, so the valley edge has no visible step.
                const double d = PolylineDistance(p, st) / valley;
                if (d < 2)
                    z -= 14 * std::exp(-d * d);
            }
            e[static_cast<size_t>(y * w + x)] = static_cast<float>(z);
        }
    return e;
}

// Darkens or lightens every pixel by how squarely its slope faces the light, using the elevation
// grid from Elevation; the image must be the same size as the grid.
void ShadeRelief(QImage& img, const std::vector<float>& e, double feetPerPixel)
{
    const int w = img.width(), h = img.height();
    // Light from the north-west, as engravers drew it; slopes exaggerated to be seen.
    const double lx = -0.5, ly = -0.5, lz = 0.7071;
    const double exaggeration = 9.0;
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // Central differences over two pixels, falling back to one-sided differences on the
            // border rows and columns, so the gradient exists for every pixel.
            const int x0 = std::max(0, x - 1), x1 = std::min(w - 1, x + 1);
            const int y0 = std::max(0, y - 1), y1 = std::min(h - 1, y + 1);
            const double dzdx = (e[size_t(y * w + x1)] - e[size_t(y * w + x0)]) / ((x1 - x0) * feetPerPixel) * exaggeration;
            const double dzdy = (e[size_t(y1 * w + x)] - e[size_t(y0 * w + x)]) / ((y1 - y0) * feetPerPixel) * exaggeration;
            const double len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1);
            // This is the cosine between the surface normal (-dzdx, -dzdy, 1)/len and the light;
            // for example dzdx = 1, dzdy = 0 gives len 1.414 and shade 0.854, a west-facing slope
            // lit from the north-west.
            const double shade = (-dzdx * lx - dzdy * ly + lz) / len; // 0.7071 on the flat
            // Flat ground maps to f = 1 and is left unchanged; the worked slope gives 1 + 0.147 *
            // 1.3, about 1.19, while dzdx = -1 gives about 0.27 and is clamped to 0.5, so shadows
            // never go below half brightness.
            const double f = std::clamp(1.0 + (shade - lz) * 1.3, 0.5, 1.25);
            const QRgb c = row[x];
            row[x] = qRgb(std::clamp(int(qRed(c) * f), 0, 255), std::clamp(int(qGreen(c) * f), 0, 255),
                          std::clamp(int(qBlue(c) * f), 0, 255));
        }
    }
}

// Marks a pixel as contour where its 10-foot band differs from the pixel to the right or below,
// giving lines about one pixel wide; the last row and column are never marked.
void DrawContours(QImage& img, const std::vector<float>& e)
{
    const int w = img.width(), h = img.height();
    const double interval = 10;
    for (int y = 0; y + 1 < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x + 1 < w; ++x) {
            // floor rather than truncation keeps bands even below zero: -3 feet falls in band -1,
            // not band 0.
            const int here = static_cast<int>(std::floor(e[size_t(y * w + x)] / interval));
            const int right = static_cast<int>(std::floor(e[size_t(y * w + x + 1)] / interval));
            const int below = static_cast<int>(std::floor(e[size_t((y + 1) * w + x)] / interval));
            if (here == right && here == below)
                continue;
            // The higher band names the contour; for example 48 feet here and 51 to the right are
            // bands 4 and 5, level 5 is a multiple of 5, so it is drawn as a darker index contour
            // every 50 feet.
            const int level = std::max({here, right, below});
            const bool index = level % 5 == 0;
            const double a = index ? 0.55 : 0.28;
            const QRgb c = row[x];
            // Blends the existing colour toward a brown by the weight a, so contours keep the tint
            // of whatever they cross.
            row[x] = qRgb(int(qRed(c) * (1 - a) + 120 * a), int(qGreen(c) * (1 - a) + 80 * a), int(qBlue(c) * (1 - a) + 45 * a));
        }
    }
}

// One shared shift v lightens or darkens the field's base colour so neighbouring fields differ;
// wheat's red takes only half the shift, and any kind outside the four listed falls back to the
// paper colour.
QColor FieldTint(FieldKind k, Rng& rng)
{
    const int v = static_cast<int>(rng.range(-6, 6));
    switch (k) {
    case FieldKind::Pasture: return QColor(222 + v, 222 + v, 178 + v);
    case FieldKind::Meadow: return QColor(214 + v, 220 + v, 172 + v);
    case FieldKind::Wheat: return QColor(238 + v / 2, 222 + v, 170 + v);
    case FieldKind::Corn: return QColor(228 + v, 214 + v, 168 + v);
    }
    return kPaper;
}

// Fills the whole image with paper, then lays 90 faint radial stains that fade to full
// transparency at their rim, so no stain has a hard edge.
void DrawPaper(QImage& img, std::uint64_t seed)
{
    img.fill(kPaper);
    Rng rng(seed);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Faint stains and fibres of old paper.
    for (int i = 0; i < 90; ++i) {
        const QPointF c(rng.range(0, img.width()), rng.range(0, img.height()));
        const double r = rng.range(20, 160);
        QRadialGradient g(c, r);
        const int a = static_cast<int>(rng.range(4, 14));
        g.setColorAt(0, QColor(150, 110, 60, a));
        g.setColorAt(1, QColor(150, 110, 60, 0));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    }
}

void DrawFields(QPainter& p, const GroundScene& s, double scale)
{
    // A fixed seed and one tint drawn per field in list order, so a field's tint depends on its
    // position in s.fields.
    Rng rng(0x5eed);
    p.setPen(Qt::NoPen);
    for (const Field& f : s.fields) {
        p.setBrush(FieldTint(f.kind, rng));
        p.drawPolygon(f.outline);
    }
    // Worm fences: fine dotted lines along the field edges.
    QPen fence(QColor(110, 84, 56, 95), 1.1 * scale, Qt::DotLine);
    // Fences are drawn in a second pass after all fills, so a later field's fill cannot cover the
    // fence of one drawn before it.
    p.setPen(fence);
    p.setBrush(Qt::NoBrush);
    for (const Field& f : s.fields)
        p.drawPolygon(f.outline);
}

// Fills an area and limits the painter to it for the marks drawn inside; the caller restores
// the painter when the marks are done.
void FillAndClip(QPainter& p, const QPolygonF& outline, const QColor& fill)
{
    // The fill is drawn before save, so this pen and brush remain after the caller's restore; the
    // caller must call restore exactly once to drop the clip.
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPolygon(outline);
    QPainterPath clip;
    clip.addPolygon(outline);
    p.save();
    p.setClipPath(clip);
}

// Translucent fill, then a jittered grid of tree crowns clipped to the area, then an unclipped
// border; heavy woods use a tighter grid, darker colours and slightly larger crowns.
void DrawTrees(QPainter& p, const QPolygonF& outline, bool heavy, double scale, std::uint64_t seed)
{
    const QColor fill = heavy ? kHeavyWoods : kWoods;
    FillAndClip(p, outline, QColor(fill.red(), fill.green(), fill.blue(), 150));
    Rng rng(seed);
    const QRectF box = outline.boundingRect();
    const double step = (heavy ? 9.0 : 12.0) * scale;
    // The grid runs one step past the bounding box so jittered trees still reach the far edges;
    // the clip trims what falls outside the outline.
    for (double y = box.top(); y < box.bottom() + step; y += step)
        for (double x = box.left(); x < box.right() + step; x += step) {
            const QPointF c(x + rng.range(-0.35, 0.35) * step, y + rng.range(-0.35, 0.35) * step);
            const double r = rng.range(2.6, 4.2) * scale * (heavy ? 1.1 : 1.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(40, 50, 30, 70));
            // Each crown gets a soft shadow offset down and right before the crown itself is drawn
            // over it.
            p.drawEllipse(c + QPointF(1.2 * scale, 1.2 * scale), r, r);
            p.setBrush(heavy ? QColor(70, 98, 56) : QColor(104, 132, 78));
            p.setPen(QPen(QColor(44, 62, 34), 0.9 * scale));
            p.drawEllipse(c, r, r);
        }
    // Pairs with the save inside FillAndClip, removing the clip so the border below is drawn in
    // full.
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(60, 80, 44), 1.4 * scale));
    p.drawPolygon(outline);
}

void DrawOrchard(QPainter& p, const QPolygonF& outline, double scale)
{
    // Pen and brush are set before drawing the outline, so the dashed border is stroked along with
    // the fill; the save and clip that follow are undone by the restore at the end.
    p.setPen(QPen(QColor(90, 110, 60), 1.0 * scale, Qt::DashLine));
    p.setBrush(QColor(196, 208, 150));
    p.drawPolygon(outline);
    QPainterPath clip;
    clip.addPolygon(outline);
    p.save();
    p.setClipPath(clip);
    const QRectF box = outline.boundingRect();
    const double step = 7 * scale;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(74, 100, 50));
    // Trees stand in a regular grid, half a step in from the box corner, unlike the jittered
    // woods.
    for (double y = box.top() + step / 2; y < box.bottom(); y += step)
        for (double x = box.left() + step / 2; x < box.right(); x += step)
            p.drawEllipse(QPointF(x, y), 1.9 * scale, 1.9 * scale);
    p.restore();
}

// Grey translucent fill, then a grid of small jittered pentagon stones clipped to the area; the
// restore at the end undoes the save in FillAndClip.
void DrawRocks(QPainter& p, const QPolygonF& outline, double scale, std::uint64_t seed)
{
    FillAndClip(p, outline, QColor(170, 160, 140, 170));
    Rng rng(seed);
    const QRectF box = outline.boundingRect();
    const double step = 6 * scale;
    for (double y = box.top(); y < box.bottom(); y += step)
        for (double x = box.left(); x < box.right(); x += step) {
            QPolygonF stone;
            const QPointF c(x + rng.range(0, step), y + rng.range(0, step));
            const double r = rng.range(1.2, 2.8) * scale;
            // Five corners at even angles, each nudged by a random offset, so no two stones look
            // alike.
            for (int k = 0; k < 5; ++k) {
                const double a = k * 2 * kPi / 5 + rng.range(-0.4, 0.4);
                stone << c + QPointF(std::cos(a) * r, std::sin(a) * r);
            }
            p.setPen(QPen(QColor(70, 64, 56), 0.8 * scale));
            p.setBrush(QColor(128, 120, 108));
            p.drawPolygon(stone);
        }
    p.restore();
}

void DrawBlock(QPainter& p, const QPolygonF& outline, double scale, std::uint64_t seed)
{
    // Works on the outline's bounding rectangle, not the polygon itself, so a block is always
    // drawn as an axis-aligned rectangle.
    const QRectF r = outline.boundingRect();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(216, 196, 160));
    p.drawRect(r);
    Rng rng(seed);
    const double depth = 6.5 * scale;
    p.setBrush(kBrick);
    p.setPen(QPen(QColor(70, 30, 22), 0.7 * scale));
    // Houses stand shoulder to shoulder along the street fronts, with gaps for lanes.
    for (double x = r.left(); x < r.right() - 3 * scale;) {
        const double lot = rng.range(4.5, 8) * scale;
        // Each house is one unit narrower than its lot to leave a visible party wall, and the last
        // house is cut at the block's right edge.
        const double wdt = std::min(lot - 1 * scale, r.right() - x);
        if (rng.uniform() > 0.12) {
            p.drawRect(QRectF(x, r.top(), wdt, depth));
            p.drawRect(QRectF(x, r.bottom() - depth, wdt, depth));
        }
        x += lot;
    }
    // Side rows start below the top row and stop above the bottom row, so the corners are not
    // drawn twice.
    for (double y = r.top() + depth + 1 * scale; y < r.bottom() - depth - 3 * scale;) {
        const double lot = rng.range(4.5, 8) * scale;
        const double hgt = std::min(lot - 1 * scale, r.bottom() - depth - y);
        if (rng.uniform() > 0.25) {
            p.drawRect(QRectF(r.left(), y, depth, hgt));
            p.drawRect(QRectF(r.right() - depth, y, depth, hgt));
        }
        y += lot;
    }
}

void DrawLine(QPainter& p, const QPolygonF& path, const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine)
{
    // Round caps and joins keep thick lines free of notches at bends and open ends.
    QPen pen(c, width, style, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(path);
}

// A smooth curve through the points of a stream (streams meander; roads keep their bends).
QPainterPath Smooth(const QPolygonF& pts)
{
    // Each interior point becomes a quadratic control point with the curve passing through
    // midpoints between points; for three points A, B, C the curve runs from A through B's pull to
    // the midpoint of B and C, then straight on to C.
    QPainterPath path(pts.first());
    for (int i = 1; i + 1 < pts.size(); ++i) {
        const QPointF mid = (pts[i] + pts[i + 1]) / 2;
        path.quadTo(pts[i], mid);
    }
    path.lineTo(pts.last());
    return path;
}

// Text with a paper halo so that it reads over anything below it.
void HaloText(QPainter& p, const QPointF& centre, double angleDeg, const QString& text, const QFont& font,
              const QColor& colour, double halo)
{
    // Builds the text as a path at the origin so its exact bounds are known before it is placed,
    // centred and rotated.
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    p.save();
    // Names near the edge are kept inside the neat line.
    const double margin = 18 + std::max(b.width(), b.height()) / 2;
    const QRectF inside = QRectF(QPointF(0, 0), QSizeF(p.device()->width(), p.device()->height())).adjusted(margin, margin, -margin, -margin);
    const QPointF at(std::clamp(centre.x(), inside.left(), inside.right()), std::clamp(centre.y(), inside.top(), inside.bottom()));
    p.translate(at);
    p.rotate(angleDeg);
    // Shifting by the bounds' centre after rotating puts the middle of the text, not its baseline
    // origin, on the chosen point.
    p.translate(-b.center());
    // The translucent paper stroke goes first and the fill over it, so the halo shows only as a
    // rim around the letters.
    p.setPen(QPen(QColor(kPaper.red(), kPaper.green(), kPaper.blue(), 215), halo, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    p.restore();
}

// Where and at what angle a line's name goes: along its longest leg, turned to read left to right.
void LineLabelPlace(const QPolygonF& path, double along, QPointF& at, double& angle)
{
    // Finds the longest segment, places the point at the given fraction along it, and sets the
    // angle of that segment in degrees.
    int best = 0;
    double bestLen = -1;
    for (int i = 0; i + 1 < path.size(); ++i) {
        const double len = std::hypot(path[i + 1].x() - path[i].x(), path[i + 1].y() - path[i].y());
        if (len > bestLen) {
            bestLen = len;
            best = i;
        }
    }
    const QPointF a = path[best], b = path[best + 1];
    at = a + (b - a) * along;
    angle = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180 / kPi;
    // The angle is folded into (-90, 90] so text never reads upside down; a segment running left
    // and down at 150 degrees becomes -30.
    if (angle > 90)
        angle -= 180;
    if (angle <= -90)
        angle += 180;
}

// Two triangles meet along the shaft: the left filled with ink, the right with paper, under a ring
// on the shaft and an N above the tip.
void DrawNorthArrow(QPainter& p, QPointF c, double scale)
{
    const double len = 46 * scale;
    QPolygonF left, right;
    left << c + QPointF(0, -len) << c + QPointF(-9 * scale, 8 * scale) << c + QPointF(0, 2 * scale);
    right << c + QPointF(0, -len) << c + QPointF(9 * scale, 8 * scale) << c + QPointF(0, 2 * scale);
    p.setPen(QPen(kInk, 1.4 * scale));
    p.setBrush(kInk);
    p.drawPolygon(left);
    p.setBrush(kPaper);
    p.drawPolygon(right);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c + QPointF(0, -len * 0.38), 16 * scale, 16 * scale);
    HaloText(p, c + QPointF(0, -len - 16 * scale), 0, QStringLiteral("N"), Serif(26 * scale, true), kInk, 4 * scale);
}

// Draws a box, a one-mile bar split into four alternating cells, fraction marks under each
// division and a title above; the bar length is the scene's pixels per mile.
void DrawScaleBar(QPainter& p, QPointF origin, double pxPerMile, double scale)
{
    const double mile = pxPerMile;
    const QRectF box(origin.x() - 14 * scale, origin.y() - 40 * scale, mile + 70 * scale, 66 * scale);
    p.setPen(QPen(kInk, 1.5 * scale));
    p.setBrush(QColor(kPaper.red(), kPaper.green(), kPaper.blue(), 225));
    p.drawRect(box);
    const double hgt = 8 * scale;
    for (int i = 0; i < 4; ++i) {
        p.setBrush(i % 2 == 0 ? kInk : kPaper);
        p.drawRect(QRectF(origin.x() + i * mile / 4, origin.y(), mile / 4, hgt));
    }
    p.setFont(Serif(17 * scale));
    p.setPen(kInk);
    const char* marks[] = {"0", "1/4", "1/2", "3/4", "1"};
    for (int i = 0; i <= 4; ++i) {
        const QString t = QString::fromLatin1(marks[i]);
        // Each mark is centred under its division by subtracting half its advance width.
        const double tw = p.fontMetrics().horizontalAdvance(t);
        p.drawText(QPointF(origin.x() + i * mile / 4 - tw / 2, origin.y() + hgt + 18 * scale), t);
    }
    p.setFont(Serif(18 * scale, true));
    p.drawText(QPointF(origin.x(), origin.y() - 14 * scale), QStringLiteral("Scale of Miles"));
}

void DrawCartouche(QPainter& p, QRectF box, double scale)
{
    p.setBrush(QColor(kPaper.red(), kPaper.green(), kPaper.blue(), 235));
    p.setPen(QPen(kInk, 3 * scale));
    p.drawRect(box);
    p.setPen(QPen(kInk, 1 * scale));
    p.drawRect(box.adjusted(6 * scale, 6 * scale, -6 * scale, -6 * scale));
    p.setPen(kInk);
    // Centres each line horizontally in the box using the advance width of the font just set; y is
    // the baseline offset from the box top.
    auto centred = [&](const QString& t, const QFont& f, double y) {
        p.setFont(f);
        const double tw = p.fontMetrics().horizontalAdvance(t);
        p.drawText(QPointF(box.center().x() - tw / 2, box.top() + y), t);
    };
    centred(QStringLiteral("MAP OF THE FIELD OF"), Serif(18 * scale, false, 2 * scale), 34 * scale);
    centred(QStringLiteral("DUNSMARROW"), Serif(40 * scale, true, 4 * scale), 78 * scale);
    centred(QStringLiteral("July 1st, 2nd & 3rd, 1863"), Serif(19 * scale), 108 * scale);
    centred(QStringLiteral("Surveyed for the Army's Engineer Bureau"), Serif(13 * scale), 130 * scale);
}

// Paints in layers: paper, fields and ground cover, then relief shading and contours applied
// directly to the pixels, then water, town, railway, roads, buildings and farms, then all names
// and map furniture last so they lie on top.
void DrawMap(const Ground& g, QImage& img)
{
    const int w = img.width(), h = img.height();
    // Every size in the drawing is multiplied by this, so the same look holds at any width; the
    // map's sizes are set for 1488 pixels.
    const double scale = w / 1488.0;
    const GroundScene s = BuildScene(g, w, h);
    DrawPaper(img, g.farmlandSeed * 7 + 1);
    {
        // The painter lives only in this block, so it is finished before ShadeRelief and
        // DrawContours write into the image's scan lines.
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        DrawFields(p, s, scale);
        // The seed is bumped for every area, drawn or not, so an area's pattern depends only on
        // its position in s.areas.
        std::uint64_t seed = 100;
        for (const Area& a : s.areas) {
            const Feature& f = *a.feature;
            ++seed;
            if (f.kind == "woods")
                DrawTrees(p, a.outline, f.cls == "heavy", scale, seed);
            else if (f.kind == "orchard")
                DrawOrchard(p, a.outline, scale);
            else if (f.kind == "rocks")
                DrawRocks(p, a.outline, scale, seed);
        }
    }
    // Relief over the ground cover, as a wash: the hills read through woods and fields alike.
    const double feetPerPixel = 5280.0 / s.pxPerMile;
    // Feet per pixel converts the pixel gradients in ShadeRelief into true slopes, so shading
    // strength follows the real steepness.
    const std::vector<float> e = Elevation(s, w, h);
    ShadeRelief(img, e, feetPerPixel);
    DrawContours(img, e);

    // A new painter for everything drawn over the relief; road fills and labels therefore cover
    // the shading and contours beneath them.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Streams.
    for (const Line& l : s.lines)
        if (l.feature->kind == "stream") {
            // A pale band 3 scaled pixels wider is drawn first and the narrower water line over
            // it, giving each stream a light bank.
            const double wdt = LineWidth(*l.feature, scale);
            QPainterPath path = Smooth(l.path);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(160, 186, 210), wdt + 3 * scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
            p.setPen(QPen(kWater, wdt * 0.75, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
        }
    // Town: cemetery, blocks and landmark buildings.
    std::uint64_t seed = 500;
    // Areas are walked again with their own seed counter starting from 500, so block patterns stay
    // independent of the ground-cover seeds.
    for (const Area& a : s.areas) {
        const Feature& f = *a.feature;
        ++seed;
        if (f.kind == "cemetery") {
            p.setPen(QPen(kInk, 1.5 * scale));
            p.setBrush(QColor(200, 206, 170));
            p.drawPolygon(a.outline);
            p.setPen(QPen(kInk, 1.2 * scale));
            const QRectF b = a.outline.boundingRect();
            // Crosses stand on an 8-pixel grid inside the bounding box, and only those whose
            // centre lies in the outline are drawn.
            for (double y = b.top() + 6 * scale; y < b.bottom() - 3 * scale; y += 8 * scale)
                for (double x = b.left() + 6 * scale; x < b.right() - 3 * scale; x += 8 * scale)
                    if (a.outline.containsPoint(QPointF(x, y), Qt::OddEvenFill)) {
                        p.drawLine(QPointF(x, y - 2.5 * scale), QPointF(x, y + 2.5 * scale));
                        p.drawLine(QPointF(x - 1.8 * scale, y - 1 * scale), QPointF(x + 1.8 * scale, y - 1 * scale));
                    }
        } else if (f.kind == "block") {
            DrawBlock(p, a.outline, scale, seed);
        } else if (f.kind == "square") {
            p.setPen(Qt::NoPen);
            p.setBrush(kRoadFill);
            p.drawPolygon(a.outline);
        }
    }
    // Railway: a black bed with cross-ties.
    for (const Line& l : s.lines)
        if (l.feature->kind == "railway") {
            // Dark bed, a paper core down its middle, then a wide dotted ink line whose dots read
            // as cross-ties.
            DrawLine(p, l.path, kInk, 3.2 * scale);
            DrawLine(p, l.path, kPaper, 1.4 * scale);
            DrawLine(p, l.path, kInk, 7 * scale, Qt::DotLine);
        }
    // Roads and streets: dark casing first, then the light fill, so crossings join cleanly.
    for (const Line& l : s.lines)
        if (l.feature->kind == "road" || l.feature->kind == "street")
            DrawLine(p, l.path, kRoadCasing, LineWidth(*l.feature, scale));
    // Fills are drawn in a second pass after every casing, so each fill runs over the casing of
    // any road it crosses and junctions merge.
    for (const Line& l : s.lines)
        if (l.feature->kind == "road" || l.feature->kind == "street") {
            const double wdt = LineWidth(*l.feature, scale);
            // The fill is narrower than the casing by 2.6 scaled pixels for lanes and 3.6
            // otherwise, leaving an edge of 1.3 or 1.8 on each side.
            DrawLine(p, l.path, kRoadFill, wdt - (l.feature->cls == "lane" ? 2.6 : 3.6) * scale);
        }
    // Buildings come after the roads so a landmark standing on a street is not covered by its
    // fill.
    for (const Area& a : s.areas)
        if (a.feature->kind == "building") {
            p.setPen(QPen(QColor(40, 20, 14), 1.2 * scale));
            p.setBrush(kBrick);
            p.drawPolygon(a.outline);
        }
    // Farmsteads.
    for (const Feature* f : s.points)
        if (f->kind == "farm") {
            p.setPen(QPen(QColor(40, 20, 14), 1.0 * scale));
            p.setBrush(kBrick);
            for (const QRectF& r : FarmBuildings(s.proj.toPixel(f->points[0]), scale))
                p.drawRect(r);
        }

    // Names. Water in blue, woods in green, the rest in ink; the town the largest.
    const QColor woodsInk(40, 70, 30);
    const QColor waterInk(38, 72, 130);
    // Line names come first, then areas, then points, so point names such as the town's are drawn
    // over the others where they meet.
    for (const Line& l : s.lines) {
        const Feature& f = *l.feature;
        if (f.name.empty())
            continue;
        QPointF at;
        double angle = 0;
        const QString name = QString::fromStdString(f.name);
        if (f.kind == "road") {
            LineLabelPlace(l.path, 0.5, at, angle);
            // (sin, -cos) is the normal pointing above the line for a reading angle; the name sits
            // half the road's width plus 11 pixels off the centre line, clear of the casing.
            const double off = LineWidth(f, scale) / 2 + 11 * scale;
            const double rad = angle * kPi / 180;
            HaloText(p, at + QPointF(std::sin(rad) * off, -std::cos(rad) * off), angle, name, Serif(17 * scale), kInk, 3.5 * scale);
        } else if (f.kind == "stream") {
            LineLabelPlace(l.path, 0.45, at, angle);
            const double rad = angle * kPi / 180;
            // The opposite normal puts stream names below the water, and railway names, further
            // down, above the track.
            HaloText(p, at + QPointF(-std::sin(rad) * 14 * scale, std::cos(rad) * 14 * scale), angle, name, Serif(18 * scale), waterInk, 3.5 * scale);
        } else if (f.kind == "ridge") {
            LineLabelPlace(l.path, 0.5, at, angle);
            HaloText(p, at, angle, name.toUpper(), Serif(20 * scale, false, 3 * scale), kInk, 4 * scale);
        } else if (f.kind == "railway") {
            LineLabelPlace(l.path, 0.5, at, angle);
            const double rad = angle * kPi / 180;
            HaloText(p, at + QPointF(std::sin(rad) * 12 * scale, -std::cos(rad) * 12 * scale), angle, name, Serif(15 * scale), kInk, 3 * scale);
        }
    }
    for (const Area& a : s.areas) {
        const Feature& f = *a.feature;
        // Blocks and squares are never named; their text would sit among the houses.
        if (f.name.empty() || f.kind == "block" || f.kind == "square")
            continue;
        const QString name = QString::fromStdString(f.name);
        // Woods are named at their centre; buildings and cemeteries above their top edge; every
        // other area below its bottom edge.
        const QRectF b = a.outline.boundingRect();
        if (f.kind == "woods")
            HaloText(p, b.center(), 0, name, Serif(17 * scale, true), woodsInk, 3.5 * scale);
        else if (f.kind == "building" || f.kind == "cemetery")
            HaloText(p, QPointF(b.center().x(), b.top() - 11 * scale), 0, name, Serif(15 * scale), kInk, 3 * scale);
        else
            HaloText(p, QPointF(b.center().x(), b.bottom() + 12 * scale), 0, name, Serif(15 * scale), kInk, 3 * scale);
    }
    // Each point name is placed by kind, and point kinds not listed here are left unnamed.
    for (const Feature* f : s.points) {
        const QPointF at = s.proj.toPixel(f->points[0]);
        const QString name = QString::fromStdString(f->name);
        if (f->kind == "hill") {
            HaloText(p, at + QPointF(0, 4 * scale), 0, name, Serif(22 * scale, true), kInk, 4.5 * scale);
        } else if (f->kind == "farm") {
            HaloText(p, at + QPointF(0, 16 * scale), 0, name, Serif(14 * scale), kInk, 3 * scale);
        } else if (f->kind == "town") {
            HaloText(p, at, 0, name, Serif(40 * scale, true, 6 * scale), kInk, 6 * scale);
        } else if (f->kind == "label") {
            HaloText(p, at, 0, name.toUpper(), Serif(16 * scale, false, 3 * scale), kInk, 3 * scale);
        }
    }

    // The cartouche sits 24 scaled pixels in from the top and right edges, the scale bar and north
    // arrow at the lower left.
    DrawCartouche(p, QRectF(w - 400 * scale, 24 * scale, 376 * scale, 146 * scale), scale);
    DrawScaleBar(p, QPointF(40 * scale, h - 44 * scale), s.pxPerMile, scale);
    DrawNorthArrow(p, QPointF(64 * scale, h - 150 * scale), scale);
    // Neat line.
    p.setBrush(Qt::NoBrush);
    // A heavy outer rule whose outer edge meets the image border, then a thin inner rule 11 pixels
    // in.
    p.setPen(QPen(kInk, 6 * scale));
    p.drawRect(QRectF(3 * scale, 3 * scale, w - 6 * scale, h - 6 * scale));
    p.setPen(QPen(kInk, 1.5 * scale));
    p.drawRect(QRectF(11 * scale, 11 * scale, w - 22 * scale, h - 22 * scale));
}

// Each face file that loads replaces the family name, so the last one to succeed is used; if none
// load, the generic family stays in place.
void LoadSerifFace()
{
    // The DejaVu serif faces of the system, loaded by file so that the map does not depend on
    // which fonts the configuration prefers.
    const char* files[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
                           "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"};
    for (const char* file : files) {
        // A negative id means the file could not be added, and an empty family list gives no name
        // to use.
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        if (id >= 0 && !QFontDatabase::applicationFontFamilies(id).isEmpty())
            g_serif = QFontDatabase::applicationFontFamilies(id).first();
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform must be chosen before QGuiApplication is built, so the tool runs
    // without a display; a platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Arguments are counted after QGuiApplication has taken out any Qt options, so only three or
    // five remain valid; a wrong count exits with 2, a read or write failure with 1.
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: %s <description> <output.bmp> [<preview.png> <size>]\n", argv[0]);
        return 2;
    }
    ground::Ground g;
    if (!ground::ReadGroundFile(argv[1], g)) {
        return 1;
    }
    LoadSerifFace();
    // The map is always drawn at 1488 by 1488, which gives DrawMap a scale of 1.
    QImage img(1488, 1488, QImage::Format_RGB32);
    DrawMap(g, img);
    // Converted to 24-bit RGB before writing, so the BMP carries no unused alpha byte.
    if (!img.convertToFormat(QImage::Format_RGB888).save(QString::fromLocal8Bit(argv[2]), "BMP")) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    if (argc == 5) {
        const int size = std::atoi(argv[4]);
        // The preview is scaled from the full image to a square of the given size with smooth
        // filtering.
        const QImage preview = img.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!preview.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[3]);
            return 1;
        }
    }
    return 0;
}
