// A till paying tickets while the back office imports a catalogue: kvshop-admin
// import-goods runs in a child process on the same shop while this process rings up and
// pays one-line tickets through the till's logic (no widgets). Prints the import time
// alone, the import time under payments, and the payment latency (p50, p99, max) with
// the number of payments that failed. Arguments: [goods per file, default 100000].
#include "BenchUsage.h"
#include "BenchImport.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/MessageService.h"
#include "pos/PosTicketLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

// The figures of the same run on the code before the import was reworked (2 shared cores).
struct Figures {
    double importAlone, importUnderPayments, payP50, payMax, ticketP50, ticketMax;
    int failedPay, failedEntry, tickets;
};
constexpr Figures kBefore{34.1, 37.9, 6.8, 47, 5021, 5929, 0, 6, 11};

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_import_payment [GOODS]\n"
                        "  payments while kvshop-admin imports GOODS goods (default 100000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    if (!QFile::exists(BenchAdmin())) {
        std::fprintf(stderr, "kvshop-admin not found at %s (set KVSHOP_ADMIN)\n", qPrintable(BenchAdmin()));
        return 1;
    }
    BenchShop shop;
    Database& db = shop.db;
    const QString fileA = shop.tmp.path() + QStringLiteral("/a.csv"), fileB = shop.tmp.path() + QStringLiteral("/b.csv");
    WriteCatalogue(fileA, goods, 0);
    WriteCatalogue(fileB, goods, goods);

    // The import alone, into an empty catalogue.
    QElapsedTimer t;
    t.start();
    QProcess alone;
    if (!StartImport(alone, fileA) || !ImportFinishedWell(alone)) return 2;
    const double importAlone = double(t.elapsed()) / 1000.0;

    // The second catalogue while the till pays tickets of goods of the first one.
    const QList<GoodsForSale> sale = LookupGoodsForSale(db, QStringLiteral("6900000000042"));
    if (sale.size() != 1) return 3;
    PosTicket ticket;
    ticket.userName = QStringLiteral("bench");
    ticket.today = QStringLiteral("2026-12-12");
    ticket.prepare();
    // Latencies count the failed attempts too, up to their failure.
    std::vector<double> payments, tickets;
    int failedPay = 0, failedEntry = 0;
    QProcess under;
    t.restart();
    if (!StartImport(under, fileB)) return 4;
    while (under.state() != QProcess::NotRunning) {
        QElapsedTimer one, pay;
        one.start();
        bool paying = false;
        try {
            ticket.start();
            ticket.addGoods(sale.first());
            PosPayment p;
            p.boxes = ticket.totals();
            p.tendered = p.boxes.due;
            paying = true;
            pay.start();
            ticket.pay(p);
        } catch (const std::exception&) {
            ++(paying ? failedPay : failedEntry);
        }
        if (paying) payments.push_back(double(pay.nsecsElapsed()) / 1e6);
        tickets.push_back(double(one.nsecsElapsed()) / 1e6);
        ticket.clear();
        under.waitForFinished(100);  // a cashier pays a few tickets a second at most
    }
    const double importUnder = double(t.elapsed()) / 1000.0;
    if (!ImportFinishedWell(under)) return 5;

    const Figures now{importAlone, importUnder, percentile(payments, 0.5), percentile(payments, 1.0),
                      percentile(tickets, 0.5), percentile(tickets, 1.0), failedPay, failedEntry, int(tickets.size())};
    std::printf("%d goods per catalogue; before = the same run on the code before the rework\n", goods);
    std::printf("import alone:                 before %6.1f s    now %6.2f s   (%.1fx faster)\n", kBefore.importAlone,
                now.importAlone, kBefore.importAlone / now.importAlone);
    std::printf("import while the till pays:   before %6.1f s    now %6.2f s   (%.1fx faster)\n",
                kBefore.importUnderPayments, now.importUnderPayments, kBefore.importUnderPayments / now.importUnderPayments);
    std::printf("payment (pay step) p50 / max: before %6.1f / %5.0f ms   now %6.1f / %5.0f ms\n", kBefore.payP50,
                kBefore.payMax, now.payP50, now.payMax);
    std::printf("ticket (start, line, pay) p50 / max: before %6.1f / %5.0f ms   now %6.1f / %5.0f ms\n", kBefore.ticketP50,
                kBefore.ticketMax, now.ticketP50, now.ticketMax);
    std::printf("ticket (start, line, pay) p99 now %6.1f ms (goal: under 50 ms)\n", percentile(tickets, 0.99));
    std::printf("tickets failed (at payment + at entry) of all: before %d + %d of %d   now %d + %d of %d\n", kBefore.failedPay,
                kBefore.failedEntry, kBefore.tickets, now.failedPay, now.failedEntry, now.tickets);
    return 0;
}
