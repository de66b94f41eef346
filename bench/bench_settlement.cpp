// The daily settlement of 2,000 tickets x 10 lines over 5,000 goods and 300 members:
// as one transaction, as the same statements each committing on its own, and beside
// a lower bound (the tickets and lines copied with plain INSERT ... SELECT in one
// transaction). Then the settled-tickets window's queries over a year of kept
// tickets (730,000 lines). Prints figures and ratios only; --quick skips the
// autocommit run.
#include "BenchUsage.h"
#include "BenchDay.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "platform/EngineConfig.h"
#include "settlement/SettlementLogic.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv;

namespace {

// The sizes come from BenchDay, shared with FillDayOfTickets, so the printed counts match what was
// filled.
constexpr int kTickets = kDayTickets, kLines = kDayLines, kGoods = kDayGoods, kMembers = kDayMembers;


// Each instance gives a timed run a fresh temporary directory. It points KVSHOP_HOME at it,
// creates the database and fills one day of tickets. A non-empty result from CreateDatabase ends
// the program with code 1. tmp is declared before db, so db is destroyed first and the directory
// goes last.
struct Shop {
    QTemporaryDir tmp;
    Database db;
    Shop() {
        qputenv("KVSHOP_HOME", tmp.path().toUtf8());
        const QString dir = tmp.path() + QStringLiteral("/shop/data");
        if (!CreateDatabase(dir, QString::fromUtf8(kAliasName)).isEmpty()) std::exit(1);
        db.open(dir);
        FillDayOfTickets(db);
    }
};

// Only RunSettlement is timed, since the fill happens in Shop's constructor. Any result other than
// Settled with no messages ends the program with code 2. The last field chosen here turns
// autocommit on.
double settleMs(bool autocommit) {
    Shop shop;
    NoProgress p;
    QElapsedTimer t;
    t.start();
    const SettlementResult r = RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("bench"), {}, autocommit}, p);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    if (r.outcome != SettlementOutcome::Settled || !r.messages.isEmpty()) {
        std::fprintf(stderr, "settlement failed: %s %s\n", qPrintable(r.error), qPrintable(r.detail));
        std::exit(2);
    }
    return ms;
}

// Copies the day's tickets and lines into the kept tables with two INSERT ... SELECT statements
// over a few columns, in one transaction. This gives the floor that a settlement moving these rows
// can be compared against.
double lowerBoundMs() {
    Shop shop;
    QElapsedTimer t;
    t.start();
    Transaction tx(shop.db);
    shop.db.execute(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,"
                                   "CLIENT_ID,SELL_TOTAL_MONEY,SELL_TOTAL_REAL_MONEY) SELECT SELL_ID,SELL_RECORD_ID,SELL_TYPE,"
                                   "SELL_DATE,STATUS,CLIENT_ID,SELL_TOTAL_MONEY,SELL_TOTAL_REAL_MONEY FROM "
                                   "KV_POS_SELL_MASTER_TABLE"));
    shop.db.execute(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                                   "ENDPRODUCT_NAME,SELL_NUMBER,SELL_MONEY,SELL_REAL_MONEY) SELECT DETAIL_RECORD_ID,"
                                   "SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER,SELL_MONEY,SELL_REAL_MONEY "
                                   "FROM KV_POS_SELL_DETAIL_TABLE"));
    tx.commit();
    return double(t.nsecsElapsed()) / 1e6;
}

// A year of kept tickets: 200 a day, 10 lines each.
void queries() {
    QTemporaryDir tmp;
    qputenv("KVSHOP_HOME", tmp.path().toUtf8());
    const QString dir = tmp.path() + QStringLiteral("/shop/data");
    if (!CreateDatabase(dir, QString::fromUtf8(kAliasName)).isEmpty()) std::exit(1);
    Database db;
    db.open(dir);
    {
        Transaction tx(db);
        Statement ticket = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SUM_RECORD_ID,SELL_DATE,STATUS,"
            "SELL_TOTAL_MONEY,SELL_TOTAL_REAL_MONEY,SELL_COST_MONEY) VALUES (:I,:I,'商品销售',:S,:D,'已结帐',10,10,6)"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER,"
            "SELL_MONEY,SELL_REAL_MONEY) VALUES (:L,:T,:G,:G,1,1,1)"));
        const QDate first(2026, 1, 1);
        for (int t = 0; t < 73000; ++t) {
            const QString id = QStringLiteral("T%1").arg(t, 8, 10, QLatin1Char('0'));
            ticket.bind(QStringLiteral("I"), id);
            // The settlement id is the day number from 1 padded to six digits behind a fixed
            // prefix, one per 200 tickets.
            ticket.bind(QStringLiteral("S"), QStringLiteral("2026%1").arg(t / 200 + 1, 6, 10, QLatin1Char('0')));
            ticket.bind(QStringLiteral("D"), first.addDays(t / 200));
            ticket.execute();
            for (int l = 0; l < 10; ++l) {
                line.bind(QStringLiteral("L"), QString::number(l));
                line.bind(QStringLiteral("T"), id);
                line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg((t * 10 + l) % kGoods, 5, 10, QLatin1Char('0')));
                line.execute();
            }
        }
        tx.commit();
    }
    // Times building, setting and opening the query, then prints the row count it read.
    const auto open = [&](const char* what, const QString& sql) {
        QElapsedTimer t;
        t.start();
        TKVQuery q;
        q.setSql(sql);
        q.open();
        std::printf("  %-44s %8.1f ms  (%d rows)\n", what, double(t.nsecsElapsed()) / 1e6, q.recordCount());
    };
    std::printf("settled-tickets window over 73,000 kept tickets / 730,000 lines:\n");
    open("a month's tickets (list)", QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE WHERE (SELL_DATE >= '2026-06-01' AND "
                                                   "SELL_DATE <= '2026-06-30') ORDER BY SELL_ID"));
    open("tickets holding a goods name", QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE WHERE ( SELL_RECORD_ID IN(SELECT "
                                                       "SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_NAME = "
                                                       "'G00042')) ORDER BY SELL_ID"));
    open("all tickets (全部数据)", QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE   ORDER BY SELL_ID"));
    // Ticket T00036500 is index 36,500, on day 182 of the fill, with ten lines.
    open("the lines of one ticket", QStringLiteral("SELECT  *  FROM  KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = 'T00036500' "
                                                  " ORDER BY ENDPRODUCT_ID"));
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_settlement [--quick]\n"
                        "  the daily settlement of 2000 tickets x 10 lines; --quick skips the autocommit run\n";
    if (const int code = BenchUsage(argc, argv, usage, {"--quick"}); code >= 0) return code;
    QCoreApplication app(argc, argv);
    std::printf("settlement of %d tickets x %d lines, %d goods, %d members:\n", kTickets, kLines, kGoods, kMembers);
    // Every run builds its own Shop, so the transaction run, the lower bound and the autocommit
    // run each start from an unsettled day.
    const double one = settleMs(false);
    const double lower = lowerBoundMs();
    // The autocommit run waits for a disk flush per statement: minutes on a slow disk.
    const bool quick = argc > 1 && QByteArray(argv[1]) == "--quick";
    const double each = quick ? 0 : settleMs(true);
    std::printf("  one transaction          %8.1f ms\n", one);
    // Autocommit time over transaction time, e.g. 9,000 ms against 900 ms prints 10.0x.
    if (!quick) std::printf("  autocommit per statement %8.1f ms  (%.1fx the transaction)\n", each, each / one);
    std::printf("  lower bound INSERT..SELECT %6.1f ms  (transaction is %.1fx the bound)\n", lower, one / lower);
    queries();
    return 0;
}
