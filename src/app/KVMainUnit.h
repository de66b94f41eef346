#pragma once
// The main window's manager of business windows: the registry of open windows (each
// listed once under the open-windows menu), bringing an open window forward, hiding the
// main toolbar while a window shows, the exclusive-window flag, and one copy of the
// program per machine user.

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QAction;
class QLocalServer;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

namespace kv {

class TKVMain : public QObject {
    Q_OBJECT
public:
    // One per main window ("TKVMain" for a second).
    TKVMain(QMainWindow* main, QString workingMonth);
    ~TKVMain() override;

    bool HideToolBar = true;
    bool IsHidePanel = false;
    QString DataBaseName;
    QMenuBar* MainMenu = nullptr;
    int MainMenuIndex = 8;
    QString ImageFile = QStringLiteral("KVClient");
    std::function<void()> AboutClick;
    bool exclusive = false;  // the old-data deletion window is open

    struct Record {
        int id;
        QString name;
        bool showing;
        QPointer<QWidget> window;
        QPointer<QAction> menuItem;
    };
    const QList<Record>& records() const { return records_; }  // newest first
    const Record* recordOf(const QString& name) const;

    // True when the window is open: brought forward and restored. A record whose window
    // is gone is dropped.
    bool isOpen(const QString& name);
    // A registered window shows again: the toolbar hides.
    void reShow(int id);
    void registerWindow(const QString& name, int id, const std::function<void()>& handler, QWidget* window,
                        const QString& caption);
    // The newest record whose window still exists (the main window may not close then).
    bool anyWindowOpen() const;
    QMenu* openWindowsMenu() const { return windowsMenu_; }

    // True when this is the only copy; otherwise the first copy was asked to come
    // forward, the user was told "程序已经运行" and this copy must end.
    bool singleInstanceCheck(const QString& title);

    // The message handlers (connected to the windows' hub; public for tests).
    void showMessage(int id);
    void hideMessage(int id);
    void closeMessage(int id);

private:
    Record* find(int id);
    bool anyShowing() const;
    void setToolbarsVisible(bool visible);
    void dropRecord(int index);
    void refreshWindowsMenu();

    QMainWindow* main_;
    QString month_;
    QList<Record> records_;
    QMenu* windowsMenu_ = nullptr;
    QLocalServer* server_ = nullptr;
};

}  // namespace kv
