// The daily settlement as one operation: held tickets, the kept copies with each
// ticket's own group, stock and member totals, the cash total, the goods-row counter
// and the all-or-nothing rule when a step fails.
#include "TestDatabase.h"
#include "data/Database.h"
#include "settlement/SettlementLogic.h"

#include <QCryptographicHash>
#include <QDate>
#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {

const QString kSale = QString::fromUtf8("商品销售");
const QString kRet = QString::fromUtf8("客户退货");

struct Ticket {
    QString id, type, status = QString::fromUtf8("已结帐"), client;
    double total = 0, kickback = 0, real = 0, owe = 0, points = 0;
};

void addTicket(Database& db, const Ticket& t) {
    const QString g = t.type == kRet ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,"
                              "CLIENT_ID,SELL_INTEGRAL,%1TOTAL_MONEY,%1KICKBACK_MONEY,%1TOTAL_REAL_MONEY,%1TOTAL_OWE_MONEY) "
                              "VALUES (:ID,:ID,:T,:D,:ST,:C,:P,:M,:K,:R,:O)")
                   .arg(g),
               {{"ID", t.id}, {"T", t.type}, {"D", QDate(2026, 12, 12)}, {"ST", t.status}, {"C", t.client},
                {"P", t.points}, {"M", t.total}, {"K", t.kickback}, {"R", t.real}, {"O", t.owe}});
}

struct Line {
    QString ticket, id, goods, type;
    double number, price, kickback = 0, cost = 0;
    QString name = QStringLiteral("Goods"), unit = QString::fromUtf8("个");
};

void addLine(Database& db, const Line& l) {
    const QString g = l.type == kRet ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    const double money = l.number * l.price;
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_RECORD_ID,"
                              "ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,%1NUMBER,%1PRICE,%1MONEY,%1KICKBACK_MONEY,"
                              "%1REAL_MONEY,%1COST_PRICE) VALUES (:L,:T,'X',:G,:N,:U,:Q,:P,:M,:K,:R,:C)")
                   .arg(g),
               {{"L", l.id}, {"T", l.ticket}, {"G", l.goods}, {"N", l.name}, {"U", l.unit}, {"Q", l.number},
                {"P", l.price}, {"M", money}, {"K", l.kickback}, {"R", money - l.kickback}, {"C", l.cost}});
}

void addGoods(Database& db, const QString& id, double stock, const QString& name = QStringLiteral("Goods")) {
    db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_NUMBER) VALUES "
                              "(:I,:N,:S)"),
               {{"I", id}, {"N", name}, {"S", stock}});
}

void addMember(Database& db, const QString& id, double used, double points) {
    db.execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,STATUS,SUM_USE_MONEY,SUM_INTEGRAL) VALUES "
                              "(:I,'卡有效',:U,:P)"),
               {{"I", id}, {"U", used}, {"P", points}});
}

QVariant value(Database& db, const QString& sql) {
    Statement st = db.prepare(sql);
    return st.next() ? st.value(0) : QVariant();
}

SettlementResult settle(const QString& note = {}) {
    NoProgress p;
    return RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("老王"), note}, p);
}

// Everything the settlement may touch, as one digest.
QByteArray digest(Database& db) {
    QCryptographicHash h(QCryptographicHash::Sha1);
    for (const char* t : {"KV_POS_SELL_MASTER_TABLE", "KV_POS_SELL_DETAIL_TABLE", "KV_POS_MASTER_TABLE",
                          "KV_POS_DETAIL_TABLE", "KV_SUM_POS_MASTER_TABLE", "KV_SUM_POS_DETAIL_TABLE",
                          "BOM_ENDPRODUCT_TABLE", "KV_CLIENT_TABLE"}) {
        Statement st = db.prepare(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(QString::fromLatin1(t), kvtest::OnServer() ? QStringLiteral("ctid") : QStringLiteral("rowid")));
        while (st.next())
            for (int i = 0; i < st.columnCount(); ++i) h.addData(st.value(i).toString().toUtf8() + '|');
    }
    return h.result();
}

