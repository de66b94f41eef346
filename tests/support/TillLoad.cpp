/*
 * A load test in two processes. RunTillLoad fills the main database with goods, members and
 * unverified stock-in bills, starts plan.tills copies of a till program that each run RunLoadTill,
 * and meanwhile verifies bills and runs settlements at even steps of the paid tickets. Each till
 * writes a JSON file of its scan and pay timings, the ticket ids it paid, its line count, the
 * messages it was shown and any failure. After every process has ended, the parent reads the
 * files, settles once more, and check compares the database with them: each paid ticket settled
 * once, no orphaned lines or tenders, stock, and member totals. Percentile summarises the timings.
 */
#include "TillLoad.h"

#include "TestDatabase.h"
#include "data/Amounts.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/Progress.h"
#include "data/ShopUse.h"
#include "data/SqlFunctions.h"
#include "pos/PosTicketLogic.h"
#include "purchasing/StockVerifyLogic.h"
#include "settlement/SettlementLogic.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>

using namespace kv;

namespace kvtest {
namespace {

// "69" followed by eleven zero-padded digits, e.g. 42 gives "6900000000042"; the tills use the
// same function, so their codes match the goods inserted here.
QString goodsCode(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }
// E.g. 42 gives "M00042".
QString memberCard(int i) { return QStringLiteral("M%1").arg(i, 5, 10, QLatin1Char('0')); }
QString today() { return QDate::currentDate().toString(Qt::ISODate); }

// Every goods starts with this stock, and check counts from it.
constexpr double kStartStock = 100000;
// Each line of every bill adds this quantity; check adds the summed STOCK_NUMBER back.
constexpr double kBought = 7;  // per line of a stock-in bill

// 0 when the query returns no row.
double number(Database& db, const QString& sql) {
    Statement st = db.prepare(sql);
    return st.next() ? st.value(0).toDouble() : 0;
}

// All inserts share one transaction. Prices are spread by index, e.g. goods 20 sells at 2.5 + 20 %
// 17 = 5.5, has a member price of 2.0 + 3 = 5.0 because 20 % 4 == 0 (other goods have 0), and
// costs 1.5 + 20 % 13 = 8.5.
void fillShop(Database& db, const TillLoadPlan& plan) {
    Transaction tx(db);
    Statement goods = db.prepare(QStringLiteral(
        "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
        "ENDPRODUCT_NUMBER,SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE) VALUES(:R,:I,:N,'个',:Q,:P,:C,:K)"));
    for (int i = 0; i < plan.goods; ++i) {
        goods.bind(QStringLiteral("R"), QStringLiteral("R%1").arg(i));
        goods.bind(QStringLiteral("I"), goodsCode(i));
        goods.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(i));
        goods.bind(QStringLiteral("Q"), kStartStock);
        goods.bind(QStringLiteral("P"), 2.5 + i % 17);
        goods.bind(QStringLiteral("C"), i % 4 == 0 ? QVariant(2.0 + i % 17) : QVariant(0.0));
        goods.bind(QStringLiteral("K"), 1.5 + i % 13);
        goods.execute();
    }
    Statement member = db.prepare(QStringLiteral(
        "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,SUM_USE_MONEY,SUM_INTEGRAL) VALUES(:I,:N,0,0)"));
    for (int i = 0; i < plan.members; ++i) {
        member.bind(QStringLiteral("I"), memberCard(i));
        member.bind(QStringLiteral("N"), QStringLiteral("会员%1").arg(i));
        member.execute();
    }
    // One stock-in bill per verify, each over goods the tills sell too.
    for (int b = 0; b < plan.verifies; ++b) {
        // The record id must match the one RunTillLoad builds for the verify of bill b; BILL_ID
        // counts from 1.
        const QString bill = QStringLiteral("B26010112%1").arg(b, 4, 10, QLatin1Char('0'));
        db.execute(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,STATUS) "
                                  "VALUES(:I,:R,'商品采购入库单','未审核')"),
                   {{QStringLiteral("I"), QStringLiteral("2026%1").arg(b + 1, 3, 10, QLatin1Char('0'))},
                    {QStringLiteral("R"), bill}});
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
            "ENDPRODUCT_UNIT,STOCK_NUMBER,STOCK_PRICE) VALUES(:L,:B,:I,:N,'个',:Q,:P)"));
        // Bill b takes every third goods from b up to the smaller of plan.goods and 1500, e.g.
        // with 10 goods bill 1 takes goods 1, 4 and 7; from b = 3 on, bills repeat goods already
        // on earlier bills. Line ids are unique within a bill.
        for (int i = b; i < qMin(plan.goods, 1500); i += 3) {
            line.bind(QStringLiteral("L"), i + 1);
            line.bind(QStringLiteral("B"), bill);
            line.bind(QStringLiteral("I"), goodsCode(i));
            line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(i));
            line.bind(QStringLiteral("Q"), kBought);
            line.bind(QStringLiteral("P"), 3.0 + i % 11);
            line.execute();
        }
    }
    // ANALYZE runs after the commit, so the statistics include the new rows.
    tx.commit();
    // Statistics, as the server's autovacuum (or a shop's first days) would gather them.
    db.execute(QStringLiteral("ANALYZE"));
}

