// Every picture, mask, cursor, portrait, sound and document that the game loads from beside the
// executable: it exists, it loads, and it has the size the windows and the map expect.
#include "support/test_support.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

// Loads a resource from the folder beside the executable. A missing or unreadable file records a
// non-fatal failure and returns a null image, so callers that need the pixels follow with
// ASSERT_FALSE(isNull()).
QImage LoadResource(const QString& name)
{
    QImage image(testsupport::ResourcePath(name));
    EXPECT_FALSE(image.isNull()) << name.toStdString() << " is missing or does not load";
    return image;
}

// A mask is grey (black opaque, white transparent) and lets something show.
void ExpectMask(const QImage& mask, const QString& name)
{
    // Counts pixels dark enough to count as opaque; a mask drawn all white leaves this at zero.
    int opaque = 0;
    for (int y = 0; y < mask.height(); ++y) {
        for (int x = 0; x < mask.width(); ++x) {
            const QRgb c = mask.pixel(x, y);
            // Greyness is the summed gap between red and green and between green and blue, with a
            // tolerance of 6. For example (120, 123, 121) gives 3 + 2 = 5 and passes, while (120,
            // 130, 120) gives 20 and stops the scan at that pixel with its coordinates.
            ASSERT_LE(std::abs(qRed(c) - qGreen(c)) + std::abs(qGreen(c) - qBlue(c)), 6) << name.toStdString() << " is not grey at " << x << "," << y;
            // Below 128 counts as black, that is, opaque.
            opaque += qGray(c) < 128 ? 1 : 0;
        }
    }
    EXPECT_GT(opaque, 0) << name.toStdString() << " hides the whole picture";
}

// One picture, its optional mask, and the size both must have.
struct PictureCase {
    const char* file;
    const char* mask; // empty when the picture has none
    int width;        // 0: any size, as long as picture and mask agree
    int height;
};

// Entries sized 0 have no fixed size here; the small badge, the death marker and three of the type
// icons get upper bounds in PicturesFitWhereTheGameDrawsThem instead.
const PictureCase kPictures[] = {
    {"infantry_insignia24x13.png", "", 24, 13},
    {"cavalry_insignia24x13.png", "", 24, 13},
    {"artillery_insignia24x13.png", "", 24, 13},
    {"battalion_echelon24x13.png", "", 24, 13},
    {"brigade_echelon24x13.png", "", 24, 13},
    {"division_echelon24x13.png", "", 24, 13},
    {"corps_echelon24x13.png", "", 24, 13},
    {"army_echelon24x13.png", "", 24, 13},
    // Both army badges go through the one mask; drawn at (2, 10) they must fit the 20 x 20 unit.
    {"army-potomac-small.bmp", "army-northernvirginia-small_mask.bmp", 0, 0},
    {"army-northernvirginia-small.bmp", "army-northernvirginia-small_mask.bmp", 0, 0},
    {"death.bmp", "death_mask.bmp", 0, 0},
    {"explosion1.bmp", "explosion1_mask.bmp", 0, 0},
    {"explosion2.bmp", "explosion2_mask.bmp", 0, 0},
    {"explosion3.bmp", "explosion3_mask.bmp", 0, 0},
    {"gunsmoke1.bmp", "gunsmoke1_mask.bmp", 0, 0},
    {"gunsmoke2.bmp", "gunsmoke2_mask.bmp", 0, 0},
    {"gunsmoke3.bmp", "gunsmoke3_mask.bmp", 0, 0},
    {"ballgreen_nomask.png", "ballmask.png", 17, 17},
    {"ballred_nomask.png", "ballmask.png", 17, 17},
    {"ballyellow_nomask.png", "ballmask.png", 17, 17},
    {"deletebuttonicon.png", "", 16, 16},
    {"army-potomac-battleflag_32x20.bmp", "army-potomac-battleflag_32x20_mask.bmp", 32, 20},
    {"army-northernvirginia-battleflag_32x20.bmp", "army-northernvirginia-battleflag_32x20_mask.bmp", 32, 20},
    {"infantry_icon.jpg", "infantry_icon_mask.jpg", 0, 0},
    {"cavalry_icon.jpg", "cavalry_icon_mask.jpg", 0, 0},
    {"artillery_icon.jpg", "artillery_icon_mask.jpg", 32, 24},
    {"hq_icon.jpg", "hq_icon_mask.jpg", 0, 0},
    {"bothflags_128x128.bmp", "bothflags_128x128_mask.bmp", 128, 128},
    {"controlpanel.png", "controlpanelmask.png", 48, 48},
    {"openinghistory.bmp", "", 324, 365},
    {"army-potomac-battleflag_230x143.bmp", "army-potomac-battleflag_230x143_mask.bmp", 230, 143},
    {"army-northernvirginia-battleflag_230x143.bmp", "army-northernvirginia-battleflag_230x143_mask.bmp", 230, 143},
    {"dunsmarrowtext.png", "", 260, 43},
    {"union_commander_237x255.png", "", 237, 255},
    {"confederate_commander_237x255.png", "", 237, 255},
};

