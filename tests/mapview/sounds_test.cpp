// The battle's sounds: which file each kind plays, when a request starts a sound over, how long a
// run lasts (the file's own length), missing files, and the stopping of the players at the end.
// Driven by a hand-moved clock and a scripted random source.
#include "EffectsFakes.h"
#include "support/test_support.h"

#include "foundation/App.h"
#include "foundation/modLog.h"
#include "mapview/BattleSounds.h"
#include "foundation/clsSound.h"
#include "platform/GameFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

using namespace effectstest;

namespace {

// Every BattleSounds built here shares the fixture's fake output, which records the files played,
// and its hand-moved clock; the scripted random source hands out the draws it has been given and
// records each range asked for.
class SoundTest : public testing::Test {
protected:
    std::shared_ptr<FakeOutput> output = std::make_shared<FakeOutput>();
    FakeClock clock;
    std::shared_ptr<ScriptedRandom> random = std::make_shared<ScriptedRandom>();
    // Members are built in the order declared, so output, clock and random exist before sounds
    // takes them.
    BattleSounds sounds{output, clock.Clock(), random};
};

TEST_F(SoundTest, EachKindPlaysOneOfItsOwnFilesAndRemembersIt)
{
    const struct {
        int32_t kind;
        int32_t choices; // 0: one file, no draw
        int32_t drawn;
        const char* file;
    } cases[] = {{1, 3, 3, "musketry3.wav"},        {2, 0, 0, "cheers1.wav"},         {3, 2, 2, "cannon2.wav"},
                 {4, 3, 1, "infantrymarching1.wav"}, {5, 2, 2, "cavalrymarching2.wav"}, {6, 0, 0, "drums_opening.wav"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A kind with one file gets a source with no draws at all, and the test checks below that
        // none was asked for.
        auto random = std::make_shared<ScriptedRandom>(c.choices > 0 ? std::vector<int32_t>{c.drawn} : std::vector<int32_t>{});
        // The output is shared across cases, so its list is cleared for each; the clock is not
        // reset, and each run counts from the time it started.
        output->played.clear();
        // A lone clsSound, outside BattleSounds, so that kind 6, which BattleSounds refuses, can
        // be run too.
        clsSound sound(output, clock.Clock(), random);
        sound.SetType(c.kind);
        sound.Run();
        EXPECT_EQ(output->played, QStringList{QString::fromLatin1(c.file)});
        if (c.choices > 0) {
            // The only question asked is the file's number, from 1 to the number of files of that
            // kind.
            EXPECT_EQ(random->asked, (std::vector<std::pair<int32_t, int32_t>>{{1, c.choices}}));
        } else {
            EXPECT_TRUE(random->asked.empty());
        }
        EXPECT_TRUE(sound.IsRunning());
        EXPECT_EQ(sound.LastPlayed(), 0) << "recorded only once the file has played";
        // The run ends exactly 1000 ms after it began, the length the fake output gives these
        // files; at 999 ms it still runs, and TimeInMSPlaying rounds 999 down to 995.
        clock.now += 999;
        EXPECT_TRUE(sound.IsRunning());
        EXPECT_EQ(sound.TimeInMSPlaying(), 995) << "counted in steps of 5 ms";
        clock.now += 1;
        EXPECT_FALSE(sound.IsRunning());
        EXPECT_EQ(sound.TimeInMSPlaying(), 1000);
        // LastPlayed becomes the drawn number, or stays 0 for the kinds with one file.
        EXPECT_EQ(sound.LastPlayed(), c.drawn) << "cheers and drums keep what was there";
    }
}

TEST_F(SoundTest, MusketryAndMarchingStartOverOnlyWhenTheyHavePlayedLongerThanTheDraw)
{
    const struct {
        int32_t kind;
        int64_t played;
        int32_t draw;
        bool startsOver;
    } cases[] = {
        {1, 100, 100, false}, // 100 ms or less: never, the draw is at least 100
        {1, 120, 119, true},  {4, 120, 120, false}, {5, 120, 121, false},
        {4, 150, 149, true},  {5, 155, 150, true}, // over 150: always
        {1, 123, 120, false},                      // counted in steps of 5: 120 is not more than 120
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", played " << c.played << ", draw " << c.draw);
        // Each case gets its own source and BattleSounds, so no draw left over from an earlier
        // case is taken; the first start draws file 1.
        auto random = std::make_shared<ScriptedRandom>(std::vector<int32_t>{1});
        BattleSounds fresh(output, clock.Clock(), random);
        output->played.clear();
        fresh.StartSoundThread(c.kind);
        const clsSound* thread = fresh.SoundThread(c.kind);
        ASSERT_NE(thread, nullptr);
        EXPECT_EQ(thread->Type(), c.kind);

        clock.now += c.played;
        // A restart needs a second draw, file 2, after the draw of the wait; without a restart
        // only the wait is drawn.
        random->Add(c.startsOver ? std::vector<int32_t>{c.draw, 2} : std::vector<int32_t>{c.draw});
        fresh.StartSoundThread(c.kind);
        EXPECT_EQ(fresh.SoundThread(c.kind), thread) << "the kind keeps its one player";
        // The second question, after the first file's number, is the wait drawn from 100 to 150:
        // the sound starts over only if its time counted in 5 ms steps is more than the wait, so
        // 123 ms counts as 120 and does not beat 120, while 155 beats any draw.
        EXPECT_EQ(random->asked[1], std::make_pair(100, 150));
        EXPECT_EQ(random->Left(), 0u);
        EXPECT_EQ(output->played.size(), c.startsOver ? 2 : 1);
        // Integer division floors the time to the 5 ms step: 123 / 5 * 5 is 120.
        EXPECT_EQ(thread->TimeInMSPlaying(), c.startsOver ? 0 : (c.played / 5 * 5));
        EXPECT_TRUE(thread->IsRunning());
    }
}

TEST_F(SoundTest, CheersAndCannonsStartOverAtOnceWithoutADraw)
{
    // The two draws are the cannon's file numbers, 1 for the first start and 2 for the second;
    // cheers has one file and draws nothing.
    random->Add({1, 2});
    sounds.StartSoundThread(3);
    sounds.StartSoundThread(2);
    const clsSound* cannons = sounds.SoundThread(3);
    // After 10 ms both are still running, and a new request for either starts its file again at
    // once.
    clock.now += 10;
    sounds.StartSoundThread(3);
    sounds.StartSoundThread(2);
    EXPECT_EQ(output->played, (QStringList{"cannon1.wav", "cheers1.wav", "cannon2.wav", "cheers1.wav"}));
    EXPECT_EQ(random->asked, (std::vector<std::pair<int32_t, int32_t>>{{1, 2}, {1, 2}}))
        << "only the choice of the cannon's file";
    EXPECT_EQ(sounds.SoundThread(3), cannons);
    EXPECT_TRUE(cannons->IsRunning());
    EXPECT_EQ(cannons->TimeInMSPlaying(), 0);
    // The cannon1 run was cut short, so no number is recorded until cannon2's run ends, 1000 ms
    // on.
    EXPECT_EQ(cannons->LastPlayed(), 0) << "a run cut short records no file";
    clock.now += 1000;
    EXPECT_EQ(cannons->LastPlayed(), 2);
}

TEST_F(SoundTest, ARequestAfterTheSoundEndedRunsTheSamePlayerAgain)
{
    random->Add({3});
    // The file length the fake output gives, here 300 ms.
    output->defaultLength = 300;
    sounds.StartSoundThread(1);
    const clsSound* musketry = sounds.SoundThread(1);
    clock.now += 400;
    EXPECT_FALSE(musketry->IsRunning());
    // TimeInMSPlaying stops at the file's length, 300, though 400 ms have passed.
    EXPECT_EQ(musketry->TimeInMSPlaying(), 300) << "a run lasts as long as its file";

    random->Add({1});
    // The earlier run has ended, so this request starts the player straight away with file 1,
    // keeping LastPlayed at 3 from the finished run.
    sounds.StartSoundThread(1);
    EXPECT_EQ(sounds.SoundThread(1), musketry);
    EXPECT_TRUE(musketry->IsRunning());
    EXPECT_EQ(musketry->TimeInMSPlaying(), 0);
    EXPECT_EQ(musketry->LastPlayed(), 3);
    EXPECT_EQ(output->played, (QStringList{"musketry3.wav", "musketry1.wav"})) << "no draw of 100 to 150";
}

TEST_F(SoundTest, KindsOutsideTheBattleDoNothing)
{
    // BattleSounds takes kinds 1 to 5 only: 0, negative and 7 are out of range, and 6, which a
    // lone clsSound plays, is refused as well; no player is made and nothing is played.
    for (const int32_t kind : {0, 6, 7, -1}) {
        sounds.StartSoundThread(kind);
        EXPECT_EQ(sounds.SoundThread(kind), nullptr);
    }
    EXPECT_TRUE(output->played.isEmpty());
}

TEST_F(SoundTest, KillingThePlayersLogsEachAndStartsAfreshAfterwards)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString logPath = dir.filePath(QStringLiteral("log.txt"));
    // The log is written to a file in the temporary folder with debug on; both are set back before
    // the file is read, so nothing after the test writes into the folder, which QTemporaryDir
    // removes.
    modLog::SetLogFile(logPath);
    App::SetDebug(true);
    // Reads the log's non-empty lines; a log that was never written cannot be opened and reads as
    // no lines.
    const auto lines = [&] {
        QFile file(logPath);
        QStringList read;
        if (file.open(QIODevice::ReadOnly)) {
            read = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        }
        return read;
    };

