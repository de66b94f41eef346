// The shop-month's events, each driven through the logic its window calls and booked in
// the ledger from what the person typed and chose, with the shop's arithmetic written
// anew here: nothing of the ledger is read from the program's tables.
#include "ShopMonthLedger.h"
#include "TestDatabase.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/Errors.h"
#include "data/GoodsLookup.h"
#include "data/Progress.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "goods/PriceChangeLogic.h"
#include "goods/StockTakeLogic.h"
#include "members/MemberLogic.h"
#include "pos/CashCount.h"
#include "pos/OriginalReturn.h"
#include "purchasing/OrderSuggestLogic.h"
#include "purchasing/StockBillLogic.h"
#include "settlement/SettlementLogic.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <cmath>

using namespace kv;

namespace kvtest {

// Each comma-separated part that is missing or blank keeps its default: "7,,30" gives seed 7, 6
// days, 30 tickets and 10 documents.
MonthPlan MonthPlan::fromEnvironment() {
    MonthPlan p;
    const QStringList parts = qEnvironmentVariable("KVSHOP_LEDGER").split(QLatin1Char(','));
    const auto at = [&](int i, int fallback) { return parts.value(i).trimmed().isEmpty() ? fallback : parts.value(i).toInt(); };
    p.seed = quint32(at(0, int(p.seed)));
    p.days = at(1, p.days);
    p.tickets = at(2, p.tickets);
    p.documents = at(3, p.documents);
    return p;
}

// Empty when no figure differed.
QString MonthResult::report() const {
    if (difference.isEmpty()) return {};
    return difference + QStringLiteral("\n    after these events:\n      ") + trail.join(QStringLiteral("\n      "));
}

MonthResult RunShopMonth(const MonthPlan& plan, const QString& folder) { return month::Run(plan, folder).run(); }

namespace month {

namespace {
const QString kManager = QStringLiteral("经理");
const QString kCashierA = QStringLiteral("张三"), kCashierAId = QStringLiteral("0001");
const QString kCashierB = QStringLiteral("李四"), kCashierBId = QStringLiteral("0002");
// Every event and check goes to the program's main database.
Database& db() { return Database::main(); }

// The catalogue: names whose characters a CJK font shares with radicals (月 日 金 大 米 龙
// 页 长 马 口 飞), the cheap and the dear (a price of seven characters on 58 mm paper).
struct CatalogueRow {
    const char* name;
    double price, memberPrice;
    const char* type;
};
// Rows from kDear on start with less stock, and the two rows at kDear and kDear + 1 are the only
// ones a ticket takes as a dear line. A memberPrice of 0 means the goods has no member price.
const CatalogueRow kCatalogue[] = {
    {"金龙鱼大米5kg", 49.90, 45.00, "01"}, {"广式月饼礼盒", 128.00, 0, "01"}, {"日用抽纸巾", 12.50, 0, "02"},
    {"长城干红葡萄酒", 68.00, 62.00, "01"}, {"活页笔记本", 6.80, 0, "02"},    {"马蹄糕", 9.90, 0, "01"},
    {"益达口香糖", 3.50, 0, "01"},         {"可口可乐330ml", 2.50, 2.20, "01"}, {"农夫山泉", 1.50, 0, "01"},
    {"康师傅红烧牛肉面", 4.50, 0, "01"},   {"大白兔奶糖", 15.80, 14.80, "01"}, {"金针菇", 3.20, 0, "01"},
    {"龙井茶叶250g", 88.00, 80.00, "01"},  {"页岩砖清洁剂", 19.90, 0, "02"}, {"鲜鸡蛋10枚", 13.60, 0, "01"},
    {"飞天茅台53度", 2899.00, 2799.00, "01"}, {"五粮液礼盒", 1299.00, 0, "01"}, {"蓝月亮洗衣液", 39.90, 36.90, "02"},
    {"米醋500ml", 5.60, 0, "01"},          {"门口地垫", 25.00, 0, "02"},     {"大米2.5kg", 22.80, 0, "01"},
    {"日式酱油", 8.90, 0, "01"},           {"金龙鱼花生油", 79.90, 75.00, "01"}, {"口罩10只", 9.90, 0, "02"},
};
constexpr int kDear = 15;  // the first of the dear ones

// Code(0) is "6901000000001": the index plus one, padded to nine digits after 6901.
QString Code(int i) { return QStringLiteral("6901%1").arg(i + 1, 9, 10, QLatin1Char('0')); }

// The moving average of a purchase or a return at its cost, as a shop keeps it.
double MovingAverage(double stock, double cost, bool in, double qty, double price) {
    // With no stock, or none left after the move, the new cost is the move's price. For example,
    // 300 in stock at 30.94 with 20 coming in at 27.45 gives (9282 + 549) / 320 ≈ 30.72.
    if (stock <= 0) return price;
    const double rest = in ? stock + qty : stock - qty;
    if (rest <= 0) return price;
    const double c = in ? (stock * cost + qty * price) / rest : (stock * cost - qty * price) / rest;
    // A return can push the average to zero or below; the old cost is kept then.
    return c > 0 ? c : cost;
}

// Points for an amount due: one per ten yuan of the amount rounded to whole yuan (halves
// to even), taken back by a return.
QString Points(bool on, bool ret, double due) {
    // Points off gives an empty string. nearbyint under the default rounding mode sends halves to
    // even (44.5 to 44, 45.5 to 46), and the division truncates, so a due of 49.90 gives 5 points
    // and 99.40 gives 9; a return negates them.
    if (!on) return {};
    const qint64 whole = qint64(std::nearbyint(due));
    const qint64 p = whole / 10;
    return QString::number(ret ? -p : p);
}
}  // namespace

double R2(double v) {
    // Half away from zero on the value's expansion to 18 significant digits: 2.345, stored
    // just below, is 2.34.
    QString t = QString::number(v, 'g', 18);
    // Very large or very small values come out with an exponent under 'g', so they are written out
    // in fixed form to parse the same way.
    if (t.contains(u'e')) t = QString::number(v, 'f', 20);
    const bool negative = t.startsWith(u'-');
    if (negative) t.remove(0, 1);
    const qsizetype point = t.indexOf(u'.');
    const QString whole = point < 0 ? t : t.left(point);
    // "000" is appended so that a value with fewer than three decimals, such as "7" or "7.5",
    // still has the two digits and the third one read below.
    const QString decimals = (point < 0 ? QString() : t.mid(point + 1)) + QStringLiteral("000");
    long double r = whole.toDouble() + decimals.left(2).toDouble() / 100.0L;
    // 1.125 gives 1 + 0.12 with a third digit of 5, so 1.13; 2.675, which is stored as
    // 2.67499999999999982, gives 2.67.
    if (decimals.at(2) >= u'5') r += 0.01L;
    // Snaps the sum back to two places after the 0.01 is added.
    r = std::round(r * 100.0L) / 100.0L;
    return double(negative ? -r : r);
}
// llround rounds halves away from zero; sameMoney uses this to compare amounts to the cent.
qint64 Cents(double v) { return qint64(std::llround(v * 100.0)); }
QString Two(double v) { return QString::number(R2(v), 'f', 2); }

// net is the share of the due a tender kept, not what was handed over, so change never counts. A
// return's cash goes out and is therefore negative.
double Ticket::cashNet() const {
    double net = 0;
    for (const TenderPart& t : tenders)
        if (t.cash) net += t.net;
    return ret ? -net : net;
}

// Uses the cost booked on each line at the time of sale.
double Ticket::cost() const {
    double c = 0;
    for (const Line& l : lines) c += l.cost * l.qty;
    return c;
}

// Seeded from the plan, so the same plan drives the same month.
Run::Run(const MonthPlan& p, const QString& f) : plan(p), folder(f), random(p.seed) {}

void Run::event(const QString& text, const QStringList& tags) {
    // Each event carries the day's date; its tags let same() pick the trail of a failing figure.
    events << Event{today.toString(Qt::ISODate) + QLatin1Char(' ') + text, tags};
    ++result.events;
}

bool Run::same(const QString& what, const QString& expected, const QString& actual, const QStringList& tags) {
    ++result.figures;
    // Every call counts as a figure. After the first difference, later ones give their result but
    // leave the difference and its trail as they are.
    if (expected == actual || failed()) return expected == actual;
    result.difference = QStringLiteral("%1: the events say \"%2\", the program shows \"%3\"").arg(what, expected, actual);
    // The events of the figure's goods, member, provider, ticket or day, the latest last.
    QStringList trail;
    for (const Event& e : std::as_const(events)) {
        bool match = false;
        // An event joins the trail when it shares any one tag with the figure.
        for (const QString& t : tags) match = match || e.tags.contains(t);
        if (match) trail << e.text;
    }
    // Only the latest 25 matching events are kept.
    if (trail.size() > 25) trail = trail.mid(trail.size() - 25);
    result.trail = trail;
    return false;
}

int Run::goodsIndex(const QString& id) const {
    for (int i = 0; i < goods.size(); ++i)
        if (goods[i].id == id) return i;
    // -1 when no goods has that id.
    return -1;
}

bool Run::sameMoney(const QString& what, double expected, double actual, const QStringList& tags) {
    // Amounts equal to the cent count here; any other pair goes to same() as text with two
    // decimals, which records the difference.
    if (Cents(expected) == Cents(actual)) {
        ++result.figures;
        return true;
    }
    return same(what, Two(expected), Two(actual), tags);
}

MonthResult Run::run() {
    QElapsedTimer clock;
    clock.start();
    RecordMessages messages;
    // The order is fixed: the shop is set up, then day after day runs until something differs,
    // then the month is checked, only if nothing differed.
    try {
        setUpShop();
        for (int d = 0; d < plan.days && !failed(); ++d) day(d);
        if (!failed()) checkMonth();
    } catch (const std::exception& e) {
        // A step the program refused: what it said, after the last events.
        const QStringList shown = messages->texts();
        same(QStringLiteral("a step of the month"), QStringLiteral("done"),
             QString::fromUtf8(e.what()) + (shown.isEmpty() ? QString() : QStringLiteral(" after the message ") + shown.last()),
             {QStringLiteral("day") + AppToday});
    }
    // Every error message the program showed is a difference, unless one was already found.
    for (const RecordedMessage& m : messages->messages)
        if (m.kind == MessageKind::Error && !failed())
            same(QStringLiteral("an error shown"), QString(), m.text, {QStringLiteral("error")});
    // Counts every ticket not left unpaid, returns included.
    for (const Ticket& t : std::as_const(tickets)) result.ticketsPaid += t.status != QStringLiteral("未结帐") ? 1 : 0;
    result.seconds = clock.nsecsElapsed() / 1e9;
    return result;
}

// ---------------------------------------------------------------- the shop

void Run::setUpShop() {
    // The program's session values, which the logic called below reads, set as for the manager.
    AppStoreName = QStringLiteral("丰和超市");
    AppUserName = kManager;
    AppUserId = QStringLiteral("0000");
    today = plan.start;
    AppToday = today.toString(Qt::ISODate);
    db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID) "
                                "VALUES('01','食品','G001',1),('02','日用品','G001',2)"));
    int i = 0;
    for (const CatalogueRow& c : kCatalogue) {
        Goods g;
        g.id = Code(i);
        g.recordId = QStringLiteral("E%1").arg(i);
        g.name = QString::fromUtf8(c.name);
        g.unit = QStringLiteral("个");
        g.type = QString::fromLatin1(c.type);
        g.price = c.price;
        g.memberPrice = c.memberPrice;
        // Dear rows (from kDear on) start with 60 in stock and bounds of 40 and 80; the others
        // with 300, 240 and 400.
        g.stock = i >= kDear ? 60 : 300;
        // The starting cost is 62 per cent of the price: 49.90 gives 30.938, so 30.94.
        g.cost = R2(c.price * 0.62);
        g.lower = i >= kDear ? 40 : 240;
        g.upper = i >= kDear ? 80 : 400;
        db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID,"
                                    "ENDPRODUCT_UNIT,ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE,CLIENT_SELL_PRICE,ENDPRODUCT_MIN_NUMBER,"
                                    "ENDPRODUCT_MAX_NUMBER) VALUES(:R,:I,:N,:T,:U,:Q,:C,:P,:M,:L,:H)"),
                     {{QStringLiteral("R"), g.recordId}, {QStringLiteral("I"), g.id}, {QStringLiteral("N"), g.name},
                      {QStringLiteral("T"), g.type}, {QStringLiteral("U"), g.unit}, {QStringLiteral("Q"), g.stock},
                      {QStringLiteral("C"), g.cost}, {QStringLiteral("P"), g.price}, {QStringLiteral("M"), g.memberPrice},
                      {QStringLiteral("L"), g.lower}, {QStringLiteral("H"), g.upper}});
        goods << g;
        ++i;
    }
    // The second name holds an apostrophe; it is stored through a bound parameter.
    const char* const providerNames[] = {"粮油批发部", "王'记日杂", "名酒专卖"};
    for (int p = 0; p < 3; ++p) {
        providers << Provider{QStringLiteral("P%1").arg(p + 1), QString::fromUtf8(providerNames[p])};
        db().execute(QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                    "VALUES(:I,:I,:N,'01')"),
                     {{QStringLiteral("I"), providers.last().id}, {QStringLiteral("N"), providers.last().name}});
    }
    for (int m = 0; m < 8; ++m) {
        // Member ids M0001 to M0008.
        members << Member{QStringLiteral("M%1").arg(m + 1, 4, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(m + 1)};
        db().execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) "
                                    "VALUES(:I,:N,'卡有效',0,0)"),
                     {{QStringLiteral("I"), members.last().id}, {QStringLiteral("N"), members.last().name}});
    }
    // A point per ten yuan, none kept in fractions; the switch on.
    db().execute(QStringLiteral("INSERT INTO KV_SET_INTEGRAL_TABLE(SET_ID,BUY_MONEY_INTEGRAL,BUY_MIN_INTEGRAL,USE_DECIMAL_INTEGRAL,"
                                "ADVANCE_BIRTHDAY_NUMBER) VALUES('S1',10,0,'否',3)"));
    SaveAutoNumbered(QStringLiteral("积分设置"), QStringLiteral("是"));
    // Cost must follow the moving average in the ledger, so verifying must not keep the typed cost
    // price.
    SavePurchaseKeepsCostPrice(false);  // verifying moves the average cost
    LoadPointSettings();
    LoadPointSwitches();
    event(QStringLiteral("the shop: %1 goods, 3 providers, 8 members; a point per 10 yuan").arg(goods.size()), {});
}

