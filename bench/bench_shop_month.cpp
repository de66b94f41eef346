// The shop-month ledger (tests/support/ShopMonth.h) as a benchmark: a seeded month of a
// shop's events driven through the logic the windows call, every figure the owner reads
// compared with the ledger, on a shop file and on a private PostgreSQL server. Prints the
// size, the run time on each engine and their ratio, and the first difference found.
// Asserts nothing.
//
// Arguments: [seed, default 1] [days, default 30] [tickets per day, default 150]
// [purchase documents, default 20]. KVSHOP_BENCH_SERVER names a running server (as for
// bench_tills); KVSHOP_BENCH_ENGINES=embedded runs the shop file alone.
#include "BenchServer.h"
#include "BenchShop.h"
#include "ShopMonth.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <cstdio>
#include <optional>

using namespace kvtest;

namespace {

double runOn(const QString& server, const MonthPlan& plan, const char* engine) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    QTemporaryDir prints;
    const MonthResult r = RunShopMonth(plan, prints.path());
    std::printf("%-9s %d days x %d tickets, %d documents: %d events, %d tickets paid, %d figures compared in %.1f s | %s\n", engine,
                plan.days, plan.tickets, plan.documents, r.events, r.ticketsPaid, r.figures, r.seconds,
                r.difference.isEmpty() ? "every figure agrees" : "A FIGURE DIFFERS");
    if (!r.difference.isEmpty()) std::printf("%s\n", qPrintable(r.report()));
    std::fflush(stdout);
    return r.seconds;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")).toUtf8());
    QApplication app(argc, argv);
    CleanUpOnSignals();
    MonthPlan plan;
    plan.seed = argc > 1 ? quint32(atoi(argv[1])) : 1;
    plan.days = argc > 2 ? std::max(1, atoi(argv[2])) : 30;
    plan.tickets = argc > 3 ? std::max(2, atoi(argv[3])) : 150;
    plan.documents = argc > 4 ? std::max(0, atoi(argv[4])) : 20;
    std::printf("seed %u\n", plan.seed);
    const double file = runOn(QString(), plan, "file:");
    if (qEnvironmentVariable("KVSHOP_BENCH_ENGINES") == QLatin1String("embedded")) return 0;
    std::optional<QTemporaryDir> serverFolder;
    QString server = qEnvironmentVariable("KVSHOP_BENCH_SERVER");
    if (server.isEmpty()) {
        serverFolder.emplace(QDir::tempPath() + QStringLiteral("/kvbench-pg-XXXXXX"));
        if (serverFolder->isValid()) server = startServer(serverFolder->path());
        if (server.isEmpty()) {
            std::printf("no server: the server run is not measured\n");
            return 0;
        }
    }
    const double onServer = runOn(server, plan, "server:");
    std::printf("server / file: %.2f\n", file > 0 ? onServer / file : 0.0);
    stopServer();
    return 0;
}
