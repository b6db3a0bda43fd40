// The menu bar's ten commands: save and open games, quit, the about box, the preferences, the
// side the player commands, the window's original size, the status report and the guide. The
// windows they open pause a running game around them and resume it afterwards; a game that was
// paused stays paused.
#include "mainwindow/MainWindow.h"

#include "dialogs/AboutWindow.h"
#include "dialogs/DialogService.h"
#include "dialogs/PreferencesWindow.h"
#include "dialogs/SavedGamePicker.h"
#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "foundation/modDatabase.h"
#include "mainwindow/MainMenuBar.h"
#include "platform/GameFiles.h"
#include "units/UnitCodes.h"

#include <QAction>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

namespace {

const QString HelpFile = QStringLiteral("Getting Started.pdf");

// Pauses a running game around the work and resumes it afterwards. When the work throws, the
// game stays paused until the player starts it again.
template <typename Work>
void PauseAround(MainWindow& window, Work&& work)
{
    const bool wasRunning = window.Running();
    if (wasRunning) {
        window.RespondToGoStop(false);
    }
    work();
    if (wasRunning) {
        window.RespondToGoStop(true);
    }
}

} // namespace

void MainWindow::InstallMenuBar()
{
    m_mainMenuBar = new MainMenuBar(m_files, this);
    setMenuBar(m_mainMenuBar);
    AddMenuHandlers();
}

QAction* MainWindow::UnionMenuItem() const
{
    return m_mainMenuBar->UnionMenuItem();
}

QAction* MainWindow::ConfederateMenuItem() const
{
    return m_mainMenuBar->ConfederateMenuItem();
}

void MainWindow::AddMenuHandlers()
{
    m_menuHandlers = {
        {QStringLiteral("AboutItem"), &MainWindow::_AboutItem_Action},
        {QStringLiteral("FileQuit"), &MainWindow::_FileQuit_Action},
        {QStringLiteral("UnionMenuItem"), &MainWindow::_UnionMenuItem_Action},
        {QStringLiteral("ConfederateMenuItem"), &MainWindow::_ConfederateMenuItem_Action},
        {QStringLiteral("FilePreferences"), &MainWindow::_FilePreferences_Action},
        {QStringLiteral("OriginalMenuItem"), &MainWindow::_OriginalMenuItem_Action},
        {QStringLiteral("StatusMenuItem"), &MainWindow::_StatusMenuItem_Action},
        {QStringLiteral("SaveMenuItem"), &MainWindow::_SaveMenuItem_Action},
        {QStringLiteral("OpenMenuItem"), &MainWindow::_OpenMenuItem_Action},
        {QStringLiteral("HelpMenuItem"), &MainWindow::_HelpMenuItem_Action},
    };
    for (const auto& [name, handler] : m_menuHandlers) {
        QAction* item = m_mainMenuBar->Item(name);
        const QString itemName = name;
        connect(item, &QAction::triggered, this, [this, itemName] { MenuCommand(itemName); });
    }
}

bool MainWindow::MenuCommand(const QString& itemName)
{
    for (const auto& [name, handler] : m_menuHandlers) {
        if (name != itemName) {
            continue;
        }
        bool handled = false;
        const auto command = handler; // a lambda may not capture a structured binding in Clang 14
        // A saved game or game.data that cannot be read is told to the player, as a failed save
        // tells it.
        CatchAndTell(*m_dialogs, this, [&] { handled = (this->*command)(); });
        // A quit item that no handler claims quits the application.
        if (!handled && MainMenuBar::Kind(m_mainMenuBar->Item(name)) == MainMenuBar::ItemKind::Quit) {
            QuitApplication();
        }
        return handled;
    }
    return false;
}

void MainWindow::QuitApplication()
{
    // The player has confirmed: the window closes without asking again and the application
    // quits with its last window.
    CatchAndLog([this] { Cleanup(); });
    close();
}

bool MainWindow::_AboutItem_Action()
{
    PauseAround(*this, [this] { AboutWindow::ShowModal(*m_files, *m_dialogs, this); });
    return true;
}

bool MainWindow::_FileQuit_Action()
{
    // Quitting pauses for good; declining leaves the game paused.
    return !ConfirmQuit();
}

bool MainWindow::_UnionMenuItem_Action()
{
    {
        // The game thread reads the side while it follows the script.
        BattleLock battle(m_battlefield->BattleMutex());
        m_battlefield->Roster().SideToPlay(SideCode::Union);
    }
    ShowSideToPlay(SideCode::Union);
    return true;
}

bool MainWindow::_ConfederateMenuItem_Action()
{
    {
        // The game thread reads the side while it follows the script.
        BattleLock battle(m_battlefield->BattleMutex());
        m_battlefield->Roster().SideToPlay(SideCode::Confederate);
    }
    ShowSideToPlay(SideCode::Confederate);
    return true;
}

void MainWindow::ShowSideToPlay(int32_t side)
{
    if (side != SideCode::Union && side != SideCode::Confederate) {
        return;
    }
    UnionMenuItem()->setIcon(side == SideCode::Union ? MainMenuBar::BallIcon(*m_files, true) : QIcon());
    ConfederateMenuItem()->setIcon(side == SideCode::Confederate ? MainMenuBar::BallIcon(*m_files, true) : QIcon());
}

void MainWindow::ShowMessage(const std::string& text)
{
    m_dialogs->ShowMessage(QString::fromStdString(text), this);
}

bool MainWindow::_FilePreferences_Action()
{
    // The window gets the game's copies of both settings; its Save reloads them.
    PauseAround(*this, [this] { PreferencesWindow::ShowModal(*m_battle, *m_files, *m_dialogs, this); });
    return true;
}

bool MainWindow::_OriginalMenuItem_Action()
{
    // Back to the design size, where the window stands; the stored size follows.
    SetWidth(DesignSize.width());
    SetHeight(DesignSize.height());
    modDatabase::SaveSize(*this);
    return true;
}

bool MainWindow::_StatusMenuItem_Action()
{
    m_battle->ShowStatus();
    return true;
}

bool MainWindow::_SaveMenuItem_Action()
{
    // A failed save tells the player itself; a good one says nothing.
    PauseAround(*this, [this] { m_battle->SaveGame(); });
    return true;
}

bool MainWindow::_OpenMenuItem_Action()
{
    // The picker's Open button restores the chosen game; the game then resumes if it had been
    // running, whichever battle it now is. When the saved games cannot be listed, the command
    // ends there and the game stays paused.
    PauseAround(*this, [this] { RestoreWindow::ShowModal(*m_battle, *m_files, *m_dialogs, this); });
    return true;
}

bool MainWindow::_HelpMenuItem_Action()
{
    const QString path = QDir(m_files->Folder()).filePath(HelpFile);
    if (FileExists(path)) {
        const QUrl document = QUrl::fromLocalFile(path);
        const bool opened =
            m_documentViewer ? m_documentViewer(document) : QDesktopServices::openUrl(document);
        if (!opened) {
            // No viewer for PDF documents on this machine: tell the player where the guide is.
            m_dialogs->ShowMessage(QStringLiteral("No program could open the help file \"%1\".")
                              .arg(QDir::toNativeSeparators(path)),
                          this);
        }
    } else {
        m_dialogs->ShowMessage(QStringLiteral("Help file not found."), this);
    }
    return true;
}
