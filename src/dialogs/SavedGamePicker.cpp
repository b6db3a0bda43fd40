#include "dialogs/SavedGamePicker.h"

#include "battleflow/Battle.h"
#include "dialogs/DialogService.h"
#include "dialogs/UnhandledException.h"
#include "foundation/modDatabase.h"
#include "foundation/modDate.h"
#include "foundation/modLog.h"
#include "platform/Database.h"
#include "platform/NilObjectError.h"
#include "platform/GameFiles.h"
#include "platform/ToInt32.h"
#include "platform/Yield.h"

#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include <exception>
#include <string>

namespace {

// The list's columns: the save number (hidden), the game clock at saving, the player's side.
enum Column { SaveNumberColumn = 0, GameDateColumn = 1, PlayAsColumn = 2 };

QPushButton* MakePushButton(QWidget* parent, const char* name, const QString& caption)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Neither the window's default nor its cancel button: Return and Escape press neither.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

} // namespace

RestoreWindow::RestoreWindow(GameFiles& files, DialogService& dialogs, Restorer restore, QWidget* parent)
    : GameDialog(parent, QSize(446, 394), Qt::WindowCloseButtonHint), m_dialogs(dialogs),
      m_restore(std::move(restore))
{
    setWindowTitle(QStringLiteral("Select Save"));
    CreateControls(files);
}

void RestoreWindow::CreateControls(GameFiles& files)
{
    m_savesListbox = new QTreeWidget(this);
    m_savesListbox->setObjectName(QStringLiteral("SavesListbox"));
    m_savesListbox->setColumnCount(3);
    m_savesListbox->setHeaderLabels(
        {QStringLiteral("-1"), QStringLiteral("Game Date"), QStringLiteral("Play As")});
    m_savesListbox->setColumnHidden(SaveNumberColumn, true);
    m_savesListbox->setColumnWidth(GameDateColumn, 203);
    m_savesListbox->header()->setStretchLastSection(true);
    m_savesListbox->setRootIsDecorated(false);
    m_savesListbox->setItemsExpandable(false);
    m_savesListbox->setSelectionMode(QAbstractItemView::SingleSelection);
    m_savesListbox->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_savesListbox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_savesListbox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_savesListbox->setFont(SystemFont());

    m_cancelPushButton = MakePushButton(this, "CancelPushButton", QStringLiteral("Cancel"));
    m_openPushButton = MakePushButton(this, "OpenPushButton", QStringLiteral("Open"));

    m_gameDeleteButton = new QToolButton(this);
    m_gameDeleteButton->setObjectName(QStringLiteral("GameDeleteButton"));
    m_gameDeleteButton->setIcon(QPixmap::fromImage(files.LoadPicture(QStringLiteral("deletebuttonicon.png"))));
    m_gameDeleteButton->setToolTip(QStringLiteral("Delete game."));
    QFont buttonFont = m_gameDeleteButton->font();
    buttonFont.setPixelSize(12);
    m_gameDeleteButton->setFont(buttonFont);

    m_staticText1 = MakeStaticText(this, "StaticText1", QStringLiteral("Delete selected game."),
                                   SystemFont(), palette().color(QPalette::WindowText), false);

    PlaceControls({
        {"SavesListbox", {20, 14, 406, 320}},
        {"CancelPushButton", {224, 354, 95, 20}},
        {"OpenPushButton", {331, 354, 95, 20}},
        {"GameDeleteButton", {20, 346, 22, 20}},
        {"StaticText1", {47, 345, 172, 20}},
    });
    // Tab order: the order of creation.
    setTabOrder(m_savesListbox, m_cancelPushButton);
    setTabOrder(m_cancelPushButton, m_openPushButton);
    setTabOrder(m_openPushButton, m_gameDeleteButton);

    // Qt's event loop never sees an error: a handler that fails is logged and its later steps
    // are not carried out. Open and Delete also tell the player what went wrong with the file
    // (a list that can no longer be read after a delete is not left empty in silence).
    connect(m_savesListbox, &QTreeWidget::itemSelectionChanged, this,
            [this] { CatchAndLog([this] { SavesListbox_Change(); }); });
    connect(m_openPushButton, &QPushButton::clicked, this,
            [this] { CatchAndTell(m_dialogs, this, [this] { OpenPushButton_Action(); }); });
    connect(m_cancelPushButton, &QPushButton::clicked, this,
            [this] { CatchAndLog([this] { CancelPushButton_Action(); }); });
    connect(m_gameDeleteButton, &QToolButton::clicked, this,
            [this] { CatchAndTell(m_dialogs, this, [this] { GameDeleteButton_Action(); }); });
}

