// The about box: its layout and the version line built from the version numbers.
#include "WindowChecks.h"

#include "dialogs/AboutWindow.h"
#include "dialogs/PictureCanvas.h"

#include <QLabel>

namespace {

using namespace dialogtest;

TEST(AboutWindow, OpensWithItsControlsInPlace)
{
    ShippedPictures pictures;
    // The version is handed in as four numbers, so the line shown does not depend on the build.
    // Its expected text, "Version 1.2 (3/45)", is checked in the next test.
    AboutWindow window(pictures.Files(), AppVersion{1, 2, 3, 45});
    EXPECT_EQ(window.windowTitle(), QStringLiteral("About Dunsmarrow"));
    EXPECT_EQ(window.size(), QSize(600, 300));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
    // Each origin is mapped into the window before comparing. A control inside a nested container
    // is still checked against whole-window coordinates. A name with no control stops this test.
    ExpectPlaces(window, {{"DunsmarrowIconCanvas", {38, 60, 128, 128}},
                          {"DunsmarrowAsTextCanvas", {220, 14, 260, 43}},
                          {"VersionText", {280, 60, 141, 20}},
                          {"Separator1", {20, 229, 560, 1}}});
    // These sizes equal the canvases' rectangles in the table above. They rely on ShippedPictures
    // supplying the run folder's pictures.
    EXPECT_EQ(window.DunsmarrowIconCanvas()->Backdrop().size(), QSize(128, 128));
    EXPECT_EQ(window.DunsmarrowAsTextCanvas()->Backdrop().size(), QSize(260, 43));
    EXPECT_FALSE(window.DunsmarrowIconCanvas()->isEnabled());
    EXPECT_TRUE(window.VersionText()->alignment().testFlag(Qt::AlignHCenter));
    EXPECT_EQ(window.VersionText()->palette().color(QPalette::WindowText), QColor(0x42, 0x42, 0x42));
}

TEST(AboutWindow, VersionLine)
{
    const struct {
        AppVersion version;
        const char* line;
    } cases[] = {{{1, 2, 3, 45}, "Version 1.2 (3/45)"}, {{0, 0, 0, 0}, "Version 0.0 (0/0)"},
                 {{10, 0, 7, 100}, "Version 10.0 (7/100)"}};
    // Only the text is checked, so files without pictures are enough here.
    GameFiles files;
    for (const auto& c : cases) {
        // Each showing starts from a new window, so the line is the same every time.
        for (int showing = 0; showing < 2; ++showing) {
            AboutWindow window(files, c.version);
            EXPECT_EQ(window.VersionText()->text(), QString::fromLatin1(c.line));
        }
    }
    // The build's own numbers come from the project's version.
    EXPECT_TRUE(AboutWindow(files).VersionText()->text().startsWith(QStringLiteral("Version 1.0 (")));
}

TEST(AboutWindow, TheCommandShowsItThroughTheDialogService)
{
    // The service calls this in place of showing the window, so the check runs while ShowModal is
    // still under way. The cast holds only because the window handed over is the about box.
    ScriptedWindows windows([](QDialog& dialog) {
        EXPECT_EQ(static_cast<AboutWindow&>(dialog).VersionText()->text(),
                  QStringLiteral("Version ") + AppVersion::Current().Text());
    });
    GameFiles files;
    AboutWindow::ShowModal(files, windows.Service(), nullptr);
    // The recording service keeps one entry per modal window, by its title.
    ASSERT_EQ(windows.Shown().size(), 1u);
    EXPECT_EQ(windows.Shown()[0], QStringLiteral("About Dunsmarrow"));
}

} // namespace
