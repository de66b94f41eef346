// The two goods reports at the sizes a shop reaches: the sales goods report over a
// year of kept tickets (730,000 lines of 5,000 goods) and the purchase goods report
// over 200,000 document lines. Each statement is timed through the query component
// (as the window runs it) and beside it as the bare engine runs the same text.
// Prints figures and ratios only.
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
#include <sqlite3.h>

using namespace kv;

namespace {
const QDate Start(2026, 1, 1);

double bareMs(Database& db, const QString& sql, int* rows) {
    const QByteArray text = TranslateSql(sql, false).sql.toUtf8();
    QElapsedTimer t;
    t.start();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db.handle(), text.constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::printf("bare engine refused: %s\n", sqlite3_errmsg(db.handle()));
        std::exit(3);
    }
    *rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) ++*rows;
    sqlite3_finalize(st);
    return t.nsecsElapsed() / 1e6;
}

double queryMs(const QString& sql, int* rows) {
    QElapsedTimer t;
    t.start();
    TQuery q;
    q.setSql(sql);
    q.open();
    *rows = q.recordCount();
    return t.nsecsElapsed() / 1e6;
}

void report(Database& db, const char* name, const QString& sql) {
    int bareRows = 0, rows = 0;
    bareMs(db, sql, &bareRows);  // warm the page cache once
    const double bare = bareMs(db, sql, &bareRows);
    const double component = queryMs(sql, &rows);
    std::printf("%-44s %6d rows  query component %8.1f ms  bare engine %8.1f ms  ratio %.2f  %s\n", name, rows, component, bare,
                component / bare, component < 1000 ? "under a second" : "OVER A SECOND");
}
}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int saleLines = argc > 1 ? atoi(argv[1]) : 730000;
    const int stockLines = argc > 2 ? atoi(argv[2]) : 200000;
    const int goods = 5000;
    BenchShop shop;
    Database& db = shop.db;
    QElapsedTimer fill;
    fill.start();
    {
        Transaction tx(db);
        // Tickets of ten lines spread over the year.
        Statement master = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE) VALUES(:ID,:ID,'销售',:D)"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,"
            "SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,"
            "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE) VALUES(:L,:ID,:G,:N,'个','T',6,1,10,10,1,9,0,0,0,0,0)"));
        const int tickets = saleLines / 10;
        for (int i = 0; i < tickets; ++i) {
            const QString id = QStringLiteral("T%1").arg(i, 9, 10, QLatin1Char('0'));
            master.bind(QStringLiteral("ID"), id);
            master.bind(QStringLiteral("D"), Start.addDays(i * 365 / tickets).toString(Qt::ISODate));
            master.execute();
            for (int l = 0; l < 10; ++l) {
                const int g = (i * 7 + l * 131) % goods;
                line.bind(QStringLiteral("L"), id + QString::number(l));
                line.bind(QStringLiteral("ID"), id);
                line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
                line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
                line.execute();
            }
        }
        // Purchase documents of twenty lines.
        Statement doc = db.prepare(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,"
                                                  "PROVIDER_NAME,STATUS) VALUES(:ID,:ID,'商品采购入库单',:D,'P1','甲厂','已审核')"));
        Statement sline = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,STOCK_COST_PRICE,"
            "STOCK_NUMBER,STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,RETURN_TAX_MONEY,"
            "RETURN_DETAIL_MONEY) VALUES(:L,:ID,:G,:N,'个',6,10,60,0,60,0,0,0,0,0)"));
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
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
    std::printf("filled %d sales lines and %d purchase lines in %.1f s\n", saleLines, stockLines, fill.nsecsElapsed() / 1e9);

    const QDate yearEnd(2026, 12, 31), monthEnd(2026, 1, 31);
    report(db, "sales goods report, a month, by quantity", SellEndproductSql(Start, monthEnd, {}, 0));
    report(db, "sales goods report, the year, by quantity", SellEndproductSql(Start, yearEnd, {}, 0));
    report(db, "sales goods report, the year, by code", SellEndproductSql(Start, yearEnd, {}, 7));
    // Candidate indexes named on the command line after the sizes, tried one by one.
    for (int i = 3; i < argc; ++i) {
        ExecSql(QString::fromUtf8(kDatabaseName), QString::fromUtf8(argv[i]));
        ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
        std::printf("with: %s\n", argv[i]);
        report(db, "sales goods report, the year, by quantity", SellEndproductSql(Start, yearEnd, {}, 0));
    }
    report(db, "purchase goods report, a month, verified", StockEndproductSql(Start, monthEnd, StatusPart(0), {}, 0));
    report(db, "purchase goods report, the year, all", StockEndproductSql(Start, yearEnd, {}, {}, 4));
    return 0;
}
