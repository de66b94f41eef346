// The same till and back-office work on the embedded engine and on a PostgreSQL server
// in one run: the scan of a code and a name search among 100,000 goods (as the sales
// screen runs them: the count, then the first row or the first page), Enter-to-line-
// saved, the payment of a ten-line ticket, the settlement of 2,000 tickets x 10 lines,
// the year's sales goods report, a new ticket beside that year of kept tickets, and whole
// tickets rung up while kvshop-admin imports a catalogue, and eight till processes
// selling at a cashier's pace at once (as bench_tills, shorter).
// Prints each engine's figures, the ratio server/embedded and whether the goals are
// met; asserts nothing.
//
// The server: KVSHOP_BENCH_SERVER names a running one ("host=/socket/folder user=kvtest",
// holding the shop template "kvtemplate"); otherwise a private one is started in a
// temporary folder through scripts/pg-test-server and stopped at the end. Without a
// server only the embedded figures are printed. KVSHOP_BENCH_ENGINES=embedded or
// server runs one engine alone. Arguments: [goods, default 100000].
#include "BenchUsage.h"
#include "BenchDay.h"
#include "BenchImport.h"
#include "BenchServer.h"
#include "BenchShop.h"
#include "TillLoad.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/Progress.h"
#include "data/Query.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/EngineConfig.h"
#include "pos/PosTicketLogic.h"
#include "reports/ReportsLogic.h"
#include "settlement/SettlementLogic.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kv;

namespace {

int Goods = 100000;
constexpr int kScans = 1000, kSearches = 300, kEntryLines = 100, kPaidTickets = 50, kPaidLines = 10;
constexpr int kStarts = 10, kTickets = kDayTickets, kLines = kDayLines, kReportDays = 36;
const QDate Year(2026, 1, 1);

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }
QString code(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }
QString dbName() { return QString::fromUtf8(kDatabaseName); }

// What the sales screen does on Enter: count the goods the text finds, then read the
// one found, or the first page of the choice window when there are several.
QList<GoodsForSale> tillLookup(Database& db, const QString& text) {
    const int found = CountGoodsForSale(db, text);
    if (found == 0) return {};
    return GoodsForSalePage(db, text, {}, 0, found == 1 ? 1 : 100);
}

enum Row {
    TripP50, TripP99, ScanP50, ScanP99, NameP50, NameP99, EntryP50, EntryP99, PayP50, PayP99, StartP50, StartP99,
    ImportTicketP50, ImportTicketP99, TillsScanP50, TillsScanP99, Settle, Report, ReportBare, RowCount
};

struct Figures {
    double value[RowCount];
    double goodsFill = 0, dayFill = 0, yearFill = 0, importSeconds = 0;
    int importTickets = 0;
    int tillsScans = 0;
    QStringList tillsProblems;
    double nameRows = 0;
    int reportRows = 0, reportLines = 0;
    Figures() { std::fill(std::begin(value), std::end(value), NAN); }
};

void fillGoods(Database& db) {
    Transaction tx(db);
    Statement ins = db.prepare(QStringLiteral(
        "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
        "SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE,ENDPRODUCT_NUMBER) VALUES(:R,:ID,:NAME,'个',:P,:P,1,1000)"));
    for (int i = 0; i < Goods; ++i) {
        ins.bind(QStringLiteral("R"), QStringLiteral("C%1").arg(i));
        ins.bind(QStringLiteral("ID"), code(i));
        ins.bind(QStringLiteral("NAME"), QStringLiteral("商品%1号").arg(i));
        ins.bind(QStringLiteral("P"), 1.5 + i % 100);
        ins.execute();
    }
    tx.commit();
}

