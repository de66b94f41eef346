/*
 * Fills a shop's tables with generated data for tests. A category tree and goods come from a
 * seeded generator; FillYearShop then adds a fixed set of members and, day by day, tickets with
 * their lines and cash tenders, plus one settlement row and per-goods settlement rows built from
 * the same running sums. Every write goes through RowBatch, which binds many rows into one
 * multi-row INSERT, inside one transaction per fill. Because the generator is seeded from the
 * size, the same size and starting shop give the same rows.
 */
#include "YearShop.h"

#include "data/Database.h"
#include "data/GbkText.h"

#include <QStringList>
#include <QTime>
#include <QVariant>
#include <QVector>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <vector>

using namespace kv;

namespace kvtest {

namespace {

// Rows of one table written through one bound statement of many rows; what is left at
// the end goes one row at a time.
class RowBatch {
public:
    // Prepares the rows-row INSERT once, so each full batch only rebinds and executes it.
    RowBatch(Database& db, const QString& table, const QStringList& columns, int rows = 100)
        : db_(db), table_(table), columns_(columns), rows_(rows) {
        many_ = std::make_unique<Statement>(db_.prepare(text(rows_), false));
    }
    // Rows still pending when the batch goes are not written (the transaction is failing).
    ~RowBatch() = default;
    // Copying is deleted because the batch holds a reference to the database and sole ownership of
    // its prepared statement.
    RowBatch(const RowBatch&) = delete;
    RowBatch& operator=(const RowBatch&) = delete;

