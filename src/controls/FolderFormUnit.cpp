/*
 * Lets the user choose a folder from a tree of the file system or by typing a path, and can create
 * a new folder inside the chosen one. Each tree item keeps its absolute path under kPathRole and a
 * read-once flag under kFilledRole. fill() reads an item's subfolders on first expansion, and
 * itemFor() walks down from the root, filling items as it goes. The text box holds the result:
 * folder() resolves it against the tree's current folder, and ChooseFolder returns it after OK.
 */
#include "controls/FolderFormUnit.h"

#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/MessageService.h"
#include "data/SafeFiles.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
constexpr int kPathRole = Qt::UserRole;
// This flag is true once an item's subfolders have been read.
constexpr int kFilledRole = Qt::UserRole + 1;
}  // namespace

TFolderForm::TFolderForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("选择要保存的目录"));
    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    tree_->setColumnCount(1);
    name_ = new TKVEdit(this);
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    newFolder_ = new QPushButton(QStringLiteral("新建文件夹[F5]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F12, close_);
    bindKey(Qt::Key_F5, newFolder_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(newFolder_, &QPushButton::clicked, this, &TFolderForm::makeFolder);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Folders are read when opened, so a large disk costs nothing up front.
    connect(tree_, &QTreeWidget::itemExpanded, this, &TFolderForm::fill);
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        // Moving in the tree rewrites the path box; typing in the box does not move the tree.
        if (current) name_->setText(QDir::toNativeSeparators(current->data(0, kPathRole).toString()));
    });

    // The single top-level item is the root, and itemFor() always starts its walk there.
    addFolder(nullptr, QDir::rootPath(), QDir::toNativeSeparators(QDir::rootPath()));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(newFolder_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("目录搜寻"), this));
    layout->addWidget(tree_, 1);
    layout->addWidget(new QLabel(QStringLiteral("目录名称"), this));
    layout->addWidget(name_);
    layout->addLayout(buttons);
    resize(420, 460);
}

QTreeWidgetItem* TFolderForm::addFolder(QTreeWidgetItem* parent, const QString& path, const QString& caption) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
    item->setText(0, caption);
    item->setData(0, kPathRole, path);
    // The expand indicator shows until the folder is read, because whether it has children is not
    // yet known.
    item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TFolderForm::fill(QTreeWidgetItem* item) {
    // Each folder is read once; later expansions keep the children already made.
    if (item->data(0, kFilledRole).toBool()) return;
    item->setData(0, kFilledRole, true);
    const QDir dir(item->data(0, kPathRole).toString());
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase | QDir::LocaleAware);
    for (const QFileInfo& f : folders) addFolder(item, f.absoluteFilePath(), f.fileName());
    // An empty folder drops its expand indicator once read.
    if (folders.isEmpty()) item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* TFolderForm::itemFor(const QString& path) {
    // The target is normalised first, so "/home/a/../b" is searched as "/home/b".
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    QTreeWidgetItem* item = tree_->topLevelItem(0);
    while (item) {
        const QString here = item->data(0, kPathRole).toString();
        if (here == target) return item;
        fill(item);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount() && !next; ++i) {
            const QString child = item->child(i)->data(0, kPathRole).toString();
            // The added "/" keeps "/data" from matching a target under "/data2".
            if (target == child || target.startsWith(child + QLatin1Char('/'))) next = item->child(i);
        }
        // When no child leads toward the target, the walk ends and null is returned, for example
        // for a path that does not exist.
        item = next;
    }
    return nullptr;
}

void TFolderForm::setFolder(const QString& path) {
    QTreeWidgetItem* item = !path.isEmpty() ? itemFor(path) : nullptr;
    // An empty or unfound path falls back to the home folder; if that is not found either, no item
    // is selected.
    if (!item) item = itemFor(QDir::homePath());
    if (item) {
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent()) up->setExpanded(true);
        tree_->setCurrentItem(item);
    }
    // A stored folder that is gone still shows, so the user sees what was asked for.
    if (!path.isEmpty()) name_->setText(QDir::toNativeSeparators(path));
}

QString TFolderForm::treeFolder() const {
    // Without a current item, the home folder is used.
    return tree_->currentItem() ? tree_->currentItem()->data(0, kPathRole).toString() : QDir::homePath();
}

