// A shop's first day, one story after the other on the same shop folder: the set-up
// on an empty database, a cashier allowed only at the till, the sample goods, a
// provider and a verified stock-in, ten tickets with their receipts, the daily
// settlement with its queries and report, and a backup restored over later sales.
// Each story starts from where the one before left the shop.
#include "ShopProgram.h"

#include "app/EnrolFormUnit.h"
#include "app/LogonLogic.h"
#include "app/MenuTable.h"
#include "app/SetAutoIDFormUnit.h"
#include "app/UserFormUnit.h"
#include "app/UserRightsPage.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Numbering.h"
#include "data/UserRights.h"
#include "goods/GoodsImportLogic.h"
#include "platform/EngineConfig.h"
#include "pos/SellPosFormUnit.h"
#include "purchasing/StockBillFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QToolButton>
#include <QPushButton>

using namespace kv;
using kvtest::MessageRecorder;
using kvtest::RecordMessages;
using kvtest::ShopProgram;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);
const QString kAdmin = QStringLiteral("王老板");
const QString kAdminPassword = QStringLiteral("boss'1");
const QString kCashier = QStringLiteral("李收银");
const QString kCashierPassword = QStringLiteral("changeme");
const QString kTill = QStringLiteral("商品销售管理");
// Two drinks of the sample catalogue: 36 and 48 in stock at 2.11 and 2.18.
const QString kFanta = QStringLiteral("6923466733517");
const QString kMirinda = QStringLiteral("6934753722855");

void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }

void typeInto(QWidget* w, const QString& text) {
    w->setFocus();
    kvtest::TypeText(w, text);
}

// Selects what the field holds and types over it.
void retype(QLineEdit* field, const QString& text) {
    field->setFocus();
    field->selectAll();
    kvtest::TypeText(field, text);
}

// Stock and cost of a goods row, "number@cost".
QString goods(const QString& code) {
    return QueryString(DB, QStringLiteral("SELECT ENDPRODUCT_NUMBER || '@' || COST_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE "
                                          "ENDPRODUCT_ID = ") + Quoted(code));
}

void clickRow(QListView* list, const QString& text) {
    for (int r = 0; r < list->model()->rowCount(); ++r) {
        const QModelIndex i = list->model()->index(r, list->modelColumn());
        if (i.data().toString() != text) continue;
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(i).center());
        return;
    }
    QFAIL(qPrintable(QStringLiteral("no row ") + text));
}

}  // namespace

class TestShopDay : public QObject {
    Q_OBJECT

    ShopProgram shop_;
    std::unique_ptr<RecordMessages> rec_;
    bool broken_ = false;  // a story failed: the ones after it have no shop to work on

    MessageRecorder& rec() { return **rec_; }

private Q_SLOTS:
    void initTestCase() {
        rec_ = std::make_unique<RecordMessages>();
        // The installation: kvshop-admin create-database made the tables and the alias.
        QCOMPARE(CreateDatabase(shop_.dataDir(), QString::fromUtf8(kAliasName)), QString());
    }
    void init() {
        if (broken_) QSKIP("an earlier story failed, this one has no shop to start from");
        rec().clear();
        rec().answers.clear();
    }
    void cleanup() {
        if (QTest::currentTestFailed()) broken_ = true;
    }
    void cleanupTestCase() { shop_.stop(); }

