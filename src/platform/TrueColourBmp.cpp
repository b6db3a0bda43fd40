#include "platform/TrueColourBmp.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

constexpr int FileHeaderSize = 14;
constexpr int InfoHeaderSize = 40; // the plain Windows header; later versions go to Qt
constexpr int32_t LargestSide = 32768;
// Rows are read this many bytes at a time, or one row when a row is longer.
constexpr int64_t ChunkBytes = 256 * 1024;

uint16_t Word(const uchar* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t DoubleWord(const uchar* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// One stored row (blue, green, red a pixel) as opaque 32-bit pixels. Four pixels are twelve
// bytes, three little-endian words: taken a word at a time, a row costs a few instructions a pixel.
void ConvertRow(const uchar* source, QRgb* target, int width)
{
    constexpr uint32_t Opaque = 0xFF000000u;
    int x = 0;
    for (; std::endian::native == std::endian::little && x + 4 <= width; x += 4) {
        uint32_t w[3];
        std::memcpy(w, source, sizeof w);
        target[x] = Opaque | (w[0] & 0xFFFFFFu);
        target[x + 1] = Opaque | (w[0] >> 24) | ((w[1] & 0xFFFFu) << 8);
        target[x + 2] = Opaque | (w[1] >> 16) | ((w[2] & 0xFFu) << 16);
        target[x + 3] = Opaque | (w[2] >> 8);
        source += 12;
    }
    for (; x < width; ++x) {
        target[x] = Opaque | (static_cast<uint32_t>(source[2]) << 16) |
                    (static_cast<uint32_t>(source[1]) << 8) | source[0];
        source += 3;
    }
}

// Memory for the pixels of a large picture, mapped on its own. The kernel is asked for 2 MB
// pages and for all of them at once: filling a picture of 9 MB page by page would otherwise take
// one page fault every 4 kB, which costs more than reading the file. The memory goes back to the
// system as soon as the last copy of the picture does.
constexpr uintptr_t LargePage = 2 * 1024 * 1024;

struct PixelMapping {
    void* pixels = nullptr;
    size_t bytes = 0;

    static void Release(void* info)
    {
        auto* mapping = static_cast<PixelMapping*>(info);
        munmap(mapping->pixels, mapping->bytes);
        delete mapping;
    }
};

// A picture of the size in the opaque 32-bit format: a large one in pixels mapped as above, a
// small one as Qt makes it. Null when there is no memory for it.
QImage NewPicture(int width, int height)
{
    const int64_t bytesPerLine = static_cast<int64_t>(width) * 4;
    const uintptr_t pageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    // The mapping ends on a page boundary.
    const size_t bytes = static_cast<size_t>(
        (static_cast<uintptr_t>(bytesPerLine * height) + pageSize - 1) & ~(pageSize - 1));
    if (bytes < LargePage) {
        return QImage(width, height, QImage::Format_RGB32);
    }
    // A large page more than needed, so that the pixels can start on a large-page boundary.
    const size_t reservedBytes = bytes + LargePage;
    void* reserved = mmap(nullptr, reservedBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (reserved == MAP_FAILED) {
        return QImage(width, height, QImage::Format_RGB32);
    }
    const uintptr_t first = reinterpret_cast<uintptr_t>(reserved);
    const uintptr_t start = (first + LargePage - 1) & ~(LargePage - 1);
    const uintptr_t end = start + bytes;
    if (start > first) {
        munmap(reserved, start - first);
    }
    if (first + reservedBytes > end) {
        munmap(reinterpret_cast<void*>(end), first + reservedBytes - end);
    }
    auto* pixels = reinterpret_cast<uchar*>(start);
    // Both are only requests: without them the pages come one fault at a time, as ever.
    madvise(pixels, bytes, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
    madvise(pixels, bytes, MADV_POPULATE_WRITE);
#endif
    auto* mapping = new PixelMapping{pixels, bytes};
    return QImage(pixels, width, height, bytesPerLine, QImage::Format_RGB32, &PixelMapping::Release,
                  mapping);
}

} // namespace

QImage ReadTrueColourBmp(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    uchar header[FileHeaderSize + InfoHeaderSize];
    if (file.read(reinterpret_cast<char*>(header), sizeof header) != static_cast<qint64>(sizeof header)) {
        return {};
    }
    const uchar* info = header + FileHeaderSize;
    const int32_t width = static_cast<int32_t>(DoubleWord(info + 4));
    const int32_t height = static_cast<int32_t>(DoubleWord(info + 8));
    const uint32_t dataOffset = DoubleWord(header + 10);
    if (header[0] != 'B' || header[1] != 'M' || DoubleWord(info) != InfoHeaderSize ||
        Word(info + 12) != 1 || Word(info + 14) != 24 || DoubleWord(info + 16) != 0 ||
        width <= 0 || height <= 0 || width > LargestSide || height > LargestSide ||
        dataOffset < sizeof header) {
        return {};
    }
    const int64_t rowBytes = ((static_cast<int64_t>(width) * 24 + 31) / 32) * 4;
    if (file.size() < static_cast<int64_t>(dataOffset) + rowBytes * height || !file.seek(dataOffset)) {
        return {};
    }
    QImage image = NewPicture(width, height);
    if (image.isNull()) {
        return {};
    }
    const int rowsPerChunk = static_cast<int>(std::max<int64_t>(1, ChunkBytes / rowBytes));
    std::vector<uchar> chunk(static_cast<size_t>(rowBytes * std::min(rowsPerChunk, height)));
    // The file holds the bottom row first.
    for (int first = 0; first < height; first += rowsPerChunk) {
        const int rows = std::min(rowsPerChunk, height - first);
        const qint64 bytes = rowBytes * rows;
        if (file.read(reinterpret_cast<char*>(chunk.data()), bytes) != bytes) {
            return {};
        }
        for (int r = 0; r < rows; ++r) {
            const int y = height - 1 - (first + r);
            ConvertRow(chunk.data() + rowBytes * r, reinterpret_cast<QRgb*>(image.scanLine(y)), width);
        }
    }
    image.setDotsPerMeterX(static_cast<int32_t>(DoubleWord(info + 24)));
    image.setDotsPerMeterY(static_cast<int32_t>(DoubleWord(info + 28)));
    return image;
}