// ---------------------------------------------------------------- a day

void Run::day(int d) {
    today = plan.start.addDays(d);
    AppToday = today.toString(Qt::ISODate);
    // Even days print receipts on 58 mm paper, odd days on 75 mm.
    paper = d % 2 == 0 ? QStringLiteral("58") : QStringLiteral("75");
    // Every third day the shop keeps no points (the switch off), receipts still asking for them.
    pointsOn = d % 3 != 2;
    SaveAutoNumbered(QStringLiteral("积分设置"), pointsOn ? QStringLiteral("是") : QStringLiteral("否"));
    LoadPointSwitches();
    event(QStringLiteral("day %1: receipts on %2 mm, points %3").arg(d + 1).arg(paper, pointsOn ? "on" : "off"),
          {QStringLiteral("day") + AppToday});

    // The back office in the morning: the day's share of the month's documents.
    const int from = plan.documents * d / plan.days, to = plan.documents * (d + 1) / plan.days;
    for (int n = from; n < to && !failed(); ++n) {
        // n % 5 cycles the kinds: a stock-in paid when n is even, an order suggestion, a return
        // refunded when n % 4 is 2, an unpaid stock-in, then a payment.
        switch (n % 5) {
        case 0: typedDocument(false, n % 3, n % 2 == 0); break;
        case 1: suggestedStockIn(); break;
        case 2: typedDocument(true, n % 3, n % 4 == 2); break;
        case 3: typedDocument(false, (n + 1) % 3, false); break;
        case 4: {
            // A payment on the oldest stock-in that still owes.
            for (int i = 0; i < documents.size(); ++i)
                if (!documents[i].ret && documents[i].verified && documents[i].owe() > 0) {
                    // Half of what the oldest verified, unreturned stock-in still owes.
                    payDocument(i, R2(documents[i].owe() / 2));
                    break;
                }
            break;
        }
        }
    }
    // Price changes on the second and fourth days and a stock take on the third, each before the
    // tills open.
    if (d == 1) priceChange(false);
    if (d == 3) priceChange(true);
    if (d == 2) stockTake();

    PosTicket tillA, tillB;
    for (auto [till, name, id] : {std::tuple{&tillA, kCashierA, kCashierAId}, std::tuple{&tillB, kCashierB, kCashierBId}}) {
        till->userName = name;
        till->userId = id;
        till->today = AppToday;
        // Each till starts with its cashier's id as its record prefix.
        till->ticketPrefix = id.toInt();
        till->rounding = ReadDecimalSetting(QStringLiteral("商品销售单"));
        till->prepare();
    }
    for (int n = 0; n < plan.tickets && !failed(); ++n) {
        // The first half of the tickets goes to till A, the rest to till B; at the half, cashier A
        // hands over the cash.
        const bool second = n >= plan.tickets / 2;
        if (n == plan.tickets / 2) cashierChange(kCashierA, kCashierAId);
        PosTicket& till = second ? tillB : tillA;
        // Each ticket as if the screen had been opened anew: its record ids take another
        // prefix, so the month runs faster than a cashier without waiting for the clock.
        till.ticketPrefix = 1 + int(tickets.size() % 99);
        till.prepare();
        const quint32 r = random.bounded(100);
        // About 8 in 100 tickets try a return, 4 in 100 are held and never paid, the rest are
        // sales.
        if (r < 8) returnAgainstSale(till);
        else if (r < 12) leaveUnpaid(till);
        else sellTicket(n, till);
    }
    if (failed()) return;
    checkRunningTotals(kCashierA);
    checkRunningTotals(kCashierB);
    settle();
}