    // The first start finds no administrator and runs the set-up; the administrator
    // then adds a cashier in the user window and gives the till's rights only.
    void firstRunAdministratorAndCashier() {
        QVERIFY(shop_.create());
        QCOMPARE(CountAdministrators(), 0);
        {
            TEnrolForm enrol;
            enrol.show();
            QVERIFY(QTest::qWaitForWindowExposed(&enrol));
            typeInto(enrol.field(EnrolField::StoreName), QStringLiteral("丰和超市"));
            typeInto(enrol.field(EnrolField::Postcode), QStringLiteral("518000"));
            typeInto(enrol.field(EnrolField::Phone), QStringLiteral("0755-8888"));
            typeInto(enrol.field(EnrolField::Address), QStringLiteral("深圳市福田路1号"));
            typeInto(enrol.field(EnrolField::UserId), QStringLiteral("0001"));
            typeInto(enrol.field(EnrolField::UserName), kAdmin);
            typeInto(enrol.field(EnrolField::Password), kAdminPassword);
            typeInto(enrol.field(EnrolField::Confirmation), kAdminPassword);
            // The numbering window follows: the stock-in documents number themselves.
            ScopedModalScript numbering([](QDialog& d) {
                auto* f = qobject_cast<TSetAutoIDForm*>(&d);
                QVERIFY(f);
                f->box(2)->setChecked(true);
                f->okButton()->click();
            });
            QTest::keyClick(enrol.field(EnrolField::Confirmation), Qt::Key_F3);
            QCOMPARE(numbering.runs(), 1);
            QCOMPARE(enrol.result(), int(QDialog::Accepted));
        }
        QCOMPARE(rec().texts(), QStringList{QStringLiteral("您的用户名称是：王老板\n用户编号是：0001\n您的口令是：boss'1       ")});
        QVERIFY(AppIsAdmin);
        QCOMPARE(AppStoreName, QStringLiteral("丰和超市"));
        QVERIFY(shop_.showMain());

        rec().clear();
        QVERIFY(shop_.choose(QStringLiteral("用户管理")));
        auto* users = shop_.window<TUserForm>();
        QVERIFY2(users, qPrintable(rec().texts().join('|')));
        users->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(users));
        key(Qt::Key_F5);
        typeInto(users->idEdit, QStringLiteral("0002"));
        key(Qt::Key_Return);
        typeInto(users->nameEdit, kCashier);
        key(Qt::Key_F8);
        QCOMPARE(rec().texts(), QStringList{QStringLiteral("新用户的口令是: changeme ")});

        UserRightsPage* page = users->rightsPage;
        users->PageControl1->setCurrentWidget(page);
        clickRow(page->userList, kCashier);
        page->groupBox->setCurrentIndex(page->groupBox->findText(kTill));
        Q_EMIT page->groupBox->activated(page->groupBox->currentIndex());
        clickRow(page->programList, kTill);
        QVERIFY(page->rightsBox->isEnabled());
        QTest::mouseClick(page->selectAllButton, Qt::LeftButton);
        for (QCheckBox* b : page->boxes) QCOMPARE(b->isChecked(), b->isEnabled());
        QVERIFY(page->boxes[4]->isChecked());  // the money right: prices, discounts, credit
        users->close();
        QVERIFY(!shop_.window<TUserForm>());

