// The statistics reports' selection checks and grouped statements, run over rows
// written straight into the money, account, purchase and settled-sales tables.
#include "TestDatabase.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "reports/ReportsLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {
// Writes rows directly into the money, account, purchase and sale tables with quoted literals,
// then runs the statements that ReportsLogic builds. It compares selected columns as one
// comma-joined string per row, in result order. CheckSelection is checked from a table of inputs,
// and scopeAndHeading checks scope and heading text without a database. Each database test creates
// its TestDatabase first, so its inserts and queries reach fresh tables.
const QString DB = QString::fromUtf8(kDatabaseName);
// Three days in a row; rows outside a range are placed with addDays beyond D3.
const QDate D1(2026, 12, 1), D2(2026, 12, 2), D3(2026, 12, 3);

// A failed statement is logged with its text; the QVERIFY2 returns only from this helper.
void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }

// One money record whose MONEY_ID repeats its record id and whose BILL_RECORD_ID is always 'B'; by
// default it is verified (已审核) and entered by 王五.
void money(const QString& id, const QString& provider, const QString& name, const QDate& day, double pay, double ret,
           const QString& status = QStringLiteral("已审核"), const QString& employee = QStringLiteral("王五")) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,STATUS,MONEY_DATE,PROVIDER_ID,"
                        "PROVIDER_NAME,PAY_MONEY,RETURN_MONEY,MONEY_ID,EMPLOYEE_NAME) VALUES(%1,'B','付款单',%2,%3,%4,%5,%6,%7,%1,%8)")
             .arg(Quoted(id), Quoted(status), DateLiteral(day), Quoted(provider), Quoted(name), QString::number(pay),
                  QString::number(ret), Quoted(employee)));
}

void ticket(const QString& id, const QDate& day) {
    exec(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE) VALUES(%1,%1,'销售',%2)")
             .arg(Quoted(id), DateLiteral(day)));
}

// SELL_MONEY is number × price and SELL_REAL_MONEY that less the discount, e.g. 1 × 10 − 1 = 9;
// every line is in category T1 and returns nothing.
void saleLine(const QString& line, const QString& ticketId, const QString& goods, const QString& name, double number, double price,
              double cost, double discount) {
    exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "ENDPRODUCT_TYPE_ID,SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,"
                        "RETURN_NUMBER,RETURN_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,RETURN_KICKBACK_MONEY) "
                        "VALUES(%1,%2,%3,%4,'个','T1',%5,%6,%7,%8,%9,%10,0,0,0,0,0)")
             .arg(Quoted(line), Quoted(ticketId), Quoted(goods), Quoted(name), QString::number(cost), QString::number(number),
                  QString::number(price), QString::number(number * price), QString::number(discount),
                  QString::number(number * price - discount)));
}

// Every document belongs to provider P1 and is verified.
void stockDoc(const QString& id, const QDate& day, const QString& type) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,STATUS) "
                        "VALUES(%1,%1,%2,%3,'P1','甲厂','已审核')")
             .arg(Quoted(id), Quoted(type), DateLiteral(day)));
}

// The goods name repeats the code, the tax columns are 0, and each detail amount equals its money.
void stockLine(int line, const QString& doc, const QString& goods, double stockNumber, double stockMoney, double returnNumber,
               double returnMoney) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "STOCK_COST_PRICE,STOCK_NUMBER,STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER,"
                        "RETURN_MONEY,RETURN_TAX_MONEY,RETURN_DETAIL_MONEY) VALUES(%1,%2,%3,%3,'个',0,%4,%5,0,%5,0,%6,%7,0,%7)")
             .arg(QString::number(line), Quoted(doc), Quoted(goods), QString::number(stockNumber), QString::number(stockMoney),
                  QString::number(returnNumber), QString::number(returnMoney)));
}

// The rows of a statement as "col=value" per row for the named columns.
QStringList rows(const QString& sql, const QStringList& columns) {
    // Only the named columns are read, as strings, joined by commas in the order given.
    QStringList out;
    auto q = OpenSqlQuery(DB, sql);
    for (q->first(); !q->eof(); q->next()) {
        QStringList cells;
        for (const QString& c : columns) cells << q->fieldByName(c).asString();
        out << cells.join(QLatin1Char(','));
    }
    return out;
}
}  // namespace

class TestReportsLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // focus is the field to return to: 0 the from date, 1 the to date, 2 the scope and sort
    // choices, −1 when the selection passes.
    void selectionChecks_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("goods");
        QTest::addColumn<int>("scope");
        QTest::addColumn<int>("sort");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("focus");
        const QString bad = QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");
        // A blank from date counts as missing.
        QTest::newRow("no from") << " " << "2026-12-01" << false << 0 << 0 << "必须有统计起始日期" << 0;
        QTest::newRow("bad from") << "2026-13-01" << "2026-12-01" << false << 0 << 0 << bad << 0;
        QTest::newRow("no to") << "2026-12-01" << "" << false << 0 << 0 << "必须有统计终止日期" << 1;
        QTest::newRow("bad to") << "2026-12-01" << "12/40/2026" << false << 0 << 0 << bad << 1;
        QTest::newRow("from after to") << "2026-12-02" << "2026-12-01" << false << 0 << 0 << "起始日期必须小于终止日期" << 0;
        // A slash-separated date equal to the from date passes, so equal dates are allowed and
        // both separators are read.
        QTest::newRow("equal dates") << "2026-12-01" << "2026/12/01" << false << 0 << 0 << "" << -1;
        QTest::newRow("goods without scope") << "2026-12-01" << "2026-12-02" << true << -1 << 0 << "必须选择统计范围" << 2;
        QTest::newRow("goods without sort") << "2026-12-01" << "2026-12-02" << true << 0 << -1 << "必须选择排序方式" << 2;
        // Scope and sort of −1 pass when goods is false.
        QTest::newRow("provider window needs neither") << "2026-12-01" << "2026-12-02" << false << -1 << -1 << "" << -1;
    }
    void selectionChecks() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, goods);
        QFETCH(int, scope);
        QFETCH(int, sort);
        QFETCH(QString, message);
        QFETCH(int, focus);
        const SelectionCheck c = CheckSelection(from, to, goods, scope, sort);
        QCOMPARE(c.message, message);
        QCOMPARE(c.focus, focus);
    }

    void scopeAndHeading() {
        // StatusPart(2) adds no condition, so combining it with nothing leaves an empty scope, and
        // the heading holds only the dates after two spaces.
        const ScopePart all = CombineScope({}, StatusPart(2));
        QVERIFY(all.empty());
        QCOMPARE(ReportHeading({all.caption}, D1, D2), QStringLiteral("  2026年12月01日 --- 2026年12月02日"));
        // The provider name is trimmed; its quote is doubled in the condition but stays single in
        // the caption.
        const ScopePart p = CombineScope(ProviderPart(QStringLiteral(" 甲'厂 "), QStringLiteral("P1")), StatusPart(0));
        QCOMPARE(p.caption, QStringLiteral("厂商名称：甲'厂  厂商编号：P1  单据状态：已审核"));
        QCOMPARE(p.condition, QStringLiteral("PROVIDER_NAME = '甲''厂' AND PROVIDER_ID = 'P1' AND STATUS = '已审核'"));
        QCOMPARE(EmployeePart(QStringLiteral("O'Neil")).condition, QStringLiteral("EMPLOYEE_NAME = 'O''Neil'"));
        // Non-empty captions are joined by two spaces after 统计范围：.
        QCOMPARE(ReportHeading({QStringLiteral("单据状态：未审核"), QStringLiteral("商品类别：饮料")}, D1, D1),
                 QStringLiteral("统计范围：单据状态：未审核  商品类别：饮料  2026年12月01日 --- 2026年12月01日"));
    }

    // Payments 100 and 30 and a receipt of 20 in range: 130, 20, 110; a row outside
    // the range and an unverified one are not counted; each money sort its own column.
    void payReturnWorkedExample() {
        TestDatabase t;
        money("M1", "P1", "甲厂", D1, 100, 0);
        money("M2", "P1", "甲厂", D2, 30, 0);
        money("M3", "P1", "甲厂", D2, 0, 20);
        money("M4", "P1", "甲厂", D3.addDays(5), 500, 0);
        money("M5", "P1", "甲厂", D1, 7, 0, QStringLiteral("未审核"));
        money("M6", "P2", "乙'厂", D1, 50, 60, QStringLiteral("已审核"), QStringLiteral("赵六"));
        // M4 lies five days past D3 and M5 is unverified. Under the verified scope, P1 has 100 +
        // 30 = 130 paid, 20 received and 110 net; P2 has 50 − 60 = −10.
        const QString where = PayReturnWhere(D1, D3, StatusPart(0));
        const QStringList cols = {"PROVIDER_ID", "SUM_PAY_MONEY_STOCK", "SUM_RETURN_MONEY_STOCK", "SUM_PAY_RETURN_MONEY_STOC"};
        QCOMPARE(rows(PayReturnSql(where, 2), cols), (QStringList{"P1,130,20,110", "P2,50,60,-10"}));
        // "按收款金额排序" by the receipts, "按付款金额排序" by the payments.
        QCOMPARE(rows(PayReturnSql(where, 0), {"PROVIDER_ID"}), (QStringList{"P2", "P1"}));
        QCOMPARE(rows(PayReturnSql(where, 1), {"PROVIDER_ID"}), (QStringList{"P1", "P2"}));
        QCOMPARE(rows(PayReturnSql(where, 3), {"PROVIDER_NAME"}), (QStringList{"乙'厂", "甲厂"}));
        // The page "[B]": that provider's rows under the same WHERE text.
        QCOMPARE(rows(PayReturnDetailSql("P1", "甲厂", where), {"MONEY_RECORD_ID"}), (QStringList{"M1", "M2", "M3"}));
        QCOMPARE(rows(PayReturnDetailSql("P2", "乙'厂", where), {"MONEY_RECORD_ID"}), (QStringList{"M6"}));
        // An employee scope passes a quoted name.
        const QString byEmployee = PayReturnWhere(D1, D3, CombineScope(EmployeePart(QStringLiteral("赵六")), StatusPart(2)));
        QCOMPARE(rows(PayReturnSql(byEmployee, 2), {"PROVIDER_ID"}), (QStringList{"P2"}));
    }

    void planReturnSorts() {
        TestDatabase t;
        // v gives the six amounts in column order: stock should, already and owe, then return
        // should, already and owe.
        const auto account = [](const QString& id, const QString& provider, const QList<int>& v) {
            exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,"
                                "STATUS,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY,RETURN_SHOULD_MONEY,RETURN_ALREADY_MONEY,"
                                "RETURN_OWE_MONEY) VALUES(%1,%1,'商品采购入库单',%2,%3,%3,'已审核',%4,%5,%6,%7,%8,%9)")
                     .arg(Quoted(id), DateLiteral(D1), Quoted(provider))
                     .arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]).arg(v[4]).arg(v[5]));
        };
        // Each provider leads in a different column: A in the first, B the second ...
        const QStringList names = {"A", "B", "C", "D", "E", "F"};
        // Provider names[i] has 100 in column i and 1 elsewhere.
        for (int i = 0; i < 6; ++i) {
            QList<int> v(6, 1);
            v[i] = 100;
            account(QStringLiteral("S") + names[i], names[i], v);
        }
        const QString where = PlanReturnWhere(D1, D1, StatusPart(2));
        // Sort k puts names[k] first, so each of sorts 0..5 orders by its own column, largest
        // amount first.
        for (int sort = 0; sort < 6; ++sort) QCOMPARE(rows(PlanReturnSql(where, sort), {"PROVIDER_ID"}).first(), names[sort]);
        QCOMPARE(rows(PlanReturnSql(where, 7), {"PROVIDER_ID"}).last(), QStringLiteral("F"));
        // Provider C has exactly one document, SC.
        QCOMPARE(rows(PlanReturnDetailSql("C", "C", where), {"BILL_ID"}), QStringList{"SC"});
    }

    // Bought on one document and returned on another, both in range, in one row; a
    // document outside the range is not counted; each sort orders by its own column.
    void stockEndproduct() {
        TestDatabase t;
        stockDoc("IN1", D1, QStringLiteral("商品采购入库单"));
        stockDoc("RT1", D2, QStringLiteral("商品采购退货单"));
        stockDoc("IN9", D3.addDays(10), QStringLiteral("商品采购入库单"));
        stockLine(1, "IN1", "G1", 10, 50, 0, 0);
        stockLine(2, "RT1", "G1", 0, 0, 2, 10);
        stockLine(3, "IN9", "G1", 99, 999, 0, 0);
        stockLine(4, "IN1", "G2", 20, 30, 0, 0);
        stockLine(5, "RT1", "G3", 0, 0, 5, 5);
        stockLine(6, "RT1", "G4", 0, 0, 1, 40);
        const QStringList cols = {"ENDPRODUCT_ID", "SUM_STOCK_NUMBER", "SUM_STOCK_DETAIL_MONEY", "SUM_RETURN_NUMBER", "SUM_RETURN_DETAIL_MONEY"};
        // G1 joins the purchase of 10 for 50 on IN1 with the return of 2 for 10 on RT1; IN9 is ten
        // days past D3, so its 99 units are not counted.
        QCOMPARE(rows(StockEndproductSql(D1, D3, StatusPart(0), {}, 4), cols),
                 (QStringList{"G1,10,50,2,10", "G2,20,30,0,0", "G3,0,0,5,5", "G4,0,0,1,40"}));
        // Sort 0 by quantity bought picks G2 (20 over 10) and sort 1 by amount bought picks G1 (50
        // over 30). Sort 2 by quantity returned picks G3 (5), and sort 3 by amount returned picks
        // G4 (40).
        const QStringList firsts = {"G2", "G1", "G3", "G4", "G1", "G1"};
        for (int sort = 0; sort < 6; ++sort)
            QCOMPARE(rows(StockEndproductSql(D1, D3, {}, {}, sort), {"ENDPRODUCT_ID"}).first(), firsts[sort]);
    }

    // Sold at 10 with cost 6 and discount 1 (actual 9): profit 3; each sort its own column.
    void sellEndproduct() {
        TestDatabase t;
        ticket("T1", D1);
        ticket("T9", D3.addDays(3));
        saleLine("L1", "T1", "G1", "可乐", 1, 10, 6, 1);
        saleLine("L2", "T1", "G2", "饼干", 3, 2, 1, 0);       // many, cheap: cost 3, profit 3
        saleLine("L3", "T1", "G3", "白酒", 1, 100, 90, 0);    // dear: cost 90, profit 10
        saleLine("L4", "T9", "G1", "可乐", 50, 10, 6, 0);     // outside the range
        const QStringList cols = {"ENDPRODUCT_ID", "SELL_NUMBER", "SELL_REAL_MONEY", "SELL_COST_MONEY", "SELL_GAIN_MONEY"};
        // Cost is quantity × cost price, and profit is actual money less cost: G1 9 − 6 = 3, G2 6
        // − 3 = 3, G3 100 − 90 = 10. T9 lies three days past D3, so L4 is left out.
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 7), cols), (QStringList{"G1,1,9,6,3", "G2,3,6,3,3", "G3,1,100,90,10"}));
        // Quantity 3 puts G2 first; actual money 100 puts G3 first.
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 0), {"ENDPRODUCT_ID"}).first(), QStringLiteral("G2"));  // quantity
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 1), {"ENDPRODUCT_ID"}).first(), QStringLiteral("G3"));  // actual money
        // "按销售利润排序": G3 (10) before G1 and G2 (3); "按销售成本排序": G3 (90), G1 (6), G2 (3).
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 4), {"ENDPRODUCT_ID"}), (QStringList{"G3", "G1", "G2"}));
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 5), {"ENDPRODUCT_ID"}), (QStringList{"G3", "G1", "G2"}));
        // G2 now totals 13 sold and 6 + 20 = 26 actual, so its profit of 26 − 3 = 23 leads sort 4,
        // while its cost of 3 still puts it last in sort 5.
        saleLine("L5", "T1", "G2", "饼干", 10, 2, 0, 0);  // G2's profit now 23, its cost still 3
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 4), {"ENDPRODUCT_ID"}).first(), QStringLiteral("G2"));
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 5), {"ENDPRODUCT_ID"}).last(), QStringLiteral("G2"));
        // Sort 6 still yields one row per goods, three in all.
        QCOMPARE(rows(SellEndproductSql(D1, D2, {}, 6), {"ENDPRODUCT_NAME"}).size(), 3);
        const ScopePart category{QStringLiteral("商品类别：饮料"), QStringLiteral("ENDPRODUCT_TYPE_ID = 'T1'")};
        // Every line is in T1, so the category scope keeps all three goods.
        QCOMPARE(rows(SellEndproductSql(D1, D2, category, 7), {"ENDPRODUCT_ID"}).size(), 3);
        QCOMPARE(SellEndproductHeading(D1, D2, category), QStringLiteral("统计范围：商品类别：饮料  2026年12月01日 --- 2026年12月02日"));
    }
};

QTEST_MAIN(TestReportsLogic)
#include "tst_reportslogic.moc"
