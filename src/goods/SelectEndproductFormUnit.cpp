/*
 * Two goods pickers: one with a category tree beside the goods grid, and a variant that also edits
 * goods in place. Choosing a tree node, or toggling the checkbox, rebuilds the list's filter and
 * reopens Query; the first non-spontaneous show loads everything once. The edit variant adds F5 to
 * F9 buttons and a field panel on the same Query. It reads its rights and code numbering at show
 * time, and refuses to edit or delete goods that have stock. PickEndproduct and PickEndproductEdit
 * run a picker modally and, on OK, return every column of the current row.
 */
#include "goods/SelectEndproductFormUnit.h"

#include "controls/KVDBEdit.h"
#include "data/KVQuery.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/ErrorHandler.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "data/UserRights.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsLogic.h"
#include "goods/GoodsTree.h"
#include "goods/GoodsWindows.h"

#include <QCheckBox>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {

TSelectEndproductForm::TSelectEndproductForm(QWidget* parent) : TKVAppPopEditForm(parent) {
    setWindowTitle(QStringLiteral("商品选择窗口"));
    DescribeGoodsQuery(Query, false);
    // The first show opens this statement, then nodeChanged replaces it with the filter of the
    // current node.
    Query.setSql(GoodsListSql(QStringLiteral(" ENDPRODUCT_TYPE_ID = 'G001' "), GoodsOrderClause(2)));
    // Kept for every later reopen, so the order stays the same for each category.
    ListSqlTail = GoodsOrderClause(2);

    auto* split = new QSplitter(this);
    auto* left = new QWidget(split);
    tree = new TKVTreeView(left);
    PrepareGoodsTypeTree(tree);
    // Exceptions from reloading the list are handled here instead of leaving the tree's callback.
    tree->OnChange = [this](QTreeWidgetItem* node) {
        try {
            nodeChanged(node);
        } catch (...) {
            HandleCurrentException(this);
        }
    };
    onlyThisCategory = new QCheckBox(QStringLiteral("不显示下级类别商品资料"), left);
    // Forced, so the same node is reloaded with the new filter.
    connect(onlyThisCategory, &QCheckBox::toggled, this, [this] { nodeChanged(tree->currentItem(), true); });
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree, 1);
    leftLayout->addWidget(onlyThisCategory);
    // The grid moves from the body layout into the splitter, to the right of the tree and
    // checkbox.
    bodyLayout()->removeWidget(DBGrid);
    DBGrid->setParent(split);
    split->addWidget(left);
    split->addWidget(DBGrid);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 620});
    bodyLayout()->insertWidget(0, split, 1);
    resize(880, 520);
}

