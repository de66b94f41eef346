/*
 * Runs a database repair only after a copy of the data has been made. The repair button calls
 * repair() through RunGuarded. repair() asks for a folder and makes the copy in one of two ways:
 * for a server location, an archive of the shop made by BackupShopData; for local data, the data
 * directory's files copied with the database closed. It then calls RepairDatabase with a callback
 * that drives the progress bar, reopens the application's database if it had been open, and shows
 * the result lines in a TErrorMsgForm before the final message. lines_ keeps those lines for
 * lastLines().
 */
#include "maintenance/DataRebuildFormUnit.h"

#include "controls/CommandGuard.h"
#include "controls/ErrorMsgFormUnit.h"
#include "controls/FolderFormUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/EngineLocation.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/RepairLogic.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TDataRebuildForm::TDataRebuildForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("数据修复管理窗口"));
    auto* hint = new QLabel(
        QStringLiteral("到软件所在的目录下的data目录,把data目录复制到其他地方作个备份,然后用系统管理菜单下的数据修复!"), this);
    hint->setWordWrap(true);
    long_ = new QLabel(QStringLiteral(
                           "如果数据库文件损坏，可在此按修复按钮修复数据，如果数据库能正常备份，就说明数据库文件是好的，就不要使用数据修复功能，以免修复过程发生错误后，影响系统使用！修复前请先将软件安装目录下的data文件夹复制到其他地方备份下,如果修复失败用备份的data文件做手工修复!!!"),
                       this);
    long_->setWordWrap(true);
    progressLabel_ = new QLabel(QStringLiteral("修复进度:"), this);
    bar_ = new QProgressBar(this);
    // The progress label and bar stay hidden until repair() has made its copy; then they take the
    // place of the long text.
    progressLabel_->hide();
    bar_->hide();
    repair_ = new QPushButton(QStringLiteral("修复[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, repair_);
    bindKey(Qt::Key_F12, close_);
    // The button calls repair() through RunGuarded rather than directly.
    connect(repair_, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { repair(); }); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* progress = new QHBoxLayout;
    progress->addWidget(progressLabel_);
    progress->addWidget(bar_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(repair_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(long_, 1);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    resize(520, 260);
}

bool TDataRebuildForm::event(QEvent* e) {
    // Each time the dialog becomes the active window it sets the global help context to its own
    // number, then hands the event on to the base dialog.
    if (e->type() == QEvent::WindowActivate) AppHelpContext = 30;
    return TKVDialog::event(e);
}

void TDataRebuildForm::repair() {
    // Cleared before anything else, so lastLines() shows only this run, even when the run stops at
    // a cancel or a failed copy.
    lines_.clear();
    // The copy aside comes first; without it there is no repair.
    ShowWarningOn(this, QStringLiteral("修复前需要备份一下数据库文件,请选择保存备份文件的位置"));
    const QString folder = ChooseFolder({}, this);
    const bool server = IsServerLocation(AppDataDir);
    // An empty folder means the choice was cancelled, and nothing has been touched yet. The server
    // test above has no side effect, so it can come first.
    if (folder.isEmpty()) return;
    // Local data are copied from the directory, so a missing data directory counts as a failed
    // copy. A server location is not checked here.
    if (!server && !QFileInfo(AppDataDir).isDir()) {
        ShowErrorOn(this, QStringLiteral("数据库文件备份失败"));
        return;
    }
    const QString target = RepairCopyName(folder, QDateTime::currentDateTime());
    // If the shop database is already open in the application, that object is repaired and
    // reopened afterwards. Otherwise a local Database lives only for this call. The pointer open
    // records which case applies.
    Database* open = Database::find(QString::fromUtf8(kDatabaseName));
    Database closed;
    Database& db = open ? *open : closed;
    if (server) {
        // A server's files are not ours to copy: the copy aside is an archive of the shop.
        QString why;
        try {
            // Opened only when needed. Any Exception from opening or from BackupShopData ends up
            // in why, so one check covers both.
            if (!db.isOpen()) db.open(AppDataDir);
            BackupRequest request;
            request.archive = target;
            why = BackupShopData(db, request);
        } catch (const Exception& e) {
            why = e.message();
        }
        if (!why.isEmpty()) {
            ShowErrorOn(this, QStringLiteral("数据库文件备份失败: ") + why);
            return;
        }
    } else {
        db.close();  // the file is complete on the disk only when closed
        if (!CopyFiles(AppDataDir + QStringLiteral("/*"), target)) {
            ShowErrorOn(this, QStringLiteral("数据库文件备份失败"));
            // After a failed copy the shared database is reopened, so the application stays
            // usable. The local object is simply left closed.
            if (open) open->open(AppDataDir);
            return;
        }
    }
    ShowWarningOn(this, QStringLiteral("数据库文件成功备份到：") + target);

    progressLabel_->show();
    bar_->show();
    long_->hide();
    bar_->setValue(0);
    // The wait cursor covers only the RepairDatabase call; it is restored right after it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const RepairResult r = RepairDatabase(db, AppDataDir, [this](int i, int count) {
        // The maximum is count - 1, but at least 1. For count 10 it is 9, so an index of 9 fills
        // the bar. For count 0 or 1 it is 1, so the maximum is never zero or negative. repaint()
        // paints at once instead of queueing an update.
        bar_->setMaximum(qMax(1, count - 1));
        bar_->setValue(i);
        bar_->repaint();
    });
    QApplication::restoreOverrideCursor();
    // RepairDatabase may leave the shared database closed. It is reopened only if it was open
    // before the repair, and a failure to reopen is swallowed here.
    if (open && !open->isOpen()) {
        try {
            open->open(AppDataDir);
        } catch (const Exception&) {
            // The next query reports it.
        }
    }
    // Result lines that begin with '-' are left out of both the list dialog and lastLines().
    for (const QString& line : r.lines)
        if (!line.startsWith(QLatin1Char('-'))) lines_ << line;
    // The list dialog appears only when at least one line remains. The final message follows
    // either way.
    if (!lines_.isEmpty()) {
        TErrorMsgForm list(this);
        for (const QString& line : lines_) list.addEntry(line);
        list.raise();
        RunModal(list);
    }
    if (r.ok) ShowWarningOn(this, QStringLiteral("数据库文件修复完成"));
    else ShowErrorOn(this, QStringLiteral("数据库文件修复失败！修复前的数据库文件保存在：") + target);
    update();
}

void RunDataRebuildForm(QWidget* owner) {
    // The dialog is created on the stack and run modally, so it is destroyed once it closes.
    TDataRebuildForm form(owner);
    RunModal(form);
}

}  // namespace kv