TEST(ArtFiles, PicturesLoadWithTheirSizesAndMasks)
{
    for (const PictureCase& c : kPictures) {
        SCOPED_TRACE(c.file);
        const QImage picture = LoadResource(QString::fromLatin1(c.file));
        // ASSERT returns from the whole test body, so a null picture leaves the rest of the list
        // unchecked; SCOPED_TRACE names the file in every failure.
        ASSERT_FALSE(picture.isNull());
        // Width 0 skips the size check, but a mask must still match the picture.
        if (c.width > 0) {
            EXPECT_EQ(picture.size(), QSize(c.width, c.height));
        }
        // An absent mask is an empty string rather than null, so its first character decides.
        if (*c.mask != '\0') {
            const QImage mask = LoadResource(QString::fromLatin1(c.mask));
            ASSERT_FALSE(mask.isNull());
            EXPECT_EQ(mask.size(), picture.size()) << "a picture and its mask differ in size";
            ExpectMask(mask, QString::fromLatin1(c.mask));
        }
    }
}

TEST(ArtFiles, PicturesFitWhereTheGameDrawsThem)
{
    // The army badge is drawn at (2, 10) inside the 20 x 20 unit picture, the dead marker at
    // (1, 1); the type icons stand in the 40-pixel column of the unit list.
    const struct {
        const char* file;
        int maxWidth;
        int maxHeight;
    } limits[] = {{"army-potomac-small.bmp", 18, 10}, {"death.bmp", 19, 19}, {"infantry_icon.jpg", 23, 37},
                  {"cavalry_icon.jpg", 35, 37}, {"hq_icon.jpg", 35, 40}};
    for (const auto& limit : limits) {
        SCOPED_TRACE(limit.file);
        const QImage picture = LoadResource(QString::fromLatin1(limit.file));
        // Bounds follow from the drawing offsets: the badge at (2, 10) in the 20 x 20 unit leaves
        // 20 - 2 = 18 by 20 - 10 = 10 pixels, and the marker at (1, 1) leaves 19 by 19.
        EXPECT_LE(picture.width(), limit.maxWidth);
        EXPECT_LE(picture.height(), limit.maxHeight);
    }
    // Each animation's later frames keep the first frame's size, which the repaint covers.
    for (const char* kind : {"explosion", "gunsmoke"}) {
        const QImage first = LoadResource(QString::fromLatin1(kind) + QStringLiteral("1.bmp"));
        for (int frame = 2; frame <= 3; ++frame) {
            EXPECT_EQ(LoadResource(QString::fromLatin1(kind) + QString::number(frame) + QStringLiteral(".bmp")).size(), first.size()) << kind;
        }
    }
}

