#pragma once
// The game's menu bar: File, Edit, Play, View, Game and Help, built in code once and installed
// in the main window. Every entry, the menu titles included, is reached by its name; the main
// window binds its command handlers to the items by these names.
//
// Each item keeps its settings as the game describes them: its name (objectName), caption,
// shortcut text ("Cmd+" and one character, Cmd being the platform's command key, Control here),
// whether it is enabled automatically, an icon, and its kind (plain, or the platform's quit,
// about and preferences items).

#include <QMenuBar>
#include <QString>

#include <memory>

class GameFiles;
class QAction;
class QIcon;
class QMenu;

class MainMenuBar : public QMenuBar {
public:
    enum class ItemKind { Plain, Quit, About, Preferences };

    // Builds the six menus, left to right: Untitled1 (File), Untitled2 (Edit), Untitled4
    // (Play), Untitled5 (View), Untitled6 (Game), Untitled7 (Help). The icons come from files
    // that outlive the menu bar (those of the window it belongs to).
    explicit MainMenuBar(std::shared_ptr<GameFiles> files, QWidget* parent = nullptr);

    void Untitled1();
    void Untitled2();
    void Untitled4();
    void Untitled5();
    void Untitled6();
    void Untitled7();

    // The entry of that name: a menu's title item or an item; nullptr when there is none.
    QAction* Item(const QString& name) const;
    // The menu of that name, or nullptr.
    QMenu* Menu(const QString& name) const;

    // The settings an item was built with.
    static QString KeyboardShortcut(const QAction* item);
    static bool AutoEnable(const QAction* item);
    static ItemKind Kind(const QAction* item);

    // A status ball as an icon: green marks what is on or chosen (the side the player commands,
    // a display that is switched on), red what is off.
    static QIcon BallIcon(GameFiles& files, bool on);

    QAction* FileMenu() const { return Item(QStringLiteral("FileMenu")); }
    QAction* SaveMenuItem() const { return Item(QStringLiteral("SaveMenuItem")); }
    QAction* OpenMenuItem() const { return Item(QStringLiteral("OpenMenuItem")); }
    QAction* FileQuit() const { return Item(QStringLiteral("FileQuit")); }
    QAction* AboutItem() const { return Item(QStringLiteral("AboutItem")); }
    QAction* UntitledSeparator() const { return Item(QStringLiteral("UntitledSeparator")); }
    QAction* FilePreferences() const { return Item(QStringLiteral("FilePreferences")); }
    QAction* EditMenu() const { return Item(QStringLiteral("EditMenu")); }
    QAction* EditUndo() const { return Item(QStringLiteral("EditUndo")); }
    QAction* UntitledMenu0() const { return Item(QStringLiteral("UntitledMenu0")); }
    QAction* EditCut() const { return Item(QStringLiteral("EditCut")); }
    QAction* EditCopy() const { return Item(QStringLiteral("EditCopy")); }
    QAction* EditPaste() const { return Item(QStringLiteral("EditPaste")); }
    QAction* EditClear() const { return Item(QStringLiteral("EditClear")); }
    QAction* PlayAsMenu() const { return Item(QStringLiteral("PlayAsMenu")); }
    QAction* UnionMenuItem() const { return Item(QStringLiteral("UnionMenuItem")); }
    QAction* ConfederateMenuItem() const { return Item(QStringLiteral("ConfederateMenuItem")); }
    QAction* ViewMenu() const { return Item(QStringLiteral("ViewMenu")); }
    QAction* OriginalMenuItem() const { return Item(QStringLiteral("OriginalMenuItem")); }
    QAction* GameMenu() const { return Item(QStringLiteral("GameMenu")); }
    QAction* StatusMenuItem() const { return Item(QStringLiteral("StatusMenuItem")); }
    QAction* HelpMenu() const { return Item(QStringLiteral("HelpMenu")); }
    QAction* HelpMenuItem() const { return Item(QStringLiteral("HelpMenuItem")); }

private:
    struct ItemSpec {
        const char* name;
        ItemKind kind;
        const char* caption; // "-" makes a separator
        const char* shortcut;
        bool autoEnable;
    };
    // A menu title and its items, in order.
    void BuildMenu(const char* name, const char* caption, bool autoEnable, std::initializer_list<ItemSpec> items);
    void AddItem(const QString& menuName, const ItemSpec& entry);

    std::shared_ptr<GameFiles> m_files; // a child of the window may outlive the window's members
};