// A small mixed day: a sale with a whole-ticket discount, a return, a member, a held ticket.
void mixedDay(Database& db) {
    addGoods(db, QStringLiteral("G1"), 10);
    addGoods(db, QStringLiteral("G2"), 10);
    addMember(db, QStringLiteral("M1"), 1000, 50);
    // Sale: 5 × G1 at 20 (no line discount) and 1 × G2 at 50 with 5 off on its line;
    // ticket discount 10, so 5 is carried by no line. Paid 140.
    addTicket(db, {QStringLiteral("T1"), kSale, QString::fromUtf8("已结帐"), QStringLiteral("M1"), 150, 10, 140, 40, 10});
    addLine(db, {QStringLiteral("T1"), QStringLiteral("1A"), QStringLiteral("G1"), kSale, 5, 20, 0, 12});
    addLine(db, {QStringLiteral("T1"), QStringLiteral("2A"), QStringLiteral("G2"), kSale, 1, 50, 5, 30});
    // Return: 2 × G1 at 20, cost 12; 40 due back, 4 points off.
    addTicket(db, {QStringLiteral("T2"), kRet, QString::fromUtf8("已结帐"), QStringLiteral("M1"), 40, 0, 40, 0, -4});
    addLine(db, {QStringLiteral("T2"), QStringLiteral("1B"), QStringLiteral("G1"), kRet, 2, 20, 0, 12});
    // Held: dies.
    addTicket(db, {QStringLiteral("T3"), kSale, QString::fromUtf8("未结帐"), {}, 20, 0, 20});
    addLine(db, {QStringLiteral("T3"), QStringLiteral("1C"), QStringLiteral("G2"), kSale, 1, 20});
}

}  // namespace

