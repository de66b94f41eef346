/*
 * Adds calculated columns and the per-row formulas that fill them to the sales queries: a ticket's
 * BILL_ fields copied from its own SELL_ or RETURN_ group, the gains of kept tickets and
 * settlements, and a line's ENDPRODUCT_ fields taken from the group of the current ticket. Each
 * Add function first declares the calculated columns the query lacks, then installs an
 * OnCalcFields callback that writes them on every row. The ticket callbacks keep a TicketFields
 * cache through a shared_ptr in the lambda, so field lookups are redone only when the data set's
 * fields change. AddTicketProfits also sets calcSums, the SQL the engine totals the same gains
 * with, which must agree with the per-row formula.
 */
#include "settlement/SalesQueryLogic.h"

#include "data/Amounts.h"
#include "data/SqlText.h"

#include <memory>
#include <vector>

namespace kv {

namespace {

// A missing field reads as 0, so a gain over a query without one of its columns becomes a
// difference from zero rather than a failed lookup.
double num(TDataSet& ds, const char* name) {
    const TField* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0;
}

// The target is looked up with fieldByName, so it has to exist; AddSettlementProfits declares each
// target with addFields before installing the callback that writes it.
void set(TDataSet& ds, const char* name, const QVariant& v) { ds.fieldByName(QString::fromLatin1(name)).setValue(v); }

// Names the query already has are left alone, so a column the SQL selects keeps its stored value;
// each new one becomes a Float calculated field.
void addFields(TKVQuery& q, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!q.findField(QString::fromLatin1(n))) q.addCalculatedField(QString::fromLatin1(n), ColumnType::Float);
}

// Rounds half up to two decimals through RoundText's text and back to a number, e.g. 3.456 becomes
// "3.46" and then 3.46.
QVariant two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v).toDouble(); }

}  // namespace

