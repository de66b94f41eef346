// The indexes of the kept ticket lines (KV_POS_DETAIL_TABLE) on a settled year (the BIG
// shop of bench_yeardata: 100,000 goods, 73,000 tickets, 730,000 lines): each index with
// its size, each statement of the program that reads or writes the kept lines with the
// engine's plan and its time (median of three), first with the indexes a shop had
// before the schema step that narrows them, then after it; the bytes a kept line takes
// before and after. On the file and on a private PostgreSQL server (unless --file-only).
// Prints figures and ratios only.
//
//   bench_lineindexes [days] [--file-only]
#include "BenchUsage.h"
#include "BenchServer.h"
#include "YearShop.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/OrderSuggestLogic.h"
#include "purchasing/PurchaseQueryLogic.h"
#include "reports/ReportsLogic.h"
#include "reports/ShopFiguresLogic.h"
#include "settlement/MemberQueryLogic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kv;

namespace {

// The database name for QueryString and ExecSql, which take a name where the functions below take
// the Database object.
const QString Db = QString::fromUtf8(kDatabaseName);

// One measured statement. review times `run` when it is set; otherwise an UPDATE is timed inside a
// transaction that is not committed, and any other text is read to its last row. Only a non-empty
// `sql` gets its plan printed.
struct Case {
    QString what;
    QString sql;                  // explained and timed; empty: only `run` is timed
    std::function<void()> run;    // the program's own function, when it has one
};

// Runs f three times and returns the middle time in milliseconds, so one slow or fast run does not
// set the figure: runs of 12.0, 9.5 and 30.1 ms sort to 9.5, 12.0, 30.1 and give 12.0.
double runMs(const std::function<void()>& f) {
    std::vector<double> t;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        t.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(t.begin(), t.end());
    return t[1];
}

// Asks the engine for the plan of sql and joins its steps with "; ". PostgreSQL's EXPLAIN returns
// one text column per plan line; SQLite's EXPLAIN QUERY PLAN returns id, parent, an unused column
// and the detail text, hence column 3 there.
QString planOf(Database& db, const QString& sql) {
    const bool server = db.engine().kind() == EngineKind::Postgres;
    Statement st = db.prepare((server ? QStringLiteral("EXPLAIN (COSTS OFF) ") : QStringLiteral("EXPLAIN QUERY PLAN ")) + sql, false);
    QStringList steps;
    while (st.next()) steps << st.value(server ? 0 : 3).toString().trimmed();
    return steps.join(QStringLiteral("; "));
}

// Steps through every row and drops it, so the time covers producing the whole result and not only
// its first row.
void readAll(Database& db, const QString& sql) {
    Statement st = db.prepare(sql, false);
    while (st.next()) {
    }
}

// Index name and bytes, the table first.
std::vector<std::pair<QString, double>> sizes(Database& db) {
    std::vector<std::pair<QString, double>> out;
    // On PostgreSQL the sizes come from pg_relation_size: one row for the table and one for each
    // index that pg_indexes lists for it, each index name cast to regclass through quote_ident.
    if (db.engine().kind() == EngineKind::Postgres) {
        Statement st = db.prepare(QStringLiteral("SELECT 'TABLE', pg_relation_size('kv_pos_detail_table') UNION ALL "
                                                 "SELECT indexname, pg_relation_size(quote_ident(indexname)::regclass) FROM pg_indexes "
                                                 "WHERE tablename = 'kv_pos_detail_table'"),
                                  false);
        while (st.next()) out.emplace_back(st.value(0).toString(), st.value(1).toDouble());
        return out;
    }
    // On SQLite the dbstat table gives one row per page with its pgsize; summing per name gives
    // the bytes of the table and of each of its indexes, with the table's row relabelled TABLE and
    // the largest first.
    Statement st = db.prepare(QStringLiteral("SELECT CASE WHEN name = 'KV_POS_DETAIL_TABLE' THEN 'TABLE' ELSE name END, SUM(pgsize) "
                                             "FROM dbstat WHERE name = 'KV_POS_DETAIL_TABLE' OR name IN (SELECT name FROM sqlite_master "
                                             "WHERE type = 'index' AND tbl_name = 'KV_POS_DETAIL_TABLE') GROUP BY name ORDER BY 2 DESC"),
                              false);
    while (st.next()) out.emplace_back(st.value(0).toString(), st.value(1).toDouble());
    return out;
}

// Adds the bytes of the table and all its indexes and divides by the kept lines to give bytes a
// line; with print each part is also shown in MB and per line. For example a 60 MB table over
// 730,000 lines is 62,914,560 / 730,000, about 86.2 bytes a line.
double perLine(Database& db, int lines, bool print) {
    double total = 0;
    for (const auto& [name, bytes] : sizes(db)) {
        total += bytes;
        if (print) std::printf("    %-40s %8.1f MB  %6.1f bytes a line\n", qPrintable(name), bytes / 1048576.0, bytes / lines);
    }
    return total / lines;
}

// Puts back the indexes a shop had before the narrowing: one on ENDPRODUCT_ID and a full index on
// the two ORIGINAL columns. The ORIGINAL index is dropped before it is created so that a partial
// one left by newIndexes or by the schema step is replaced, where CREATE INDEX IF NOT EXISTS would
// keep it.
void oldIndexes(Database& db) {
    db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS \"IX_KV_POS_DETAIL_TABLE_3\" ON KV_POS_DETAIL_TABLE (ENDPRODUCT_ID)"));
    db.execute(QStringLiteral("DROP INDEX IF EXISTS KV_POS_DETAIL_TABLE_ORIGINAL"));
    db.execute(QStringLiteral("CREATE INDEX KV_POS_DETAIL_TABLE_ORIGINAL ON KV_POS_DETAIL_TABLE (ORIGINAL_RECORD_ID, ORIGINAL_DETAIL_ID)"));
}