// ---------------------------------------------------------------- the till

namespace {
const Tender& TenderNamed(const QList<Tender>& tenders, const char* name) {
    for (const Tender& t : tenders)
        if (t.name == QString::fromUtf8(name)) return t;
    // Falls back to the first tender when none has the name.
    return tenders.first();
}
}  // namespace

void Run::sellTicket(int n, PosTicket& till) {
    Ticket t;
    t.day = int(plan.start.daysTo(today));
    t.cashier = till.userName;
    const QString dayTag = QStringLiteral("day") + AppToday;
    till.sellType = QString::fromUtf8(kPosSelling);
    // About a third of the sales go to a member.
    if (random.bounded(100) < 35) {
        t.member = int(random.bounded(members.size()));
        till.takeMember(members[t.member].id, QStringLiteral("会员资料里没有该卡号的记录"));
    }
    // One to four lines per ticket.
    const int count = 1 + int(random.bounded(4));
    QStringList tags{dayTag};
    for (int k = 0; k < count; ++k) {
        // About 6 in 100 lines are one of the two dear goods, half of those nine at a time; other
        // lines take one to three of a cheap goods.
        const bool dear = random.bounded(100) < 6;
        const int g = dear ? kDear + int(random.bounded(2)) : int(random.bounded(kDear));
        const double qty = dear && random.bounded(2) ? 9 : 1 + random.bounded(3);
        const GoodsForSale found = LookupGoodsForSale(db(), goods[g].id).value(0);
        till.start();
        till.addGoods(found, qty);
        Line l;
        l.goods = g;
        l.qty = qty;
        l.price = goods[g].price;
        l.cost = goods[g].cost;
        l.money = R2(l.price * qty);
        // A member's line is discounted to the member price: two of 49.90 at 45.00 give money
        // 99.80, kickback 9.80 and real 90.00.
        if (t.member >= 0 && goods[g].memberPrice > 0) l.kickback = R2(qty * (l.price - goods[g].memberPrice));
        l.real = R2(l.money - l.kickback);
        // The line just added is first in newest-first order.
        l.key = till.newestFirst().value(0);
        const quint32 change = random.bounded(100);
        if (change < 10) {
            // A line discount: 90 per cent of the money.
            const LineDiscount ld = DiscountFromPercent(l.money, QStringLiteral("90"), till.rounding);
            till.applyDiscount(l.key, ld.percent, ld.kickback, ld.realMoney);
            l.real = R2(l.money * 90 / 100);
            l.kickback = R2(l.money - l.real);
        } else if (change < 15) {
            // One more of it: a member's price is taken again, a plain line keeps its discount.
            l.qty = qty + 1;
            till.changeQuantity(l.key, QString::number(l.qty));
            l.money = R2(l.price * l.qty);
            l.kickback = t.member >= 0 && goods[g].memberPrice > 0 ? R2(l.qty * (l.price - goods[g].memberPrice)) : 0;
            l.real = R2(l.money - l.kickback);
        }
        t.lines << l;
        tags << goods[g].id;
        event(QStringLiteral("%1 line %2 × %3 at %4%5").arg(t.cashier, goods[g].name, QString::number(l.qty), Two(l.price),
                                                          l.kickback != 0 ? QStringLiteral(" less ") + Two(l.kickback) : QString()),
              {dayTag, goods[g].id});
    }
    t.recordId = till.recordId();
    // The date and a four-digit serial per day that sales, returns and unpaid tickets share: the
    // third ticket of 2026-03-02 is 202603020003.
    t.sellId = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(++daySerial[t.day], 4, 10, QLatin1Char('0'));
    if (t.member >= 0) tags << members[t.member].id;
    tags << t.sellId;
    // Now and then the customer steps aside and comes back.
    if (random.bounded(100) < 6) {
        till.hold();
        till.recall(t.recordId);
        event(QStringLiteral("ticket %1 held and recalled").arg(t.sellId), tags);
    }
    // Lines are summed first and rounded once, as the totals boxes should be.
    for (const Line& l : std::as_const(t.lines)) {
        t.money += l.money;
        t.kickback += l.kickback;
        t.due += l.real;
    }
    t.money = R2(t.money), t.kickback = R2(t.kickback), t.due = R2(t.due);
    // The totals boxes of the screen.
    PosTotals boxes = till.totals();
    same(QStringLiteral("ticket %1 合计金额").arg(t.sellId), Two(t.money), boxes.money, tags);
    same(QStringLiteral("ticket %1 应付金额").arg(t.sellId), Two(t.due), boxes.due, tags);
    QString due = boxes.due;
    // About 6 in 100 tickets over 10 yuan have their due cut to whole yuan: 37.46 becomes 37.00,
    // and the ticket's kickback becomes money less 37.00, covering the lines' kickbacks and the
    // 0.46.
    if (random.bounded(100) < 6 && t.due > 10) {
        // The amount due lowered to whole yuan: the difference is the ticket's discount.
        const double lowered = std::floor(t.due);
        boxes = LowerAmountDue(boxes, Two(lowered), till.rounding);
        due = Two(lowered);
        t.due = lowered;
        t.kickback = R2(t.money - lowered);
        event(QStringLiteral("ticket %1 lowered to %2").arg(t.sellId, due), tags);
    }
    // The program's points come from what the due box reads; the ledger's come from its own rule.
    const QString points = t.member >= 0 ? PointsForAmount(till.sellType, ParseMoney(due)) : QString();
    t.points = t.member >= 0 ? Points(pointsOn, false, t.due) : QString();
    const QList<Tender> shopTenders = LoadTenders();
    const Tender cash = CashTender(shopTenders);
    const quint32 how = random.bounded(100);
    // About 5 in 100 go on credit, 50 in cash, 25 by one other tender, 20 split.
    if (how < 5) {
        // Credit: half the amount owed, the rest paid in cash.
        t.owe = R2(t.due / 2);
        const ConfirmedPayment c = ConfirmCredit(boxes, due, Two(t.owe), QStringLiteral("王先生"), cash, till.rounding, points);
        till.credit(c.payment);
        t.status = QStringLiteral("赊帐");
        if (t.due - t.owe != 0) t.tenders << TenderPart{cash.id, cash.name, true, R2(t.due - t.owe), R2(t.due - t.owe)};
        t.tendered = R2(t.due - t.owe);
        t.change = t.owe;
        event(QStringLiteral("ticket %1 of %2 on credit %3").arg(t.sellId, Two(t.due), Two(t.owe)), tags);
    } else {
        TenderSplit split(ParseMoney(due), till.rounding, true);
        QString typed;
        if (how < 55) {
            // Cash: first too little typed, then a note or two that covers it.
            const double shortBy = t.due > 4 ? 2.0 : R2(t.due / 2);
            const ChangeBox box = PaymentChangeBox(0, t.due - shortBy, t.due, till.rounding);
            same(QStringLiteral("ticket %1 找零 box while short").arg(t.sellId), QStringLiteral("还差金额 ") + Two(shortBy),
                 box.caption + QLatin1Char(' ') + box.text, tags);
            // Up to 50 yuan the next ten, above it the next hundred: 37.46 gives 40, 128.00 gives
            // 200, and a due of exactly 40 gets no change.
            const double note = t.due <= 50 ? std::ceil(t.due / 10) * 10 : std::ceil(t.due / 100) * 100;
            typed = Two(note);
            t.tenders << TenderPart{cash.id, cash.name, true, note, t.due};
        } else if (how < 80) {
            const char* names[] = {"微信", "支付宝", "银行卡"};
            const Tender& other = TenderNamed(shopTenders, names[how % 3]);
            if (how % 5 == 0 && !other.codePrefix.isEmpty()) {
                const QString code = other.codePrefix.section(QLatin1Char(','), 0, 0).trimmed() +
                                     QStringLiteral("%1").arg(quint64(random.bounded(1u << 30)) * 1000 + 123, 16, 10, QLatin1Char('0'));
                split.takeCode(other, code);
            } else {
                split.take(other, QString());
            }
            // Another tender takes exactly the due: no change.
            t.tenders << TenderPart{other.id, other.name, false, t.due, t.due};
        } else {
            // Split: part by 微信, the rest in cash with change.
            const Tender& weixin = TenderNamed(shopTenders, "微信");
            // Whole yuan of half the due by the 微信 tender, the rest in cash rounded up to ten:
            // 37.46 gives 18, then 19.46 paid with 20 and 0.54 change. A due under 2 has no 微信
            // part.
            const double part = std::floor(t.due / 2);
            if (part > 0) {
                split.take(weixin, Two(part));
                t.tenders << TenderPart{weixin.id, weixin.name, false, part, part};
            }
            const double rest = R2(t.due - part);
            const double note = std::ceil(rest / 10) * 10;
            typed = Two(note);
            t.tenders << TenderPart{cash.id, cash.name, true, note, rest};
        }
        const ConfirmedPayment c = ConfirmPayment(boxes, due, split, typed, cash, till.rounding, points);
        // Payment must not be refused.
        same(QStringLiteral("ticket %1 payment refusal").arg(t.sellId), QString(), c.refusal, tags);
        till.pay(c.payment);
        t.status = QStringLiteral("已结帐");
        for (const TenderPart& p : std::as_const(t.tenders)) t.tendered += p.tendered;
        t.tendered = R2(t.tendered);
        // Change is all that was tendered less the due.
        t.change = R2(t.tendered - t.due);
        QStringList paid;
        for (const TenderPart& p : std::as_const(t.tenders)) paid << p.name + QLatin1Char(' ') + Two(p.tendered);
        event(QStringLiteral("ticket %1 of %2 paid %3, change %4").arg(t.sellId, Two(t.due), paid.join(QStringLiteral(" + ")), Two(t.change)),
              tags);
    }
    till.clear();
    tickets << t;
    // Every ticket's receipt is checked; every ninth ticket from the fifth is checked again with
    // the second argument true.
    checkReceipt(int(tickets.size()) - 1, false);
    if (n % 9 == 4) checkReceipt(int(tickets.size()) - 1, true);
}