    // Values are kept flat, row after row. When exactly rows_ rows are pending they go through the
    // many-row statement: with 6 columns and 100 rows it runs at the 600th value.
    void add(const QVector<QVariant>& row) {
        Q_ASSERT(row.size() == columns_.size());
        pending_ += row;
        if (pending_.size() == columns_.size() * rows_) {
            run(*many_, pending_);
            pending_.clear();
        }
    }
    // The remainder, fewer than rows_ rows, is written one row per execute with a one-row
    // statement prepared here, so the full-size statement is never bound with too few values. Must
    // run before the transaction commits, since the destructor drops whatever is left.
    void flush() {
        if (pending_.isEmpty()) return;
        Statement one = db_.prepare(text(1), false);
        const int width = int(columns_.size());
        for (int at = 0; at < pending_.size(); at += width) run(one, pending_.mid(at, width));
        pending_.clear();
    }

private:
    // Builds the statement text: columns a,b with rows 2 give INSERT INTO T (a,b) VALUES
    // (?,?),(?,?). Values enter only through placeholders.
    QString text(int rows) const {
        QStringList groups;
        const QString marks = QStringList(columns_.size(), QStringLiteral("?")).join(QLatin1Char(','));
        for (int r = 0; r < rows; ++r) groups << QLatin1Char('(') + marks + QLatin1Char(')');
        return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table_, columns_.join(QLatin1Char(',')), groups.join(QLatin1Char(',')));
    }
    // Placeholders are numbered from 1; reset lets the same statement be bound and run again.
    static void run(Statement& st, const QVector<QVariant>& values) {
        for (int i = 0; i < values.size(); ++i) st.bind(i + 1, values[i]);
        st.execute();
        st.reset();
    }
    Database& db_;
    QString table_;
    QStringList columns_;
    int rows_;
    std::unique_ptr<Statement> many_;
    QVector<QVariant> pending_;
};

// Rounds to cents, e.g. 1.236 becomes 123.6, then 124, then 1.24.
double Round2(double v) { return std::round(v * 100.0) / 100.0; }

struct Goods {
    QString id, name, unit, type;
    double cost = 0, price = 0;
};

struct Generator {
    std::mt19937 rnd;
    explicit Generator(std::uint32_t seed) : rnd(seed) {}
    // below(n) is the draw modulo n, in 0..n-1, and needs n positive. oneIn(n) is true with chance
    // 1/n; for n ≤ 0 it is false without drawing, leaving the sequence untouched.
    int below(int n) { return int(rnd() % std::uint32_t(n)); }
    bool oneIn(int n) { return n > 0 && below(n) == 0; }
};

// These lists are indexed by below(20), below(20), below(10) and below(7) in fillGoods, so their
// sizes must stay 20, 20, 10 and 7.
const char* const kBrands[] = {"康师傅", "统一", "蒙牛", "伊利", "旺旺", "农夫山泉", "娃哈哈", "海天", "金龙鱼", "心相印",
                               "达利园", "雀巢", "光明", "百事", "可口可乐", "立白", "六神", "洽洽", "三只松鼠", "白象"};
const char* const kProducts[] = {"红烧牛肉面", "绿茶", "纯牛奶", "酸奶", "雪饼", "矿泉水", "八宝粥", "酱油", "调和油", "抽纸",
                                 "蛋黄派", "咖啡", "鲜牛奶", "可乐", "雪碧", "洗衣液", "花露水", "瓜子", "坚果", "方便面"};
const char* const kSpecs[] = {"500ml", "1.5L", "250g", "105g", "12包", "330ml*6", "1kg", "5L", "400g", "散装"};
const char* const kUnits[] = {"个", "瓶", "包", "袋", "盒", "箱", "公斤"};

// Writes a three-level tree: about one top category per hundred, nine middle ones per top, and the
// rest as leaves. It returns the ids goods may be filed under, from the deepest level that has
// any. For 1000 categories that is 10 tops, 90 middles and 900 leaves; for 5 it is 1 top, 4
// middles and no leaves, so the middles are returned.
std::vector<QString> fillCategories(Database& db, const YearShopSize& size, YearShopFigures& out) {
    RowBatch rows(db, QStringLiteral("BOM_ENDPRODUCT_TYPE_TABLE"),
                  {"ENDPRODUCT_TYPE_ID", "ENDPRODUCT_TYPE_NAME", "PRIOR_ID", "ORDER_ID", "CREATE_NAME", "CREATE_DATE"});
    // At least one category is written even when the size asks for none, so the returned list is
    // never empty.
    const int total = std::max(1, size.categories);
    const int tops = std::max(1, total / 100);
    const int mids = std::min(total - tops, tops * 9);
    const int leaves = total - tops - mids;
    // Categories are dated 30 days before the first sale day.
    const QString day = size.first.addDays(-30).toString(Qt::ISODate);
    int named = 0;
    // Names are numbered in writing order across all three levels.
    const auto add = [&](const QString& id, const QString& prior, int order) {
        rows.add({id, QStringLiteral("类别%1").arg(++named), prior, order, QStringLiteral("店长"), day});
    };
    std::vector<QString> topIds, midIds, leafIds;
    for (int t = 0; t < tops; ++t) {
        topIds.push_back(QStringLiteral("K%1").arg(t, 3, 10, QLatin1Char('0')));
        add(topIds.back(), QStringLiteral("G001"), t + 1);
    }
    // The first tops entries count each top's children and the rest count each middle's, giving
    // every child its order number under its parent.
    std::vector<int> children(size_t(tops + mids), 0);
    for (int m = 0; m < mids; ++m) {
        // Middles go round-robin over the tops: with 10 tops, m=12 becomes K002M01.
        const int top = m % tops;
        midIds.push_back(topIds[size_t(top)] + QStringLiteral("M%1").arg(m / tops, 2, 10, QLatin1Char('0')));
        add(midIds.back(), topIds[size_t(top)], ++children[size_t(top)]);
    }
    for (int l = 0; l < leaves; ++l) {
        // Leaves go round-robin over the middles in the same way; leaves is 0 whenever mids is 0,
        // so the modulo never sees zero.
        const int mid = l % mids;
        leafIds.push_back(midIds[size_t(mid)] + QStringLiteral("L%1").arg(l / mids, 3, 10, QLatin1Char('0')));
        add(leafIds.back(), midIds[size_t(mid)], ++children[size_t(tops + mid)]);
    }
    rows.flush();
    out.categories = total;
    if (!leafIds.empty()) return leafIds;
    return midIds.empty() ? topIds : midIds;
}

std::vector<Goods> fillGoods(Database& db, const YearShopSize& size, Generator& g, const std::vector<QString>& homes,
                             YearShopFigures& out) {
    RowBatch rows(db, QStringLiteral("BOM_ENDPRODUCT_TABLE"),
                  {"ENDPRODUCT_RECORD_ID", "ENDPRODUCT_ID", "ENDPRODUCT_TYPE_ID", "ENDPRODUCT_NAME", "ENDPRODUCT_UNIT",
                   "ENDPRODUCT_NUMBER", "ENDPRODUCT_MIN_NUMBER", "ENDPRODUCT_MAX_NUMBER", "COST_PRICE", "SELL_PRICE",
                   "CLIENT_SELL_PRICE", "CREATE_NAME", "CREATE_DATE"});
    std::vector<Goods> goods;
    goods.reserve(size_t(size.goods));
    const QString day = size.first.addDays(-30).toString(Qt::ISODate);
    for (int i = 0; i < size.goods; ++i) {
        Goods x;
        // Codes are the prefix 69 and the index padded to 11 digits, so index 42 gives
        // 6900000000042 and codes sort in index order.
        x.id = QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
        x.name = QString::fromUtf8(kBrands[g.below(20)]) + QString::fromUtf8(kProducts[g.below(20)]) + QLatin1Char(' ') +
                 QString::fromUtf8(kSpecs[g.below(10)]) + QStringLiteral(" %1号").arg(i);
        // Now and then a long name, as imported catalogues have them.
        if (g.oneIn(25)) x.name = QStringLiteral("特价组合装") + x.name + QStringLiteral("赠品装");
        x.name = GbkLeft(x.name, 50);  // the name column's width: six-digit numbers make some longer
        x.unit = QString::fromUtf8(kUnits[g.below(7)]);
        // Goods are spread over the home categories in turn.
        x.type = homes[size_t(i) % homes.size()];
        // A moving average cost carries four decimals.
        x.cost = 0.5 + g.below(800000) / 10000.0;
        // Price is cost marked up by 10% to 59% and rounded to cents: cost 10.1234 at 1.25 gives
        // 12.65.
        x.price = Round2(x.cost * (1.1 + g.below(50) / 100.0));
        // About one goods in twenty starts with stock between 0 and -4, the rest with 0 to 299.
        const double stock = g.oneIn(20) ? -double(g.below(5)) : double(g.below(300));
        // A braced list evaluates left to right, so the two oneIn draws for minimum and maximum
        // stock happen in a fixed order and stay reproducible. Most goods leave those columns
        // NULL, and the client price is 95% of the sell price.
        rows.add({QStringLiteral("C%1").arg(i, 12, 10, QLatin1Char('0')), x.id, x.type, x.name, x.unit, stock,
                  g.oneIn(3) ? QVariant(10.0) : QVariant(), g.oneIn(4) ? QVariant(250.0) : QVariant(), x.cost, x.price,
                  Round2(x.price * 0.95), QStringLiteral("店长"), day});
        goods.push_back(x);
    }
    rows.flush();
    out.goods = size.goods;
    return goods;
}

// One goods row of a settlement: the day's lines of one goods summed.
struct DaySums {
    // Amounts accumulate unrounded over the day and are rounded only when the goods settlement row
    // is written.
    double sellCost = 0, sellMoney = 0, sellNumber = 0, sellKickback = 0, sellReal = 0;
    double returnCost = 0, returnNumber = 0, returnMoney = 0, returnKickback = 0, returnReal = 0;
};

}  // namespace

