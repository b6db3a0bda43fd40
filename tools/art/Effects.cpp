// The short animations of battle: an exploding shell (a flash, a fireball, a pall of smoke) and a
// puff of gun smoke (a flash at the muzzle, then a white cloud that grows and thins). Each frame is
// computed pixel by pixel from noise, with soft edges that the masks carry as partial transparency.
#include "Art.h"
#include "ArtCommon.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

struct Rgba {
    double r, g, b, a;
};

Rgba Mix(const Rgba& x, const Rgba& y, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
}

// Renders a picture from a function of the pixel position (sub-sampled 3 x 3).
QImage Render(int size, const std::function<Rgba(double, double)>& shade)
{
    QImage image = NewCanvas(size, size);
    const int ss = 3;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < ss; ++sy) {
                for (int sx = 0; sx < ss; ++sx) {
                    const Rgba c = shade(x + (sx + 0.5) / ss, y + (sy + 0.5) / ss);
                    const double alpha = std::clamp(c.a, 0.0, 1.0);
                    r += c.r * alpha;
                    g += c.g * alpha;
                    b += c.b * alpha;
                    a += alpha;
                }
            }
            const double n = ss * ss;
            const auto byte = [](double v) { return std::clamp(static_cast<int>(v + 0.5), 0, 255); };
            image.setPixel(x, y, qRgba(byte(r / n), byte(g / n), byte(b / n), byte(a / n * 255)));
        }
    }
    return image;
}

struct Billow {
    double x, y, r;
};

// A cloud of overlapping billows lit from the upper left; returns coverage 0..1 and light 0..1.
void Cloud(const std::vector<Billow>& billows, double px, double py, uint32_t seed, double& cover, double& light)
{
    cover = 0;
    light = 0;
    const double wobble = FractalNoise(px / 3.5, py / 3.5, seed, 3) - 0.5;
    for (const Billow& b : billows) {
        const double dx = px - b.x;
        const double dy = py - b.y;
        const double d = std::sqrt(dx * dx + dy * dy) / (b.r * (1.0 + 0.45 * wobble));
        if (d >= 1.0) {
            continue;
        }
        const double c = std::clamp((1.0 - d) * 3.0, 0.0, 1.0);
        if (c > cover) {
            cover = c;
        }
        const double lit = 0.5 + 0.5 * std::clamp(-(dx + dy) / (b.r * 1.5), -1.0, 1.0);
        light = std::max(light, lit * (1.0 - 0.3 * d));
    }
}

} // namespace

QImage ExplosionFrame(int frame)
{
    const int size = 32;
    const double c = size / 2.0;
    const uint32_t seed = 9100U + static_cast<uint32_t>(frame);
    const Rgba white{255, 255, 235, 1};
    const Rgba yellow{255, 230, 90, 1};
    const Rgba orange{245, 140, 30, 1};
    const Rgba red{190, 50, 20, 1};
    const Rgba smoke{70, 60, 52, 1};
    const Rgba clear{60, 50, 45, 0};
    return Render(size, [&](double x, double y) -> Rgba {
        const double dx = x - c;
        const double dy = y - c;
        const double dist = std::sqrt(dx * dx + dy * dy);
        const double angle = std::atan2(dy, dx);
        const double n = FractalNoise(x / 5.0, y / 5.0, seed, 3);
        if (frame == 1) {
            // The flash: a white-hot core with ragged rays.
            const double rays = 0.5 + 0.5 * std::cos(angle * 7 + 1.3) * std::cos(angle * 3);
            const double reach = 5.0 + 8.0 * rays * (0.6 + 0.8 * n);
            const double t = dist / reach;
            if (t >= 1) {
                return clear;
            }
            Rgba col = t < 0.35 ? Mix(white, yellow, t / 0.35) : Mix(yellow, orange, (t - 0.35) / 0.65);
            col.a = t < 0.5 ? 1.0 : 1.0 - (t - 0.5) / 0.5;
            return col;
        }
        if (frame == 2) {
            // The fireball, with dark fragments flung out.
            const double reach = 10.5 * (0.8 + 0.45 * n);
            const double t = dist / reach;
            const double fleck = ValueNoise(x * 1.1, y * 1.1, seed + 5);
            if (t >= 1) {
                if (t < 1.4 && fleck > 0.86) {
                    return {40, 32, 28, 0.9};
                }
                return clear;
            }
            Rgba col = t < 0.3 ? Mix(white, yellow, t / 0.3) : t < 0.65 ? Mix(yellow, orange, (t - 0.3) / 0.35) : Mix(orange, red, (t - 0.65) / 0.35);
            if (t > 0.75) {
                col = Mix(col, smoke, (t - 0.75) / 0.25 * n);
            }
            col.a = t < 0.8 ? 1.0 : 1.0 - (t - 0.8) / 0.2;
            return col;
        }
        // The pall of smoke with embers glowing in it.
        std::vector<Billow> billows = {{c, c + 1, 10.5}, {c - 6, c - 3, 7.5}, {c + 6, c - 4, 7.0}, {c + 1, c - 8, 6.5}, {c - 3, c + 7, 6.0}};
        double cover = 0;
        double light = 0;
        Cloud(billows, x, y, seed, cover, light);
        if (cover <= 0) {
            return clear;
        }
        Rgba col = Mix(Rgba{40, 34, 30, 1}, Rgba{120, 108, 96, 1}, light);
        const double ember = ValueNoise(x * 0.9, y * 0.9, seed + 11);
        if (ember > 0.8 && dist < 8) {
            col = Mix(col, orange, (ember - 0.8) / 0.2);
        }
        col.a = 0.88 * cover;
        return col;
    });
}

QImage GunsmokeFrame(int frame)
{
    const int size = 24;
    const double c = size / 2.0;
    const uint32_t seed = 7300U + static_cast<uint32_t>(frame);
    const double grow = frame == 1 ? 0.55 : frame == 2 ? 0.8 : 1.0;
    const double density = frame == 1 ? 1.0 : frame == 2 ? 0.95 : 0.75;
    std::vector<Billow> billows = {{c, c, 6.5 * grow}, {c - 5 * grow, c + 2 * grow, 5 * grow}, {c + 5 * grow, c + 1 * grow, 5 * grow},
                                   {c - 1 * grow, c - 5 * grow, 4.5 * grow}, {c + 3 * grow, c + 5 * grow, 4 * grow}};
    return Render(size, [&](double x, double y) -> Rgba {
        double cover = 0;
        double light = 0;
        Cloud(billows, x, y, seed, cover, light);
        const double dx = x - c;
        const double dy = y - c;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (frame == 1 && dist < 3.2) {
            // The muzzle flash in the heart of the first puff.
            return Mix(Rgba{255, 250, 200, 1}, Rgba{250, 170, 60, 1}, dist / 3.2);
        }
        if (cover <= 0) {
            return {200, 200, 200, 0};
        }
        const double grey = 118 + 132 * light;
        return {grey, grey, grey * 0.98, density * cover};
    });
}

} // namespace art
