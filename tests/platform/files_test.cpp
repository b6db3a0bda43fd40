// The program's files: their folders and the picture cache.
#include "platform/GameFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Files over a folder of the test's own, with an empty resources folder.
class ResourceFolder : public ::testing::Test {
protected:
    // GameFiles is given the folder with a trailing separator, and FoldersAreTheOnesGiven checks
    // that Folder() reports it without one. A failed ASSERT here stops the test before any test
    // body runs.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("resources")));
        m_files = std::make_unique<GameFiles>(m_dir.path() + QStringLiteral("/"));
    }
    // Builds the resource path by hand, so tests can check GameFiles' own ResourcePath against it
    // and write files exactly where GameFiles reads.
    QString Resource(const QString& name) const { return m_dir.path() + QStringLiteral("/resources/") + name; }

    // A 4x2 picture of one colour, saved as BMP.
    void WritePicture(const QString& name, QRgb colour)
    {
        QImage image(4, 2, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(Resource(name), "BMP"));
    }

    // These forwarders let the thread lambdas in ConcurrentLoadsShareOnePicture reach the
    // fixture's GameFiles through a captured this.
    QImage LoadPicture(const QString& name) { return m_files->LoadPicture(name); }
    QImage LoadPictureWithMask(const QString& name, const QString& mask)
    {
        return m_files->LoadPictureWithMask(name, mask);
    }

    // m_dir is declared before m_files, so m_files is destroyed first and the temporary folder is
    // removed only after GameFiles has let go of it.
    QTemporaryDir m_dir;
    std::unique_ptr<GameFiles> m_files;
};

TEST_F(ResourceFolder, FoldersAreTheOnesGiven)
{
    EXPECT_EQ(m_files->Folder(), m_dir.path()); // without the trailing separator
    EXPECT_EQ(m_files->ResourcesFolder(), m_dir.path() + QStringLiteral("/resources"));
    EXPECT_EQ(m_files->ResourcePath(QStringLiteral("flag.bmp")), Resource(QStringLiteral("flag.bmp")));
    EXPECT_TRUE(FileExists(m_files->ResourcesFolder()));
    EXPECT_FALSE(FileExists(Resource(QStringLiteral("missing.bmp"))));
    EXPECT_FALSE(FileExists(QString()));
    // Without a folder of their own, the files are the executable's.
    EXPECT_EQ(GameFiles().Folder(), GameFiles::ExecutableFolder());
    EXPECT_EQ(GameFiles(QString()).Folder(), GameFiles::ExecutableFolder());
    EXPECT_NE(GameFiles::ExecutableFolder(), m_dir.path());
}

// Caches are per object: elsewhere finds no flag.bmp in its own empty resources folder, even
// though the fixture's folder has one.
TEST_F(ResourceFolder, EachFilesObjectHasItsOwnFolderAndCache)
{
    WritePicture(QStringLiteral("flag.bmp"), qRgb(200, 10, 10));
    QTemporaryDir other;
    ASSERT_TRUE(QDir(other.path()).mkdir(QStringLiteral("resources")));
    GameFiles elsewhere(other.path());
    EXPECT_TRUE(elsewhere.LoadPicture(QStringLiteral("flag.bmp")).isNull());
    EXPECT_FALSE(LoadPicture(QStringLiteral("flag.bmp")).isNull());
    // A picture of the same name in the other folder is the other folder's.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(qRgb(0, 0, 200));
    ASSERT_TRUE(image.save(other.filePath(QStringLiteral("resources/flag.bmp")), "BMP"));
    // ForgetPicture runs before the reload, so whatever the earlier failed lookup left behind
    // cannot decide the result.
    elsewhere.ForgetPicture(QStringLiteral("flag.bmp"));
    EXPECT_EQ(elsewhere.LoadPicture(QStringLiteral("flag.bmp")).pixel(0, 0), qRgb(0, 0, 200));
    EXPECT_EQ(LoadPicture(QStringLiteral("flag.bmp")).pixel(0, 0), qRgb(200, 10, 10));
}

// Once the file is deleted, the same image still comes back. The first successful load is
// therefore kept by name, and the file is not read again.
TEST_F(ResourceFolder, PicturesLoadOnceByName)
{
    WritePicture(QStringLiteral("flag.bmp"), qRgb(200, 10, 10));
    const QImage first = LoadPicture(QStringLiteral("flag.bmp"));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.size(), QSize(4, 2));
    EXPECT_EQ(first.pixel(0, 0), qRgb(200, 10, 10));
    ASSERT_TRUE(QFile::remove(Resource(QStringLiteral("flag.bmp"))));
    EXPECT_EQ(LoadPicture(QStringLiteral("flag.bmp")), first); // kept for the rest of the run
    // A missing file yields a null image rather than an error.
    EXPECT_TRUE(LoadPicture(QStringLiteral("missing.bmp")).isNull());
}

