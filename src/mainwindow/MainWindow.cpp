#include "mainwindow/MainWindow.h"

#include "dialogs/DialogService.h"
#include "dialogs/StatusWindow.h"
#include "dialogs/UnhandledException.h"
#include "engine/Battlefield.h"
#include "foundation/BattleState.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"
#include "mainwindow/AnchorLayout.h"
#include "dialogs/PictureCanvas.h"
#include "mainwindow/DispatchListModel.h"
#include "mainwindow/UnitListModel.h"
#include "mainwindow/UnitRowPainter.h"
#include "mapview/BattleEffects.h"
#include "mapview/MapCanvas.h"
#include "platform/GameFiles.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QSlider>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace {

// How often the window takes what the game thread queued for the screen, in milliseconds.
constexpr int ScreenRequestPeriod = 40;

// "Courier" stands for the platform's monospaced font. The window's text sizes were laid out as
// points of 72 to the inch, one point a pixel: as pixels they fit their controls on every screen.
QFont Courier(int size)
{
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(size);
    return font;
}

QImage StatusBall(GameFiles& files, bool running)
{
    return files.LoadPictureWithMask(running ? QStringLiteral("ballgreen_nomask.png") : QStringLiteral("ballred_nomask.png"),
                                     QStringLiteral("ballmask.png"));
}

// A static text: black, single line, not selectable, opaque unless asked otherwise.
QLabel* StaticText(QWidget* parent, const QString& text, int size, Qt::Alignment alignment = Qt::AlignLeft,
                   bool opaque = true)
{
    auto* label = new QLabel(text, parent);
    label->setFont(Courier(size));
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setWordWrap(false);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(palette);
    label->setAutoFillBackground(opaque);
    return label;
}

QGroupBox* GroupBox(QWidget* parent, const QString& caption)
{
    auto* box = new QGroupBox(caption, parent);
    box->setFont(Courier(12));
    return box;
}

PictureCanvas* SmallCanvas(QWidget* parent, const QImage& backdrop)
{
    auto* canvas = new PictureCanvas(parent);
    canvas->SetBackdrop(backdrop);
    return canvas;
}

// The list boxes: no border, no heading, a vertical scroll bar only while the rows overflow,
// one row selected at a time, rows neither dragged nor reordered.
template <typename View>
void ListBoxLook(View* view)
{
    view->setFont(QApplication::font());
    view->setFrameShape(QFrame::NoFrame);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setDragDropMode(QAbstractItemView::NoDragDrop);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The window as the stored place and size reach it: like a window manager, it keeps the size
// within the largest that fits (a stored row may hold any size at all).
class StoredGeometryOnScreen : public modDatabase::WindowGeometry {
public:
    // largest answers the largest client size where the window stands now.
    StoredGeometryOnScreen(MainWindow& window, std::function<QSize()> largest)
        : m_window(window), m_largest(std::move(largest))
    {
    }
    int32_t Left() const override { return m_window.Left(); }
    int32_t Top() const override { return m_window.Top(); }
    int32_t Width() const override { return m_window.Width(); }
    int32_t Height() const override { return m_window.Height(); }
    void SetLeft(int32_t left) override { m_window.SetLeft(left); }
    void SetTop(int32_t top) override { m_window.SetTop(top); }
    void SetWidth(int32_t width) override { m_window.SetWidth(std::min(width, m_largest().width())); }
    void SetHeight(int32_t height) override { m_window.SetHeight(std::min(height, m_largest().height())); }

private:
    MainWindow& m_window;
    std::function<QSize()> m_largest;
};

} // namespace

