#pragma once
// "选择要保存的目录": a folder tree ("目录搜寻") and the chosen path ("目录名称"), which
// may also be typed; "新建文件夹[F5]" makes a folder in the chosen one. Typing on the
// tree goes into the path, so a slip never silently moves the choice to another folder.

#include "controls/KVDialog.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv {

class TKVEdit;

class TFolderForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFolderForm(QWidget* parent = nullptr);
    // Opens the tree down to the folder (the home folder when empty or missing) and
    // puts the path into "目录名称".
    void setFolder(const QString& path);
    // The path in "目录名称", cleaned; a typed name without a leading "/" is taken
    // inside the tree's folder. Empty when none.
    QString folder() const;
    QTreeWidget* tree() const { return tree_; }
    TKVEdit* nameEdit() const { return name_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* newFolderButton() const { return newFolder_; }
    // The tree item of a folder, reading the folders on the way; null when missing.
    QTreeWidgetItem* itemFor(const QString& path);

protected:
    bool enterPressed(QWidget* field) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const QString& path, const QString& caption);
    void fill(QTreeWidgetItem* item);
    QString treeFolder() const;
    void makeFolder();

    QTreeWidget* tree_;
    TKVEdit* name_;
    QPushButton* ok_;
    QPushButton* close_;
    QPushButton* newFolder_;
};

// "新建文件夹": the name of a new folder, "新建文件夹" to start with.
class TNewFolderForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TNewFolderForm(QWidget* parent = nullptr);
    TKVEdit* nameEdit() const { return name_; }
    QString name() const;

protected:
    bool enterPressed(QWidget* field) override;
    void showEvent(QShowEvent* e) override;

private:
    TKVEdit* name_;
    QPushButton* ok_;
};

// The chosen folder, empty when closed.
QString ChooseFolder(const QString& initial = {}, QWidget* parent = nullptr);

}  // namespace kv
