// A shop's first day, one story after the other on the same shop folder: the set-up
// on an empty database, a cashier allowed only at the till, the sample goods, a
// provider (region and provider windows) and a verified stock-in, ten tickets with their receipts, the daily
// settlement with its queries and report, and a backup restored over later sales.
// Each story starts from where the one before left the shop.
#include "ShopProgram.h"
#include "XlsxSheet.h"
#include "Typing.h"

#include "app/EnrolFormUnit.h"
#include "app/LogonLogic.h"
#include "app/MenuTable.h"
#include "app/SetAutoIDFormUnit.h"
#include "app/UserFormUnit.h"
#include "app/UserRightsPage.h"
#include "controls/CalendarFormUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/FolderFormUnit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "data/GbkText.h"
#include "data/Numbering.h"
#include "data/Switches.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "goods/GoodsImportLogic.h"
#include "members/SetClientDataFormUnit.h"
#include "platform/EngineConfig.h"
#include "platform/Settings.h"
#include "pos/POSPayFormUnit.h"
#include "pos/PosLineDialogs.h"
#include "pos/PosSettings.h"
#include "pos/SellPosFormUnit.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/ProviderFormUnit.h"
#include "purchasing/ProviderRegionFormUnit.h"
#include "purchasing/StockBillFormUnit.h"
#include "reports/ReportFormsUnit.h"
#include "settlement/SalesQueryFormUnit.h"
#include "settlement/SumPOSFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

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
// More of the catalogue for the till: 2.50, 3.50, 8.00 and 7.50 a bottle.
const QString kWater = QStringLiteral("6926741949368");
const QString kOolong = QStringLiteral("6954369857871");
const QString kGrape = QStringLiteral("6920138509333");
const QString kOrange = QStringLiteral("6947117548503");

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

// The till's entry line: typed or scanned, then Enter.
void scan(TSellPosForm* till, const QString& text) {
    till->entry()->setFocus();
    till->entry()->clear();
    kvtest::TypeText(till->entry(), text);
    QTest::keyClick(till->entry(), Qt::Key_Return);
}

// A command key on the till with its one dialog driven by the script.
void tillKey(Qt::Key k, const std::function<void(QDialog&)>& script) {
    ScopedModalScript s(script);
    key(k);
}

// The payment dialog: the tendered amount typed, Enter.
void pay(const QString& tendered) {
    tillKey(Qt::Key_F3, [&](QDialog& d) {
        auto* f = qobject_cast<TPosSettleForm*>(&d);
        QVERIFY(f);
        kvtest::TypeText(f->secondEdit(), tendered);
        QTest::keyClick(f->secondEdit(), Qt::Key_Return);
    });
}

// The quantity or price dialog.
void change(Qt::Key k, const QString& value) {
    tillKey(k, [&](QDialog& d) {
        auto* f = qobject_cast<TPosChangeForm*>(&d);
        QVERIFY(f);
        f->edit()->selectAll();
        kvtest::TypeText(f->edit(), value);
        QTest::keyClick(f->edit(), Qt::Key_Return);
    });
}

QByteArray G(const char* text) { return ToGbk(QString::fromUtf8(text)); }

