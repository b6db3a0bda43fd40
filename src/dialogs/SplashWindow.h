#pragma once
// The greeting at start-up: the introduction picture between the portraits of the two army
// commanders and above their battle flags, the opening drums, a Continue button and the box
// "Don't show this message again", which switches the greeting off for later starts at once.
// A box without a title bar: Continue is the only way out.

#include "dialogs/GameDialog.h"

#include <QStringList>

#include <cstdint>
#include <memory>
#include <string>

class DialogService;
class GameFiles;
class PictureCanvas;
class QCheckBox;
class QGroupBox;
class QPushButton;
class SoundOutput;
class clsSound;

class SplashWindow : public GameDialog {
public:
    // The pictures come from files that outlive the window (the program's); the drums play
    // through output (the game's sound output of those files unless a test gives another).
    explicit SplashWindow(GameFiles& files, std::shared_ptr<SoundOutput> output = {}, QWidget* parent = nullptr);
    ~SplashWindow() override;

    // The start-up's call: shows the window modally, through the dialog service, when the stored
    // setting asks for it (1, or no settings row), and returns once it has closed. True when it
    // was shown. The drums play through output, the program's, which outlives the window: they
    // play to their end after the player has gone on. Throws NilObjectError without a game
    // database.
    static bool ShowAtStartup(GameFiles& files, DialogService& dialogs,
                              std::shared_ptr<SoundOutput> output = {}, QWidget* parent = nullptr);
    // The window's pictures, which the start-up may read ahead. The files' picture cache lets go
    // of them when the window closes, or at once when the start-up does not show it.
    static QStringList PictureFiles();
    // The stored showsplashscreen setting; 1 when the table has no row. A row that cannot be
    // read throws ReadError: it is never taken for a missing one.
    static int32_t ShowSplashScreenSetting();
    // Stores the setting in the first settings row, or, with no row, inserts one that also
    // switches the question before quitting on; commits at once. False when it could not be
    // stored, with forPlayer saying why (a read-only or damaged game.data).
    static bool SaveShowSplashScreen(int32_t value, std::string* forPlayer = nullptr);

    // The window's opening: the drums start.
    void Event_Open();
    // The window's closing: the drums' player is killed and dropped (harmless when they ended
    // long ago or never started).
    void Event_Close();
    void ContinuePushButton_Action();
    // The box changed: 0 stored when ticked, 1 when not. When that cannot be stored, the
    // start-up tells the player why once the window has closed.
    void DontShowCheckBox_Action();

    // The drums' player while the window is open; nullptr before the opening and after closing.
    const clsSound* OpeningThread() const { return m_sndOpeningThread.get(); }

    QGroupBox* SplashGroupBox() const { return m_splashGroupBox; }
    QWidget* ContentRoundRectangle() const { return m_contentRoundRectangle; }
    PictureCanvas* Canvas5() const { return m_canvas5; }
    PictureCanvas* Canvas4() const { return m_canvas4; }
    PictureCanvas* Canvas1() const { return m_canvas1; }
    PictureCanvas* Canvas2() const { return m_canvas2; }
    PictureCanvas* Canvas3() const { return m_canvas3; }
    QPushButton* ContinuePushButton() const { return m_continuePushButton; }
    QCheckBox* DontShowCheckBox() const { return m_dontShowCheckBox; }

protected:
    void showEvent(QShowEvent* event) override;
    // No close box: the window manager's close request is refused.
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;

private:
    void CreateControls();

    GameFiles& m_files;
    std::shared_ptr<SoundOutput> m_output;
    std::unique_ptr<clsSound> m_sndOpeningThread;
    bool m_bOpened = false;
    std::string m_settingNotStored; // why the box's last change was not stored

    QGroupBox* m_splashGroupBox = nullptr;
    QWidget* m_contentRoundRectangle = nullptr;
    PictureCanvas* m_canvas5 = nullptr;
    PictureCanvas* m_canvas4 = nullptr;
    PictureCanvas* m_canvas1 = nullptr;
    PictureCanvas* m_canvas2 = nullptr;
    PictureCanvas* m_canvas3 = nullptr;
    QPushButton* m_continuePushButton = nullptr;
    QCheckBox* m_dontShowCheckBox = nullptr;
};