TEST_F(ResourceFolder, PicturesReadAheadAreTheOnesLoadedAndForgottenOnesAreReadAgain)
{
    WritePicture(QStringLiteral("map.bmp"), qRgb(30, 120, 30));
    WritePicture(QStringLiteral("topo.bmp"), qRgb(0, 90, 0));
    // Names that have no file are tolerated in the read-ahead list.
    m_files->PreloadPictures({QStringLiteral("map.bmp"), QStringLiteral("topo.bmp"), QStringLiteral("missing.bmp")});
    m_files->PreloadPictures({QStringLiteral("map.bmp")}); // already on its way: read once
    const QImage map = LoadPicture(QStringLiteral("map.bmp"));
    EXPECT_EQ(map.pixel(3, 1), qRgb(30, 120, 30));
    // Equal constBits shows that the second load hands out the cached pixel buffer rather than
    // decoding the file again.
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).constBits(), map.constBits());
    EXPECT_EQ(LoadPicture(QStringLiteral("topo.bmp")).pixel(0, 0), qRgb(0, 90, 0));
    EXPECT_TRUE(LoadPicture(QStringLiteral("missing.bmp")).isNull());

    // A forgotten picture, and what was masked with it, is read from its file the next time;
    // copies handed out stay as they were.
    const QString topo = QStringLiteral("topo.bmp");
    // Alpha is 255 minus the mask's grey, and the grey agrees with Qt's qGray weighting. Topo
    // (0,90,0) gives 16 × 90 / 32 = 45, so alpha is 210. Map (30,120,30) gives (11·30 + 16·120 +
    // 5·30) / 32 = 75.
    EXPECT_EQ(LoadPictureWithMask(QStringLiteral("map.bmp"), topo).pixel(0, 0), qRgba(30, 120, 30, 255 - 45));
    EXPECT_EQ(LoadPictureWithMask(topo, QStringLiteral("map.bmp")).pixel(0, 0), qRgba(0, 90, 0, 255 - 75));
    // Overwriting the file does not change the cached picture. After ForgetPicture, the next plain
    // load and both masked loads that involve map.bmp are built from the new file, whether map is
    // the picture or the mask.
    WritePicture(QStringLiteral("map.bmp"), qRgb(200, 200, 200));
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).pixel(0, 0), qRgb(30, 120, 30)); // cached
    m_files->ForgetPicture(QStringLiteral("map.bmp"));
    EXPECT_EQ(LoadPicture(QStringLiteral("map.bmp")).pixel(0, 0), qRgb(200, 200, 200));
    EXPECT_EQ(LoadPictureWithMask(QStringLiteral("map.bmp"), topo).pixel(0, 0), qRgba(200, 200, 200, 255 - 45));
    EXPECT_EQ(LoadPictureWithMask(topo, QStringLiteral("map.bmp")).pixel(0, 0), qRgba(0, 90, 0, 255 - 200));
    // The copy handed out earlier keeps its old pixels, independent of the cache.
    EXPECT_EQ(map.pixel(0, 0), qRgb(30, 120, 30));
    // isDetached means no other QImage shares map's data: the cache dropped it on ForgetPicture,
    // and after FinishReadingAhead the read-ahead thread holds no copy either.
    m_files->FinishReadingAhead(); // the reading thread has let go of what it read
    EXPECT_TRUE(map.isDetached());
}

// GameFiles is destroyed while a read-ahead of topo.bmp may still be pending. Afterwards map must
// be the only holder of its pixels, so destruction has to release everything cached or read ahead.
TEST_F(ResourceFolder, FilesLetGoOfWhatTheyReadAheadWhenTheyGo)
{
    WritePicture(QStringLiteral("map.bmp"), qRgb(30, 120, 30));
    QImage map;
    {
        GameFiles files(m_dir.path());
        files.PreloadPictures({QStringLiteral("map.bmp"), QStringLiteral("missing.bmp")});
        map = files.LoadPicture(QStringLiteral("map.bmp"));
        files.PreloadPictures({QStringLiteral("topo.bmp")}); // still being read as the files go
    }
    EXPECT_EQ(map.pixel(0, 0), qRgb(30, 120, 30));
    EXPECT_TRUE(map.isDetached()); // neither the cache nor a reading thread holds it
}

// A mask grey g gives alpha 255 − g, and the picture's colour channels are kept. Blue stays 255
// even where alpha is 0, which holds in non-premultiplied ARGB32. The all-black second row leaves
// those pixels fully opaque.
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
    // A missing mask returns the picture fully opaque, while a missing picture returns a null
    // image whatever the mask is.
    const QImage unmasked = LoadPictureWithMask(QStringLiteral("unit.bmp"), QStringLiteral("nomask.bmp"));
    EXPECT_EQ(qAlpha(unmasked.pixel(1, 0)), 255);
    EXPECT_TRUE(LoadPictureWithMask(QStringLiteral("nothing.bmp"), QStringLiteral("unitmask.bmp")).isNull());
}

// Six threads alternate plain and masked loads of the same name 50 times each, using the picture
// as its own mask. Each thread writes only its own slot of loaded, so the vector needs no lock.
// The check afterwards only asks that every result is a whole 4×2 image.
TEST_F(ResourceFolder, ConcurrentLoadsShareOnePicture)
{
    WritePicture(QStringLiteral("smoke.bmp"), qRgb(90, 90, 90));
    std::vector<std::thread> threads;
    std::vector<QImage> loaded(6);
    for (size_t i = 0; i < loaded.size(); ++i) {
        threads.emplace_back([this, &loaded, i] {
            for (int n = 0; n < 50; ++n) {
                loaded[i] = (n % 2 == 0) ? LoadPicture(QStringLiteral("smoke.bmp"))
                                         : LoadPictureWithMask(QStringLiteral("smoke.bmp"), QStringLiteral("smoke.bmp"));
            }
        });
    }
    // All threads must be joined before loaded is read.
    for (std::thread& t : threads) {
        t.join();
    }
    for (const QImage& image : loaded) {
        EXPECT_EQ(image.size(), QSize(4, 2));
    }
}

} // namespace
