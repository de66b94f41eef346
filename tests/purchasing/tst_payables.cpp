// Accounts and their money rows: the paid amount written back after payments come
// and go, and the refusals of the account and money windows.
#include "TestDatabase.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/PayablesLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const Rounding kRound{2, QStringLiteral("四舍五入")};

void account(const QString& key, const QString& plan, double should) {
    const bool pay = plan == QString::fromUtf8(kPayable);
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,PLAN_TYPE,BILL_TYPE,PROVIDER_ID,"
                                       "PROVIDER_NAME,STATUS,%1,%2,%3) VALUES(%4,%5,'杂费','P1','王''记','未审核',%6,0,%6)")
                            .arg(pay ? "STOCK_SHOULD_MONEY" : "RETURN_SHOULD_MONEY", pay ? "STOCK_ALREADY_MONEY" : "RETURN_ALREADY_MONEY",
                                 pay ? "STOCK_OWE_MONEY" : "RETURN_OWE_MONEY", Quoted(key), Quoted(plan))
                            .arg(should)));
}
void money(const QString& id, const QString& key, const QString& type, double amount) {
    const bool pay = type == QString::fromUtf8(kPaymentRow);
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,PAY_MONEY,"
                                       "RETURN_MONEY,STATUS) VALUES(%1,%2,%3,%4,%5,'未审核')")
                            .arg(Quoted(id), Quoted(key), Quoted(type))
                            .arg(pay ? amount : 0)
                            .arg(pay ? 0 : amount)));
}
QString stored(const QString& key, AccountKind kind) {
    const AccountColumns& c = AccountColumnsOf(kind);
    return QueryString(DB, QStringLiteral("SELECT %1 || '/' || %2 FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ")
                                   .arg(c.paid, c.owe) +
                               Quoted(key));
}
}  // namespace

