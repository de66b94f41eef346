// What a day's settlement spends on members: raising N members' totals one card at a
// time, each in a transaction of its own (a commit per card) and all inside one
// transaction (as a settlement that wraps its work); and the points of a ticket.
// Prints figures and ratios only.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "members/MemberLogic.h"
#include "platform/EngineConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_member_totals [MEMBERS]\n"
                        "  raising the totals of MEMBERS members (default 2000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    const int members = argc > 1 ? atoi(argv[1]) : 2000;
    BenchShop shop;
    Database& db = shop.db;
    {
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) VALUES(:ID,'2026-01-01','卡有效',0,0)"));
        for (int i = 0; i < members; ++i) {
            ins.bind(QStringLiteral("ID"), QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')));
            ins.execute();
        }
        tx.commit();
    }
    const QString mode = QStringLiteral("四舍五入");
    const auto raiseAll = [&] {
        for (int i = 0; i < members; ++i)
            if (UpdateMemberTotals(QStringLiteral("C%1").arg(i, 8, 10, QLatin1Char('0')), 2, mode, 1.5, 12.34) !=
                MemberTotalsResult::Done)
                std::exit(2);
    };
    QElapsedTimer t;
    t.start();
    raiseAll();
    const double each = double(t.nsecsElapsed()) / members / 1e6;
    t.restart();
    {
        Transaction tx(db);
        raiseAll();
        tx.commit();
    }
    const double wrapped = double(t.nsecsElapsed()) / members / 1e6;
    std::printf("raise %d members, a commit per card:     %.3f ms per card, %.0f ms in all\n", members, each, each * members);
    std::printf("raise %d members, inside one transaction: %.3f ms per card, %.0f ms in all\n", members, wrapped,
                wrapped * members);
    std::printf("ratio per-card commits / one transaction: %.1f\n", each / wrapped);

    PointsOn = true;
    PointMoneyUnit = 10;
    PointKeepFraction = QStringLiteral("否");
    const int tickets = 1000000;
    t.restart();
    qint64 chars = 0;
    for (int i = 0; i < tickets; ++i) chars += PointsForAmount(QStringLiteral("商品销售"), 100.5 + i % 1000).size();
    std::printf("PointsForAmount: %.0f ns per ticket (%lld characters)\n", double(t.nsecsElapsed()) / tickets, chars);
    return 0;
}