QString TFolderForm::folder() const {
    const QString text = QDir::fromNativeSeparators(name_->text().trimmed());
    if (text.isEmpty()) return {};
    // "~" and "~/…" expand to the home folder, so "~/docs" becomes the home path followed by
    // "/docs".
    if (text == QLatin1String("~") || text.startsWith(QStringLiteral("~/"))) return QDir::cleanPath(QDir::homePath() + text.mid(1));
    // A relative path is placed under the tree's folder. For example, "reports" with "/srv" chosen
    // gives "/srv/reports".
    return QDir::cleanPath(QDir::isAbsolutePath(text) ? text : treeFolder() + QLatin1Char('/') + text);
}

// A new folder inside the chosen one (the typed path when it is a folder, else the
// tree's), then chosen in the tree.
void TFolderForm::makeFolder() {
    const QString typed = folder();
    const QString base = !typed.isEmpty() && QFileInfo(typed).isDir() ? typed : treeFolder();
    TNewFolderForm ask(this);
    if (RunModal(ask) != QDialog::Accepted) return;
    const QString name = ask.name();
    if (name.isEmpty()) return ShowWarning(QStringLiteral("必须输入文件夹名称"));
    // These checks keep the new folder directly inside base rather than above it or deeper.
    if (name.contains(QLatin1Char('/')) || name == QLatin1String(".") || name == QLatin1String(".."))
        return ShowWarning(QStringLiteral("文件夹名称不能是 . 或 .. , 也不能有 /"));
    const QString path = QDir(base).filePath(name);
    if (QFileInfo::exists(path)) return ShowWarning(QStringLiteral("文件夹已经存在: ") + QDir::toNativeSeparators(path));
    if (!MakePrivateDir(path)) return ShowWarning(QStringLiteral("不能建立文件夹: ") + QDir::toNativeSeparators(path));
    // The parent is read again so that the new folder takes its place in the tree.
    if (QTreeWidgetItem* parent = itemFor(base)) {
        // The parent's children are deleted and its flag cleared, so the next fill(), reached
        // through setFolder(), reads the folder again.
        qDeleteAll(parent->takeChildren());
        parent->setData(0, kFilledRole, false);
        parent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // The new folder becomes the tree's current item, and its path fills the path box.
    setFolder(path);
    tree_->setFocus();
}

void TFolderForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Once laid out, the chosen folder is brought into view.
    QTimer::singleShot(0, this, [this] {
        if (tree_->currentItem()) tree_->scrollToItem(tree_->currentItem(), QAbstractItemView::PositionAtCenter);
    });
    tree_->setFocus();
}

// Enter in "目录名称" takes the folder.
bool TFolderForm::enterPressed(QWidget* field) {
    if (field != name_) return false;
    ok_->click();
    return true;
}

bool TFolderForm::eventFilter(QObject* watched, QEvent* e) {
    if (watched == tree_ && e->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(e);
        // Shift is allowed, so capitals and shifted symbols still count as typing.
        const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // Enter moves on to the path, where the next Enter takes it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            name_->setFocus();
            return true;
        }
        // A typed character starts a path of its own instead of searching the tree.
        if (plain && !key->text().isEmpty() && key->text().at(0).isPrint() && !key->text().at(0).isSpace()) {
            name_->setFocus();
            name_->selectAll();
            // The same key event is passed on, so the character replaces the selected path; typing
            // "d" leaves just "d".
            QApplication::sendEvent(name_, e);
            return true;
        }
    }
    // All other events and watched objects go to the base filter.
    return TKVDialog::eventFilter(watched, e);
}

TNewFolderForm::TNewFolderForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("新建文件夹"));
    name_ = new TKVEdit(this);
    // The offered name is selected on show, so typing replaces it.
    name_->setText(QStringLiteral("新建文件夹"));
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消[F4]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, cancel);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("文件夹名称"), this));
    layout->addWidget(name_);
    layout->addLayout(buttons);
}

void TNewFolderForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    name_->setFocus();
    name_->selectAll();  // typing replaces the offered name
}

// The name is trimmed, so one made only of spaces becomes empty, which makeFolder() refuses.
QString TNewFolderForm::name() const { return name_->text().trimmed(); }

// Enter in the name makes the folder.
bool TNewFolderForm::enterPressed(QWidget* field) {
    if (field != name_) return false;
    ok_->click();
    return true;
}

QString ChooseFolder(const QString& initial, QWidget* parent) {
    // Without a parent, the form belongs to the active window.
    TFolderForm form(parent ? parent : QApplication::activeWindow());
    form.setFolder(initial);
    // Closing gives an empty string; OK with an empty path box also gives an empty string through
    // folder().
    if (RunModal(form) != QDialog::Accepted) return {};
    return form.folder();
}

}  // namespace kv
