/*
 * Sets up the goods category tree so that each level is read only when a node opens, and offers
 * the unit list picker. PrepareGoodsTypeTree must run first: it gives the tree its database and
 * root, and installs the expanding handler. For the level of the node being opened, that handler
 * loads the level's child and count statements from GoodsTypeTree's level table.
 * BuildGoodsTypeTree then sets the count statement of level 0 and builds the tree.
 */
#include "goods/GoodsTree.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "controls/TreePickLogic.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "goods/GoodsLogic.h"

#include <QHeaderView>

namespace kv {

void PrepareGoodsTypeTree(TKVTreeView* tree) {
    tree->DataBaseName = QString::fromUtf8(kDatabaseName);
    tree->RootId = QString::fromLatin1(kGoodsRoot);
    tree->RootText = QString::fromUtf8(kGoodsRootText);
    // Runs before each node opens; one tree serves every level, so the shared statements are set
    // again from the opening node's level each time.
    tree->OnExpanding = [tree](QTreeWidgetItem* node) {
        const TreeLevel l = TreeLevelFor(GoodsTypeTree(), TKVTreeView::NodeLevel(node));
        tree->SetLevelSql(TreeLevelQuery::Child, l.childHead, 0, {}, l.childKeyKind, l.childTail);
        tree->SetLevelSql(TreeLevelQuery::Count, l.countHead, 0, {}, QStringLiteral("C"), {});
    };
}

QTreeWidgetItem* BuildGoodsTypeTree(TKVTreeView* tree) {
    const TreeLevel top = TreeLevelFor(GoodsTypeTree(), 0);
    tree->SetLevelSql(TreeLevelQuery::Count, top.countHead, 0, {}, QStringLiteral("C"), {});
    QTreeWidgetItem* root = tree->BuildTree();
    // A failed build returns null, with nothing opened or made current.
    if (!root) return nullptr;
    root->setExpanded(true);
    tree->setCurrentItem(root);
    return root;
}

// Null gives false; any node without a parent counts as the root.
bool IsGoodsRoot(const QTreeWidgetItem* node) { return node && !node->parent(); }

bool PickUnit(QString& unit, bool onlyOneSilently, QWidget* parent) {
    const QString sql = QStringLiteral("SELECT ENDPRODUCT_UNIT,DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT");
    const QString empty = QStringLiteral("商品单位数据库中找不到符合查找条件的商品单位");
    // Zero units and several units both fall through to the list; only exactly one is taken
    // without showing it.
    if (onlyOneSilently) {
        auto q = OpenSqlQuery(QString::fromUtf8(kDatabaseName), sql);
        if (q->recordCount() == 1) {
            unit = q->field(0)->asString();
            return true;
        }
    }
    TSelectDataForm form(parent);
    if (!form.openData(sql, {QStringLiteral("单位"), QStringLiteral("单位小数位数")})) {
        ShowWarning(empty);
        return false;
    }
    if (RunModal(form) != QDialog::Accepted) return false;
    // Column 0 is ENDPRODUCT_UNIT; the decimal places are shown in the list but not returned.
    unit = form.currentRow().value(0);
    return true;
}

}  // namespace kv