void Run::returnAgainstSale(PosTicket& till) {
    // A sale of the last days with something left to take back.
    int sale = -1, line = -1;
    // Searches the newest tickets first, skipping returns, unpaid tickets and sales more than
    // three days old, and takes the first line with units still to return.
    for (int i = int(tickets.size()) - 1; i >= 0 && sale < 0; --i) {
        const Ticket& s = tickets[i];
        if (s.ret || s.status == QStringLiteral("未结帐") || s.day + 3 < plan.start.daysTo(today)) continue;
        for (int k = 0; k < s.lines.size(); ++k)
            if (s.lines[k].qty - s.lines[k].returned > 0) {
                sale = i, line = k;
                break;
            }
    }
    // Nothing to return: no ticket, no event.
    if (sale < 0) return;
    Ticket& s = tickets[sale];
    QString refusal;
    const std::optional<OriginalTicket> o = FindOriginalTicket(s.sellId, till.rounding, &refusal);
    // The program must find the original ticket; otherwise the difference is recorded and the
    // return stops.
    if (!same(QStringLiteral("return against %1").arg(s.sellId), QString(), refusal, {s.sellId})) return;
    OriginalLine pick;
    // The original line is matched by the detail id kept from the sale.
    for (const OriginalLine& l : o->lines)
        if (l.detailId == s.lines[line].key) pick = l;
    till.sellType = QString::fromUtf8(kPosReturn);
    till.start();
    till.addOriginalLines(*o, {{pick, 1}});
    Ticket t;
    t.day = int(plan.start.daysTo(today));
    t.ret = true;
    t.cashier = till.userName;
    t.original = sale;
    t.member = s.member;
    // The price a unit was paid: the line's share of what the ticket took.
    double sum = 0;
    for (const Line& l : std::as_const(s.lines)) sum += l.real;
    // A ticket lowered to whole yuan spreads its cut over the lines, capped at 1: lines of 20.00
    // and 17.46 (two units) due 37.00 give a unit of the second at 8.73 × 0.98772, so 8.62.
    const double share = sum > 0 ? std::min(1.0, s.due / sum) : 1.0;
    const Line& sold = s.lines[line];
    Line l;
    l.goods = sold.goods;
    l.qty = 1;
    l.price = R2(sold.real / sold.qty * share);
    l.cost = sold.cost;
    l.money = R2(l.price);
    l.real = l.money;
    l.originTicket = sale;
    l.originLine = line;
    l.key = till.newestFirst().value(0);
    // Counting returned units keeps a line from being returned beyond what was sold.
    s.lines[line].returned += 1;
    t.lines << l;
    t.money = t.due = l.money;
    t.recordId = till.recordId();
    t.sellId = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(++daySerial[t.day], 4, 10, QLatin1Char('0'));
    const QStringList tags{QStringLiteral("day") + AppToday, goods[l.goods].id, s.sellId, t.sellId};
    const QString due = till.totals().due;
    same(QStringLiteral("return %1 应退金额").arg(t.sellId), Two(t.due), due, tags);
    const QString points = t.member >= 0 ? PointsForAmount(till.sellType, ParseMoney(due)) : QString();
    t.points = t.member >= 0 ? Points(pointsOn, true, t.due) : QString();
    const Tender cash = CashTender(LoadTenders());
    TenderSplit split(ParseMoney(due), till.rounding, false);
    // The due itself is typed, so the refund is exact cash.
    const ConfirmedPayment c = ConfirmPayment(till.totals(), due, split, due, cash, till.rounding, points);
    till.pay(c.payment);
    till.clear();
    t.status = QStringLiteral("已结帐");
    t.tenders << TenderPart{cash.id, cash.name, true, t.due, t.due};
    t.tendered = t.due;
    tickets << t;
    event(QStringLiteral("return %1 of 1 × %2 against %3 at %4").arg(t.sellId, goods[l.goods].name, s.sellId, Two(l.price)), tags);
    checkReceipt(int(tickets.size()) - 1, false);
}

