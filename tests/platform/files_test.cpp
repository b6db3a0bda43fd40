// The application's folders and the picture cache.
#include "platform/Files.h"
#include "platform/Pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <thread>
#include <vector>

namespace {

class ResourceFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("resources")));
        SetAppFolder(m_dir.path() + QStringLiteral("/"));
        ClearPictureCache();
    }
    void TearDown() override
    {
        SetAppFolder(QString());
        ClearPictureCache();
    }
    QString Resource(const QString& name) const { return m_dir.path() + QStringLiteral("/resources/") + name; }

    // A 4x2 picture of one colour, saved as BMP.
    void WritePicture(const QString& name, QRgb colour)
    {
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Resource(name), "BMP"));
    }

    QTemporaryDir m_dir;
};

TEST_F(ResourceFolder, FoldersFollowTheOverride)
{
    EXPECT_EQ(AppFolder(), m_dir.path());
    EXPECT_EQ(ResourcesFolder(), m_dir.path() + QStringLiteral("/resources"));
    EXPECT_TRUE(FileExists(ResourcesFolder()));
    EXPECT_FALSE(FileExists(Resource(QStringLiteral("missing.bmp"))));
    EXPECT_FALSE(FileExists(QString()));
    SetAppFolder(QString());
    EXPECT_NE(AppFolder(), m_dir.path()); // back to the executable's folder
}

TEST_F(ResourceFolder, PicturesLoadOnceByName)
{
    WritePicture(QStringLiteral("flag.bmp"), qRgb(200, 10, 10));
    const QImage first = LoadPicture(QStringLiteral("flag.bmp"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(4, 2));
    EXPECT_EQ(first.pixel(0, 0), qRgb(200, 10, 10));
    ASSERT_TRUE(QFile::remove(Resource(QStringLiteral("flag.bmp"))));
    EXPECT_EQ(LoadPicture(QStringLiteral("flag.bmp")), first); // kept for the rest of the run
    EXPECT_TRUE(LoadPicture(QStringLiteral("missing.bmp")).isNull());
}

TEST_F(ResourceFolder, PicturesReadAheadAreTheOnesLoadedAndForgottenOnesAreReadAgain)
{
    WritePicture(QStringLiteral("map.bmp"), qRgb(30, 120, 30));
    WritePicture(QStringLiteral("topo.bmp"), qRgb(0, 90, 0));
    PreloadPictures({QStringLiteral("map.bmp"), QStringLiteral("topo.bmp"), QStringLiteral("missing.bmp")});
    PreloadPictures({QStringLiteral("map.bmp")}); // already on its way: read once
    const QImage map = LoadPicture(QStringLiteral("map.bmp"));
    EXPECT_EQ(map.pixel(3, 1), qRgb(30, 120, 30));
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).constBits(), map.constBits());
    EXPECT_EQ(LoadPicture(QStringLiteral("topo.bmp")).pixel(0, 0), qRgb(0, 90, 0));
    EXPECT_TRUE(LoadPicture(QStringLiteral("missing.bmp")).isNull());

    // A forgotten picture, and what was masked with it, is read from its file the next time;
    // copies handed out stay as they were.
    const QString topo = QStringLiteral("topo.bmp");
    EXPECT_EQ(LoadPictureWithMask(QStringLiteral("map.bmp"), topo).pixel(0, 0), qRgba(30, 120, 30, 255 - 45));
    EXPECT_EQ(LoadPictureWithMask(topo, QStringLiteral("map.bmp")).pixel(0, 0), qRgba(0, 90, 0, 255 - 75));
    WritePicture(QStringLiteral("map.bmp"), qRgb(200, 200, 200));
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).pixel(0, 0), qRgb(30, 120, 30)); // cached
    ForgetPicture(QStringLiteral("map.bmp"));
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(LoadPictureWithMask(QStringLiteral("map.bmp"), topo).pixel(0, 0), qRgba(200, 200, 200, 255 - 45));
    EXPECT_EQ(LoadPictureWithMask(topo, QStringLiteral("map.bmp")).pixel(0, 0), qRgba(0, 90, 0, 255 - 200));
    EXPECT_EQ(map.pixel(0, 0), qRgb(30, 120, 30));
    FinishReadingAhead(); // the reading thread has let go of what it read
    EXPECT_TRUE(map.isDetached());
}

TEST_F(ResourceFolder, MaskGreyBecomesTransparency)
{
    WritePicture(QStringLiteral("unit.bmp"), qRgb(0, 0, 255));
    QImage mask(4, 2, QImage::Format_RGB32);
    const int greys[] = {0, 64, 128, 255};
    for (int x = 0; x < 4; ++x) {
        mask.setPixel(x, 0, qRgb(greys[x], greys[x], greys[x]));
        mask.setPixel(x, 1, qRgb(0, 0, 0));
    }
    ASSERT_TRUE(mask.save(Resource(QStringLiteral("unitmask.bmp")), "BMP"));

    const QImage masked = LoadPictureWithMask(QStringLiteral("unit.bmp"), QStringLiteral("unitmask.bmp"));
    ASSERT_EQ(masked.format(), QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(qAlpha(masked.pixel(x, 0)), 255 - greys[x]) << x;
        EXPECT_EQ(qBlue(masked.pixel(x, 0)), 255) << x;
        EXPECT_EQ(qAlpha(masked.pixel(x, 1)), 255) << x;
    }
    const QImage unmasked = LoadPictureWithMask(QStringLiteral("unit.bmp"), QStringLiteral("nomask.bmp"));
    EXPECT_EQ(qAlpha(unmasked.pixel(1, 0)), 255);
    EXPECT_TRUE(LoadPictureWithMask(QStringLiteral("nothing.bmp"), QStringLiteral("unitmask.bmp")).isNull());
}

TEST_F(ResourceFolder, ConcurrentLoadsShareOnePicture)
{
    WritePicture(QStringLiteral("smoke.bmp"), qRgb(90, 90, 90));
    std::vector<std::thread> threads;
    std::vector<QImage> loaded(6);
    for (size_t i = 0; i < loaded.size(); ++i) {
        threads.emplace_back([&loaded, i] {
            for (int n = 0; n < 50; ++n) {
                loaded[i] = (n % 2 == 0) ? LoadPicture(QStringLiteral("smoke.bmp"))
                                         : LoadPictureWithMask(QStringLiteral("smoke.bmp"), QStringLiteral("smoke.bmp"));
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (const QImage& image : loaded) {
        EXPECT_EQ(image.size(), QSize(4, 2));
    }
}

} // namespace
