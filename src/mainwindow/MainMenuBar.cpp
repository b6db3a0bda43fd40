/*
 * Builds the game's menu bar from item specs. The constructor calls one builder per menu, and each
 * hands BuildMenu its list. AddItem turns each spec into an action and stores its shortcut text,
 * auto-enable flag and kind as dynamic properties. The static readers KeyboardShortcut, AutoEnable
 * and Kind read them back. Menus and items are found by object name, through Menu and Item.
 */
#include "mainwindow/MainMenuBar.h"

#include "platform/GameFiles.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QPixmap>

namespace {

// Dynamic property names, shared by the setters in AddItem and BuildMenu and by the static
// readers; a change must reach both.
const char* const ShortcutProperty = "KeyboardShortcut";
const char* const AutoEnableProperty = "AutoEnable";
const char* const KindProperty = "ItemKind";

// "Cmd+s" as a key sequence: the command key is Control here, and the letter's case adds no
// Shift.
QKeySequence ShortcutKeys(const QString& text)
{
    const QString prefix = QStringLiteral("Cmd+");
    // Only "Cmd+" followed by exactly one character becomes keys; "" or "Cmd+Shift+x" gives an
    // empty sequence, and the item gets no shortcut.
    if (!text.startsWith(prefix) || text.size() != prefix.size() + 1) {
        return {};
    }
    // "Cmd+s" becomes Ctrl+S and "Cmd+," stays Ctrl+, (toUpper leaves punctuation alone), so the
    // letter's case never adds Shift.
    return QKeySequence(QStringLiteral("Ctrl+") + text.right(1).toUpper(), QKeySequence::PortableText);
}

QAction::MenuRole RoleOf(MainMenuBar::ItemKind kind)
{
    switch (kind) {
    // On platforms that honour menu roles, Qt may move items with these three roles into the
    // application menu.
    case MainMenuBar::ItemKind::Quit:
        return QAction::QuitRole;
    case MainMenuBar::ItemKind::About:
        return QAction::AboutRole;
    case MainMenuBar::ItemKind::Preferences:
        return QAction::PreferencesRole;
    case MainMenuBar::ItemKind::Plain:
        break;
    }
    // Plain items keep NoRole, so Qt leaves them where they are built.
    return QAction::NoRole;
}

} // namespace

MainMenuBar::MainMenuBar(std::shared_ptr<GameFiles> files, QWidget* parent)
    : QMenuBar(parent), m_files(std::move(files))
{
    setObjectName(QStringLiteral("MainMenuBar"));
    // The order sets the menus from left to right. It also decides shortcuts: File's Open is built
    // before View's Original, so Ctrl+O goes to Open.
    Untitled1();
    Untitled2();
    Untitled4();
    Untitled5();
    Untitled6();
    Untitled7();
}

void MainMenuBar::Untitled1()
{
    BuildMenu("FileMenu", "&File", false,
              {{"SaveMenuItem", ItemKind::Plain, "Save", "Cmd+s", true},
               {"OpenMenuItem", ItemKind::Plain, "Open", "Cmd+o", true},
               {"FileQuit", ItemKind::Quit, "Quit", "Cmd+Q", true},
               {"AboutItem", ItemKind::About, "About Dunsmarrow", "", true},
               {"UntitledSeparator", ItemKind::Plain, "-", "", true},
               {"FilePreferences", ItemKind::Preferences, "Preferences...", "Cmd+,", true}});
}

void MainMenuBar::Untitled2()
{
    // Present for the platform's sake; nothing in the game enables them.
    BuildMenu("EditMenu", "&Edit", false,
              {{"EditUndo", ItemKind::Plain, "&Undo", "Cmd+Z", false},
               {"UntitledMenu0", ItemKind::Plain, "-", "", false},
               {"EditCut", ItemKind::Plain, "Cu&t", "Cmd+X", false},
               {"EditCopy", ItemKind::Plain, "&Copy", "Cmd+C", false},
               {"EditPaste", ItemKind::Plain, "&Paste", "Cmd+V", false},
               {"EditClear", ItemKind::Plain, "Clear", "", false}});
}

void MainMenuBar::Untitled4()
{
    BuildMenu("PlayAsMenu", "Play", true,
              {{"UnionMenuItem", ItemKind::Plain, "Union", "Cmd+F", true},
               {"ConfederateMenuItem", ItemKind::Plain, "Confederate", "Cmd+R", true}});
    // The player starts in command of the Union.
    UnionMenuItem()->setIcon(BallIcon(*m_files, true));
}

