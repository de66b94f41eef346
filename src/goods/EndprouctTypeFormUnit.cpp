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

TEndprouctTypeForm::TEndprouctTypeForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("EndprouctTypeForm"));
    setWindowTitle(QStringLiteral("商品类别资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("商品类别资料录入编辑");
    DescribeCategoryQuery(Query);
    Query.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(QString::fromLatin1(kGoodsRoot)));

    auto* split = new QSplitter(body());
    tree = new TKVTreeView(split);
    PrepareGoodsTypeTree(tree);
    tree->OnChange = [this](QTreeWidgetItem* node) { run([this, node] { nodeChanged(node); }); };

    auto* right = new QWidget(split);
    grid = new TKVNDBGrid(right);
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, right, 1);
    orderEdit = panel->edit(QStringLiteral("序号"), QStringLiteral("ORDER_ID"), TEditTypes::etInteger);
    nameEdit = panel->edit(QStringLiteral("商品类别"), QStringLiteral("ENDPRODUCT_TYPE_NAME"));
    noteEdit = panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    Query.CheckData[0].FocusControl = orderEdit;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid, 1);
    rightLayout->addWidget(panel);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 560});

    // The tree cannot change under a row being edited.
    DS->OnStateChange = [this] { tree->setEnabled(!Query.editing()); };
    auto* layout = new QHBoxLayout(body());
    layout->addWidget(split);
    resize(820, 520);
}

TEndprouctTypeForm::~TEndprouctTypeForm() {
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

void TEndprouctTypeForm::firstShow() {
    TKVDForm::firstShow();
    Query.open();
    BuildGoodsTypeTree(tree);
}

void TEndprouctTypeForm::showNode(const QString& id) {
    ReopenQuery(Query, QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(id));
    ArrangeColumns(grid, Query.FieldsData);
}

void TEndprouctTypeForm::nodeChanged(QTreeWidgetItem* node) {
    if (!node || Query.editing()) return;
    showNode(TKVTreeView::NodeId(node));
}

void TEndprouctTypeForm::addClick() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    if (TKVTreeView::NodeLevel(node) >= 4) {
        ShowWarning(QStringLiteral("商品类别只能有四级"));
        AbortAction();
    }
    LoadToday();
    StampCategoryAudit(Query, TKVTreeView::NodeId(node));
    addParent_ = node;
    TKVDForm::addClick();
    nameEdit->setFocus();
}

void TEndprouctTypeForm::editClick() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    if (IsGoodsRoot(node)) return;
    LoadToday();
    StampCategoryAudit(Query, TKVTreeView::NodeId(node->parent()));
    addParent_ = nullptr;
    TKVDForm::editClick();
    if (Query.editing()) nameEdit->setFocus();
}

void TEndprouctTypeForm::saveClick() {
    if (!Query.editing()) return;
    const bool inserting = Query.state() == DataSetState::Insert;
    TKVDForm::saveClick();
    if (Query.editing()) return;
    const QString id = Query.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).asString();
    const QString name = Query.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_NAME")).asString();
    if (inserting && addParent_) {
        // A parent whose level is still unread shows the new node when it is opened.
        if (!TKVTreeView::IsPending(addParent_)) tree->AddNode(addParent_, name, id);
        addParent_->setExpanded(true);
    } else if (QTreeWidgetItem* node = tree->currentItem()) {
        TKVTreeView::SetNodeName(node, name);
    }
    addParent_ = nullptr;
}

void TEndprouctTypeForm::cancelClick() {
    TKVDForm::cancelClick();
    addParent_ = nullptr;
    if (tree->currentItem()) showNode(TKVTreeView::NodeId(tree->currentItem()));
}

void TEndprouctTypeForm::deleteClick() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    const QString id = TKVTreeView::NodeId(node);
    const QString refusal = CategoryDeleteRefusal(id, IsGoodsRoot(node), node->childCount() > 0);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    if (Query.isEmpty()) showNode(id);
    TKVDForm::deleteClick();
    const bool gone =
        QueryNumber(QString::fromUtf8(kDatabaseName),
                    QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(id)) == 0;
    if (gone) {
        QTreeWidgetItem* parent = node->parent();
        tree->DeleteNode(node, true);
        if (parent) tree->setCurrentItem(parent);
    }
}

void TEndprouctTypeForm::printClick() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    const int choice = ChooseOption(QStringLiteral("打印选择窗口"), QStringLiteral("不打印序号"), QStringLiteral("打印序号"), this);
    if (choice == 0) return;
    const auto lines = CategoryListLines(TKVTreeView::NodeId(node), choice == 1);
    if (lines.empty()) {
        ShowWarning(QStringLiteral("没有数据，不能打印"));
        return;
    }
    if (OnPrint) OnPrint(QStringLiteral("商品类别资料列表"), lines, choice == 2);
}

}  // namespace kv
