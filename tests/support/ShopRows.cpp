/*
 * Writes rows straight into the main shop database as literal SQL, with values filled in by
 * argument substitution: rights for every program, categories, goods, settled tickets with their
 * lines, and purchase documents with their lines. Every write goes through exec, so a refused
 * statement fails the running test with the statement text as its message.
 */
#include "ShopRows.h"

#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QtTest>

namespace kvtest {

namespace {
// The name ExecSql and QueryString use to find the main database.
const QString DB = QString::fromUtf8(kv::kDatabaseName);
// Up to twelve significant digits with no trailing zeros, e.g. 2.5 gives "2.5" and 100000 gives
// "100000".
QString n(double v) { return QString::number(v, 'g', 12); }
// QVERIFY2 returns only from this helper, so the calling helper and the test go on after a
// refusal, although the test is already marked failed.
void exec(const QString& sql) { QVERIFY2(kv::ExecSql(DB, sql), qPrintable(sql)); }
}  // namespace

// One row per program listed in SYS_PROGRAM_TABLE, with all seven rights set to the same literal;
// calling it twice for one user tries to insert every row again.
void GrantEveryProgram(const QString& user) {
    exec(QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,"
                        "VERIFY_RIGHT,CURRENCY_RIGHT) SELECT %1, COMPOSE_ID, PROGRAM_ID, '是','是','是','是','是','是','是' "
                        "FROM SYS_PROGRAM_TABLE")
             .arg(kv::Quoted(user)));
}

void AddCategory(const QString& id, const QString& name, const QString& prior, int order) {
    exec(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID) VALUES(%1,%2,%3,%4)")
             .arg(kv::Quoted(id), kv::Quoted(name), kv::Quoted(prior))
             .arg(order));
}

// The id is written twice (%1), as record id and as code, and the price is written twice (%7), so
// the member price always equals the selling price.
void AddGoods(const GoodsRow& g) {
    exec(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID,ENDPRODUCT_UNIT,"
                        "ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE,CLIENT_SELL_PRICE,ENDPRODUCT_MIN_NUMBER,ENDPRODUCT_MAX_NUMBER) "
                        "VALUES(%1,%1,%2,%3,%4,%5,%6,%7,%7,%8,%9)")
             .arg(kv::Quoted(g.id), kv::Quoted(g.name), kv::Quoted(g.type), kv::Quoted(g.unit), n(g.stock), n(g.cost), n(g.price),
                  n(g.lower), n(g.upper)));
}

// An empty query result, such as no row for the code, reads as -1; a value that does not parse
// reads as 0.
double StockOf(const QString& id) {
    const QString v =
        kv::QueryString(DB, QStringLiteral("SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + kv::Quoted(id));
    return v.isEmpty() ? -1 : v.toDouble();
}

// The id serves as both SELL_ID and SELL_RECORD_ID; return money and return cost are 0, and the
// type and status are fixed literals.
void AddKeptTicket(const QString& id, const QDate& day, const QString& time, double realMoney, double costMoney, const QString& client) {
    exec(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,SELL_TOTAL_REAL_MONEY,"
                        "RETURN_TOTAL_REAL_MONEY,SELL_COST_MONEY,RETURN_COST_MONEY,CLIENT_ID,STATUS) VALUES(%1,%1,'销售',%2,%3,%4,0,%5,0,%6,"
                        "'已结帐')")
             .arg(kv::Quoted(id), kv::DateLiteral(day), kv::Quoted(time), n(realMoney), n(costMoney), kv::Quoted(client)));
}

// The unit price is derived from the amount, e.g. 7.5 for 3 units gives 2.5; a zero quantity
// writes price 0 instead of dividing. Money and real money both take realMoney (%9), and the
// kickback and all return columns are 0. When lineDated is false, SELL_DATE is written as SQL
// NULL.
void AddKeptLine(const QString& lineId, const QString& ticketId, const QDate& day, const QString& goods, const QString& name,
                 const QString& type, double number, double realMoney, double cost, bool lineDated) {
    exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "ENDPRODUCT_TYPE_ID,SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,"
                        "RETURN_NUMBER,RETURN_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,RETURN_KICKBACK_MONEY,SELL_DATE) "
                        "VALUES(%1,%2,%3,%4,'个',%5,%6,%7,%8,%9,0,%9,0,0,0,0,0,%10)")
             .arg(kv::Quoted(lineId), kv::Quoted(ticketId), kv::Quoted(goods), kv::Quoted(name), kv::Quoted(type), n(cost), n(number),
                  n(number != 0 ? realMoney / number : 0), n(realMoney), lineDated ? kv::DateLiteral(day) : QStringLiteral("NULL")));
}

// BILL_ID and BILL_RECORD_ID both take the record, and the type, plan type and status are fixed
// literals.
void AddStockIn(const QString& record, const QDate& day, const QString& providerId, const QString& providerName) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,"
                        "STATUS) VALUES(%1,%1,'商品采购入库单','应付帐款',%2,%3,%4,'已审核')")
             .arg(kv::Quoted(record), kv::DateLiteral(day), kv::Quoted(providerId), kv::Quoted(providerName)));
}

// The price is written as both cost price and stock price (%5), and the line's money is number ×
// price in both money columns, e.g. 7 × 3.5 gives 24.5, with tax 0.
void AddStockInLine(int line, const QString& record, const QString& goods, const QString& name, double number, double price) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "STOCK_COST_PRICE,STOCK_NUMBER,STOCK_PRICE,STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY) "
                        "VALUES(%1,%2,%3,%4,'个',%5,%6,%5,%7,0,%7)")
             .arg(QString::number(line), kv::Quoted(record), kv::Quoted(goods), kv::Quoted(name), n(price), n(number), n(number * price)));
}

}  // namespace kvtest