TEST(ArtFiles, MarksAndCursorsAreTransparentAroundTheirDrawing)
{
    const struct {
        const char* file;
        QPoint drawn; // a pixel that must show
    } cases[] = {{"infantry_insignia24x13.png", {3, 0}}, {"cavalry_insignia24x13.png", {3, 8}}, {"artillery_insignia24x13.png", {10, 4}},
                 {"battalion_echelon24x13.png", {8, 3}}, {"army_echelon24x13.png", {2, 3}},
                 // The hot spot of both cursors is the centre pixel.
                 {"compass_aim.png", {16, 16}}, {"artillery_aim.png", {16, 16}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Converting to ARGB32 gives every image an alpha value to read; a picture saved without
        // transparency reads alpha 255 in its corners and fails below.
        const QImage image = LoadResource(QString::fromLatin1(c.file)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(image.hasAlphaChannel());
        // Both bottom corners must be fully transparent, and the drawn pixel nearly opaque, above
        // 200 of 255.
        EXPECT_EQ(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
        EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0);
        EXPECT_GT(qAlpha(image.pixel(c.drawn)), 200);
    }
    // Both cursors are 32 x 32, which makes (16, 16) their centre pixel.
    EXPECT_EQ(LoadResource(QStringLiteral("compass_aim.png")).size(), QSize(32, 32));
    EXPECT_EQ(LoadResource(QStringLiteral("artillery_aim.png")).size(), QSize(32, 32));
}

// The portrait table the build drew from: the scenario's, or our stand-in until it exists.
QString PortraitTable()
{
    // The scenario's table in the source tree wins whenever the file exists; otherwise the
    // fallback table under data/art is read.
    const QString scenario = testsupport::SourceDir() + QStringLiteral("/data/scenario/portraits.tsv");
    return QFile::exists(scenario) ? scenario : testsupport::SourceDir() + QStringLiteral("/data/art/portraits_fallback.tsv");
}

TEST(ArtFiles, EveryPortraitOfTheTableLoadsAtTheMaskSize)
{
    // MASK.BMP is both checked as a mask and used as the size that every portrait must match.
    const QImage mask = LoadResource(QStringLiteral("MASK.BMP"));
    ASSERT_FALSE(mask.isNull());
    ExpectMask(mask, QStringLiteral("MASK.BMP"));
    // The unit list shows the part from (20, 10), (width - 20) by (height - 20), scaled to 50 x 60:
    // at 70 x 80 that is a plain copy.
    EXPECT_EQ(mask.size(), QSize(70, 80));
    QFile table(PortraitTable());
    ASSERT_TRUE(table.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream in(&table);
    // A portrait file is three to eight capital letters, or UNDEFINED, followed by .BMP in
    // capitals; "ABCD.BMP" matches, "Abcd.bmp" and "AB.BMP" do not.
    const QRegularExpression fileName(QStringLiteral("^([A-Z]{3,8}|UNDEFINED)\\.BMP$"));
    int entries = 0;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Blank lines and lines starting with # are neither checked nor counted.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        // The file name is the second tab-separated field, trimmed; a line without a tab gives an
        // empty name, which the pattern then rejects.
        const QString file = line.section(QLatin1Char('\t'), 1, 1).trimmed();
        SCOPED_TRACE(line.toStdString());
        // ASSERT ends the whole test at the first badly named entry.
        ASSERT_TRUE(fileName.match(file).hasMatch());
        const QImage portrait = LoadResource(file);
        ASSERT_FALSE(portrait.isNull());
        EXPECT_EQ(portrait.size(), mask.size());
        ++entries;
    }
    EXPECT_GE(entries, 2) << "the table begins with the two army commanders";
}

// Fields filled from a WAV file's fmt and data chunks; error stays empty when reading succeeds.
struct Wav {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<int16_t> samples;
    QString error;
};

// Little-endian reads. Each byte passes through uint8_t so a negative char does not sign-extend,
// and the top byte is widened to uint32_t before its 24-bit shift so a value of 0x80 or more does
// not land in the sign bit of int. Neither function checks bounds itself.
uint32_t U32(const QByteArray& b, qsizetype at) { return static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8 | static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24; }
uint16_t U16(const QByteArray& b, qsizetype at) { return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8); }

// Reads the RIFF header and chunks of a WAV file.
Wav ReadWav(const QString& path)
{
    Wav wav;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        wav.error = QStringLiteral("missing");
        return wav;
    }
    const QByteArray b = file.readAll();
    // The RIFF size field counts everything after its own first 8 bytes, so a 44-byte file must
    // hold 36 there. 44 bytes is the canonical header with one 16-byte fmt chunk and an empty data
    // chunk.
    if (b.size() < 44 || b.left(4) != "RIFF" || b.mid(8, 4) != "WAVE" || U32(b, 4) + 8 != static_cast<uint32_t>(b.size())) {
        wav.error = QStringLiteral("not a RIFF WAVE file of the size its header gives");
        return wav;
    }
    // Chunks start after the 12 bytes of "RIFF", the size and "WAVE".
    qsizetype at = 12;
    while (at + 8 <= b.size()) {
        const QByteArray id = b.mid(at, 4);
        const uint32_t size = U32(b, at + 4);
        // The sum is taken in 64 bits so a huge declared size cannot wrap around and pass.
        if (static_cast<uint64_t>(at) + 8 + size > static_cast<uint64_t>(b.size())) {
            wav.error = QStringLiteral("a chunk runs past the end");
            return wav;
        }
        if (id == "fmt ") {
            wav.format = U16(b, at + 8);
            wav.channels = U16(b, at + 10);
            wav.rate = static_cast<int>(U32(b, at + 12));
            // Offsets within the fmt body: format at 0, channels at 2, rate at 4, bits per sample
            // at 14.
            wav.bits = U16(b, at + 22);
        } else if (id == "data" && wav.bits == 16) {
            // The condition i + 1 < size drops a trailing odd byte.
            for (uint32_t i = 0; i + 1 < size; i += 2) {
                wav.samples.push_back(static_cast<int16_t>(U16(b, at + 8 + i)));
            }
        }
        // Chunks are padded to an even length, so a 5-byte chunk advances 8 + 5 + 1 = 14 bytes.
        at += 8 + size + (size % 2);
    }
    return wav;
}