namespace {

// The text counterpart of addFields, used for BILL_DATE_TIME, which holds the date and the time in
// one string.
void addText(TKVQuery& q, const char* n) {
    if (!q.findField(QString::fromLatin1(n))) q.addCalculatedField(QString::fromLatin1(n), ColumnType::Text);
}

// The ticket's own group: the return columns for anything but a sale.
QString groupOf(TDataSet& ds) {
    // A data set without SELL_TYPE counts as a sale; with the field, any value but "商品销售", empty
    // included, selects RETURN_.
    const TField* type = ds.findField(QStringLiteral("SELL_TYPE"));
    return type && type->asString() != QStringLiteral("商品销售") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
}

// calcSources lists the stored columns the calculated ones are built from: the three ticket fields
// plus six money columns per group, fifteen in all.
void addBillFields(TKVQuery& q) {
    // What the ticket's calculated fields are made of (its kind, date, time and money).
    q.calcSources = {QStringLiteral("SELL_TYPE"), QStringLiteral("SELL_DATE"), QStringLiteral("SELL_TIME")};
    for (const char* group : {"SELL_", "RETURN_"})
        for (const char* n : {"TOTAL_MONEY", "KICKBACK_PERCENT", "KICKBACK_MONEY", "TOTAL_REAL_MONEY", "TOTAL_OWE_MONEY", "COST_MONEY"})
            q.calcSources << QString::fromLatin1(group) + QString::fromLatin1(n);
    addText(q, "BILL_DATE_TIME");
    addFields(q, {"BILL_TOTAL_MONEY", "BILL_KICKBACK_PERCENT", "BILL_KICKBACK_MONEY", "BILL_TOTAL_REAL_MONEY",
                  "BILL_TOTAL_OWE_MONEY"});
}

// The ticket fields a calculation reads and writes, found by name once per field set:
// a list of tens of thousands of tickets must not look every name up on every row.
class TicketFields {
public:
    // The order is a contract: BillTotal..BillOwe, SellTotal..SellOwe and ReturnTotal..ReturnOwe
    // are runs of five in the same order, which calcBillFields walks by offset, and the names
    // table in follow must list the fields in exactly this order.
    enum Name {
        SellType, SellDate, SellTime, BillDateTime,
        // the five BILL_ fields, then the same five of each group
        BillTotal, BillPercent, BillKickback, BillReal, BillOwe,
        SellTotal, SellPercent, SellKickback, SellReal, SellOwe,
        ReturnTotal, ReturnPercent, ReturnKickback, ReturnReal, ReturnOwe,
        SellCost, ReturnCost, SellGain, ReturnGain, BillGain, Count
    };
    // Null when the data set lacks that field; readers go through valueOf, numberOf and put, which
    // treat null as empty, 0 or no write.
    TField* operator[](Name n) const { return fields_[n]; }
    // Compares the data set's current field pointers with the ones last seen; only when the count
    // or any pointer differs are all 24 names looked up again, so a list of many rows pays for the
    // lookups once.
    void follow(TDataSet& ds) {
        const int n = ds.fieldCount();
        bool same = int(seen_.size()) == n;
        for (int i = 0; same && i < n; ++i) same = seen_[size_t(i)] == ds.field(i);
        if (same) return;
        seen_.clear();
        for (int i = 0; i < n; ++i) seen_.push_back(ds.field(i));
        static const char* names[Count] = {
            "SELL_TYPE", "SELL_DATE", "SELL_TIME", "BILL_DATE_TIME", "BILL_TOTAL_MONEY", "BILL_KICKBACK_PERCENT",
            "BILL_KICKBACK_MONEY", "BILL_TOTAL_REAL_MONEY", "BILL_TOTAL_OWE_MONEY", "SELL_TOTAL_MONEY",
            "SELL_KICKBACK_PERCENT", "SELL_KICKBACK_MONEY", "SELL_TOTAL_REAL_MONEY", "SELL_TOTAL_OWE_MONEY",
            "RETURN_TOTAL_MONEY", "RETURN_KICKBACK_PERCENT", "RETURN_KICKBACK_MONEY", "RETURN_TOTAL_REAL_MONEY",
            "RETURN_TOTAL_OWE_MONEY", "SELL_COST_MONEY", "RETURN_COST_MONEY", "SELL_GAIN_MONEY", "RETURN_GAIN_MONEY",
            "BILL_GAIN_MONEY"};
        // A field the data set lacks is stored as null, e.g. over a query without the gain columns
        // the three Gain entries stay null and put skips them.
        for (int i = 0; i < Count; ++i) fields_[i] = ds.findField(QString::fromLatin1(names[i]));
    }

private:
    // Pointer identity, not names: a reopened query with new field objects triggers a fresh lookup
    // even if the names are the same.
    std::vector<TField*> seen_;
    TField* fields_[Count] = {};
};

QVariant valueOf(const TField* f) { return f ? f->value() : QVariant(); }
double numberOf(const TField* f) { return f ? f->asFloat() : 0; }
void put(TField* f, const QVariant& v) {
    if (f) f->setValue(v);
}

// The ticket's own group: the return columns for anything but a sale.
bool returnGroup(const TicketFields& f) { return f[TicketFields::SellType] && f[TicketFields::SellType]->asString() != QStringLiteral("商品销售"); }

void calcBillFields(const TicketFields& f) {
    using N = TicketFields;
    // Keeps the first ten characters of the date's text; the result is those characters, one
    // space, then SELL_TIME's text, or an empty part where either field is missing.
    const QString day = f[N::SellDate] ? f[N::SellDate]->asString().left(10) : QString();
    put(f[N::BillDateTime], day + QLatin1Char(' ') + (f[N::SellTime] ? f[N::SellTime]->asString() : QString()));
    // own is the first index of the chosen group's run of five; for a return, i = 2 copies
    // RETURN_KICKBACK_MONEY into BILL_KICKBACK_MONEY.
    const int own = returnGroup(f) ? N::ReturnTotal : N::SellTotal;
    for (int i = 0; i < 5; ++i) put(f[N::Name(N::BillTotal + i)], valueOf(f[N::Name(own + i)]));
}

// One column description; kind "C" unless given, and footer is what the total row shows under it
// ("@Sum", "@Count" or a fixed text).
TFieldsData F(const char* name, const char* label, const char* kind = "C", const char* footer = "") {
    TFieldsData f;
    f.FieldName = QString::fromUtf8(name);
    f.DisplayLabel = QString::fromUtf8(label);
    f.Kind = QString::fromUtf8(kind);
    f.Footer = QString::fromUtf8(footer);
    return f;
}
// A numeric column whose footer sums it.
TFieldsData M(const char* name, const char* label) { return F(name, label, "N", "@Sum"); }
// A column whose values are longer than its title ("2026-12-12 10:30").
TFieldsData Wide(TFieldsData f, int chars) {
    f.DisplayWidth = chars;
    return f;
}

}  // namespace

