/*
 * Works out which goods to reorder, and turns one provider's part of that list into a draft
 * stock-in document. SuggestOrders reads three result sets in turn: net sales per goods over the
 * sales window, the latest stock-in of each goods, and the goods table with stock and limits. The
 * three are matched on the pair of goods id and name. Each kept line takes its quantity from
 * SuggestedQuantity, and its provider and price from the last purchase. MakeDraftStockIn writes
 * one master row and one detail row per line inside a single transaction, then recomputes the
 * document's totals before committing.
 */
#include "purchasing/OrderSuggestLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Numbering.h"
#include "data/SqlText.h"
#include "platform/Settings.h"
#include "purchasing/StockBillLogic.h"
#include "purchasing/StockVerifyLogic.h"
#include "goods/GoodsSales.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace kv {

namespace {
Database& db() { return Database::main(); }
// Reads a numeric column and takes SQL NULL as zero, so goods without limits or sales compare and
// add as 0.
double num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Joins goods id and name with a NUL character between them, so id "AB" with name "C" and id "A"
// with name "BC" give different keys; the sales, purchase and goods loops all look up by this key.
QString key(const QString& id, const QString& name) { return id + QChar(0) + name; }

// An empty record marks an entry that has not yet seen a purchase row; a default entry also stands
// for goods never bought, giving an empty provider and a price of 0.
struct LastPurchase {
    QString providerId, providerName, date, record;
    double price = 0;
};
}  // namespace

int OrderDays() {
    const QString v = ReadIntSetting(QString::fromLatin1(kOrderDaysSetting));
    // toInt yields 0 for text that is not a number, so a missing, unreadable, zero or negative
    // setting falls back to the default.
    const int n = v.toInt();
    return n > 0 ? n : kDefaultOrderDays;
}

void SaveOrderDays(int days) { WriteSetting(QString::fromLatin1(kOrderDaysSetting), QString::number(days)); }

// Example without an upper limit: stock 3, lower 10, daily 2 and 7 days give a target of max(10,
// 14) = 14, so 11 to order; a shortfall of 10.3 becomes 11. With an upper limit of 20 the target
// is 20 whatever the sales.
double SuggestedQuantity(double stock, double lower, double upper, double daily, int days) {
    const double target = upper > 0 ? upper : std::max(lower, daily * days);
    const double q = target - stock;
    // A quantity within float noise of a whole unit is that unit.
    return q > 1e-9 ? std::ceil(q - 1e-9) : 0;
}

QVector<OrderLine> SuggestOrders(const QDate& day, int days) {
    // Sales of the 28 whole days before the day: kept lines by their own date.
    const QDate from = day.addDays(-kSalesDays), to = day.addDays(-1);
    QHash<QString, double> sold;
    {
        Statement st = db().prepare(QStringLiteral("SELECT A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME, SUM(A.SELL_NUMBER), SUM(A.RETURN_NUMBER) FROM "
                                                   "KV_POS_DETAIL_TABLE A WHERE ") +
                                    SettledLinesInRange(QStringLiteral("A."), from, to) +
                                    QStringLiteral(" GROUP BY A.ENDPRODUCT_ID, A.ENDPRODUCT_NAME"));
        while (st.next()) sold.insert(key(st.value(0).toString(), st.value(1).toString()), num(st.value(2)) - num(st.value(3)));
    }
    // The provider and price of each goods' latest stock-in.
    QHash<QString, LastPurchase> last;
    {
        Statement st = db().prepare(
            QStringLiteral("SELECT D.ENDPRODUCT_ID, D.ENDPRODUCT_NAME, M.PROVIDER_ID, M.PROVIDER_NAME, M.BILL_DATE, M.BILL_RECORD_ID, "
                           "D.STOCK_PRICE FROM KV_STOCK_DETAIL_TABLE D, KV_STOCK_MASTER_TABLE M WHERE D.BILL_RECORD_ID = M.BILL_RECORD_ID "
                           "AND M.BILL_TYPE = ") +
            Quoted(QString::fromUtf8(kStockIntoBillType)));
        // Rows come in no set order, so each is compared with the best kept so far: the later bill
        // date wins, compared as text, and on equal dates the greater record id wins.
        while (st.next()) {
            LastPurchase p{st.value(2).toString(), st.value(3).toString(), st.value(4).toString(), st.value(5).toString(),
                           num(st.value(6))};
            // operator[] inserts a default entry the first time a goods is seen, and its empty
            // record lets the first row win.
            LastPurchase& known = last[key(st.value(0).toString(), st.value(1).toString())];
            if (known.record.isEmpty() || std::tie(p.date, p.record) > std::tie(known.date, known.record)) known = p;
        }
    }
    QVector<OrderLine> lines;
    Statement goods = db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_UNIT, ENDPRODUCT_TYPE_ID, ENDPRODUCT_NUMBER, "
                                                  "ENDPRODUCT_MIN_NUMBER, ENDPRODUCT_MAX_NUMBER FROM BOM_ENDPRODUCT_TABLE"));
    while (goods.next()) {
        OrderLine l;
        l.goodsId = goods.value(0).toString();
        l.goodsName = goods.value(1).toString();
        l.unit = goods.value(2).toString();
        l.typeId = goods.value(3).toString();
        l.stock = num(goods.value(4));
        l.lowerLimit = num(goods.value(5));
        l.upperLimit = num(goods.value(6));
        const QString k = key(l.goodsId, l.goodsName);
        // Net sales over the window divided by 28, e.g. 56 sold gives 2 a day; goods absent from
        // the sales hash get 0.
        l.dailySales = std::max(0.0, sold.value(k)) / kSalesDays;
        l.belowLimit = l.lowerLimit > 0 && l.stock < l.lowerLimit;
        // With 2 a day and 7 days, stock below 14 runs out; goods without sales never run out and
        // are listed only when they fall below a positive lower limit.
        const bool runsOut = l.dailySales > 0 && l.stock < l.dailySales * days;
        if (!l.belowLimit && !runsOut) continue;
        l.quantity = SuggestedQuantity(l.stock, l.lowerLimit, l.upperLimit, l.dailySales, days);
        // An upper limit at or below the stock leaves nothing to order even for goods that
        // qualify, e.g. upper 5 with stock 6, so such lines are dropped.
        if (l.quantity <= 0) continue;
        const LastPurchase p = last.value(k);
        l.providerId = p.providerId;
        l.providerName = p.providerName;
        l.price = p.price;
        lines << l;
    }
    // Lines without a known provider have an empty id and name, so they sort first; the goods of
    // one provider end up next to each other.
    std::sort(lines.begin(), lines.end(), [](const OrderLine& a, const OrderLine& b) {
        return std::tie(a.providerId, a.providerName, a.goodsId, a.goodsName) < std::tie(b.providerId, b.providerName, b.goodsId, b.goodsName);
    });
    return lines;
}

