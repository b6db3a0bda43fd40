// The debug log and the dispatch queue that writes into it.
#include "foundation/App.h"
#include "foundation/BattleState.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Each test gets a fresh temporary folder, with the log pointed at log.txt in it and the debug
// switch on; TearDown turns the switch off and clears the path so no later write goes into the
// removed folder.
class DebugLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("log.txt"));
        modLog::SetLogFile(m_path);
        App::SetDebug(true);
    }
    void TearDown() override
    {
        App::SetDebug(false);
        modLog::SetLogFile(QString());
    }
    // Reads the whole file as UTF-8 and splits it at newlines, dropping the empty piece after the
    // final newline; a file never created reads as no lines.
    QStringList Lines() const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        if (!lines.isEmpty() && lines.last().isEmpty()) {
            lines.removeLast();
        }
        return lines;
    }

    QTemporaryDir m_dir;
    QString m_path;
};

TEST_F(DebugLog, SilentWhileTheSwitchIsOff)
{
    App::SetDebug(false);
    // A writer reads the clock under the log's lock: while the switch is off nothing gets that far.
    bool clockRead = false;
    // The clock only records that it was asked; the returned id takes it back before the checks.
    const int32_t registration = modLog::RegisterClock([&clockRead]() -> std::optional<DateTime> {
        clockRead = true;
        return std::nullopt;
    });
    modLog::Log("nothing");
    modLog::UnregisterClock(registration);
    EXPECT_FALSE(clockRead);
    EXPECT_FALSE(QFile::exists(m_path));
}

TEST_F(DebugLog, ALineIsBuiltOnlyWhileTheSwitchIsOn)
{
    int built = 0;
    // Counts how often the text is built, showing that Log calls the lambda only while the switch
    // is on.
    const auto line = [&] {
        ++built;
        return std::string("Situation #3 accruing time.");
    };
    App::SetDebug(false);
    modLog::Log(line);
    EXPECT_EQ(built, 0);
    App::SetDebug(true);
    modLog::Log(line);
    EXPECT_EQ(built, 1);
    // A line that cannot be built is lost, and the caller goes on.
    EXPECT_NO_THROW(modLog::Log([]() -> std::string { throw std::runtime_error("no text"); }));
    // The throwing builder left no line; with no clock registered the day and time are empty, so
    // the line starts with their separators, a comma and two spaces.
    EXPECT_EQ(Lines(), QStringList{QStringLiteral(",  Situation #3 accruing time.")});
}

TEST_F(DebugLog, LinesCarryTheGameClock)
{
    BattleState first;
    const int32_t firstClock = modLog::RegisterClock([&] { return first.Clock(); });
    // Registered but not yet published, the first state's clock gives no time, so this line also
    // has empty day and time texts.
    modLog::Log("Exception, Initialize()");
    // 72 seconds after 08:00 is 08:01:12, and the stamp shows only hours and minutes, 08:01.
    first.PublishClock(modDate::GameDateOrigin().AddSeconds(72));
    modLog::Log("Busy! Locking exception.");

    // The clock registered last stamps; taking it back leaves the one before it, then none.
    BattleState second;
    // 3 × 3600 seconds after 08:00 is 11:00, the stamp of the line written while this clock is the
    // latest.
    second.PublishClock(modDate::GameDateOrigin().AddSeconds(3 * 3600));
    const int32_t secondClock = modLog::RegisterClock([&] { return second.Clock(); });
    EXPECT_NE(secondClock, firstClock);
    modLog::Log("second");
    modLog::UnregisterClock(secondClock);
    modLog::Log("first again");
    modLog::UnregisterClock(firstClock);
    modLog::Log("none");
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral(",  Exception, Initialize()"),
                                    QStringLiteral("Wednesday, 1 July 1863, 08:01 Busy! Locking exception."),
                                    QStringLiteral("Wednesday, 1 July 1863, 11:00 second"),
                                    QStringLiteral("Wednesday, 1 July 1863, 08:01 first again"),
                                    QStringLiteral(",  none")}));
}

TEST_F(DebugLog, AFailingFileLosesTheLineOnly)
{
    // A path inside a folder that does not exist cannot be written; the line is lost without an
    // exception.
    modLog::SetLogFile(m_dir.filePath(QStringLiteral("no such folder/log.txt")));
    EXPECT_NO_THROW(modLog::Log("lost"));
    modLog::SetLogFile(m_path);
    modLog::Log("kept"); // the lock was given back
    EXPECT_EQ(Lines(), QStringList{QStringLiteral(",  kept")});
}

// Two threads each write 300 lines of 200 repeated letters; every line read back must be one
// writer's whole line, and the counts must come out at 300 each, so none is lost or mixed.
TEST_F(DebugLog, ConcurrentWritersGiveWholeLines)
{
    constexpr int kLines = 300;
    const std::string first(200, 'a');
    const std::string second(200, 'b');
    std::thread a([&] { for (int i = 0; i < kLines; ++i) modLog::Log(first); });
    std::thread b([&] { for (int i = 0; i < kLines; ++i) modLog::Log(second); });
    a.join();
    b.join();
    const QStringList lines = Lines();
    ASSERT_EQ(lines.size(), 2 * kLines);
    int firsts = 0;
    for (const QString& line : lines) {
        const std::string text = line.toStdString();
        if (text == ",  " + first) {
            ++firsts;
        } else {
            EXPECT_EQ(text, ",  " + second);
        }
    }
    EXPECT_EQ(firsts, kLines);
}

// Pushing a dispatch both queues it and writes it to the log; draining returns the dispatches in
// push order and empties the queue.
TEST_F(DebugLog, DispatchesQueueInOrderAndAreLogged)
{
    BattleState state;
    state.PushGameMessage("Sir, one.");
    state.PushGameMessage("Sir, two.");
    EXPECT_EQ(state.DrainGameMessages(), (std::vector<std::string>{"Sir, one.", "Sir, two."}));
    EXPECT_TRUE(state.DrainGameMessages().empty());
    EXPECT_EQ(Lines(), (QStringList{QStringLiteral(",  Sir, one."), QStringLiteral(",  Sir, two.")}));
}

// With no log fixture, each starter queues one request carrying its own arguments, a negative x
// included, and a drain returns them in call order.
TEST(ScreenRequestQueue, StartersQueueWhatTheScreenMustDo)
{
    BattleState state;
    state.StartSoundThread(3);
    state.StartExplosionThread(10, 20);
    state.StartGunsmokeThread(-5, 7);
    const std::vector<ScreenRequest> requests = state.DrainScreenRequests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].kind, ScreenRequest::Kind::Sound);
    EXPECT_EQ(requests[0].soundKind, 3);
    EXPECT_EQ(requests[1].kind, ScreenRequest::Kind::Explosion);
    EXPECT_EQ(requests[1].x, 10);
    EXPECT_EQ(requests[1].y, 20);
    EXPECT_EQ(requests[2].kind, ScreenRequest::Kind::Gunsmoke);
    EXPECT_EQ(requests[2].x, -5);
    EXPECT_EQ(requests[2].y, 7);
    EXPECT_TRUE(state.DrainScreenRequests().empty());
}

} // namespace
