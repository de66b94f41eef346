// How long a cashier waits: the goods look-up of a scanned code among 100,000 goods
// through the name index beside the plain statement, and Enter-to-line-saved for a
// ticket of 100 lines (logic and model, no painting). Prints figures and ratios.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "platform/EngineConfig.h"
#include "pos/PosTicketLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {
// Takes a copy, sorts it and picks the value at p times the count, capped at the last: of 2,000
// look-ups p = 0.99 picks index 1980, and of 100 values p = 0.5 picks index 50.
double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}
// Thirteen-character scan code: 69 and i padded to 11 digits, so 42 gives 6900000000042.
QString code(int i) { return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')); }
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_pos_entry [GOODS]\n"
                        "  look-ups and Enter-to-line-saved over GOODS goods (default 100000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    BenchShop shop;
    Database& db = shop.db;
    QElapsedTimer t;
    t.start();
    {
        static const char* const words[] = {"可口可乐", "百事", "牛奶", "酸奶", "面包", "饼干", "薯片", "矿泉水", "方便面", "香肠"};
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "SELL_PRICE,ENDPRODUCT_NUMBER) VALUES(:R,:ID,:NAME,'个',:P,10)"));
        for (int i = 0; i < goods; ++i) {
            ins.bind(QStringLiteral("R"), QStringLiteral("C%1").arg(i));
            ins.bind(QStringLiteral("ID"), code(i));
            // Each name is one of ten words followed by the goods number, so each word is in a
            // tenth of all names and the name look-ups below meet many matches.
            ins.bind(QStringLiteral("NAME"), QStringLiteral("%1%2号").arg(QString::fromUtf8(words[i % 10])).arg(i));
            ins.bind(QStringLiteral("P"), 1.5 + i % 100);
            ins.execute();
        }
        tx.commit();
    }
    std::printf("insert %d goods (with the name index): %lld ms\n", goods, t.elapsed());
    // The bulk insert leaves a long write-ahead log; fold it in now so the till's first
    // commit does not pay for it.
    t.restart();
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("checkpoint after the insert: %lld ms\n", t.elapsed());

    const int n = 2000;
    std::vector<double> indexed, plain;
    for (int i = 0; i < n; ++i) {
        // (i * 7919) % goods spreads the 2,000 look-ups over the goods list: with 100,000 goods, i
        // = 13 gives 102947 % 100000 = 2947 and asks for code(2947).
        const QString c = code((i * 7919) % goods);
        t.restart();
        // A look-up that does not return exactly one row ends the run with 2, or 3 for the plain
        // statement, so the times printed are for codes found once.
        if (LookupGoodsForSale(db, c).size() != 1) return 2;
        indexed.push_back(double(t.nsecsElapsed()) / 1e6);
        // The plain statement runs on every 20th code only, 100 of the 2,000, and its median is
        // set against the indexed median.
        if (i % 20 == 0) {
            t.restart();
            if (LookupGoodsForSaleByScan(db, c).size() != 1) return 3;
            plain.push_back(double(t.nsecsElapsed()) / 1e6);
        }
    }
    const double idx50 = percentile(indexed, 0.5), idx99 = percentile(indexed, 0.99), plain50 = percentile(plain, 0.5);
    std::printf("scan of a 13-digit code: indexed median %.3f ms, p99 %.3f ms; plain statement median %.3f ms (%.0fx slower)\n",
                idx50, idx99, plain50, plain50 / idx50);
    for (const char* text : {"奶", "牛奶", "矿泉水", "可口可乐1234"}) {
        t.restart();
        const auto rows = LookupGoodsForSale(db, QString::fromUtf8(text));
        const double a = double(t.nsecsElapsed()) / 1e6;
        t.restart();
        LookupGoodsForSaleByScan(db, QString::fromUtf8(text));
        const double b = double(t.nsecsElapsed()) / 1e6;
        std::printf("name \"%s\" (%lld rows): indexed %.2f ms, plain %.2f ms\n", text, qlonglong(rows.size()), a, b);
    }

    // Setting BENCH_SYNC_NORMAL relaxes SQLite's synchronous setting for the ticket part, so its
    // timings can be taken either way.
    if (qEnvironmentVariableIsSet("BENCH_SYNC_NORMAL")) db.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    PosTicket ticket;
    ticket.userName = QStringLiteral("bench");
    ticket.today = QStringLiteral("2026-12-12");
    ticket.prepare();
    ticket.start();
    std::vector<double> entry;
    QElapsedTimer whole;
    whole.start();
    for (int i = 0; i < 100; ++i) {
        t.restart();
        // Every such code was inserted above, so rows.first() has a row; a different step from the
        // scan loop picks other goods.
        const auto rows = LookupGoodsForSale(db, code((i * 104729) % goods));
        ticket.addGoods(rows.first());
        ticket.totals();
        ticket.lineAt(0);
        entry.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // whole runs from before the first line to the end of the hundredth, so it also holds the time
    // between the samples.
    std::printf("Enter to line saved and shown, 100 lines: median %.2f ms, p99 %.2f ms, whole ticket %lld ms\n",
                percentile(entry, 0.5), percentile(entry, 0.99), whole.elapsed());
    return 0;
}