// Writes only categories and goods. With the same seed the generator draws as FillYearShop does,
// so the goods match what it would make for the same size.
YearShopFigures FillCatalogue(Database& db, const YearShopSize& size) {
    YearShopFigures out;
    Generator g(size.seed);
    Transaction tx(db);
    fillGoods(db, size, g, fillCategories(db, size, out), out);
    tx.commit();
    return out;
}

// The goods a shop already has, in code order.
static std::vector<Goods> storedGoods(Database& db, YearShopFigures& out) {
    std::vector<Goods> goods;
    // Ordering by code keeps each goods' index stable between runs, which the stride walk in
    // FillYearShop relies on.
    Statement st = db.prepare(QStringLiteral("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,COST_PRICE,"
                                             "SELL_PRICE FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    while (st.next())
        goods.push_back({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString(),
                         st.value(4).toDouble(), st.value(5).toDouble()});
    out.goods = int(goods.size());
    Statement types = db.prepare(QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"));
    // An empty count result gives 0 categories.
    out.categories = types.next() ? types.value(0).toInt() : 0;
    return goods;
}

// With size.goods at 0 the shop's existing goods are used, and no categories or goods are written.
YearShopFigures FillYearShop(Database& db, const YearShopSize& size) {
    YearShopFigures out;
    Generator g(size.seed);
    Transaction tx(db);
    const std::vector<Goods> goods =
        size.goods > 0 ? fillGoods(db, size, g, fillCategories(db, size, out), out) : storedGoods(db, out);
    {
        // Exactly 300 members, M00000 to M00299, with zero totals; tickets below pick members with
        // below(300), so the two counts must agree.
        RowBatch members(db, QStringLiteral("KV_CLIENT_TABLE"), {"CLIENT_ID", "CLIENT_NAME", "STATUS", "SUM_INTEGRAL", "SUM_USE_MONEY"});
        for (int m = 0; m < 300; ++m) members.add({QStringLiteral("M%1").arg(m, 5, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(m),
                                                   QStringLiteral("卡有效"), 0.0, 0.0});
        members.flush();
    }
    // Each table has its own batch size; all five batches are flushed only after the last day.
    RowBatch tickets(db, QStringLiteral("KV_POS_MASTER_TABLE"),
                     {"SELL_ID", "SELL_RECORD_ID", "SELL_TYPE", "SUM_RECORD_ID", "SELL_DATE", "SELL_TIME", "SELL_COST_MONEY",
                      "SELL_TOTAL_MONEY", "SELL_KICKBACK_PERCENT", "SELL_KICKBACK_MONEY", "SELL_TOTAL_REAL_MONEY",
                      "SELL_TOTAL_OWE_MONEY", "RETURN_COST_MONEY", "RETURN_TOTAL_MONEY", "RETURN_KICKBACK_PERCENT",
                      "RETURN_KICKBACK_MONEY", "RETURN_TOTAL_REAL_MONEY", "RETURN_TOTAL_OWE_MONEY", "CLIENT_ID", "CLIENT_NAME",
                      "SELL_INTEGRAL", "STATUS", "SUM_NAME", "SUM_DATE", "CREATE_NAME", "CREATE_DATE", "TILL_ID"},
                     40);
    RowBatch lines(db, QStringLiteral("KV_POS_DETAIL_TABLE"),
                   {"DETAIL_RECORD_ID", "SELL_RECORD_ID", "ENDPRODUCT_ID", "ENDPRODUCT_TYPE_ID", "ENDPRODUCT_NAME",
                    "ENDPRODUCT_UNIT", "SELL_COST_PRICE", "SELL_NUMBER", "SELL_PRICE", "SELL_MONEY", "SELL_KICKBACK_MONEY",
                    "SELL_KICKBACK_PERCENT", "SELL_REAL_MONEY", "RETURN_COST_PRICE", "RETURN_NUMBER", "RETURN_PRICE",
                    "RETURN_MONEY", "RETURN_KICKBACK_MONEY", "RETURN_KICKBACK_PERCENT", "RETURN_REAL_MONEY", "CREATE_NAME",
                    "CREATE_DATE", "SELL_DATE"},
                   50);
    RowBatch tenders(db, QStringLiteral("KV_POS_TENDER_TABLE"),
                     {"SELL_RECORD_ID", "TENDER_LINE", "TENDER_ID", "TENDER_NAME", "CASH_TENDER", "TENDERED_MONEY", "TENDER_MONEY",
                      "CREATE_NAME", "CREATE_DATE", "SUM_RECORD_ID"});
    RowBatch settlements(db, QStringLiteral("KV_SUM_POS_MASTER_TABLE"),
                         {"SUM_RECORD_ID", "SELL_SUM_MONEY", "SELL_SUM_KICKBACK_MONEY", "SELL_SUM_REAL_MONEY", "SELL_SUM_OWE_MONEY",
                          "SELL_SUM_COST_MONEY", "RETURN_SUM_MONEY", "RETURN_SUM_KICKBACK_MONEY", "RETURN_SUM_REAL_MONEY",
                          "RETURN_SUM_OWE_MONEY", "RETURN_SUM_COST_MONEY", "SELL_TOTAL_CASH_MONEY", "SELL_SUM_INTEGRAL", "SUM_NAME",
                          "SUM_DATE"},
                         10);
    RowBatch goodsRows(db, QStringLiteral("KV_SUM_POS_DETAIL_TABLE"),
                       {"DETAIL_RECORD_ID", "SUM_RECORD_ID", "ENDPRODUCT_ID", "ENDPRODUCT_NAME", "ENDPRODUCT_UNIT",
                        "ENDPRODUCT_TYPE_ID", "SELL_COST_MONEY", "SELL_MONEY", "SELL_NUMBER", "SELL_KICKBACK_MONEY",
                        "SELL_REAL_MONEY", "RETURN_COST_MONEY", "RETURN_NUMBER", "RETURN_MONEY", "RETURN_KICKBACK_MONEY",
                        "RETURN_REAL_MONEY", "CREATE_NAME", "CREATE_DATE"},
                       50);
    // The first lines name each goods once (a stride coprime to the count), the rest at random.
    const int n = int(goods.size());
    // stride grows until it shares no factor with the goods count, so (lineNo*stride) % n visits
    // every index once over the first n lines. With n = 7919, stride becomes 7920.
    int stride = 7919;
    while (n > 0 && std::gcd(stride, n) != 1) ++stride;
    long long lineNo = 0;
    int ticketNo = 0;
    const QString cashier = QStringLiteral("收银员");
    for (int d = 0; d < size.days; ++d) {
        const QDate day = size.first.addDays(d);
        const QString dayText = day.toString(Qt::ISODate);
        // One settlement a day, J followed by the date, which every ticket and tender of that day
        // names.
        const QString settlement = QStringLiteral("J") + day.toString(QStringLiteral("yyyyMMdd"));
        // std::map keeps goods rows in index order, so their row numbers follow goods order.
        std::map<int, DaySums> byGoods;
        double sum[11] = {};  // the settlement row's amounts in the column order above
        for (int t = 0; t < size.ticketsPerDay; ++t, ++ticketNo) {
            // ticketNo runs across days, so every returnEvery-th ticket overall is a return: with
            // returnEvery 20, tickets 19, 39 and so on; 0 turns returns off.
            const bool isReturn = size.returnEvery > 0 && ticketNo % size.returnEvery == size.returnEvery - 1;
            // Record ids restart each day: S, the date as yyMMdd, and the ticket number padded to
            // five digits.
            const QString record = QStringLiteral("S%1%2").arg(day.toString(QStringLiteral("yyMMdd"))).arg(t, 5, 10, QLatin1Char('0'));
            double money = 0, kickback = 0, real = 0, cost = 0;
            for (int l = 0; l < size.linesPerTicket; ++l, ++lineNo) {
                // The first n lines follow the stride walk and later ones draw at random.
                const int gi = n == 0 ? 0 : lineNo < n ? int((lineNo * stride) % n) : g.below(n);
                const Goods& x = goods[size_t(gi)];
                // One line in 15 weighs 0.125 to 2.524 units; the others count 1 to 3.
                const double number = g.oneIn(15) ? (125 + g.below(2400)) / 1000.0 : double(1 + g.below(3));
                const double lineMoney = Round2(x.price * number);
                // One line in 8 gets 5% off, rounded to cents: 12.34 gives 0.62 off and 11.72
                // real.
                const double off = g.oneIn(8) ? Round2(lineMoney * 0.05) : 0.0;
                const double lineReal = Round2(lineMoney - off);
                money += lineMoney;
                kickback += off;
                real += lineReal;
                // Cost is never rounded per line; it reaches the ticket and the sums unrounded.
                cost += x.cost * number;
                DaySums& s = byGoods[gi];
                const QVariant zero(0.0);
                if (isReturn) {
                    s.returnCost += x.cost * number;
                    s.returnNumber += number;
                    s.returnMoney += lineMoney;
                    s.returnKickback += off;
                    s.returnReal += lineReal;
                    // A return line leaves the sell columns at zero and fills the return ones; 5.0
                    // is the discount percent when there is one.
                    lines.add({QString::number(l + 1), record, x.id, x.type, x.name, x.unit, zero, zero, zero, zero, zero, zero,
                               zero, x.cost, number, x.price, lineMoney, off, off > 0 ? 5.0 : 0.0, lineReal, cashier, dayText, dayText});
                } else {
                    s.sellCost += x.cost * number;
                    s.sellNumber += number;
                    s.sellMoney += lineMoney;
                    s.sellKickback += off;
                    s.sellReal += lineReal;
                    lines.add({QString::number(l + 1), record, x.id, x.type, x.name, x.unit, x.cost, number, x.price, lineMoney,
                               off, off > 0 ? 5.0 : 0.0, lineReal, zero, zero, zero, zero, zero, zero, zero, cashier, dayText, dayText});
                }
            }
            // Ticket totals are rounded only after summing the already rounded line amounts.
            money = Round2(money);
            kickback = Round2(kickback);
            real = Round2(real);
            // One sale in 100 is on credit, with its whole real amount owed and no cash taken;
            // returns never are.
            const bool credit = !isReturn && g.oneIn(100);
            const QString member = g.oneIn(3) ? QStringLiteral("M%1").arg(g.below(300), 5, 10, QLatin1Char('0')) : QString();
            // Tickets spread evenly over 13 hours from 08:00: with 100 a day, ticket 50 is at
            // 14:30.
            const QTime at = QTime(8, 0).addSecs(t * 13 * 3600 / std::max(1, size.ticketsPerDay));
            const QVariant zero(0.0);
            const double owe = credit ? real : 0.0;
            if (isReturn) {
                // SELL_ID is the date as yyyyMMdd and the one-based ticket number in four digits.
                // A return carries its amounts in the return columns only.
                tickets.add({QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(t + 1, 4, 10, QLatin1Char('0')),
                             record, QStringLiteral("客户退货"), settlement, dayText, at.toString(QStringLiteral("HH:mm:ss")),
                             zero, zero, zero, zero, zero, zero, cost, money, 100.0, kickback, real, zero, member, QString(), zero,
                             QStringLiteral("已结帐"), QStringLiteral("店长"), dayText, cashier, dayText, QStringLiteral("1")});
                // sum follows the settlement columns after SUM_RECORD_ID: 0 to 4 are sell money,
                // kickback, real, owe and cost, 5 to 9 the return ones, and 10 the cash total,
                // which a return lowers by its real amount.
                sum[5] += money;
                sum[6] += kickback;
                sum[7] += real;
                sum[9] += cost;
                sum[10] -= real;
            } else {
                // A member sale earns its real amount rounded down as points, so 45.80 gives 45; a
                // credit sale also names the credit client.
                tickets.add({QStringLiteral("%1%2").arg(day.toString(QStringLiteral("yyyyMMdd"))).arg(t + 1, 4, 10, QLatin1Char('0')),
                             record, QStringLiteral("商品销售"), settlement, dayText, at.toString(QStringLiteral("HH:mm:ss")),
                             cost, money, 100.0, kickback, real, owe, zero, zero, zero, zero, zero, zero, member,
                             credit ? QStringLiteral("赊帐客户") : QString(), member.isEmpty() ? zero : QVariant(std::floor(real)),
                             credit ? QStringLiteral("赊帐") : QStringLiteral("已结帐"), QStringLiteral("店长"), dayText, cashier, dayText,
                             QStringLiteral("1")});
                sum[0] += money;
                sum[1] += kickback;
                sum[2] += real;
                sum[3] += owe;
                sum[4] += cost;
                // Cash counts only what was paid now: real less owed.
                sum[10] += real - owe;
            }
            // Each ticket gets one cash tender of the same amount it added to the cash total:
            // negative for a return and zero for a credit sale.
            tenders.add({record, 1, QStringLiteral("01"), QStringLiteral("现金"), QStringLiteral("是"), isReturn ? -real : real - owe,
                         isReturn ? -real : real - owe, cashier, dayText, settlement});
            ++out.tickets;
            out.lines += size.linesPerTicket;
        }
        // The day's settlement row; returned owed money and points are written as 0.
        settlements.add({settlement, Round2(sum[0]), Round2(sum[1]), Round2(sum[2]), Round2(sum[3]), Round2(sum[4]), Round2(sum[5]),
                         Round2(sum[6]), Round2(sum[7]), 0.0, Round2(sum[9]), Round2(sum[10]), 0.0, QStringLiteral("店长"), dayText});
        int row = 0;
        for (const auto& [gi, s] : byGoods) {
            const Goods& x = goods[size_t(gi)];
            // Goods rows are numbered per day from 000001; quantities stay unrounded while money
            // is rounded to cents.
            goodsRows.add({QStringLiteral("%1").arg(++row, 6, 10, QLatin1Char('0')), settlement, x.id, x.name, x.unit, x.type,
                           Round2(s.sellCost), Round2(s.sellMoney), s.sellNumber, Round2(s.sellKickback), Round2(s.sellReal),
                           Round2(s.returnCost), s.returnNumber, Round2(s.returnMoney), Round2(s.returnKickback),
                           Round2(s.returnReal), QStringLiteral("店长"), dayText});
            ++out.settlementRows;
        }
        out.last = day;
    }
    // The remainders of all five batches must be written before the commit, since a batch dropped
    // without flush loses its pending rows.
    tickets.flush();
    lines.flush();
    tenders.flush();
    settlements.flush();
    goodsRows.flush();
    tx.commit();
    return out;
}

}  // namespace kvtest