class TestPayables : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { AppUserName = QStringLiteral("王'小明"); }

    // Rows are added one by one, "-id" deletes one; after each step the account is
    // written back and must read paid/owed.
    void paidFollowsMoneyRows_data() {
        QTest::addColumn<QString>("plan");
        QTest::addColumn<double>("should");
        QTest::addColumn<QStringList>("steps");  // "id=amount" adds, "-id" deletes
        QTest::addColumn<QStringList>("after");  // paid/owe after each step
        QTest::newRow("payable 100, 30 and 50, delete the 50")
            << QString::fromUtf8(kPayable) << 100.0 << QStringList{"B1=30", "B2=50", "-B2"}
            << QStringList{"30.0/70.0", "80.0/20.0", "30.0/70.0"};
        QTest::newRow("receivable overpaid") << QString::fromUtf8(kReceivable) << 40.0 << QStringList{"C1=25.5", "C2=20"}
                                             << QStringList{"25.5/14.5", "45.5/-5.5"};
        QTest::newRow("rounded to the purchase decimals") << QString::fromUtf8(kPayable) << 10.0 << QStringList{"B1=3.333"}
                                                          << QStringList{"3.33/6.67"};
        QTest::newRow("every row deleted") << QString::fromUtf8(kPayable) << 100.0 << QStringList{"B1=100", "-B1"}
                                           << QStringList{"100.0/0.0", "0.0/100.0"};
    }
    void paidFollowsMoneyRows() {
        QFETCH(QString, plan);
        QFETCH(double, should);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, after);
        TestDatabase t;
        const AccountKind kind = AccountKindOfPlan(plan);
        account(QStringLiteral("X1"), plan, should);
        // A row of the other kind on the same account is not counted.
        const QString other = kind == AccountKind::Payable ? QString::fromUtf8(kReceiptRow) : QString::fromUtf8(kPaymentRow);
        money(QStringLiteral("Q9"), QStringLiteral("X1"), other, 7);
        for (int i = 0; i < steps.size(); ++i) {
            const QString& s = steps[i];
            if (s.startsWith(QLatin1Char('-'))) {
                QVERIFY(ExecSql(DB, QStringLiteral("DELETE FROM KV_STOCK_MONEY_TABLE WHERE MONEY_RECORD_ID = ") + Quoted(s.mid(1))));
            } else {
                const QStringList p = s.split(QLatin1Char('='));
                money(p[0], QStringLiteral("X1"), AccountColumnsOf(kind).moneyType, p[1].toDouble());
            }
            const PaidState state = WriteBackPaid(QStringLiteral("X1"), kind, kRound);
            QVERIFY(state.ok);
            QVERIFY(state.changed);
            QCOMPARE(stored(QStringLiteral("X1"), kind), after[i]);
        }
        // Nothing changed since: nothing is written.
        QVERIFY(!WriteBackPaid(QStringLiteral("X1"), kind, kRound).changed);
        QVERIFY(!WriteBackPaid(QStringLiteral("NONE"), kind, kRound).ok);
    }

    void accountRefusals_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<bool>("withMoney");
        QTest::addColumn<QString>("editRefusal");
        QTest::addColumn<QString>("pageDelete");
        QTest::addColumn<QString>("windowDelete");
        const QString pay = QString::fromUtf8(kPayable), ret = QString::fromUtf8(kReceivable);
        QTest::newRow("stock-in account") << "B2601" << pay << true
                                          << "该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里编辑"
                                          << "该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里删除"
                                          << "该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里删除";
        QTest::newRow("stock-return account") << "C2601" << ret << false
                                              << "该应收帐款是商品采购退货单据,只能在商品采购退货单管理窗口里编辑"
                                              << "该应收帐款是商品采购退货单据,只能在商品采购退货单管理窗口里删除"
                                              << "该应收帐款是商品采购退货单据,只能在商品采购退货单管理窗口里删除";
        QTest::newRow("manual payable with a payment") << "X2601" << pay << true << ""
                                                        << "有该应收应付帐款的收付帐记录，该应收应付帐款不能被删除"
                                                        << "有该应付帐款的付款记录，该应付帐款不能被删除";
        QTest::newRow("manual receivable with a receipt") << "X2602" << ret << true << ""
                                                           << "有该应收应付帐款的收付帐记录，该应收应付帐款不能被删除"
                                                           << "有该应收帐款的收款记录，该应收帐款不能被删除";
        QTest::newRow("manual account without money") << "X2603" << pay << false << "" << "" << "";
    }
    void accountRefusals() {
        QFETCH(QString, key);
        QFETCH(QString, plan);
        QFETCH(bool, withMoney);
        QFETCH(QString, editRefusal);
        QFETCH(QString, pageDelete);
        QFETCH(QString, windowDelete);
        TestDatabase t;
        account(key, plan, 10);
        if (withMoney) money(QStringLiteral("M1"), key, AccountColumnsOf(AccountKindOfPlan(plan)).moneyType, 1);
        QCOMPARE(AccountDocumentRefusal(key, plan, false), editRefusal);
        QCOMPARE(AccountDeleteRefusal(key, plan, AccountWindow::ProviderPage), pageDelete);
        QCOMPARE(AccountDeleteRefusal(key, plan, AccountWindow::AccountsWindow), windowDelete);
    }

    void moneyRowRefusals_data() {
        QTest::addColumn<QString>("moneyId");
        QTest::addColumn<QString>("accountKey");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("remove");
        const QString pay = QString::fromUtf8(kPaymentRow), rec = QString::fromUtf8(kReceiptRow);
        QTest::newRow("direct payment") << "X1" << "Z1" << pay << "" << "";
        QTest::newRow("paid on a stock-in") << "B1" << "B9" << pay << "该付款记录是依据采购入库单据支付的,只能在相应的采购入库单据里编辑"
                                            << "该付款记录是依据采购入库单据支付的,只能在相应的采购入库单据里删除";
        QTest::newRow("received on a return") << "C1" << "C9" << rec << "该收款记录是依据采购退货单据收取的,只能在相应的采购退货单据里编辑"
                                              << "该收款记录是依据采购退货单据收取的,只能在相应的采购退货单据里删除";
        QTest::newRow("paid on a manual payable") << "B1" << "X9" << pay << "该付款记录是依据应付帐款支付的,只能在相应的应付帐款里编辑"
                                                  << "该付款记录是依据应付帐款支付的,只能在相应的应付帐款里删除";
        QTest::newRow("received on a manual receivable") << "C1" << "X9" << rec << "该收款记录是依据应收帐款收取的,只能在相应的应收帐款里编辑"
                                                         << "该收款记录是依据应收帐款收取的,只能在相应的应收帐款里删除";
    }
    void moneyRowRefusals() {
        QFETCH(QString, moneyId);
        QFETCH(QString, accountKey);
        QFETCH(QString, type);
        QFETCH(QString, edit);
        QFETCH(QString, remove);
        QCOMPARE(MoneyRowChangeRefusal(moneyId, accountKey, type, false), edit);
        QCOMPARE(MoneyRowChangeRefusal(moneyId, accountKey, type, true), remove);
    }

    void verifyTogglesOnlyTheStamps() {
        TestDatabase t;
        account(QStringLiteral("X'1"), QString::fromUtf8(kPayable), 100);
        QCOMPARE(ToggleVerified(QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID"), QStringLiteral("X'1")),
                 QStringLiteral("已审核"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STATUS || VERIFY_NAME || STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE")),
                 QStringLiteral("已审核王'小明100.0"));
        QCOMPARE(ToggleVerified(QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID"), QStringLiteral("X'1")),
                 QStringLiteral("未审核"));
        QVERIFY(ToggleVerified(QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID"), QStringLiteral("none")).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPayables)
#include "tst_payables.moc"