// After a bulk fill: the database as a shop's is a while later. The server's
// autovacuum has gathered statistics and folded the trigram index's pending list in
// (until then every name look-up reads that list: about 2 ms at 100,000 goods), so
// the bench runs the same VACUUM ANALYZE at once rather than whenever autovacuum
// comes. On the file: statistics, and the write-ahead log folded in so the first
// commit does not pay for it.
void afterFill(Database& db) {
    if (!db.sqlite()) {
        db.engine().pack();
        return;
    }
    ExecSql(dbName(), QStringLiteral("ANALYZE"));
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

void till(const QString& server, Figures& f) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    Database& db = shop.db;
    QElapsedTimer t;
    t.start();
    fillGoods(db);
    afterFill(db);
    f.goodsFill = t.nsecsElapsed() / 1e9;

    std::vector<double> trips, scans, names, entry, pay;
    // The least a statement costs: on a server one round trip to it and back, which
    // the machine's load stretches as much as the statement's own work.
    for (int i = 0; i < kScans; ++i) {
        t.restart();
        Statement one = db.prepare(QStringLiteral("SELECT 1"), false);
        one.next();
        trips.push_back(ms(t));
    }
    for (int i = 0; i < kScans; ++i) {
        const QString c = code(int((qint64(i) * 7919) % Goods));
        t.restart();
        const auto rows = tillLookup(db, c);
        scans.push_back(ms(t));
        if (rows.size() != 1) throw std::runtime_error("a scan did not find its goods");
    }
    qint64 found = 0;
    for (int i = 0; i < kSearches; ++i) {
        // "商品37": three characters of the names, about 1,100 goods each.
        const QString text = QStringLiteral("商品%1").arg(10 + (i * 37) % 90);
        t.restart();
        const auto rows = tillLookup(db, text);
        names.push_back(ms(t));
        found += CountGoodsForSale(db, text);
        if (rows.isEmpty()) throw std::runtime_error("a name search found nothing");
    }
    f.nameRows = double(found) / kSearches;

    PosTicket ticket;
    ticket.userName = QStringLiteral("bench");
    ticket.today = QStringLiteral("2026-12-12");
    ticket.prepare();
    ticket.start();
    for (int i = 0; i < kEntryLines; ++i) {
        t.restart();
        const auto rows = tillLookup(db, code(int((qint64(i) * 104729) % Goods)));
        ticket.addGoods(rows.first());
        ticket.totals();
        ticket.lineAt(0);
        entry.push_back(ms(t));
    }
    ticket.clear();

    for (int k = 0; k < kPaidTickets; ++k) {
        ticket.start();
        for (int l = 0; l < kPaidLines; ++l)
            ticket.addGoods(tillLookup(db, code(int((qint64(k) * kPaidLines + l) * 7907 % Goods))).first());
        PosPayment p;
        p.boxes = ticket.totals();
        p.tendered = p.boxes.due;
        t.restart();
        ticket.pay(p);
        pay.push_back(ms(t));
        ticket.clear();
    }
    f.value[TripP50] = percentile(trips, 0.5);
    f.value[TripP99] = percentile(trips, 0.99);
    f.value[ScanP50] = percentile(scans, 0.5);
    f.value[ScanP99] = percentile(scans, 0.99);
    f.value[NameP50] = percentile(names, 0.5);
    f.value[NameP99] = percentile(names, 0.99);
    f.value[EntryP50] = percentile(entry, 0.5);
    f.value[EntryP99] = percentile(entry, 0.99);
    f.value[PayP50] = percentile(pay, 0.5);
    f.value[PayP99] = percentile(pay, 0.99);
}


