#pragma once
// The game's application object: the single running copy, the program's files, the dialog
// service, the game database, the debug switch and closing. main() creates it before the main
// window, hands its files and dialog service to the window, and closes it after the window is
// gone.

#include "dialogs/DialogService.h"
#include "mainwindow/SingleInstanceLock.h"
#include "platform/GameFiles.h"

#include <QString>

#include <future>
#include <memory>

class SoundOutput;

class Application {
public:
    // files: the program's files (those of the executable's folder unless given others);
    // dialogs: the service its message boxes go through (the standard one unless given another).
    explicit Application(std::shared_ptr<GameFiles> files = std::make_shared<GameFiles>(),
                         std::shared_ptr<DialogService> dialogs = std::make_shared<StandardDialogService>());
    ~Application();

    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The opening of the program: takes the single-instance lock "DunsmarrowMutex", then
    // Initialize. False when the program must quit with status -1; the player has been told why.
    bool EventOpen();
    // Starts reading the fonts and the first pictures ahead on other threads, opens the game
    // database of the files' folder (false once the player has been told why it cannot be
    // opened), brings an older file's saved games up to date (telling the player what became of
    // them), sends the debug log to that folder, turns debug logging off and has the program quit
    // when its last window closes.
    bool Initialize();
    // The closing of the program: waits for what the opening read ahead on other threads (fonts,
    // pictures), releases the lock and closes the game database.
    void EventClose();

    // What the player is told when the lock could not be taken: another copy runs, the lock's
    // folder cannot be written, or the lock file cannot be used (each named, with the reason).
    static QString LockRefusal(const SingleInstanceLock& lock);

    // The status a refused start quits with.
    static constexpr int FailureStatus = -1;

    // The program's files, shared with the windows that read them.
    const std::shared_ptr<GameFiles>& Files() const { return m_files; }
    // The dialog service, shared with the windows.
    const std::shared_ptr<DialogService>& Dialogs() const { return m_dialogs; }
    // The program's one sound output, made by Initialize for the greeting and shared with the
    // window's battle effects: one sound object per file, and the greeting's drums play on after
    // the greeting has closed. Null before Initialize.
    const std::shared_ptr<SoundOutput>& Sounds() const { return m_sounds; }

private:
    std::shared_ptr<GameFiles> m_files;
    std::shared_ptr<DialogService> m_dialogs;
    std::shared_ptr<SoundOutput> m_sounds;
    std::unique_ptr<SingleInstanceLock> m_appMutex;
    // The font database being filled on another thread at start-up; waited for at closing.
    std::future<void> m_fontsLoading;
};