    sounds.KillSoundThreads();
    EXPECT_TRUE(lines().isEmpty()) << "nothing to stop";

    // Four draws for the four kinds with several files; cheers, kind 2, draws none.
    random->Add({1, 1, 1, 1});
    for (const int32_t kind : {1, 2, 3, 4, 5}) {
        sounds.StartSoundThread(kind);
    }
    const clsSound* cannons = sounds.SoundThread(3);
    sounds.KillSoundThreads();
    App::SetDebug(false);
    modLog::SetLogFile(QString());

    const QStringList logged = lines();
    // Five lines for the starts, then five for the stops.
    ASSERT_EQ(logged.size(), 10);
    for (int i = 0; i < 5; ++i) {
        // The starts are logged in the order made, each with its kind's number.
        EXPECT_TRUE(logged[i].endsWith(QStringLiteral(" Play sound #") + QString::number(i + 1))) << logged[i].toStdString();
    }
    // The order the players are stopped in as BattleSounds goes through them, which is not the
    // order of the kinds.
    const char* killed[] = {"3", "5", "2", "4", "1"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(logged[5 + i].endsWith(QStringLiteral(" Killing sound, type #") + QLatin1String(killed[i])))
            << logged[5 + i].toStdString();
    }
    // Killing removes each player, so SoundThread gives nullptr for every kind afterwards.
    for (const int32_t kind : {1, 2, 3, 4, 5}) {
        EXPECT_EQ(sounds.SoundThread(kind), nullptr);
    }
    random->Add({2});
    sounds.StartSoundThread(3);
    ASSERT_NE(sounds.SoundThread(3), nullptr);
    // A start after killing makes a new player rather than reviving the old one, and nothing is
    // recorded on it yet.
    EXPECT_NE(sounds.SoundThread(3), cannons);
    EXPECT_EQ(sounds.SoundThread(3)->LastPlayed(), 0) << "a new player";
}