// With KV_SHOT_DIR set, the window as the user sees it goes to a PNG there.
void shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("KV_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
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
    QString lpt_;        // the parallel printer's file
    qint64 printed_ = 0;  // bytes of it already looked at

    // The receipt of the day's ticket n as the printer must have received it: the store,
    // the number, the lines between rules ("-" a rule, "H" the column titles), the
    // cashier with the ticket's time, the cut.
    void expectReceipt(int n, const QStringList& middle) {
        const QString id = QString(AppToday).remove(QLatin1Char('-')) + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
        const QString when = QueryString(DB, QStringLiteral("SELECT SELL_DATE || ' ' || SELL_TIME FROM KV_POS_SELL_MASTER_TABLE "
                                                            "WHERE SELL_ID = ") + Quoted(id));
        QString text = QStringLiteral("\n丰和超市\n\n记录编号：") + id + QLatin1Char('\n');
        for (const QString& line : middle)
            text += (line == QLatin1String("-")   ? QString(39, QLatin1Char('-'))
                     : line == QLatin1String("H") ? QStringLiteral(" 单价     数量    折扣金额     金额")
                                                  : line) +
                    QLatin1Char('\n');
        text += QStringLiteral("收银员: ") + kCashier + QLatin1Char(' ') + when + QStringLiteral("\n\n");
        const QByteArray got = nextReceipt();
        QCOMPARE(FromGbk(got), text + QStringLiteral("\x1bi"));
        QCOMPARE(got, ToGbk(text) + QByteArray("\x1bi"));
    }
    // What the printer received since the last look.
    QByteArray nextReceipt() {
        QFile f(lpt_);
        if (!f.open(QIODevice::ReadOnly)) return {};
        f.seek(printed_);
        const QByteArray bytes = f.readAll();
        printed_ += bytes.size();
        return bytes;
    }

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
        QVERIFY(IsAutoNumbered(QStringLiteral("商品采购入库单管理")));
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
        // The provider's region and the provider, each through its window.
        QVERIFY(shop_.choose(QStringLiteral("厂商区域资料录入编辑")));
        auto* regions = shop_.window<TProviderRegionForm>();
        QVERIFY2(regions, qPrintable(rec().texts().join('|')));
        regions->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(regions));
        regions->tree->setCurrentItem(regions->tree->rootNode());
        key(Qt::Key_F5);
        typeInto(regions->nameEdit, QStringLiteral("华南"));
        key(Qt::Key_F8);
        QVERIFY2(!regions->Query.editing(), qPrintable(rec().texts().join('|')));
        regions->close();
        QTRY_VERIFY(!shop_.window<TProviderRegionForm>());

        QVERIFY(shop_.choose(QStringLiteral("厂商资料录入编辑")));
        auto* providers = shop_.window<TProviderForm>();
        QVERIFY2(providers, qPrintable(rec().texts().join('|')));
        providers->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(providers));
        providers->tree->rootNode()->setExpanded(true);
        const auto south = providers->tree->findItems(QStringLiteral("华南"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(south.size(), 1);
        providers->tree->setCurrentItem(south.first());
        key(Qt::Key_F5);
        typeInto(providers->codeEdit, QStringLiteral("P001"));
        typeInto(providers->nameEdit, QStringLiteral("可口'可乐华南批发"));
        key(Qt::Key_F8);
        QVERIFY2(!providers->Query.editing(), qPrintable(rec().texts().join('|')));
        providers->close();
        QTRY_VERIFY(!shop_.window<TProviderForm>());
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT PROVIDER_NAME || '|' || CREATE_NAME FROM KV_PROVIDER_TABLE WHERE "
                                                "PROVIDER_ID = 'P001'")),
                 QStringLiteral("可口'可乐华南批发|") + AppUserName);

        // Members earn a point per yuan, fractions kept.
        rec().clear();
        QVERIFY(shop_.choose(QStringLiteral("会员积分设置")));
        auto* points = shop_.window<TSetClientDataForm>();
        QVERIFY2(points, qPrintable(rec().texts().join('|')));
        points->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(points));
        typeInto(points->unitEdit, QStringLiteral("1"));
        typeInto(points->minimumEdit, QStringLiteral("0"));
        points->fractionBox->setCurrentIndex(points->fractionBox->findText(QStringLiteral("是")));
        Q_EMIT points->fractionBox->activated(points->fractionBox->currentIndex());
        points->pointsOnBox->setChecked(true);
        key(Qt::Key_F4);  // "关闭[F4]" saves and closes
        QTRY_VERIFY(!shop_.window<TSetClientDataForm>());
        QCOMPARE(rec().texts(), QStringList());
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT BUY_MONEY_INTEGRAL FROM KV_SET_INTEGRAL_TABLE")), QStringLiteral("1"));

        {
            // The window opens on its find dialog: closed, the list starts empty.
            ScopedModalScript closeFind([](QDialog& d) { QTest::keyClick(&d, Qt::Key_F12); });
            QVERIFY(shop_.choose(QStringLiteral("商品采购入库单管理")));
            QCOMPARE(closeFind.runs(), 1);
        }
        auto* w = shop_.window<TStockIntoForm>();
        QVERIFY2(w, qPrintable(rec().texts().join('|')));
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(Qt::Key_F3);
        QVERIFY(w->lineInserting());
        retype(w->EditProviderName, QStringLiteral("可口'可乐"));
        key(Qt::Key_Return);
        QCOMPARE(w->EditProviderName->text(), QStringLiteral("可口'可乐华南批发"));
        typeInto(w->EditGoodsId, kFanta);
        key(Qt::Key_Return);
        QCOMPARE(w->QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), QStringLiteral("芬达无糖汽水 330ml"));
        retype(w->EditNumber, QStringLiteral("24"));
        retype(w->EditPrice, QStringLiteral("2.5"));
        QCOMPARE(w->EditMoney->text(), QStringLiteral("60"));
        key(Qt::Key_F5);
        typeInto(w->EditGoodsId, kMirinda);
        key(Qt::Key_Return);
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

    // The cashier's day at the till: ten tickets with codes, a name search, quantity,
    // price, discount, a member, a held ticket recalled, a return and a credit sale;
    // each receipt goes to the parallel printer, a file here.
    void tenTicketsAtTheTill() {
        // The front desk's settings: receipts printed on LPT1, 75 mm paper.
        lpt_ = shop_.path(QStringLiteral("lp0"));
        QFile(lpt_).open(QIODevice::WriteOnly);
        QVERIFY(WriteSetting(QStringLiteral("LPT1"), lpt_));
        PosSettingsData device;
        device.PrintMode = QString::fromUtf8(pos::kPrint);
        device.PrinterPortKind = QString::fromUtf8(pos::kPortParallel);
        device.PrinterPortNo = QStringLiteral("1");
        device.PaperWidth = QStringLiteral("75");
        device.DrawerOpenMode = QString::fromUtf8(pos::kDrawerManual);
        QVERIFY(SavePosSettings(QStringLiteral("A"), device, QString::fromUtf8(pos::kSelling)));
        // A member card, as the member window leaves an approved one.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,STATUS,SUM_INTEGRAL,SUM_USE_MONEY) "
                                           "VALUES('8001','赵''会员','卡有效',0,0)")));

        QVERIFY(shop_.logOn(kCashier, kCashierPassword));
        rec().clear();
        QVERIFY(shop_.choose(kTill));
        TSellPosForm* till = shop_.window<TSellPosForm>();
        QVERIFY2(till, qPrintable(rec().texts().join('|')));
        till->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(till));

        // 1: two codes, paid with change.
        scan(till, kFanta);
        scan(till, kMirinda);
        QCOMPARE(till->totalText(3), QStringLiteral("6.00"));
        pay(QStringLiteral("10"));
        QCOMPARE(till->lastSettled(2), QStringLiteral("4.00"));
        expectReceipt(1, {"-", "H", "-", "芬达无糖汽水 330ml", " 3        1       0.00         3.00", "美年达无糖汽水 330ml",
                          " 3        1       0.00         3.00", "-", "合计金额：6.00", "合计折扣：0.00        应付金额: 6.00",
                          "预收金额：10.00       找零金额: 4.00", "-"});

        // 2: a name with two matches, the grape juice picked; and a code.
        {
            ScopedModalScript pick([](QDialog& d) {
                auto* f = qobject_cast<TSelectDataForm*>(&d);
                QVERIFY(f);
                QCOMPARE(f->rowsModel()->rowCount(), 2);
                // Typing in the list keeps the grape juice only.
                kvtest::TypeText(d.focusWidget(), QStringLiteral("葡萄"));
                QCOMPARE(f->rowsModel()->rowCount(), 1);
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            });
            scan(till, QStringLiteral("汇源"));
            QCOMPARE(pick.runs(), 1);
        }
        scan(till, kFanta);
        pay(QStringLiteral("20"));
        expectReceipt(2, {"-", "H", "-", "汇源葡萄汁 1L", " 7.5      1       0.00         7.50", "芬达无糖汽水 330ml",
                          " 3        1       0.00         3.00", "-", "合计金额：10.50", "合计折扣：0.00        应付金额: 10.50",
                          "预收金额：20.00       找零金额: 9.50", "-"});

        // 3: six bottles of water by the quantity key.
        scan(till, kWater);
        change(Qt::Key_F5, QStringLiteral("6"));
        pay(QStringLiteral("15"));
        expectReceipt(3, {"-", "H", "-", "怡宝纯净水 1.5L", " 2.5      6       0.00         15.00", "-", "合计金额：15.00",
                          "合计折扣：0.00        应付金额: 15.00", "预收金额：15.00       找零金额: 0.00", "-"});

        // 4: a price changed at the till.
        scan(till, kOolong);
        change(Qt::Key_F6, QStringLiteral("3"));
        pay(QStringLiteral("5"));
        expectReceipt(4, {"-", "H", "-", "统一乌龙茶 500ml", " 3        1       0.00         3.00", "-", "合计金额：3.00",
                          "合计折扣：0.00        应付金额: 3.00", "预收金额：5.00        找零金额: 2.00", "-"});

        // 5: a line discounted to 90 percent.
        scan(till, kGrape);
        tillKey(Qt::Key_F4, [](QDialog& d) {
            auto* f = qobject_cast<TPosDiscountForm*>(&d);
            QVERIFY2(f, d.metaObject()->className());
            f->percentEdit()->selectAll();
            kvtest::TypeText(f->percentEdit(), QStringLiteral("90"));
            QTest::keyClick(f->percentEdit(), Qt::Key_Return);
            QCOMPARE(f->realEdit()->text(), QStringLiteral("7.20"));
            QTest::keyClick(f->realEdit(), Qt::Key_Return);
        });
        pay(QStringLiteral("10"));
        expectReceipt(5, {"-", "H", "-", "统一葡萄汁 450ml", " 8        1       0.80         8.00", "-", "合计金额：8.00",
                          "合计折扣：0.80        应付金额: 7.20", "预收金额：10.00       找零金额: 2.80", "-"});

        // 6: the member's card read before the goods.
        tillKey(Qt::Key_F12, [](QDialog& d) {
            auto* f = qobject_cast<TPosMemberCardForm*>(&d);
            QVERIFY(f);
            kvtest::TypeText(f->edit(), QStringLiteral("；8001？"));
            QTest::keyClick(f->edit(), Qt::Key_Return);
        });
        QVERIFY(till->memberLine().contains(QStringLiteral("赵'会员")));
        scan(till, kFanta);
        scan(till, kOrange);
        shot(till, "till-member");
        pay(QStringLiteral("20"));
        expectReceipt(6, {"会员卡号：8001", "-", "H", "-", "芬达无糖汽水 330ml", " 3        1       0.20         3.00",
                          "美汁源橙汁 1L", " 7.5      1       0.40         7.50", "-", "合计金额：10.50",
                          "合计折扣：0.60        应付金额: 9.90", "预收金额：20.00       找零金额: 10.10", "-"});

        // 7 is held while 8 is sold, then recalled and paid.
        scan(till, kMirinda);
        rec().answers = {true};
        key(Qt::Key_Alt);
        QCOMPARE(till->grid()->cell(1, 1), QString());
        scan(till, kFanta);
        pay(QStringLiteral("3"));
        expectReceipt(8, {"-", "H", "-", "芬达无糖汽水 330ml", " 3        1       0.00         3.00", "-", "合计金额：3.00",
                          "合计折扣：0.00        应付金额: 3.00", "预收金额：3.00        找零金额: 0.00", "-"});
        tillKey(Qt::Key_Alt, [](QDialog& d) { d.accept(); });
        QCOMPARE(till->grid()->cell(1, 1), kMirinda);
        pay(QStringLiteral("5"));
        expectReceipt(7, {"-", "H", "-", "美年达无糖汽水 330ml", " 3        1       0.00         3.00", "-", "合计金额：3.00",
                          "合计折扣：0.00        应付金额: 3.00", "预收金额：5.00        找零金额: 2.00", "-"});

        // 9: a customer brings a bottle back.
        key(Qt::Key_F11);
        scan(till, kFanta);
        pay(QStringLiteral("3"));
        expectReceipt(9, {"-", "H", "-", "芬达无糖汽水 330ml", " 3        1       0.00         3.00", "-", "合计金额：3.00",
                          "合计折扣：0.00        应退金额: 3.00", "预退金额：3.00        找零金额: 0.00", "-"});
        key(Qt::Key_F11);

        // 10: two bottles on credit for a named customer.
        scan(till, kMirinda);
        scan(till, kMirinda);
        tillKey(Qt::Key_F10, [](QDialog& d) {
            if (auto* customer = qobject_cast<TPosCustomerForm*>(&d)) {
                kvtest::TypeText(customer->edit(), QStringLiteral("钱先生"));
                QTest::keyClick(customer->edit(), Qt::Key_Return);
                return;
            }
            auto* f = qobject_cast<TPosSettleForm*>(&d);
            QVERIFY(f);
            kvtest::TypeText(f->secondEdit(), QStringLiteral("6"));
            QTest::keyClick(f->secondEdit(), Qt::Key_Return);
        });
        expectReceipt(10, {"-", "H", "-", "美年达无糖汽水 330ml", " 3        1       0.00         3.00", "美年达无糖汽水 330ml",
                          " 3        1       0.00         3.00", "-", "合计金额：6.00", "合计折扣：0.00        应付金额: 6.00",
                          "付款金额：0.00        赊帐金额: 6.00", "-"});
        QCOMPARE(rec().texts(), QStringList{QStringLiteral("是否将此单据挂单 ?")});
        // The day's tickets as the settlement will find them.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT group_concat(t, ' ') FROM (SELECT SUBSTRING(SELL_ID FROM 9 FOR 4) || "
                                                "(CASE STATUS WHEN '赊帐' THEN 'c' ELSE '' END) || (CASE SELL_TYPE WHEN "
                                                "'客户退货' THEN 'r' || RETURN_TOTAL_REAL_MONEY ELSE '=' || "
                                                "SELL_TOTAL_REAL_MONEY END) || ifnull(CLIENT_ID || '/' || SELL_INTEGRAL, '') AS t FROM "
                                                "KV_POS_SELL_MASTER_TABLE ORDER BY SELL_ID)")),
                 QStringLiteral("0001=6.0 0002=10.5 0003=15.0 0004=3.0 0005=7.2 0006=9.98001/9.9 0007=3.0 0008=3.0 "
                                "0009r3.0 0010c=6.0"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT CLIENT_NAME FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '赊帐'")),
                 QStringLiteral("钱先生"));
        till->close();
        QVERIFY(!shop_.window<TSellPosForm>());
    }

    // The administrator settles the day in the settlement window: stock and the member's
    // totals move; the settled tickets, the settlement and the sales goods report show
    // the day, and the report's spreadsheet reads back with the same figures.
    void dailySettlementAndReports() {
        QVERIFY(shop_.logOn(kAdmin, kAdminPassword));
        rec().clear();
        // Every window of the day opens on its find dialog: "全部数据".
        const auto everything = [](QDialog& d) {
            if (auto* f = qobject_cast<TFindForm*>(&d)) f->allButton()->click();
            else if (auto* c = qobject_cast<TCalendarForm*>(&d)) c->okButton()->click();
            else if (auto* n = qobject_cast<TSumDayNoteForm*>(&d)) {
                kvtest::TypeText(n->NoteEdit, QStringLiteral("第一天"));
                n->accept();
            }
        };
        {
            ScopedModalScript script(everything);
            QVERIFY(shop_.choose(QStringLiteral("商品销售日结管理")));
            auto* w = shop_.window<TSumPOSForm>();
            QVERIFY2(w, qPrintable(rec().texts().join('|')));
            QCOMPARE(w->QyMaster.recordCount(), 10);
            shot(w, "settlement-window");
            rec().answers = {true};
            w->button_check->click();
            QCOMPARE(rec().texts().last(), QStringLiteral("销售单据日结完成,日结编号:") + AppToday.left(4) + QStringLiteral("000001"));
            QCOMPARE(w->QyMaster.recordCount(), 0);
            w->close();
        }
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0.0);
        // Sold 4 and 4 (one came back), 6 bottles of water.
        QCOMPARE(goods(kFanta), QStringLiteral("57.0@2.27"));
        QCOMPARE(goods(kMirinda), QStringLiteral("56.0@2.14"));
        QCOMPARE(goods(kWater).section('@', 0, 0), QStringLiteral("54.0"));
        // The member's spending and a point per yuan of it.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT SUM_USE_MONEY || '/' || SUM_INTEGRAL FROM KV_CLIENT_TABLE")),
                 QStringLiteral("9.9/9.9"));

        rec().clear();
        {
            ScopedModalScript script(everything);
            QVERIFY(shop_.choose(QStringLiteral("已日结商品销售单据查询")));
            QVERIFY(shop_.choose(QStringLiteral("商品销售日结数据查询")));
        }
        auto* tickets = shop_.window<TPOSQueryForm>();
        auto* days = shop_.window<TSumPOSQueryForm>();
        QVERIFY2(tickets && days, qPrintable(rec().texts().join('|')));
        QCOMPARE(tickets->QyMaster.recordCount(), 10);
        QCOMPARE(days->QyMaster.recordCount(), 1);
        shot(days, "settlement-query");
        const QString settlement = AppToday.left(4) + QStringLiteral("000001");
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE WHERE SUM_RECORD_ID = ") +
                                     Quoted(settlement)),
                 10.0);
        const auto money = [days](const char* column) {
            return QString::number(days->QyMaster.fieldByName(QString::fromLatin1(column)).asFloat(), 'f', 2);
        };
        QCOMPARE(days->QyMaster.fieldByName(QStringLiteral("SUM_RECORD_ID")).asString(), settlement);
        QCOMPARE(days->QyMaster.fieldByName(QStringLiteral("NOTE")).asString(), QStringLiteral("第一天"));
        QCOMPARE(days->QyMaster.fieldByName(QStringLiteral("SELL_SUM_COST_MONEY")).asString(), QStringLiteral("49.34"));
        // Sold 65.00 less 1.40 discount, 6.00 of it on credit; 3.00 given back: 54.60 in the drawer.
        QCOMPARE((QStringList{money("SELL_SUM_MONEY"), money("SELL_SUM_KICKBACK_MONEY"), money("SELL_SUM_REAL_MONEY"),
                              money("SELL_SUM_OWE_MONEY"), money("RETURN_SUM_REAL_MONEY"), money("SELL_TOTAL_CASH_MONEY"),
                              money("SELL_SUM_COST_MONEY")}),
                 (QStringList{"65.00", "1.40", "63.60", "6.00", "3.00", "54.60", "49.34"}));
        tickets->close();
        days->close();

        // The sales goods report over the day, its preview and its spreadsheet.
        rec().clear();
        {
            ScopedModalScript select([](QDialog& d) {
                auto* f = qobject_cast<TSumReportSelectForm*>(&d);
                QVERIFY2(f, d.metaObject()->className());
                f->EditFromDate->setText(AppToday);
                f->EditToDate->setText(AppToday);
                f->ButtonOK->click();
            });
            QVERIFY(shop_.choose(QStringLiteral("商品销售数据统计报表")));
            QTRY_VERIFY(select.runs() == 1);
        }
        auto* report = shop_.window<TSumReportForm>();
        QVERIFY2(report, qPrintable(rec().texts().join('|')));
        QTRY_VERIFY(report->Query.active());
        QCOMPARE(report->Query.recordCount(), 7);  // seven goods sold, one of them also returned
        shot(report, "sales-goods-report");
        report->activateWindow();
        QTest::keyClick(report, Qt::Key_F11);
        TPrevForm* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) preview = p;
        QVERIFY2(preview, qPrintable(rec().texts().join('|')));
        QVERIFY(preview->excelButton->isVisibleTo(preview));
        if (!kvtest::CanReadXlsx()) QSKIP("unzip is not installed: the exported workbook cannot be read back");
        const QString book = shop_.path(QStringLiteral("sales.xlsx"));
        QString opened;
        const auto chooser = std::exchange(TKVExcel::SaveFileChooser(), [&](const QString&) { return book; });
        const auto opener = std::exchange(TKVExcel::FileOpener(), [&](const QString& path) {
            opened = path;
            return true;
        });
        preview->excelButton->click();
        TKVExcel::SaveFileChooser() = chooser;
        TKVExcel::FileOpener() = opener;
        QCOMPARE(opened, book);
        QString sheet;
        const auto cells = kvtest::ReadXlsxSheet(book, &sheet);
        const auto cell = [&cells](const char* ref) { return cells.value(QString::fromLatin1(ref)).value; };
        QCOMPARE(sheet, QStringLiteral("商品销售数据统计报表"));
        QCOMPARE(cell("B1"), QStringLiteral("统计范围：%1 --- %1")
                                 .arg(QDate::fromString(AppToday, Qt::ISODate).toString(QStringLiteral("yyyy年MM月dd日"))));
        QCOMPARE((QStringList{cell("A2"), cell("B2"), cell("C2"), cell("E2"), cell("H2"), cell("K2"), cell("N2")}),
                 (QStringList{"序号", "商品编码", "商品名称", "销售数量", "实收金额", "退货数量", "实退金额"}));
        // The Fanta's row: 4 sold for 11.80 after the member's 0.20, 1 returned for 3.00.
        QCOMPARE((QStringList{cell("A4"), cell("B4"), cell("C4"), cell("E4"), cell("G4"), cell("H4"), cell("K4"), cell("N4")}),
                 (QStringList{"2", kFanta, "芬达无糖汽水 330ml", "4", "0.2", "11.8", "1", "3"}));
        QVERIFY(cells.value(QStringLiteral("B4")).text && !cells.value(QStringLiteral("H4")).text);
        QCOMPARE(cell("J4"), QStringLiteral("2.72"));  // 11.80 - 9.08, the profit without float noise
        // The totals under their columns, as the settlement counted them: numbers in the
        // currency format, so the sheet sums them.
        QCOMPARE((QStringList{cell("B10"), cell("F10"), cell("G10"), cell("H10"), cell("I10"), cell("J10"), cell("N10")}),
                 (QStringList{"合计:", "65", "1.4", "63.6", "49.34", "14.26", "3"}));
        for (const char* ref : {"F10", "G10", "H10", "I10", "J10", "N10"})
            QVERIFY2(cells.value(QString::fromLatin1(ref)).format.startsWith(QStringLiteral("\"￥\"")), ref);
        preview->close();
        report->close();
    }

    // A backup from the menu, then more sales, then the restore: the later tickets are
    // gone, the settled day, the stock, the member and the users are as backed up.
    void backupMoreSalesRestore() {
        QVERIFY(shop_.logOn(kAdmin, kAdminPassword));
        const QString folder = shop_.path(QStringLiteral("backup"));
        QVERIFY(QDir().mkpath(folder));
        QString archive;
        ScopedModalScript files([&](QDialog& d) {
            if (auto* f = qobject_cast<TFolderForm*>(&d)) {
                f->setFolder(folder);
                f->accept();
            } else if (auto* f = qobject_cast<QFileDialog*>(&d)) {
                kvtest::ChooseFileByKeys(*f, archive);
            }
        });
        rec().clear();
        rec().answers = {true};
        QVERIFY(shop_.choose(QStringLiteral("数据备份")));
        const QString done = QStringLiteral("数据库成功备份到：");
        QVERIFY2(!rec().texts().isEmpty() && rec().texts().last().startsWith(done + folder), qPrintable(rec().texts().join('|')));
        archive = rec().texts().last().mid(done.size());
        QVERIFY(QFileInfo(archive).isFile());

        // The cashier sells on: a ticket the restore will take back.
        QVERIFY(shop_.logOn(kCashier, kCashierPassword));
        QVERIFY(shop_.choose(kTill));
        TSellPosForm* till = shop_.window<TSellPosForm>();
        QVERIFY(till);
        till->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(till));
        scan(till, kFanta);
        scan(till, kOolong);
        pay(QStringLiteral("10"));
        QVERIFY(nextReceipt().contains(G("统一乌龙茶 500ml")));
        till->close();
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 1.0);

        QVERIFY(shop_.logOn(kAdmin, kAdminPassword));
        rec().clear();
        rec().answers = {true, true};
        QVERIFY(shop_.choose(QStringLiteral("数据恢复")));
        // Said with where the replaced data were kept (the restore can be undone).
        QCOMPARE(rec().texts().last().section(QLatin1Char('\n'), 0, 0), QStringLiteral("备份的数据库文件已成功恢复"));
        QVERIFY(rec().texts().last().section(QLatin1Char('\n'), 1).startsWith(QStringLiteral("恢复前的数据保存在: ")));
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0.0);
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE")), 0.0);
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE")), 10.0);
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM KV_SUM_POS_MASTER_TABLE")), 1.0);
        QCOMPARE(goods(kFanta), QStringLiteral("57.0@2.27"));
        QCOMPARE(goods(kOolong).section('@', 0, 0), QStringLiteral("99.0"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT SUM_USE_MONEY FROM KV_CLIENT_TABLE")), QStringLiteral("9.9"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("已审核"));
        // Everybody still logs on as before.
        QVERIFY(shop_.logOn(kCashier, kCashierPassword));
        QVERIFY(shop_.logOn(kAdmin, kAdminPassword));
    }
};

QTEST_MAIN(TestShopDay)
#include "tst_shopday.moc"