// A year of settled sales from the one settled day: its tickets copied to a day of
// each month, each copy one INSERT ... SELECT per table reading that day through its
// indexes.
void copyDays(Database& db) {
    const QString original = Quoted(QStringLiteral("2026-12-12"));
    const auto copy = [&](const QString& table, const QStringList& renamed, const QString& day, const QString& suffix,
                          const QString& where) {
        QStringList cols = db.engine().columns(table), values;
        for (const QString& c : cols) {
            if (renamed.contains(c)) values << c + QStringLiteral(" || ") + Quoted(suffix);
            else if (c == QLatin1String("SELL_DATE")) values << Quoted(day);
            else values << c;
        }
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %1 WHERE %4")
                       .arg(table, cols.join(QLatin1Char(',')), values.join(QLatin1Char(',')), where));
    };
    Transaction tx(db);
    for (int d = 0; d < kReportDays; ++d) {
        // Three days a month: with the day settled, some 740,000 kept lines.
        const QString day = Year.addMonths(d / 3).addDays(4 + 10 * (d % 3)).toString(Qt::ISODate),
                      suffix = QStringLiteral("d%1").arg(d, 2, 10, QLatin1Char('0'));
        copy(QStringLiteral("KV_POS_MASTER_TABLE"), {QStringLiteral("SELL_ID"), QStringLiteral("SELL_RECORD_ID")}, day, suffix,
             QStringLiteral("SELL_DATE = ") + original);
        copy(QStringLiteral("KV_POS_DETAIL_TABLE"), {QStringLiteral("SELL_RECORD_ID")}, day, suffix,
             QStringLiteral("SELL_RECORD_ID IN (SELECT SELL_RECORD_ID FROM KV_POS_MASTER_TABLE WHERE SELL_DATE = ") + original +
                 QLatin1Char(')'));
    }
    tx.commit();
}

void backOffice(const QString& server, Figures& f) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    Database& db = shop.db;
    QElapsedTimer t;
    t.start();
    FillDayOfTickets(db);
    afterFill(db);
    f.dayFill = t.nsecsElapsed() / 1e9;

    NoProgress progress;
    t.restart();
    const SettlementResult r = RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("bench"), {}, false}, progress);
    f.value[Settle] = ms(t);
    if (r.outcome != SettlementOutcome::Settled || !r.messages.isEmpty())
        throw std::runtime_error(("the settlement failed: " + r.error + QLatin1Char(' ') + r.detail).toStdString());

    t.restart();
    copyDays(db);
    afterFill(db);
    f.yearFill = t.nsecsElapsed() / 1e9;
    Statement lines = db.prepare(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE"), false);
    f.reportLines = lines.next() ? lines.value(0).toInt() : 0;

    // The window runs the statement through the query component; the best of three,
    // the first one warming the caches.
    const QString sql = SellEndproductSql(Year, QDate(2026, 12, 31), {}, 0);
    std::vector<double> runs;
    for (int i = 0; i < 3; ++i) {
        t.restart();
        TQuery q;
        q.setSql(sql);
        q.open();
        runs.push_back(ms(t));
        f.reportRows = q.recordCount();
    }
    f.value[Report] = *std::min_element(runs.begin() + 1, runs.end());
    // The same text as the engine runs it, every row read, beside it.
    runs.clear();
    for (int i = 0; i < 2; ++i) {
        t.restart();
        Statement bare = db.prepare(sql);
        while (bare.next()) {
        }
        runs.push_back(ms(t));
    }
    f.value[ReportBare] = *std::min_element(runs.begin(), runs.end());

    // A new ticket (the first Enter of a sale) numbers itself from the working and the
    // kept tickets: here with the year kept. The empty ticket is dropped again.
    PosTicket ticket;
    ticket.userName = QStringLiteral("bench");
    ticket.today = QStringLiteral("2026-12-13");
    ticket.prepare();
    std::vector<double> starts;
    for (int i = 0; i < kStarts; ++i) {
        t.restart();
        ticket.start();
        starts.push_back(ms(t));
        ticket.mayClose();
    }
    f.value[StartP50] = percentile(starts, 0.5);
    f.value[StartP99] = percentile(starts, 0.99);
}

