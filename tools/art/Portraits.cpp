// Commanders' portraits: busts in the manner of a tinted engraving, drawn from features chosen by
// a hash of the commander's name (shape of the face, hair, beard, hat, age), in the coat of his
// side (Union blue, Confederate grey). The small portraits are 70 x 80 so that the unit list's
// 50 x 60 crop from (20, 10) shows them whole; the splash screen has two large ones.
#include "Art.h"
#include "ArtCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPainterPath>
#include <QRadialGradient>
#include <QLinearGradient>
#include <QRegularExpression>
#include <QTextStream>
#include <cmath>
#include <stdexcept>

namespace art {

namespace {


enum class Hair { Bald, Receding, Parted, Swept, Curly };
enum class Beard { None, Moustache, Short, Long, Imperial, Chops, Curtain };
enum class Hat { None, Kepi, Slouch };

struct Features {
    double faceWidth;
    double faceLength;
    double jaw;
    double age;
    QColor skin;
    QColor hair;
    Hair hairStyle;
    Beard beard;
    Hat hat;
    QColor hatColour;
    QColor coat;
    int stars;
    bool doubleBreasted;
};

QColor Darker(QColor c, double f) { return QColor::fromRgbF(c.redF() * f, c.greenF() * f, c.blueF() * f); }

Features FeaturesOf(const QString& name, int side)
{
    // The name is lowercased before hashing, so names that differ only in letter case get the same
    // face. Every feature below is drawn from this one generator in a fixed sequence, so adding,
    // removing or reordering a draw changes every feature drawn after it, for every commander.
    Rng rng(HashText(name.toLower()) ^ 0x5eed5eedULL);
    Features f;
    f.faceWidth = rng.Range(0.86, 1.08);
    f.faceLength = rng.Range(0.0, 1.0);
    f.jaw = rng.Range(0.45, 0.85);
    f.age = rng.Range(0.0, 1.0);
    const QColor skins[] = {{232, 190, 160}, {222, 176, 142}, {238, 198, 172}, {214, 166, 130}, {226, 182, 150}};
    f.skin = skins[rng.Int(0, 4)];
    const QColor young[] = {{30, 24, 20}, {62, 42, 28}, {96, 66, 40}, {130, 70, 36}, {150, 118, 70}};
    const QColor old[] = {{120, 116, 110}, {170, 166, 160}, {205, 202, 196}};
    // A commander older than 0.72 takes one of the three grey shades, and anyone younger takes one
    // of the five darker shades. Either branch consumes exactly one draw, so the draws that follow
    // stay in step.
    f.hair = f.age > 0.72 ? old[rng.Int(0, 2)] : young[rng.Int(0, 4)];
    const int h = rng.Int(0, 9);
    // Only h below 3 can give baldness, and only past age 0.6; a younger man with the same h is
    // Receding instead. For example, h = 1 gives Bald at age 0.7 and Receding at age 0.5, and h =
    // 7 gives Swept at any age.
    f.hairStyle = f.age > 0.6 && h < 3 ? Hair::Bald : h < 3 ? Hair::Receding : h < 6 ? Hair::Parted : h < 8 ? Hair::Swept : Hair::Curly;
    const int b = rng.Int(0, 13);
    // The bands of b set how common each beard is: two values give None, three give Short, one
    // gives Chops. For example, b = 5 is Short, b = 9 is Imperial, and b = 13 is Curtain.
    f.beard = b < 2 ? Beard::None : b < 4 ? Beard::Moustache : b < 7 ? Beard::Short : b < 9 ? Beard::Long : b < 11 ? Beard::Imperial : b < 12 ? Beard::Chops : Beard::Curtain;
    // The hat value is drawn before an unknown side is settled, so a side of 0 does not shift the
    // hat draw.
    const int hat = rng.Int(0, 9);
    // A side of 0 means the side is unknown, and it is then drawn from the same generator. The
    // result stays tied to the name, and each call makes the same choice again.
    if (side == 0) {
        side = rng.Int(1, 2);
    }
    if (side == 1) {
        f.hat = hat < 6 ? Hat::None : hat < 8 ? Hat::Kepi : Hat::Slouch;
        f.hatColour = f.hat == Hat::Kepi ? QColor(34, 40, 78) : QColor(28, 26, 26);
        f.coat = QColor(30 + rng.Int(0, 10), 38 + rng.Int(0, 10), 76 + rng.Int(0, 16));
    } else {
        f.hat = hat < 5 ? Hat::None : hat < 7 ? Hat::Kepi : Hat::Slouch;
        // A Confederate kepi is a fixed grey. A slouch hat's brown is drawn channel by channel,
        // which adds three more draws to the sequence.
        f.hatColour = f.hat == Hat::Kepi ? QColor(120, 122, 126) : QColor(rng.Int(60, 110), rng.Int(55, 90), rng.Int(45, 70));
        // A butternut coat happens only when this draw is 0. Otherwise the coat is a grey with
        // small random offsets on each channel.
        const bool butternut = rng.Int(0, 5) == 0;
        f.coat = butternut ? QColor(140, 112, 74) : QColor(112 + rng.Int(0, 16), 116 + rng.Int(0, 14), 120 + rng.Int(0, 12));
    }
    f.stars = rng.Int(1, 3);
    // The coat is single-breasted only when this draw is 0.
    f.doubleBreasted = rng.Int(0, 4) > 0;
    return f;
}

// Paints a bust into the 100 x 120 box (the painter maps it to the target).
void PaintBust(QPainter& p, const Features& f, bool silhouette)
{
    // All coordinates are in the 100 x 120 box. cx is the centre line and fw is the face's
    // half-width. The chin runs from y 70 to 75 as faceLength goes from 0 to 1.
    const double cx = 50;
    const double fw = 17.0 * f.faceWidth;
    const double top = 22;
    const double chin = 70 + 5 * f.faceLength;
    const QColor ink(45, 34, 26);
    // A silhouette swaps every tint for a flat grey and stops once the face is drawn, so it has no
    // clothing details and no features.
    const QColor coat = silhouette ? QColor(70, 70, 74) : f.coat;
    const QColor skin = silhouette ? QColor(96, 96, 100) : f.skin;
    const QColor hair = silhouette ? QColor(80, 80, 84) : f.hair;
    // Shapes are painted in order, and each one covers the ones before it. The order below, from
    // back hair to hat, decides what shows.
    p.setPen(Qt::NoPen);

    // Long hair falls behind the head.
    if (!silhouette && (f.hairStyle == Hair::Swept || f.hairStyle == Hair::Curly)) {
        p.setBrush(Darker(hair, 0.85));
        p.drawEllipse(QPointF(cx, 48), fw * 1.22, 27);
    }
    // Coat and shoulders.
    QPainterPath body;
    // The coat outline starts and ends outside the box at x -5 and 105 and at y 121. This lets the
    // shoulders run off the picture's edges and bottom with no visible seam.
    body.moveTo(-5, 121);
    body.lineTo(-5, 104);
    body.cubicTo(4, 90, 22, 84, 38, 81);
    body.lineTo(cx, 92);
    body.lineTo(62, 81);
    body.cubicTo(78, 84, 96, 90, 105, 104);
    body.lineTo(105, 121);
    body.closeSubpath();
    QLinearGradient cloth(0, 80, 100, 120);
    cloth.setColorAt(0, coat.lighter(135));
    cloth.setColorAt(0.5, coat);
    cloth.setColorAt(1, Darker(coat, 0.6));
    p.setBrush(cloth);
    p.drawPath(body);
    // Neck.
    p.setBrush(Darker(skin, 0.86));
    // The neck rectangle spans y 58 to 86. Its top is hidden under the face and its bottom under
    // the collar, both of which are drawn later.
    p.drawRect(QRectF(cx - 8.5, 58, 17, 28));
    if (!silhouette) {
        // Shirt, cravat and the stand-up collar.
        p.setBrush(QColor(240, 236, 226));
        p.drawPath([&] { QPainterPath s; s.moveTo(41, 81); s.lineTo(cx, 99); s.lineTo(59, 81); s.lineTo(cx, 86); s.closeSubpath(); return s; }());
        p.setBrush(QColor(25, 22, 22));
        p.drawPath([&] { QPainterPath s; s.moveTo(44, 84); s.lineTo(cx, 89); s.lineTo(56, 84); s.lineTo(54, 90); s.lineTo(cx, 91); s.lineTo(46, 90); s.closeSubpath(); return s; }());
        p.setBrush(Darker(coat, 0.75));
        // The collar is a darker shade of the coat, laid over the shirt front so that only a V of
        // shirt shows between its lapels.
        p.drawPath([&] { QPainterPath s; s.moveTo(36, 82); s.lineTo(41, 76); s.lineTo(cx, 92); s.lineTo(59, 76); s.lineTo(64, 82); s.lineTo(cx, 104); s.closeSubpath(); return s; }());
        // Buttons: two rows on a general's double-breasted coat, one otherwise.
        p.setBrush(QColor(222, 182, 80));
        // Double-breasted coats get two columns near x 40 and 60 that splay outward by 0.6 per
        // row. Single-breasted coats get one column on the centre line, moved 4 lower.
        for (int i = 0; i < 4; ++i) {
            const double y = 100 + i * 6.5;
            if (f.doubleBreasted) {
                p.drawEllipse(QPointF(40 - i * 0.6, y), 1.5, 1.5);
                p.drawEllipse(QPointF(60 + i * 0.6, y), 1.5, 1.5);
            } else {
                p.drawEllipse(QPointF(cx, y + 4), 1.5, 1.5);
            }
        }
        // Shoulder straps with the stars of rank.
        for (const double dir : {-1.0, 1.0}) {
            p.save();
            // Each strap is moved to 30 units either side of centre at y 88 and tilted 24 degrees
            // to follow the slope of the shoulder. save and restore undo this transform before the
            // other strap is drawn.
            p.translate(cx + dir * 30, 88);
            p.rotate(dir * 24);
            p.setBrush(QColor(214, 170, 60));
            p.drawRect(QRectF(-9, -3.2, 18, 6.4));
            p.setBrush(QColor(20, 22, 30));
            p.drawRect(QRectF(-7.6, -2.0, 15.2, 4.0));
            p.setBrush(QColor(235, 200, 90));
            for (int s = 0; s < f.stars; ++s) {
                // The stars are spaced 4.6 apart around the strap's centre. Three stars sit at
                // -4.6, 0 and 4.6, and two stars at -2.3 and 2.3.
                p.drawEllipse(QPointF((s - (f.stars - 1) / 2.0) * 4.6, 0), 1.2, 1.2);
            }
            p.restore();
        }
    }
    // Ears.
    p.setBrush(Darker(skin, 0.92));
    // The ears are centred on the face's edge. The face is drawn after them, so only their outer
    // halves show.
    p.drawEllipse(QPointF(cx - fw, 49), 3.2, 6.2);
    p.drawEllipse(QPointF(cx + fw, 49), 3.2, 6.2);
    // The face.
    QPainterPath face;
    // The outline is four cubic curves from the crown round to the chin and back. jaw pulls the
    // lower curves inward, so a smaller jaw gives a narrower chin.
    face.moveTo(cx, top);
    face.cubicTo(cx + fw * 0.95, top, cx + fw, 33, cx + fw, 46);
    face.cubicTo(cx + fw, 58, cx + fw * f.jaw + 3, chin - 3, cx, chin);
    face.cubicTo(cx - fw * f.jaw - 3, chin - 3, cx - fw, 58, cx - fw, 46);
    face.cubicTo(cx - fw, 33, cx - fw * 0.95, top, cx, top);
    // The focal point sits up and to the left of the centre, so the face is lit from the upper
    // left and darkens toward the lower right.
    QRadialGradient light(QPointF(cx - 5, 42), fw * 1.5, QPointF(cx - 7, 38));
    light.setColorAt(0, skin.lighter(112));
    light.setColorAt(0.7, skin);
    light.setColorAt(1, Darker(skin, 0.78));
    p.setBrush(light);
    p.drawPath(face);
    // A silhouette gets only a flat cap of hair over the crown and returns here.
    if (silhouette) {
        p.setBrush(Darker(skin, 0.9));
        p.drawEllipse(QPointF(cx, 27), fw * 0.98, 9);
        return;
    }
    // Hair on the crown.
    p.setBrush(hair);
    switch (f.hairStyle) {
    case Hair::Bald:
        // A bald head keeps only two tufts at the temples.
        p.drawEllipse(QPointF(cx - fw * 0.92, 40), 3.2, 7);
        p.drawEllipse(QPointF(cx + fw * 0.92, 40), 3.2, 7);
        break;
    case Hair::Receding: {
        QPainterPath cap;
        cap.moveTo(cx - fw - 1, 42);
        cap.cubicTo(cx - fw - 2, 14, cx + fw + 2, 14, cx + fw + 1, 42);
        // The inner curve of the receding cap dips only to y 27 at the centre, which leaves a high
        // forehead.
        cap.cubicTo(cx + fw * 0.7, 30, cx + fw * 0.4, 26, cx, 27);
        cap.cubicTo(cx - fw * 0.4, 26, cx - fw * 0.7, 30, cx - fw - 1, 42);
        p.drawPath(cap);
        break;
    }
    case Hair::Parted:
    case Hair::Swept:
    case Hair::Curly: {
        QPainterPath cap;
        cap.moveTo(cx - fw - 2, 46);
        cap.cubicTo(cx - fw - 4, 10, cx + fw + 4, 10, cx + fw + 2, 46);
        // The fuller cap comes down to y 46 at the sides. Its hairline peaks at cx + 4 rather than
        // at the centre, which makes it lopsided.
        cap.cubicTo(cx + fw * 0.9, 34, cx + fw * 0.6, 30, cx + 4, 31);
        cap.cubicTo(cx - fw * 0.3, 33, cx - fw * 0.8, 30, cx - fw - 2, 46);
        p.drawPath(cap);
        if (f.hairStyle == Hair::Parted) {
            p.setPen(QPen(Darker(hair, 0.6), 0.9));
            p.drawLine(QPointF(cx - fw * 0.45, 18), QPointF(cx - fw * 0.5, 29));
            p.setPen(Qt::NoPen);
        }
        // Curls are added only when no hat is worn.
        if (f.hairStyle == Hair::Curly && f.hat == Hat::None) {
            // Curls around the crown, from temple to temple.
            for (int i = 0; i < 7; ++i) {
                // The angles run from 1.1π to 1.9π, where the sine is negative. The curls
                // therefore follow the upper arc from temple to temple, rising to y 18 at 1.5π.
                const double a = kPi * (1.1 + 0.8 * i / 6.0);
                p.drawEllipse(QPointF(cx + fw * 0.95 * std::cos(a), 36 + 18 * std::sin(a)), 3.6, 3.2);
            }
        }
        break;
    }
    }
    // Brows, eyes, nose and mouth.
    const double ex = 7.2 * f.faceWidth;
    p.setPen(QPen(Darker(hair, 0.8), 1.9, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cx - ex - 4, 40.5), QPointF(cx - ex + 3.5, 40));
    p.drawLine(QPointF(cx + ex - 3.5, 40), QPointF(cx + ex + 4, 40.5));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(250, 246, 238));
    p.drawEllipse(QPointF(cx - ex, 45), 3.0, 1.5);
    p.drawEllipse(QPointF(cx + ex, 45), 3.0, 1.5);
    p.setBrush(QColor(40, 34, 30));
    // The pupils are shifted 0.4 to the right, so both eyes look the same way.
    p.drawEllipse(QPointF(cx - ex + 0.4, 45), 1.45, 1.45);
    p.drawEllipse(QPointF(cx + ex + 0.4, 45), 1.45, 1.45);
    p.setPen(QPen(Darker(skin, 0.62), 1.2, Qt::SolidLine, Qt::RoundCap));
    QPainterPath nose;
    nose.moveTo(cx - 1, 45);
    nose.cubicTo(cx + 1, 50, cx + 3.5, 54, cx + 2.5, 56);
    nose.cubicTo(cx + 1, 57.5, cx - 2, 57.5, cx - 3, 56);
    p.setBrush(Qt::NoBrush);
    p.drawPath(nose);
    // Commanders past age 0.55 get a forehead crease and two lines running down from the nose.
    if (f.age > 0.55) {
        p.setPen(QPen(Darker(skin, 0.75), 0.7));
        p.drawLine(QPointF(cx - 6, 30.5), QPointF(cx + 6, 30.2));
        p.drawLine(QPointF(cx - 6.5, 56), QPointF(cx - 9, 62));
        p.drawLine(QPointF(cx + 6.5, 56), QPointF(cx + 9, 62));
    }
    p.setPen(QPen(QColor(120, 60, 50), 1.3, Qt::SolidLine, Qt::RoundCap));
    // The mouth is drawn before any beard, so a moustache painted later can cover its ends.
    p.drawLine(QPointF(cx - 4.5, 62.5), QPointF(cx + 4.5, 62.5));
    p.setPen(Qt::NoPen);
    // Beard and moustache.
    p.setBrush(hair);
    // The moustache uses whatever brush is current when it is called, which is the hair colour set
    // just above.
    const auto moustache = [&] {
        QPainterPath m;
        m.moveTo(cx, 58.2);
        m.cubicTo(cx + 5, 57.5, cx + 9, 60, cx + 10, 64.5);
        m.cubicTo(cx + 6, 62, cx + 3, 62, cx, 62);
        m.cubicTo(cx - 3, 62, cx - 6, 62, cx - 10, 64.5);
        m.cubicTo(cx - 9, 60, cx - 5, 57.5, cx, 58.2);
        p.drawPath(m);
    };
    switch (f.beard) {
    case Beard::None:
        break;
    case Beard::Moustache:
        moustache();
        break;
    case Beard::Short:
    case Beard::Long:
    case Beard::Curtain: {
        // The beard hangs this far below the chin: 30 for Long, 9 for Short and 5 for Curtain.
        const double length = f.beard == Beard::Long ? 30 : f.beard == Beard::Short ? 9 : 5;
        QPainterPath b;
        // The outer edge runs from ear level at y 44 down to chin + length + 1 and back up the
        // other side.
        b.moveTo(cx - fw - 0.5, 44);
        b.cubicTo(cx - fw - 1, 62, cx - fw * 0.8, chin + length, cx, chin + length + 1);
        b.cubicTo(cx + fw * 0.8, chin + length, cx + fw + 1, 62, cx + fw + 0.5, 44);
        if (f.beard == Beard::Curtain) {
            // A Curtain beard's inner edge climbs back to just above the chin. This leaves the
            // mouth and cheeks bare and makes a fringe along the jaw, which is why no moustache is
            // added.
            b.cubicTo(cx + fw * 0.8, 60, cx + fw * 0.5, chin - 2, cx, chin - 1);
            b.cubicTo(cx - fw * 0.5, chin - 2, cx - fw * 0.8, 60, cx - fw - 0.5, 44);
        } else {
            // For the other beards the inner edge passes through y 64.5, just below the mouth line
            // at 62.5, so the lips stay visible under the moustache.
            b.cubicTo(cx + fw * 0.75, 54, cx + 6, 64, cx, 64.5);
            b.cubicTo(cx - 6, 64, cx - fw * 0.75, 54, cx - fw - 0.5, 44);
        }
        b.closeSubpath();
        p.drawPath(b);
        if (f.beard != Beard::Curtain) {
            moustache();
        }
        break;
    }
    case Beard::Imperial: {
        moustache();
        QPainterPath tuft;
        tuft.moveTo(cx - 3.5, 64.5);
        tuft.lineTo(cx + 3.5, 64.5);
        // The tuft is a narrow triangle from just under the mouth down to 10 below the chin.
        tuft.lineTo(cx, chin + 10);
        tuft.closeSubpath();
        p.drawPath(tuft);
        break;
    }
    case Beard::Chops: {
        moustache();
        for (const double dir : {-1.0, 1.0}) {
            QPainterPath c;
            c.moveTo(cx + dir * (fw + 0.5), 42);
            // Each chop runs from y 42 at the face's edge down to y 64.5, ending 9.5 from the
            // centre, where it meets the moustache's tip.
            c.cubicTo(cx + dir * (fw + 1), 58, cx + dir * fw * 0.9, 64, cx + dir * 9.5, 64.5);
            c.cubicTo(cx + dir * fw * 0.6, 56, cx + dir * fw * 0.75, 50, cx + dir * (fw - 3), 42);
            c.closeSubpath();
            p.drawPath(c);
        }
        break;
    }
    }
    // Hat.
    if (f.hat == Hat::Kepi) {
        QPainterPath crown;
        crown.moveTo(cx - fw * 1.05, 34);
        crown.lineTo(cx - fw * 0.92, 13);
        crown.cubicTo(cx - fw * 0.3, 10, cx + fw * 0.5, 10.5, cx + fw * 0.98, 12);
        crown.lineTo(cx + fw * 1.08, 33);
        crown.cubicTo(cx + fw * 0.4, 35, cx - fw * 0.4, 35, cx - fw * 1.05, 34);
        QLinearGradient felt(cx - fw, 0, cx + fw, 0);
        felt.setColorAt(0, f.hatColour.lighter(130));
        felt.setColorAt(1, Darker(f.hatColour, 0.7));
        p.setBrush(felt);
        p.drawPath(crown);
        p.setBrush(QColor(20, 18, 18));
        QPainterPath visor;
        visor.moveTo(cx - fw * 1.02, 33);
        visor.cubicTo(cx - fw * 0.5, 40, cx + fw * 0.5, 40, cx + fw * 1.05, 32.5);
        visor.cubicTo(cx + fw * 0.4, 35.5, cx - fw * 0.4, 35.5, cx - fw * 1.02, 33);
        p.drawPath(visor);
        p.setPen(QPen(QColor(210, 170, 70), 1.2));
        // The gold band at about y 29 sits just above the visor.
        p.drawLine(QPointF(cx - fw * 1.0, 29), QPointF(cx + fw * 1.05, 28.5));
        p.setPen(Qt::NoPen);
    } else if (f.hat == Hat::Slouch) {
        QLinearGradient felt(cx - fw * 2, 0, cx + fw * 2, 0);
        felt.setColorAt(0, f.hatColour.lighter(125));
        felt.setColorAt(1, Darker(f.hatColour, 0.65));
        p.setBrush(felt);
        QPainterPath crown;
        crown.moveTo(cx - fw * 0.98, 30);
        crown.cubicTo(cx - fw, 6, cx + fw, 6, cx + fw * 0.98, 30);
        crown.closeSubpath();
        p.drawPath(crown);
        // The brim is an ellipse almost twice the face's width, drawn over the foot of the crown.
        p.drawEllipse(QPointF(cx, 30), fw * 1.85, 5.2);
        p.setPen(QPen(QColor(205, 165, 60), 1.3));
        p.drawLine(QPointF(cx - fw * 0.98, 26.5), QPointF(cx + fw * 0.98, 26.5));
        p.setPen(Qt::NoPen);
    }
}

// A gentle line engraving over a painting: dark tones gather fine diagonal hatching.
void Engrave(QImage& image, double period)
{
    // The image is scanned pixel by pixel. Transparent pixels are skipped so that the hatching
    // stays inside the painted shape.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qAlpha(c) == 0) {
                continue;
            }
            const double lum = qGray(c) / 255.0;
            // The direction (0.8, 0.6) has length 1, so period is the spacing in pixels between
            // neighbouring diagonal lines.
            const double phase = std::fmod((x * 0.8 + y * 0.6) / period, 1.0);
            const double line = std::abs(phase - 0.5) * 2.0; // 0 at the centre of a line
            // depth is 0 for pixels with a grey level of 0.78 or more and rises to 1 for black, so
            // only the darker tones take any hatching.
            const double depth = std::max(0.0, 0.78 - lum) / 0.78;
            // A darkened pixel keeps 70 percent of its colour. For example, a grey level of 0.39
            // gives depth 0.5 and a threshold of 0.45, so 45 percent of each period is inked.
            const double ink = line < depth * 0.9 ? 0.7 : 1.0;
            image.setPixel(x, y, qRgba(static_cast<int>(qRed(c) * ink), static_cast<int>(qGreen(c) * ink),
                                       static_cast<int>(qBlue(c) * ink), qAlpha(c)));
        }
    }
}

