#include "mainwindow/Application.h"

#include "dialogs/DialogService.h"
#include "dialogs/SplashWindow.h"
#include "dialogs/UnhandledException.h"
#include "foundation/BattleGround.h"
#include "foundation/App.h"
#include "foundation/modDatabase.h"
#include "foundation/modLog.h"
#include "foundation/clsSound.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>

#include <system_error>

#ifdef __GLIBC__
#include <malloc.h>
#endif

QString Application::LockRefusal(const SingleInstanceLock& lock)
{
    const bool folder = lock.LastFailure() == SingleInstanceLock::Failure::FolderNotWritable;
    if (!folder && lock.LastFailure() != SingleInstanceLock::Failure::FileNotUsable) {
        return QStringLiteral("Error, another copy of Dunsmarrow is already running!");
    }
    // The player is sent to what is wrong: the folder when the file cannot be made in it, the
    // file itself when something else stands at its name.
    const QFileInfo file(lock.FilePath());
    const QString text =
        folder ? QStringLiteral("Dunsmarrow cannot start: it keeps a small lock file in the folder "
                                "\"%1\", and that folder cannot be written (%2). Check that the "
                                "folder exists and that you may write in it.")
               : QStringLiteral("Dunsmarrow cannot start: it keeps a small lock file, \"%1\", and "
                                "that file cannot be used (%2). Remove whatever stands at that "
                                "name, and start the game again.");
    return text.arg(QDir::toNativeSeparators(folder ? file.absolutePath() : file.absoluteFilePath()),
                    lock.FailureDetail());
}

Application::Application(std::shared_ptr<GameFiles> files, std::shared_ptr<DialogService> dialogs)
    : m_files(files ? std::move(files) : std::make_shared<GameFiles>()),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_shared<StandardDialogService>())
{
}

Application::~Application()
{
    EventClose();
}

bool Application::EventOpen()
{
    m_appMutex = std::make_unique<SingleInstanceLock>(QStringLiteral("DunsmarrowMutex"));
    if (!m_appMutex->TryEnter()) {
        // The copy that holds the lock is left alone; this one only says why it stops.
        const QString message = LockRefusal(*m_appMutex);
        m_appMutex.reset();
        m_dialogs->ShowMessage(message, nullptr);
        return false;
    }
    return Initialize();
}

bool Application::Initialize()
{
    // The greeting's pictures and the battlefield's two large ones are read on another thread
    // while the database opens (its key takes a while on purpose) and the window is built: they
    // are ready when the greeting and the battle are set up.
    m_files->PreloadPictures(SplashWindow::PictureFiles() +
                             QStringList{QString::fromLatin1(BattleGround::MapPictureFile),
                                         QString::fromLatin1(BattleGround::TerrainPictureFile)});
    // So is the system's font list, which the first text laid out would otherwise wait for.
    if (!m_fontsLoading.valid()) {
        try {
            m_fontsLoading = std::async(std::launch::async, [] { QFontDatabase::families(); });
        } catch (const std::system_error&) {
            // No thread to be had: the first text fills the list as it always did.
        }
    }
    modLog::SetLogFile(QDir(m_files->Folder()).filePath(QStringLiteral("log.txt")));
    std::string cause;
    if (!modDatabase::OpenGameDatabase(m_files->Folder(), &cause)) {
        m_dialogs->ShowMessage(QStringLiteral("Dunsmarrow cannot start: %1").arg(QString::fromStdString(cause)),
                               nullptr);
        return false;
    }
    // The splash screen greets the player when the preferences ask for it; start-up goes on
    // once it has closed.
    if (!m_sounds) {
        m_sounds = GameSoundOutput(*m_files);
    }
    CatchAndLog([this] { SplashWindow::ShowAtStartup(*m_files, *m_dialogs, m_sounds); });
#ifdef __GLIBC__
    // The greeting's pictures were read on another thread, so their memory, let go with the
    // greeting, lies in that thread's own heap, where the rest of the game would not reuse it:
    // it goes back to the system.
    malloc_trim(0);
#endif
    App::SetDebug(false);
    QApplication::setQuitOnLastWindowClosed(true);
    return true;
}

void Application::EventClose()
{
    // Nothing started at the opening may outlive Qt's application object.
    if (m_fontsLoading.valid()) {
        m_fontsLoading.wait();
    }
    m_files->FinishReadingAhead();
    if (m_appMutex) {
        m_appMutex->Leave();
        m_appMutex.reset();
    }
    modDatabase::CloseGameDatabase();
    // The log goes back to the executable's folder: the files' folder may not outlive the
    // program's run (a test's, a benchmark's).
    modLog::SetLogFile(QString());
}
