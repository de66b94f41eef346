// The two goods reports at the sizes a shop reaches: the sales goods report over a
// year of kept tickets (730,000 lines of 5,000 goods) and the purchase goods report
// over 200,000 document lines. Each statement is timed through the query component
// (as the window runs it) and beside it as the bare engine runs the same text.
// Prints figures and ratios only.
#include "BenchUsage.h"
#include "data/SqliteEngine.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Query.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/EngineConfig.h"
#include "reports/ReportsLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <ctime>
#include <vector>
#include <sqlite3.h>

using namespace kv;

namespace {
// The first day of the filled range: the fill spreads tickets and documents forward from here, and
// every report case starts its range here.
const QDate Start(2026, 1, 1);

// Processor time of the whole process in milliseconds, read from the POSIX per-process CPU clock.
// The difference of two readings is the work done between them, whatever else the machine is
// running.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One timed run: wall and processor milliseconds, plus the rows the statement returned, so the
// component run and the bare run can be checked against each other row for row.
struct Timing {
    double wall = 0, cpu = 0;
    int rows = 0;
};

// Runs the statement straight on the SQLite handle. It prepares the statement, steps through every
// row counting them without reading any column, then finalizes. A statement the engine refuses
// ends the program with exit code 3.
Timing bare(Database& db, const QString& sql) {
    // The dialect translation is done before the clocks start, so only preparing and stepping are
    // timed.
    const QByteArray text = TranslateSql(sql, false).sql.toUtf8();
    Timing t;
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.sqlite()->handle(), text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::printf("bare engine refused: %s\n", sqlite3_errmsg(db.sqlite()->handle()));
        std::exit(3);
    }
    while (sqlite3_step(st) == SQLITE_ROW) ++t.rows;
    sqlite3_finalize(st);
    // Nanoseconds to milliseconds, e.g. 12,500,000 ns gives 12.5.
    t.wall = wall.nsecsElapsed() / 1e6;
    t.cpu = cpuMs() - cpu0;
    return t;
}

// The same statement through TQuery, as a window opens it. The query object is built inside the
// timed span, so its construction, setSql and open all count.
Timing component(const QString& sql) {
    Timing t;
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    TQuery q;
    q.setSql(sql);
    q.open();
    t.rows = q.recordCount();
    t.wall = wall.nsecsElapsed() / 1e6;
    t.cpu = cpuMs() - cpu0;
    return t;
}

// Prefixes EXPLAIN QUERY PLAN and joins column 3 of each returned row (SQLite's detail text for a
// plan step) with "; ". The printed line then names the indexes the engine chose.
QString planOf(Database& db, const QString& sql) {
    Statement st = db.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + sql, false);
    QStringList steps;
    while (st.next()) steps << st.value(3).toString();
    return steps.join(QStringLiteral("; "));
}

// Wall and processor time: the machine is shared, so the processor time is the figure
// that tells the statement's own cost when others are busy.
Timing report(Database& db, const char* name, const QString& sql) {
    // This run's figures are thrown away. It only brings the tables' pages into cache, so the
    // timed bare run and the component run after it both start warm.
    bare(db, sql);  // warm the page cache once
    const Timing b = bare(db, sql);
    const Timing c = component(sql);
    // The ratio is the component's wall time over the bare wall time, e.g. 120 ms against 100 ms
    // prints 1.20. The verdict looks only at the component's processor time against 1000 ms.
    std::printf("%-46s %5d rows  query component %7.1f ms (cpu %7.1f)  bare engine %7.1f ms (cpu %7.1f)  ratio %.2f  %s\n", name,
                c.rows, c.wall, c.cpu, b.wall, b.cpu, c.wall / b.wall, c.cpu < 1000 ? "under a second of cpu" : "OVER A SECOND");
    std::printf("    plan: %s\n", qPrintable(planOf(db, sql)));
    // Only the component timing is returned, since that is what the window pays; the callers
    // compare these figures.
    return c;
}

