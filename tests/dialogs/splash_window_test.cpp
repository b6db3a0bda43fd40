// The splash screen: its layout, the stored setting that decides whether start-up shows it, the
// check box that writes the setting at once, and the opening drums from opening to closing.
#include "WindowChecks.h"

#include "dialogs/DialogService.h"
#include "dialogs/SplashWindow.h"
#include "foundation/App.h"
#include "foundation/modDatabase.h"
#include "foundation/modLog.h"
#include "dialogs/PictureCanvas.h"
#include "foundation/clsSound.h"
#include "platform/GameFiles.h"
#include "support/TempDatabase.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

using namespace dialogtest;

// Remembers the files it was asked to play; each plays for `lengthMs`.
class RecordingOutput : public SoundOutput {
public:
    // Nothing is really played: the name is recorded and lengthMs is returned as the sound's
    // length, so a test can make the drums seem still playing (60000), already over (0) or
    // unplayable (-1).
    int64_t Play(const QString& fileName) override
    {
        played.push_back(fileName);
        return lengthMs;
    }
    std::vector<QString> played;
    // The default of 60000 keeps the drums counted as playing for as long as any test here runs,
    // unless a test sets another length.
    int64_t lengthMs = 60000;
};

// The debug log switched on into a file of the test's own.
class DebugLog {
public:
    // The log file is named before debug is switched on, and the destructor undoes the two steps
    // in reverse order.
    DebugLog()
    {
        modLog::SetLogFile(m_dir.filePath(QStringLiteral("log.txt")));
        App::SetDebug(true);
    }
    ~DebugLog()
    {
        App::SetDebug(false);
        modLog::SetLogFile(QString());
    }
    QString Text() const
    {
        // The whole file is read on each call, so the text holds every line logged so far; if the
        // file cannot be opened the result is empty, and any count over it is zero.
        QFile file(m_dir.filePath(QStringLiteral("log.txt")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    // This is the only member, so it exists before the constructor body runs and is removed only
    // after the destructor body has already released the log file.
    QTemporaryDir m_dir;
};

TEST(SplashWindow, OpensWithItsControlsInPlace)
{
    ShippedPictures pictures;
    // ShippedPictures supplies the real pictures, so every canvas has a backdrop whose size can be
    // compared with its own.
    SplashWindow window(pictures.Files(), std::make_shared<RecordingOutput>());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Welcome to Dunsmarrow"));
    EXPECT_EQ(window.size(), QSize(826, 480));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    // Each entry pairs a child's object name with the x, y, width and height it must have on the
    // window.
    ExpectPlaces(window, {{"SplashGroupBox", {9, 8, 809, 418}},
                          {"ContentRoundRectangle", {10, 9, 807, 415}},
                          {"Canvas5", {251, 18, 324, 365}},
                          {"Canvas4", {14, 15, 237, 255}},
                          {"Canvas1", {575, 15, 237, 255}},
                          {"Canvas2", {578, 274, 230, 143}},
                          {"Canvas3", {17, 274, 230, 143}},
                          {"ContinuePushButton", {704, 438, 102, 20}},
                          {"DontShowCheckBox", {20, 440, 267, 20}}});
    // The pictures stand on the rounded panel, each at its own size.
    for (PictureCanvas* canvas : {window.Canvas5(), window.Canvas4(), window.Canvas1(), window.Canvas2(), window.Canvas3()}) {
        // Every picture hangs from the rounded panel, not from the group box that frames it.
        EXPECT_EQ(canvas->parentWidget(), window.ContentRoundRectangle()) << canvas->objectName().toStdString();
        EXPECT_EQ(canvas->Backdrop().size(), canvas->size()) << canvas->objectName().toStdString();
        EXPECT_EQ(canvas->focusPolicy(), Qt::NoFocus);
    }
    EXPECT_TRUE(window.SplashGroupBox()->title().isEmpty());
    EXPECT_EQ(window.ContinuePushButton()->text(), QStringLiteral("Continue"));
    EXPECT_FALSE(window.ContinuePushButton()->isDefault());
    EXPECT_EQ(window.DontShowCheckBox()->text(), QStringLiteral("Don't show this message again"));
    EXPECT_FALSE(window.DontShowCheckBox()->isChecked());
    EXPECT_EQ(window.ContinuePushButton()->font().pixelSize(), 12);
    // Tab order runs from Continue to the check box.
    EXPECT_EQ(NextTabStop(window.ContinuePushButton()), window.DontShowCheckBox());
    // No opening thread exists before the window is shown; TheDrumsPlayFromOpeningUntilContinue
    // shows that one appears once it is.
    EXPECT_EQ(window.OpeningThread(), nullptr);
}

TEST(SplashWindow, StartUpShowsItForASettingOfOneOrNoRow)
{
    GameFiles files; // without pictures
    const struct {
        std::string rows;
        int32_t setting;
        bool shown;
    } cases[] = {{"", 1, true},
                 {"INSERT INTO GeneralPreferences VALUES (0, 1);", 1, true},
                 {"INSERT INTO GeneralPreferences VALUES (0, 0);", 0, false},
                 {"INSERT INTO GeneralPreferences VALUES (0, 2);", 2, false}};
    // The setting is the second value of the GeneralPreferences row, and it reads as 1 when there
    // is no row; only 1 shows the window, so 2 counts as off, just like 0.
    for (const auto& c : cases) {
        SettingsDatabase settings(c.rows);
        EXPECT_EQ(SplashWindow::ShowSplashScreenSetting(), c.setting) << c.rows;
        ScriptedWindows windows;
        EXPECT_EQ(SplashWindow::ShowAtStartup(files, windows.Service()), c.shown) << c.rows;
        // The return value of ShowAtStartup and the number of windows the service actually showed
        // must agree in every case.
        EXPECT_EQ(windows.Shown().size(), c.shown ? 1u : 0u) << c.rows;
    }
}

TEST(SplashWindow, AChoiceThatCannotBeStoredIsToldOnceTheGreetingHasClosed)
{
    GameFiles files; // without pictures
    // The row's second value is 1, so start-up will show the greeting.
    testsupport::TempDatabase temp(testsupport::TempDatabase::SavedGamesLayout::Current,
                                   "INSERT INTO GeneralPreferences VALUES (1, 1);");
    ASSERT_TRUE(temp.Valid() && temp.OpenAsGameDatabase()) << temp.Failure();
    // Another copy of the game is writing to the file and does not let go in time.
    const auto otherCopy = temp.Open();
    // BEGIN IMMEDIATE takes the write lock on the file, so the write that the check box triggers
    // fails.
    ASSERT_TRUE(otherCopy->SQLExecute("BEGIN IMMEDIATE")) << otherCopy->ErrorMessage();
    // A busy wait of zero makes that write fail at once instead of waiting for the other
    // connection.
    modDatabase::GameDatabase()->SetBusyWait(0);
    RecordingDialogService dialogs;
    // It starts at 1, so the check below fails if onWindow never runs.
    size_t toldWhileOpen = 1;
    dialogs.onWindow = [&](QDialog& dialog) {
        // The click writes the setting while the greeting is still open; the message count taken
        // right after must be zero, because the failure is reported only once the window has
        // closed.
        static_cast<SplashWindow&>(dialog).DontShowCheckBox()->click();
        toldWhileOpen = dialogs.messages.size();
    };
    // The greeting still counts as shown even though the choice could not be stored.
    EXPECT_TRUE(SplashWindow::ShowAtStartup(files, dialogs));
    EXPECT_EQ(toldWhileOpen, 0u);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].toStdString(),
              "Your choice about the greeting was not saved: game.data is in use by another "
              "program, perhaps another copy of Dunsmarrow. Try again in a moment.");
}

TEST(SplashWindow, ItsPicturesAreLetGoOnceTheGreetingIsOverOrNotShown)
{
    // The first row shows the greeting and the second skips it; the pictures must be let go in
    // both cases.
    for (const char* rows : {"INSERT INTO GeneralPreferences VALUES (0, 1);", "INSERT INTO GeneralPreferences VALUES (0, 0);"}) {
        SettingsDatabase settings(rows);
        ShippedPictures pictures;
        GameFiles& files = pictures.Files();
        ScriptedWindows windows;
        // Read ahead as the start-up does; a copy of each kept here.
        files.PreloadPictures(SplashWindow::PictureFiles());
        std::vector<QImage> copies;
        for (const QString& file : SplashWindow::PictureFiles()) {
            // Each copy shares its pixel data with whatever the read-ahead holds, so it is
            // detached only once every other holder has dropped it.
            copies.push_back(files.LoadPicture(file));
            ASSERT_FALSE(copies.back().isNull()) << file.toStdString();
        }
        SplashWindow::ShowAtStartup(files, windows.Service());
        files.FinishReadingAhead(); // the reading thread has let go of what it read
        // Only the copies taken here hold the pictures now.
        for (const QImage& copy : copies) {
            // isDetached is true only when no other QImage shares the data, so neither the window
            // nor the read-ahead cache kept a picture.
            EXPECT_TRUE(copy.isDetached()) << rows;
        }
    }
}

// The greeting at start-up plays its drums through the program's output, which stays after the
// greeting has closed: the drums play on to their end.
TEST(SplashWindow, TheGreetingsDrumsPlayOnThroughTheProgramsOutput)
{
    GameFiles files; // without pictures
    SettingsDatabase settings;
    auto output = std::make_shared<RecordingOutput>();
    // The window is shown and exposed so that the drums start, and only then is Continue clicked.
    ScriptedWindows windows([](QDialog& window) {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(static_cast<SplashWindow&>(window).ContinuePushButton(), Qt::LeftButton);
    });
    ASSERT_TRUE(SplashWindow::ShowAtStartup(files, windows.Service(), output));
    ASSERT_EQ(output->played.size(), 1u);
    EXPECT_EQ(output->played[0], QStringLiteral("drums_opening.wav"));
    EXPECT_EQ(output.use_count(), 1) << "the greeting kept no share of the output";
}

TEST(SplashWindow, ARunWithoutAPlayerGoesOnAtOnce)
{
    GameFiles files; // without pictures
    SettingsDatabase settings;
    // The service without a player writes the greeting to standard error instead of showing it,
    // and the test finds its title there.
    testing::internal::CaptureStderr();
    StandardDialogService dialogs; // without a player: DUNSMARROW_NONINTERACTIVE=1
    EXPECT_TRUE(SplashWindow::ShowAtStartup(files, dialogs));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Welcome to Dunsmarrow"), std::string::npos);
}

TEST(SplashWindow, TheBoxWritesTheSettingAtOnce)
{
    GameFiles files; // without pictures
    const struct {
        const char* name;
        std::string rows;
        std::vector<bool> clicks; // the box's state after each change
        std::vector<std::string> stored;
    } cases[] = {
        {"a row's prompt setting is kept", "INSERT INTO GeneralPreferences VALUES (0, 1);", {true, false},
         {"0,0", "0,1"}},
        {"without a row one is inserted with the prompt on, then changed", "", {true, false}, {"1,0", "1,1"}},
        {"each change is written, however many", "", {true, false, true}, {"1,0", "1,1", "1,0"}},
    };
    for (const auto& c : cases) {
        SettingsDatabase settings(c.rows);
        // The setting is read back after every change, so each write must happen on the change
        // itself, not when the window closes.
        SplashWindow window(files, std::make_shared<RecordingOutput>());
        for (size_t i = 0; i < c.clicks.size(); ++i) {
            // The clicks alternate so that each setChecked really changes the state; checking the
            // box stores 0 in the second value and unchecking it stores 1, while an inserted row
            // gets 1 as its first value.
            window.DontShowCheckBox()->setChecked(c.clicks[i]);
            EXPECT_EQ(settings.PreferenceRows(), c.stored[i]) << c.name << " change " << i;
        }
    }
}

TEST(SplashWindow, ContinueWithoutTouchingTheBoxWritesNothing)
{
    GameFiles files; // without pictures
    SettingsDatabase settings;
    SplashWindow window(files, std::make_shared<RecordingOutput>());
    window.ContinuePushButton()->click();
    // Nothing is written unless the box is touched: with no row to start from, none is created.
    EXPECT_EQ(settings.PreferenceRows(), "");
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST(SplashWindow, TheDrumsPlayFromOpeningUntilContinue)
{
    GameFiles files; // without pictures
    DebugLog log;
    for (const int64_t lengthMs : {int64_t(60000), int64_t(0), int64_t(-1)}) { // playing, over, unplayable
        auto output = std::make_shared<RecordingOutput>();
        output->lengthMs = lengthMs;
        SplashWindow window(files, output);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The opening thread starts when the window is shown; its Type() is the number that the
        // log line counted at the end refers to.
        ASSERT_NE(window.OpeningThread(), nullptr);
        EXPECT_EQ(window.OpeningThread()->Type(), 6);
        ASSERT_EQ(output->played.size(), 1u);
        EXPECT_EQ(output->played[0], QStringLiteral("drums_opening.wav"));

        // Neither the window manager's close nor Escape may hide the window; only Continue can.
        window.close();
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_TRUE(window.isVisible()) << "Continue is the only way out";
        QTest::mouseClick(window.ContinuePushButton(), Qt::LeftButton);
        EXPECT_FALSE(window.isVisible());
        // Continue stops the opening thread, which is gone once the window is hidden.
        EXPECT_EQ(window.OpeningThread(), nullptr);
        EXPECT_EQ(output->played.size(), 1u) << "the drums play once";
    }
    // One kill is logged on each of the three passes, even when the sound had already ended or
    // could not be played.
    EXPECT_EQ(log.Text().count(QStringLiteral("Killing sound, type #6")), 3);
}

} // namespace
