/*
 * The program's main window. Its constructor connects the data module, sets the data and install
 * folders and stops a second copy, then builds the menu and toolbar from their tables along with
 * the background and status bar. Startup chores run after the window first shows. Every menu
 * command goes through runCommand, which picks openWindow, runModal or runMainCommand by the
 * command's kind. Toolbar buttons trigger the menu action of the same command, so they pass the
 * same checks. The exclusive flag and the registry of open windows live in the TKVMain object that
 * this window creates.
 */
#include "app/MainFormUnit.h"
#include "platform/Home.h"
#include "data/EngineLocation.h"

#include "app/AboutFormUnit.h"
#include "app/BackgroundPanel.h"
#include "app/DMUnit.h"
#include "app/EnrolLogic.h"
#include "app/HelpFormUnit.h"
#include "app/KVMainUnit.h"
#include "app/PreferencesFormUnit.h"
#include "app/StartupChores.h"
#include "app/WindowCatalog.h"
#include "controls/CommandGuard.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/ErrorHandler.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "data/UserRights.h"
#include "forms/KVBaseFormUnit.h"
#include "maintenance/MaintenanceWindows.h"
#include "printing/DefaultTemplates.h"
#include "settlement/SettlementWindows.h"
#include "printing/PrintTemplateLogic.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QLabel>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QToolBar>