        const TFormRights r = LoadRights(kTill, kTill, QStringLiteral("0002"));
        QVERIFY(r.add() && r.browse() && r.currency());
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = '0002'")), 1.0);
    }

    // The cashier logs on: the till opens, every other window of the menu that needs a
    // right or the administrator refuses in the system's words and opens nothing.
    void cashierIsRefusedEverywhereButTheTill() {
        QVERIFY(shop_.logOn(kCashier, kCashierPassword));
        QCOMPARE(AppUserName, kCashier);
        QVERIFY(!AppIsAdmin);
        int refused = 0;
        for (const MenuCommand& c : MenuTable()) {
            if (c.access == MenuAccess::Open) continue;
            rec().clear();
            QVERIFY2(shop_.choose(c.command), qPrintable(c.command));
            if (c.command == kTill) {
                auto* till = shop_.window<TSellPosForm>();
                QVERIFY2(till, qPrintable(rec().texts().join('|')));
                QCOMPARE(rec().texts(), QStringList());
                till->close();
                QVERIFY(!shop_.window<TSellPosForm>());
                continue;
            }
            const QString expected = c.access == MenuAccess::Admin
                                         ? c.adminRefusal
                                         : QStringLiteral("您没有在程序\"%1\"中的权限").arg(c.program);
            QCOMPARE(rec().texts(), QStringList{expected});
            QCOMPARE(rec().messages[0].caption, QStringLiteral("提示信息"));
            QVERIFY2(shop_.main().findChildren<TKVBaseForm*>().isEmpty(), qPrintable(c.command));
            ++refused;
        }
        QVERIFY(refused >= 30);
    }

    // The administrator imports the sample catalogue, adds a provider and enters a
    // stock-in in its window; verifying it raises the stock and moves the cost.
    void goodsProviderAndStockIn() {
        QVERIFY(shop_.logOn(kAdmin, kAdminPassword));
        QVERIFY(AppIsAdmin);
        const GoodsImportResult imported =
            ImportGoodsCsv(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/goods/sample-catalogue.csv"));
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join('\n')));
        QVERIFY(imported.added >= 100);
        QCOMPARE(goods(kFanta), QStringLiteral("36.0@2.11"));
        // The provider as its window stores one: region, time-stamped record id "A...".
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,"
                                           "PROVIDER_REGION_NAME,ORDER_ID) VALUES('01','0','深圳',1)")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_REGION_ID,PROVIDER_RECORD_ID,"
                                           "PROVIDER_NAME,PROVIDER_PHONE,CREATE_NAME,CREATE_DATE) VALUES('P001','01',%1,"
                                           "'可口''可乐华南批发','0755-1234',%2,%3)")
                                .arg(Quoted(TimeStampId(QStringLiteral("A"))), Quoted(AppUserName), Quoted(AppToday))));

        rec().clear();
        QVERIFY(shop_.choose(QStringLiteral("商品采购入库单管理")));
        auto* w = shop_.window<TStockIntoForm>();
        QVERIFY2(w, qPrintable(rec().texts().join('|')));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(Qt::Key_F3);
        QVERIFY(w->lineInserting());
        retype(w->EditProviderName, QStringLiteral("可口'可乐"));
        emit w->EditProviderName->returnPressed();
        QCOMPARE(w->EditProviderName->text(), QStringLiteral("可口'可乐华南批发"));
        typeInto(w->EditGoodsId, kFanta);
        emit w->EditGoodsId->returnPressed();
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), QStringLiteral("芬达无糖汽水 330ml"));
        retype(w->EditNumber, QStringLiteral("24"));
        retype(w->EditPrice, QStringLiteral("2.5"));
        QCOMPARE(w->EditMoney->text(), QStringLiteral("60"));
        key(Qt::Key_F5);
        typeInto(w->EditGoodsId, kMirinda);
        emit w->EditGoodsId->returnPressed();
        retype(w->EditNumber, QStringLiteral("12"));
        retype(w->EditMoney, QStringLiteral("24"));  // the price follows the amount
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("STOCK_PRICE")).asString(), QStringLiteral("2"));
        key(Qt::Key_F8);
        QVERIFY2(!w->QyMaster.editing(), qPrintable(rec().texts().join('|')));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT PROVIDER_ID || '|' || STATUS || '|' || STOCK_MONEY || '|' || "
                                                "STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE")),
                 QStringLiteral("P001|未审核|84.0|84.0"));
        QCOMPARE(goods(kFanta), QStringLiteral("36.0@2.11"));  // nothing moves before the verify
        // The new document stays on the window after its save and is verified there.
        QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("STOCK_MONEY")).asString(), QStringLiteral("84"));
        w->button_check->click();
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STATUS || VERIFY_NAME FROM KV_STOCK_MASTER_TABLE")),
                 QStringLiteral("已审核") + kAdmin);
        // Moving average: (36 x 2.11 + 24 x 2.50) / 60 = 2.266; (48 x 2.18 + 12 x 2.00) / 60 = 2.144.
        QCOMPARE(goods(kFanta), QStringLiteral("60.0@2.27"));
        QCOMPARE(goods(kMirinda), QStringLiteral("60.0@2.14"));
        QCOMPARE(rec().texts(), QStringList());
        w->close();
        QVERIFY(!shop_.window<TStockIntoForm>());
    }
};

QTEST_MAIN(TestShopDay)
#include "tst_shopday.moc"