void PaintBackground(QPainter& p, const QRectF& area)
{
    // The lightest point of the paper sits a tenth of the height above the centre, and the paper
    // darkens toward the corners over 0.7 of the height.
    QRadialGradient paper(area.center() - QPointF(0, area.height() * 0.1), area.height() * 0.7);
    paper.setColorAt(0, QColor(240, 230, 206));
    paper.setColorAt(1, QColor(196, 180, 146));
    p.fillRect(area, paper);
}

QImage SmallPortrait(const Features& f, bool silhouette)
{
    // The visible crop is (20, 10) to (70, 70); the bust is laid out in it.
    QImage image = DrawSmooth(70, 80, 4, [&](QPainter& p) {
        PaintBackground(p, QRectF(0, 0, 70, 80));
        p.save();
        p.translate(20, 10);
        // Halving both axes maps the 100 x 120 bust box onto the 50 x 60 crop that starts at (20,
        // 10).
        p.scale(50.0 / 100.0, 60.0 / 120.0);
        PaintBust(p, f, silhouette);
        p.restore();
    });
    return image;
}

} // namespace

std::vector<PortraitEntry> ReadPortraitTable(const QString& path)
{
    QFile file(path);
    // A table that cannot be opened is an error. The order-of-battle file further down is optional
    // and may be absent.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        throw std::runtime_error("cannot read the portrait table " + path.toStdString());
    }
    // A file name must be 3 to 8 capital letters, or UNDEFINED, followed by .BMP. For example,
    // ABCD.BMP passes, while AB.BMP and abc.bmp are rejected.
    static const QRegularExpression fileName(QStringLiteral("^([A-Z]{3,8}|UNDEFINED)\\.BMP$"));
    std::vector<PortraitEntry> entries;
    QTextStream in(&file);
    int lineNumber = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        // Only lines that begin with '#' in the first column are comments. An indented '#' is read
        // as data.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The columns are separated by tabs. The display name in column 0 is kept exactly as
        // written, but the file name is trimmed.
        const QStringList columns = line.split(QLatin1Char('\t'));
        if (columns.size() < 2 || !fileName.match(columns[1].trimmed()).hasMatch()) {
            throw std::runtime_error("portrait table line " + std::to_string(lineNumber) + ": expected a name, a tab and a file name like ABC.BMP");
        }
        PortraitEntry entry;
        entry.displayName = columns[0];
        entry.fileName = columns[1].trimmed();
        // A missing third column, or one that is not a number, gives side 0, which means the side
        // is unknown.
        entry.side = columns.size() > 2 ? columns[2].trimmed().toInt() : 0;
        entries.push_back(entry);
    }
    // Where the table does not give a commander's side, the order of battle beside it does
    // (its rows name each commander with his side).
    QFile battle(QFileInfo(path).absolutePath() + QStringLiteral("/order_of_battle.sql"));
    if (battle.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // The pattern matches rows shaped like VALUES (id, side, ..., 'name'). It captures the
        // second integer as the side and the first quoted string as the name, reading '' inside
        // the quotes as one quote. For example, VALUES (3, 2, 'it''s') gives the key it's with
        // side 2.
        static const QRegularExpression row(QStringLiteral("VALUES\\s*\\(\\s*-?\\d+\\s*,\\s*(\\d+)\\s*,[^']*'((?:[^']|'')*)'"));
        QHash<QString, int> sides;
        const QString text = QString::fromUtf8(battle.readAll());
        for (auto it = row.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            // Both the keys here and the names looked up below are lowercased, so matching ignores
            // case. A name that appears twice keeps the side from its last row.
            sides.insert(m.captured(2).replace(QStringLiteral("''"), QStringLiteral("'")).toLower(), m.captured(1).toInt());
        }
        for (PortraitEntry& entry : entries) {
            if (entry.side == 0) {
                // Only sides still unknown are filled from the table. A name that is not found
                // stays at 0.
                entry.side = sides.value(entry.displayName.toLower(), 0);
            }
        }
    }
    // The first two lines are the two army commanders.
    if (entries.size() >= 2) {
        // If the sides are still unknown, the first entry falls back to side 1 and the second to
        // side 2.
        if (entries[0].side == 0) {
            entries[0].side = 1;
        }
        if (entries[1].side == 0) {
            entries[1].side = 2;
        }
    }
    return entries;
}