MainWindow::MainWindow(std::shared_ptr<GameFiles> files, std::shared_ptr<DialogService> dialogs,
                       std::shared_ptr<SoundOutput> sounds, QWidget* parent)
    : QMainWindow(parent),
      m_files(files ? std::move(files) : std::make_shared<GameFiles>()),
      m_dialogs(dialogs ? std::move(dialogs) : std::make_shared<StandardDialogService>()),
      m_battlefield(std::make_unique<Battlefield>(m_files)),
      m_battle(std::make_unique<Battle>(*m_battlefield, *this)),
      m_unitRowPictures(std::make_unique<modUnitListbox::UnitRowPictures>(m_files))
{
    setWindowTitle(QStringLiteral("Dunsmarrow"));
    // The window keeps the close box of its title bar, though the game needs none (the File
    // menu quits). Closing by it asks the same quit question as the menu (closeEvent), so a
    // stray click never ends a battle.
    InstallMenuBar();
    m_clientArea = new QWidget(this);
    m_clientArea->setMinimumSize(DesignSize);
    m_clientArea->setMaximumSize(MaximumSize);
    setCentralWidget(m_clientArea);
    m_layout = new AnchorLayout(m_clientArea, DesignSize);
    CreateControls();
    // The map's mouse gestures, and what they ask of the window.
    m_gameMap->BindGestures({[this] { return DoContextualClick(); }, [this] { UpdateUnits(); },
                             [this] { return DisplayOption(); },
                             [this](bool drawing) {
                                 if (m_battle) {
                                     m_battle->SetMoveBeingDrawn(drawing);
                                 }
                             },
                             [this](const QString& text) { m_dialogs->ShowMessage(text, this); }});
    BindUnitList();
    RouteCommandKeys();
    m_effects = std::make_unique<BattleEffects>(*m_gameMap, std::move(sounds));
    m_clientArea->resize(DesignSize);
    m_layout->Apply(); // the controls stand at their places before the window first shows
    // The design size is the client area's: the menu bar comes on top of it.
    SetWidth(DesignSize.width());
    SetHeight(DesignSize.height());
    m_storedClientSize = DesignSize;

    m_screenRequestTimer = new QTimer(this);
    m_screenRequestTimer->setInterval(ScreenRequestPeriod);
    connect(m_screenRequestTimer, &QTimer::timeout, this, [this] { CatchAndLog([this] { DrainScreenRequests(); }); });
}

MainWindow::~MainWindow()
{
    CatchAndLog([this] { Cleanup(); });
    m_battle.reset();
    // The controls go before the battlefield that the map shows.
    delete m_clientArea;
    m_clientArea = nullptr;
}

