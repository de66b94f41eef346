#pragma once
// A tree of coded rows at most four levels deep (goods categories, provider regions): the
// tree on the left; on the right the selected node's own row in a grid and its order,
// name and note. Adding goes below the selected node, editing changes it, and a saved or
// deleted row is mirrored in the tree. The window names its table and gives the tree,
// the audit stamp and the delete refusals; printing stays its own.

#include "forms/KVDFormUnit.h"

#include <functional>

class QTreeWidgetItem;

namespace kv {

class TKVDBEdit;
class TKVNDBGrid;
class TKVTreeView;

struct TreeCodeTable {
    QString table;       // "KV_PROVIDER_REGION_TABLE"
    QString idColumn;    // its key, the node id in the tree
    QString nameColumn;  // the node's text
    QString rootId;      // the tree's root, shown before a node is chosen
    QString nameLabel;   // the name field's label
    QString tooDeep;     // the warning when adding below the fourth level
    std::function<void(TKVQuery&)> describe;
    std::function<void(TKVTreeView*)> prepareTree;
    std::function<void(TKVTreeView*)> buildTree;
    std::function<void(TKVQuery&, const QString& priorId)> stampAudit;
    std::function<QString(const QString& id, bool isRoot, bool hasChildren)> deleteRefusal;
};

class TKVTreeCodeForm : public TKVDForm {
    Q_OBJECT
public:
    TKVTreeCodeForm(TreeCodeTable codes, QWidget* owner);
    ~TKVTreeCodeForm() override;

    TKVTreeView* tree;
    TKVNDBGrid* grid;
    TKVDBEdit* orderEdit;
    TKVDBEdit* nameEdit;
    TKVDBEdit* noteEdit;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    // The selected node; without one the warning and the action is abandoned.
    QTreeWidgetItem* requireNode();

private:
    QString rowSql(const QString& id) const;
    void showNode(const QString& id);
    TreeCodeTable codes_;
    QTreeWidgetItem* addParent_ = nullptr;
};

}  // namespace kv
