/*
 * A pop-up list of one goods item's stock movements, kept only in the query's local cache. On its
 * first programmatic show it asks the find dialog for a condition and fills the list through
 * LoadGoodsMovement under a progress window, and each later find refills it the same way. Each
 * movement row fills either the purchase pair or the sale pair of columns, and the net text goes
 * into a label under the grid. Printing hands the query to the template window along with an
 * export field list and footer totals.
 */
#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/GridColumns.h"
#include "controls/GridFunctions.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "printing/SelectPrintTableFormUnit.h"
#include "purchasing/PurchaseQueryLogic.h"

#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv {
namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
// A condition that no row meets: the list of a find closed at opening.
const QString kNoRows = QStringLiteral("1 = 0");
}  // namespace

TShowIntoOutEndproductFindForm::TShowIntoOutEndproductFindForm(const QString& id, const QString& name, QWidget* parent)
    : TKVAppPopForm(parent), goodsId_(id), goodsName_(name) {
    setObjectName(S("ShowIntoOutEndproductForm"));
    setWindowTitle(S("商品入出库明细显示窗口"));
    LabelHead = new QLabel(S("商品编码:") + id + S(" ") + S("商品名称") + S(":") + name, this);
    Query.setTableName(S("KV_ENDPRODUCT_INTO_OUT_TABLE"));
    Query.useTableStatements();
    // The condition compares the id column with a literal of its own name. The opened query then
    // serves as the row shape that fill() appends into.
    Query.setSql(S("SELECT * FROM KV_ENDPRODUCT_INTO_OUT_TABLE WHERE BILL_RECORD_ID = 'BILL_RECORD_ID'"));
    Query.FieldsData = {
        {.FieldName = "BILL_RECORD_ID", .DisplayWidth = -2},
        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 16, .Footer = "合计", .FindKind = "T"},
        {.FieldName = "BILL_DATE", .DisplayLabel = "单据日期", .DisplayWidth = 12, .Footer = "@Count", .Kind = "D", .FindKind = "D"},
        {.FieldName = "BILL_TYPE", .DisplayLabel = "单据类别", .DisplayWidth = 10, .Extra = "商品采购;采购退货;商品销售;销售退货",
         .FindKind = "B"},
        {.FieldName = "STOCK_NUMBER", .DisplayLabel = "采购数量", .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = "STOCK_MONEY", .DisplayLabel = "金额", .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = "SELL_NUMBER", .DisplayLabel = "销售数量", .Footer = "@Sum", .Kind = "N", .FindKind = "T"},
        {.FieldName = "SELL_MONEY", .DisplayLabel = "销售金额", .Footer = "@Sum", .Kind = "N", .FindKind = "T"}};
    DBGrid->LayoutFormName = objectName();
    DBGrid->LayoutTable = S("SYS_CLIENT_SELL_ANALYZE_TABLE");
    FindDialog = new TFindFormDialog(this);
    FindDialog->Caption = S("商品入出库");
    FindDialog->setFields(Query.FieldsData);
    FindDialog->AllRowsSql = Query.sql();  // shows "全部数据": every row, no condition
    // The print right is the goods window's, handed over by its opener (WithholdPrint).
    FormRights.value[riPrint] = true;
    // Read-only: find, print and close.
    for (QPushButton* b : {button_add, button_edit, button_delete, button_save, button_cancel, button_ok}) b->hide();
    button_find->setText(S("查找"));
    LabelNet = new QLabel(this);
    bodyLayout()->insertWidget(0, LabelHead);
    // The net label goes directly under the grid.
    bodyLayout()->insertWidget(bodyLayout()->indexOf(DBGrid) + 1, LabelNet);
    resize(760, 460);
}

void TShowIntoOutEndproductFindForm::showEvent(QShowEvent* e) {
    TKVAppPopForm::showEvent(e);
    // Only the first non-spontaneous show runs the find. A show from the window system, or any
    // later show, does nothing more.
    if (e->spontaneous() || opened_) return;
    opened_ = true;
    // The find dialog first; closed, the list stays empty.
    const std::optional<QString> condition = askCondition();
    // A closed find dialog gives kNoRows, so the list opens without rows but still lays out its
    // columns and footers.
    fill(condition ? *condition : kNoRows);
}

