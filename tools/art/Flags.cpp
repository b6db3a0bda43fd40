// The two armies' flags: the Union's national colours (thirteen stripes, 34 stars in the blue
// canton, as carried in the summer of 1863) and the Confederate army's battle flag (a red field
// crossed by a blue saltire edged in white, bearing 13 white stars), flat or waving on a staff.
#include "Art.h"
#include "ArtCommon.h"

#include <QPainterPath>
#include <QLinearGradient>
#include <cmath>

namespace art {

namespace {


const QColor kUnionRed(178, 30, 45);
const QColor kUnionBlue(32, 42, 96);
const QColor kRebelRed(192, 28, 36);
const QColor kRebelBlue(28, 48, 128);
const QColor kWhite(250, 248, 240);

QPainterPath Star(QPointF centre, double radius)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        const double r = (i % 2 == 0) ? radius : radius * 0.382;
        const double a = -kPi / 2 + i * kPi / 5;
        const QPointF p(centre.x() + r * std::cos(a), centre.y() + r * std::sin(a));
        if (i == 0) {
            path.moveTo(p);
        } else {
            path.lineTo(p);
        }
    }
    path.closeSubpath();
    return path;
}

void PaintUnion(QPainter& p, const QRectF& r)
{
    const double stripe = r.height() / 13.0;
    for (int i = 0; i < 13; ++i) {
        p.fillRect(QRectF(r.left(), r.top() + i * stripe, r.width(), stripe + 0.01), i % 2 == 0 ? kUnionRed : kWhite);
    }
    const QRectF canton(r.left(), r.top(), r.width() * 0.42, stripe * 7);
    p.fillRect(canton, kUnionBlue);
    // 34 stars in five rows of 7, 7, 6, 7 and 7, the short row centred.
    const int rows[5] = {7, 7, 6, 7, 7};
    const double dy = canton.height() / 5.0;
    const double dx = canton.width() / 7.0;
    const double radius = std::min(dx, dy) * 0.42;
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    for (int row = 0; row < 5; ++row) {
        const double offset = (7 - rows[row]) * dx / 2.0;
        for (int col = 0; col < rows[row]; ++col) {
            p.drawPath(Star(QPointF(canton.left() + offset + (col + 0.5) * dx, canton.top() + (row + 0.5) * dy), radius));
        }
    }
}

void PaintConfederate(QPainter& p, const QRectF& outer, bool border)
{
    QRectF r = outer;
    if (border) {
        p.fillRect(outer, kWhite);
        const double b = outer.width() * 0.045;
        r = outer.adjusted(b, b, -b, -b);
    }
    p.fillRect(r, kRebelRed);
    p.save();
    p.setClipRect(r);
    const double size = std::min(r.width(), r.height());
    const double arm = size * 0.19;
    const double edge = size * 0.035;
    const QLineF d1(r.topLeft(), r.bottomRight());
    const QLineF d2(r.bottomLeft(), r.topRight());
    p.setPen(QPen(kWhite, arm + 2 * edge, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(d1.pointAt(-0.1), d1.pointAt(1.1));
    p.drawLine(d2.pointAt(-0.1), d2.pointAt(1.1));
    p.setPen(QPen(kRebelBlue, arm, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(d1.pointAt(-0.1), d1.pointAt(1.1));
    p.drawLine(d2.pointAt(-0.1), d2.pointAt(1.1));
    // Thirteen stars: one at the crossing and three along each arm.
    p.setPen(Qt::NoPen);
    p.setBrush(kWhite);
    const double radius = arm * 0.42;
    p.drawPath(Star(r.center(), radius));
    for (const QLineF& d : {d1, d2}) {
        for (const double t : {0.13, 0.25, 0.37, 0.63, 0.75, 0.87}) {
            p.drawPath(Star(d.pointAt(t), radius));
        }
    }
    p.restore();
}

// Maps the flat flag onto a cloth rippling in the wind, with light and shade on the folds.
// The hoist (u = 0) is held by the staff and barely moves; the fly waves most.
void WaveInto(QImage& target, const QImage& flat, const QRectF& cloth, double amplitude, double waves, double phase)
{
    const int ss = 3;
    const QImage src = flat.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            double r = 0, g = 0, b = 0, cover = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const double px = x + (sx + 0.5) / ss;
                    const double py = y + (sy + 0.5) / ss;
                    const double u = (px - cloth.left()) / cloth.width();
                    if (u < 0 || u > 1) {
                        continue;
                    }
                    const double hold = 0.12 + 0.88 * u;
                    const double angle = 2 * kPi * waves * u + phase;
                    const double v = (py - cloth.top() - amplitude * std::sin(angle) * hold) / cloth.height();
                    if (v < 0 || v > 1) {
                        continue;
                    }
                    const int fx = std::clamp(static_cast<int>(u * src.width()), 0, src.width() - 1);
                    const int fy = std::clamp(static_cast<int>(v * src.height()), 0, src.height() - 1);
                    const QRgb c = src.pixel(fx, fy);
                    const double light = 1.0 + 0.20 * std::cos(angle) * hold - 0.06 * v;
                    r += qRed(c) * light;
                    g += qGreen(c) * light;
                    b += qBlue(c) * light;
                    cover += 1;
                }
            }
            if (cover == 0) {
                continue;
            }
            const double a = cover / (ss * ss);
            const auto clampByte = [](double value) { return std::clamp(static_cast<int>(value + 0.5), 0, 255); };
            // Premultiplied: colour times coverage.
            target.setPixel(x, y, qRgba(clampByte(r / cover * a), clampByte(g / cover * a), clampByte(b / cover * a), clampByte(a * 255)));
        }
    }
}