// One cheap goods held and never paid: it uses a day serial, counts as unpaid at the settlement
// and is then dropped from the ledger.
void Run::leaveUnpaid(PosTicket& till) {
    Ticket t;
    t.day = int(plan.start.daysTo(today));
    t.cashier = till.userName;
    till.sellType = QString::fromUtf8(kPosSelling);
    const int g = int(random.bounded(kDear));
    till.start();
    till.addGoods(LookupGoodsForSale(db(), goods[g].id).value(0), 1);
    t.recordId = till.recordId();
    t.sellId = today.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("%1").arg(++daySerial[t.day], 4, 10, QLatin1Char('0'));
    till.hold();
    tickets << t;
    event(QStringLiteral("ticket %1 held and never paid").arg(t.sellId), {QStringLiteral("day") + AppToday, t.sellId});
}

void Run::cashierChange(const QString& from, const QString& fromId) {
    double expected = 0;
    // Cash of the cashier's tickets not yet settled and not left unpaid; returns subtract through
    // cashNet.
    for (const Ticket& t : std::as_const(tickets))
        if (t.settlement < 0 && t.cashier == from && t.status != QStringLiteral("未结帐")) expected += t.cashNet();
    const double shown = ExpectedCashOfCashier(from);
    const QStringList tags{QStringLiteral("day") + AppToday, QStringLiteral("cash")};
    sameMoney(QStringLiteral("%1's cash expected at the cashier change").arg(from), expected, shown, tags);
    // The count is off by -2 to +2 yuan.
    const double counted = R2(expected + double(int(random.bounded(5)) - 2));
    // The count is written against the figure the program showed.
    WriteCashCount({QString::fromUtf8(kCountAtCashierChange), fromId, from, shown, counted, QString()});
    event(QStringLiteral("%1 hands over: %2 expected, %3 counted").arg(from, Two(expected), Two(counted)), tags);
}