// Drops the ENDPRODUCT_ID index and rebuilds the ORIGINAL index as a partial index, so only lines
// that carry an ORIGINAL_RECORD_ID take room in it. A statement can use it only when its WHERE
// implies ORIGINAL_RECORD_ID IS NOT NULL, as the equality in the returns case below does.
void newIndexes(Database& db) {
    db.execute(QStringLiteral("DROP INDEX IF EXISTS \"IX_KV_POS_DETAIL_TABLE_3\""));
    db.execute(QStringLiteral("DROP INDEX IF EXISTS KV_POS_DETAIL_TABLE_ORIGINAL"));
    db.execute(QStringLiteral("CREATE INDEX KV_POS_DETAIL_TABLE_ORIGINAL ON KV_POS_DETAIL_TABLE (ORIGINAL_RECORD_ID, ORIGINAL_DETAIL_ID) "
                              "WHERE ORIGINAL_RECORD_ID IS NOT NULL"));
}

// Builds the statements measured on both passes. The ticket, goods, name and category are read
// from the filled year so each statement touches rows that exist: the highest ticket id sold on
// the day 30 days before the year's last, the lowest goods code on that ticket, and that goods'
// lowest name and category among the kept lines.
std::vector<Case> cases(Database& db, const kvtest::YearShopFigures& year) {
    const QDate first(2026, 1, 1), last = year.last, month = last.addDays(-30);
    // A goods item, a ticket, a category and a member as the year has them.
    const auto value = [&](const QString& sql) { return QueryString(Db, sql); };
    const QString ticket = value(QStringLiteral("SELECT MAX(SELL_RECORD_ID) FROM KV_POS_MASTER_TABLE WHERE SELL_DATE = %1").arg(DateLiteral(month)));
    const QString goods = value(QStringLiteral("SELECT MIN(ENDPRODUCT_ID) FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = %1").arg(Quoted(ticket)));
    const QString name = value(QStringLiteral("SELECT MIN(ENDPRODUCT_NAME) FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_ID = %1").arg(Quoted(goods)));
    const QString type = value(QStringLiteral("SELECT MIN(ENDPRODUCT_TYPE_ID) FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_ID = %1").arg(Quoted(goods)));
    const QString member = QStringLiteral("M00042");
    // Shared head of the two find statements, which read whole tickets whose lines hold the goods.
    const QString head = QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE WHERE ");
    // The first ten cases carry SQL; the three after them time the program's own functions, so
    // they get a time but no plan. The category move sets ENDPRODUCT_TYPE_ID to the goods' own
    // category, so each matched row is rewritten with the value it already holds.
    std::vector<Case> out = {
        {QStringLiteral("a kept ticket's lines (已日结商品销售单据查询, page [B])"),
         QStringLiteral("SELECT  *  FROM  KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = %1  ORDER BY ENDPRODUCT_ID").arg(Quoted(ticket)), {}},
        {QStringLiteral("tickets holding a goods code (find)"),
         head + QStringLiteral("( SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_ID = %1) ) ORDER BY SELL_ID")
                    .arg(Quoted(goods)),
         {}},
        {QStringLiteral("tickets holding a goods name (find)"),
         head + QStringLiteral("( SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_NAME = %1) ) ORDER BY SELL_ID")
                    .arg(Quoted(name)),
         {}},
        {QStringLiteral("a goods moved to another category (移动)"),
         QStringLiteral("UPDATE KV_POS_DETAIL_TABLE SET ENDPRODUCT_TYPE_ID = %1 WHERE ENDPRODUCT_ID = %2 AND ENDPRODUCT_NAME = %3")
             .arg(Quoted(type), Quoted(goods), Quoted(name)),
         {}},
        {QStringLiteral("a category still used by kept lines (delete)"),
         QStringLiteral("SELECT COUNT(ENDPRODUCT_TYPE_ID) FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_TYPE_ID =%1").arg(Quoted(type)), {}},
        {QStringLiteral("a member's goods of the year"), MemberGoodsSql(member, first, last, TicketKinds::All, 0), {}},
        {QStringLiteral("the members who bought a goods"), GoodsMembersSql(goods, first, last), {}},
        {QStringLiteral("sales goods report, the year"), SellEndproductSql(first, last, {}, 0), {}},
        {QStringLiteral("sales goods report, a month"), SellEndproductSql(month, last, {}, 0), {}},
        {QStringLiteral("what returns took of a kept ticket"),
         QStringLiteral("SELECT ORIGINAL_DETAIL_ID, SUM(RETURN_NUMBER) FROM KV_POS_DETAIL_TABLE WHERE ORIGINAL_RECORD_ID = %1 "
                        "AND NOT (SELL_RECORD_ID = 'X' AND DETAIL_RECORD_ID = 'Y') GROUP BY ORIGINAL_DETAIL_ID")
             .arg(Quoted(ticket)),
         {}},
        {QStringLiteral("a goods' movement (商品入出库明细)"), {}, [goods, name] { LoadGoodsMovement(goods, name); }},
        {QStringLiteral("the owner's charts (经营数据图表)"), {}, [last] { LoadShopFigures(last); }},
        {QStringLiteral("order suggestions (商品订货建议)"), {}, [last] { SuggestOrders(last, 30); }},
    };
    // A day's settlement writes its lines: every index takes them.
    out.push_back({QStringLiteral("a day's 2,000 lines written (settlement)"), {}, [&db, goods] {
                       // The statement is prepared inside the timed function, so each of the three
                       // runs pays for preparing it as well as for the 2,000 inserts under one
                       // transaction.
                       Transaction tx(db);
                       Statement ins = db.prepare(QStringLiteral(
                           "INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                           "ENDPRODUCT_TYPE_ID,SELL_NUMBER,SELL_REAL_MONEY,SELL_DATE) VALUES (:L,:T,:G,'x','t',1,1,'2027-01-01')"));
                       for (int i = 0; i < 2000; ++i) {
                           ins.bind(QStringLiteral("L"), QString::number(i % 10));
                           ins.bind(QStringLiteral("T"), QStringLiteral("Z%1").arg(i / 10));
                           // Goods codes are 69 followed by (i * 7919) % 100000 padded to 11
                           // digits: i = 2 gives 15838 and the code 6900000015838. Consecutive
                           // rows thus get codes far apart, and an index on the goods column takes
                           // their entries at scattered places.
                           ins.bind(QStringLiteral("G"), QStringLiteral("69%1").arg((i * 7919) % 100000, 11, 10, QLatin1Char('0')));
                           ins.execute();
                       }
                       // rolled back: the year stays as it was
                   }});
    return out;
}

// Runs every case on the old index set and then on the narrowed one. Each pass changes the
// indexes, runs ANALYZE so the planner's statistics cover the indexes now present, prints the
// sizes, then times each case and prints its plan.
void review(const char* engine, Database& db, const kvtest::YearShopFigures& year) {
    const std::vector<Case> all = cases(db, year);
    std::vector<double> before;
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 0) oldIndexes(db);
        else newIndexes(db);
        ExecSql(Db, QStringLiteral("ANALYZE"));
        std::printf("\n%s, %s:\n", engine, pass == 0 ? "the kept lines' indexes as they were" : "narrowed");
        const double bytes = perLine(db, year.lines, true);
        std::printf("    %-40s %8s     %6.1f bytes a line (table and indexes)\n", "all", "", bytes);
        for (size_t i = 0; i < all.size(); ++i) {
            const Case& c = all[i];
            // A set `run` wins; then an UPDATE, matched only by its upper-case start, runs in a
            // transaction left uncommitted so all three runs and both passes update the same rows;
            // any other text is read in full.
            const double ms = runMs([&] {
                if (c.run) return c.run();
                if (c.sql.startsWith(QLatin1String("UPDATE"))) {
                    Transaction tx(db);
                    db.execute(c.sql);
                    return;  // rolled back
                }
                readAll(db, c.sql);
            });
            // Pass 0 stores one time per case in order, so before[i] on pass 1 is the same case.
            // The ratio is after over before: 4.0 ms before and 1.0 ms after prints ratio 0.25,
            // and anything below 1 is faster once narrowed.
            if (pass == 0) before.push_back(ms);
            std::printf("  %-52s %8.1f ms%s\n", qPrintable(c.what), ms,
                        pass == 1 ? qPrintable(QStringLiteral("  (before %1 ms, ratio %2)").arg(before[i], 0, 'f', 1).arg(ms / before[i], 0, 'f', 2))
                                  : "");
            // The plan is asked for after the timing, so EXPLAIN does not count in the time.
            if (!c.sql.isEmpty()) std::printf("      plan: %s\n", qPrintable(planOf(db, c.sql)));
        }
    }
    // Flushes so the file figures are out before main goes on to build and fill the server shop.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_lineindexes [DAYS] [--file-only]\n"
                        "  the indexes of a settled year's kept ticket lines (DAYS settled days, a year by default) on a shop file\n"
                        "  and on a PostgreSQL server: each with the statements that use it, their plans and times, and the\n"
                        "  bytes a line takes before and after the narrowing\n";
    // A non-negative code from BenchUsage ends the program with it; a negative one lets the run go
    // on, with --file-only passed as an option it accepts.
    if (const int code = BenchUsage(argc, argv, usage, {"--file-only"}); code >= 0) return code;
    QCoreApplication app(argc, argv);
    kvtest::YearShopSize size;
    // Only a first argument not starting with '-' is read as the number of days; otherwise size
    // keeps its own default.
    if (argc > 1 && argv[1][0] != '-') size.days = atoi(argv[1]);
    const bool fileOnly = app.arguments().contains(QStringLiteral("--file-only"));
    CleanUpOnSignals();
    {
        // The braces end the file shop before the server part begins.
        BenchShop shop;
        ShopFolder folder(shop);
        // The year's counts feed the banner and, through year.lines, the bytes a line in review.
        const kvtest::YearShopFigures year = kvtest::FillYearShop(shop.db, size);
        std::printf("file: %d goods, %d tickets, %d kept lines\n", year.goods, year.tickets, year.lines);
        review("embedded engine (a SQLite file)", shop.db, year);
    }
    if (!fileOnly) {
        // The script hands the folder to the server's own user.
        QTemporaryDir serverDir(QDir::tempPath() + QStringLiteral("/kvbench-pg-XXXXXX"));
        // An empty result means no server was started; the server part is then skipped without a
        // line of output.
        const QString server = startServer(serverDir.path());
        if (!server.isEmpty()) {
            // An exception while filling or reviewing the server shop is printed, and stopServer
            // still runs after it.
            try {
                BenchShop shop(server);
                ShopFolder folder(shop);
                const kvtest::YearShopFigures year = kvtest::FillYearShop(shop.db, size);
                std::printf("server: %d goods, %d tickets, %d kept lines\n", year.goods, year.tickets, year.lines);
                review("database server (PostgreSQL)", shop.db, year);
            } catch (const std::exception& e) {
                std::printf("server: %s\n", e.what());
            }
            stopServer();
        }
    }
    return 0;
}
