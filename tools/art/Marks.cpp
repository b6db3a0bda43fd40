// The marks that make a unit's picture on the map, in the usual map symbols: a frame holding the
// arm of service (crossed diagonals for infantry, one diagonal for cavalry, a dot for artillery)
// and above it the size of the formation (II battalion, X brigade, XX division, XXX corps, XXXX
// army). They are white pixel art on transparency, so they read on the blue and the grey fill.
#include "Art.h"
#include "ArtCommon.h"

#include <cmath>
#include <cstdlib>

namespace art {

namespace {

const QColor kMark(255, 255, 255);

void Pixel(QImage& image, int x, int y, QColor colour)
{
    if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
        image.setPixelColor(x, y, colour);
    }
}

void Line(QImage& image, int x0, int y0, int x1, int y1, QColor colour)
{
    const int dx = std::abs(x1 - x0);
    const int dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1;
    const int sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        Pixel(image, x0, y0, colour);
        if (x0 == x1 && y0 == y1) {
            break;
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Frame(QImage& image, int left, int top, int right, int bottom, QColor colour)
{
    Line(image, left, top, right, top, colour);
    Line(image, left, bottom, right, bottom, colour);
    Line(image, left, top, left, bottom, colour);
    Line(image, right, top, right, bottom, colour);
}

// The frame of the symbol within the visible 20 x 10 of the insignia.
constexpr int kLeft = 3;
constexpr int kRight = 16;
constexpr int kTop = 0;
constexpr int kBottom = 8;

} // namespace

QImage Insignia(int type)
{
    QImage image = NewCanvas(24, 13);
    Frame(image, kLeft, kTop, kRight, kBottom, kMark);
    switch (type) {
    case 1: // infantry: both diagonals
        Line(image, kLeft, kTop, kRight, kBottom, kMark);
        Line(image, kLeft, kBottom, kRight, kTop, kMark);
        break;
    case 2: // cavalry: the rising diagonal
        Line(image, kLeft, kBottom, kRight, kTop, kMark);
        break;
    default: // artillery: a round shot in the middle
        PaintPixels(image, 7, 2, {
            "..WWWW..",
            ".WWWWWW.",
            ".WWWWWW.",
            ".WWWWWW.",
            "..WWWW..",
        }, [](char) { return kMark; });
        break;
    }
    return image;
}

QImage EchelonMark(int echelon)
{
    QImage image = NewCanvas(24, 13);
    const std::vector<const char*> cross = {"W..W", ".WW.", ".WW.", "W..W"};
    const std::vector<const char*> bars = {"W..W", "W..W", "W..W", "W..W"};
    // The army's four crosses are narrower, to stay clear of the picture's edges.
    const std::vector<const char*> narrow = {"W.W", ".W.", ".W.", "W.W"};
    const int count = echelon == 1 ? 1 : echelon - 1; // battalion II, brigade X ... army XXXX
    const int glyph = echelon == 5 ? 3 : 4;
    const int width = count * glyph + (count - 1);
    const int left = (20 - width) / 2;
    for (int i = 0; i < count; ++i) {
        PaintPixels(image, left + i * (glyph + 1), 3, echelon == 1 ? bars : echelon == 5 ? narrow : cross, [](char) { return kMark; });
    }
    return image;
}

QImage DeathMarker()
{
    // A black grave cross edged in white, laid over the fallen unit's picture.
    QImage image = NewCanvas(18, 18);
    const QColor ink(24, 20, 18);
    const QColor edge(255, 255, 255);
    const auto block = [&](int l, int t, int r, int b, QColor c) {
        for (int y = t; y <= b; ++y) {
            for (int x = l; x <= r; ++x) {
                Pixel(image, x, y, c);
            }
        }
    };
    block(6, 1, 11, 16, edge);  // the upright and its edge
    block(2, 4, 15, 9, edge);   // the arms and their edge
    block(7, 2, 10, 15, ink);
    block(3, 5, 14, 8, ink);
    return image;
}

} // namespace art
