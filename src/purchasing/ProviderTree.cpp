/*
 * Sets up a TKVTreeView over the provider-region table so that levels are read as nodes open. The
 * prepare step fixes the database, the root kRegionRoot and its caption. It also installs an
 * expansion handler that takes the child and count statements for the opened node's level from the
 * ProviderRegionTree description. The build step sets the top-level count statement, builds the
 * tree, and opens the root and makes it current.
 */
#include "purchasing/ProviderTree.h"

#include "controls/KVTreeViewUnit.h"
#include "controls/TreePickLogic.h"
#include "data/Database.h"
#include "purchasing/ProviderLogic.h"

namespace kv {

void PrepareProviderRegionTree(TKVTreeView* tree, const QString& rootText) {
    tree->DataBaseName = QString::fromUtf8(kDatabaseName);
    tree->RootId = QString::fromLatin1(kRegionRoot);
    tree->RootText = rootText;
    // The statements are reset for the opened node's level on every expansion, so one view serves
    // all depths.
    tree->OnExpanding = [tree](QTreeWidgetItem* node) {
        const TreeLevel l = TreeLevelFor(ProviderRegionTree(), TKVTreeView::NodeLevel(node));
        tree->SetLevelSql(TreeLevelQuery::Child, l.childHead, 0, {}, l.childKeyKind, l.childTail);
        tree->SetLevelSql(TreeLevelQuery::Count, l.countHead, 0, {}, QStringLiteral("C"), {});
    };
}

QTreeWidgetItem* BuildProviderRegionTree(TKVTreeView* tree) {
    const TreeLevel top = TreeLevelFor(ProviderRegionTree(), 0);
    tree->SetLevelSql(TreeLevelQuery::Count, top.countHead, 0, {}, QStringLiteral("C"), {});
    QTreeWidgetItem* root = tree->BuildTree();
    // A null root from BuildTree is passed straight back to the caller.
    if (!root) return nullptr;
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return root;
}

}  // namespace kv