// The statement as first written: the engine then walks the per-document index.
QString plain(QString sql) {
    // Works on a copy, since the text is taken by value. It strips the unary plus from
    // SELL_RECORD_ID and BILL_RECORD_ID and drops the concatenation with an empty string. In
    // SQLite either one keeps the planner from using an index on that column, so without them the
    // per-document index can be chosen again.
    return sql.replace(QStringLiteral("+A.SELL_RECORD_ID"), QStringLiteral("A.SELL_RECORD_ID"))
        .replace(QStringLiteral(" || ''"), QString())
        .replace(QStringLiteral("+BILL_RECORD_ID"), QStringLiteral("BILL_RECORD_ID"));
}
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_reports [SALE_LINES [STOCK_LINES [SQL...]]]\n"
                        "  the goods reports over SALE_LINES (default 730000) and STOCK_LINES (default 200000); each SQL runs first\n";
    // A non-negative code from BenchUsage ends the program with that code before anything is
    // filled.
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    // A non-numeric argument gives 0 through atoi, and then no tickets or documents are written.
    const int saleLines = argc > 1 ? atoi(argv[1]) : 730000;
    const int stockLines = argc > 2 ? atoi(argv[2]) : 200000;
    // Goods codes run from G00000 to G04999, the modulo below keeping every line inside this
    // range.
    const int goods = 5000;
    BenchShop shop;
    Database& db = shop.db;
    QElapsedTimer fill;
    fill.start();
    {
        // Every insert of the fill happens inside this one transaction, committed once at the end.
        Transaction tx(db);
        // Tickets of ten lines spread over the year.
        Statement master = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE) VALUES(:ID,:ID,'销售',:D)"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,"
            "SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,"
            "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,SELL_DATE) VALUES(:L,:ID,:G,:N,'个','T',6,1,10,10,1,9,0,0,0,0,0,:D)"));
        // Integer division drops a remainder: 730,005 lines gives 73,000 tickets, i.e. 730,000
        // lines, while the printed count still shows the argument.
        const int tickets = saleLines / 10;
        for (int i = 0; i < tickets; ++i) {
            // Nine-digit zero padding, e.g. ticket 42 becomes T000000042, so string order matches
            // creation order.
            const QString id = QStringLiteral("T%1").arg(i, 9, 10, QLatin1Char('0'));
            master.bind(QStringLiteral("ID"), id);
            // Day offset i*365/tickets. With 73,000 tickets that is 200 a day, and ticket 36,500
            // lands 182 days after Start.
            master.bind(QStringLiteral("D"), Start.addDays(i * 365 / tickets).toString(Qt::ISODate));
            master.execute();
            for (int l = 0; l < 10; ++l) {
                // Ticket 0 takes goods 0, 131, 262 … 1179, and each later ticket shifts by 7, so
                // the lines spread over all 5,000 goods.
                const int g = (i * 7 + l * 131) % goods;
                line.bind(QStringLiteral("L"), id + QString::number(l));
                line.bind(QStringLiteral("ID"), id);
                // Each line carries its ticket's date; the date condition of the report reads it,
                // as the comparison further down measures.
                line.bind(QStringLiteral("D"), Start.addDays(i * 365 / tickets).toString(Qt::ISODate));
                line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
                line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
                line.execute();
            }
        }
        // Purchase documents of twenty lines.
        Statement doc = db.prepare(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,"
                                                  "PROVIDER_NAME,STATUS) VALUES(:ID,:ID,'商品采购入库单',:D,'P1','甲厂','已审核')"));
        // Here DETAIL_RECORD_ID is the number i*20+l, unique over all documents, unlike the sales
        // lines' text ids.
        Statement sline = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,STOCK_COST_PRICE,"
            "STOCK_NUMBER,STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,RETURN_TAX_MONEY,"
            "RETURN_DETAIL_MONEY) VALUES(:L,:ID,:G,:N,'个',6,10,60,0,60,0,0,0,0,0)"));
        // 200,000 lines gives 10,000 documents of twenty lines, about 27 a day over the 365 days.
        const int docs = stockLines / 20;
        for (int i = 0; i < docs; ++i) {
            const QString id = QStringLiteral("S%1").arg(i, 9, 10, QLatin1Char('0'));
            doc.bind(QStringLiteral("ID"), id);
            doc.bind(QStringLiteral("D"), Start.addDays(i * 365 / docs).toString(Qt::ISODate));
            doc.execute();
            for (int l = 0; l < 20; ++l) {
                const int g = (i * 13 + l * 251) % goods;
                sline.bind(QStringLiteral("L"), i * 20 + l);
                sline.bind(QStringLiteral("ID"), id);
                sline.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
                sline.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
                sline.execute();
            }
        }
        tx.commit();
    }
    // Statistics are gathered after the fill so the planner's choices reflect the filled sizes.
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
    std::printf("filled %d sales lines and %d purchase lines in %.1f s\n", saleLines, stockLines, fill.nsecsElapsed() / 1e9);

    const QDate yearEnd(2026, 12, 31), monthEnd(2026, 1, 31);
    struct Case {
        const char* name;
        QString sql;
    };
    // The report builders' last argument differs between the cases as their names say. The order
    // matters, because now[1] below must be the year by quantity.
    const Case cases[] = {
        {"sales goods report, a month, by quantity", SellEndproductSql(Start, monthEnd, {}, 0)},
        {"sales goods report, the year, by quantity", SellEndproductSql(Start, yearEnd, {}, 0)},
        {"sales goods report, the year, by code", SellEndproductSql(Start, yearEnd, {}, 7)},
        {"purchase goods report, a month, verified", StockEndproductSql(Start, monthEnd, StatusPart(0), {}, 0)},
        {"purchase goods report, the year, all", StockEndproductSql(Start, yearEnd, {}, {}, 4)},
    };
    // Component timings in the order of cases; the "as before" loop indexes it with the same i.
    std::vector<Timing> now;
    for (const Case& c : cases) now.push_back(report(db, c.name, c.sql));
    // The year as it was read before the lines carried their ticket's date: each line
    // looked up among the year's tickets.
    {
        // Builds the older year statement by replacing the text SettledLinesInRange makes for
        // alias A. with a subquery over the tickets' dates. If the generated statement lacks that
        // exact text, replace changes nothing and both timings measure the same statement.
        QString byTickets = SellEndproductSql(Start, yearEnd, {}, 0);
        const QString own = SettledLinesInRange(QStringLiteral("A."), Start, yearEnd);
        const QString lookup = QStringLiteral("+A.SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE  SELL_DATE <=") +
                               DateLiteral(yearEnd) + QStringLiteral("  AND SELL_DATE >=") + DateLiteral(Start) + QLatin1Char(')');
        byTickets.replace(own, lookup);
        const Timing old = report(db, "the year, lines looked up among the tickets", byTickets);
        // Old time over new, so a figure above 1.0 means reading the lines' own dates is faster.
        std::printf("    the lines' own dates are faster by wall %.1fx, cpu %.1fx\n", old.wall / now[1].wall, old.cpu / now[1].cpu);
    }
    // Candidate indexes named on the command line after the sizes, tried one by one.
    for (int i = 3; i < argc; ++i) {
        // Each extra argument is run as SQL, followed by a fresh ANALYZE so the planner sees its
        // statistics. What it creates stays for every later run, the "as before" runs included.
        ExecSql(QString::fromUtf8(kDatabaseName), QString::fromUtf8(argv[i]));
        ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
        std::printf("with: %s\n", argv[i]);
        report(db, "sales goods report, the year, by quantity", SellEndproductSql(Start, yearEnd, {}, 0));
    }
    // The same reports as they ran before the covering indexes, for the ratio.
    std::printf("as before: the plain statements without the covering indexes\n");
    // Dropping the two indexes is permanent for the rest of the program, which is why it comes
    // after every current timing. Together with plain() it restores the older statements.
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("DROP INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS"));
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("DROP INDEX KV_STOCK_DETAIL_TABLE_GOODS_SUMS"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Timing before = report(db, cases[i].name, plain(cases[i].sql));
        // Before over now, so a figure above 1.0 means the current statement wins.
        std::printf("    now faster by wall %.1fx, cpu %.1fx\n", before.wall / now[i].wall, before.cpu / now[i].cpu);
    }
    return 0;
}
