/*
 * Builds and runs the start-up greeting: a frameless dialog whose pictures come from the game
 * files' picture cache and whose drums play through a shared sound output. ShowAtStartup reads the
 * stored setting and runs the window modally only when it is 1; otherwise it releases the pictures
 * read ahead and returns at once. Inside the window, the first show starts the drums, while done
 * and the destructor stop them, and the destructor also releases the seven pictures. Each signal
 * and event handler that runs game code wraps it in CatchAndLog, so no exception reaches Qt's
 * event loop.
 */
#include "dialogs/SplashWindow.h"

#include "dialogs/DialogService.h"
#include "dialogs/UnhandledException.h"
#include "foundation/modDatabase.h"
#include "foundation/modLog.h"
#include "dialogs/PictureCanvas.h"
#include "foundation/clsSound.h"
#include "platform/GameFiles.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QPainter>
#include <QPushButton>

namespace {

// The sound kind of the opening drums.
constexpr int32_t OpeningDrums = 6;

// The window's pictures: shown once a run, so the picture cache lets go of them with the window.
constexpr const char* HistoryPicture = "openinghistory.bmp";
constexpr const char* UnionCommander = "union_commander_237x255.png";
constexpr const char* ConfederateCommander = "confederate_commander_237x255.png";
constexpr const char* ConfederateFlag = "army-northernvirginia-battleflag_230x143.bmp";
constexpr const char* ConfederateFlagMask = "army-northernvirginia-battleflag_230x143_mask.bmp";
constexpr const char* UnionFlag = "army-potomac-battleflag_230x143.bmp";
constexpr const char* UnionFlagMask = "army-potomac-battleflag_230x143_mask.bmp";

// The light panel the pictures stand on: rounded corners, no border.
class RoundRectangle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Fills the whole widget with a light grey rounded rectangle of radius 8. Antialiasing keeps
    // the corners smooth, and NoPen leaves the shape without an outline.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF4, 0xF4, 0xF4));
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

// Uses the same list as PictureFiles, so every picture that CreateControls loads is released from
// the cache.
void ForgetSplashPictures(GameFiles& files)
{
    for (const QString& picture : SplashWindow::PictureFiles()) {
        files.ForgetPicture(picture);
    }
}

// Every read or write of the setting goes through here first, so a missing database surfaces as
// NilObjectError instead of being used as null.
std::shared_ptr<Database> RequireGameDatabase()
{
    std::shared_ptr<Database> database = modDatabase::GameDatabase();
    if (!database) {
        throw NilObjectError("Splash screen setting: no game database");
    }
    return database;
}

} // namespace

// A null output falls back to the game's own sound output for files. A given output is moved in,
// which lets a caller supply its own.
SplashWindow::SplashWindow(GameFiles& files, std::shared_ptr<SoundOutput> output, QWidget* parent)
    : GameDialog(parent, QSize(826, 480), Qt::FramelessWindowHint),
      m_files(files),
      m_output(output ? std::move(output) : GameSoundOutput(files))
{
    setWindowTitle(QStringLiteral("Welcome to Dunsmarrow"));
    CreateControls();
}

SplashWindow::~SplashWindow()
{
    // Runs through CatchAndLog because a destructor must not throw. When done has already stopped
    // the drums, Event_Close finds no player and returns at once.
    CatchAndLog([this] { Event_Close(); });
    // The canvases keep their own copies until they go with the window.
    ForgetSplashPictures(m_files);
}

// Lists the same seven names that CreateControls loads. The start-up can read them ahead, and the
// cache can later release these and no others.
QStringList SplashWindow::PictureFiles()
{
    QStringList files;
    for (const char* picture : {HistoryPicture, UnionCommander, ConfederateCommander, ConfederateFlag,
                                ConfederateFlagMask, UnionFlag, UnionFlagMask}) {
        files.append(QLatin1String(picture));
    }
    return files;
}

void SplashWindow::CreateControls()
{
    m_splashGroupBox = new QGroupBox(this);
    // The object name is the key that PlaceControls matches below. A canvas or button whose name
    // is missing from that table is not placed.
    m_splashGroupBox->setObjectName(QStringLiteral("SplashGroupBox"));
    m_splashGroupBox->setFont(SystemFont());

    m_contentRoundRectangle = new RoundRectangle(m_splashGroupBox);
    m_contentRoundRectangle->setObjectName(QStringLiteral("ContentRoundRectangle"));

    // The pictures belong to the rounded panel and are drawn above it.
    QWidget* panel = m_contentRoundRectangle;
    m_canvas5 = MakeCanvas(panel, "Canvas5", m_files.LoadPicture(QLatin1String(HistoryPicture)));
    m_canvas4 = MakeCanvas(panel, "Canvas4", m_files.LoadPicture(QLatin1String(UnionCommander)));
    m_canvas1 = MakeCanvas(panel, "Canvas1", m_files.LoadPicture(QLatin1String(ConfederateCommander)));
    // The two flags are loaded together with separate mask files, unlike the history picture and
    // the portraits, which load plain.
    m_canvas2 = MakeCanvas(panel, "Canvas2",
                           m_files.LoadPictureWithMask(QLatin1String(ConfederateFlag), QLatin1String(ConfederateFlagMask)));
    m_canvas3 = MakeCanvas(panel, "Canvas3",
                           m_files.LoadPictureWithMask(QLatin1String(UnionFlag), QLatin1String(UnionFlagMask)));

    m_continuePushButton = MakePushButton(this, "ContinuePushButton", QStringLiteral("Continue"), CourierFont(12));
    // The lambda goes through CatchAndLog, so an exception from the action is logged and never
    // reaches Qt's event loop.
    connect(m_continuePushButton, &QPushButton::clicked, this,
            [this] { CatchAndLog([this] { ContinuePushButton_Action(); }); });

    m_dontShowCheckBox = new QCheckBox(QStringLiteral("Don't show this message again"), this);
    m_dontShowCheckBox->setObjectName(QStringLiteral("DontShowCheckBox"));
    m_dontShowCheckBox->setFont(CourierFont(12));
    // Starts unticked, matching the stored value 1 that let the window open. The toggled
    // connection is made after this, so building the window stores nothing.
    m_dontShowCheckBox->setChecked(false);
    // Each toggle stores the setting at once, not when the window closes.
    connect(m_dontShowCheckBox, &QCheckBox::toggled, this,
            [this] { CatchAndLog([this] { DontShowCheckBox_Action(); }); });

    PlaceControls({
        {"SplashGroupBox", {9, 8, 809, 418}},
        {"ContentRoundRectangle", {10, 9, 807, 415}},
        {"Canvas5", {251, 18, 324, 365}},
        {"Canvas4", {14, 15, 237, 255}},
        {"Canvas1", {575, 15, 237, 255}},
        {"Canvas2", {578, 274, 230, 143}},
        {"Canvas3", {17, 274, 230, 143}},
        {"ContinuePushButton", {704, 438, 102, 20}},
        {"DontShowCheckBox", {20, 440, 267, 20}},
    });
    setTabOrder(m_continuePushButton, m_dontShowCheckBox);
}

