// The main of every test executable: a Qt application object (widgets for the window tests,
// GUI for the model's, which paint QImages with fonts), and a message handler that fails the
// run on a Qt warning about threads. Text is drawn with the tests' own fonts (fonts/fonts.conf,
// which CTest also sets), unless the environment names another font configuration.
#include <gtest/gtest.h>

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef DUNSMARROW_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

namespace {

void FailOnThreadWarnings(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    const std::string text = message.toStdString();
    std::fprintf(stderr, "Qt: %s\n", text.c_str());
    const bool aboutThreads = message.contains(QStringLiteral("thread"), Qt::CaseInsensitive);
    if (type != QtDebugMsg && type != QtInfoMsg && aboutThreads) {
        std::fprintf(stderr, "A Qt warning about threads fails the test run.\n");
        std::abort();
    }
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                   : qgetenv("QT_QPA_PLATFORM"));
    qputenv("DUNSMARROW_NONINTERACTIVE", "1");
    // Every test database carries its key in its own "game.key"; a key in the environment would
    // outrank them all.
    qunsetenv("DUNSMARROW_DB_KEY");
    if (qgetenv("FONTCONFIG_FILE").isEmpty()) {
        qputenv("FONTCONFIG_FILE", DUNSMARROW_TEST_FONTCONFIG);
    }
    qInstallMessageHandler(FailOnThreadWarnings);
    TestApplication app(argc, argv);
    // The tests open and close windows one after another: closing one ends nothing.
    TestApplication::setQuitOnLastWindowClosed(false);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
