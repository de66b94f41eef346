/*
 * Tracks the forms opened from the main window. Each record holds an id, a name, the window,
 * whether it is showing, and its item in an "打开的窗口" menu, which is added to the main menu on the
 * first registration. Messages from the FormMessages hub mark records as showing, hidden or
 * closed. When HideToolBar is set, the toolbars and MainPanel are hidden while any record shows.
 * The class also keeps one copy of the program running per settings home through a named local
 * socket, and only one TKVMain may be a direct child of the main window.
 */
#include "app/KVMainUnit.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "forms/FormMessages.h"
#include "forms/KVBaseFormUnit.h"
#include "platform/Home.h"

#include <QAction>
#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

namespace kv {

TKVMain::TKVMain(QMainWindow* main, QString workingMonth) : QObject(main), main_(main), month_(std::move(workingMonth)) {
    // The parent is already set when this check runs, so this object is among the children and is
    // skipped; any other TKVMain child throws.
    for (TKVMain* other : main->findChildren<TKVMain*>(Qt::FindDirectChildrenOnly))
        if (other != this) throw Exception(QStringLiteral("TKVMain"));
    DataBaseName = QString::fromUtf8(kDatabaseName);
    auto& hub = FormMessages::instance();
    connect(&hub, &FormMessages::TKVShowFormMessage, this, &TKVMain::showMessage);
    connect(&hub, &FormMessages::TKVHideFormMessage, this, &TKVMain::hideMessage);
    connect(&hub, &FormMessages::TKVCloseFormMessage, this, &TKVMain::closeMessage);
}

TKVMain::~TKVMain() = default;

// A linear search; the first record with the id wins.
TKVMain::Record* TKVMain::find(int id) {
    for (Record& r : records_)
        if (r.id == id) return &r;
    return nullptr;
}

const TKVMain::Record* TKVMain::recordOf(const QString& name) const {
    for (const Record& r : records_)
        if (r.name == name) return &r;
    return nullptr;
}

bool TKVMain::anyShowing() const {
    for (const Record& r : records_)
        if (r.showing) return true;
    return false;
}

void TKVMain::setToolbarsVisible(bool visible) {
    if (!HideToolBar) return;
    // findChildren searches recursively, so every toolbar below the main window is toggled.
    for (QToolBar* bar : main_->findChildren<QToolBar*>()) bar->setVisible(visible);
    if (QWidget* panel = main_->findChild<QWidget*>(QStringLiteral("MainPanel"))) panel->setVisible(visible);
}

void TKVMain::refreshWindowsMenu() {
    if (!windowsMenu_) return;
    // The menu is titled and visible only while it has items; once the last item is dropped, it
    // disappears from the menu bar.
    const bool any = !windowsMenu_->actions().isEmpty();
    windowsMenu_->setTitle(any ? QStringLiteral("打开的窗口") : QString());
    windowsMenu_->menuAction()->setVisible(any);
}

void TKVMain::dropRecord(int index) {
    // data() gives the raw item, which is null when no item was added, and deleting null does
    // nothing.
    Record r = records_.takeAt(index);
    delete r.menuItem.data();
    refreshWindowsMenu();
}

bool TKVMain::isOpen(const QString& name) {
    for (int i = 0; i < records_.size(); ++i) {
        if (records_[i].name != name) continue;
        QWidget* w = records_[i].window;
        auto* form = qobject_cast<TKVBaseForm*>(w);
        // A form whose closing flag is set is treated like a missing window: its record is dropped
        // and false is returned.
        if (w && !(form && form->closing)) {
            if (w->isMinimized()) w->showNormal();
            w->show();
            w->raise();
            w->activateWindow();
            return true;
        }
        dropRecord(i);  // stale: its window is gone
        return false;
    }
    return false;
}

void TKVMain::reShow(int id) {
    setToolbarsVisible(false);
    if (Record* r = find(id)) r->showing = true;
}

void TKVMain::registerWindow(const QString& name, int id, const std::function<void()>& handler, QWidget* window,
                             const QString& caption) {
    setToolbarsVisible(false);
    // Prepended, so the newest window comes first and receives the item made below; the record is
    // kept even when the menu step warns and returns.
    records_.prepend({id, name, true, window, nullptr});
    if (!MainMenu || MainMenuIndex < 0) {
        ShowWarning(QStringLiteral("没有主菜单索引"));
        return;
    }
    if (!windowsMenu_) {
        windowsMenu_ = new QMenu(MainMenu);
        const QList<QAction*> tops = MainMenu->actions();
        // MainMenuIndex counts top-level actions: index 2 inserts before the third one, and an
        // index past the end appends.
        if (MainMenuIndex < tops.size()) MainMenu->insertMenu(tops[MainMenuIndex], windowsMenu_);
        else MainMenu->addMenu(windowsMenu_);
    }
    QAction* item = windowsMenu_->addAction(caption);
    // The handler is copied into the lambda, so it stays valid after registerWindow returns.
    connect(item, &QAction::triggered, this, [handler] { handler(); });
    records_.first().menuItem = item;
    refreshWindowsMenu();
}

bool TKVMain::anyWindowOpen() const {
    for (const Record& r : records_)
        if (r.window) return true;
    return false;
}

void TKVMain::showMessage(int id) {
    Record* r = find(id);
    if (!r) return;
    // The toolbars are hidden only on the change from no record showing to one showing.
    if (!anyShowing()) setToolbarsVisible(false);
    r->showing = true;
}

void TKVMain::hideMessage(int id) {
    if (Record* r = find(id)) r->showing = false;
    if (!anyShowing()) setToolbarsVisible(true);
}

void TKVMain::closeMessage(int id) {
    // Closing any tracked window clears exclusive.
    exclusive = false;
    for (int i = 0; i < records_.size(); ++i)
        if (records_[i].id == id) {
            records_[i].showing = false;
            if (!anyShowing()) setToolbarsVisible(true);
            dropRecord(i);
            return;
        }
}

// A copy per machine user and settings home; the second start hands over to the first.
bool TKVMain::singleInstanceCheck(const QString& title) {
    // The socket name combines the first 12 hex digits of the home path's SHA-1 with up to 24 hex
    // digits of the UTF-8 title, so different settings homes get different names.
    const QByteArray home = QCryptographicHash::hash(KvshopHome().toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    const QString name = QStringLiteral("KV") + QString::fromLatin1(title.toUtf8().toHex().left(24)) +
                         QLatin1Char('-') + QString::fromLatin1(home);
    QLocalSocket probe;
    probe.connectToServer(name);
    // When a copy is already listening, it is sent "show" so it raises its window, and this start
    // then stops.
    if (probe.waitForConnected(500)) {
        probe.write("show\n");
        probe.waitForBytesWritten(500);
        probe.disconnectFromServer();
        ShowWarning(QStringLiteral("程序已经运行"));
        return false;
    }
    QLocalServer::removeServer(name);  // left by a copy that crashed
    server_ = new QLocalServer(this);
    // UserAccessOption limits connections to the same machine user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    server_->listen(name);
    // Any connection raises the main window; what the client sends is not read.
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = server_->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            if (main_->isMinimized()) main_->showNormal();
            main_->raise();
            main_->activateWindow();
        }
    });
    return true;
}

}  // namespace kv