void Run::settle() {
    Settlement s;
    s.date = today;
    TicketsToSettle counts;
    double cash = 0;
    for (int i = 0; i < tickets.size(); ++i) {
        const Ticket& t = tickets[i];
        // Skips tickets already settled and the unpaid ones a settlement has dropped.
        if (t.settlement >= 0 || t.sellId.isEmpty()) continue;
        if (t.status == QStringLiteral("未结帐")) {
            ++counts.unpaid;
            continue;
        }
        // Returns count as paid tickets.
        ++(t.status == QStringLiteral("赊帐") ? counts.credit : counts.paid);
        cash += t.cashNet();
        s.tickets << i;
    }
    checkSettlementQuestion(counts.paid, counts.credit, counts.unpaid);
    const QStringList tags{QStringLiteral("day") + AppToday, QStringLiteral("cash"), QStringLiteral("settlement")};
    const double shown = ExpectedCashToSettle();
    sameMoney(QStringLiteral("cash expected at the settlement of %1").arg(AppToday), cash, shown, tags);
    s.expected = R2(cash);
    // The count is off by -3 to +3 yuan.
    s.counted = R2(cash + double(int(random.bounded(7)) - 3));
    NoProgress progress;
    SettlementRequest req{AppToday, kManager, QStringLiteral("日结")};
    req.countedCash = s.counted;
    req.countUserId = QStringLiteral("0000");
    const SettlementResult r = RunSettlement(req, progress);
    // Anything but Settled turns the program's error into the difference and leaves the ledger as
    // it was.
    if (!same(QStringLiteral("settlement of %1").arg(AppToday), SettlementDoneText(r.sumRecordId),
              r.outcome == SettlementOutcome::Settled ? SettlementDoneText(r.sumRecordId) : r.error + r.detail, tags))
        return;
    s.id = r.sumRecordId;
    settlements << s;
    const int index = int(settlements.size()) - 1;
    // The ledger: held tickets go, the rest are kept with the ticket's discount on the
    // first line, stock moves by what was sold and taken back, members gain their day.
    for (int i = 0; i < tickets.size(); ++i) {
        Ticket& t = tickets[i];
        if (t.settlement >= 0) continue;
        if (t.status == QStringLiteral("未结帐")) {
            // An empty sell id marks a held ticket that the settlement removed.
            t.sellId.clear();  // deleted
            continue;
        }
        t.settlement = index;
        double lineKickback = 0;
        for (const Line& l : std::as_const(t.lines)) lineKickback += l.kickback;
        // A ticket-level cut, such as the 0.46 from a due lowered to whole yuan, is moved onto the
        // first line.
        const double x = R2(t.kickback - lineKickback);
        if (x != 0 && !t.lines.isEmpty()) {
            t.lines[0].kickback = R2(t.lines[0].kickback + x);
            t.lines[0].real = R2(t.lines[0].real - x);
        }
        // Stock moves only at the settlement: down for sales, up for returns.
        for (const Line& l : std::as_const(t.lines)) goods[l.goods].stock += t.ret ? l.qty : -l.qty;
        if (t.member >= 0) {
            members[t.member].spending = R2(members[t.member].spending + (t.ret ? -t.due : t.due));
            members[t.member].points += ParseMoney(t.points);
        }
    }
    checkSettlementResult(index, SettlementTenderLines(r), r.count ? CashCountText(*r.count) : QString());
    event(QStringLiteral("settlement %1: %2 tickets, cash %3 expected, %4 counted").arg(s.id).arg(s.tickets.size()).arg(Two(s.expected), Two(s.counted)),
          tags);
}

// ---------------------------------------------------------------- the back office

void Run::bookStockIn(Document& d, bool verified) {
    // The amount due is the sum of line money, rounded once; an unverified document stops here.
    d.should = 0;
    for (const DocLine& l : std::as_const(d.lines)) d.should += l.money;
    d.should = R2(d.should);
    if (!verified) return;
    d.verified = true;
    for (const DocLine& l : std::as_const(d.lines)) {
        Goods& g = goods[l.goods];
        // A return is valued at its cost price, a stock-in at its price.
        g.cost = R2(MovingAverage(g.stock, g.cost, !d.ret, l.qty, d.ret ? l.cost : l.price));
        g.stock += d.ret ? -l.qty : l.qty;
        if (!d.ret) {
            // Only stock-ins set the last price and the provider that returns and order
            // suggestions rely on.
            g.lastPrice = l.price;
            g.provider = d.provider;
        }
    }
}

