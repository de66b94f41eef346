// The ticket at the front desk: lines saved one by one into the working tables, the
// line and total arithmetic with member prices and discounts, deletion, payment and
// credit, numbering, and what a refused save leaves behind.
#include "PosFixture.h"
#include "TestDatabase.h"
#include "data/Amounts.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "pos/PosTicketLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Tests PosTicket, the front-desk ticket that writes its master row and each line straight into
// the working tables KV_POS_SELL_MASTER_TABLE and KV_POS_SELL_DETAIL_TABLE. It also tests the free
// functions behind the payment and discount dialogs. A ticket is prepared by setUp and opened with
// start, filled with addGoods, and then paid, put on credit or deleted. Each test opens its own
// TestDatabase and checks both the ticket in memory and the stored rows; DB names that database
// for direct queries.
const QString DB = QString::fromUtf8(kDatabaseName);

// Goods with no member price and no category unless these are given.
GoodsForSale goods(const QString& code, double price, double memberPrice = 0, const QString& type = {}) {
    return kvtest::SaleGoods(code, price, memberPrice, type);
}

// Prepares a ticket dated 2026-12-12, of the selling kind unless another kind is passed.
void setUp(PosTicket& t, const QString& kind = QString::fromUtf8(kPosSelling)) { kvtest::ReadyTicket(t, QStringLiteral("2026-12-12"), kind); }

// Reads one value from the test database, so stored columns can be compared as text.
QString stored(const QString& sql) { return QueryString(DB, sql); }

}  // namespace