// Whole tickets (start, a line, payment) while the back office imports a catalogue of as
// many new goods as the shop has: kvshop-admin import-goods in a process of its own.
void duringImport(const QString& server, Figures& f) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    Database& db = shop.db;
    fillGoods(db);
    afterFill(db);
    const QString file = shop.tmp.path() + QStringLiteral("/catalogue.csv");
    WriteCatalogue(file, Goods, Goods);
    const GoodsForSale sale = tillLookup(db, code(42)).value(0);
    PosTicket ticket;
    ticket.userName = QStringLiteral("bench");
    ticket.today = QStringLiteral("2026-12-12");
    ticket.prepare();
    std::vector<double> tickets;
    QProcess import;
    QElapsedTimer all, t;
    all.start();
    if (!StartImport(import, file)) throw std::runtime_error("kvshop-admin import-goods did not start");
    while (import.state() != QProcess::NotRunning) {
        t.restart();
        ticket.start();
        ticket.addGoods(sale);
        PosPayment p;
        p.boxes = ticket.totals();
        p.tendered = p.boxes.due;
        ticket.pay(p);
        tickets.push_back(ms(t));
        ticket.clear();
        import.waitForFinished(50);  // a cashier rings a few tickets a second at most
    }
    f.importSeconds = all.nsecsElapsed() / 1e9;
    if (!ImportFinishedWell(import)) throw std::runtime_error("the import failed");
    f.importTickets = int(tickets.size());
    f.value[ImportTicketP50] = percentile(tickets, 0.5);
    f.value[ImportTicketP99] = percentile(tickets, 0.99);
}

// Eight till processes (bench_tills' load) each ringing up tickets of ten lines at a
// cashier's pace while the back office verifies and settles: the p50 and p99 of a scan.
void eightTills(const QString& server, Figures& f) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    kvtest::TillLoadPlan plan;
    plan.tills = 8;
    plan.tickets = 20;
    plan.lines = 10;
    plan.goods = Goods;
    plan.members = 300;
    qputenv("KVSHOP_LOAD_PACE_MS", "100");
    const kvtest::TillLoadResult r = kvtest::RunTillLoad(shop.location, QStringLiteral(KV_LOADTILL), plan);
    QList<double> scans;
    for (const kvtest::TillFigures& t : r.tills) scans << t.scanMs;
    f.tillsScans = int(scans.size());
    f.tillsProblems = r.problems;
    f.value[TillsScanP50] = kvtest::Percentile(scans, 50);
    f.value[TillsScanP99] = kvtest::Percentile(scans, 99);
}

std::optional<Figures> runEngine(const char* name, const QString& server) {
    Figures f;
    try {
        till(server, f);
        duringImport(server, f);
        eightTills(server, f);
        backOffice(server, f);
    } catch (const std::exception& e) {
        std::printf("%s: stopped: %s\n", name, e.what());
        return std::nullopt;
    }
    std::printf("%s: filled %d goods in %.1f s, a day of %d tickets x %d lines in %.1f s, %d settled lines over the year "
                "in %.1f s; a name search finds %.0f goods on average; the report has %d rows; %d tickets rung up during an "
                "import of %d goods that took %.1f s\n",
                name, Goods, f.goodsFill, kTickets, kLines, f.dayFill, f.reportLines, f.yearFill, f.nameRows, f.reportRows,
                f.importTickets, Goods, f.importSeconds);
    std::printf("%s: 8 tills rang up %d scans; their checks: %s\n", name, f.tillsScans,
                f.tillsProblems.isEmpty() ? "sound" : qPrintable(f.tillsProblems.first()));
    std::fflush(stdout);
    return f;
}

// ---- the table ----

struct RowDef {
    const char* what;
    double maxRatio;     // server / embedded, 0 for a figure without a goal
    double serverLimit;  // ms, 0 for none
    double limit;        // ms on either engine, 0 for none
};
const RowDef Rows[RowCount] = {
    {"statement SELECT 1, p50 (ms)", 0, 0, 0},
    {"statement SELECT 1, p99 (ms)", 0, 0, 0},
    {"scan of a code, p50 (ms)", 3, 0, 0},
    {"scan of a code, p99 (ms)", 3, 5, 0},
    {"name part search, p50 (ms)", 3, 0, 0},
    {"name part search, p99 (ms)", 3, 0, 0},
    {"Enter to line saved, p50 (ms)", 3, 0, 0},
    {"Enter to line saved, p99 (ms)", 3, 0, 0},
    {"payment of 10 lines, p50 (ms)", 3, 0, 0},
    {"payment of 10 lines, p99 (ms)", 3, 0, 0},
    {"new ticket, a year kept, p50 (ms)", 3, 5, 0},
    {"new ticket, a year kept, p99 (ms)", 3, 0, 0},
    {"ticket during an import, p50 (ms)", 0, 0, 0},
    {"ticket during an import, p99 (ms)", 0, 0, 50},
    {"8 tills, scan p50 (ms)", 0, 0, 0},
    {"8 tills, scan p99 (ms)", 0, 0, 10},
    {"settlement 2000 x 10 (ms)", 2, 0, 0},
    {"year's sales goods report (ms)", 0, 0, 1000},
    {"  the same, bare statement (ms)", 0, 0, 0},
};