TSelectEndproductForm::~TSelectEndproductForm() {
    // The tree is a child widget and is destroyed after this body runs; clearing its callbacks
    // keeps it from calling into this form while the form is being destroyed.
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

void TSelectEndproductForm::showEvent(QShowEvent* e) {
    TKVAppPopEditForm::showEvent(e);
    // Spontaneous shows come from the window system, e.g. after a restore; built_ limits the
    // loading to the first show.
    if (e->spontaneous() || built_) return;
    built_ = true;
    LoadCategoryNames(Query);
    Query.open();
    BuildGoodsTypeTree(tree);
    // Forced, so the list is filtered for the current node even when its id already equals
    // selectedId_.
    nodeChanged(tree->currentItem(), true);
}

void TSelectEndproductForm::nodeChanged(QTreeWidgetItem* node, bool force) {
    // While a row is being edited the list is not reopened, so the pending edit is kept.
    if (!node || Query.editing()) return;
    const QString id = TKVTreeView::NodeId(node);
    // A node whose id is already loaded is skipped unless forced.
    if (!force && id == selectedId_) return;
    selectedId_ = id;
    // The filter depends on the checkbox as well as the node, and ListSqlHead follows it so a find
    // searches the same goods.
    filter_ = GoodsCategoryFilter(id, onlyThisCategory->isChecked());
    ListSqlHead = GoodsFindHead(filter_);
    ReopenQuery(Query, GoodsListSql(filter_, ListSqlTail));
    ArrangeColumns(DBGrid, Query.FieldsData);
}

QVariantHash TSelectEndproductForm::chosenRow() const {
    QVariantHash row;
    // An inactive or empty query gives an empty hash, which the Pick functions report as false.
    if (!Query.active() || Query.isEmpty()) return row;
    for (int i = 0; i < Query.fieldCount(); ++i) row.insert(Query.field(i)->fieldName(), Query.field(i)->value());
    return row;
}

TSelectEndproductEditForm::TSelectEndproductEditForm(const QString& rightGroup, const QString& rightProgram, QWidget* parent)
    : TSelectEndproductForm(parent), group_(rightGroup), program_(rightProgram) {
    setWindowTitle(QStringLiteral("商品选择编辑窗口"));
    button_add = addButton(QStringLiteral("新增[F5]"), Qt::Key_F5, [this] { addClick(); });
    button_edit = addButton(QStringLiteral("编辑[F6]"), Qt::Key_F6, [this] { editClick(); });
    button_delete = addButton(QStringLiteral("删除[F7]"), Qt::Key_F7, [this] { deleteClick(); });
    button_save = addButton(QStringLiteral("保存[F8]"), Qt::Key_F8, [this] { saveClick(); });
    button_cancel = addButton(QStringLiteral("取消[F9]"), Qt::Key_F9, [this] { cancelClick(); });
    auto* fields = new FieldPanel(DS, this, 3);
    codeEdit = fields->edit(QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"));
    nameEdit = fields->edit(QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"));
    unitEdit = fields->buttonEdit(QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), [this] {
        QString unit;
        // The chosen unit goes into the field only while a row is being added or edited; otherwise
        // the button does nothing.
        if (Query.editing() && PickUnit(unit, false, this)) Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(unit);
    });
    sellEdit = fields->edit(QStringLiteral("商品售价"), QStringLiteral("SELL_PRICE"), TEditTypes::etFloat);
    noteEdit = fields->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    // Placed between the splitter at index 0 and whatever follows in the body.
    bodyLayout()->insertWidget(1, fields);
}

void TSelectEndproductEditForm::showEvent(QShowEvent* e) {
    TSelectEndproductForm::showEvent(e);
    if (e->spontaneous()) return;
    // An empty group gives every right without calling LoadRights.
    rights_ = group_.isEmpty() ? TFormRights::all() : LoadRights(group_, program_, AppUserId);
    prepare(rights_);
    // Add, edit and delete are all enabled by the add right alone.
    for (QPushButton* b : {button_add, button_edit, button_delete}) b->setEnabled(rights_.add());
    autoCode_ = IsAutoNumbered(QString::fromUtf8(kAutoGoodsCode));
    // With automatic numbering the code cannot be typed, and addClick puts the focus on the name
    // instead.
    codeEdit->setReadOnly(autoCode_);
}

void TSelectEndproductEditForm::addClick() {
    if (!Query.active() || Query.editing()) return;
    QTreeWidgetItem* root = tree->rootNode();
    // A root with no loaded children that also reports none means no categories exist yet.
    if (root && root->childCount() == 0 && !TKVTreeView::HasChildren(root)) {
        ShowWarningOn(this, QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“商品类别录入编辑”窗口输入商品类别资料"));
        return;
    }
    if (!tree->currentItem() || IsGoodsRoot(tree->currentItem())) {
        ShowWarningOn(this, QStringLiteral("必须选择一个商品类别节点"));
        return;
    }
    // The current row's unit is read before append, so a new goods starts with the unit of the row
    // it was added from.
    const QString unit = Query.isEmpty() ? QString() : Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString();
    LoadToday();
    StampGoodsAudit(Query, autoCode_);
    Query.append();
    // The new goods goes into the category last loaded into the list, which nodeChanged keeps as
    // selectedId_.
    Query.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).setValue(selectedId_);
    if (!unit.isEmpty()) Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(unit);
    if (!TypedName.isEmpty()) Query.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).setValue(TypedName);
    (autoCode_ ? nameEdit : codeEdit)->setFocus();
}

void TSelectEndproductEditForm::refuseWithStock(const QString& message) {
    const TField* n = Query.findField(QStringLiteral("ENDPRODUCT_NUMBER"));
    // A null or zero stock lets the action through; any other amount warns and calls AbortAction.
    if (n && !n->isNull() && n->asFloat() != 0) {
        ShowWarningOn(this, message);
        AbortAction();
    }
}

void TSelectEndproductEditForm::editClick() {
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    refuseWithStock(QStringLiteral("有该商品的库存数量，不能在这里修改该商品资料，请在商品资料录入编辑窗口里修改"));
    LoadToday();
    StampGoodsAudit(Query, autoCode_);
    Query.edit();
    nameEdit->setFocus();
}

void TSelectEndproductEditForm::deleteClick() {
    if (!Query.active() || Query.isEmpty() || Query.editing()) return;
    refuseWithStock(QStringLiteral("有该商品的库存数量，不能在这里删除该商品资料，请在商品资料录入编辑窗口里删除"));
    Query.deleteRecord();
}

void TSelectEndproductEditForm::saveClick() {
    if (!Query.editing()) return;
    Query.updateRecord();
    PrepareGoodsSave(Query);
    Query.post();
}

void TSelectEndproductEditForm::cancelClick() {
    if (Query.editing()) Query.cancel();
}

bool PickEndproduct(QVariantHash& row, QWidget* parent) {
    TSelectEndproductForm form(parent);
    if (RunModal(form) != QDialog::Accepted) return false;
    row = form.chosenRow();
    // On OK with no row, row is still overwritten with an empty hash and false is returned.
    return !row.isEmpty();
}

bool PickEndproductEdit(QVariantHash& row, const QString& rightGroup, const QString& rightProgram, const QString& typedName,
                        QWidget* parent) {
    TSelectEndproductEditForm form(rightGroup, rightProgram, parent);
    // Set before the window runs, so addClick can fill the name of a new goods.
    form.TypedName = typedName;
    if (RunModal(form) != QDialog::Accepted) return false;
    row = form.chosenRow();
    return !row.isEmpty();
}

}  // namespace kv
