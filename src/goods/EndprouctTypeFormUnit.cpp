/*
 * Configures the category tree window entirely through the TKVTreeCodeForm description. That
 * description supplies the table, the id and name columns, the root and its caption, and the depth
 * message. It also supplies the goods logic's hooks for the query, the tree, the audit stamp and
 * the delete check. Only printing is handled here.
 */
#include "goods/EndprouctTypeFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsLogic.h"
#include "goods/GoodsTree.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {

TEndprouctTypeForm::TEndprouctTypeForm(QWidget* owner)
    : TKVTreeCodeForm({QStringLiteral("BOM_ENDPRODUCT_TYPE_TABLE"), QStringLiteral("ENDPRODUCT_TYPE_ID"),
                       QStringLiteral("ENDPRODUCT_TYPE_NAME"), QString::fromLatin1(kGoodsRoot), QStringLiteral("商品类别"),
                       QStringLiteral("商品类别只能有四级"), DescribeCategoryQuery, PrepareGoodsTypeTree,
                       [](TKVTreeView* t) { BuildGoodsTypeTree(t); }, StampCategoryAudit, CategoryDeleteRefusal},
                      owner) {
    setObjectName(QStringLiteral("EndprouctTypeForm"));
    setWindowTitle(QStringLiteral("商品类别资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("商品类别资料录入编辑");
}

void TEndprouctTypeForm::printClick() {
    QTreeWidgetItem* node = requireNode();
    // A result of 0 cancels; 1 prints without and 2 with the counting column, and that choice sets
    // both arguments used below.
    const int choice = ChooseOption(QStringLiteral("打印选择窗口"), QStringLiteral("不打印序号"), QStringLiteral("打印序号"), this);
    if (choice == 0) return;
    const auto lines = CategoryListLines(TKVTreeView::NodeId(node), choice == 1);
    if (lines.empty()) {
        ShowWarning(QStringLiteral("没有数据，不能打印"));
        return;
    }
    // Without a handler the list is still built, but nothing is printed.
    if (OnPrint) OnPrint(QStringLiteral("商品类别资料列表"), lines, choice == 2);
}

}  // namespace kv
