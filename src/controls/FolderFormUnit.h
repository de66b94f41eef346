#pragma once
// "选择要保存的目录": a folder tree ("目录搜寻") and the chosen path ("目录名称").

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
    // The path in "目录名称", cleaned; empty when none.
    QString folder() const;
    QTreeWidget* tree() const { return tree_; }
    TKVEdit* nameEdit() const { return name_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    // The tree item of a folder, reading the folders on the way; null when missing.
    QTreeWidgetItem* itemFor(const QString& path);

protected:
    bool enterPressed(QWidget* field) override;
    void showEvent(QShowEvent* e) override;

private:
    QTreeWidgetItem* addFolder(QTreeWidgetItem* parent, const QString& path, const QString& caption);
    void fill(QTreeWidgetItem* item);

    QTreeWidget* tree_;
    TKVEdit* name_;
    QPushButton* ok_;
    QPushButton* close_;
};

// The chosen folder, empty when closed.
QString ChooseFolder(const QString& initial = {}, QWidget* parent = nullptr);

}  // namespace kv