void MainMenuBar::Untitled5()
{
    // Its "Cmd+o" repeats Open's, so this item shows the text but gets no key.
    BuildMenu("ViewMenu", "View", true, {{"OriginalMenuItem", ItemKind::Plain, "Original", "Cmd+o", true}});
}

void MainMenuBar::Untitled6()
{
    BuildMenu("GameMenu", "Game", true, {{"StatusMenuItem", ItemKind::Plain, "Status", "Cmd+t", true}});
}

void MainMenuBar::Untitled7()
{
    BuildMenu("HelpMenu", "Help", true, {{"HelpMenuItem", ItemKind::Plain, "Dunsmarrow Help", "", true}});
}

void MainMenuBar::BuildMenu(const char* name, const char* caption, bool autoEnable,
                            std::initializer_list<ItemSpec> items)
{
    // The menu is a child of the bar, so Menu finds it by name.
    auto* menu = new QMenu(QString::fromLatin1(caption), this);
    menu->setObjectName(QString::fromLatin1(name));
    QAction* title = menu->menuAction();
    // The title action carries the menu's name and the same three properties: no shortcut text,
    // the menu's auto-enable flag and Plain. The readers thus treat a menu title like an item.
    title->setObjectName(QString::fromLatin1(name));
    title->setProperty(ShortcutProperty, QString());
    title->setProperty(AutoEnableProperty, autoEnable);
    title->setProperty(KindProperty, static_cast<int>(ItemKind::Plain));
    addMenu(menu);
    for (const ItemSpec& entry : items) {
        AddItem(QString::fromLatin1(name), entry);
    }
}

void MainMenuBar::AddItem(const QString& menuName, const ItemSpec& entry)
{
    // The menu is looked up by name. BuildMenu adds it to the bar before any of its items, so it
    // is found.
    QMenu* menu = Menu(menuName);
    auto* item = new QAction(menu);
    item->setObjectName(QString::fromLatin1(entry.name));
    const QString caption = QString::fromLatin1(entry.caption);
    // A caption of "-" makes a separator; it gets no text but keeps the spec's name and
    // properties.
    if (caption == QLatin1String("-")) {
        item->setSeparator(true);
    } else {
        item->setText(caption);
    }
    const QString shortcut = QString::fromLatin1(entry.shortcut);
    item->setProperty(ShortcutProperty, shortcut);
    item->setProperty(AutoEnableProperty, entry.autoEnable);
    item->setProperty(KindProperty, static_cast<int>(entry.kind));
    item->setMenuRole(RoleOf(entry.kind));
    // Nothing in the game enables an item that is not enabled automatically.
    item->setEnabled(entry.autoEnable);
    // One key sequence calls one item: when two items carry the same shortcut text (Open and
    // Original), the first built takes the key and the other only shows its text.
    const QKeySequence keys = ShortcutKeys(shortcut);
    if (!keys.isEmpty()) {
        bool taken = false;
        // findChildren searches every menu built so far. Neither this item nor anything after it
        // holds a shortcut yet, so the first built keeps the key.
        for (const QAction* other : findChildren<QAction*>()) {
            taken = taken || other->shortcut() == keys;
        }
        if (!taken) {
            item->setShortcut(keys);
        }
    }
    // The item is added to the menu only after its shortcut is settled, so it never meets itself
    // in the search.
    menu->addAction(item);
}

QAction* MainMenuBar::Item(const QString& name) const
{
    // Searches every descendant by object name, so a menu's title action can be found under the
    // menu's name; nullptr when none carries it.
    return findChild<QAction*>(name);
}

QMenu* MainMenuBar::Menu(const QString& name) const
{
    return findChild<QMenu*>(name);
}

QString MainMenuBar::KeyboardShortcut(const QAction* item)
{
    return item ? item->property(ShortcutProperty).toString() : QString();
}

bool MainMenuBar::AutoEnable(const QAction* item)
{
    return item && item->property(AutoEnableProperty).toBool();
}

MainMenuBar::ItemKind MainMenuBar::Kind(const QAction* item)
{
    return item ? static_cast<ItemKind>(item->property(KindProperty).toInt()) : ItemKind::Plain;
}

QIcon MainMenuBar::BallIcon(GameFiles& files, bool on)
{
    const QImage ball = files.LoadPictureWithMask(on ? QStringLiteral("ballgreen_nomask.png") : QStringLiteral("ballred_nomask.png"),
                                                  QStringLiteral("ballmask.png"));
    // A picture that fails to load gives an empty icon rather than a blank image.
    return ball.isNull() ? QIcon() : QIcon(QPixmap::fromImage(ball));
}
