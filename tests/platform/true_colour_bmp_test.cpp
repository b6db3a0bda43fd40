// The quick reader of 24-bit BMP files gives exactly what Qt's reader gives, and hands every
// other kind of file back to it.
#include "platform/Random.h"
#include "platform/TrueColourBmp.h"

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstring>

namespace {

// Each test gets a fresh temporary folder, which it loses when the test ends; SetUp stops the test
// if the folder could not be made.
class TrueColourBmp : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString Path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }

    // Qt's own reading of the file, as the picture cache did it before.
    static QImage ReadByQt(const QString& path)
    {
        QImage image;
        image.load(path);
        return image;
    }

    // Beyond the pixels, the quick reader has to match Qt's format, size, resolution in both
    // directions and colour space. The ASSERT inside the loop stops at the first pixel that
    // differs, instead of reporting every one.
    static void ExpectSamePicture(const QImage& quick, const QImage& qt)
    {
        ASSERT_FALSE(qt.isNull());
        ASSERT_FALSE(quick.isNull());
        EXPECT_EQ(quick.format(), qt.format());
        EXPECT_EQ(quick.size(), qt.size());
        EXPECT_EQ(quick.dotsPerMeterX(), qt.dotsPerMeterX());
        EXPECT_EQ(quick.dotsPerMeterY(), qt.dotsPerMeterY());
        EXPECT_EQ(quick.colorSpace(), qt.colorSpace());
        for (int y = 0; y < qt.height(); ++y) {
            for (int x = 0; x < qt.width(); ++x) {
                ASSERT_EQ(quick.pixel(x, y), qt.pixel(x, y)) << "at " << x << "," << y;
            }
        }
    }

    QTemporaryDir m_dir;
};

TEST_F(TrueColourBmp, ReadsWhatQtReadsWhateverTheRowPadding)
{
    // A fixed seed, so each run writes the same pictures.
    RandomSource random(1863);
    // Widths of every remainder of the four-byte row alignment, and a tall narrow picture.
    const std::array<QSize, 6> sizes{QSize(1, 1), QSize(2, 3), QSize(3, 5), QSize(4, 2), QSize(37, 29),
                                     QSize(5, 300)};
    // A 24-bit row takes 3 bytes per pixel, padded to a multiple of 4: widths 1, 2, 3 and 4 need
    // 1, 2, 3 and 0 padding bytes (3 to 4, 6 to 8, 9 to 12, 12), and width 37 gives 111 bytes
    // padded to 112.
    for (const QSize& size : sizes) {
        QImage written(size, QImage::Format_RGB32);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                written.setPixel(x, y, qRgb(random.Range(0, 255), random.Range(0, 255), random.Range(0, 255)));
            }
        }
        // The resolution differs with the picture's width and height, and X differs from Y, so a
        // reader that drops or swaps them fails.
        written.setDotsPerMeterX(3937 + size.width());
        written.setDotsPerMeterY(2835 + size.height());
        const QString path = Path(QStringLiteral("picture_%1x%2.bmp").arg(size.width()).arg(size.height()));
        ASSERT_TRUE(written.save(path, "BMP"));
        SCOPED_TRACE(path.toStdString());
        ExpectSamePicture(ReadTrueColourBmp(path), ReadByQt(path));
        // The quick reading must also equal the picture that was saved, not just Qt's reading of
        // it.
        EXPECT_EQ(ReadTrueColourBmp(path), written);
    }
}

TEST_F(TrueColourBmp, ReadsTheShippedMapsAsQtDoes)
{
    for (const char* name : {"dunsmarrow_1488x1488.bmp", "dunsmarrow_topo_1488x1488.bmp"}) {
        const QString path = QStringLiteral(DUNSMARROW_RUN_DIR "/resources/") + QLatin1String(name);
        if (!QFile::exists(path)) {
            // GTEST_SKIP leaves the whole test, so neither picture is checked when the first is
            // absent.
            GTEST_SKIP() << "no shipped pictures in " << DUNSMARROW_RUN_DIR;
        }
        SCOPED_TRACE(name);
        ExpectSamePicture(ReadTrueColourBmp(path), ReadByQt(path));
    }
}

TEST_F(TrueColourBmp, LeavesOtherFilesToQt)
{
    QImage indexed(6, 4, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    indexed.fill(1);
    ASSERT_TRUE(indexed.save(Path(QStringLiteral("indexed.bmp")), "BMP"));
    QImage png(6, 4, QImage::Format_RGB32);
    png.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(png.save(Path(QStringLiteral("picture.png")), "PNG"));

    // A 24-bit file cut short, and one whose header promises rows stored top-down.
    QImage whole(8, 8, QImage::Format_RGB32);
    whole.fill(qRgb(40, 50, 60));
    ASSERT_TRUE(whole.save(Path(QStringLiteral("whole.bmp")), "BMP"));
    QFile source(Path(QStringLiteral("whole.bmp")));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QFile cut(Path(QStringLiteral("cut.bmp")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // Dropping the last 10 bytes leaves fewer pixel bytes than the header promises.
    cut.write(bytes.left(bytes.size() - 10));
    cut.close();
    QByteArray flipped = bytes;
    const int32_t negativeHeight = -8;
    // Byte 22 is the height field of the BMP header (14 bytes of file header, then the 4-byte size
    // and 4-byte width); a negative height marks rows stored top-down.
    std::memcpy(flipped.data() + 22, &negativeHeight, sizeof negativeHeight); // little-endian
    QFile topDown(Path(QStringLiteral("topdown.bmp")));
    ASSERT_TRUE(topDown.open(QIODevice::WriteOnly));
    topDown.write(flipped);
    topDown.close();

    for (const char* name : {"indexed.bmp", "picture.png", "cut.bmp", "topdown.bmp", "missing.bmp"}) {
        SCOPED_TRACE(name);
        // A null picture is how the quick reader hands a file back to Qt, and a missing file gets
        // the same answer.
        EXPECT_TRUE(ReadTrueColourBmp(Path(QLatin1String(name))).isNull());
    }
    // The untouched source still reads as Qt reads it, so the null results above come from the
    // changes made to the files.
    ExpectSamePicture(ReadTrueColourBmp(Path(QStringLiteral("whole.bmp"))),
                      ReadByQt(Path(QStringLiteral("whole.bmp"))));
}

} // namespace