class TestSettlement : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void onlyHeldTickets() {
        TestDatabase t;
        addTicket(t.db(), {QStringLiteral("T1"), kSale, QString::fromUtf8("未结帐"), {}, 10, 0, 10});
        addLine(t.db(), {QStringLiteral("T1"), QStringLiteral("1"), QStringLiteral("G1"), kSale, 1, 10});
        const SettlementResult r = settle();
        QCOMPARE(int(r.outcome), int(SettlementOutcome::NothingToSettle));
        QCOMPARE(r.error, QString::fromUtf8("没有找到未日结的商品销售单"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_MASTER_TABLE")), 0);
    }

    // Each kept line carries its own ticket's date (a ticket rung up before midnight keeps
    // the day before), so the date-range sums read the lines alone.
    void keptLinesCarryTheirTicketsDate() {
        TestDatabase t;
        ::mixedDay(t.db());
        t.db().execute(QStringLiteral("UPDATE KV_POS_SELL_MASTER_TABLE SET SELL_DATE = '2026-12-11' WHERE SELL_RECORD_ID = 'T2'"));
        const SettlementResult r = settle();
        QVERIFY2(r.outcome == SettlementOutcome::Settled, qPrintable(r.stepError + QLatin1Char(' ') + r.error + QLatin1Char(' ') + r.detail));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = 'T1' AND SELL_DATE = '2026-12-12'")), 2);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID = 'T2' AND SELL_DATE = '2026-12-11'")), 1);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE WHERE SELL_DATE IS NULL")), 0);
    }

    // Each ticket's cost and discount come from its own group; the discount no line
    // carries lands on the first kept line; stock and member totals move.
    void mixedDay() {
        TestDatabase t;
        Database& db = t.db();
        ::mixedDay(db);
        const SettlementResult r = settle(QStringLiteral("晚班 O'Neil"));
        QVERIFY2(r.outcome == SettlementOutcome::Settled, qPrintable(r.stepError + r.error + r.detail));
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(r.sumRecordId, QStringLiteral("2026000001"));
        const QString s = r.sumRecordId;

        // Working tables empty, held ticket gone, two tickets kept with their lines.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE")), 0);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = '%1' AND SUM_NAME = "
                                        "'老王' AND SUM_DATE = '2026-12-12'").arg(s)), 2);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE")), 3);

        // Cost money per own group: 5*12 + 30 = 90 for the sale, 24 for the return.
        QCOMPARE(value(db, "SELECT SELL_COST_MONEY FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID='T1'").toDouble(), 90.0);
        QVERIFY(value(db, "SELECT RETURN_COST_MONEY FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID='T1'").isNull());
        QCOMPARE(value(db, "SELECT RETURN_COST_MONEY FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID='T2'").toDouble(), 24.0);

        // First line of T1 takes X = 10 - 5 = 5: 100 → discount 5, real 95, percent 95.
        QCOMPARE(value(db, "SELECT SELL_KICKBACK_MONEY FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='1A'").toDouble(), 5.0);
        QCOMPARE(value(db, "SELECT SELL_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='1A'").toDouble(), 95.0);
        QCOMPARE(value(db, "SELECT SELL_KICKBACK_PERCENT FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='1A'").toDouble(), 95.0);
        QCOMPARE(value(db, "SELECT SELL_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='2A'").toDouble(), 45.0);
        // T2 has no whole-ticket discount: its line keeps its amounts, no percent.
        QCOMPARE(value(db, "SELECT RETURN_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='1B'").toDouble(), 40.0);
        QVERIFY(value(db, "SELECT RETURN_KICKBACK_PERCENT FROM KV_POS_DETAIL_TABLE WHERE DETAIL_RECORD_ID='1B'").isNull());

        // Settlement row: totals, cash (140-40) - (40-0) = 60.00, note with a quote.
        QCOMPARE(value(db, "SELECT SELL_TOTAL_CASH_MONEY FROM KV_SUM_POS_MASTER_TABLE").toDouble(), 60.0);
        QCOMPARE(value(db, "SELECT SELL_SUM_COST_MONEY FROM KV_SUM_POS_MASTER_TABLE").toDouble(), 90.0);
        QCOMPARE(value(db, "SELECT SELL_SUM_INTEGRAL FROM KV_SUM_POS_MASTER_TABLE").toDouble(), 6.0);
        QCOMPARE(value(db, "SELECT NOTE FROM KV_SUM_POS_MASTER_TABLE").toString(), QStringLiteral("晚班 O'Neil"));

        // Goods rows: G1 sold 5, returned 2; stock 10 → 7; G2 sold 1 → 9.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID='%1'").arg(s)), 2);
        QCOMPARE(value(db, "SELECT RETURN_NUMBER FROM KV_SUM_POS_DETAIL_TABLE WHERE ENDPRODUCT_ID='G1'").toDouble(), 2.0);
        QCOMPARE(value(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID='G1'").toDouble(), 7.0);
        QCOMPARE(value(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID='G2'").toDouble(), 9.0);
        // Member: 140 - 40 = 100 more spent, 10 - 4 = 6 more points.
        QCOMPARE(value(db, "SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE WHERE CLIENT_ID='M1'").toDouble(), 1100.0);
        QCOMPARE(value(db, "SELECT SUM_INTEGRAL FROM KV_CLIENT_TABLE WHERE CLIENT_ID='M1'").toDouble(), 56.0);

        // The next settlement of the year takes the next number.
        addTicket(db, {QStringLiteral("T4"), kSale, QString::fromUtf8("赊帐"), {}, 10, 0, 10, 10});
        QCOMPARE(settle().sumRecordId, QStringLiteral("2026000002"));
        QCOMPARE(value(db, "SELECT STATUS FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID='T4'").toString(),
                 QString::fromUtf8("赊帐"));
    }

    // The cases the settlement's own description names.
    void namedCases() {
        TestDatabase t;
        Database& db = t.db();
        addGoods(db, QStringLiteral("G"), 0);
        addMember(db, QStringLiteral("M"), 0, 0);
        // Member: sale 100 (10 points), return 30 (-3 points).
        addTicket(db, {QStringLiteral("A"), kSale, QString::fromUtf8("已结帐"), QStringLiteral("M"), 100, 0, 100, 0, 10});
        addLine(db, {QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("G"), kSale, 5, 20});
        addTicket(db, {QStringLiteral("B"), kRet, QString::fromUtf8("已结帐"), QStringLiteral("M"), 30, 0, 30, 0, -3});
        addLine(db, {QStringLiteral("B"), QStringLiteral("1"), QStringLiteral("G"), kRet, 2, 15});
        // A credit sale and a cash return without lines.
        addTicket(db, {QStringLiteral("C"), kSale, QString::fromUtf8("赊帐"), {}, 400, 0, 400, 100});
        addTicket(db, {QStringLiteral("D"), kRet, QString::fromUtf8("已结帐"), {}, 20, 0, 20, 0});
        // Whole-ticket discount: 100 paid 95, odd cents on the line's own amounts.
        addTicket(db, {QStringLiteral("E"), kSale, QString::fromUtf8("已结帐"), {}, 100, 5, 95});
        addLine(db, {QStringLiteral("E"), QStringLiteral("1"), QStringLiteral("H"), kSale, 1, 100});
        // Unknown goods H and unknown member Z go to the message list.
        addTicket(db, {QStringLiteral("F"), kSale, QString::fromUtf8("已结帐"), QStringLiteral("Z"), 0, 0, 0});

        const SettlementResult r = settle();
        QVERIFY2(r.outcome == SettlementOutcome::Settled, qPrintable(r.stepError + r.error + r.detail));
        QCOMPARE(value(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID='G'").toDouble(), -3.0);
        QCOMPARE(value(db, "SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE").toDouble(), 70.0);
        QCOMPARE(value(db, "SELECT SUM_INTEGRAL FROM KV_CLIENT_TABLE").toDouble(), 7.0);
        QCOMPARE(value(db, "SELECT SELL_KICKBACK_MONEY || '/' || SELL_REAL_MONEY || '/' || SELL_KICKBACK_PERCENT FROM "
                           "KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID='E'").toString(),
                 QStringLiteral("5.0/95.0/95.0"));
        QCOMPARE(r.messages.size(), 4);
        QVERIFY(r.messages[0].startsWith(QString::fromUtf8("商品编号:H\r\n商品名称:Goods\r\n商品单位:个\r\n商品资料数据库中没有")));
        QCOMPARE(r.messages[1], QString(51, QLatin1Char('-')));
        QVERIFY(r.messages[2].startsWith(QString::fromUtf8("会员卡号:Z\r\n会员资料数据库中没有此会员卡号")));
    }

    void cashTotal() {
        TestDatabase t;
        // The member only buys: the return columns stay empty and count as 0.
        addMember(t.db(), QStringLiteral("M"), 1, 0);
        addTicket(t.db(), {QStringLiteral("A"), kSale, QString::fromUtf8("赊帐"), QStringLiteral("M"), 500, 0, 500, 100});
        addTicket(t.db(), {QStringLiteral("B"), kRet, QString::fromUtf8("已结帐"), {}, 50, 0, 50, 0});
        QCOMPARE(int(settle().outcome), int(SettlementOutcome::Settled));
        QCOMPARE(value(t.db(), "SELECT SELL_TOTAL_CASH_MONEY FROM KV_SUM_POS_MASTER_TABLE").toDouble(), 350.0);
        QCOMPARE(value(t.db(), "SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE").toDouble(), 501.0);
    }

    // More than 9999 goods rows: the counter behind the time stamp starts again at 0.
    void goodsRowCounterRestarts() {
        TestDatabase t;
        Database& db = t.db();
        {
            Transaction tx(db);
            addTicket(db, {QStringLiteral("A"), kSale, QString::fromUtf8("已结帐"), {}, 0, 0, 0});
            Statement st = db.prepare(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,"
                                                     "ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER) VALUES (:L,'A',:G,'x',1)"));
            for (int i = 0; i < 10001; ++i) {
                st.bind(QStringLiteral("L"), QString::number(i));
                st.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')));
                st.execute();
            }
            tx.commit();
        }
        const SettlementResult r = settle();
        QVERIFY2(r.outcome == SettlementOutcome::Settled, qPrintable(r.stepError + r.error + r.detail));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE")), 10001);
        QCOMPARE(r.messages.size(), 2 * 10001);  // none of the goods exist
        // The 12-character time stamp and the counter 9999 (a stamp ending in 9 before the
        // counter 999 also ends in 9999, one character shorter).
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE WHERE length(DETAIL_RECORD_ID) = 16 AND "
                                        "DETAIL_RECORD_ID LIKE '%9999'")), 1);
        QVERIFY(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_DETAIL_TABLE WHERE length(DETAIL_RECORD_ID) = 13 AND "
                                       "DETAIL_RECORD_ID LIKE '%0'")) >= 1);
    }

    void failureChangesNothing_data() {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("stepError");
        QTest::newRow("line copy") << "BEFORE INSERT ON KV_POS_DETAIL_TABLE" << QString::fromUtf8("日结商品明细发生错误");
        QTest::newRow("totals") << "BEFORE UPDATE ON KV_SUM_POS_MASTER_TABLE" << QString();
        QTest::newRow("goods rows") << "BEFORE INSERT ON KV_SUM_POS_DETAIL_TABLE" << QString();
        QTest::newRow("emptying lines") << "BEFORE DELETE ON KV_POS_SELL_DETAIL_TABLE WHEN OLD.SELL_RECORD_ID = 'T1'"
                                        << QString::fromUtf8("已日结商品销售单据商品名细删除过程发生错误");
    }
    void failureChangesNothing() {
        QFETCH(QString, trigger);
        QFETCH(QString, stepError);
        TestDatabase t;
        Database& db = t.db();
        ::mixedDay(db);
        db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID='T3'"));
        db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID='T3'"));
        const QByteArray before = digest(db);
        const QString when = trigger.section(QStringLiteral(" WHEN "), 0, 0);
        const QString condition = trigger.section(QStringLiteral(" WHEN "), 1);
        kvtest::RefuseWrites fault(when, condition);
        const SettlementResult r = settle();
        QCOMPARE(int(r.outcome), int(SettlementOutcome::Failed));
        QCOMPARE(r.error, QString::fromUtf8("日结过程发生错误"));
        QCOMPARE(r.stepError, stepError);
        QVERIFY(r.messages.isEmpty());
        QCOMPARE(digest(db), before);
        // Once the fault is gone the same tickets settle as a whole.
        fault.remove();
        QCOMPARE(int(settle().outcome), int(SettlementOutcome::Settled));
        QCOMPARE(value(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID='G1'").toDouble(), 7.0);
    }

    // The question says what happens to each kind of ticket: credit tickets are settled
    // like paid ones, only unpaid ones are deleted, an open till's stay.
    void question_data() {
        QTest::addColumn<int>("paid");
        QTest::addColumn<int>("credit");
        QTest::addColumn<int>("unpaid");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("text");
        QTest::newRow("paid, credit and unpaid")
            << 12 << 2 << 3 << 0 << "日结日期:2026年03月05日,已结帐的单据12张和赊帐的单据2张将日结,未结帐的单据3张将被删除,是否开始日结";
        QTest::newRow("an open till's unpaid tickets stay")
            << 1 << 0 << 0 << 2
            << "日结日期:2026年03月05日,已结帐的单据1张和赊帐的单据0张将日结,未结帐的单据0张将被删除,正在收银的收银机的未结帐单据2张留到"
               "下次日结,是否开始日结";
    }
    void question() {
        QFETCH(int, paid);
        QFETCH(int, credit);
        QFETCH(int, unpaid);
        QFETCH(int, kept);
        QFETCH(QString, text);
        QCOMPARE(SettlementQuestion(QStringLiteral("2026-03-05"), {paid, credit, unpaid, kept}), text);
    }

    void ticketsToSettleAreCounted() {
        TestDatabase t;
        for (const auto& [id, status] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"T1", "已结帐"}, {"T2", "已结帐"}, {"T3", "赊帐"}, {"T4", "未结帐"}})
            t.db().execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID, SELL_RECORD_ID, STATUS) VALUES (:I, :I, :S)"),
                           {{QStringLiteral("I"), QString::fromUtf8(id)}, {QStringLiteral("S"), QString::fromUtf8(status)}});
        const TicketsToSettle c = CountTicketsToSettle();
        QCOMPARE(QList<int>({c.paid, c.credit, c.unpaid, c.kept}), QList<int>({2, 1, 1, 0}));
    }
};

QTEST_GUILESS_MAIN(TestSettlement)
#include "tst_settlement.moc"
