#pragma once
// The main window's menu as data: every command, the window it opens, the right it
// needs and how it takes part in the exclusion groups. Widget-free, so tests and the
// menu builder read the same table.

#include <QString>
#include <vector>

namespace kv {

enum class MenuAccess {
    Right,  // the open right on group / program
    Admin,  // the logged-on user must be the system administrator
    Open,   // everybody
};

enum class MenuKind {
    Window,   // a business window registered with the manager
    Modal,    // a modal window, not registered
    Command,  // a command of the main window itself
};

enum class LockGroup { None, A, B };

struct MenuCommand {
    QString menu;              // top-level menu caption
    QString command;           // item caption
    QString window;            // registration name ("SellPosForm"); a command's own id otherwise
    MenuKind kind = MenuKind::Window;
    MenuAccess access = MenuAccess::Right;
    QString group;             // rights group and program
    QString program;
    int tag = 0;               // exclusion tag of the item
    LockGroup lock = LockGroup::None;
    bool lockAlt = false;      // counts in the group's second counter
    bool maximised = false;
    bool exclusive = false;    // refuses to open beside any other window, and holds the others off
    bool needsNoOpenWindow = false;
    QString adminRefusal;      // for MenuAccess::Admin
    int key = 0;               // shortcut (Qt key)
};

// In menu order.
const std::vector<MenuCommand>& MenuTable();
const MenuCommand* FindMenuCommand(const QString& caption);
// Top-level menus in order ("帮助[F1]" last); the open-windows menu follows at index 8.
QStringList TopMenus();

// Toolbar: caption, the menu command it clicks (empty: closes the main window), tag.
struct ToolbarButton {
    QString caption;
    QString command;
    int tag = 0;
    QString glyph;  // the character drawn on its picture
};
const std::vector<ToolbarButton>& ToolbarButtons();

}  // namespace kv
