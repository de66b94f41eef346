// How long a cashier waits: a goods look-up by code among 100,000 goods, the same
// through a name search, and opening the whole goods list. Prints figures only.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/EngineConfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace kv;

// Fills a scratch shop with generated goods, then times three reads of them one after another:
// many single look-ups by code, fewer code-or-name searches, and one opening of the whole table.
int main(int argc, char** argv) {
    const char* usage = "Usage: bench_goods_lookup [GOODS]\n"
                        "  goods look-ups over GOODS goods (default 100000)\n";
    // A non-negative result from BenchUsage ends the program with that exit code; a negative one
    // lets the bench run.
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    BenchShop shop;
    Database& db = shop.db;
    QElapsedTimer t;
    t.start();
    {
        // One transaction around every insert, so the rows are committed together once.
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "SELL_PRICE,ENDPRODUCT_NUMBER) VALUES(:R,:ID,:NAME,'个',:P,10)"));
        for (int i = 0; i < goods; ++i) {
            ins.bind(QStringLiteral("R"), QStringLiteral("T%1").arg(i));
            // The code is "69" followed by the index padded to 11 digits, e.g. i = 42 gives
            // 6900000000042.
            ins.bind(QStringLiteral("ID"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("NAME"), QStringLiteral("商品%1号").arg(i));
            ins.bind(QStringLiteral("P"), 1.5 + i % 100);
            ins.execute();
        }
        tx.commit();
    }
    std::printf("insert %d goods: %lld ms\n", goods, t.elapsed());

    const QString dbName = QString::fromUtf8(kDatabaseName);
    const int lookups = 1000;
    t.restart();
    for (int i = 0; i < lookups; ++i) {
        // Multiplying by 7919 spreads the codes over the catalogue: with 100,000 goods, i = 13
        // gives 102947 % 100000 = 2947, code 6900000002947.
        const QString code = QStringLiteral("69%1").arg((i * 7919) % goods, 11, 10, QLatin1Char('0'));
        auto q = OpenSqlQuery(dbName, QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(code));
        // Every generated code was inserted, so an empty result ends the run with exit code 2.
        if (q->isEmpty()) return 2;
    }
    const double byCode = double(t.nsecsElapsed()) / lookups / 1e6;
    std::printf("look-up by code: %.3f ms each\n", byCode);

    const int searches = 20;
    t.restart();
    for (int i = 0; i < searches; ++i) {
        const QString code = QStringLiteral("69%1").arg((i * 7919) % goods, 11, 10, QLatin1Char('0'));
        // The code is matched exactly OR found anywhere inside a name; only 20 repetitions against
        // the 1,000 exact look-ups.
        auto q = OpenSqlQuery(dbName, QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE (ENDPRODUCT_ID = ") + Quoted(code) +
                                          QStringLiteral(") OR (ENDPRODUCT_NAME LIKE '%") + Escaped(code) + QStringLiteral("%')"));
    }
    const double byName = double(t.nsecsElapsed()) / searches / 1e6;
    std::printf("code or name search: %.3f ms each (%.0fx the code look-up)\n", byName, byName / byCode);

    t.restart();
    // Opens the full table with no condition; recordCount gives the rows read.
    TKVQuery all;
    all.setTableName(QStringLiteral("BOM_ENDPRODUCT_TABLE"));
    all.open();
    std::printf("open the goods list (%d rows): %lld ms\n", all.recordCount(), t.elapsed());
    return 0;
}
