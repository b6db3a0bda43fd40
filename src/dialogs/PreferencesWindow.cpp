/*
 * Builds a one-page preferences window with two check boxes, Save and Cancel buttons, and a header
 * strip whose caption and icon act as the General tab. The constructor creates and places the
 * controls, then runs Initialize once with both settings at 0; ShowModal hands in the battle's
 * settings and calls Initialize again before running the window. Save writes the boxes as 1 or 0,
 * runs the reload callback on success and accepts; a failed save leaves the window open. Button
 * and mouse handlers run inside CatchAndLog or CatchAndTell.
 */
#include "dialogs/PreferencesWindow.h"

#include "battleflow/Battle.h"
#include "dialogs/DialogService.h"
#include "dialogs/UnhandledException.h"
#include "foundation/modDatabase.h"
#include "dialogs/PictureCanvas.h"
#include "platform/GameFiles.h"

#include <QCheckBox>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// HeaderFill is also given to the tab caption and icon as their Window colour, so their
// auto-filled backgrounds match the strip they sit on.
const QColor HeaderFill(254, 255, 254);
const QColor HeaderLightEdge(230, 230, 230);
const QColor TabSelected(0, 0, 0);
const QColor TabNotSelected(128, 128, 128);

// The header strip: filled, light on its top and left edges, black on its bottom and right.
class HeaderRectangle : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The lines are drawn on the last pixel row and column, width-1 and height-1, so the dark
        // edges stay inside the widget; for the 601-by-88 header they fall at x 600 and y 87.
        const int right = width() - 1;
        const int bottom = height() - 1;
        painter.fillRect(rect(), HeaderFill);
        painter.setPen(HeaderLightEdge);
        painter.drawLine(0, 0, right, 0);
        painter.drawLine(0, 0, 0, bottom);
        painter.setPen(Qt::black);
        painter.drawLine(0, bottom, right, bottom);
        painter.drawLine(right, 0, right, bottom);
    }
};

QCheckBox* CheckBox(QWidget* parent, const char* name, const QString& caption)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(SystemFont());
    box->setChecked(false);
    return box;
}

void SetTextColour(QLabel* label, const QColor& colour)
{
    // Only WindowText changes; the label's Window colour, and so its filled background, is kept.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
}

} // namespace

PreferencesWindow::PreferencesWindow(GameFiles& files, std::function<void()> reloadPreferences, QWidget* parent,
                                     DialogService* dialogs)
    : GameDialog(parent, QSize(600, 400), Qt::WindowCloseButtonHint),
      m_reloadPreferences(std::move(reloadPreferences)), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Dunsmarrow Preferences"));
    CreateControls(files);
    // Event_Open runs before any setter, so both settings are still 0 here and neither box gets
    // ticked.
    Event_Open();
}

void PreferencesWindow::CreateControls(GameFiles& files)
{
    m_ppPreference = new QStackedWidget(this);
    m_ppPreference->setObjectName(QStringLiteral("ppPreference"));
    auto* generalPage = new QWidget(m_ppPreference);
    generalPage->setObjectName(QStringLiteral("GeneralPage"));
    m_ppPreference->addWidget(generalPage);
    m_ppPreference->setCurrentIndex(0);

    m_showSplashScreenAtStartupCheckBox =
        CheckBox(generalPage, "ShowSplashScreenAtStartupCheckBox", QStringLiteral("Show splash screen at startup"));
    m_promptBeforeExitCheckBox = CheckBox(generalPage, "PromptBeforeExitCheckBox", QStringLiteral("Prompt before exit"));

    m_cancelPushButton = MakePushButton(this, "CancelPushButton", QStringLiteral("Cancel"), SystemFont());
    m_savePushButton = MakePushButton(this, "SavePushButton", QStringLiteral("Save"), SystemFont());
    m_savePushButton->setDefault(true); // Return saves
    connect(m_cancelPushButton, &QPushButton::clicked, this,
            [this] { CatchAndLog([this] { CancelPushButton_Action(); }); });
    // The settings may be stored and then fail to be read back (game.data damaged, or held by
    // another program): the player is told, and the window stays open.
    connect(m_savePushButton, &QPushButton::clicked, this, [this] {
        // Without a dialog service, an exception from the save is only logged; with one, it is
        // also shown to the player.
        if (m_dialogs) {
            CatchAndTell(*m_dialogs, this, [this] { SavePushButton_Action(); });
        } else {
            CatchAndLog([this] { SavePushButton_Action(); });
        }
    });

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("Line2"));
    // A frameless, auto-filled frame with a black Window colour draws as a solid rule once it is
    // placed one pixel high.
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette linePalette = line->palette();
    linePalette.setColor(QPalette::Window, Qt::black);
    line->setPalette(linePalette);

    auto* header = new HeaderRectangle(this);
    header->setObjectName(QStringLiteral("PreferencesRectangle"));

    m_generalStaticText = MakeStaticText(header, "GeneralStaticText", QStringLiteral("General"), SmallSystemFont(),
                                         TabSelected, false, Qt::AlignHCenter);
    // MakeStaticText turned on auto-fill, so without this the caption would fill with the default
    // Window colour instead of HeaderFill.
    QPalette captionPalette = m_generalStaticText->palette();
    captionPalette.setColor(QPalette::Window, HeaderFill);
    m_generalStaticText->setPalette(captionPalette);
    // The window filters mouse presses on the caption and the icon so that they act as the tab;
    // see eventFilter.
    m_generalStaticText->installEventFilter(this);

    m_generalCanvas = MakeCanvas(header, "GeneralCanvas",
                                 files.LoadPictureWithMask(QStringLiteral("controlpanel.png"),
                                                           QStringLiteral("controlpanelmask.png")));
    m_generalCanvas->setToolTip(QStringLiteral("General settings."));
    QPalette canvasPalette = m_generalCanvas->palette();
    canvasPalette.setColor(QPalette::Window, HeaderFill);
    m_generalCanvas->setPalette(canvasPalette);
    m_generalCanvas->installEventFilter(this);

    // Containers come before their contents here: ppPreference before GeneralPage before the
    // boxes, and the header before its caption and icon. The header sits at the window origin, so
    // its children's local coordinates equal the numbers listed.
    PlaceControls({
        {"ppPreference", {20, 103, 560, 237}},
        {"GeneralPage", {20, 103, 560, 237}},
        {"ShowSplashScreenAtStartupCheckBox", {44, 122, 512, 20}},
        {"PromptBeforeExitCheckBox", {44, 154, 510, 20}},
        {"CancelPushButton", {383, 366, 90, 20}},
        {"SavePushButton", {485, 366, 90, 20}},
        {"Line2", {0, 354, 600, 1}},
        {"PreferencesRectangle", {0, 0, 601, 88}},
        {"GeneralStaticText", {17, 60, 59, 27}},
        {"GeneralCanvas", {22, 11, 48, 48}},
    });
    setTabOrder(m_showSplashScreenAtStartupCheckBox, m_promptBeforeExitCheckBox);
    setTabOrder(m_promptBeforeExitCheckBox, m_cancelPushButton);
    setTabOrder(m_cancelPushButton, m_savePushButton);
}