// The order here is the column order of the list; STATUS's footer holds the "合计:" caption and
// SELL_ID's counts the rows.
std::vector<TFieldsData> KeptTicketFields() {
    return {F("STATUS", "状态", "C", "合计:"), F("SELL_ID", "单据编号", "C", "@Count"),
            F("SELL_DATE", "单据日期", "D"), F("SELL_TYPE", "单据类别"),
            M("SELL_COST_MONEY", "成本金额"), M("SELL_TOTAL_MONEY", "销售金额"),
            F("SELL_KICKBACK_PERCENT", "消费扣率", "N"), M("SELL_KICKBACK_MONEY", "销售折扣金额"),
            M("SELL_TOTAL_REAL_MONEY", "应付金额"), M("SELL_TOTAL_OWE_MONEY", "赊帐金额"),
            M("RETURN_COST_MONEY", "退货成本金额"), M("RETURN_TOTAL_MONEY", "退货金额"),
            F("RETURN_KICKBACK_PERCENT", "退货扣率", "N"), M("RETURN_KICKBACK_MONEY", "退货折扣金额"),
            M("RETURN_TOTAL_REAL_MONEY", "应退金额"), M("RETURN_TOTAL_OWE_MONEY", "退货赊欠金额"),
            F("CLIENT_NAME", "赊帐客户"), F("CLIENT_ID", "会员卡号"),
            F("SELL_INTEGRAL", "会员积分", "N"), F("NOTE", "备注"), F("SUM_NAME", "日结人员"),
            F("SUM_DATE", "日结日期", "D"), F("SUM_RECORD_ID", "日结编号"), F("VERIFY_NAME", "收款人"),
            F("VERIFY_DATE", "收款日期", "D"), F("CREATE_NAME", "建档人员"), F("CREATE_DATE", "建档日期", "D"),
            F("EDIT_NAME", "修改人员"), F("EDIT_DATE", "修改日期", "D"), F("SELL_RECORD_ID", "纪录编号"),
            Wide(F("BILL_DATE_TIME", "单据时间"), 16), F("SELL_TIME", "销售时间"), M("BILL_GAIN_MONEY", "利润"),
            M("SELL_GAIN_MONEY", "销售利润"), M("RETURN_GAIN_MONEY", "退货利润"),
            F("BILL_TOTAL_MONEY", "单据金额", "N"), F("BILL_KICKBACK_PERCENT", "扣率", "N"),
            F("BILL_KICKBACK_MONEY", "折扣金额", "N"), F("BILL_TOTAL_REAL_MONEY", "需付金额", "N"),
            F("BILL_TOTAL_OWE_MONEY", "赊帐金额", "N")};
}

// Only the exact type "客户退货" counts here, while returnGroup takes any type other than "商品销售" as
// the return group.
bool IsReturnTicket(TDataSet& ticket) {
    const TField* type = ticket.findField(QStringLiteral("SELL_TYPE"));
    return type && type->asString() == QStringLiteral("客户退货");
}

void AddTicketBillFields(TKVQuery& q) {
    addBillFields(q);
    // The cache lives in the callback through the shared_ptr, so copies of the callback share one
    // TicketFields across rows.
    q.OnCalcFields = [fields = std::make_shared<TicketFields>()](TDataSet& ds) {
        fields->follow(ds);
        calcBillFields(*fields);
    };
}

