/*
 * A purchase-data analysis window: a six-field filter panel above a statistics grid of stock-in
 * and return lines. run() turns the panel into a condition and a heading through
 * BuildPurchaseFilter, passes PurchaseQuerySql to runStatistic, reports the row count and disables
 * the search button until a filter field changes again. The profit column is shown only for the
 * currency right. Printing builds a report definition whose cell callback makes return lines print
 * their RETURN_ values, negated except for the price.
 */
#include "purchasing/QueryStockEndproductFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/StockVerifyLogic.h"
#include "forms/PrintGuard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kv {
namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
}  // namespace

TQueryStockEndproductForm::TQueryStockEndproductForm(QWidget* owner) : TKVAnalyzeForm(owner) {
    setObjectName(S("QueryStockEndproductForm"));
    setWindowTitle(S("商品采购数据查询窗口"));
    RightGroupName = S("商品采购管理");
    RightProgramName = S("商品采购数据查询管理");
    HelpContext = 26;
    // The analyze button does the searching here, so the inherited find button is hidden.
    button_analyze->setText(S("查找F5"));
    button_find->hide();

    auto* panel = new QWidget(body());
    auto* grid = new QGridLayout(panel);
    // Each label goes in the even grid column and its widget in the odd column after it: col 2
    // puts the label in grid column 4 and the field in column 5.
    const auto add = [&](int row, int col, const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, panel), row, col * 2);
        grid->addWidget(w, row, col * 2 + 1);
    };
    EditGoodsName = new QLineEdit(panel);
    EditStartDate = new QLineEdit(panel);
    EditEndDate = new QLineEdit(panel);
    ComboState = new QComboBox(panel);
    // The empty first entry stands for no state filter, and the combo's text goes into the filter
    // as it is.
    ComboState->addItems({QString(), S("已审核"), S("未审核")});
    EditProviderName = new QLineEdit(panel);
    EditGoodsId = new QLineEdit(panel);
    add(0, 0, S("商品名称"), EditGoodsName);
    add(0, 1, S("起始日期"), EditStartDate);
    add(0, 2, S("终止日期"), EditEndDate);
    add(1, 0, S("单据状态"), ComboState);
    add(1, 1, S("厂商名称"), EditProviderName);
    add(1, 2, S("商品编码"), EditGoodsId);
    // Index 0 puts the panel above whatever body() already lays out.
    bodyLayout()->insertWidget(0, panel);
    // Any change of the filter allows a new run.
    for (QLineEdit* e : {EditGoodsName, EditStartDate, EditEndDate, EditProviderName, EditGoodsId})
        connect(e, &QLineEdit::textChanged, this, [this] { button_analyze->setEnabled(true); });
    connect(ComboState, &QComboBox::currentTextChanged, this, [this] { button_analyze->setEnabled(true); });

    Query.FieldsData = {
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Footer = "合计:"},
        {.FieldName = "BILL_ID", .DisplayLabel = "单据编号", .DisplayWidth = 14, .Footer = "@Count"},
        {.FieldName = "BILL_DATE", .DisplayLabel = "采购日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 10},
        {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 20},
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 14},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 20},
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6},
        {.FieldName = "STOCK_PRICE", .DisplayLabel = "采购单价", .Kind = "N"},
        {.FieldName = "STOCK_NUMBER", .DisplayLabel = "采购数量", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_MONEY", .DisplayLabel = "采购金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_TAX_MONEY", .DisplayLabel = "税金折扣", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_DETAIL_MONEY", .DisplayLabel = "实购金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_PRICE", .DisplayLabel = "退货单价", .Kind = "N"},
        {.FieldName = "RETURN_NUMBER", .DisplayLabel = "退货数量", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_MONEY", .DisplayLabel = "退货金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_TAX_MONEY", .DisplayLabel = "税金及折扣", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "RETURN_DETAIL_MONEY", .DisplayLabel = "实退金额", .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "STOCK_GAIN_MONEY", .DisplayLabel = "利润", .Footer = "@Sum", .Kind = "N", .Visible = false},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 16},
        {.FieldName = "VERIFY_NAME", .DisplayLabel = "审核人员", .DisplayWidth = 8},
        {.FieldName = "VERIFY_DATE", .DisplayLabel = "审核日期", .Kind = "D"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 8}};
    resize(1000, 620);
}

void TQueryStockEndproductForm::firstShow() {
    TKVAnalyzeForm::firstShow();
    // The profit column's flag is set before run() opens the query. Without the currency right it
    // stays hidden and a warning says why.
    if (FormRights.currency()) {
        for (auto& f : Query.FieldsData)
            if (f.FieldName == S("STOCK_GAIN_MONEY")) f.Visible = true;
    } else {
        ShowWarning(S("您没有浏览商品采购利润的权限"));
    }
    // The window queries once when first shown, using whatever the panel holds, which is empty at
    // first.
    run();
}