void printTable(const std::optional<Figures>& embedded, const std::optional<Figures>& server) {
    std::printf("\n%-34s %11s %11s %9s  %-24s %s\n", "", "embedded", "server", "ratio", "goal", "");
    for (int r = 0; r < RowCount; ++r) {
        const RowDef& d = Rows[r];
        char goal[64], e[32] = "-", s[32] = "-", ratio[32] = "-";
        if (d.limit > 0) std::snprintf(goal, sizeof goal, "both < %.0f ms", d.limit);
        else if (d.maxRatio <= 0) std::snprintf(goal, sizeof goal, "(none)");
        else if (d.serverLimit > 0) std::snprintf(goal, sizeof goal, "<= %.0fx, server < %.0f ms", d.maxRatio, d.serverLimit);
        else std::snprintf(goal, sizeof goal, "<= %.0fx", d.maxRatio);
        if (embedded) std::snprintf(e, sizeof e, "%.3f", embedded->value[r]);
        if (server) std::snprintf(s, sizeof s, "%.3f", server->value[r]);
        const char* verdict = "";
        if (embedded && server) std::snprintf(ratio, sizeof ratio, "%.2fx", server->value[r] / embedded->value[r]);
        if (d.limit > 0) {
            bool met = true;
            for (const auto& f : {embedded, server}) met = met && (!f || f->value[r] < d.limit);
            verdict = met ? "goal met" : "goal missed";
        } else if (d.maxRatio > 0) {
            if (embedded && server) {
                const double x = server->value[r] / embedded->value[r];
                verdict = x <= d.maxRatio && (d.serverLimit <= 0 || server->value[r] < d.serverLimit) ? "goal met" : "goal missed";
            } else {
                verdict = "no server";
            }
        }
        std::printf("%-34s %11s %11s %9s  %-24s %s\n", d.what, e, s, ratio, goal, verdict);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_engines [GOODS]\n"
                        "  till and back-office work on the embedded engine and on a PostgreSQL server (GOODS default 100000)\n"
                        "  KVSHOP_BENCH_SERVER: a running server; KVSHOP_BENCH_ENGINES=embedded|server: one engine\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    if (argc > 1) Goods = std::max(1000, atoi(argv[1]));
    CleanUpOnSignals();

    const QString only = qEnvironmentVariable("KVSHOP_BENCH_ENGINES");
    std::optional<QTemporaryDir> serverFolder;  // made only for a private server
    QString server = qEnvironmentVariable("KVSHOP_BENCH_SERVER");
    if (only == QLatin1String("embedded")) {
        server.clear();
    } else if (server.isEmpty()) {
        serverFolder.emplace(QDir::tempPath() + QStringLiteral("/kvbench-pg-XXXXXX"));
        if (serverFolder->isValid()) server = startServer(serverFolder->path());
        else std::printf("server: not started: no temporary folder\n");
    } else {
        std::printf("server: %s\n", qPrintable(server));
    }
    std::fflush(stdout);

    std::optional<Figures> embedded, onServer;
    if (only != QLatin1String("server")) embedded = runEngine("embedded", {});
    if (!server.isEmpty()) onServer = runEngine("server", server);
    stopServer();
    printTable(embedded, onServer);
    return 0;
}
