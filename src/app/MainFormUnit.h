#pragma once
// The main frame: menu, picture toolbar, background and status bar. Every menu command
// opens its business window through one protocol (exclusive window, already open,
// rights, create, show, register); the manager keeps the open windows.

#include "app/MenuTable.h"

#include <QHash>
#include <QMainWindow>
#include <QTimer>
#include <functional>

class QLabel;
class QToolBar;

namespace kv {

class TDM;
class TKVMain;
class BackgroundPanel;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(TDM& dm, QWidget* parent = nullptr);
    ~TMainForm() override;
    bool createFailed() const { return createFailed_; }

    TKVMain* KVMain() const { return kvMain_; }
    QToolBar* MainToolBar() const { return toolBar_; }
    // The item of a menu command (tests and the toolbar click them).
    QAction* menuAction(const QString& command) const { return actions_.value(command); }
    QAction* toolbarAction(const QString& caption) const { return toolActions_.value(caption); }
    // Runs a menu command through the opening protocol.
    void runCommand(const MenuCommand& command);
    BackgroundPanel* background() const { return background_; }
    QLabel* statusDate() const { return statusDate_; }

    // The start-up backup offer; set when this build can back up.
    std::function<void()> BackupOffer;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void buildMenu();
    void buildToolBar();
    void refreshDate();
    void startupChores();
    void openWindow(const MenuCommand& command);
    void runModal(const MenuCommand& command);
    void runMainCommand(const MenuCommand& command);
    bool refusedByAccess(const MenuCommand& command);
    bool refusedByOpenWindows();

    TDM& dm_;
    bool createFailed_ = false;
    bool shownOnce_ = false;
    TKVMain* kvMain_ = nullptr;
    QToolBar* toolBar_ = nullptr;
    BackgroundPanel* background_ = nullptr;
    QLabel* statusText_ = nullptr;
    QLabel* statusDate_ = nullptr;
    QTimer dateTimer_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QAction*> toolActions_;
};

}  // namespace kv