void TQueryStockEndproductForm::analyzeClick() { run(); }

// The filter is checked first, so a bad date always returns with the focus on it, even when
// nothing else changed. Only after that does an unchanged filter skip the query.
void TQueryStockEndproductForm::run() {
    QString bad;
    const auto filter = BuildPurchaseFilter({ComboState->currentText(), EditStartDate->text(), EditEndDate->text(),
                                             EditGoodsName->text(), EditProviderName->text(), EditGoodsId->text()},
                                            &bad);
    if (!filter) {
        (bad == S("起始日期") ? EditStartDate : EditEndDate)->setFocus();
        return;
    }
    // Nothing changed since the last run: nothing to do.
    if (Query.active() && !button_analyze->isEnabled()) return;
    Heading = filter->heading;
    // The category condition is left empty in this window.
    runStatistic(PurchaseQuerySql(filter->condition, {}), Heading);
    const int n = Query.recordCount();
    // For example, 3 rows put 3 between the two texts of the found message, and 0 rows give the
    // not-found message.
    ShowWarning(n > 0 ? S("共找到") + QString::number(n) + S("个符合查找条件的记录") : S("没找到符合查找条件的记录"));
    button_analyze->setEnabled(false);
}

void TQueryStockEndproductForm::printClick() {
    // With no rows there is nothing to print.
    if (!HasRowsToPrint(Query)) return;
    bool profit = false;
    // Without the currency right no choice is offered and profit stays off. With it, any answer
    // other than 1 or 2 cancels printing.
    if (FormRights.currency()) {
        const int c = ChooseOption(S("打印选择窗口"), S("打印商品采购利润"), S("不打印商品采购利润"), this);
        if (c != 1 && c != 2) return;
        profit = c == 1;
    }
    TReportDefinition r;
    r.title = S("商品采购资料");
    r.headerLines = {AppStoreName, Heading};
    r.columns = {{S("序号"), {}, 4, Qt::AlignRight},
                 {S("商品名称"), S("ENDPRODUCT_NAME"), 24, Qt::AlignLeft, false, -1, true},
                 {S("单据编号"), S("BILL_ID"), 14},
                 {S("商品单位"), S("ENDPRODUCT_UNIT"), 8},
                 {S("实际金额"), S("STOCK_DETAIL_MONEY"), 12, Qt::AlignRight, true, 2},
                 {S("类别"), S("BILL_TYPE"), 8},
                 {S("单据日期"), S("BILL_DATE"), 10},
                 {S("商品单价"), S("STOCK_PRICE"), 10, Qt::AlignRight, false, 2},
                 {S("税率折扣"), S("STOCK_TAX_MONEY"), 10, Qt::AlignRight, true, 2},
                 {S("商品金额"), S("STOCK_MONEY"), 12, Qt::AlignRight, true, 2},
                 {S("商品数量"), S("STOCK_NUMBER"), 10, Qt::AlignRight, true}};
    if (profit) r.columns.push_back({S("采购利润"), S("STOCK_GAIN_MONEY"), 12, Qt::AlignRight, true, 2});
    // A return line prints its return values and counts against the purchases.
    r.cellText = [](const TReportColumn& c, TDataSet& d) {
        // Any bill type other than kStockIntoBillType counts as a return.
        const bool ret = d.fieldByName(S("BILL_TYPE")).asString() != QString::fromUtf8(kStockIntoBillType);
        if (c.field == S("BILL_TYPE")) return ret ? S("退货") : S("采购");
        // On a return line, each STOCK_ column except the profit reads its RETURN_ twin. For
        // example, a RETURN_MONEY of 120 prints -120.00 under the amount column, while the return
        // price keeps its sign.
        if (ret && c.field.startsWith(S("STOCK_")) && c.field != S("STOCK_GAIN_MONEY")) {
            QString f = c.field;
            f.replace(S("STOCK_"), S("RETURN_"));
            const double v = d.fieldByName(f).asFloat();
            // A column without a decimals count gets two places here.
            return QString::number(c.field == S("STOCK_PRICE") ? v : -v, 'f', c.decimals < 0 ? 2 : c.decimals);
        }
        const TField& field = d.fieldByName(c.field);
        // Other columns print in fixed-point only when they have a decimals count and a non-null
        // value. Otherwise the field prints as its string.
        return c.decimals >= 0 && !field.isNull() ? QString::number(field.asFloat(), 'f', c.decimals) : field.asString();
    };
    r.rowsPerPage = 22;
    PreviewReport(r, Query, {}, this);
}

}  // namespace kv
