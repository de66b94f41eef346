/*
 * The price change window shows a goods list filtered by condition_, a change mode and amount, and
 * the history of changes. firstShow opens both lists, and F10 replaces condition_ through the
 * category picker and reopens the goods. F5 gathers the goods rows, the grid selection and the
 * current row, and lets PickPriceChangeGoods decide what changes. It then asks, applies through
 * ApplyPriceChange, and reloads both lists with the history cursor on the new change. F11 prints
 * shelf labels for the change under the history cursor, or for lastChange_ when the history has no
 * rows.
 */
#include "goods/PriceChangeFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "goods/PriceChangeLogic.h"
#include "printing/PrevFormUnit.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Literals in this file are UTF-8 text, so each one goes through fromUtf8.
QString S(const char* text) { return QString::fromUtf8(text); }
}  // namespace

TPriceChangeForm::TPriceChangeForm(QWidget* owner) : TKVAppForm(owner) {
    setObjectName(S("PriceChangeForm"));
    setWindowTitle(S("商品售价调整管理"));
    RightGroupName = S("商品库房管理");
    RightProgramName = S("商品售价调整管理");
    button_add->setText(S("调价F5"));
    button_find->setText(S("商品类别F10"));
    button_print->setText(S("打印价签F11"));
    // Only add, find and print are used here; the other toolbar buttons are hidden.
    for (QToolButton* hidden : {button_edit, button_delete, button_save, button_cancel, button_check}) hidden->hide();

    // addClick reuses the text after the first ':' as the scope name in its question, so the
    // "调价范围:" prefix must keep that colon.
    LabelScope = new QLabel(S("调价范围:全部商品"), body());
    ComboMode = new QComboBox(body());
    ComboMode->setObjectName(S("ComboMode"));
    // addClick reads the index: 0 means percentage, any other index means amount.
    ComboMode->addItems({S("按百分比调价(%)"), S("按金额调价(元)")});
    EditValue = new TKVEdit(body());
    EditValue->setObjectName(S("EditValue"));

    Goods.name = S("Goods");
    Goods.FieldsData = {{.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14, .Footer = "@Count"},
                        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24},
                        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
                        {.FieldName = "SELL_PRICE", .DisplayLabel = "商品售价", .DisplayWidth = 10, .Kind = "N"},
                        {.FieldName = "CLIENT_SELL_PRICE", .DisplayLabel = "会员售价", .DisplayWidth = 10, .Kind = "N"}};
    History.name = S("History");
    History.FieldsData = {{.FieldName = "CHANGE_DATE", .DisplayLabel = "调价日期", .DisplayWidth = 10},
                          {.FieldName = "CHANGE_TIME", .DisplayLabel = "调价时间", .DisplayWidth = 8},
                          {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14},
                          {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20},
                          {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
                          {.FieldName = "OLD_PRICE", .DisplayLabel = "原售价", .DisplayWidth = 10, .Kind = "N"},
                          {.FieldName = "NEW_PRICE", .DisplayLabel = "新售价", .DisplayWidth = 10, .Kind = "N"},
                          {.FieldName = "CHANGE_MODE", .DisplayLabel = "调价方式", .DisplayWidth = 14},
                          {.FieldName = "CHANGE_NAME", .DisplayLabel = "调价人员", .DisplayWidth = 8},
                          {.FieldName = "CHANGE_RECORD_ID", .DisplayLabel = "调价编号", .DisplayWidth = -2}};
    addDataSet(&Goods, 1);
    addDataSet(&History, 1);
    GoodsGrid = new TKVNDBGrid(body());
    GoodsGrid->setObjectName(S("GoodsGrid"));
    GoodsGrid->setDataSet(&Goods);
    // A change takes the current goods; Shift with the arrows picks several, Ctrl+A all.
    GoodsGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    GoodsGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    HistoryGrid = new TKVNDBGrid(body());
    HistoryGrid->setObjectName(S("HistoryGrid"));
    HistoryGrid->setDataSet(&History);

    auto* top = new QHBoxLayout;
    top->addWidget(LabelScope, 1);
    top->addWidget(new QLabel(S("调价方式:"), body()));
    top->addWidget(ComboMode);
    top->addWidget(new QLabel(S("调价幅度:"), body()));
    top->addWidget(EditValue);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(GoodsGrid, 3);
    layout->addWidget(new QLabel(S("调价F5调整当前商品的售价;Shift+方向键选择几种商品,Ctrl+A选择全部商品"), body()));
    layout->addWidget(new QLabel(S("调价记录:"), body()));
    layout->addWidget(HistoryGrid, 2);
    setTabOrder(ComboMode, EditValue);
    setTabOrder(EditValue, GoodsGrid);
    resize(960, 640);
}

