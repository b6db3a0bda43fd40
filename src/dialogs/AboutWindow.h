#pragma once
// The about box: the game's name as a picture, the flags of both armies and the version line.
// Closed by its close box. The About command pauses a running game around it.

#include "dialogs/GameDialog.h"

#include <cstdint>

class DialogService;
class GameFiles;
class PictureCanvas;
class QLabel;

// The program's version numbers, set when it is built.
struct AppVersion {
    int32_t Major = 0;
    int32_t Minor = 0;
    int32_t Bug = 0;
    int32_t NonRelease = 0;

    // The numbers of this build.
    static AppVersion Current();
    // "1.2 (3/45)".
    QString Text() const;
};

class AboutWindow : public GameDialog {
public:
    // The window with its controls, its version line already filled in; the pictures come from
    // the files.
    explicit AboutWindow(GameFiles& files, AppVersion version = AppVersion::Current(), QWidget* parent = nullptr);

    // The About command's window, shown modally through the dialog service.
    static void ShowModal(GameFiles& files, DialogService& dialogs, QWidget* parent);

    // Fills the version into the version line: every "%1" becomes the version text.
    void Event_Open();

    PictureCanvas* DunsmarrowIconCanvas() const { return m_dunsmarrowIconCanvas; }
    PictureCanvas* DunsmarrowAsTextCanvas() const { return m_dunsmarrowAsTextCanvas; }
    QLabel* VersionText() const { return m_versionText; }

private:
    void CreateControls(GameFiles& files);

    AppVersion m_version;
    PictureCanvas* m_dunsmarrowIconCanvas = nullptr;
    PictureCanvas* m_dunsmarrowAsTextCanvas = nullptr;
    QLabel* m_versionText = nullptr;
};
