/*
 * Sets up the department tree view and builds it. PrepareDeptTree fixes the database, the root id
 * and the caption, and installs a hook that runs whenever a node opens. BuildDeptTree sets the
 * count statement for the top level, builds the tree, and leaves the root open and current.
 */
#include "organisation/OrganisationTree.h"

#include "controls/KVTreeViewUnit.h"
#include "controls/TreePickLogic.h"
#include "data/AppValues.h"
#include "data/Database.h"

namespace kv {

void PrepareDeptTree(TKVTreeView* tree) {
    tree->DataBaseName = QString::fromUtf8(kDatabaseName);
    tree->RootId = QString::fromLatin1(kTreeRootId);
    tree->RootText = AppStoreName;
    // Each expansion re-aims the shared child and count statements at the opened node's level in
    // DepartmentTree(), so one view serves every depth.
    tree->OnExpanding = [tree](QTreeWidgetItem* node) {
        const TreeLevel l = TreeLevelFor(DepartmentTree(), TKVTreeView::NodeLevel(node));
        tree->SetLevelSql(TreeLevelQuery::Child, l.childHead, 0, {}, l.childKeyKind, l.childTail);
        tree->SetLevelSql(TreeLevelQuery::Count, l.countHead, 0, {}, QStringLiteral("C"), {});
    };
}

QTreeWidgetItem* BuildDeptTree(TKVTreeView* tree) {
    // With no store name set, the root id "G001" becomes the caption.
    tree->RootText = AppStoreName.isEmpty() ? QStringLiteral("G001") : AppStoreName;
    const TreeLevel top = TreeLevelFor(DepartmentTree(), 0);
    tree->SetLevelSql(TreeLevelQuery::Count, top.countHead, 0, {}, QStringLiteral("C"), {});
    QTreeWidgetItem* root = tree->BuildTree();
    if (!root) return nullptr;
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return root;
}

}  // namespace kv