void MainWindow::CreateControls()
{
    QWidget* window = m_clientArea;
    const auto place = [this](QWidget* control, QWidget* container, int left, int top, int width, int height,
                              int anchors) { m_layout->Add(control, container, QRect(left, top, width, height), anchors); };
    constexpr int LT = AnchorLeft | AnchorTop;

    m_gameMap = new MapCanvas(*m_battlefield, m_files, window);
    place(m_gameMap, window, 0, 0, 575, 575, AnchorAll);

    m_gameTimer = new QTimer(this);
    m_gameTimer->setInterval(GameTimerPeriod);
    m_gameTimer->setSingleShot(false);
    connect(m_gameTimer, &QTimer::timeout, this, [this] { GameTimer_Action(); });

    m_gamePlayGroupBox = GroupBox(window, QStringLiteral("Important Dispatches"));
    place(m_gamePlayGroupBox, window, 14, 579, 561, 105, AnchorLeft | AnchorRight | AnchorBottom);

    // One column of rows, each one line 20 pixels high, across the whole list. A table keeps rows
    // of one fixed height as a single span, so a new row costs the same with thousands before it
    // (a list view lays all its rows out again on every insertion).
    m_gamePlayListbox = new QTableView(m_gamePlayGroupBox);
    m_gamePlayListboxModel = new DispatchListModel(m_gamePlayListbox);
    m_gamePlayListbox->setModel(m_gamePlayListboxModel);
    ListBoxLook(m_gamePlayListbox);
    m_gamePlayListbox->horizontalHeader()->hide();
    m_gamePlayListbox->horizontalHeader()->setStretchLastSection(true);
    m_gamePlayListbox->verticalHeader()->hide();
    m_gamePlayListbox->verticalHeader()->setMinimumSectionSize(DispatchListModel::RowHeight);
    m_gamePlayListbox->verticalHeader()->setDefaultSectionSize(DispatchListModel::RowHeight);
    m_gamePlayListbox->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_gamePlayListbox->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_gamePlayListbox->setShowGrid(false);
    m_gamePlayListbox->setWordWrap(false);
    m_gamePlayListbox->setTabKeyNavigation(false); // Tab moves on to the next control, as from a list
    place(m_gamePlayListbox, m_gamePlayGroupBox, 17, 596, 556, 85, AnchorLeft | AnchorRight | AnchorBottom);

    m_orderOfBattleGroupBox = GroupBox(window, QStringLiteral("Order Of Battle"));
    place(m_orderOfBattleGroupBox, window, 585, 186, 243, 495, AnchorTop | AnchorRight | AnchorBottom);

    // Four columns: two hidden ones of data, the 40-pixel portrait column and the unit's text.
    m_unitListbox = new QTableView(m_orderOfBattleGroupBox);
    m_unitListboxModel = new UnitListModel(m_unitListbox);
    m_unitListbox->setModel(m_unitListboxModel);
    ListBoxLook(m_unitListbox);
    m_unitListbox->horizontalHeader()->hide();
    m_unitListbox->verticalHeader()->hide();
    m_unitListbox->setColumnHidden(0, true);
    m_unitListbox->setColumnHidden(1, true);
    m_unitListbox->setColumnWidth(2, 40);
    m_unitListbox->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_unitListbox->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    m_unitListbox->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_unitListbox->verticalHeader()->setDefaultSectionSize(140);
    m_unitListbox->setSelectionBehavior(QAbstractItemView::SelectRows);
    place(m_unitListbox, m_orderOfBattleGroupBox, 589, 224, 235, 452, AnchorTop | AnchorRight | AnchorBottom);

    m_geoSelectionPopupMenu = new QComboBox(m_orderOfBattleGroupBox);
    m_geoSelectionPopupMenu->setFont(Courier(14));
    m_geoSelectionPopupMenu->addItems({QStringLiteral("Unit selection filter:"), QStringLiteral("Union Brigade"),
                                       QStringLiteral("Union Echelon"), QStringLiteral("Union Dead"),
                                       QStringLiteral("Confederate Brigade"), QStringLiteral("Confederate Echelon"),
                                       QStringLiteral("Confederate Dead")});
    m_geoSelectionPopupMenu->setCurrentIndex(0);
    m_geoSelectionPopupMenu->setToolTip(QStringLiteral("Unit selection filter, Order Of Battle."));
    place(m_geoSelectionPopupMenu, m_orderOfBattleGroupBox, 589, 201, 235, 20, AnchorTop | AnchorRight);

    m_gameGroupBox = GroupBox(window, QStringLiteral("Game"));
    place(m_gameGroupBox, window, 585, 14, 242, 167, AnchorTop | AnchorRight);
    QWidget* game = m_gameGroupBox;

    m_goStopBevelButton = new QPushButton(QStringLiteral("Go"), game);
    m_goStopBevelButton->setFont(Courier(12));
    m_goStopBevelButton->setFocusPolicy(Qt::NoFocus);
    m_goStopBevelButton->setToolTip(QStringLiteral("Start / Stop game."));
    connect(m_goStopBevelButton, &QPushButton::clicked, this, [this] { CatchAndLog([this] { GoStopBevelButton_Action(); }); });
    place(m_goStopBevelButton, game, 612, 70, 53, 22, LT);

    m_gameSpeedSlider = new QSlider(Qt::Horizontal, game);
    m_gameSpeedSlider->setRange(1, 60);
    m_gameSpeedSlider->setValue(1);
    m_gameSpeedSlider->setSingleStep(1);
    m_gameSpeedSlider->setPageStep(20);
    m_gameSpeedSlider->setTickPosition(QSlider::NoTicks);
    // The value changes when the thumb is released, not while it is dragged; a value set by
    // code reports its change too, so the speed label follows every change.
    m_gameSpeedSlider->setTracking(false);
    m_gameSpeedSlider->setToolTip(QStringLiteral("Game speed ratio."));
    connect(m_gameSpeedSlider, &QSlider::valueChanged, this,
            [this] { CatchAndLog([this] { GameSpeedSlider_ValueChanged(); }); });
    place(m_gameSpeedSlider, game, 677, 79, 90, 16, LT);

    m_staticText1 = StaticText(game, QStringLiteral("Speed"), 12, Qt::AlignHCenter);
    place(m_staticText1, game, 677, 56, 90, 20, LT);

    m_gameStatusCanvas = SmallCanvas(game, StatusBall(*m_files, false));
    place(m_gameStatusCanvas, game, 590, 73, 17, 17, LT);

    m_unionSummaryCanvas =
        SmallCanvas(game, m_files->LoadPictureWithMask(QStringLiteral("army-potomac-battleflag_32x20.bmp"),
                                                       QStringLiteral("army-potomac-battleflag_32x20_mask.bmp")));
    place(m_unionSummaryCanvas, game, 587, 127, 32, 20, LT);

    m_unionSummaryActiveStaticText = StaticText(game, QStringLiteral("0"), 12);
    m_unionSummaryActiveStaticText->setToolTip(QStringLiteral("Union selected troop total."));
    place(m_unionSummaryActiveStaticText, game, 622, 127, 50, 20, LT);

    m_confederateSummaryActiveStaticText = StaticText(game, QStringLiteral("0"), 12);
    m_confederateSummaryActiveStaticText->setToolTip(QStringLiteral("Confederate selected troop total."));
    place(m_confederateSummaryActiveStaticText, game, 622, 154, 50, 20, LT);

    m_confederateSummaryCanvas =
        SmallCanvas(game, m_files->LoadPictureWithMask(QStringLiteral("army-northernvirginia-battleflag_32x20.bmp"),
                                                       QStringLiteral("army-northernvirginia-battleflag_32x20_mask.bmp")));
    place(m_confederateSummaryCanvas, game, 587, 154, 32, 20, LT);

    m_unionSummaryCasualtiesStaticText = StaticText(game, QStringLiteral("0"), 12);
    m_unionSummaryCasualtiesStaticText->setToolTip(QStringLiteral("Union selected casualty total."));
    place(m_unionSummaryCasualtiesStaticText, game, 677, 127, 50, 20, LT);

    m_confederateSummaryCasulatiesStaticText = StaticText(game, QStringLiteral("0"), 12);
    m_confederateSummaryCasulatiesStaticText->setToolTip(QStringLiteral("Confederate selected casualty total."));
    place(m_confederateSummaryCasulatiesStaticText, game, 677, 154, 50, 20, LT);

    m_staticText2 = StaticText(game, QStringLiteral("Active"), 12);
    place(m_staticText2, game, 619, 106, 53, 20, LT);

    m_staticText3 = StaticText(game, QStringLiteral("Casualties"), 12);
    place(m_staticText3, game, 677, 106, 93, 20, LT);

    m_unionSummaryArtilleryStaticText = StaticText(game, QStringLiteral("0"), 12, Qt::AlignLeft, false);
    m_unionSummaryArtilleryStaticText->setToolTip(QStringLiteral("Union selected artillery pieces."));
    place(m_unionSummaryArtilleryStaticText, game, 769, 127, 50, 20, LT);

    m_confederateSummaryArtilleryStaticText = StaticText(game, QStringLiteral("0"), 12);
    m_confederateSummaryArtilleryStaticText->setToolTip(QStringLiteral("Confederate selected artillery pieces."));
    place(m_confederateSummaryArtilleryStaticText, game, 769, 154, 50, 20, LT);

    // Lies over the right end of "Casualties".
    m_artilleryCanvas = SmallCanvas(game, m_files->LoadPictureWithMask(QStringLiteral("artillery_icon.jpg"),
                                                                       QStringLiteral("artillery_icon_mask.jpg")));
    place(m_artilleryCanvas, game, 763, 102, 32, 24, LT);

    m_gameTimeStaticText = StaticText(game, QString(), 14, Qt::AlignHCenter);
    place(m_gameTimeStaticText, game, 590, 32, 111, 20, LT);

    m_speedFactorStaticText = StaticText(game, QStringLiteral("1:1"), 12);
    place(m_speedFactorStaticText, game, 775, 72, 39, 20, LT);

    m_gameWeatherStaticText = StaticText(game, QString(), 14, Qt::AlignHCenter);
    place(m_gameWeatherStaticText, game, 708, 32, 111, 20, LT);
}

