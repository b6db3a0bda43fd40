/*
 * Shared helpers for the art tool: seeded noise, a supersampled canvas, mask and file writers,
 * pixel-art painting, fonts and a paper texture. The noise is deterministic for a given seed.
 * LatticeValue hashes integer grid points, ValueNoise blends the four points around a position,
 * FractalNoise sums octaves of ValueNoise, and FillPaper builds on both. DrawSmooth draws at scale
 * times the size and averages back down. SaveWithMask writes a picture through SavePicture and
 * then its alpha as a grey mask. SavePicture chooses the output format from the file's extension
 * and throws if the write fails.
 */
#include "ArtCommon.h"

#include <QDir>
#include <QImageWriter>
#include <cmath>
#include <stdexcept>

namespace art {

// Box-Muller: two uniform draws make one standard normal value. u1 is held at 1e-12 or above, so
// the log never sees zero.
double Rng::Gauss()
{
    const double u1 = std::max(Uniform(), 1e-12);
    const double u2 = Uniform();
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
}

// The 64-bit FNV-1a hash over the text's UTF-8 bytes, so equal text always gives the same seed.
uint64_t HashText(const QString& text)
{
    uint64_t hash = 1469598103934665603ULL;
    for (const char byte : text.toUtf8()) {
        hash ^= static_cast<uint8_t>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

namespace {

double LatticeValue(int x, int y, uint32_t seed)
{
    // Mixes the integer grid point and the seed into 32 bits. The low 24 bits are then scaled to
    // the range 0 to 1.
    uint32_t h = static_cast<uint32_t>(x) * 374761393U + static_cast<uint32_t>(y) * 668265263U + seed * 2246822519U;
    h = (h ^ (h >> 13)) * 1274126177U;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777215.0;
}

double SmoothStep(double t) { return t * t * (3.0 - 2.0 * t); }

} // namespace

double ValueNoise(double x, double y, uint32_t seed)
{
    // std::floor before the cast keeps negative coordinates in the right cell; -0.5 falls in cell
    // -1, not 0.
    const double fx = std::floor(x);
    const double fy = std::floor(y);
    const int ix = static_cast<int>(fx);
    const int iy = static_cast<int>(fy);
    const double tx = SmoothStep(x - fx);
    const double ty = SmoothStep(y - fy);
    const double a = LatticeValue(ix, iy, seed);
    const double b = LatticeValue(ix + 1, iy, seed);
    const double c = LatticeValue(ix, iy + 1, seed);
    const double d = LatticeValue(ix + 1, iy + 1, seed);
    // A bilinear blend of the four corners, weighted by smoothstep. At an integer point both
    // weights are 0, so the result is that corner's value a.
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

double FractalNoise(double x, double y, uint32_t seed, int octaves)
{
    double sum = 0;
    double weight = 1;
    double total = 0;
    // Each octave halves its weight, doubles its frequency and gets its own seed. With 4 octaves
    // the weights are 1, 0.5, 0.25 and 0.125, and dividing by their total of 1.875 keeps the sum
    // between 0 and 1.
    for (int i = 0; i < octaves; ++i) {
        sum += weight * ValueNoise(x, y, seed + static_cast<uint32_t>(i) * 101U);
        total += weight;
        weight *= 0.5;
        x *= 2.0;
        y *= 2.0;
    }
    return sum / total;
}

QImage NewCanvas(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Supersampling: the caller draws in the target's own coordinates on a canvas scale times larger,
// and the result is averaged back down to the target size.
QImage DrawSmooth(int width, int height, int scale, const std::function<void(QPainter&)>& draw)
{
    QImage big = NewCanvas(width * scale, height * scale);
    {
        QPainter painter(&big);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::TextAntialiasing, true);
        painter.scale(scale, scale);
        draw(painter);
    }
    // Box filter: every output pixel is the mean of its scale x scale block (premultiplied, so
    // edges against transparency keep their colour).
    QImage small = NewCanvas(width, height);
    const int area = scale * scale;
    for (int y = 0; y < height; ++y) {
        auto* out = reinterpret_cast<QRgb*>(small.scanLine(y));
        for (int x = 0; x < width; ++x) {
            int r = 0, g = 0, b = 0, a = 0;
            for (int sy = 0; sy < scale; ++sy) {
                const auto* in = reinterpret_cast<const QRgb*>(big.constScanLine(y * scale + sy));
                for (int sx = 0; sx < scale; ++sx) {
                    const QRgb p = in[x * scale + sx];
                    r += qRed(p);
                    g += qGreen(p);
                    b += qBlue(p);
                    a += qAlpha(p);
                }
            }
            // Adding half the area rounds the mean to the nearest value. With a scale of 4, a
            // block half covered by full alpha sums to 2040, and (2040 + 8) / 16 gives 128.
            out[x] = qRgba((r + area / 2) / area, (g + area / 2) / area, (b + area / 2) / area, (a + area / 2) / area);
        }
    }
    return small;
}

QImage MaskOf(const QImage& picture)
{
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage mask(argb.width(), argb.height(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(mask.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // Inverted alpha: an opaque pixel becomes black in the mask and a transparent one
            // white.
            const int grey = 255 - qAlpha(in[x]);
            out[x] = qRgb(grey, grey, grey);
        }
    }
    return mask;
}

void SavePicture(const QImage& picture, const QString& folder, const QString& fileName, QColor background)
{
    // Creates the folder, and any parents, before writing.
    QDir().mkpath(folder);
    const QString path = folder + QLatin1Char('/') + fileName;
    const QString lower = fileName.toLower();
    QImage out;
    if (lower.endsWith(QLatin1String(".png"))) {
        out = picture.convertToFormat(QImage::Format_ARGB32);
    } else {
        // Opaque formats: the colour itself (not darkened by its transparency), the background
        // where nothing was drawn.
        const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
        out = QImage(argb.width(), argb.height(), QImage::Format_RGB32);
        for (int y = 0; y < argb.height(); ++y) {
            const auto* in = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            auto* o = reinterpret_cast<QRgb*>(out.scanLine(y));
            for (int x = 0; x < argb.width(); ++x) {
                o[x] = qAlpha(in[x]) == 0 ? background.rgb() : qRgb(qRed(in[x]), qGreen(in[x]), qBlue(in[x]));
            }
        }
    }
    QImageWriter writer(path);
    if (lower.endsWith(QLatin1String(".jpg"))) {
        writer.setFormat("jpg");
        // Any extension other than .jpg or .bmp is written as PNG.
        writer.setQuality(100);
    } else if (lower.endsWith(QLatin1String(".bmp"))) {
        writer.setFormat("bmp");
    } else {
        writer.setFormat("png");
    }
    if (!writer.write(out)) {
        // A failed write becomes an exception that names the path and the writer's error.
        throw std::runtime_error("cannot write " + path.toStdString() + ": " + writer.errorString().toStdString());
    }
}

void SaveWithMask(const QImage& picture, const QString& folder, const QString& fileName,
                  const QString& maskName, QColor background)
{
    SavePicture(picture, folder, fileName, background);
    // The mask takes the same folder, under its own name, with SavePicture's default background.
    SavePicture(MaskOf(picture), folder, maskName);
}

void PaintPixels(QImage& image, int left, int top, const std::vector<const char*>& rows,
                 const std::function<QColor(char)>& palette)
{
    for (size_t row = 0; row < rows.size(); ++row) {
        const char* line = rows[row];
        for (int col = 0; line[col] != '\0'; ++col) {
            const char c = line[col];
            // Spaces and dots leave the image untouched. Every other character is looked up in the
            // palette, and pixels outside the image are clipped.
            if (c == ' ' || c == '.') {
                continue;
            }
            const int x = left + col;
            const int y = top + static_cast<int>(row);
            if (x >= 0 && y >= 0 && x < image.width() && y < image.height()) {
                image.setPixelColor(x, y, palette(c));
            }
        }
    }
}

QFont SerifFont(double pixelSize, bool bold, bool italic)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    // The size is rounded to whole pixels and never goes below 1.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    font.setItalic(italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont SansFont(double pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
    font.setBold(bold);
    return font;
}

void FillPaper(QImage& image, uint32_t seed, QColor tone, double mottling)
{
    const double cx = image.width() / 2.0;
    const double cy = image.height() / 2.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const double n = FractalNoise(x / 23.0, y / 23.0, seed, 4) - 0.5;
            const double fine = ValueNoise(x / 1.7, y / 1.7, seed + 7) - 0.5;
            // A little darker toward the edges, like an old sheet.
            const double dx = (x - cx) / cx;
            const double dy = (y - cy) / cy;
            // Darkening starts beyond 0.75 of the way from the centre to an edge. At a corner the
            // distance is about 1.414, so the factor loses about 0.23.
            const double edge = std::max(0.0, std::sqrt(dx * dx + dy * dy) - 0.75) * 0.35;
            const double f = 1.0 + mottling * n + 0.04 * fine - edge;
            // The blue channel is scaled by a further 0.98, and every channel is clamped to 0 to
            // 255, since the factor can go above 1.
            image.setPixel(x, y, qRgb(std::clamp(static_cast<int>(tone.red() * f), 0, 255),
                                      std::clamp(static_cast<int>(tone.green() * f), 0, 255),
                                      std::clamp(static_cast<int>(tone.blue() * f * 0.98), 0, 255)));
        }
    }
}

} // namespace art