std::optional<QString> TShowIntoOutEndproductFindForm::askCondition() {
    // The result has three forms: nothing when the dialog is cancelled, an empty string for the
    // all-rows choice, and otherwise the condition pieces joined with no separator and wrapped in
    // parentheses. For example, the pieces "p1" and "p2" give "(p1p2)".
    if (!FindDialog->execute()) return std::nullopt;
    if (FindDialog->allRows()) return QString();
    return QLatin1Char('(') + FindDialog->conditions().join(QString()) + QLatin1Char(')');
}

void TShowIntoOutEndproductFindForm::findClick() {
    // A cancelled find keeps the current rows.
    if (const std::optional<QString> condition = askCondition()) fill(*condition);
}

void TShowIntoOutEndproductFindForm::fill(const QString& extra) {
    // Closing and reopening clears the cache of any earlier fill before the new rows go in.
    Query.close();
    Query.open();
    TKVThread progress;
    progress.Caption = S("正在统计.....");
    progress.ProgressBar1 = true;
    const GoodsMovement m = LoadGoodsMovement(goodsId_, goodsName_, extra, &progress);
    // Rows kept in the cache only: the table itself is never written.
    for (const GoodsMovementRow& r : m.rows) {
        Query.SilentChange = true;
        Query.LocalOnly = true;
        Query.append();
        Query.fieldByName(S("BILL_RECORD_ID")).setValue(r.recordId);
        Query.fieldByName(S("BILL_TYPE")).setValue(r.billType);
        Query.fieldByName(S("BILL_ID")).setValue(r.billId);
        Query.fieldByName(S("BILL_DATE")).setValue(r.billDate);
        // Each row sets only its own side's number and money. The other side's pair stays unset,
        // and the footers sum it as such.
        Query.fieldByName(S(r.stock ? "STOCK_NUMBER" : "SELL_NUMBER")).setValue(r.stock ? r.stockNumber : r.sellNumber);
        Query.fieldByName(S(r.stock ? "STOCK_MONEY" : "SELL_MONEY")).setValue(r.stock ? r.stockMoney : r.sellMoney);
        Query.post();
    }
    // The list goes back to its first row, then the columns and footers are laid out for the new
    // content.
    Query.first();
    ArrangeColumns(DBGrid, Query.FieldsData);
    DBGrid->refreshFooters();
    LabelNet->setText(m.netText);
}

// The templates of the goods movement, with the list's export "商品入出库明细".
void TShowIntoOutEndproductFindForm::printClick() {
    // There is nothing to print before the query is open.
    if (!Query.active()) return;
    TSelectPrintTableForm f(this);
    f.setWindowTitle(S("设置商品入出库明细(报表模版)"));
    f.PrintIndex = objectName();
    f.TemplateKind = 1;
    std::tie(f.TemplateDir, f.TemplateTable) = std::pair(ShopTemplateStore().dir, ShopTemplateStore().table);
    f.DataQuery = &Query;
    f.ExcelEnabled = true;
    f.Excel.ReportName = S("商品入出库明细");
    for (const TFieldsData& d : Query.FieldsData) {
        // Fields with no label, which here is only BILL_RECORD_ID, are left out of both the
        // template fields and the export.
        if (d.DisplayLabel.isEmpty()) continue;
        f.SingleFields.push_back({d.FieldName, d.DisplayLabel, S("M"), true, true});
        f.Excel.Fields.push_back({d.FieldName, d.DisplayLabel});
        // Only the money and number columns take a footer value from the grid. The others get
        // empty footer cells, so the footer entries stay in step with the export fields.
        const bool summed = d.FieldName.contains(S("_MONEY")) || d.FieldName.contains(S("_NUMBER"));
        f.Excel.Footer.push_back({summed ? GridFooterValue(DBGrid, d.FieldName) : QString(), QString()});
    }
    // The list stays still while its templates are worked on.
    DBGrid->setEnabled(false);
    // When the PrintWindow hook is set, it replaces the modal run.
    if (PrintWindow) PrintWindow(f);
    else RunModal(f);
    DBGrid->setEnabled(true);
}

}  // namespace kv