bool MainWindow::EventOpen()
{
    if (!m_battle->Open()) {
        return false;
    }
    m_gameMap->setFocus();
    CatchAndLog([this] {
        // The place comes first: the size is then kept on the screen the window stands on.
        StoredGeometryOnScreen onScreen(*this, [this] { return LargestClientSize(); });
        modDatabase::SetSize(onScreen);
    });
    // From here on a change of size is the player's and is stored.
    m_storedClientSize = QSize(Width(), Height());
    m_bSizeRestored = true;
    m_screenRequestTimer->start();
    return true;
}

// --- Game controls ------------------------------------------------------------------------------

void MainWindow::GoStopBevelButton_Action()
{
    RespondToGoStop(!Running());
}

void MainWindow::GameSpeedSlider_ValueChanged()
{
    m_speedFactorStaticText->setText(QStringLiteral("1:") + QString::number(m_gameSpeedSlider->value()));
}

void MainWindow::GameTimer_Action()
{
    CatchAndLog([this] { m_battle->RunGame(); });
}

bool MainWindow::Running() const
{
    return m_battle->Running();
}

void MainWindow::RespondToGoStop(bool go)
{
    m_battle->RespondToGoStop(go);
}

// --- Quitting -------------------------------------------------------------------------------------

bool MainWindow::OkToQuit()
{
    if (m_battle->PromptBeforeExit() != 1) {
        return true;
    }
    return m_dialogs->AskYesNo(QStringLiteral("Are you sure that you want to quit Dunsmarrow?"), true, this);
}

