/*
 * Builds the printed form of one stock-in or stock-return document and of a list of document
 * heads, and opens their print previews. PrintStockBill reads the kind's stored paper and
 * goods-code options, opens the document's head and lines, and previews the lines through the
 * definition StockBillReport makes from the head. The two queries are deleted when the preview
 * form is destroyed. PrintStockBillList asks which amounts the list shows and previews the given
 * heads through StockBillListReport.
 */
#include "purchasing/StockBillPrint.h"

#include "controls/SelectOptionFormUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Query.h"
#include "data/SqlText.h"
#include "printing/PrevFormUnit.h"

namespace kv {
namespace {
QString S(const char* s) { return QString::fromUtf8(s); }
// One list serves both the paper choice (the stored index picks an item through OptionItem) and
// the goods-code setting (items 3 and 4).
const QString kOptions = S("A4;A5横向打印;自定义:210 ×140;设置:不打印商品编码;设置:打印商品编码");
// Stored print options are kept under a name per kind: only Return uses "RepStockReturn", every
// other kind "RepStockInto".
QString setting(StockBillKind kind) { return kind == StockBillKind::Return ? S("RepStockReturn") : S("RepStockInto"); }
}  // namespace

// Every field column comes from StockColumnsOf, so one layout prints either kind's fields; the
// title is the kind's document type.
TReportDefinition StockBillReport(StockBillKind kind, const TDataSet& head, bool withCode, int paper) {
    const StockColumns& c = StockColumnsOf(kind);
    const bool ret = kind == StockBillKind::Return;
    const QString should = ret ? S("实退金额") : S("实购金额");
    TReportDefinition r;
    r.title = c.billType;
    r.headerLines = {S("厂商名称:") + head.fieldByName(S("PROVIDER_NAME")).asString() + S("    单据编号:") +
                     head.fieldByName(S("BILL_ID")).asString() + (ret ? S("    退货日期:") : S("    采购日期:")) +
                     head.fieldByName(S("BILL_DATE")).asString()};
    r.paper = PaperFromOption(OptionItem(kOptions, paper));
    r.columns.push_back({S("序号"), {}, 4, Qt::AlignRight});
    if (withCode) r.columns.push_back({S("商品编码"), S("ENDPRODUCT_ID"), 14, Qt::AlignLeft, false, -1, true});
    // The name column is 31 wide alone and narrows to 24 when the 14-wide code column is printed
    // before it.
    r.columns.push_back({S("商品名称"), S("ENDPRODUCT_NAME"), withCode ? 24 : 31, Qt::AlignLeft, false, -1, true});
    r.columns.push_back({S("商品数量"), c.number, 10, Qt::AlignRight, true, -1});
    r.columns.push_back({S("商品单位"), S("ENDPRODUCT_UNIT"), 8});
    r.columns.push_back({S("商品单价"), c.price, 10, Qt::AlignRight, false, 2});
    r.columns.push_back({S("商品金额"), c.money, 12, Qt::AlignRight, true, 2});
    r.columns.push_back({S("税金及折扣"), c.tax, 12, Qt::AlignRight, true, 2});
    r.columns.push_back({should, c.detail, 12, Qt::AlignRight, true, 2});
    r.totalCaption = S("合计：");
    // The amount in words is taken from the head's stored due total, not summed from the printed
    // lines.
    r.summaryLines = {should + S("合计（大写）：") + AmountInWords(head.fieldByName(c.headShould).asString()),
                      S("制表：") + AppUserName + S("        审核：") + head.fieldByName(S("VERIFY_NAME")).asString() +
                          S("        签收人：")};
    return r;
}

TReportDefinition StockBillListReport(StockBillKind kind, bool paid) {
    const StockColumns& c = StockColumnsOf(kind);
    const bool ret = kind == StockBillKind::Return;
    TReportDefinition r;
    r.title = ret ? S("商品采购退货单列表") : S("商品采购入库单列表");
    r.headerLines = {AppStoreName};
    r.columns = {{S("序号"), {}, 4, Qt::AlignRight},
                 {S("单据编号"), S("BILL_ID"), 16},
                 {ret ? S("退货日期") : S("采购日期"), S("BILL_DATE"), 10},
                 {S("厂商名称"), S("PROVIDER_NAME"), 30, Qt::AlignLeft, false, -1, true}};
    const QString should = ret ? S("实退金额") : S("实购金额");
    if (paid) {
        r.columns.push_back({should, c.headShould, 12, Qt::AlignRight, true, 2});
        r.columns.push_back({ret ? S("已收金额") : S("已付金额"), c.headAlready, 12, Qt::AlignRight, true, 2});
        r.columns.push_back({ret ? S("未收金额") : S("未付金额"), c.headOwe, 12, Qt::AlignRight, true, 2});
    } else {
        r.columns.push_back({S("商品金额"), c.headMoney, 12, Qt::AlignRight, true, 2});
        r.columns.push_back({S("税金及折扣"), c.headTax, 12, Qt::AlignRight, true, 2});
        r.columns.push_back({should, c.headShould, 12, Qt::AlignRight, true, 2});
    }
    r.footerText = S("制表：") + AppUserName + S("    审核：    打印日期:") + AppToday;
    return r;
}

void PrintStockBill(StockBillKind kind, const QString& id, QWidget* owner) {
    const QString name = setting(kind);
    const int paper = ReadPrintOption(name, 0);
    // The code is printed only when the stored "Set" option is 4 ("设置:打印商品编码"); the default 3 is
    // the item that leaves it out.
    const bool withCode = ReadPrintOption(S("Set") + name, 3) == 4;
    // The preview keeps the data sets alive as long as it is open.
    auto* head = new TQuery(QString::fromUtf8("RORareDidoZuvi"));
    head->setSql(S("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(id));
    head->open();
    auto* lines = new TQuery(QString::fromUtf8("RORareDidoZuvi"));
    // Lines come in DETAIL_RECORD_ID order, the same order verification walks them in.
    lines->setSql(S("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") + Quoted(id) +
                  S(" ORDER BY DETAIL_RECORD_ID"));
    lines->open();
    TPreviewOptions o;
    // With these options the preview offers the same paper list and keeps the choice under the
    // kind's setting name, read back at the next print.
    o.PrintOptionMode = true;
    o.PrintOptions = kOptions;
    o.PrintSettingName = name;
    o.PrintOptionIndex = paper;
    TPrevForm* form = PreviewReport(StockBillReport(kind, *head, withCode, paper), *lines, o, owner);
    // The lambda holds the raw pointers, so the queries live exactly as long as the preview form.
    QObject::connect(form, &QObject::destroyed, [head, lines] {
        delete lines;
        delete head;
    });
}

void PrintStockBillList(StockBillKind kind, TDataSet& heads, QWidget* owner) {
    const int choice = ChooseOption(S("打印选择窗口"), S("打印已付款金额"), S("打印税金及折扣金额"), owner);
    // Choice 1 prints the paid and owed columns, 2 the amount, tax and due; any other answer, such
    // as closing the window, prints nothing.
    if (choice != 1 && choice != 2) return;
    PreviewReport(StockBillListReport(kind, choice == 1), heads, {}, owner);
}

}  // namespace kv