bool SplashWindow::ShowAtStartup(GameFiles& files, DialogService& dialogs,
                                 std::shared_ptr<SoundOutput> output, QWidget* parent)
{
    // Any value other than 1 skips the greeting, for example 0 after an earlier tick. A missing
    // database throws from the setting read before anything is shown.
    if (ShowSplashScreenSetting() != 1) {
        // Pictures read ahead for a greeting that is not shown.
        ForgetSplashPictures(files);
        return false;
    }
    // The window lives on the stack, so its destructor stops the drums and releases the pictures
    // when this function returns, after any message below.
    SplashWindow window(files, std::move(output), parent);
    dialogs.RunModal(window);
    // Holds only the last toggle's failure. If a tick fails and the following untick succeeds,
    // nothing is reported.
    if (!window.m_settingNotStored.empty()) {
        // Told once the greeting has gone, so that its own window stays as it is.
        dialogs.ShowMessage(QString::fromStdString("Your choice about the greeting was not saved: " +
                                                   window.m_settingNotStored),
                            parent);
    }
    return true;
}

int32_t SplashWindow::ShowSplashScreenSetting()
{
    const std::shared_ptr<Database> database = RequireGameDatabase();
    const std::unique_ptr<RecordSet> row = database->SQLSelect("SELECT showsplashscreen FROM GeneralPreferences");
    // With no valid row the result is 1, so a database without preferences shows the greeting.
    return modDatabase::IsValidRSwRecord(row) ? row->Field("showsplashscreen").IntegerValue() : 1;
}

bool SplashWindow::SaveShowSplashScreen(int32_t value, std::string* forPlayer)
{
    // Called for its check alone: without a game database it throws NilObjectError before anything
    // is stored.
    RequireGameDatabase();
    DatabaseRecord row;
    // The update pair below touches showsplashscreen alone. This full record, which also sets
    // promptbeforeexit to 1, serves only when there is no row to update.
    row.Column("promptbeforeexit", std::string("1"));
    row.Column("showsplashscreen", std::to_string(value));
    return modDatabase::StoreFirstRow("GeneralPreferences", {{"showsplashscreen", value}}, row, forPlayer);
}

void SplashWindow::Event_Open()
{
    // A new player is created on each opening and shares m_output, so the drums use the output the
    // window was given.
    m_sndOpeningThread = std::make_unique<clsSound>(m_output);
    m_sndOpeningThread->SetType(OpeningDrums);
    m_sndOpeningThread->Run();
}

void SplashWindow::Event_Close()
{
    // The player is null before the first show and after a previous close, which makes the
    // repeated calls from done and the destructor harmless.
    if (!m_sndOpeningThread) {
        return;
    }
    modLog::Log("Killing sound, type #" + std::to_string(m_sndOpeningThread->Type()));
    m_sndOpeningThread->Kill();
    // Reset after Kill, so OpeningThread reports nullptr once the window has closed.
    m_sndOpeningThread.reset();
}

void SplashWindow::ContinuePushButton_Action()
{
    accept();
}

void SplashWindow::DontShowCheckBox_Action()
{
    std::string cause;
    // Ticked stores 0 and unticked stores 1. cause is read only when the save fails.
    if (SaveShowSplashScreen(m_dontShowCheckBox->isChecked() ? 0 : 1, &cause)) {
        // A success clears a reason left by an earlier failed toggle, so the start-up reports only
        // the final state.
        m_settingNotStored.clear();
    } else {
        m_settingNotStored = cause;
    }
}

void SplashWindow::showEvent(QShowEvent* event)
{
    GameDialog::showEvent(event);
    // m_bOpened keeps the drums to the first show. A later show event, such as after the window
    // was hidden, does not restart them.
    if (!m_bOpened) {
        m_bOpened = true;
        CatchAndLog([this] { Event_Open(); });
    }
}

void SplashWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void SplashWindow::done(int result)
{
    // Stops the drums before the base class ends the modal loop. Covers accept from Continue and
    // any other path into done.
    CatchAndLog([this] { Event_Close(); });
    GameDialog::done(result);
}