bool MainWindow::ConfirmQuit()
{
    // Quitting pauses for good: declining does not resume the game.
    RespondToGoStop(false);
    if (!OkToQuit()) {
        return false;
    }
    modLog::Log("Dunsmarrow stopped by user action.");
    return true;
}

void MainWindow::Cleanup()
{
    if (m_bCleanedUp) {
        return;
    }
    m_bCleanedUp = true;
    m_gameTimer->stop();
    m_screenRequestTimer->stop();
    m_battle->Cleanup();
    m_effects->StopSounds();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    bool quit = false;
    CatchAndLog([&] {
        quit = m_bCleanedUp || ConfirmQuit();
        if (quit) {
            Cleanup();
        }
    });
    if (quit) {
        event->accept();
    } else {
        event->ignore();
    }
}

// --- What the battle asks of the screen -------------------------------------------------------------

int MainWindow::SpeedSetting() const
{
    return m_gameSpeedSlider->value();
}

void MainWindow::Pause()
{
    m_gameTimer->stop();
    ShowRunState(false);
}

void MainWindow::Resume()
{
    // "Go" while the clock runs changes nothing: starting the timer again would put the next tick
    // off by a whole period, and a held key would keep the battle standing still.
    if (!m_gameTimer->isActive()) {
        m_gameTimer->start();
    }
    ShowRunState(true);
}

void MainWindow::ShowRunState(bool running)
{
    // The caption names what a press does next; the lamp shows what the clock does now.
    m_goStopBevelButton->setText(running ? QStringLiteral("Stop") : QStringLiteral("Go"));
    m_gameStatusCanvas->SetBackdrop(StatusBall(*m_files, running));
    m_goStopBevelButton->update();
    m_gameStatusCanvas->update();
}