// Tickets paid but not yet settled plus tickets already settled; RunTillLoad polls this figure to
// decide when a step of the day is due.
int paidSoFar(Database& db) {
    return int(number(db, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS <> '未结帐'")) +
               number(db, QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE")));
}

QStringList check(Database& db, const TillLoadPlan& plan, const QList<TillFigures>& tills) {
    QStringList problems;
    const auto expectZero = [&](const QString& what, const QString& sql) {
        const double n = number(db, sql);
        if (n != 0) problems << QStringLiteral("%1: %2").arg(what).arg(n);
    };
    // Settled rows per record id, so that duplicates show up.
    QHash<QString, int> settled;
    {
        Statement st = db.prepare(QStringLiteral("SELECT SELL_RECORD_ID, COUNT(*) FROM KV_POS_MASTER_TABLE GROUP BY SELL_RECORD_ID"));
        while (st.next()) settled.insert(st.value(0).toString(), st.value(1).toInt());
    }
    int paid = 0, lines = 0;
    for (const TillFigures& t : tills) {
        if (!t.failure.isEmpty()) problems << QStringLiteral("till %1 failed: %2").arg(t.till, t.failure);
        for (const QString& e : t.errors) problems << QStringLiteral("till %1 was shown: %2").arg(t.till, e);
        // A paid id with no settled row reads as 0 from value() and is reported as settled 0
        // times.
        for (const QString& id : t.paid)
            if (settled.value(id) != 1)
                problems << QStringLiteral("ticket %1 of till %2 settled %3 times").arg(id, t.till).arg(settled.value(id));
        paid += int(t.paid.size());
        lines += t.lines;
    }
    // Once each paid id is matched once, a larger settled count means tickets were settled that no
    // till reported paying.
    if (settled.size() != paid) problems << QStringLiteral("%1 tickets settled, %2 paid").arg(settled.size()).arg(paid);
    const double keptLines = number(db, QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE"));
    // The lines counted are those on the tickets before payment, summed over all tills.
    if (keptLines != lines) problems << QStringLiteral("%1 lines settled, %2 paid").arg(keptLines).arg(lines);
    expectZero(QStringLiteral("ticket numbers given twice"),
               QStringLiteral("SELECT COUNT(*) FROM (SELECT SELL_ID FROM KV_POS_MASTER_TABLE GROUP BY SELL_ID HAVING COUNT(*) > 1) d"));
    // Checked after the last settlement, so any ticket still marked as paid in the open table was
    // missed.
    expectZero(QStringLiteral("paid tickets left unsettled"),
               QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS <> '未结帐'"));
    expectZero(QStringLiteral("settled lines without their ticket"),
               QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE d WHERE NOT EXISTS (SELECT 1 FROM "
                              "KV_POS_MASTER_TABLE m WHERE m.SELL_RECORD_ID = d.SELL_RECORD_ID)"));
    expectZero(QStringLiteral("settled tenders without their ticket"),
               QStringLiteral("SELECT COUNT(*) FROM KV_POS_TENDER_TABLE d WHERE NOT EXISTS (SELECT 1 FROM "
                              "KV_POS_MASTER_TABLE m WHERE m.SELL_RECORD_ID = d.SELL_RECORD_ID)"));
    expectZero(QStringLiteral("open lines without their ticket"),
               QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE d WHERE NOT EXISTS (SELECT 1 FROM "
                              "KV_POS_SELL_MASTER_TABLE m WHERE m.SELL_RECORD_ID = d.SELL_RECORD_ID)"));
    expectZero(QStringLiteral("settled tickets without a tender"),
               QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE m WHERE NOT EXISTS (SELECT 1 FROM "
                              "KV_POS_TENDER_TABLE d WHERE m.SELL_RECORD_ID = d.SELL_RECORD_ID)"));
    // Stock: start − sold + returned + bought, goods by goods.
    {
        Statement st = db.prepare(QStringLiteral(
            "SELECT g.ENDPRODUCT_ID, g.ENDPRODUCT_NUMBER, (SELECT COALESCE(SUM(SELL_NUMBER),0) - "
            "COALESCE(SUM(RETURN_NUMBER),0) FROM KV_POS_DETAIL_TABLE d WHERE d.ENDPRODUCT_ID = g.ENDPRODUCT_ID), "
            "(SELECT COALESCE(SUM(STOCK_NUMBER),0) FROM KV_STOCK_DETAIL_TABLE s WHERE s.ENDPRODUCT_ID = "
            "g.ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE g ORDER BY g.ENDPRODUCT_ID"));
        int wrong = 0;
        QString first;
        while (st.next()) {
            // The expected stock is start − (sold − returned) + bought, e.g. 100000 − (5 − 1) + 7
            // = 100003.
            const double expected = kStartStock - st.value(2).toDouble() + st.value(3).toDouble();
            // A 1e-6 tolerance; wrong++ == 0 keeps only the first goods for the message while
            // counting all of them.
            if (std::abs(st.value(1).toDouble() - expected) > 1e-6 && wrong++ == 0)
                first = QStringLiteral("%1 has %2, expected %3").arg(st.value(0).toString()).arg(st.value(1).toDouble()).arg(expected);
        }
        if (wrong) problems << QStringLiteral("stock of %1 goods wrong, e.g. %2").arg(wrong).arg(first);
    }
    // Members: their totals are their settled tickets'.
    {
        Statement st = db.prepare(QStringLiteral(
            "SELECT c.CLIENT_ID, c.SUM_INTEGRAL, c.SUM_USE_MONEY, (SELECT COALESCE(SUM(SELL_INTEGRAL),0) FROM "
            "KV_POS_MASTER_TABLE m WHERE m.CLIENT_ID = c.CLIENT_ID), (SELECT COALESCE(SUM(SELL_TOTAL_REAL_MONEY),0) - "
            "COALESCE(SUM(RETURN_TOTAL_REAL_MONEY),0) FROM KV_POS_MASTER_TABLE m WHERE m.CLIENT_ID = c.CLIENT_ID) FROM "
            "KV_CLIENT_TABLE c ORDER BY c.CLIENT_ID"));
        // Both points and spending may differ from the tickets' sums by at most half a cent.
        while (st.next())
            if (std::abs(st.value(1).toDouble() - st.value(3).toDouble()) > 0.005 ||
                std::abs(st.value(2).toDouble() - st.value(4).toDouble()) > 0.005)
                problems << QStringLiteral("member %1 has points %2 and spending %3, its tickets %4 and %5")
                                .arg(st.value(0).toString())
                                .arg(st.value(1).toDouble())
                                .arg(st.value(2).toDouble())
                                .arg(st.value(3).toDouble())
                                .arg(st.value(4).toDouble());
    }
    Q_UNUSED(plan);
    return problems;
}

// The settlement and the number of tickets it took.
std::pair<SettlementResult, int> settle(Database& db, const QString& who) {
    // The settlement is dated today and run as the given user. Tickets are counted by the
    // SUM_RECORD_ID it gave them; no id, as when nothing was settled, counts 0.
    NoProgress progress;
    SettlementRequest req;
    req.date = today();
    req.userName = who;
    SettlementResult r = RunSettlement(req, progress);
    const int n = r.sumRecordId.isEmpty() ? 0
                                          : int(number(db, QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE WHERE "
                                                                          "SUM_RECORD_ID = '%1'").arg(r.sumRecordId)));
    return {r, n};
}

// A missing file turns into the failure passed in, or "no figures" when none was passed. A failure
// written by the till takes precedence over the one passed in. Unreadable JSON gives an empty
// object, so the lists stay empty and lines is 0.
TillFigures readFigures(const QString& till, const QString& file, const QString& failure) {
    TillFigures f;
    f.till = till;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        f.failure = failure.isEmpty() ? QStringLiteral("no figures") : failure;
        return f;
    }
    const QJsonObject o = QJsonDocument::fromJson(in.readAll()).object();
    for (const QJsonValue v : o.value(QStringLiteral("scan")).toArray()) f.scanMs << v.toDouble();
    for (const QJsonValue v : o.value(QStringLiteral("pay")).toArray()) f.payMs << v.toDouble();
    for (const QJsonValue v : o.value(QStringLiteral("paid")).toArray()) f.paid << v.toString();
    for (const QJsonValue v : o.value(QStringLiteral("errors")).toArray()) f.errors << v.toString();
    f.lines = o.value(QStringLiteral("lines")).toInt();
    f.failure = o.value(QStringLiteral("failure")).toString();
    if (f.failure.isEmpty()) f.failure = failure;
    return f;
}

}  // namespace

// Nearest rank on a sorted copy: index ceil(p/100 × n) − 1, clamped to [0, n − 1]. E.g. with 10
// values, p = 95 gives index 9 (the largest), p = 50 gives index 4, and p = 0 gives index 0; an
// empty list gives 0.
double Percentile(QList<double> values, double p) {
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    const qsizetype i = qMin(values.size() - 1, qsizetype(std::ceil(p / 100.0 * values.size())) - 1);
    return values[qMax<qsizetype>(0, i)];
}

TillLoadResult RunTillLoad(const QString& location, const QString& tillProgram, const TillLoadPlan& plan) {
    TillLoadResult result;
    Database& db = Database::main();
    fillShop(db, plan);
    QTemporaryDir out;
    QList<QProcess*> tills;
    QElapsedTimer clock;
    clock.start();
    // Each till gets the location, its number from 1, the plan's counts and its own output file;
    // its stderr is forwarded to the test's.
    for (int n = 1; n <= plan.tills; ++n) {
        auto* p = new QProcess;
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(tillProgram, {location, QString::number(n), QString::number(plan.tickets), QString::number(plan.lines),
                               QString::number(plan.goods), QString::number(plan.members),
                               out.filePath(QStringLiteral("till%1.json").arg(n))});
        tills << p;
    }
    // The back office works while the tills sell: a verify and a settlement at even
    // steps of the day's tickets.
    const int total = plan.tills * plan.tickets;
    // Steps fall at fractions of the total that never reach the whole day, e.g. 1000 tickets and 3
    // steps give 250, 500 and 750; the tickets paid after the last step are settled at the end.
    const int steps = qMax(plan.settlements, plan.verifies);
    int verified = 0, settled = 0;
    for (int step = 1; step <= steps; ++step) {
        const int due = total * step / (steps + 1);
        // Waits in 20 ms polls, but stops waiting once every till has ended, so tills that stop
        // early do not hang the run.
        while (paidSoFar(db) < due && std::any_of(tills.begin(), tills.end(), [](QProcess* p) { return p->state() != QProcess::NotRunning; }))
            QThread::msleep(20);
        if (verified < plan.verifies) {
            // The verified counter rebuilds fillShop's record id for bill b.
            const QString bill = QStringLiteral("B26010112%1").arg(verified++, 4, 10, QLatin1Char('0'));
            QElapsedTimer t;
            t.start();
            const StockVerifyOutcome v = VerifyStockBill(bill, false, QStringLiteral("经理"), QDate::currentDate());
            result.verifyMs << t.nsecsElapsed() / 1e6;
            if (v.result != StockVerifyOutcome::Result::Done) result.problems << QStringLiteral("verify of %1 failed").arg(bill);
        }
        if (settled < plan.settlements) {
            ++settled;
            QElapsedTimer t;
            t.start();
            const auto [s, n] = settle(db, QStringLiteral("经理"));
            result.settleMs << t.nsecsElapsed() / 1e6;
            result.settledTickets << n;
            // NothingToSettle is accepted, because a step can come before anything has been paid.
            if (s.outcome != SettlementOutcome::Settled && s.outcome != SettlementOutcome::NothingToSettle)
                result.problems << QStringLiteral("settlement failed: %1 %2").arg(s.error, s.detail);
        }
    }
    for (int n = 0; n < tills.size(); ++n) {
        QProcess* p = tills[n];
        // Waits without a time limit. A crash or a nonzero exit code is reported as "exit N" and
        // passed on to readFigures.
        p->waitForFinished(-1);
        const QString failure = p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0
                                    ? QStringLiteral("exit %1").arg(p->exitCode())
                                    : QString();
        result.tills << readFigures(QString::number(n + 1), out.filePath(QStringLiteral("till%1.json").arg(n + 1)), failure);
        delete p;
    }
    // Measured before the final settlement, so it covers only the tills and the back-office work
    // done during selling.
    result.seconds = clock.nsecsElapsed() / 1e9;
    // What the tills paid after the last settlement of the day is settled now.
    QElapsedTimer idle;
    idle.start();
    const auto [last, n] = settle(db, QStringLiteral("经理"));
    result.lastSettleMs = idle.nsecsElapsed() / 1e6;
    result.lastSettledTickets = n;
    if (last.outcome != SettlementOutcome::Settled && last.outcome != SettlementOutcome::NothingToSettle)
        result.problems << QStringLiteral("last settlement failed: %1 %2").arg(last.error, last.detail);
    result.problems << check(db, plan, result.tills);
    return result;
}

// Runs in a till process. Every message box shown is recorded and reported as an error. Returns 1
// when a failure was noted, 2 when the figures cannot be written (the parent then finds no file),
// and 0 otherwise.
int RunLoadTill(const QString& location, const QString& till, int tickets, int lines, int goods, int members,
                const QString& outFile) {
    QJsonObject o;
    QJsonArray scan, pay, paid;
    int paidLines = 0;
    RecordMessages messages;
    try {
        SetProcessName(QStringLiteral("收银程序"));
        SetProcessTill(till);
        Database db;
        db.open(location);
        PosTicket t;
        t.userName = QStringLiteral("收银员") + till;
        t.userId = QStringLiteral("00") + till;
        t.today = today();
        t.ticketPrefix = till.toInt() % 100;
        t.prepare();
        // Seeded by the till number, so each till repeats its choices from run to run while the
        // tills differ from one another.
        QRandomGenerator random(quint32(till.toInt()));
        // A cashier's pace between scans (KVSHOP_LOAD_PACE_MS, none by default): without
        // it the tills measure how many scans the machine can do, not how long one takes.
        const int pace = qEnvironmentVariableIntValue("KVSHOP_LOAD_PACE_MS");
        for (int i = 0; i < tickets; ++i) {
            // Every seventh ticket (i = 6, 13, …) is a return of two lines with no member.
            const bool returning = i % 7 == 6;
            // Each ticket as if the screen had been opened anew: a cashier rings up one
            // ticket in more than a second, the load run many in one.
            t.ticketPrefix = (till.toInt() * 7 + i) % 100;
            t.prepare();
            t.sellType = QString::fromUtf8(returning ? kPosReturn : kPosSelling);
            // Every third sale takes a random member card, when there are members.
            if (!returning && i % 3 == 0 && members > 0)
                t.takeMember(memberCard(int(random.bounded(members))), QStringLiteral("会员资料里没有该卡号的记录"));
            const int count = returning ? 2 : lines;
            for (int j = 0; j < count; ++j) {
                // With a pace of p ms, the sleep lasts from p/2 to p/2 + p − 1 ms, e.g. 50–149 for
                // p = 100.
                if (pace > 0) QThread::msleep(quint64(pace / 2 + random.bounded(pace)));
                QElapsedTimer clock;
                clock.start();
                // As the sales screen looks a code up: how many goods it finds, then the first.
                const QString code = goodsCode(int(random.bounded(goods)));
                const QList<GoodsForSale> found =
                    CountGoodsForSale(db, code) > 0 ? GoodsForSalePage(db, code, {}, 0, 1) : QList<GoodsForSale>();
                // The quantity is 1 or 2. A refused scan records the failure and ends this
                // ticket's scans only; the ticket is still paid with the lines it has, and the
                // next tickets follow.
                if (found.isEmpty() || !t.start() || !t.addGoods(found.first(), 1 + double(random.bounded(2)))) {
                    o.insert(QStringLiteral("failure"), QStringLiteral("a scan was refused"));
                    break;
                }
                scan.append(clock.nsecsElapsed() / 1e6);
            }
            // Now and then the customer steps aside and comes back.
            if (!returning && i % 5 == 2) {
                const QString id = t.recordId();
                t.hold();
                if (!t.recall(id)) o.insert(QStringLiteral("failure"), QStringLiteral("a held ticket did not come back"));
            }
            // Pays exactly the amount due as one cash tender. A member earns floor(due / 10)
            // points, e.g. 57.80 gives 5.
            PosPayment p;
            p.boxes = t.totals();
            p.tendered = p.boxes.due;
            const double due = ParseMoney(p.boxes.due);
            p.tenders = {{QStringLiteral("01"), QStringLiteral("现金"), true, due, {}}};
            if (!t.memberId.isEmpty()) p.points = QString::number(std::floor(due / 10));
            // Read before pay() and clear(), which end the ticket.
            const QString id = t.recordId();
            const int n = t.lineCount();
            QElapsedTimer clock;
            clock.start();
            t.pay(p);
            pay.append(clock.nsecsElapsed() / 1e6);
            paid.append(id);
            paidLines += n;
            t.clear();
        }
    } catch (const std::exception& e) {
        o.insert(QStringLiteral("failure"), QString::fromUtf8(e.what()));
    }
    QJsonArray errors;
    for (const QString& text : messages->texts()) errors.append(text);
    o.insert(QStringLiteral("scan"), scan);
    o.insert(QStringLiteral("pay"), pay);
    o.insert(QStringLiteral("paid"), paid);
    o.insert(QStringLiteral("lines"), paidLines);
    o.insert(QStringLiteral("errors"), errors);
    QFile file(outFile);
    if (!file.open(QIODevice::WriteOnly)) return 2;
    file.write(QJsonDocument(o).toJson(QJsonDocument::Compact));
    return o.contains(QStringLiteral("failure")) ? 1 : 0;
}

}  // namespace kvtest