TEST(ArtFiles, SoundsArePlayablePcmWithoutClipping)
{
    const struct {
        const char* file;
        double minSeconds;
        double maxSeconds;
    } sounds[] = {{"musketry1.wav", 1.5, 6}, {"musketry2.wav", 1.5, 6}, {"musketry3.wav", 1.5, 6}, {"cheers1.wav", 1.5, 6},
                  {"cannon1.wav", 1.5, 6}, {"cannon2.wav", 1.5, 6}, {"infantrymarching1.wav", 1.5, 6},
                  {"infantrymarching2.wav", 1.5, 6}, {"infantrymarching3.wav", 1.5, 6}, {"cavalrymarching1.wav", 1.5, 6},
                  {"cavalrymarching2.wav", 1.5, 6}, {"drums_opening.wav", 6, 20}};
    for (const auto& s : sounds) {
        SCOPED_TRACE(s.file);
        const Wav wav = ReadWav(testsupport::ResourcePath(QString::fromLatin1(s.file)));
        ASSERT_TRUE(wav.error.isEmpty()) << wav.error.toStdString();
        EXPECT_EQ(wav.format, 1) << "PCM";
        EXPECT_EQ(wav.bits, 16);
        EXPECT_TRUE(wav.channels == 1 || wav.channels == 2);
        ASSERT_GT(wav.rate, 0);
        // Samples count every channel, so 88200 stereo samples at 22050 Hz give 88200 / 2 / 22050
        // = 2 seconds.
        const double seconds = static_cast<double>(wav.samples.size()) / wav.channels / wav.rate;
        EXPECT_GE(seconds, s.minSeconds);
        EXPECT_LE(seconds, s.maxSeconds);
        int peak = 0;
        for (const int16_t v : wav.samples) {
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        // A peak of 32767, or -32768 taken as 32768, counts as clipped; the peak must also exceed
        // 8000.
        EXPECT_LT(peak, 32767) << "clipped";
        EXPECT_GT(peak, 8000) << "too quiet to hear";
        // A gentle fade-out: the last 10 ms are near silence.
        int tail = 0;
        // rate / 100 frames make the last 10 ms; at 22050 Hz stereo that is 220 x 2 = 440 samples.
        for (size_t i = wav.samples.size() - static_cast<size_t>(wav.rate / 100) * wav.channels; i < wav.samples.size(); ++i) {
            tail = std::max(tail, std::abs(static_cast<int>(wav.samples[i])));
        }
        // The tail must stay under 5 percent of the peak; with a peak of 20000 that is below 1000.
        EXPECT_LT(tail, peak / 20);
    }
}

TEST(ArtFiles, HelpDocumentIsAPdf)
{
    // The help document is looked for in the run folder, not through ResourcePath.
    QFile pdf(testsupport::RunDir() + QStringLiteral("/Getting Started.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF-"));
    // Trailing whitespace after %%EOF is allowed. The size floor and the page object marker rule
    // out a near-empty file that has only the header and trailer.
    EXPECT_TRUE(bytes.trimmed().endsWith("%%EOF"));
    EXPECT_GT(bytes.size(), 20000);
    EXPECT_TRUE(bytes.contains("/Type /Page"));
}

} // namespace
