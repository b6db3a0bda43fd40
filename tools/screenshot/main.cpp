// Renders the main window in play: the shipped scenario on a working copy of the runnable folder,
// Go pressed at the top speed and the ticks driven (each waiting for the game thread, which does
// not sleep) until the early afternoon of the first day, with the units' routes shown; then the
// window is grabbed into a PNG.
//
//   dunsmarrow_screenshot <runnable folder> <output.png>
#include "battleflow/Battle.h"
#include "foundation/modDatabase.h"
#include "mainwindow/MainWindow.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"
#include "platform/Sleeper.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// 72 game seconds a tick: from 08:00 to 13:30.
constexpr int kTicks = 275;

} // namespace

int main(int argc, char** argv)
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: dunsmarrow_screenshot <runnable folder> <output.png>\n");
        return 2;
    }
    const QDir run(QString::fromLocal8Bit(argv[1]));
    const QString output = QString::fromLocal8Bit(argv[2]);

    // The battle writes to its database (window size, saved-game layout): it gets a copy.
    QTemporaryDir work;
    const QDir folder(work.path());
    if (!QFile::copy(run.filePath(QStringLiteral("game.data")), folder.filePath(QStringLiteral("game.data"))) ||
        !QFile::copy(run.filePath(QStringLiteral("game.key")), folder.filePath(QStringLiteral("game.key"))) ||
        !QFile::link(run.filePath(QStringLiteral("resources")), folder.filePath(QStringLiteral("resources")))) {
        std::fprintf(stderr, "cannot lay out a working copy of %s\n", argv[1]);
        return 1;
    }
    QFile::setPermissions(folder.filePath(QStringLiteral("game.data")), QFile::ReadOwner | QFile::WriteOwner);
    const auto files = std::make_shared<GameFiles>(work.path());
    std::string cause;
    if (!modDatabase::OpenGameDatabase(files->Folder(), &cause)) {
        std::fprintf(stderr, "Error opening game database: %s\n", cause.c_str());
        return 1;
    }

    int status = 0;
    {
        MainWindow window(files);
        window.GameBattle().SetLockstep(true);
        window.GameBattle().SetGameThreadSleeper(std::make_shared<ZeroSleeper>());
        window.EventOpen();
        window.show();
        window.GameSpeedSlider()->setValue(60);
        window.GoStopBevelButton()->click();
        for (int i = 0; i < kTicks; ++i) {
            window.GameTimer_Action();
            QApplication::processEvents();
        }
        window.GameMap()->SetDisplayWaypoints(true);
        window.GameMap()->Refresh(true);
        QApplication::processEvents();
        if (!window.grab().save(output, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            status = 1;
        }
        window.Cleanup();
    }
    modDatabase::CloseGameDatabase();
    return status;
}
