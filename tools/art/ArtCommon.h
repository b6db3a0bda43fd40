#pragma once
// What every drawing of the art tool shares: a seeded random source, value noise, canvases drawn
// at a larger scale and reduced for smooth edges, and the writing of pictures with their masks.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cstdint>
#include <functional>
#include <random>

namespace art {

inline constexpr double kPi = 3.14159265358979323846;

// A deterministic random source with explicit formulas, so that every build draws the same art.
class Rng {
public:
    explicit Rng(uint64_t seed) : m_engine(seed) {}
    // Uniform in [0, 1): the top 53 bits times 2^-53.
    double Uniform() { return static_cast<double>(m_engine() >> 11) * (1.0 / 9007199254740992.0); }
    double Range(double low, double high) { return low + (high - low) * Uniform(); }
    // Whole number from low to high, both included.
    int Int(int low, int high) { return low + static_cast<int>(Uniform() * (high - low + 1)); }
    // Normal deviate (Box-Muller).
    double Gauss();

private:
    std::mt19937_64 m_engine;
};

// A 64-bit hash of a text (FNV-1a), stable from build to build.
uint64_t HashText(const QString& text);

// Smooth value noise in [0, 1] on a lattice of unit cells, varied by seed.
double ValueNoise(double x, double y, uint32_t seed);
// A few octaves of value noise, in [0, 1].
double FractalNoise(double x, double y, uint32_t seed, int octaves);

// A transparent ARGB canvas.
QImage NewCanvas(int width, int height);
// Draws at `scale` times the size and reduces by averaging: smooth edges for small pictures.
QImage DrawSmooth(int width, int height, int scale, const std::function<void(QPainter&)>& draw);

// The mask of a picture with transparency: black where opaque, white where transparent, grey
// between (grey = 255 - alpha).
QImage MaskOf(const QImage& picture);

// Writes a picture by the extension of its name: PNG keeps its transparency; BMP and JPG are
// opaque (fully transparent pixels become `background`, partly transparent ones keep their own
// colour, since the mask carries the transparency). Throws std::runtime_error when it fails.
void SavePicture(const QImage& picture, const QString& folder, const QString& fileName,
                 QColor background = Qt::white);
// Writes a picture and its mask.
void SaveWithMask(const QImage& picture, const QString& folder, const QString& fileName,
                  const QString& maskName, QColor background = Qt::white);

// Pixel art: each character of `rows` other than ' ' and '.' sets one pixel to the colour that
// `palette` gives for it.
void PaintPixels(QImage& image, int left, int top, const std::vector<const char*>& rows,
                 const std::function<QColor(char)>& palette);

// Fonts of the machine the tool runs on (DejaVu), by family and pixel size.
QFont SerifFont(double pixelSize, bool bold = false, bool italic = false);
QFont SansFont(double pixelSize, bool bold = false);

// Paper: a warm, lightly mottled page tone for engravings and the introduction picture.
void FillPaper(QImage& image, uint32_t seed, QColor tone, double mottling);

} // namespace art