QImage PortraitMask()
{
    // Opaque over the part the unit list shows, with softly rounded corners.
    return DrawSmooth(70, 80, 4, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        // The opaque area matches the 50 x 60 crop used by the unit list.
        p.drawRoundedRect(QRectF(20, 10, 50, 60), 5, 5);
    });
}

QImage Portrait(const QString& displayName, int side) { return SmallPortrait(FeaturesOf(displayName, side), false); }

// The placeholder is a grey silhouette, built from a fixed name on side 1.
QImage PlaceholderPortrait() { return SmallPortrait(FeaturesOf(QStringLiteral("unknown"), 1), true); }

QImage LargePortrait(const QString& displayName, int side)
{
    const Features f = FeaturesOf(displayName, side);
    // The oval is centred on the picture's 237-wide middle (118.5) and runs from y 6 to 214. This
    // leaves the strip below it for the name, which starts at y 218.
    const QRectF oval(118.5 - 96, 6, 192, 208);
    QImage image = DrawSmooth(237, 255, 2, [&](QPainter& p) {
        QPainterPath clip;
        clip.addEllipse(oval);
        p.save();
        p.setClipPath(clip);
        PaintBackground(p, oval);
        // The bust box is scaled to 204 x 232 and set 6 to the left of the oval. This makes it
        // wider and taller than the oval, so the shoulders run past the clip.
        p.translate(oval.left() - 6, oval.top() + 4);
        p.scale(204.0 / 100.0, 232.0 / 120.0);
        PaintBust(p, f, false);
        p.restore();
    });
    // The hatching is applied before the frame and the name are drawn, so those two stay
    // unhatched.
    Engrave(image, 3.2);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    // A gilt oval frame.
    QLinearGradient gilt(oval.topLeft(), oval.bottomRight());
    gilt.setColorAt(0, QColor(250, 220, 130));
    gilt.setColorAt(0.5, QColor(170, 120, 40));
    gilt.setColorAt(1, QColor(240, 200, 100));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(gilt), 5));
    // The 5-wide gilt pen is centred 2 inside the oval, so it covers the band from -0.5 to 4.5.
    // The two thin dark ellipses below trace exactly those edges.
    p.drawEllipse(oval.adjusted(2, 2, -2, -2));
    p.setPen(QPen(QColor(90, 60, 20), 1));
    p.drawEllipse(oval.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.drawEllipse(oval.adjusted(4.5, 4.5, -4.5, -4.5));
    // The commander's name beneath.
    p.setPen(QColor(40, 30, 22));
    p.setFont(SerifFont(14, true));
    p.drawText(QRectF(0, 218, 237, 36), Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, displayName);
    return image;
}

