/*
 * Keeps a process-wide cache of pictures and masked pictures keyed by full path under one mutex.
 * LoadLocked reads the file while that mutex is held, so the cache is checked and filled in one
 * step. Masked results are cached separately and built from cached pictures.
 */
#include "platform/Pictures.h"

#include "platform/Files.h"

#include <QHash>
#include <algorithm>
#include <mutex>

namespace {

std::mutex g_cacheMutex;
QHash<QString, QImage> g_pictures; // by full path; missing pictures are kept as null images
QHash<QString, QImage> g_masked;   // by full path of the picture, a tab, full path of the mask

QString PathOf(const QString& fileName) { return ResourcesFolder() + QLatin1Char('/') + fileName; }

// Callers must hold g_cacheMutex. A missing or unreadable file is cached as a null image, so it is
// not looked for again.
QImage LoadLocked(const QString& path)
{
    auto found = g_pictures.constFind(path);
    if (found != g_pictures.constEnd()) {
        return *found;
    }
    QImage image;
    if (FileExists(path)) {
        image.load(path);
    }
    g_pictures.insert(path, image);
    return image;
}

} // namespace

QImage ApplyMask(const QImage& picture, const QImage& mask)
{
    QImage result = picture.convertToFormat(QImage::Format_ARGB32);
    if (mask.isNull()) {
        return result;
    }
    const QImage grey = mask.convertToFormat(QImage::Format_RGB32);
    const int width = std::min(result.width(), grey.width());
    const int height = std::min(result.height(), grey.height());
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        const auto* maskLine = reinterpret_cast<const QRgb*>(grey.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            // A white mask pixel (grey 255) gives alpha 0 and a black one gives 255. Pixels
            // outside the mask keep the alpha the conversion gave them.
            const int alpha = 255 - qGray(maskLine[x]);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return result;
}

QImage LoadPicture(const QString& fileName)
{
    const QString path = PathOf(fileName);
    std::lock_guard<std::mutex> guard(g_cacheMutex);
    return LoadLocked(path);
}

QImage LoadPictureWithMask(const QString& fileName, const QString& maskName)
{
    const QString picturePath = PathOf(fileName);
    const QString maskPath = PathOf(maskName);
    const QString key = picturePath + QLatin1Char('\t') + maskPath;
    std::lock_guard<std::mutex> guard(g_cacheMutex);
    auto found = g_masked.constFind(key);
    if (found != g_masked.constEnd()) {
        return *found;
    }
    const QImage picture = LoadLocked(picturePath);
    QImage result;
    if (!picture.isNull()) {
        // The mask is loaded only when the picture exists; a null result is cached too.
        result = ApplyMask(picture, LoadLocked(maskPath));
    }
    g_masked.insert(key, result);
    return result;
}

void ClearPictureCache()
{
    std::lock_guard<std::mutex> guard(g_cacheMutex);
    // Handed-out copies remain valid after the cache is cleared.
    g_pictures.clear();
    g_masked.clear();
}