namespace kv {

namespace {

// The toolbar's pictures: a coloured tile with the command's character.
QIcon ToolIcon(const QString& glyph, const QColor& tile) {
    // A transparent 32×32 pixmap holds a rounded tile with a darker border and the glyph drawn
    // centred in bold white.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(tile);
    p.setPen(tile.darker(140));
    p.drawRoundedRect(QRectF(1.5, 1.5, 29, 29), 6, 6);
    QFont f = QApplication::font();
    f.setPixelSize(19);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

QColor TileColour(int i) {
    static const QColor colours[] = {QColor(0xc0, 0x39, 0x2b), QColor(0xd3, 0x54, 0x00), QColor(0x29, 0x80, 0xb9),
                                     QColor(0x8e, 0x44, 0xad), QColor(0x16, 0xa0, 0x85), QColor(0x27, 0xae, 0x60),
                                     QColor(0x7f, 0x8c, 0x8d), QColor(0xf3, 0x9c, 0x12), QColor(0x2c, 0x3e, 0x50),
                                     QColor(0x95, 0x1b, 0x1b)};
    // The colours repeat every ten buttons: the eleventh button (i = 10) gets the first colour
    // again.
    return colours[i % 10];
}

}  // namespace

TMainForm::TMainForm(TDM& dm, QWidget* parent) : QMainWindow(parent), dm_(dm) {
    setMinimumSize(600, 440);
    // If the connection fails, the error is reported and the constructor stops with the window
    // unbuilt. RunProgram sees createFailed and ends.
    try {
        dm_.connect();
    } catch (const std::exception& e) {
        HandleAppException(this, e);
        createFailed_ = true;
        return;
    }
    // A server shop has no folder of its own here: this machine's program folder holds
    // its local files (pictures, documents), as the data directory's parent does for a file.
    const bool server = IsServerLocation(dm_.aliasDirectory());
    // A server location is used as it is. A directory path is cleaned, and its parent becomes the
    // install folder: for example, /home/shop/data gives /home/shop.
    AppDataDir = server ? dm_.aliasDirectory() : QDir::cleanPath(dm_.aliasDirectory());
    AppInstallDir = server ? QFileInfo(DefaultDataDir()).absolutePath() : AppDataDir.section(QLatin1Char('/'), 0, -2);
    // Leftovers of earlier restores and exports; only in our own marked folder.
    DeleteTableFiles(AppInstallDir);
    // AppToday is read as an ISO date and handed over as its year and month in six digits.
    kvMain_ = new TKVMain(this, QDate::fromString(AppToday, Qt::ISODate).toString(QStringLiteral("yyyyMM")));
    // A second copy marks creation as failed and stops before building any menus, so RunProgram
    // ends it with 1.
    if (!kvMain_->singleInstanceCheck(QStringLiteral("丰和超市收银管理系统"))) {
        createFailed_ = true;
        return;
    }
    // A shop made before the default templates had bodies gets them now.
    RestoreDefaultTemplateBodies(ShopTemplateStore());
    AppStoreName = ReadStoreName();

    buildMenu();
    buildToolBar();
    // The menu bar is handed over only after buildMenu has filled it.
    kvMain_->MainMenu = menuBar();
    kvMain_->AboutClick = [this] {
        TAboutForm about(this);
        RunModal(about);
    };
    background_ = new BackgroundPanel(this);
    LoadBackground(background_, kvMain_->ImageFile);
    setCentralWidget(background_);

    // Without a primary screen, 1024 is assumed. The status text takes three fifths of the width:
    // 1920 gives 1152.
    const int width = QApplication::primaryScreen() ? QApplication::primaryScreen()->geometry().width() : 1024;
    statusText_ = new QLabel(AppStatusText, this);
    statusText_->setAlignment(Qt::AlignCenter);
    statusText_->setMinimumWidth(qRound(width / 5.0 * 3));
    statusDate_ = new QLabel(this);
    statusDate_->setAlignment(Qt::AlignCenter);
    statusBar()->addWidget(statusText_);
    statusBar()->addWidget(statusDate_, 1);
    refreshDate();
    // The interval is 100 seconds, so after midnight the date label changes within 100 s. The
    // timer starts on the first show.
    dateTimer_.setInterval(100000);
    connect(&dateTimer_, &QTimer::timeout, this, &TMainForm::refreshDate);
}

TMainForm::~TMainForm() = default;

void TMainForm::buildMenu() {
    QHash<QString, QMenu*> menus;
    // Top menus are made first, so each command can be added to the menu it names.
    for (const QString& top : TopMenus()) menus.insert(top, menuBar()->addMenu(top));
    for (const MenuCommand& c : MenuTable()) {
        QAction* a = menus.value(c.menu)->addAction(c.command);
        a->setProperty("Tag", c.tag);
        if (c.key) {
            a->setShortcut(QKeySequence(c.key));
            a->setShortcutContext(Qt::ApplicationShortcut);  // help from every window
        }
        const MenuCommand* command = &c;
        // The lambda keeps a pointer to the table entry, not a copy of the command.
        connect(a, &QAction::triggered, this, [this, command] { runCommand(*command); });
        // Actions are keyed by command text, which is how toolbar buttons find their menu action.
        actions_.insert(c.command, a);
    }
}

void TMainForm::buildToolBar() {
    toolBar_ = addToolBar(QStringLiteral("MainToolBar"));
    toolBar_->setObjectName(QStringLiteral("MainToolBar"));
    toolBar_->setMovable(false);
    toolBar_->setIconSize(QSize(32, 32));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    int i = 0;
    for (const ToolbarButton& b : ToolbarButtons()) {
        // i++ gives each button the next tile colour in table order.
        QAction* a = toolBar_->addAction(ToolIcon(b.glyph, TileColour(i++)), b.caption);
        a->setToolTip(b.caption);
        a->setProperty("Tag", b.tag);
        const QString command = b.command;
        connect(a, &QAction::triggered, this, [this, command] {
            // An empty command closes the main window. A command with no matching menu action does
            // nothing.
            if (command.isEmpty()) close();
            else if (QAction* item = actions_.value(command)) item->trigger();
        });
        toolActions_.insert(b.caption, a);
    }
}

void TMainForm::refreshDate() {
    statusDate_->setText(QDate::currentDate().toString(QStringLiteral("yyyy年MM月dd日")));
}

void TMainForm::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Only the first show sets the title, starts the date timer, takes the screen and schedules
    // the chores. Later shows do only the base class's work.
    if (shownOnce_) return;
    shownOnce_ = true;
    setWindowTitle(AppStoreName + QStringLiteral("vevuvovi"));
    dateTimer_.start();
    // Without a window manager a maximise request is not honoured: take the screen.
    if (const QScreen* s = screen()) setGeometry(s->availableGeometry());
    // A zero-delay timer runs the chores after the window has shown and control is back in the
    // event loop.
    QTimer::singleShot(0, this, [this] { RunGuarded(this, [this] { startupChores(); }); });
}

void TMainForm::startupChores() {
    // Backup is offered only when this is not the first run, an offer is set, the setting that
    // disables automatic backup is off, and the user agrees.
    if (!AppFirstRun && BackupOffer && !IsAutoNumbered(QStringLiteral("不自动数据备份")) &&
        AskYesNoOn(this, QStringLiteral("是否备份数据")))
        BackupOffer();
    // Stock warnings are skipped while the exclusive window is open. The goods-entry right decides
    // what the warnings may offer.
    if (!kvMain_->exclusive) {
        const bool mayOpenGoods = OpenRight(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), AppUserId);
        for (const QString& warning : StockLimitWarnings(mayOpenGoods)) ShowWarningOn(this, warning);
    }
    LoadToday();
    const BirthdayReminder birthdays = TodaysBirthdays(AppToday);
    if (birthdays.count > 0 && AskYesNoOn(this, birthdays.question))
        if (const MenuCommand* c = FindMenuCommand(QStringLiteral("会员生日查询"))) {
            // The condition is set only while the birthday window opens, then cleared with an
            // empty value.
            SetBirthdayStartCondition(birthdays.condition);  // the window lists these, without its finder
            runCommand(*c);
            SetBirthdayStartCondition({});
        }
}