void PaintStaff(QPainter& p, double x, double top, double bottom, double width)
{
    QLinearGradient wood(x, 0, x + width, 0);
    wood.setColorAt(0, QColor(92, 60, 30));
    wood.setColorAt(0.4, QColor(170, 122, 70));
    wood.setColorAt(1, QColor(80, 50, 24));
    p.fillRect(QRectF(x, top + width * 2.2, width, bottom - top - width * 2.2), wood);
    // A gilt spear point on top.
    QPainterPath spear;
    const double cx = x + width / 2;
    spear.moveTo(cx, top);
    spear.cubicTo(cx + width * 1.1, top + width * 1.2, cx + width * 0.7, top + width * 1.8, cx + width * 0.35, top + width * 2.3);
    spear.lineTo(cx - width * 0.35, top + width * 2.3);
    spear.cubicTo(cx - width * 0.7, top + width * 1.8, cx - width * 1.1, top + width * 1.2, cx, top);
    QLinearGradient gold(cx - width, 0, cx + width, 0);
    gold.setColorAt(0, QColor(150, 110, 30));
    gold.setColorAt(0.5, QColor(245, 210, 110));
    gold.setColorAt(1, QColor(140, 100, 25));
    p.setPen(Qt::NoPen);
    p.setBrush(gold);
    p.drawPath(spear);
}

struct StaffLayout {
    QRectF cloth;
    double staffX;
    double staffWidth;
    double amplitude;
};

StaffLayout LayoutOnStaff(Side side, int width, int height, bool centred)
{
    StaffLayout layout;
    layout.staffWidth = std::max(2.0, width * 0.02);
    layout.amplitude = height * 0.045;
    const double top = height * 0.1;
    const double clothHeight = side == Side::Union ? height * 0.76 : height * 0.84;
    // The Union's colours are half as long again as they are high; the battle flag is square.
    const double clothWidth = side == Side::Union ? std::min(clothHeight * 1.72, width - layout.staffWidth * 3) : clothHeight;
    const double total = layout.staffWidth + clothWidth;
    layout.staffX = centred ? std::floor((width - total) / 2.0) : 1.0;
    layout.cloth = QRectF(layout.staffX + layout.staffWidth, top, clothWidth, clothHeight);
    return layout;
}

} // namespace

QImage FlatFlag(Side side, int width, int height, bool border)
{
    const int scale = 4;
    QImage flat = NewCanvas(width * scale, height * scale);
    QPainter p(&flat);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF r(0, 0, width * scale, height * scale);
    if (side == Side::Union) {
        PaintUnion(p, r);
    } else {
        PaintConfederate(p, r, border);
    }
    p.end();
    return flat;
}

static QImage FlagOnStaffImage(Side side, int width, int height, bool centred)
{
    const StaffLayout layout = LayoutOnStaff(side, width, height, centred);
    const QImage flat = FlatFlag(side, static_cast<int>(layout.cloth.width()), static_cast<int>(layout.cloth.height()), side == Side::Confederate);
    QImage image = NewCanvas(width, height);
    WaveInto(image, flat, layout.cloth, layout.amplitude, 1.35, side == Side::Union ? 0.3 : 1.1);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    PaintStaff(p, layout.staffX, height * 0.01, height, layout.staffWidth);
    // A gold cord with a tassel hanging from the head of the staff.
    const double cx = layout.staffX + layout.staffWidth;
    const double cy = layout.cloth.top() + 1;
    p.setPen(QPen(QColor(200, 160, 60), std::max(1.0, layout.staffWidth * 0.35)));
    QPainterPath cord;
    cord.moveTo(cx, cy);
    cord.cubicTo(cx + width * 0.03, cy + height * 0.08, cx + width * 0.01, cy + height * 0.14, cx + width * 0.02, cy + height * 0.2);
    p.setBrush(Qt::NoBrush);
    p.drawPath(cord);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(215, 175, 70));
    const QPointF tassel(cx + width * 0.02, cy + height * 0.2);
    QPainterPath bell;
    bell.moveTo(tassel);
    bell.lineTo(tassel + QPointF(layout.staffWidth * 0.9, height * 0.06));
    bell.lineTo(tassel + QPointF(-layout.staffWidth * 0.9, height * 0.06));
    bell.closeSubpath();
    p.drawPath(bell);
    return image;
}

