// Several tills selling at once on one shop server: 1, 4 and 8 till processes, each
// 200 tickets of 10 lines (member cards, holds and returns among them) over 100,000
// goods, while the back office verifies two stock-in bills and settles twice. Prints
// per till count the p50/p99 of a scan (look-up and line saved) and of a payment, the
// settlements' time while the tills sell beside the last one on an idle server, and
// what the checks found (every paid ticket settled once, stock and members' totals).
// Asserts nothing.
//
// The server: KVSHOP_BENCH_SERVER names a running one ("host=/socket/folder user=kvtest",
// holding the shop template "kvtemplate"); otherwise a private one is started and
// stopped at the end. KVSHOP_BENCH_ENGINES=embedded runs the same on a shop file.
// Arguments: [tickets per till, default 200] [goods, default 100000] [a cashier's pace
// between scans in ms, default 100; 0 drives the tills flat out].
#include "BenchUsage.h"
#include "BenchServer.h"
#include "BenchShop.h"
#include "TillLoad.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace kvtest;

namespace {

void runTills(const QString& server, int tills, const TillLoadPlan& base) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    TillLoadPlan plan = base;
    plan.tills = tills;
    const TillLoadResult r = RunTillLoad(shop.location, QStringLiteral(KV_LOADTILL), plan);
    QList<double> scans, pays;
    for (const TillFigures& t : r.tills) {
        scans << t.scanMs;
        pays << t.payMs;
    }
    double settled = 0, settleMs = 0;
    for (int i = 0; i < r.settleMs.size(); ++i) {
        settleMs += r.settleMs[i];
        settled += r.settledTickets.value(i);
    }
    std::printf("%d till%s: %4lld scans p50 %6.2f ms p99 %6.2f ms | %4lld payments p50 %6.2f ms p99 %6.2f ms | "
                "settlement while selling %.0f ms for %.0f tickets (%.2f ms/ticket), idle %.0f ms for %d (%.2f ms/ticket, "
                "ratio %.2f) | verify %.0f ms | %.1f s | %s\n",
                tills, tills == 1 ? " " : "s", (long long)scans.size(), Percentile(scans, 50), Percentile(scans, 99),
                (long long)pays.size(), Percentile(pays, 50), Percentile(pays, 99), settleMs, settled,
                settled ? settleMs / settled : 0.0, r.lastSettleMs, r.lastSettledTickets,
                r.lastSettledTickets ? r.lastSettleMs / r.lastSettledTickets : 0.0,
                settled && r.lastSettledTickets ? (settleMs / settled) / (r.lastSettleMs / r.lastSettledTickets) : 0.0,
                r.verifyMs.isEmpty() ? 0.0 : r.verifyMs.first(), r.seconds,
                r.problems.isEmpty() ? "checks: sound" : "checks: FAILED");
    for (const QString& p : r.problems.mid(0, 10)) std::printf("  %s\n", qPrintable(p));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_tills [TICKETS [GOODS [PACE_MS]]]\n"
                        "  1, 4 and 8 till processes on one shop server: TICKETS per till (default 200), GOODS (default 100000),\n"
                        "  a scan every PACE_MS on average (default 100; 0 flat out)\n"
                        "  KVSHOP_BENCH_SERVER: a running server; KVSHOP_BENCH_ENGINES=embedded: a shop file\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    CleanUpOnSignals();
    TillLoadPlan plan;
    plan.tickets = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    plan.goods = argc > 2 ? std::max(1000, atoi(argv[2])) : 100000;
    plan.lines = 10;
    const int pace = argc > 3 ? std::max(0, atoi(argv[3])) : 100;
    qputenv("KVSHOP_LOAD_PACE_MS", QByteArray::number(pace));
    plan.members = 300;

    std::optional<QTemporaryDir> serverFolder;
    QString server = qEnvironmentVariable("KVSHOP_BENCH_SERVER");
    if (qEnvironmentVariable("KVSHOP_BENCH_ENGINES") == QLatin1String("embedded")) {
        server.clear();
        std::printf("engine: a shop file\n");
    } else if (server.isEmpty()) {
        serverFolder.emplace(QDir::tempPath() + QStringLiteral("/kvbench-pg-XXXXXX"));
        if (serverFolder->isValid()) server = startServer(serverFolder->path());
        if (server.isEmpty()) {
            std::printf("no server: nothing measured\n");
            return 0;
        }
    } else {
        std::printf("server: %s\n", qPrintable(server));
    }
    std::printf("%d tickets x %d lines per till, %d goods, %d members, 2 verifies and 2 settlements while selling, "
                "a scan every %d ms on average\n",
                plan.tickets, plan.lines, plan.goods, plan.members, pace);
    std::fflush(stdout);
    for (int tills : {1, 4, 8}) runTills(server, tills, plan);
    stopServer();
    return 0;
}
