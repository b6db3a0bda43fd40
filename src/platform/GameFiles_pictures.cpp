// The picture cache of the program's files.
#include "platform/GameFiles.h"

#include "platform/TrueColourBmp.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <system_error>

namespace {

QImage ReadPictureFile(const QString& path)
{
    if (!FileExists(path)) {
        return {};
    }
    QImage image = ReadTrueColourBmp(path);
    if (image.isNull()) {
        image.load(path);
    }
    return image;
}

} // namespace

// A picture this caller has taken on to read, outside the lock.
struct GameFiles::Reading {
    QString path;
    std::promise<QImage> promise;

    void Run()
    {
        try {
            promise.set_value(ReadPictureFile(path));
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
        // The picture is the cache's and its callers' from here on.
        promise = {};
    }
};

// The cached or pending picture of the path; a picture not asked for before is entered as
// pending and handed to the caller to read (the lock held).
GameFiles::PendingPicture GameFiles::FindOrTakeOn(const QString& path, std::vector<Reading>& readings)
{
    auto found = m_pictures.constFind(path);
    if (found != m_pictures.constEnd()) {
        return *found;
    }
    Reading& reading = readings.emplace_back();
    reading.path = path;
    PendingPicture pending = reading.promise.get_future().share();
    m_pictures.insert(path, pending);
    return pending;
}

// The picture of the path, read here (outside the lock, so that other threads may read other
// pictures meanwhile) unless it is cached or being read already.
QImage GameFiles::Load(const QString& path)
{
    std::vector<Reading> readings;
    PendingPicture pending;
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        pending = FindOrTakeOn(path, readings);
    }
    for (Reading& reading : readings) {
        reading.Run();
    }
    return pending.get();
}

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
            const int alpha = 255 - qGray(maskLine[x]);
            line[x] = qRgba(qRed(line[x]), qGreen(line[x]), qBlue(line[x]), alpha);
        }
    }
    return result;
}

QImage GameFiles::LoadPicture(const QString& fileName)
{
    return Load(ResourcePath(fileName));
}

void GameFiles::PreloadPictures(const QStringList& fileNames)
{
    std::vector<Reading> readings;
    std::lock_guard<std::mutex> guard(m_cacheMutex);
    for (const QString& fileName : fileNames) {
        FindOrTakeOn(ResourcePath(fileName), readings);
    }
    if (readings.empty()) {
        return;
    }
    QStringList paths;
    for (const Reading& reading : readings) {
        paths.append(reading.path);
    }
    // Readers done with their pictures are let go.
    std::erase_if(m_readers, [](const std::future<void>& reader) {
        return reader.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    try {
        // One thread reads them in turn, leaving the other cores to the start-up it overlaps. It
        // holds only its readings, never the cache: the cache waits for it before it goes.
        m_readers.push_back(std::async(std::launch::async, [readings = std::move(readings)]() mutable {
            for (Reading& reading : readings) {
                reading.Run();
            }
            // The cache alone holds the pictures from here on: one it forgets is let go.
            readings.clear();
        }));
    } catch (const std::system_error&) {
        // No thread to be had: the pictures are read when they are first loaded.
        for (const QString& path : std::as_const(paths)) {
            m_pictures.remove(path);
        }
    }
}

QImage GameFiles::LoadPictureWithMask(const QString& fileName, const QString& maskName)
{
    const QString picturePath = ResourcePath(fileName);
    const QString maskPath = ResourcePath(maskName);
    const QString key = picturePath + QLatin1Char('\t') + maskPath;
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        auto found = m_masked.constFind(key);
        if (found != m_masked.constEnd()) {
            return *found;
        }
    }
    const QImage picture = Load(picturePath);
    QImage result;
    if (!picture.isNull()) {
        result = ApplyMask(picture, Load(maskPath));
    }
    std::lock_guard<std::mutex> guard(m_cacheMutex);
    // Two threads may have masked the same picture at once: the first one kept is the one shared.
    auto found = m_masked.constFind(key);
    if (found != m_masked.constEnd()) {
        return *found;
    }
    m_masked.insert(key, result);
    return result;
}

void GameFiles::ForgetPicture(const QString& fileName)
{
    const QString path = ResourcePath(fileName);
    PendingPicture pending;
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        pending = m_pictures.take(path);
        // The masked pictures made from it, as the picture or as the mask.
        const QString asPicture = path + QLatin1Char('\t');
        const QString asMask = QLatin1Char('\t') + path;
        m_masked.removeIf([&](const QHash<QString, QImage>::iterator& entry) {
            return entry.key().startsWith(asPicture) || entry.key().endsWith(asMask);
        });
    }
    // A reading still under way finishes here, outside the lock, before the picture is let go.
    if (pending.valid()) {
        pending.wait();
    }
}

void GameFiles::FinishReadingAhead()
{
    std::vector<std::future<void>> readers;
    {
        std::lock_guard<std::mutex> guard(m_cacheMutex);
        readers.swap(m_readers);
    }
    readers.clear(); // joins the threads
}
