/*
 * Finds the sale a return refers to, searching the working tables first and the settled archive
 * after. It refuses return tickets and unsettled working tickets. For each line it gives the unit
 * price actually paid, with the ticket discount spread over the lines, and the quantity every
 * return already took back from either table pair. FindOriginalTicket goes by ticket number and
 * refuses a sale with nothing left to return. FindOriginalLine goes by record id and can leave one
 * return line out, so a line being edited does not count against itself. The two refusal checks
 * compare rounded values, so the full remainder is always accepted.
 */
#include "pos/OriginalReturn.h"

#include "data/Amounts.h"
#include "data/DataSet.h"
#include "data/Database.h"

#include <QHash>

namespace kv {

namespace {

// A NULL column reads as 0, so missing sums and amounts add nothing.
double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Quantities compared as they are shown: a float sum of 0.1s is no more than its text.
double Qty(double v) { return RoundText(4, QStringLiteral("四舍五入"), v).toDouble(); }

// One master/detail table pair. working marks the live pair, where the unsettled status check and
// ENDPRODUCT_RECORD_ID apply.
struct Tables {
    const char *master, *detail;
    bool working;
};
// Order matters: Load stops at the first pair holding the key, so a ticket present in the working
// tables is never read from the archive.
const Tables kWhere[] = {{"KV_POS_SELL_MASTER_TABLE", "KV_POS_SELL_DETAIL_TABLE", true},
                         {"KV_POS_MASTER_TABLE", "KV_POS_DETAIL_TABLE", false}};

// What returns took back of each line of a sale, leaving one return line out.
QHash<QString, double> Returned(Database& db, const QString& originalRecordId, const QString& exceptTicket,
                                const QString& exceptLine) {
    // Returns may sit in either pair, so both are summed into one map keyed by ORIGINAL_DETAIL_ID;
    // the NOT clause drops exactly the one (ticket, line) pair given.
    QHash<QString, double> sums;
    for (const Tables& t : kWhere) {
        Statement st = db.prepare(QStringLiteral("SELECT ORIGINAL_DETAIL_ID, SUM(RETURN_NUMBER) FROM %1 WHERE ORIGINAL_RECORD_ID = :R "
                                                 "AND NOT (SELL_RECORD_ID = :T AND DETAIL_RECORD_ID = :L) GROUP BY ORIGINAL_DETAIL_ID")
                                      .arg(QLatin1String(t.detail)));
        st.bind(QStringLiteral("R"), originalRecordId);
        st.bind(QStringLiteral("T"), exceptTicket);
        st.bind(QStringLiteral("L"), exceptLine);
        while (st.next()) sums[st.value(0).toString()] += Num(st.value(1));
    }
    return sums;
}

// The sale with this record id (or ticket number) and its lines; the refusal otherwise.
std::optional<OriginalTicket> Load(Database& db, const char* keyColumn, const QString& key, const Rounding& r, QString* refusal,
                                   const QString& exceptTicket, const QString& exceptLine) {
    // A pair without the key is skipped; refusals below end the search at once, even if the other
    // pair holds the key.
    for (const Tables& t : kWhere) {
        Statement head = db.prepare(QStringLiteral("SELECT SELL_ID, SELL_RECORD_ID, SELL_TYPE, STATUS, CLIENT_ID, SELL_DATE, "
                                                   "SELL_TOTAL_REAL_MONEY FROM %1 WHERE %2 = :K")
                                        .arg(QLatin1String(t.master), QLatin1String(keyColumn)));
        head.bind(QStringLiteral("K"), key);
        if (!head.next()) continue;
        // A ticket of the return type cannot itself be returned against.
        if (head.value(2).toString() == QStringLiteral("客户退货")) {
            if (refusal) *refusal = QStringLiteral("退货单据不能再退货");
            return std::nullopt;
        }
        // Only the working pair is checked for the unsettled status; archive rows pass without it.
        if (t.working && head.value(3).toString() == QStringLiteral("未结帐")) {
            if (refusal) *refusal = QStringLiteral("该单据还没有结帐,不能退货");
            return std::nullopt;
        }
        OriginalTicket o;
        o.sellId = head.value(0).toString();
        o.recordId = head.value(1).toString();
        o.memberId = head.value(4).toString();
        o.sellDate = head.value(5).toString();
        const double ticketReal = Num(head.value(6));
        // Sorting by length and then by id puts "10" after "9". The archive detail table gets an
        // empty literal in place of ENDPRODUCT_RECORD_ID.
        Statement lines = db.prepare(QStringLiteral("SELECT DETAIL_RECORD_ID, %1, ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, "
                                                    "ENDPRODUCT_TYPE_ID, SELL_NUMBER, SELL_REAL_MONEY, SELL_COST_PRICE FROM %2 "
                                                    "WHERE SELL_RECORD_ID = :R ORDER BY LENGTH(DETAIL_RECORD_ID), DETAIL_RECORD_ID")
                                         .arg(t.working ? QStringLiteral("ENDPRODUCT_RECORD_ID") : QStringLiteral("''"),
                                              QLatin1String(t.detail)));
        lines.bind(QStringLiteral("R"), o.recordId);
        QList<double> real;
        while (lines.next()) {
            OriginalLine l;
            l.detailId = lines.value(0).toString();
            l.goodsRecordId = lines.value(1).toString();
            l.code = lines.value(2).toString();
            l.name = lines.value(3).toString();
            l.unit = lines.value(4).toString();
            l.typeId = lines.value(5).toString();
            l.sold = Num(lines.value(6));
            l.costPrice = Num(lines.value(8));
            real << Num(lines.value(7));
            o.lines << l;
        }
        // A discount on the whole ticket (the amount due lowered at payment) is shared
        // by its lines; a settled ticket carries it on its lines already.
        double sum = 0;
        for (double v : real) sum += v;
        // E.g. lines of 60 and 40 sum to 100 and the ticket's real total is 90, so share = 0.9. A
        // total above the sum is capped at 1, and a sum of zero or less gives 1.
        const double share = sum > 0 ? qMin(1.0, ticketReal / sum) : 1.0;
        const QHash<QString, double> back = Returned(db, o.recordId, exceptTicket, exceptLine);
        for (int i = 0; i < o.lines.size(); ++i) {
            OriginalLine& l = o.lines[i];
            // For the 60 line of 3 units: 60 / 3 × 0.9 = 18, rounded with the caller's decimals
            // and mode. A line with zero sold gets price 0.
            l.price = l.sold != 0 ? ParseMoney(RoundText(r.decimals, r.mode, real[i] / l.sold * share)) : 0;
            // A line that no return names is absent from the map and reads as 0.
            l.returned = Qty(back.value(l.detailId));
        }
        return o;
    }
    // Reached only when neither pair holds the key.
    if (refusal) *refusal = QStringLiteral("没有找到单据编号是%1的销售单据").arg(key);
    return std::nullopt;
}

}  // namespace

// E.g. 1 sold and 0.3 returned as float sums gives 0.7 exactly at four decimals. Over-returns
// clamp to 0.
double OriginalLine::returnable() const { return qMax(0.0, Qty(sold - returned)); }

std::optional<OriginalTicket> FindOriginalTicket(const QString& sellId, const Rounding& r, QString* refusal) {
    // Surrounding spaces from typing or scanning are dropped before the lookup and the blank
    // check.
    const QString id = sellId.trimmed();
    if (id.isEmpty()) {
        if (refusal) *refusal = QStringLiteral("必须输入原单据编号");
        return std::nullopt;
    }
    std::optional<OriginalTicket> o = Load(Database::main(), "SELL_ID", id, r, refusal, {}, {});
    if (!o) return o;
    bool any = false;
    // The sale is refused as a whole only when every line has nothing left.
    for (const OriginalLine& l : o->lines) any = any || l.returnable() > 0;
    if (!any) {
        if (refusal) *refusal = QStringLiteral("该单据的商品已经全部退货");
        return std::nullopt;
    }
    return o;
}

// Unlike FindOriginalTicket, this returns a fully returned line too, and gives no refusal text.
std::optional<OriginalLine> FindOriginalLine(const QString& originalRecordId, const QString& detailId, const Rounding& r,
                                             const QString& exceptTicket, const QString& exceptLine) {
    const std::optional<OriginalTicket> o =
        Load(Database::main(), "SELL_RECORD_ID", originalRecordId, r, nullptr, exceptTicket, exceptLine);
    if (!o) return std::nullopt;
    for (const OriginalLine& l : o->lines)
        if (l.detailId == detailId) return l;
    return std::nullopt;
}

// Both sides are rounded to four places, so returning exactly what is left passes.
QString ReturnQuantityRefusal(const OriginalLine& line, double number, int) {
    if (number <= 0) return QStringLiteral("退货数量必须大于零");
    if (Qty(number) > line.returnable()) return QStringLiteral("退货数量不能大于原单可退数量%1").arg(NumberText(line.returnable()));
    return {};
}

// E.g. line price 18 with 2 decimals: 18.004 rounds to 18.00 and passes, while 18.01 is refused.
QString ReturnPriceRefusal(const OriginalLine& line, double price, int decimals) {
    if (ParseMoney(RoundText(decimals, QStringLiteral("四舍五入"), price)) > line.price)
        return QStringLiteral("退货单价不能大于原单实售单价%1").arg(Fixed(decimals, line.price));
    return {};
}

}  // namespace kv
