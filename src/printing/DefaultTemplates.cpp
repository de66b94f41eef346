/*
 * Builds the shop's default print templates in code: two A4 settlement documents, an A4 ticket
 * list and two 80 mm receipts. DefaultTemplates lists the catalogue rows. DefaultTemplateBody maps
 * a row's index to one of the builders. RestoreDefaultTemplateBodies writes a body back only for a
 * catalogue row that still exists with its default type, and only when the store lacks that body.
 */
#include "printing/DefaultTemplates.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "printing/PrintTemplateLogic.h"

#include <QFileInfo>

namespace kv {

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

// A row's height, whether its cells have borders, and its cell texts from the first column on.
TTemplateRow Row(double height, bool border, const QStringList& cells) { return {height, border, cells}; }

// A document of the settlement window on A4: the ticket's head, its lines, its totals.
TPrintTemplate SettledTicket(const QString& title) {
    TPrintTemplate t;
    t.type = S("MD");
    t.fontPt = 9;
    // The six widths add up to 190 mm. Empty cells in the head rows push the second value of a row
    // to the fourth column.
    t.columnsMm = {30, 84, 12, 18, 20, 26};
    t.rows = {Row(8, false, {S("<单位名称>")}),
              Row(8, false, {title}),
              Row(6, false, {S("单据编号:{单据编号}"), {}, {}, S("单据日期:{单据日期}")}),
              Row(6, false, {S("会员卡号:{会员卡号}"), {}, {}, S("会员名称:{会员名称}")}),
              Row(6, true, {S("商品编码"), S("商品名称"), S("单位"), S("数量"), S("单价"), S("金额")}),
              Row(6, true, {S("[商品编码]"), S("[商品名称]"), S("[单位]"), S("[商品数量]"), S("[单价]"), S("[金额]")}),
              Row(6, false, {S("单据金额:{单据金额}"), {}, {}, S("折扣金额:{折扣金额}")}),
              Row(6, false, {S("需付金额:{需付金额}"), {}, {}, S("收款人:{收款人}")})};
    return t;
}

// The settlement window's list of tickets on A4, one line each.
TPrintTemplate TicketList() {
    TPrintTemplate t;
    t.type = S("M");
    t.fontPt = 9;
    // Seven columns, again 190 mm in all, one per ticket field.
    t.columnsMm = {30, 36, 18, 26, 24, 26, 30};
    t.rows = {Row(8, false, {S("<单位名称>")}),
              Row(8, false, {S("产品销售单资料")}),
              Row(6, true, {S("单据编号"), S("单据时间"), S("单据类别"), S("单据金额"), S("折扣金额"), S("需付金额"), S("会员卡号")}),
              Row(6, true, {S("[单据编号]"), S("[单据时间]"), S("[单据类别]"), S("[单据金额]"), S("[折扣金额]"), S("[需付金额]"),
                            S("[会员卡号]")})};
    return t;
}

// The till's receipt on an 80 mm roll: one column, each goods line in two lines.
TPrintTemplate Receipt(bool returning) {
    TPrintTemplate t;
    t.type = S("MD");
    t.paper = TReportPaper::Custom(80, 200);
    t.paper.marginMm = 2;
    t.fontPt = 8;
    // A single 76 mm column fills the 80 mm roll once both 2 mm margins are taken off.
    t.columnsMm = {76};
    // Thirty-two dashes serve as the separator line above and below the goods lines.
    const QString rule(32, QLatin1Char('-'));
    t.rows = {Row(5, false, {S("<单位名称>")}),
              Row(5, false, {returning ? S("商品退货单据") : S("商品销售单据")}),
              Row(4, false, {S("单据编号:{单据编号}")}),
              Row(4, false, {S("单据日期:{单据日期}  收款人:{收款人}")}),
              Row(4, false, {S("会员卡号:{会员卡号} {会员名称}")}),
              Row(4, false, {rule}),
              Row(4, false, {S("[商品名称]")}),
              Row(4, false, {S("  [商品数量] × [单价] = [金额]")}),
              Row(4, false, {rule})};
    // The totals block follows the document's direction: return amounts for a refund, sale amounts
    // otherwise.
    if (returning)
        t.rows.insert(t.rows.end(), {Row(4, false, {S("退货金额:{退货金额}")}), Row(4, false, {S("退货折扣金额:{退货折扣金额}")}),
                                     Row(4, false, {S("应退金额:{应退金额}")})});
    else
        t.rows.insert(t.rows.end(), {Row(4, false, {S("销售金额:{销售金额}")}), Row(4, false, {S("销售折扣金额:{销售折扣金额}")}),
                                     Row(4, false, {S("应付金额:{应付金额}")})});
    t.rows.push_back(Row(5, false, {S("谢谢惠顾")}));
    return t;
}

}  // namespace

const std::vector<TDefaultTemplate>& DefaultTemplates() {
    static const std::vector<TDefaultTemplate> templates = {
        {"200700000007", "2SumPOSForm", "商品销售单据", "MD"},
        {"200700000006", "2SumPOSForm", "商品退货单据", "MD"},
        {"200700000008", "1SumPOSForm", "产品销售单资料", "M"},
        {"200700000009", "SellPOSPayForm", "商品销售单据", "MD"},
        {"200700000010", "ReturnPOSPayForm", "商品退货单据", "MD"},
    };
    return templates;
}

TPrintTemplate DefaultTemplateBody(const TDefaultTemplate& t) {
    const QString index = S(t.index);
    if (index == QLatin1String("1SumPOSForm")) return TicketList();
    if (index == QLatin1String("SellPOSPayForm")) return Receipt(false);
    if (index == QLatin1String("ReturnPOSPayForm")) return Receipt(true);
    // Any index not matched above falls back to the settlement document, titled with the row's
    // name.
    return SettledTicket(S(t.name));
}

int RestoreDefaultTemplateBodies(const TTemplateStore& store) {
    // With neither a directory nor a table to hold bodies, there is nothing to restore.
    if (store.dir.isEmpty() && store.table.isEmpty()) return 0;
    const QString db = QString::fromUtf8(kDatabaseName);
    int written = 0;
    for (const TDefaultTemplate& t : DefaultTemplates()) {
        const QString id = S(t.id);
        if (TemplateBodyExists(store, id)) continue;
        // Only the shop's own default rows: one it deleted stays deleted.
        const QString type = QueryString(db, QStringLiteral("SELECT PRINT_TYPE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = ") + Quoted(id));
        // The body is skipped unless the catalogue row with this id has the default's type.
        if (type != S(t.type)) continue;
        // Only saves that succeed are counted.
        if (SaveTemplateBody(store, id, DefaultTemplateBody(t))) ++written;
    }
    return written;
}

}  // namespace kv
