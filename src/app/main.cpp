// Dunsmarrow: the program. The application object opens first (single copy, the program's files,
// game database), then the main window sets up the battle on those files, restores its size and
// shows itself; the event loop runs until the window closes, and the application closes last.
#include "dialogs/UnhandledException.h"
#include "mainwindow/Application.h"
#include "mainwindow/MainWindow.h"

#include <QApplication>

namespace {

// Qt's event loop must never see an exception: whatever an event handler lets through is logged
// here and the program goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        bool handled = false;
        CatchAndLog([&] { handled = QApplication::notify(receiver, event); });
        return handled;
    }
};

} // namespace

int main(int argc, char** argv)
{
    GuardedApplication qtApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunsmarrow"));

    Application game;
    if (!game.EventOpen()) {
        return Application::FailureStatus;
    }
    // A battle that cannot be set up ends the program as a database that cannot be opened does.
    int status = Application::FailureStatus;
    {
        MainWindow window(game.Files(), game.Dialogs(), game.Sounds());
        if (window.EventOpen()) {
            window.show();
            status = QApplication::exec();
        }
    }
    game.EventClose();
    return status;
}