void AddTicketProfits(TKVQuery& q) {
    addBillFields(q);
    addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY", "BILL_GAIN_MONEY"});
    // The profits as the engine sums them over a year of tickets (an empty amount counts 0;
    // any kind but a sale is a return, as returnGroup says).
    const QString sell = QStringLiteral("COALESCE(SELL_TOTAL_REAL_MONEY,0) - COALESCE(SELL_COST_MONEY,0)");
    // A return gains what its goods cost less what was refunded; an empty amount counts 0, as in
    // the per-row formula below.
    const QString ret = QStringLiteral("COALESCE(RETURN_COST_MONEY,0) - COALESCE(RETURN_TOTAL_REAL_MONEY,0)");
    // BILL_GAIN_MONEY takes the sale formula only where SELL_TYPE equals "商品销售"; a NULL type fails
    // the comparison and takes the return formula, as returnGroup does.
    q.calcSums = {{QStringLiteral("SELL_GAIN_MONEY"), sell},
                  {QStringLiteral("RETURN_GAIN_MONEY"), ret},
                  {QStringLiteral("BILL_GAIN_MONEY"),
                   QStringLiteral("CASE WHEN SELL_TYPE = %1 THEN %2 ELSE %3 END").arg(Quoted(QStringLiteral("商品销售")), sell, ret)}};
    q.OnCalcFields = [fields = std::make_shared<TicketFields>()](TDataSet& ds) {
        using N = TicketFields;
        const TicketFields& f = *fields;
        // follow has to run before any read through f, since the field pointers may belong to an
        // earlier field set.
        fields->follow(ds);
        calcBillFields(f);
        // E.g. a sale paid 95 with cost 60 gains 35; a return refunding 25 on goods costing 20
        // gains -5; missing fields count as 0.
        const double sell = numberOf(f[N::SellReal]) - numberOf(f[N::SellCost]);
        const double ret = numberOf(f[N::ReturnCost]) - numberOf(f[N::ReturnReal]);
        put(f[N::SellGain], sell);
        put(f[N::ReturnGain], ret);
        put(f[N::BillGain], returnGroup(f) ? ret : sell);
    };
}

// The callback keeps a reference to tickets, so that data set has to outlive the lines query's
// calculations.
void AddLineBillFields(TKVQuery& lines, TDataSet& tickets) {
    addFields(lines, {"ENDPRODUCT_NUMBER", "ENDPRODUCT_PRICE", "ENDPRODUCT_MONEY", "ENDPRODUCT_KICKBACK_PERCENT",
                      "ENDPRODUCT_KICKBACK_MONEY", "ENDPRODUCT_REAL_MONEY", "ENDPRODUCT_COST_PRICE"});
    lines.OnCalcFields = [&tickets](TDataSet& ds) {
        // The group follows the ticket row the tickets data set is on now; with tickets closed or
        // empty every line shows its SELL_ columns.
        const QString g = tickets.active() && !tickets.isEmpty() ? groupOf(tickets) : QStringLiteral("SELL_");
        for (const char* n : {"NUMBER", "PRICE", "MONEY", "KICKBACK_PERCENT", "KICKBACK_MONEY", "REAL_MONEY", "COST_PRICE"}) {
            // A source column the line query lacks leaves the ENDPRODUCT_ field null.
            const TField* own = ds.findField(g + QString::fromLatin1(n));
            ds.fieldByName(QStringLiteral("ENDPRODUCT_") + QString::fromLatin1(n)).setValue(own ? own->value() : QVariant());
        }
    };
}

// goodsRows selects the per-goods columns (SELL_REAL_MONEY ...) over the settlement's own totals
// (SELL_SUM_REAL_MONEY ...); both round the gains to two decimals.
void AddSettlementProfits(TKVQuery& q, bool goodsRows) {
    if (goodsRows) {
        addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_GAIN_MONEY", two(num(ds, "SELL_REAL_MONEY") - num(ds, "SELL_COST_MONEY")));
            set(ds, "RETURN_GAIN_MONEY", two(num(ds, "RETURN_COST_MONEY") - num(ds, "RETURN_REAL_MONEY")));
        };
    } else {
        addFields(q, {"SELL_SUM_GAIN_MONEY", "RETURN_SUM_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_SUM_GAIN_MONEY", two(num(ds, "SELL_SUM_REAL_MONEY") - num(ds, "SELL_SUM_COST_MONEY")));
            set(ds, "RETURN_SUM_GAIN_MONEY", two(num(ds, "RETURN_SUM_COST_MONEY") - num(ds, "RETURN_SUM_REAL_MONEY")));
        };
    }
}

}  // namespace kv