void Run::typedDocument(bool ret, int provider, bool pay) {
    // A return goes back to a provider something was bought from.
    if (ret) {
        // The provider of the latest verified stock-in; with none, there is no return.
        provider = -1;
        for (const Document& d : std::as_const(documents))
            if (!d.ret && d.verified) provider = d.provider;
        if (provider < 0) return;
    }
    const StockBillKind kind = ret ? StockBillKind::Return : StockBillKind::Into;
    const StockColumns& c = StockColumnsOf(kind);
    Document d;
    d.ret = ret;
    d.provider = provider;
    d.date = today;
    // JH for a stock-in, TH for a return, then the month and day and the count of documents: the
    // third on 2 March is JH0302-3.
    d.number = (ret ? QStringLiteral("TH") : QStringLiteral("JH")) + today.toString(QStringLiteral("MMdd")) + QStringLiteral("-%1").arg(documents.size() + 1);
    const Provider& p = providers[provider];
    TKVQuery head, lines;
    SetUpStockBillHead(head, kind, kManager, today);
    SetUpStockBillLines(lines, head, kind, kManager, today);
    head.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = '0'"));
    head.open();
    head.append();
    head.fieldByName(QStringLiteral("PROVIDER_ID")).setValue(p.id);
    head.fieldByName(QStringLiteral("PROVIDER_NAME")).setValue(p.name);
    // Saved before the number is typed over the two blanks: refused, then typed.
    bool refused = false;
    try {
        head.post();
    } catch (const Abort&) {
        refused = true;
    }
    QStringList tags{p.id, d.number};
    // A save without a number must be refused; if it goes through, that is the difference.
    same(QStringLiteral("document %1 saved without a number").arg(d.number), QStringLiteral("refused"),
         refused ? QStringLiteral("refused") : QStringLiteral("saved"), tags);
    if (refused) {
        head.fieldByName(QStringLiteral("BILL_ID")).setValue(QStringLiteral("  ") + d.number);
        head.post();
    }
    // The record id exists only once the head is saved.
    d.record = head.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString();
    lines.setSql(QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") + Quoted(d.record) +
                 QStringLiteral(" ORDER BY DETAIL_RECORD_ID"));
    lines.open();
    // Two to four lines of distinct goods; for a return only goods last bought from this provider.
    // A line with no goods found after 50 tries is skipped.
    const int count = 2 + int(random.bounded(3));
    QList<int> taken;
    for (int k = 0; k < count; ++k) {
        int g = -1;
        for (int tries = 0; tries < 50 && g < 0; ++tries) {
            const int c2 = int(random.bounded(goods.size()));
            if (taken.contains(c2)) continue;
            if (ret && goods[c2].provider != provider) continue;
            g = c2;
        }
        if (g < 0) continue;
        taken << g;
        DocLine l;
        l.goods = g;
        // A return takes one to three units, a stock-in 10 to 39.
        l.qty = ret ? 1 + random.bounded(3) : 10 + random.bounded(30);
        l.cost = goods[g].cost;
        // Bought at about 60 per cent of the selling price; returned for what the provider refunds.
        l.price = ret ? R2(goods[g].lastPrice) : R2(goods[g].price * (0.55 + random.bounded(10) / 100.0));
        lines.append();
        for (const char* f : {"ENDPRODUCT_ID", "ENDPRODUCT_NAME", "ENDPRODUCT_UNIT", "ENDPRODUCT_TYPE_ID"})
            lines.fieldByName(QString::fromLatin1(f))
                .setValue(QString::fromLatin1(f) == QLatin1String("ENDPRODUCT_ID")     ? goods[g].id
                          : QString::fromLatin1(f) == QLatin1String("ENDPRODUCT_NAME") ? goods[g].name
                          : QString::fromLatin1(f) == QLatin1String("ENDPRODUCT_UNIT") ? goods[g].unit
                                                                                        : goods[g].type);
        lines.fieldByName(c.costPrice).setValue(l.cost);
        // Quantity and price typed: the window's line arithmetic fills the rest.
        const StockLineAmounts a = LineFromPrice({l.qty, l.price, 0, 0, 0}, QStringLiteral("四舍五入"));
        lines.fieldByName(c.number).setValue(a.number);
        lines.fieldByName(c.price).setValue(a.price);
        lines.fieldByName(c.money).setValue(a.money);
        lines.fieldByName(c.tax).setValue(a.tax);
        lines.fieldByName(c.detail).setValue(a.detail);
        lines.post();
        // The ledger's own money for the line, not the window's.
        l.money = R2(l.price * l.qty);
        d.lines << l;
        tags << goods[g].id;
        event(QStringLiteral("%1 %2 line %3 × %4 at %5").arg(ret ? QStringLiteral("return") : QStringLiteral("stock-in"), d.number,
                                                          goods[g].name, QString::number(l.qty), Two(l.price)),
              {p.id, d.number, goods[g].id});
    }
    // Totals are recomputed before verifying, so the verify sees the lines just posted.
    RecomputeStockBillTotals(d.record, PurchaseRounding());
    const StockVerifyOutcome v = VerifyStockBill(d.record, PurchaseKeepsCostPrice(), kManager, today);
    same(QStringLiteral("verify of %1").arg(d.number), QString(), v.text(), tags);
    bookStockIn(d, true);
    documents << d;
    event(QStringLiteral("%1 %2 verified: %3 due").arg(ret ? QStringLiteral("return") : QStringLiteral("stock-in"), d.number, Two(d.should)),
          tags);
    // A return is refunded whole, a stock-in paid a third.
    if (pay) payDocument(int(documents.size()) - 1, ret ? d.should : R2(d.should / 3));
}