QString MakeDraftStockIn(const QString& providerId, const QString& providerName, const QVector<OrderLine>& lines, const QString& user,
                         const QDate& date) {
    const StockColumns& c = StockColumnsOf(StockBillKind::Into);
    // An exception thrown anywhere below is raised before tx.commit(), so the transaction is never
    // committed on failure.
    Transaction tx(db());
    // The scope the document window's generator keeps: a draft and a document typed in the
    // same second never share a record id (and so their lines and payments).
    const QString record = TimeStampId(c.prefix, QDateTime::currentDateTime(), QStringLiteral("KV_STOCK_MASTER_TABLE.BILL_RECORD_ID."));
    SerialRequest serial;
    // The document number is drawn among rows of this bill type, keyed by the six-digit year and
    // month of `date`, eleven characters wide; without a number the draft is not written.
    serial.kind = QStringLiteral("Y");
    serial.field = QStringLiteral("BILL_ID");
    serial.table = QStringLiteral("KV_STOCK_MASTER_TABLE");
    serial.width = 11;
    serial.extraCondition = QStringLiteral("BILL_TYPE = ") + Quoted(c.billType);
    serial.monthKey = date.toString(QStringLiteral("yyyyMM"));
    const auto number = NextSerialNumber(serial, db().name());
    if (!number) throw std::runtime_error("no document number");
    QString region;
    {
        // Both id and name must match; a provider that is not found leaves the region empty rather
        // than failing.
        Statement st = db().prepare(QStringLiteral("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = :I AND "
                                                   "PROVIDER_NAME = :N"));
        st.bind(QStringLiteral("I"), providerId);
        st.bind(QStringLiteral("N"), providerName);
        if (st.next()) region = st.value(0).toString();
    }
    const QString today = date.toString(Qt::ISODate);
    // `date` serves as both the bill date and the creation date. The status is fixed to
    // unverified, with a note naming the order suggestion as the source.
    db().execute(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE (BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,"
                                "PROVIDER_NAME,PROVIDER_REGION_ID,STATUS,NOTE,CREATE_NAME,CREATE_DATE) VALUES (:N,:R,:T,:P,:D,:PI,:PN,:RG,"
                                "'未审核','按订货建议生成',:U,:D)"),
                 {{QStringLiteral("N"), *number},
                  {QStringLiteral("R"), record},
                  {QStringLiteral("T"), c.billType},
                  {QStringLiteral("P"), c.planType},
                  {QStringLiteral("D"), today},
                  {QStringLiteral("PI"), providerId},
                  {QStringLiteral("PN"), providerName},
                  {QStringLiteral("RG"), region},
                  {QStringLiteral("U"), user}});
    const Rounding rounding = PurchaseRounding();
    // Prepared once and rebound for every line. The same price fills both the cost price and the
    // purchase price, tax is 0, and the detail money equals the line money.
    Statement line = db().prepare(QStringLiteral(
        "INSERT INTO KV_STOCK_DETAIL_TABLE (DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
        "STOCK_COST_PRICE,STOCK_NUMBER,STOCK_PRICE,STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY,CREATE_NAME,CREATE_DATE) VALUES "
        "(:L,:R,:G,:GT,:GN,:GU,:PR,:Q,:PR,:M,0,:M,:U,:D)"));
    int n = 0;
    for (const OrderLine& l : lines) {
        // Price times quantity, rounded by the purchase rounding rule, e.g. 2.35 × 11 = 25.85.
        const double money = RoundText(rounding.decimals, rounding.mode, l.price * l.quantity).toDouble();
        // Detail record ids count 1, 2, 3… within this document.
        line.bind(QStringLiteral("L"), ++n);
        line.bind(QStringLiteral("R"), record);
        line.bind(QStringLiteral("G"), l.goodsId);
        line.bind(QStringLiteral("GT"), l.typeId);
        line.bind(QStringLiteral("GN"), l.goodsName);
        line.bind(QStringLiteral("GU"), l.unit);
        line.bind(QStringLiteral("PR"), l.price);
        line.bind(QStringLiteral("Q"), l.quantity);
        line.bind(QStringLiteral("M"), money);
        line.bind(QStringLiteral("U"), user);
        line.bind(QStringLiteral("D"), today);
        line.execute();
    }
    // The master's totals are recomputed from the lines just written; a failure throws before
    // commit.
    if (!RecomputeStockBillTotals(record, rounding)) throw std::runtime_error("the document's totals cannot be written");
    tx.commit();
    return record;
}

}  // namespace kv