void TPriceChangeForm::firstShow() {
    TKVAppForm::firstShow();
    // condition_ is still empty here, so the goods list starts with every goods.
    openGoods();
    // No record id is given, so the whole history is listed, newest first.
    History.setSql(PriceHistorySql());
    History.open();
    ArrangeColumns(HistoryGrid, History.FieldsData);
    ComboMode->setFocus();
}

void TPriceChangeForm::openGoods() {
    Goods.close();
    // An empty condition_ drops the WHERE clause; otherwise the picker's condition is placed after
    // WHERE as it stands.
    Goods.setSql(S("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, SELL_PRICE, CLIENT_SELL_PRICE FROM BOM_ENDPRODUCT_TABLE") +
                 (condition_.isEmpty() ? QString() : S(" WHERE ") + condition_) + S(" ORDER BY ENDPRODUCT_ID, ENDPRODUCT_NAME"));
    Goods.open();
    ArrangeColumns(GoodsGrid, Goods.FieldsData);
}

void TPriceChangeForm::findClick() {
    // Made once and kept as a child of this window, so later F10 presses reuse the same picker.
    if (!typePicker_) typePicker_ = new TSelectEndproductTypeForm(this);
    QString name, condition;
    // Any nonzero result leaves the current scope and list as they were.
    if (PickGoodsTypeCondition(typePicker_, name, condition) != 0) return;
    condition_ = condition;
    LabelScope->setText(S("调价范围:") + name);
    openGoods();
    GoodsGrid->setFocus();
}

void TPriceChangeForm::addClick() {
    if (!FormRights.add()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    bool ok = false;
    const double value = EditValue->text().trimmed().toDouble(&ok);
    // Text that is not a number and the value 0 both stop here; a negative value lowers prices.
    if (!ok || value == 0) {
        ShowWarning(S("必须输入调价幅度"));
        EditValue->setFocus();
        return;
    }
    // The current goods, the picked ones, or all of them (Ctrl+A).
    QVector<PriceChangeGoods> list;
    const int idCol = Goods.fieldByName(S("ENDPRODUCT_ID")).index(), nameCol = Goods.fieldByName(S("ENDPRODUCT_NAME")).index();
    // Every loaded row goes in, in record order; PickPriceChangeGoods indexes this list with the
    // grid's selected rows and the current record.
    for (int r = 0; r < Goods.recordCount(); ++r) list.push_back({Goods.valueAt(r, idCol).toString(), Goods.valueAt(r, nameCol).toString()});
    QList<int> rows;
    if (GoodsGrid->selectionModel())
        for (const QModelIndex& i : GoodsGrid->selectionModel()->selectedRows()) rows << i.row();
    // An empty list passes -1, so with fewer than two rows selected nothing is chosen and the
    // warning below follows.
    const PriceChangeTargets targets = PickPriceChangeGoods(list, rows, Goods.isEmpty() ? -1 : Goods.recNo());
    if (targets.goods.isEmpty()) return ShowWarning(S("没有要调价的商品"));
    const PriceChangeMode mode = ComboMode->currentIndex() == 0 ? PriceChangeMode::Percent : PriceChangeMode::Amount;
    // With "调价范围:全部商品" this gives "全部商品"; after F10 it gives the chosen category's name.
    const QString scope = LabelScope->text().mid(LabelScope->text().indexOf(u':') + 1);
    if (!AskYesNo(PriceChangeQuestion(targets, scope, mode, value))) return;
    const PriceChangeResult r = ApplyPriceChange(targets.goods, mode, value, AppUserName, QDateTime::currentDateTime());
    if (!r.error.isEmpty()) return ShowWarning(r.error);
    // Kept for F11 in case the history shows no rows.
    lastChange_ = r.record;
    // Reopened so the grid shows the new prices; the history is refreshed and its cursor moved to
    // this change, so F11 prints its labels.
    openGoods();
    History.refresh();
    History.locate({S("CHANGE_RECORD_ID")}, {r.record});
    ShowInformation(S("已调整%1种商品的售价,按F11打印调价商品的价签").arg(r.changed));
}

void TPriceChangeForm::printClick() {
    if (!FormRights.print()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    QString record = lastChange_;
    // The history cursor takes precedence over lastChange_, so the labels follow whichever change
    // the user has moved to.
    if (History.active() && !History.isEmpty()) record = History.fieldByName(S("CHANGE_RECORD_ID")).asString();
    if (record.isEmpty()) return ShowWarning(S("还没有调价记录"));
    // Each F11 opens a new preview that deletes itself when closed; preview_ points to the newest
    // one.
    preview_ = new TPrevForm(this);
    preview_->setAttribute(Qt::WA_DeleteOnClose);
    preview_->setReport(ShelfLabelLayout(record));
    preview_->show();
}

TKVBaseForm* NewPriceChangeForm(QWidget* owner) { return new TPriceChangeForm(owner); }

}  // namespace kv