void Run::payDocument(int index, double amount) {
    Document& d = documents[index];
    // Nothing is written for zero or less.
    if (amount <= 0) return;
    const Provider& p = providers[d.provider];
    // B for a payment, C for a refund, then a running count padded to 11 digits: B00000000001.
    const QString record = QStringLiteral("%1%2").arg(d.ret ? "C" : "B").arg(++moneyRows, 11, 10, QLatin1Char('0'));
    db().execute(QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,MONEY_DATE,MONEY_NAME,PAY_MONEY,"
                                "RETURN_MONEY,PROVIDER_ID,PROVIDER_NAME,PROVIDER_REGION_ID,STATUS,CREATE_NAME,CREATE_DATE) VALUES(:M,:B,:T,:D,:N,"
                                ":P,:R,:PI,:PN,'01','未审核',:U,:D)"),
                 {{QStringLiteral("M"), record},
                  {QStringLiteral("B"), d.record},
                  {QStringLiteral("T"), d.ret ? QStringLiteral("收款单据") : QStringLiteral("付款单据")},
                  {QStringLiteral("D"), today.toString(Qt::ISODate)},
                  {QStringLiteral("N"), d.ret ? QStringLiteral("商品采购退货单") : QStringLiteral("商品采购入库单")},
                  {QStringLiteral("P"), d.ret ? 0.0 : amount},
                  {QStringLiteral("R"), d.ret ? amount : 0.0},
                  {QStringLiteral("PI"), p.id},
                  {QStringLiteral("PN"), p.name},
                  {QStringLiteral("U"), kManager}});
    // Recomputed so the document's totals include the new money row.
    RecomputeStockBillTotals(d.record, PurchaseRounding());
    d.paid = R2(d.paid + amount);
    event(QStringLiteral("%1 %2 %3 %4").arg(d.ret ? QStringLiteral("refund received on") : QStringLiteral("payment on"), d.number, Two(amount),
                                            d.ret ? QString() : QStringLiteral("(owed ") + Two(d.owe()) + QLatin1Char(')')),
          {p.id, d.number});
}

void Run::suggestedStockIn() {
    const QVector<OrderLine> lines = SuggestOrders(today, OrderDays());
    int provider = -1;
    // The first provider named on any suggested line; with none, no stock-in is made.
    for (const OrderLine& l : lines)
        if (!l.providerId.isEmpty())
            for (int p = 0; p < providers.size() && provider < 0; ++p)
                if (providers[p].id == l.providerId) provider = p;
    if (provider < 0) return;
    QVector<OrderLine> mine;
    Document d;
    d.provider = provider;
    d.date = today;
    QStringList tags{providers[provider].id};
    for (const OrderLine& l : lines) {
        if (l.providerId != providers[provider].id) continue;
        const int g = goodsIndex(l.goodsId);
        // What the suggestion window shows of each goods.
        sameMoney(QStringLiteral("order suggestion: stock of %1").arg(goods[g].name), goods[g].stock, l.stock, {goods[g].id});
        sameMoney(QStringLiteral("order suggestion: last price of %1").arg(goods[g].name), goods[g].lastPrice, l.price, {goods[g].id});
        mine << l;
        // The draft takes the suggested quantity and price; the cost is the ledger's current cost.
        d.lines << DocLine{g, l.quantity, l.price, R2(l.price * l.quantity), goods[g].cost};
        tags << goods[g].id;
    }
    d.record = MakeDraftStockIn(providers[provider].id, providers[provider].name, mine, kManager, today);
    Statement st = db().prepare(QStringLiteral("SELECT BILL_ID FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = :R"));
    st.bind(QStringLiteral("R"), d.record);
    // Falls back to the record id when the program gave no number.
    d.number = st.next() ? st.value(0).toString() : d.record;  // numbered by the program
    tags << d.number;
    const StockVerifyOutcome v = VerifyStockBill(d.record, PurchaseKeepsCostPrice(), kManager, today);
    same(QStringLiteral("verify of %1").arg(d.number), QString(), v.text(), tags);
    bookStockIn(d, true);
    documents << d;
    event(QStringLiteral("order suggestion for %1 made stock-in %2 of %3 goods, %4 due").arg(providers[provider].name, d.number)
              .arg(d.lines.size())
              .arg(Two(d.should)),
          tags);
}

void Run::priceChange(bool several) {
    const QVector<PriceChangeGoods> list = GoodsOfCategory(QString());
    const int current = int(random.bounded(list.size()));
    QList<int> picked{current};
    // With several, the goods 3 and 7 further down the list are added, wrapping around; the
    // indexes are into the program's list, so the ledger matches by id.
    if (several) picked << (current + 3) % int(list.size()) << (current + 7) % int(list.size());
    const PriceChangeTargets targets = PickPriceChangeGoods(list, picked, current);
    QStringList names, tags;
    for (int r : picked) {
        names << list[r].name;
        tags << list[r].id;
    }
    const QString question = PriceChangeQuestion(targets, QStringLiteral("全部商品"), PriceChangeMode::Percent, 10);
    same(QStringLiteral("the price change's question"),
         several ? QStringLiteral("将选中的3种商品的售价按百分比+10%,是否调价")
                 : QStringLiteral("将商品\"%1\"(%2)的售价按百分比+10%,是否调价").arg(list[current].name, list[current].id),
         question, tags);
    // Applied at 08:00 of today.
    ApplyPriceChange(targets.goods, PriceChangeMode::Percent, 10, kManager, QDateTime(today, QTime(8, 0)));
    for (int r : picked)
        for (Goods& g : goods)
            if (g.id == list[r].id) g.price = R2(g.price * 110 / 100);
    event(QStringLiteral("prices of %1 raised by 10%").arg(names.join(QStringLiteral(", "))), tags);
}

void Run::stockTake() {
    const QString record = CreateStockTake({}, today, kManager);
    double diff = 0;
    QStringList tags;
    for (int k = 0; k < 3; ++k) {
        // Goods at indexes 2, 7 and 12.
        Goods& g = goods[(k * 5 + 2) % goods.size()];
        const double counted = g.stock + double(int(random.bounded(5)) - 2);
        EnterCount(record, g.id, counted, kManager);
        // The value of a difference is at the ledger's cost: two short at 7.75 gives -15.50.
        diff += (counted - g.stock) * g.cost;
        event(QStringLiteral("stock take counts %1 of %2 (book %3)").arg(QString::number(counted), g.name, QString::number(g.stock)), {g.id});
        // The book stock becomes the counted stock.
        g.stock = counted;
        tags << g.id;
    }
    sameMoney(QStringLiteral("stock take: value of the differences"), diff, StockTakeSummary(record).diffMoney, tags);
    // Verifying must give no message.
    same(QStringLiteral("stock take verified"), QString(), VerifyStockTake(record, kManager, today), tags);
}

}  // namespace month
}  // namespace kvtest