QImage FlagOnStaff(Side side, int width, int height) { return FlagOnStaffImage(side, width, height, true); }

QImage SmallFlag(Side side)
{
    const int w = 32;
    const int h = 20;
    const QImage flat = FlatFlag(side, w, h, false);
    QImage image = NewCanvas(w, h);
    // A gentle ripple: the picture keeps the canvas's size; the mask clips its wavy edges.
    WaveInto(image, flat, QRectF(0, 1, w, h - 2), 0.9, 1.2, side == Side::Union ? 0.4 : 1.0);
    return image;
}

QImage ArmyBadge(Side side)
{
    // Pixel art, 16 x 10: a staff in the first column, the flag on its upper eight rows.
    QImage image = NewCanvas(16, 10);
    std::vector<const char*> rows;
    if (side == Side::Union) {
        rows = {
            "sBBBBBrrrrrrrrrr",
            "sB*B*BWWWWWWWWWW",
            "sBB*BBrrrrrrrrrr",
            "sB*B*BWWWWWWWWWW",
            "sBBBBBrrrrrrrrrr",
            "sWWWWWWWWWWWWWWW",
            "srrrrrrrrrrrrrrr",
            "sWWWWWWWWWWWWWWW",
            "s",
            "s",
        };
    } else {
        // The battle flag: a saltire two pixels wide from corner to corner, a star at its crossing.
        static char flag[8][17];
        for (int y = 0; y < 8; ++y) {
            flag[y][0] = 's';
            for (int x = 0; x < 15; ++x) {
                const double arm1 = std::abs(x - 2.0 * y - 0.5);
                const double arm2 = std::abs((14 - x) - 2.0 * y - 0.5);
                flag[y][x + 1] = (arm1 <= 1.0 || arm2 <= 1.0) ? 'b' : 'r';
            }
            flag[y][16] = '\0';
        }
        flag[3][8] = '*';
        flag[4][8] = '*';
        rows = {flag[0], flag[1], flag[2], flag[3], flag[4], flag[5], flag[6], flag[7], "s", "s"};
    }
    PaintPixels(image, 0, 0, rows, [side](char c) {
        switch (c) {
        case 's': return QColor(120, 84, 44);
        case 'B': return kUnionBlue;
        case 'r': return side == Side::Union ? kUnionRed : kRebelRed;
        case 'b': return QColor(70, 100, 200);
        case 'W':
        case '*':
        default: return kWhite;
        }
    });
    return image;
}

QImage CrossedFlags(int size)
{
    QImage image = NewCanvas(size, size);
    const int fw = static_cast<int>(size * 0.54);
    const int fh = static_cast<int>(size * 0.44);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The staffs cross low down: the battle flag's staff rises from the lower left and leans
    // right, the Union's from the lower right and leans left, its colours flying to the left
    // (mirrored, so that the canton stays next to the staff).
    const double lean = 19.0;
    const double spread = size * 0.13;
    const double length = size * 0.96;
    for (const Side side : {Side::Confederate, Side::Union}) {
        const bool mirrored = side == Side::Union;
        const StaffLayout layout = LayoutOnStaff(side, fw, fh, false);
        QImage face = FlagOnStaffImage(side, fw, fh, false);
        double axis = layout.staffX + layout.staffWidth / 2.0;
        if (mirrored) {
            face = face.mirrored(true, false);
            axis = fw - axis;
        }
        p.save();
        p.translate(size / 2.0 + (mirrored ? spread : -spread), size - 1.0);
        p.rotate(mirrored ? -lean : lean);
        // The lower part of the staff, below the flag's picture.
        QLinearGradient wood(-layout.staffWidth / 2, 0, layout.staffWidth / 2, 0);
        wood.setColorAt(0, QColor(92, 60, 30));
        wood.setColorAt(0.4, QColor(170, 122, 70));
        wood.setColorAt(1, QColor(80, 50, 24));
        p.fillRect(QRectF(-layout.staffWidth / 2, -length + fh - 1, layout.staffWidth, length - fh + 1), wood);
        p.drawImage(QPointF(-axis, -length), face);
        p.restore();
    }
    p.end();
    return image;
}

} // namespace art
