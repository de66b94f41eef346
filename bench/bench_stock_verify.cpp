// Verifying a stock-in document of N lines (default 500): the whole document in one
// transaction, against the same statements each committed on its own.
// Prints figures and ratios only.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "platform/EngineConfig.h"
#include "purchasing/StockVerifyLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace kv;

// Builds a stock-in document of LINES lines, then times three steps on it in order: verify in one
// transaction, reset, and verify statement by statement. Each step that does not end Done stops
// the program with its own exit code (2, 3 or 4), so a failure shows which step it was.
int main(int argc, char** argv) {
    const char* usage = "Usage: bench_stock_verify [LINES]\n"
                        "  verifying a stock-in document of LINES lines (default 500)\n";
    // A non-negative result from BenchUsage ends the program with that code; a negative one lets
    // the run go on.
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    // The line count is not clamped, unlike the other benches' arguments.
    const int lines = argc > 1 ? atoi(argv[1]) : 500;
    BenchShop shop;
    Database& db = shop.db;
    const QString bill = QStringLiteral("B260101120000");
    {
        // All setup rows commit together before any timer starts, so filling the document never
        // counts in the figures.
        Transaction tx(db);
        Statement goods = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "ENDPRODUCT_NUMBER,COST_PRICE) VALUES(:R,:ID,:NAME,'个',10,5)"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
            "ENDPRODUCT_UNIT,STOCK_NUMBER,STOCK_PRICE) VALUES(:L,'B260101120000',:ID,:NAME,'个',10,8)"));
        for (int i = 0; i < lines; ++i) {
            // Each line gets its own goods code, "69" and the index padded to 11 digits: i = 7
            // gives "6900000000007".
            const QString id = QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
            goods.bind(QStringLiteral("R"), QStringLiteral("R") + id);
            goods.bind(QStringLiteral("ID"), id);
            goods.bind(QStringLiteral("NAME"), QStringLiteral("商品") + id);
            goods.execute();
            line.bind(QStringLiteral("L"), i + 1);
            line.bind(QStringLiteral("ID"), id);
            line.bind(QStringLiteral("NAME"), QStringLiteral("商品") + id);
            line.execute();
        }
        db.execute(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,STATUS) "
                                  "VALUES('2026001','B260101120000','商品采购入库单','未审核')"));
        tx.commit();
    }
    const QDate today(2026, 1, 1);
    QElapsedTimer t;
    t.start();
    // Reset runs between the two verifies so that the statement-by-statement verify works on the
    // same bill as the first.
    if (VerifyStockBill(bill, false, QStringLiteral("bench"), today).result != StockVerifyOutcome::Result::Done) return 2;
    // Nanoseconds over 1e6 give milliseconds with fractions: 2,500,000 ns prints as 2.5 ms.
    const double one = t.nsecsElapsed() / 1e6;
    t.restart();
    if (ResetStockBill(bill, false, QStringLiteral("bench"), today).result != StockVerifyOutcome::Result::Done) return 3;
    const double reset = t.nsecsElapsed() / 1e6;
    t.restart();
    if (VerifyStockBillStatementByStatement(bill, false, QStringLiteral("bench"), today).result !=
        StockVerifyOutcome::Result::Done)
        return 4;
    const double each = t.nsecsElapsed() / 1e6;
    std::printf("verify %d lines, one transaction:        %.1f ms (%.3f ms per line)\n", lines, one, one / lines);
    std::printf("reset  %d lines, one transaction:        %.1f ms\n", lines, reset);
    std::printf("verify %d lines, statement by statement: %.1f ms (%.3f ms per line)\n", lines, each, each / lines);
    // A ratio above 1 means separate commits cost more: 600 ms against 60 ms prints 10.0.
    std::printf("ratio statement by statement / one transaction: %.1f\n", each / one);
    return 0;
}