void MainWindow::ShowClock(const DateTime& clock, bool weather)
{
    m_gameGroupBox->setTitle(QStringLiteral("Game ") + QString::fromStdString(modDate::GameDayAsString(&clock)));
    m_gameTimeStaticText->setText(QString::fromStdString(modDate::GameTimeAsString(&clock)));
    if (weather) {
        m_gameWeatherStaticText->setText(QString::fromStdString(modDate::GameWeatherAsString(&clock)));
    }
}

void MainWindow::ShowDispatch(const std::string& text)
{
    m_gamePlayListboxModel->Append(QString::fromStdString(text));
}

void MainWindow::DispatchesShown()
{
    // Once for all the rows a drain added: selecting each in turn costs more the longer the list.
    m_gamePlayListbox->setCurrentIndex(m_gamePlayListboxModel->index(m_gamePlayListboxModel->rowCount() - 1));
    m_gamePlayListbox->scrollToBottom();
}

void MainWindow::ShowStatus()
{
    StatusWindow::ShowModal(*m_battle, *m_files, *m_dialogs, this);
}

void MainWindow::Repaint()
{
    m_gameMap->RepaintMap();
}

void MainWindow::DrainScreenRequests()
{
    bool repaint = false;
    for (const ScreenRequest& request : m_battle->State().DrainScreenRequests()) {
        // Sounds, smoke and explosions are played by the effects, at the map's present size;
        // repaints are gathered into one.
        if (request.kind == ScreenRequest::Kind::Repaint) {
            repaint = true;
        } else {
            m_effects->Handle(m_gameMap->View().OnScreen(request));
        }
    }
    if (repaint) {
        m_gameMap->RepaintMap();
    }
}

// --- Place and size -----------------------------------------------------------------------------------

QSize MainWindow::ClientSizeFor(QSize windowSize) const
{
    // Without a menu bar the client area is the whole window; a menu bar takes its height.
    const int menuHeight = menuWidget() ? menuWidget()->sizeHint().height() : 0;
    return QSize(windowSize.width(), windowSize.height() - menuHeight);
}

int32_t MainWindow::Left() const
{
    return geometry().x();
}

int32_t MainWindow::Top() const
{
    return geometry().y();
}

int32_t MainWindow::Width() const
{
    return ClientSizeFor(size()).width();
}

int32_t MainWindow::Height() const
{
    return ClientSizeFor(size()).height();
}

void MainWindow::SetLeft(int32_t left)
{
    QRect frame = geometry();
    frame.moveLeft(left);
    setGeometry(frame);
}

void MainWindow::SetTop(int32_t top)
{
    QRect frame = geometry();
    frame.moveTop(top);
    setGeometry(frame);
}

QSize MainWindow::LargestClientSize() const
{
    QSize largest = MaximumSize;
    QRect area;
    if (m_screenArea) {
        area = m_screenArea();
    } else {
        const QScreen* standsOn = QGuiApplication::screenAt(geometry().topLeft());
        if (standsOn == nullptr) {
            standsOn = screen();
        }
        if (standsOn != nullptr) {
            area = standsOn->availableGeometry();
        }
    }
    if (area.isValid()) {
        // The window's frame and its menu bar take their share of the screen.
        const QSize frame = frameGeometry().size() - geometry().size();
        const QSize menu = size() - QSize(Width(), Height());
        largest = largest.boundedTo(area.size() - frame - menu);
    }
    // A screen smaller than the design size still gets the whole game screen.
    return largest.expandedTo(DesignSize);
}

void MainWindow::SetWidth(int32_t width)
{
    resize(width, height());
}

void MainWindow::SetHeight(int32_t height)
{
    resize(width(), height + (size().height() - Height()));
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    CatchAndLog([this] { EventResized(); });
}

void MainWindow::EventResized()
{
    // The map follows its own size (MapCanvas); the window stores its new size. Qt resizes the
    // window while it is built and restored and when it is first shown: those sizes are not the
    // player's and must not overwrite the stored one.
    if (!m_bSizeRestored) {
        return;
    }
    const QSize client(Width(), Height());
    if (client == m_storedClientSize) {
        return;
    }
    m_storedClientSize = client;
    modDatabase::SaveSize(*this);
}