void PreferencesWindow::ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent)
{
    // The reload lambda holds the battle by reference; the window lives only inside this call, so
    // the reference stays valid for every save.
    PreferencesWindow window(files, [&battle] { battle.LoadPreferences(); }, parent, &dialogs);
    window.PromptBeforeExit(battle.PromptBeforeExit());
    window.ShowSplashScreenAtStartup(battle.ShowSplashScreenAtStartup());
    // Must follow both setters, or the boxes keep the unticked state they had after construction.
    window.Initialize();
    dialogs.RunModal(window);
}

void PreferencesWindow::SelectGeneralTab()
{
    m_ppPreference->setCurrentIndex(0);
    // Greying every caption first and then blackening the chosen one leaves only that caption
    // black.
    AllGray();
    SetTextColour(m_generalStaticText, TabSelected);
    setWindowTitle(QStringLiteral("General Preferences"));
}

void PreferencesWindow::AllGray()
{
    SetTextColour(m_generalStaticText, TabNotSelected);
}

void PreferencesWindow::Initialize()
{
    SelectGeneralTab();
    if (m_nPromptBeforeExit == 1) {
        m_promptBeforeExitCheckBox->setChecked(true);
    }
    if (m_nShowSplashScreenAtStartup == 1) {
        m_showSplashScreenAtStartupCheckBox->setChecked(true);
    }
}

bool PreferencesWindow::Save(std::string* forPlayer)
{
    const int32_t promptBeforeExit = m_promptBeforeExitCheckBox->isChecked() ? 1 : 0;
    const int32_t showSplashScreen = m_showSplashScreenAtStartupCheckBox->isChecked() ? 1 : 0;
    return modDatabase::SavePreferences(promptBeforeExit, showSplashScreen, forPlayer);
}

void PreferencesWindow::CancelPushButton_Action()
{
    reject();
}

void PreferencesWindow::SavePushButton_Action()
{
    std::string cause;
    // On failure, cause holds the reason that SavePreferences reported, and it is appended to the
    // message.
    if (!Save(&cause)) {
        // The window stays open with the player's choices, to try again or cancel.
        if (m_dialogs) {
            m_dialogs->ShowMessage(
                QString::fromStdString("Your preferences could not be saved: " + cause), this);
        }
        return;
    }
    // The reload runs before accept, so the battle's copies already match the table when the modal
    // run returns to ShowModal's caller. A reload that throws skips accept, and the window stays
    // open.
    if (m_reloadPreferences) {
        m_reloadPreferences();
    }
    accept();
}

void PreferencesWindow::GeneralStaticText_MouseDown()
{
    SelectGeneralTab();
}

void PreferencesWindow::GeneralCanvas_MouseDown()
{
    SelectGeneralTab();
}

void PreferencesWindow::Event_Open()
{
    Initialize();
}

bool PreferencesWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only presses count; releases, moves and events for any other watched object pass through
    // unchanged, and each handler runs under CatchAndLog so that a failure is logged.
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == m_generalStaticText) {
            CatchAndLog([this] { GeneralStaticText_MouseDown(); });
        } else if (watched == m_generalCanvas) {
            CatchAndLog([this] { GeneralCanvas_MouseDown(); });
        }
    }
    return GameDialog::eventFilter(watched, event); // the press is not claimed
}