void TMainForm::changeEvent(QEvent* e) {
    // Whenever the main window becomes active, help switches to topic 2.
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) AppHelpContext = 2;
    QMainWindow::changeEvent(e);
}

// F10 opens the menu, as on the tills' other programs: the arrows and Enter do the rest,
// so every window is reached without a mouse.
void TMainForm::keyPressEvent(QKeyEvent* e) {
    // F10 without Ctrl or Alt opens the first visible, enabled top menu. Any other key, or a menu
    // bar with no such item, goes to the base class.
    if (e->key() == Qt::Key_F10 && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (QAction* a : menuBar()->actions())
            if (a->isVisible() && a->isEnabled()) {
                menuBar()->setActiveAction(a);
                return;
            }
    }
    QMainWindow::keyPressEvent(e);
}

void TMainForm::closeEvent(QCloseEvent* e) {
    // Closing is refused while TKVMain still lists any window that exists.
    if (kvMain_ && kvMain_->anyWindowOpen()) {
        ShowWarningOn(this, QStringLiteral("请先关闭打开的全部子程序后,才能退出系统"));
        e->ignore();
        return;
    }
    if (auto* help = findChild<THelpForm*>()) help->close();  // the program ends with this window
    e->accept();
}

bool TMainForm::refusedByAccess(const MenuCommand& c) {
    // Returns true after showing the warning. Admin commands need an administrator, and Right
    // commands need the user's open right for the command's group and program.
    if (c.access == MenuAccess::Admin && !AppIsAdmin) {
        ShowWarningOn(this, c.adminRefusal);
        return true;
    }
    if (c.access == MenuAccess::Right && !OpenRight(c.group, c.program, AppUserId)) {
        ShowWarningOn(this, NoRightMessage(c.program));
        return true;
    }
    return false;
}

bool TMainForm::refusedByOpenWindows() {
    if (!kvMain_->anyWindowOpen()) return false;
    ShowWarningOn(this, QStringLiteral("请先关闭其它的窗口"));
    return true;
}

void TMainForm::runCommand(const MenuCommand& c) {
    RunGuarded(this, [&] {
        switch (c.kind) {
        case MenuKind::Window: openWindow(c); break;
        case MenuKind::Modal: runModal(c); break;
        case MenuKind::Command: runMainCommand(c); break;
        }
    });
}