// --- Sound files --------------------------------------------------------------------------------------

// A PCM WAV file: `rate` samples a second of 16-bit mono, `samples` of them, optionally with a
// chunk of odd length before the format and with its data cut short.
QByteArray Wav(uint32_t rate, uint32_t samples, bool oddChunkFirst = false, uint32_t missingBytes = 0)
{
    // Writers of little-endian 32- and 16-bit fields, the byte order of a WAV header.
    const auto u32 = [](uint32_t v) { QByteArray b(4, '\0'); qToLittleEndian(v, b.data()); return b; };
    const auto u16 = [](uint16_t v) { QByteArray b(2, '\0'); qToLittleEndian(v, b.data()); return b; };
    QByteArray body = "WAVE";
    if (oddChunkFirst) {
        // A LIST chunk declaring 3 bytes is followed by one pad byte, as RIFF pads odd chunks to
        // an even length, so a reader must skip 4 bytes, not 3, to reach the format.
        body += "LIST" + u32(3) + QByteArray("abc") + QByteArray(1, '\0');
    }
    // A 16-byte format chunk: PCM (1), one channel, the sample rate, rate * 2 bytes a second, 2
    // bytes a frame and 16 bits a sample.
    body += "fmt " + u32(16) + u16(1) + u16(1) + u32(rate) + u32(rate * 2) + u16(2) + u16(16);
    // The data chunk declares samples * 2 bytes but holds missingBytes fewer.
    body += "data" + u32(samples * 2) + QByteArray(static_cast<int>(samples * 2 - missingBytes), '\0');
    // The RIFF size counts everything after its own field: "WAVE" and the chunks.
    return "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
}