int32_t RestoreWindow::ShowModal(Battle& battle, GameFiles& files, DialogService& dialogs, QWidget* parent)
{
    return ShowModal(files, dialogs, [&battle](int32_t saveID) { battle.RestoreGame(saveID); }, parent);
}

int32_t RestoreWindow::ShowModal(GameFiles& files, DialogService& dialogs, Restorer restore, QWidget* parent)
{
    RestoreWindow window(files, dialogs, std::move(restore), parent);
    // A list that cannot be read ends the command here, before the picker shows.
    window.Initialize();
    dialogs.RunModal(window);
    return window.SaveID();
}

void RestoreWindow::Initialize()
{
    m_nSaveID = -1;
    m_openPushButton->setEnabled(false);
    m_gameDeleteButton->setEnabled(false);
    m_savesListbox->clear();

    const std::shared_ptr<Database> database = modDatabase::GameDatabase();
    if (!database) {
        throw NilObjectError("The game database is not open.");
    }
    // A list that cannot be read whole is no list: the player is told why, in the words a
    // failed save uses, and the database's own text goes to the log.
    const std::string failed = "The saved games could not be listed";
    try {
        const std::unique_ptr<RecordSet> games =
            database->SQLSelect("SELECT * FROM SavedGames ORDER BY rowid");
        if (!games) {
            throw SavedGameError(failed + ": the table SavedGames cannot be read (" +
                                     database->ErrorMessage() + ")",
                                 failed + ". " + SavedTableNotLaidOut("SavedGames"));
        }
        for (; !games->AtEnd(); games->MoveNext()) {
            const DateTime clock = DateTime::FromFields(
                games->Field("Year").IntegerValue(), games->Field("Month").IntegerValue(),
                games->Field("Day").IntegerValue(), games->Field("Hour").IntegerValue(),
                games->Field("Minute").IntegerValue(), games->Field("Second").IntegerValue());
            auto* row = new QTreeWidgetItem(m_savesListbox);
            row->setText(SaveNumberColumn, QString::fromStdString(games->Field("SaveID").StringValue()));
            row->setText(GameDateColumn, QString::fromStdString(modDate::GameDayTimeAsString(clock)));
            row->setText(PlayAsColumn, games->Field("SideToPlay").IntegerValue() == 1
                                           ? QStringLiteral("Union")
                                           : QStringLiteral("Confederate"));
            YieldToScheduler();
        }
    } catch (const ReadError& error) {
        m_savesListbox->clear();
        throw SavedGameError(failed + ": " + error.what(), failed + ". " + error.ForPlayer());
    } catch (const MissingColumnError& error) {
        m_savesListbox->clear();
        throw SavedGameError(failed + ": the table SavedGames has no column " + error.Column(),
                             failed + ". " + SavedTableNotLaidOut("SavedGames"));
    }
}

void RestoreWindow::SavesListbox_Change()
{
    const bool selected = SelectedSaveID() != -1;
    m_openPushButton->setEnabled(selected);
    m_gameDeleteButton->setEnabled(selected);
}

int32_t RestoreWindow::SelectedSaveID() const
{
    const QList<QTreeWidgetItem*> selected = m_savesListbox->selectedItems();
    if (selected.isEmpty()) {
        return -1;
    }
    return ToInt32(selected.front()->text(SaveNumberColumn).toDouble());
}

void RestoreWindow::OpenPushButton_Action()
{
    const int32_t saveID = SelectedSaveID();
    if (saveID != -1) {
        m_nSaveID = saveID;
        try {
            m_restore(saveID);
        } catch (const std::exception& error) {
            // The battle in play is left as it was. The player learns what of the save could
            // not be read, or why the file could not be read ("game.data is in use by another
            // program, ..."), and the picker stays open to try again, choose another game or
            // delete this one.
            modLog::Log(std::string("RestoreGame: ") + error.what());
            const std::string message = PlayerMessageOf(error);
            m_dialogs.ShowMessage(QString::fromStdString(message.empty() ? error.what() : message), this);
            return;
        }
    }
    accept();
}

void RestoreWindow::CancelPushButton_Action()
{
    reject();
}

void RestoreWindow::GameDeleteButton_Action()
{
    const int32_t saveID = SelectedSaveID();
    if (saveID == -1) {
        return;
    }
    std::string cause;
    if (!modDatabase::DeleteGame(saveID, &cause)) {
        // Nothing of the game was deleted: it stays in the list, whole.
        m_dialogs.ShowMessage(QString::fromStdString("The saved game was not deleted: " + cause), this);
    }
    Initialize();
}
