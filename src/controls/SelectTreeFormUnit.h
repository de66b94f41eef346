#pragma once
// The tree pickers: one node of a lazily read tree (goods categories, provider
// regions, departments) chosen with OK, and the conditions built from the choice.

#include "controls/KVDialog.h"
#include "controls/TreePickLogic.h"

class QCheckBox;
class QHBoxLayout;
class QPushButton;
class QTreeWidgetItem;
class QVBoxLayout;

namespace kv {

class TKVTreeView;

class TSelectTreeForm : public TKVDialog {
    Q_OBJECT
public:
    TSelectTreeForm(const TreePickInfo& info, const QString& caption, const QString& rootText, QWidget* parent = nullptr);
    ~TSelectTreeForm() override;

    // Whether OK takes the root; otherwise it is refused with RootRefusal.
    bool AllowRoot = true;
    QString RootRefusal;

    TKVTreeView* tree() const { return tree_; }
    QCheckBox* checkBox() const { return check_; }  // null when the window has none
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    const TreePickInfo& info() const { return info_; }

    // The node chosen with OK (the current node).
    QString chosenId() const;
    QString chosenName() const;
    bool rootChosen() const;
    // Reads the tree again from its first level, the root current.
    void rebuild();

protected:
    // A check box under the tree, unticked unless said.
    QCheckBox* addCheckBox(const QString& caption, bool ticked = false);
    // Room right of the tree for a window that lists what a node holds.
    QHBoxLayout* mainRow() const { return main_; }
    // OK after the node checks; a window that picks something else refines it.
    virtual void confirm();
    virtual void nodeChanged(QTreeWidgetItem* node) {}

private:
    void setLevel(QTreeWidgetItem* node);
    TreePickInfo info_;
    TKVTreeView* tree_;
    QCheckBox* check_ = nullptr;
    QVBoxLayout* left_;
    QHBoxLayout* main_;
    QPushButton* ok_;
    QPushButton* close_;
};

// "商品类别选择窗口": a category below the root.
class TSelectEndproductTypeForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectEndproductTypeForm(QWidget* parent = nullptr);
};

// "供货厂商区域选择窗口": a region below the root, with or without its sub-regions.
class TSelectProviderRegionForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectProviderRegionForm(QWidget* parent = nullptr);
    bool includeSubRegions() const;
};

// "部门选择窗口": a department, or the store itself.
class TSelectDeptForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectDeptForm(QWidget* parent = nullptr);
};

// Show the picker (a temporary one when none is given); on OK the chosen node's name
// and its condition, with every node below it, and 0; 1 when the picker was closed.
// Without an alias the column is written bare.
int PickGoodsTypeCondition(TSelectEndproductTypeForm* picker, QString& name, QString& condition,
                           const QString& alias = {});
// With "包含下级厂商区域" cleared the condition names the chosen region alone.
int PickRegionCondition(TSelectProviderRegionForm* picker, QString& name, QString& condition,
                        const QString& alias = {});
// A department's id and name; false when the window was closed.
bool PickDepartment(QString& id, QString& name, QWidget* parent = nullptr);

}  // namespace kv