// The protocol every menu command that opens a business window follows.
void TMainForm::openWindow(const MenuCommand& c) {
    // The exclusive command checks for open windows and for access only while its window is not
    // open. Once it is open, the flag is set and the command just brings it forward.
    if (c.exclusive) {
        // The exclusive window needs the others closed; once open, its own command
        // brings it forward like any other.
        if (!kvMain_->exclusive && refusedByOpenWindows()) return;
        if (!kvMain_->exclusive && refusedByAccess(c)) return;
    } else if (kvMain_->exclusive) {
        ShowWarningOn(this, QStringLiteral("当数据备份与恢复窗口打开时,不能打开其它的窗口"));
        return;
    }
    // If the window is already open, it is brought forward and reShow hides the toolbar again. No
    // access check is made here.
    if (kvMain_->isOpen(c.window)) {
        const TKVMain::Record* r = kvMain_->recordOf(c.window);
        if (auto* form = qobject_cast<TKVBaseForm*>(r->window.data())) form->KVChild->show(90);
        kvMain_->reShow(r->id);
        return;
    }
    // For ordinary windows, access is checked only when a new window would be made.
    if (!c.exclusive && refusedByAccess(c)) return;
    const WindowFactory make = WindowCatalog::instance().window(c.window);
    // A command with no factory in the catalogue only gets an information message.
    if (!make) {
        ShowInformation(NotBuiltText(c.command));
        return;
    }
    TKVBaseForm* form = make(this);
    form->KVChild->NotTopShow = true;
    // Lock group A or B decides which pair of fields gets the toolbar and menu bar. Any other
    // group sets neither.
    if (c.lock == LockGroup::A) {
        form->LockBarA = toolBar_;
        form->LockMenuA = menuBar();
    } else if (c.lock == LockGroup::B) {
        form->LockBarB = toolBar_;
        form->LockMenuB = menuBar();
    }
    form->LockAlt = c.lockAlt;
    if (c.maximised) form->setWindowState(form->windowState() | Qt::WindowMaximized);
    // The flag is set before the window shows. If show gives no id, the flag is cleared and the
    // form is deleted later, so nothing is registered.
    if (c.exclusive) kvMain_->exclusive = true;
    const std::optional<int> id = form->KVChild->show(90);
    if (!id) {
        if (c.exclusive) kvMain_->exclusive = false;
        form->deleteLater();
        return;
    }
    const MenuCommand* command = &c;
    // The window is registered under its window name, with a handler that runs the same command
    // again.
    kvMain_->registerWindow(c.window, *id, [this, command] { runCommand(*command); }, form, c.command);
}

void TMainForm::runModal(const MenuCommand& c) {
    // The repair window asks for the other windows closed before it looks at the user.
    const bool windowsFirst = c.window == QLatin1String("DataRebuildForm");
    if (windowsFirst && c.needsNoOpenWindow && refusedByOpenWindows()) return;
    if (refusedByAccess(c)) return;
    if (!windowsFirst && c.needsNoOpenWindow && refusedByOpenWindows()) return;
    const ModalWindowRunner run = WindowCatalog::instance().modal(c.window);
    if (!run) {
        ShowInformation(NotBuiltText(c.command));
        return;
    }
    run(this);
}

void TMainForm::runMainCommand(const MenuCommand& c) {
    // Main commands use the window field as their id. An id that matches no branch does nothing.
    const QString& id = c.window;
    if (id == QLatin1String("Exit")) {
        close();
    } else if (id == QLatin1String("About")) {
        if (kvMain_->AboutClick) kvMain_->AboutClick();
    } else if (id == QLatin1String("Help")) {
        // One help form is reused as a child of this window. It is created on first use and then
        // just shown and raised.
        auto* help = findChild<THelpForm*>();
        if (!help) help = new THelpForm(this);
        help->showTopic(AppHelpContext);
        help->show();
        help->raise();
        help->activateWindow();
    } else if (id == QLatin1String("InputMethod")) {
        ChooseInputMethod(this);
    } else if (id == QLatin1String("Picture")) {
        ChangeBackgroundPicture(this, background_, kvMain_->ImageFile);
    } else if (id == QLatin1String("Colour")) {
        ChangeBackgroundColour(this, background_);
    } else if (id == QLatin1String("Backup") || id == QLatin1String("Restore")) {
        // Backup and restore check access first, then require all other windows to be closed.
        if (refusedByAccess(c)) return;
        if (refusedByOpenWindows()) return;
        if (id == QLatin1String("Backup")) BackupCommand(this);
        else RestoreCommand(this);
    }
}

}  // namespace kv