class SoundFileTest : public testing::Test {
protected:
    // Files are written into the resources folder beneath the temporary folder, which must exist
    // first.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_TRUE(QDir(m_dir.path()).mkpath(QStringLiteral("resources")));
    }

    // Returns the path written to; a failure to open counts as a test failure, but the path still
    // comes back.
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_files.ResourcePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // m_dir is declared before m_files, so the folder exists and has its path before GameFiles is
    // built on it.
    QTemporaryDir m_dir;
    GameFiles m_files{m_dir.path()};
};

TEST_F(SoundFileTest, TheLengthComesFromTheWavHeader)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int64_t length;
    } cases[] = {
        {"plain.wav", Wav(8000, 1600), 200},
        {"listed.wav", Wav(22050, 22050, true), 1000},
        {"cut.wav", Wav(8000, 8000, false, 8000), 500}, // half the samples are missing
        {"empty.wav", QByteArray(), -1},
        {"text.wav", QByteArray("RIFF....WAVEnothing here"), -1},
        {"nodata.wav", Wav(8000, 10).left(36), -1},
    };
    // Lengths are samples over rate: 1600 at 8000 a second is 200 ms, and 22050 at 22050 is 1000
    // ms once the odd chunk is skipped; cut.wav declares 8000 samples but holds 8000 bytes, 4000
    // samples, so its length goes by what is there. left(36) keeps the 12-byte RIFF header and the
    // 24-byte format chunk and drops the data, and like an empty file, one with no format chunk
    // and a missing file, it gives -1.
    for (const auto& c : cases) {
        EXPECT_EQ(WavLengthMs(Write(QString::fromLatin1(c.name), c.bytes)), c.length) << c.name;
    }
    EXPECT_EQ(WavLengthMs(m_files.ResourcePath(QStringLiteral("absent.wav"))), -1);
}

TEST_F(SoundFileTest, AMissingFileEndsTheRunAtOnceAndIsNotTriedAgain)
{
    FakeClock clock;
    // The resources folder holds no cheers1.wav yet, so the run ends at once with no time counted.
    clsSound cheers(MakeWavSoundOutput(m_files.ResourcesFolder(), false), clock.Clock());
    cheers.SetType(2);
    cheers.Run();
    EXPECT_FALSE(cheers.IsRunning());
    EXPECT_EQ(cheers.TimeInMSPlaying(), 0);

    Write(QStringLiteral("cheers1.wav"), Wav(8000, 1600));
    cheers.Run();
    EXPECT_FALSE(cheers.IsRunning()) << "the file that failed stays failed for the run of the game";

    Write(QStringLiteral("cannon2.wav"), Wav(8000, 1600));
    // A new output and the draw 2 make this run play cannon2.wav, 1600 samples at 8000 a second,
    // so it lasts 200 ms.
    clsSound cannons(MakeWavSoundOutput(m_files.ResourcesFolder(), false), clock.Clock(), std::make_shared<ScriptedRandom>(std::vector<int32_t>{2}));
    cannons.SetType(3);
    cannons.Run();
    clock.now += 199;
    EXPECT_TRUE(cannons.IsRunning()) << "the silent output keeps the file's length";
    clock.now += 1;
    EXPECT_FALSE(cannons.IsRunning());
    EXPECT_EQ(cannons.LastPlayed(), 2);
}

TEST(GameSounds, TheShippedCheersLastAsLongAsTheirFile)
{
    // Reads the real cheers file from the folder the tests run in; its length is whatever that
    // file holds, and the run must last exactly that long.
    const GameFiles shipped(testsupport::RunDir());
    const int64_t length = WavLengthMs(shipped.ResourcePath(QStringLiteral("cheers1.wav")));
    ASSERT_GT(length, 0);
    FakeClock clock;
    clsSound cheers(GameSoundOutput(shipped), clock.Clock());
    cheers.SetType(2);
    cheers.Run();
    EXPECT_TRUE(cheers.IsRunning());
    clock.now += length;
    EXPECT_FALSE(cheers.IsRunning());
}

} // namespace