void WritePortraits(const QString& tablePath, const QString& folder)
{
    const std::vector<PortraitEntry> entries = ReadPortraitTable(tablePath);
    // The mask and the placeholder are written on every run, whatever the table holds.
    SavePicture(PortraitMask(), folder, QStringLiteral("MASK.BMP"));
    SavePicture(PlaceholderPortrait(), folder, QStringLiteral("UNDEFINED.BMP"));
    QStringList written;
    for (const PortraitEntry& entry : entries) {
        // Entries that point to UNDEFINED.BMP reuse the placeholder. When several entries share a
        // file name, only the first one is drawn into it.
        if (entry.fileName == QLatin1String("UNDEFINED.BMP") || written.contains(entry.fileName)) {
            continue;
        }
        written << entry.fileName;
        SavePicture(Portrait(entry.displayName, entry.side), folder, entry.fileName);
    }
    // This check comes after the small portraits have been saved, so they are written even when
    // the call then throws.
    if (entries.size() < 2) {
        throw std::runtime_error("the portrait table must begin with the two army commanders");
    }
    // The first entry always becomes the Union picture and the second the Confederate one,
    // whatever their sides say.
    SavePicture(LargePortrait(entries[0].displayName, entries[0].side), folder, QStringLiteral("union_commander_237x255.png"));
    SavePicture(LargePortrait(entries[1].displayName, entries[1].side), folder, QStringLiteral("confederate_commander_237x255.png"));
}

} // namespace art