class TestPosTicket : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // start writes the unpaid master row and takes the day's first number, the date plus 0001.
    // Each addGoods writes a detail row at once, so two lines give two rows before any payment.
    void firstEntryStartsAndSavesTheTicket() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QCOMPARE(t.sellId(), QStringLiteral("202612120001"));
        QVERIFY(t.recordId().startsWith(QLatin1Char('7')));
        QCOMPARE(stored("SELECT STATUS || SELL_TYPE || SELL_DATE FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("未结帐商品销售2026-12-12"));
        QVERIFY(t.addGoods(goods("6901", 2)));
        QVERIFY(t.addGoods(goods("6902", 3.5)));
        // Every line has its own number in its id, the first line 1; newest first.
        QVERIFY(t.lineAt(0).key.startsWith(QLatin1Char('2')));
        QVERIFY(t.lineAt(1).key.startsWith(QLatin1Char('1')));
        QCOMPARE(t.lineAt(0).code, QStringLiteral("6902"));
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = '" + t.recordId() + "'"), 2);
        if (!kvtest::OnServer())  // lines synced with the payment; the rest as always
            QCOMPARE(db.count("PRAGMA synchronous"), 2);
        // Totals are kept as text: 2 + 3.5 gives 5.5 due, and with no discount the rate is empty.
        const PosTotals tot = t.totals();
        QCOMPARE(tot.money, QStringLiteral("5.5"));
        QCOMPARE(tot.due, QStringLiteral("5.5"));
        QCOMPARE(tot.rate, QString());
    }

    // The numbers of a day continue over tickets already settled into the kept tables.
    void dayNumbersContinueAfterASettlement() {
        // The next number is one above the day's highest in either table. Here 0041 in the kept
        // master table beats 0007 in the working one, giving 0042.
        TestDatabase db;
        QVERIFY(ExecSql(DB, "INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID) VALUES('202612120041','X')"));
        QVERIFY(ExecSql(DB, "INSERT INTO KV_POS_SELL_MASTER_TABLE(SELL_ID,SELL_RECORD_ID) VALUES('202612120007','Y')"));
        PosTicket t;
        setUp(t);
        t.start();
        QCOMPARE(t.sellId(), QStringLiteral("202612120042"));
    }

    // Each case gives the expected line money, amount off, real money and percent. Member cases
    // use price 10 with member price 8.5: 1.5 off and 8.5 real, or 3 off and 17 at quantity 2.
    // Category cases give 10 → 9, or 20 → 18 at quantity 2. The discount case is checked after the
    // quantity becomes 3: money 6, 0.6 off, 5.4 real, at 90.
    void lineArithmetic_data() {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<QString>("money");
        QTest::addColumn<QString>("kick");
        QTest::addColumn<QString>("real");
        QTest::addColumn<QString>("percent");
        QTest::newRow("discount kept on quantity change") << "discount" << "6" << "0.6" << "5.4" << "90";
        QTest::newRow("member price") << "member" << "10" << "1.5" << "8.5" << "85";
        QTest::newRow("member price per unit on quantity") << "member2" << "20" << "3" << "17" << "85";
        // Once the stored member price is 0, a quantity change drops the member price and the line
        // returns to full price.
        QTest::newRow("member price gone") << "member0" << "20" << "0" << "20" << "";
        QTest::newRow("category discount") << "category" << "10" << "1" << "9" << "90";
        QTest::newRow("category discount on quantity") << "category2" << "20" << "2" << "18" << "90";
        QTest::newRow("price 0") << "free" << "0" << "0" << "0" << "";
        // A return ticket gets no discount here: 2 × 2 = 4.
        QTest::newRow("return group") << "return" << "4" << "0" << "4" << "";
    }
    void lineArithmetic() {
        QFETCH(QString, case_);
        QFETCH(QString, money);
        QFETCH(QString, kick);
        QFETCH(QString, real);
        QFETCH(QString, percent);
        TestDatabase db;
        PosTicket t;
        setUp(t, case_ == "return" ? QString::fromUtf8(kPosReturn) : QString::fromUtf8(kPosSelling));
        if (case_.startsWith("member")) t.memberId = QStringLiteral("M1");
        if (case_.startsWith("category")) {
            t.memberId = QStringLiteral("M1");
            t.categoryDiscountOn = true;
            // F1 itself has CLIENT_AGIO 0, so the expected 90 comes from its parent F.
            QVERIFY(ExecSql(DB, "INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,PRIOR_ID,CLIENT_AGIO) VALUES('F','G001',90),('F1','F',0)"));
        }
        t.start();
        const double price = case_ == "discount" ? 2 : case_ == "free" ? 0 : case_ == "return" ? 2 : 10;
        t.addGoods(goods("6901", price, case_.startsWith("member") ? 8.5 : 0, QStringLiteral("F1")));
        const QString key = t.lineAt(0).key;
        if (case_ == "discount") {
            const LineDiscount d = DiscountFromReal(2, QStringLiteral("1.4"), t.rounding);
            t.applyDiscount(key, d.percent, d.kickback, d.realMoney);
            t.changeQuantity(key, QStringLiteral("3"));
        }
        // These cases reprice through a quantity change to 2.
        if (case_ == "member2" || case_ == "category2" || case_ == "return") t.changeQuantity(key, QStringLiteral("2"));
        if (case_ == "member0") {
            QVERIFY(ExecSql(DB, "UPDATE BOM_ENDPRODUCT_TABLE SET CLIENT_SELL_PRICE = 0"));
            t.changeQuantity(key, QStringLiteral("2"));
        }
        const PosLineView v = t.line(key);
        // Money is compared after rounding to one decimal, so different text forms of the same
        // amount still match.
        QCOMPARE(RoundText(1, "四舍五入", v.money), RoundText(1, "四舍五入", ParseMoney(money)));
        QCOMPARE(v.kickback, ParseMoney(kick));
        QCOMPARE(v.realMoney, ParseMoney(real));
        QCOMPARE(v.percent, percent);
        // What the screen shows is what the working table holds, in the kind's group only.
        const QString g = t.selling() ? "SELL_" : "RETURN_";
        const QString o = t.selling() ? "RETURN_" : "SELL_";
        QCOMPARE(stored("SELECT " + g + "REAL_MONEY FROM KV_POS_SELL_DETAIL_TABLE"), NumberText(ParseMoney(real)));
        QCOMPARE(stored("SELECT " + o + "NUMBER || '/' || " + o + "MONEY FROM KV_POS_SELL_DETAIL_TABLE"), QStringLiteral("0.0/0.0"));
    }

    // Change is tendered minus due, and empty when nothing is tendered. Lowering 100 due to 90
    // gives 10.0 off at 90.00%; 99.996 and 0.004 give no rate, while 0.0041 gives 0.00%. The paid
    // part is total minus credit, 100 − 30 = 70.0, and with no credit the total text comes back
    // unchanged. Credit above the total is refused.
    void dialogArithmetic() {
        const Rounding r{1, QStringLiteral("四舍五入")};
        QCOMPARE(ChangeAmount("50", "23.5", r), QStringLiteral("26.5"));
        QCOMPARE(ChangeAmount("", "23.5", r), QString());
        QCOMPARE(PaymentRefusal("23.5", "20"), QStringLiteral("预收金额必须等于或大于应付金额"));
        QCOMPARE(PaymentRefusal("23.5", ""), QStringLiteral("必须输入预收金额"));
        QCOMPARE(PaymentRefusal("23.5", "23.5"), QString());
        const PosTotals lowered = LowerAmountDue({"100.0", "", "0.0", "100.0"}, "90.0", r);
        QCOMPARE(lowered.kickback, QStringLiteral("10.0"));
        QCOMPARE(lowered.rate, QStringLiteral("90.00%"));
        QCOMPARE(LowerAmountDue({"100.0", "", "0.0", "100.0"}, "99.996", r).rate, QString());
        QCOMPARE(LowerAmountDue({"100.0", "", "0.0", "100.0"}, "0.004", r).rate, QString());
        QCOMPARE(LowerAmountDue({"100.0", "", "0.0", "100.0"}, "0.0041", r).rate, QStringLiteral("0.00%"));
        QCOMPARE(PaidPart("100", "30", r), QStringLiteral("70.0"));
        QCOMPARE(PaidPart("100", "0", r), QStringLiteral("100"));
        QCOMPARE(CreditRefusal("100", "100"), QString());
        QVERIFY(!CreditRefusal("100", "100.5").isEmpty());
        const LineDiscount p = DiscountFromPercent(10, "90", r);
        QCOMPARE(p.realMoney, QStringLiteral("9.0"));
        QCOMPARE(p.kickback, QStringLiteral("1.0"));
    }

    // The due is lowered from 100 to 90, then 100 is paid. The master row then holds 已结帐, total
    // 100.0, percent 90.0, 10.0 off, 90.0 real and nothing owed. It also keeps the member id with
    // its quote intact and 0.9 points.
    void paymentSettlesTheTicket() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        t.memberId = QStringLiteral("M'1");
        t.start();
        t.addGoods(goods("6901", 100));
        PosPayment p;
        p.boxes = LowerAmountDue(t.totals(), "90.0", t.rounding);
        p.tendered = "100";
        p.points = "0.9";
        t.pay(p);
        QCOMPARE(stored("SELECT STATUS || '|' || SELL_TOTAL_MONEY || '|' || SELL_KICKBACK_PERCENT || '|' || SELL_KICKBACK_MONEY || '|' || "
                        "SELL_TOTAL_REAL_MONEY || '|' || SELL_TOTAL_OWE_MONEY || '|' || CLIENT_ID || '|' || SELL_INTEGRAL || '|' || VERIFY_NAME "
                        "FROM KV_POS_SELL_MASTER_TABLE"),
                 QStringLiteral("已结帐|100.0|90.0|10.0|90.0|0.0|M'1|0.9|张三"));
        // A paid ticket lets the screen close.
        QVERIFY(t.mayClose());
    }

    // A credit of 0 settles the ticket like a payment and stores no customer name. A credit of 30
    // on the next ticket leaves it as 赊帐 with the amount and the name; LIKE '%2' picks that second
    // ticket, numbered 0002.
    void creditOfZeroSettlesAndCreditIsKept() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        t.start();
        t.addGoods(goods("6901", 100));
        PosPayment p;
        p.boxes = t.totals();
        p.credit = "0";
        p.customer = "李四";
        t.credit(p);
        QCOMPARE(stored("SELECT STATUS || '|' || SELL_TOTAL_OWE_MONEY || '|' || IFNULL(CLIENT_NAME,'') FROM KV_POS_SELL_MASTER_TABLE"),
                 QStringLiteral("已结帐|0.0|"));
        // clear followed by start begins a new ticket on the same object.
        t.clear();
        t.start();
        t.addGoods(goods("6902", 50));
        p.boxes = t.totals();
        p.credit = "30";
        t.credit(p);
        QCOMPARE(stored("SELECT STATUS || '|' || SELL_TOTAL_OWE_MONEY || '|' || CLIENT_NAME FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_ID LIKE '%2'"),
                 QStringLiteral("赊帐|30.0|李四"));
    }

    // A sale whose save is refused is not lost: it stays open, on the screen and unpaid.
    void refusedPaymentKeepsTheTicketOpen() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        t.start();
        t.addGoods(goods("6901", 10));
        // Refuses updates of STATUS on the master table, so the pay step fails.
        kvtest::RefuseWrites noPay(QStringLiteral("BEFORE UPDATE OF STATUS ON KV_POS_SELL_MASTER_TABLE"));
        RecordMessages rec;
        PosPayment p;
        p.boxes = t.totals();
        p.tendered = "10";
        // pay throws after recording a save error message. The row stays 未结帐, and the ticket keeps
        // its line and status in memory.
        QVERIFY_THROWS_EXCEPTION(std::exception, t.pay(p));
        QVERIFY(rec->texts().contains(QStringLiteral("数据保存过程发生错误")));
        QCOMPARE(stored("SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("未结帐"));
        QVERIFY(t.hasTicket());
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.status(), QStringLiteral("未结帐"));
        // Once the fault is gone the same ticket is paid.
        noPay.remove();
        t.pay(p);
        QCOMPARE(stored("SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("已结帐"));
    }

    // Deleting the newest line, 6902 at 3, leaves money 2.0 and one detail row. While lines remain
    // the screen may not close, and a message asks for payment or deletion. Deleting all lines
    // also removes the master row.
    void deletingLinesAndTickets() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        t.start();
        t.addGoods(goods("6901", 2));
        t.addGoods(goods("6902", 3));
        t.deleteLine(t.lineAt(0).key);
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.totals().money, QStringLiteral("2.0"));
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE"), 1);
        RecordMessages rec;
        QVERIFY(!t.mayClose());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须进行“收款”或“删除”操作后，才能关闭窗口")});
        QVERIFY(t.deleteAllLines());
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE"), 0);
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE"), 0);
        QVERIFY(!t.hasTicket());
        // A saved ticket without lines goes when the screen closes.
        t.start();
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE"), 1);
        // mayClose itself deletes the empty master row left by start.
        QVERIFY(t.mayClose());
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE"), 0);
    }

    // Lines are added up to PosTicket::kMaxLines, 990 by the counts below, inside one transaction.
    // The next add is refused with a message and writes nothing, and every stored line has its own
    // DETAIL_RECORD_ID.
    void atMostNineHundredNinetyLines() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        t.start();
        const GoodsForSale g = goods("6901", 1);
        {
            Transaction tx(db.db());  // one sync for the lot
            for (int i = 0; i < PosTicket::kMaxLines; ++i) QVERIFY(t.addGoods(g));
            tx.commit();
        }
        RecordMessages rec;
        QVERIFY(!t.addGoods(g));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("最多只能有990个商品纪录")});
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE"), 990);
        QCOMPARE(db.count("SELECT COUNT(DISTINCT DETAIL_RECORD_ID) FROM KV_POS_SELL_DETAIL_TABLE"), 990);
    }
};

// No widgets are used here, so QTEST_GUILESS_MAIN runs without a GUI application.
QTEST_GUILESS_MAIN(TestPosTicket)
#include "tst_posticket.moc"
