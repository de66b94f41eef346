// The payables through their windows: a manual payable on the provider's page, the
// payment pop-up writing the paid amount back (100 with 30 and 50, delete the 50), the
// refusals of accounts and money rows with money behind them, a direct payment that
// changes no account, and the accounts and money windows opened on a sort and a find.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/FindFormUnit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/PayablesFormsUnit.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/ProviderFormUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);

void grant(const QString& program) {
    QVERIFY(kvtest::GrantProgram(QStringLiteral("U1"), QStringLiteral("商品采购管理"), program));
}
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    kvtest::TypeText(field, text);
}
QString one(const QString& sql) { return QueryString(DB, sql); }
QString account(const QString& key) {
    return one(QStringLiteral("SELECT STOCK_SHOULD_MONEY || '/' || STOCK_ALREADY_MONEY || '/' || STOCK_OWE_MONEY FROM "
                              "KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(key));
}
void setUp() {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID) "
                                       "VALUES('R1','G001','华东',1)")));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                       "VALUES('P1','A1','王''记批发','R1')")));
    // A stock-in document of the provider with a payment made on it.
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,PLAN_TYPE,BILL_TYPE,BILL_DATE,PROVIDER_ID,"
                                       "PROVIDER_NAME,STATUS,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY) VALUES("
                                       "'B260101000001','应付帐款','商品采购入库单','2026-01-01','P1','王''记批发','已审核',60,10,50)")));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,MONEY_DATE,PAY_MONEY,"
                                       "RETURN_MONEY,PROVIDER_ID,PROVIDER_NAME,STATUS) VALUES('B260101000002','B260101000001',"
                                       "'付款单据','2026-01-01',10,0,'P1','王''记批发','未审核')")));
}
// Drives the payment pop-up: each entry adds a payment of that amount; "-x" deletes
// the row paying x.
std::function<void(QDialog&)> payments(const QStringList& steps, QStringList* labels) {
    return [steps, labels](QDialog& d) {
        auto& pop = dynamic_cast<TStockPlanMoneyEditForm&>(d);
        for (const QString& s : steps) {
            if (s.startsWith(QLatin1Char('-'))) {
                QVERIFY(pop.Query.locate({QStringLiteral("PAY_MONEY")}, {s.mid(1).toDouble()}));
                pop.button_delete->click();
            } else {
                pop.button_add->click();
                QVERIFY(pop.Query.state() == DataSetState::Insert);
                type(pop.EditAmount, s);
                pop.button_save->click();
                QVERIFY(!pop.Query.editing());
            }
            *labels << pop.LabelPaid->text() + QLatin1Char('/') + pop.LabelOwe->text();
        }
        if (qEnvironmentVariableIsSet("KV_SHOT")) pop.grab().save(QStringLiteral("/tmp/payment_popup.png"));
        pop.reject();
    };
}
}  // namespace

class TestPayablesForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppToday = QDate::currentDate().toString(Qt::ISODate);
    }

    void providerPagesAndPaymentPopup() {
        TestDatabase t;
        grant(QStringLiteral("厂商资料录入编辑"));
        grant(QStringLiteral("商品采购应收应付帐款管理"));
        setUp();
        RecordMessages rec;
        auto* w = new TProviderForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->PageControl1->setCurrentWidget(w->accountPage);
        QCOMPARE(w->QyAccount.recordCount(), 1);  // the stock-in document's account

        // A manual payable: the amount due is required.
        key(Qt::Key_F5);
        QVERIFY2(w->QyAccount.state() == DataSetState::Insert, qPrintable(rec->texts().join('|')));
        QVERIFY(w->returnShouldEdit->isReadOnly());
        type(w->accountNameEdit, QStringLiteral("运费"));
        w->QyAccount.fieldByName(QStringLiteral("BILL_TYPE")).setValue(QStringLiteral("运费"));
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().value(0), QStringLiteral("必须输入应付金额"));
        QVERIFY(w->QyAccount.editing());
        type(w->stockShouldEdit, QStringLiteral("100"));
        QCOMPARE(w->QyAccount.fieldByName(QStringLiteral("STOCK_OWE_MONEY")).asFloat(), 100.0);
        key(Qt::Key_F8);
        QVERIFY2(!w->QyAccount.editing(), qPrintable(rec->texts().join('|')));
        const QString key100 = one(QStringLiteral("SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE BILL_TYPE = '运费'"));
        QVERIFY(key100.startsWith(QLatin1Char('X')));
        QCOMPARE(one(QStringLiteral("SELECT PROVIDER_ID || PROVIDER_NAME || PROVIDER_REGION_ID || STATUS || PLAN_TYPE || "
                                    "COALESCE(RETURN_OWE_MONEY || '','null') FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + Quoted(key100)),
                 QStringLiteral("P1王'记批发R1未审核应付帐款null"));

        // Payments of 30 and 50, then the 50 deleted.
        QStringList labels;
        {
            rec->answers = {true};
            ScopedModalScript s(payments({QStringLiteral("30"), QStringLiteral("50"), QStringLiteral("-50")}, &labels));
            QVERIFY(w->QyAccount.locate({QStringLiteral("BILL_RECORD_ID")}, {key100}));
            w->stockPaidEdit->clickButton();
            QCOMPARE(s.runs(), 1);
        }
        QCOMPARE(labels, (QStringList{QStringLiteral("30.00/70.00"), QStringLiteral("80.00/20.00"), QStringLiteral("30.00/70.00")}));
        QCOMPARE(account(key100), QStringLiteral("100.0/30.0/70.0"));
        QCOMPARE(one(QStringLiteral("SELECT MONEY_TYPE || MONEY_NAME || STATUS || RETURN_MONEY || PROVIDER_NAME || SUBSTR(MONEY_RECORD_ID,1,1) "
                                    "FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID = ") + Quoted(key100)),
                 QStringLiteral("付款单据运费未审核0.0王'记批发B"));
        // The grid shows the written-back amounts.
        QCOMPARE(w->QyAccount.fieldByName(QStringLiteral("STOCK_ALREADY_MONEY")).asFloat(), 30.0);
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/provider_accounts.png"));

        // Refusals: an account with money rows, a document's account.
        rec->clear();
        rec->answers = {true, true, true};
        key(Qt::Key_F7);
        QVERIFY(w->QyAccount.locate({QStringLiteral("BILL_RECORD_ID")}, {QStringLiteral("B260101000001")}));
        key(Qt::Key_F6);
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("有该应收应付帐款的收付帐记录，该应收应付帐款不能被删除"),
                                            QStringLiteral("该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里编辑")}));
        QVERIFY(!w->QyAccount.editing());

        // A direct payment on the money page changes no account.
        w->PageControl1->setCurrentWidget(w->moneyPage);
        QCOMPARE(w->QyMoney.recordCount(), 2);
        key(Qt::Key_F5);
        QVERIFY2(w->QyMoney.state() == DataSetState::Insert, qPrintable(rec->texts().join('|')));
        QVERIFY(w->returnMoneyEdit->isReadOnly());
        rec->clear();
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().value(0), QStringLiteral("必须输入付款金额"));
        type(w->payMoneyEdit, QStringLiteral("20"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMoney.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(one(QStringLiteral("SELECT SUBSTR(MONEY_RECORD_ID,1,1) || SUBSTR(BILL_RECORD_ID,1,1) || PAY_MONEY || COALESCE(RETURN_MONEY || '','null') "
                                    "FROM KV_STOCK_MONEY_TABLE WHERE MONEY_RECORD_ID LIKE 'X%'")),
                 QStringLiteral("XZ20.0null"));
        QCOMPARE(account(key100), QStringLiteral("100.0/30.0/70.0"));
        QCOMPARE(account(QStringLiteral("B260101000001")), QStringLiteral("60.0/10.0/50.0"));
        // The row paid on the stock-in names that window; the direct row is verified.
        rec->clear();
        QVERIFY(w->QyMoney.locate({QStringLiteral("MONEY_RECORD_ID")}, {QStringLiteral("B260101000002")}));
        key(Qt::Key_F6);
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("该付款记录是依据采购入库单据支付的,只能在相应的采购入库单据里编辑"),
                                            QStringLiteral("该付款记录是依据采购入库单据支付的,只能在相应的采购入库单据里删除")}));
        QVERIFY(w->QyMoney.locate({QStringLiteral("PAY_MONEY")}, {20.0}));
        rec->clear();
        w->moneyNameEdit->clickButton();
        QCOMPARE(rec->texts().value(0), QStringLiteral("该付款单据是直接付款，不是依据应付帐款支付的"));
        QCOMPARE(w->button_check->text(), QStringLiteral("审核F4"));
        w->button_check->click();
        QCOMPARE(one(QStringLiteral("SELECT STATUS || VERIFY_NAME FROM KV_STOCK_MONEY_TABLE WHERE MONEY_RECORD_ID LIKE 'X%'")),
                 QStringLiteral("已审核王'小明"));
        QCOMPARE(w->button_check->text(), QStringLiteral("重置F4"));
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/provider_money.png"));
        w->close();
        delete w;
    }

    // "审核" and "重置" on a document's account: refused in the accounts window and on
    // the provider's page, naming the document's window (whose verify moves the stock
    // with the status); a manual account toggles.
    void documentAccountsVerifyInTheirWindow_data() {
        QTest::addColumn<bool>("providerPage");
        QTest::addColumn<QString>("account");  // record id, plan type, status
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("refusal");
        for (const bool page : {false, true}) {
            const QByteArray where = page ? "provider page: " : "accounts window: ";
            QTest::newRow(where + "verified stock-in") << page << "B260101000001,应付帐款,已审核" << "已审核"
                                                       << "该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里重置";
            QTest::newRow(where + "unverified return") << page << "C260101000001,应收帐款,未审核" << "未审核"
                                                       << "该应收帐款是商品采购退货单据,只能在商品采购退货单管理窗口里审核";
            QTest::newRow(where + "manual account") << page << "X260101000001,应付帐款,未审核" << "已审核" << "";
        }
    }
    void documentAccountsVerifyInTheirWindow() {
        QFETCH(bool, providerPage);
        QFETCH(QString, account);
        QFETCH(QString, statusAfter);
        QFETCH(QString, refusal);
        TestDatabase t;
        grant(QStringLiteral("厂商资料录入编辑"));
        grant(QStringLiteral("商品采购应收应付帐款管理"));
        const QStringList a = account.split(QLatin1Char(','));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                           "VALUES('P1','A1','王记','G001')")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,PLAN_TYPE,BILL_TYPE,BILL_DATE,PROVIDER_ID,"
                                           "PROVIDER_NAME,STATUS,STOCK_SHOULD_MONEY,STOCK_OWE_MONEY,RETURN_SHOULD_MONEY,RETURN_OWE_MONEY) "
                                           "VALUES(%1,%2,'单据','2026-01-01','P1','王记',%3,60,60,60,60)")
                                .arg(Quoted(a[0]), Quoted(a[1]), Quoted(a[2]))));
        RecordMessages rec;
        std::unique_ptr<TKVBaseForm> w;
        QToolButton* check = nullptr;
        if (providerPage) {
            auto* p = new TProviderForm;
            w.reset(p);
            p->show();
            p->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(p));
            p->PageControl1->setCurrentWidget(p->accountPage);
            QCOMPARE(p->QyAccount.recordCount(), 1);
            check = p->button_check;
        } else {
            auto* p = new TStockPlanMoneyForm;
            w.reset(p);
            ScopedModalScript s([](QDialog& d) {
                if (dynamic_cast<TSelectOptionForm*>(&d)) return QTest::keyClick(&d, Qt::Key_F3);
                QTest::mouseClick(dynamic_cast<TFindForm&>(d).allButton(), Qt::LeftButton);
            });
            p->show();
            QVERIFY(QTest::qWaitForWindowExposed(p));
            QCOMPARE(p->Query.recordCount(), 1);
            check = p->button_check;
        }
        QCOMPARE(check->text(), a[2] == QStringLiteral("已审核") ? QStringLiteral("重置F4") : QStringLiteral("审核F4"));
        QTest::mouseClick(check, Qt::LeftButton);
        QCOMPARE(one(QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE")), statusAfter);
        QCOMPARE(rec->texts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        w->close();
    }

    void accountsAndMoneyWindows() {
        TestDatabase t;
        grant(QStringLiteral("商品采购应收应付帐款管理"));
        grant(QStringLiteral("商品采购收付款单管理"));
        setUp();
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_RECORD_ID,PLAN_TYPE,BILL_TYPE,BILL_DATE,PROVIDER_ID,"
                                           "PROVIDER_NAME,STATUS,RETURN_SHOULD_MONEY,RETURN_ALREADY_MONEY,RETURN_OWE_MONEY) VALUES("
                                           "'X260102000001','应收帐款','返利','2026-01-02','P1','王''记批发','未审核',40,0,40)")));
        RecordMessages rec;
        QStringList seen;
        // Sort by provider, then "全部数据" in the find window.
        auto* w = new TStockPlanMoneyForm;
        {
            ScopedModalScript s([&seen](QDialog& d) {
                seen << d.windowTitle();
                if (auto* choice = dynamic_cast<TSelectOptionForm*>(&d)) {
                    choice->items().value(1)->setChecked(true);
                    d.accept();
                    return;
                }
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->text().startsWith(QStringLiteral("全部数据"))) return b->click();
            });
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w));
        }
        QCOMPARE(seen.value(0), QStringLiteral("排序选择窗口"));
        QCOMPARE(w->order(), QStringLiteral("  ORDER BY PROVIDER_NAME,BILL_DATE,BILL_TYPE"));
        QCOMPARE(w->Query.recordCount(), 2);
        // The receivable: its receipt button only; deleting the document account is refused.
        QVERIFY(w->Query.locate({QStringLiteral("BILL_RECORD_ID")}, {QStringLiteral("X260102000001")}));
        QVERIFY(w->receivedEdit->isEnabled() && !w->paidEdit->isEnabled());
        QStringList labels;
        {
            ScopedModalScript s([&labels](QDialog& d) {
                auto& pop = dynamic_cast<TStockPlanMoneyEditForm&>(d);
                QCOMPARE(pop.windowTitle(), QStringLiteral("商品采购应收帐款的收款记录录入编辑窗口"));
                pop.button_add->click();
                type(pop.EditAmount, QStringLiteral("15"));
                pop.button_save->click();
                labels << pop.LabelPaid->text() << pop.LabelOwe->text();
                pop.reject();
            });
            w->receivedEdit->clickButton();
        }
        QCOMPARE(one(QStringLiteral("SELECT RETURN_ALREADY_MONEY || '/' || RETURN_OWE_MONEY FROM KV_STOCK_MASTER_TABLE WHERE "
                                    "BILL_RECORD_ID = 'X260102000001'")),
                 QStringLiteral("15.0/25.0"));
        QCOMPARE(one(QStringLiteral("SELECT PAY_MONEY || '/' || RETURN_MONEY || '/' || MONEY_TYPE FROM KV_STOCK_MONEY_TABLE WHERE "
                                    "BILL_RECORD_ID = 'X260102000001'")),
                 QStringLiteral("0.0/15.0/收款单据"));
        QCOMPARE(w->Query.fieldByName(QStringLiteral("RETURN_ALREADY_MONEY")).asFloat(), 15.0);
        rec->answers = {true, true};
        w->button_delete->click();
        QVERIFY(w->Query.locate({QStringLiteral("BILL_RECORD_ID")}, {QStringLiteral("B260101000001")}));
        w->button_delete->click();
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("有该应收帐款的收款记录，该应收帐款不能被删除"),
                                            QStringLiteral("该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里删除")}));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE")), 2);
        // The stock-in's account is reset in the stock-in window only, with its stock.
        w->button_check->click();
        QCOMPARE(rec->texts().last(), QStringLiteral("该应付帐款是商品采购入库单据,只能在商品采购入库单管理窗口里重置"));
        QCOMPARE(one(QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = 'B260101000001'")), QStringLiteral("已审核"));
        if (qEnvironmentVariableIsSet("KV_SHOT")) w->grab().save(QStringLiteral("/tmp/stock_plan_money.png"));
        // The printed list with both totals.
        w->button_print->click();
        TPrevForm* preview = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(top); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        QCOMPARE(preview->pageCount(), 1);
        if (qEnvironmentVariableIsSet("KV_SHOT")) preview->grab().save(QStringLiteral("/tmp/stock_plan_money_print.png"));
        preview->close();
        w->close();
        delete w;

        // The money window: closing the find gives an empty list.
        auto* m = new TStockPayMoneyForm;
        {
            ScopedModalScript s([](QDialog& d) {
                if (auto* choice = dynamic_cast<TSelectOptionForm*>(&d)) {
                    choice->items().value(3)->setChecked(true);
                    d.accept();
                    return;
                }
                d.reject();
            });
            m->show();
            QVERIFY(QTest::qWaitForWindowExposed(m));
        }
        QCOMPARE(m->order(), QStringLiteral("  ORDER BY MONEY_ID,MONEY_DATE,MONEY_NAME"));
        QCOMPARE(m->Query.recordCount(), 0);
        {
            ScopedModalScript s([](QDialog& d) {
                if (dynamic_cast<TSelectOptionForm*>(&d)) return d.accept();
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->text().startsWith(QStringLiteral("全部数据"))) return b->click();
            });
            m->button_find->click();
        }
        QCOMPARE(m->Query.recordCount(), 2);
        if (qEnvironmentVariableIsSet("KV_SHOT")) m->grab().save(QStringLiteral("/tmp/stock_pay_money.png"));
        m->close();
        delete m;
    }
};

QTEST_MAIN(TestPayablesForms)
#include "tst_payablesforms.moc"
