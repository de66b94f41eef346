// The purchase data query over N document lines (default 200,000) and one goods
// item's movement over M movements (default 10,000): each as the joined statements
// the windows run, and the same work statement by statement (one look-up of the
// head per line). Prints figures and ratios only.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "platform/EngineConfig.h"
#include "purchasing/PurchaseQueryLogic.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

using namespace kv;

namespace {
// Milliseconds since the timer was started or restarted, with fractions.
double ms(QElapsedTimer& t) { return t.nsecsElapsed() / 1e6; }

// Reads the lines alone, then each line's head by its own statement.
double lineByLine(Database& db, const QString& lineSql, const QString& headSql, int* rows) {
    // For each line row the head statement gets the line's column 0 as :ID and steps once; column
    // 1 is summed only when that step returns a head, and the statement is reset before the next
    // bind. rows counts every line, found or not.
    Statement lines = db.prepare(lineSql, false);
    Statement head = db.prepare(headSql);
    double sum = 0;
    *rows = 0;
    while (lines.next()) {
        head.bind(QStringLiteral("ID"), lines.value(0));
        if (head.next()) sum += lines.value(1).toDouble();
        head.reset();
        ++*rows;
    }
    return sum;
}
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_purchase_query [LINES [MOVES]]\n"
                        "  the purchase query over LINES lines (default 200000) and a movement of MOVES (default 10000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 200000;
    const int moves = argc > 2 ? atoi(argv[2]) : 10000;
    BenchShop shop;
    Database& db = shop.db;
    {
        Transaction tx(db);
        Statement head = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,STATUS,PROVIDER_NAME) "
            "VALUES(:ID,:ID,:T,:D,'已审核','王记')"));
        Statement line = db.prepare(QStringLiteral(
            "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,STOCK_NUMBER,"
            "STOCK_PRICE,STOCK_COST_PRICE,STOCK_DETAIL_MONEY,RETURN_NUMBER,RETURN_COST_PRICE,RETURN_DETAIL_MONEY) "
            "VALUES(:L,:ID,:G,:N,:SN,8,5,:SM,:RN,5,:RM)"));
        // Ten lines a bill: bill is i / 10, and every fifth bill, where bill % 5 is 4, is a return
        // whose id starts with C instead of B; i = 47 gives bill 4 and id C000000004.
        const int perBill = 10;
        for (int i = 0; i < lines; ++i) {
            const int bill = i / perBill;
            const bool ret = bill % 5 == 4;
            const QString id = QStringLiteral("%1%2").arg(ret ? 'C' : 'B').arg(bill, 9, 10, QLatin1Char('0'));
            if (i % perBill == 0) {
                head.bind(QStringLiteral("ID"), id);
                head.bind(QStringLiteral("T"), ret ? QStringLiteral("商品采购退货单") : QStringLiteral("商品采购入库单"));
                // Months cycle 1 to 12 and days 1 to 28 by bill number, so every date is valid and
                // inside the range the filter below asks for.
                head.bind(QStringLiteral("D"), QStringLiteral("2026-%1-%2").arg(1 + bill % 12, 2, 10, QLatin1Char('0')).arg(1 + bill % 28, 2, 10, QLatin1Char('0')));
                head.execute();
            }
            // The first goods item takes `moves` of the lines; the rest spread over 5,000 items.
            const int goods = i < moves ? 0 : 1 + i % 5000;
            line.bind(QStringLiteral("L"), i % perBill + 1);
            line.bind(QStringLiteral("ID"), id);
            line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(goods));
            line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(goods));
            // Return lines leave the stock columns null and fill the return columns, purchase
            // lines the other way round.
            line.bind(QStringLiteral("SN"), ret ? QVariant() : QVariant(10));
            line.bind(QStringLiteral("SM"), ret ? QVariant() : QVariant(80));
            line.bind(QStringLiteral("RN"), ret ? QVariant(2) : QVariant());
            line.bind(QStringLiteral("RM"), ret ? QVariant(16) : QVariant());
            line.execute();
        }
        tx.commit();
    }

    QElapsedTimer t;
    t.start();
    // The filter gets the same status the bills carry and a date range covering every bill's date.
    const auto f = BuildPurchaseFilter({QStringLiteral("已审核"), QStringLiteral("2026-01-01"), QStringLiteral("2026-12-31"), {}, {}, {}});
    Statement q = db.prepare(PurchaseQuerySql(f->condition, {}), false);
    int rows = 0;
    double gain = 0;
    // The last column of the query's result is summed as the profit printed below.
    const int gainColumn = q.columnCount() - 1;
    while (q.next()) {
        gain += q.value(gainColumn).toDouble();
        ++rows;
    }
    // The joined time covers building the filter, preparing the statement and reading every row.
    const double joined = ms(t);
    t.restart();
    int rows2 = 0;
    // The same reading with one head look-up per line, ordered by bill so that consecutive lines
    // ask for the same head ten times in a row.
    lineByLine(db, QStringLiteral("SELECT BILL_RECORD_ID,STOCK_DETAIL_MONEY FROM KV_STOCK_DETAIL_TABLE ORDER BY BILL_RECORD_ID"),
               QStringLiteral("SELECT BILL_ID,BILL_DATE,PROVIDER_NAME FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = :ID AND "
                              "STATUS = '已审核'"),
               &rows2);
    const double each = ms(t);
    std::printf("purchase query over %d lines, one joined statement: %.0f ms (%d rows, profit %.0f)\n", lines, joined, rows, gain);
    std::printf("purchase query over %d lines, a head look-up per line: %.0f ms (%d rows)\n", lines, each, rows2);
    std::printf("ratio per line / joined: %.1f\n", each / joined);

    t.restart();
    // G0 holds the first `moves` lines, 10,000 by default, so this movement has that many lines to
    // gather.
    const GoodsMovement m = LoadGoodsMovement(QStringLiteral("G0"), QStringLiteral("商品0"));
    const double movement = ms(t);
    t.restart();
    int rows3 = 0;
    // Only lines of G0 are read here, each followed by its head look-up, as the line-by-line
    // counterpart of the movement.
    lineByLine(db, QStringLiteral("SELECT BILL_RECORD_ID,STOCK_NUMBER FROM KV_STOCK_DETAIL_TABLE WHERE ENDPRODUCT_ID = 'G0'"),
               QStringLiteral("SELECT BILL_ID,BILL_DATE,BILL_TYPE FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = :ID AND "
                              "STATUS = '已审核'"),
               &rows3);
    const double movementEach = ms(t);
    std::printf("goods movement of one item, %d movements, four passes: %.1f ms (%s)\n", int(m.rows.size()), movement,
                qPrintable(m.netText));
    std::printf("goods movement of one item, a head look-up per line:  %.1f ms (%d rows)\n", movementEach, rows3);
    // A ratio above 1 means the line-by-line reading was slower.
    std::printf("ratio per line / four passes: %.1f\n", movementEach / movement);
    return 0;
}
