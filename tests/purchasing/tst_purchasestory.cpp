// A purchase as a new user walks it: a stock-in of three goods typed and verified
// (stock and cost move), a partial payment through the provider's accounts page, a
// stock-return verified, and the accounts and money windows, the purchase query and
// the printed document showing it all.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/Query.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "printing/ReportEngine.h"
#include "purchasing/PayablesFormsUnit.h"
#include "purchasing/PayablesPopupsUnit.h"
#include "purchasing/ProviderFormUnit.h"
#include "purchasing/PurchaseQueryLogic.h"
#include "purchasing/StockBillFormUnit.h"
#include "purchasing/StockBillPrint.h"

#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Name of the database connection that every query helper below passes to QueryString and ExecSql.
const QString DB = QString::fromUtf8(kDatabaseName);

// Gives user U1 one program of the purchasing group; the story grants each of the five windows it
// opens this way before any window is created.
void grant(const QString& program) {
    QVERIFY(kvtest::GrantProgram(QStringLiteral("U1"), QStringLiteral("商品采购管理"), program));
}
// Sends the key to whichever widget has the focus at that moment, so each call depends on where
// the previous keys left the focus.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
// Selecting all first makes the typed text replace what the field held instead of being added to
// it.
void type(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    kvtest::TypeText(field, text);
}
// Returns the query's first value as text, the form the comparisons below read, e.g.
// "168.0/168.0".
QString one(const QString& sql) { return QueryString(DB, sql); }
QString goods(const QString& id) {
    return one(QStringLiteral("SELECT ENDPRODUCT_NUMBER || '@' || COST_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(id));
}
// Types one document: the provider, then each line as code, quantity, price.
void typeDocument(TStockBillForm* w, const QString& number, const QList<QStringList>& lines) {
    // F3 must start the document on the detail page, where the head and line fields typed below
    // live.
    w->PageControl1->setCurrentWidget(w->SheetDetail);
    key(Qt::Key_F3);
    type(w->EditBillId, number);
    // The provider is typed by its code, and Return resolves it before any line is typed.
    type(w->EditProviderId, QStringLiteral("P1"));
    key(Qt::Key_Return);
    for (int i = 0; i < lines.size(); ++i) {
        // F3 already opened the first line; each further line is opened with F5.
        if (i > 0) key(Qt::Key_F5);
        w->EditGoodsId->setFocus();
        kvtest::TypeText(w->EditGoodsId, lines[i][0]);
        // Return looks the code up and fills the line from the goods, so quantity and price typed
        // next overwrite the goods' values.
        key(Qt::Key_Return);
        type(w->EditNumber, lines[i][1]);
        type(w->EditPrice, lines[i][2]);
    }
    // F8 saves head and lines together; callers check that neither dataset is still editing.
    key(Qt::Key_F8);
}
}  // namespace

class TestPurchaseStory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function: the current user, whose rights the test grants, and today as
    // an ISO date.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppToday = QDate::currentDate().toString(Qt::ISODate);
    }

    void buyPayReturnAndLookBack() {
        // The test's database lives for this scope; every row below is inserted into it.
        TestDatabase t;
        for (const char* p : {"厂商资料录入编辑", "商品采购入库单管理", "商品采购退货单管理", "商品采购应收应付帐款管理", "商品采购收付款单管理"})
            grant(QString::fromUtf8(p));
        // One region, provider P1 with the quote in its name doubled for SQL, and three goods:
        // 6901 ten in stock at cost 5, 6902 none at 0, 6903 four at 8.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID) "
                                           "VALUES('R1','G001','华东',1)")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                           "VALUES('P1','A1','王''记批发','R1')")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                                           "ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE) VALUES('R1','6901','可乐','听',10,5,9),"
                                           "('R2','6902','雪碧','瓶',0,0,3),('R3','6903','酱油','瓶',4,8,12)")));
        // Records the messages the windows show, so a refused save explains itself in QVERIFY2.
        RecordMessages rec;
        // Each document window calls FindDocuments with a query head and tail; answering head +
        // "(BILL_ID <> '')" + tail makes F10 list every numbered document without a find dialog.
        const auto find = [](const QString& h, const QString& tail) { return std::optional<QString>(h + QStringLiteral("(BILL_ID <> '')") + tail); };

        // A stock-in of three goods, verified: stock and moving-average cost move.
        auto* into = new TStockIntoForm;
        into->FindDocuments = find;
        into->show();
        into->activateWindow();
        // Keys go to the focus widget, so the window has to be active before F10 is pressed.
        QVERIFY(QTest::qWaitForWindowActive(into));
        key(Qt::Key_F10);
        // The lines total 10×8 + 24×2 + 4×10 = 80 + 48 + 40 = 168, the amount due and owed checked
        // after the save.
        typeDocument(into, QStringLiteral("JH-1"), {{"6901", "10", "8"}, {"6902", "24", "2"}, {"6903", "4", "10"}});
        // A refused save leaves a dataset editing, and the recorded messages become the failure
        // text.
        QVERIFY2(!into->QyMaster.editing() && !into->QyDetail.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(one(QStringLiteral("SELECT STOCK_SHOULD_MONEY || '/' || STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("168.0/168.0"));
        // Verifying adds stock and averages the cost: 6901 (10×5 + 10×8)/20 = 6.5, 6902 from
        // nothing 24 at 2, 6903 (4×8 + 4×10)/8 = 9.
        into->button_check->click();
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("20.0@6.5"));
        QCOMPARE(goods(QStringLiteral("6902")), QStringLiteral("24.0@2.0"));
        QCOMPARE(goods(QStringLiteral("6903")), QStringLiteral("8.0@9.0"));
        // Only one document exists, so the single-value query returns its record key, used below
        // for its lines, its account row and its payment.
        const QString intoKey = one(QStringLiteral("SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE"));
        // The printed document lays out on one page with its three lines.
        {
            TQuery lines;
            lines.setSql(QStringLiteral("SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ") + Quoted(intoKey) +
                         QStringLiteral(" ORDER BY DETAIL_RECORD_ID"));
            lines.open();
            // Lays the stock-in report out over its lines in record order.
            const TReportLayout layout = LayoutReport(StockBillReport(StockBillKind::Into, into->QyMaster, true, 1), lines);
            QCOMPARE(int(layout.pages.size()), 1);
            QString all;
            for (const TReportItem& item : layout.pages[0].items) all += item.text + QLatin1Char('|');
            QVERIFY(all.contains(QStringLiteral("可乐")) && all.contains(QStringLiteral("雪碧")) && all.contains(QStringLiteral("酱油")));
        }
        into->close();
        delete into;

        // A partial payment of 100 through the provider's accounts page.
        auto* provider = new TProviderForm;
        provider->show();
        QVERIFY(QTest::qWaitForWindowExposed(provider));
        // The accounts page's query is positioned on this stock-in's row, so the paid-amount
        // button acts on that document.
        provider->PageControl1->setCurrentWidget(provider->accountPage);
        QVERIFY(provider->QyAccount.locate({QStringLiteral("BILL_RECORD_ID")}, {intoKey}));
        {
            // ScopedModalScript runs this lambda on the modal dialog the button opens: add a
            // payment row, type 100, save it, then reject to close the popup.
            ScopedModalScript s([](QDialog& d) {
                auto& pop = dynamic_cast<TStockPlanMoneyEditForm&>(d);
                pop.button_add->click();
                type(pop.EditAmount, QStringLiteral("100"));
                pop.button_save->click();
                pop.reject();
            });
            provider->stockPaidEdit->clickButton();
        }
        // Paying 100 leaves 168 − 100 = 68 owed on the stock-in.
        QCOMPARE(one(QStringLiteral("SELECT STOCK_ALREADY_MONEY || '/' || STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") +
                     Quoted(intoKey)),
                 QStringLiteral("100.0/68.0"));
        // The provider's money query holds exactly the one payment just made.
        QCOMPARE(provider->QyMoney.recordCount(), 1);
        provider->close();
        delete provider;

        // Two cans go back to the provider at 7.5: stock leaves at its cost.
        auto* ret = new TStockReturnForm;
        ret->FindDocuments = find;
        ret->show();
        ret->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(ret));
        key(Qt::Key_F10);
        // Two at 7.5 makes 2 × 7.5 = 15 receivable from the provider.
        typeDocument(ret, QStringLiteral("TH-1"), {{"6901", "2", "7.5"}});
        QVERIFY2(!ret->QyMaster.editing() && !ret->QyDetail.editing(), qPrintable(rec->texts().join('|')));
        ret->button_check->click();
        // Stock drops 20 − 2 = 18 while the cost stays 6.5: goods leave at cost, not at the refund
        // price.
        QCOMPARE(goods(QStringLiteral("6901")), QStringLiteral("18.0@6.5"));
        ret->close();
        delete ret;

        // The accounts window lists the payable still owed and the receivable; the money
        // window the payment.
        auto* plan = new TStockPlanMoneyForm;
        {
            // Two kinds of dialog can open while the window shows: the option dialog is accepted,
            // any other has its button whose text starts with 全部数据 clicked, so every account is
            // listed.
            ScopedModalScript s([](QDialog& d) {
                if (dynamic_cast<TSelectOptionForm*>(&d)) return d.accept();
                for (QPushButton* b : d.findChildren<QPushButton*>())
                    if (b->text().startsWith(QStringLiteral("全部数据"))) return b->click();
            });
            plan->show();
            QVERIFY(QTest::qWaitForWindowExposed(plan));
        }
        // One payable from the stock-in and one receivable from the return.
        QCOMPARE(plan->Query.recordCount(), 2);
        QStringList accounts;
        // Each row's owed amount sits in one of the two columns while the other reads as empty
        // text, so the concatenation gives one number per row: 68 payable, 15 receivable.
        for (plan->Query.first(); !plan->Query.eof(); plan->Query.next())
            accounts << plan->Query.fieldByName(QStringLiteral("PLAN_TYPE")).asString() + QLatin1Char(' ') +
                            plan->Query.fieldByName(QStringLiteral("STOCK_OWE_MONEY")).asString() +
                            plan->Query.fieldByName(QStringLiteral("RETURN_OWE_MONEY")).asString();
        // Sorting makes the comparison independent of the query's row order.
        accounts.sort();
        QCOMPARE(accounts, (QStringList{QStringLiteral("应付帐款 68"), QStringLiteral("应收帐款 15")}));
        // With KV_SHOT set, a screenshot of the window is saved to look at.
        if (qEnvironmentVariableIsSet("KV_SHOT")) plan->grab().save(QStringLiteral("/tmp/story_accounts.png"));
        plan->close();
        delete plan;

        // The purchase query finds the four lines, the return among them.
        TQuery q;
        // With both arguments empty the query returns four rows: the three stock-in lines and the
        // return line.
        q.setSql(PurchaseQuerySql(QString(), QString()));
        q.open();
        QCOMPARE(q.recordCount(), 4);
    }
};

QTEST_MAIN(TestPurchaseStory)
#include "tst_purchasestory.moc"
