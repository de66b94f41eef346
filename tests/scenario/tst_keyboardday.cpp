// A shop day by the keyboard alone: a cashier's shift at the till, then the office's
// day (the settlement, a stock-in verified and paid, a stock take, a price change, a
// report exported). Each person logs on in the logon window, opens every window from
// the main window's menu by F10, the arrows and Enter, and answers every dialog by its
// keys. Not one mouse event reaches the program; the figures are checked against what
// the day's own events make of them.
#include "KeyWalk.h"
#include "ShopRows.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "XlsxSheet.h"

#include "app/DMUnit.h"
#include "app/EnrolFormUnit.h"
#include "app/LogonFormUnit.h"
#include "app/MainFormUnit.h"
#include "controls/KVComboEdit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"
#include "goods/GoodsImportLogic.h"
#include "platform/Settings.h"
#include "goods/PriceChangeFormUnit.h"
#include "goods/StockTakeFormUnit.h"
#include "pos/SellPosFormUnit.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/StockBillFormUnit.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);

// With KVSHOP_README_PICTURES set to a folder (docs/), the README's pictures are saved
// there from the day as it goes.
void picture(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("KVSHOP_README_PICTURES");
    if (dir.isEmpty()) return;
    QTest::qWait(50);
    QVERIFY(w->grab().save(QDir(dir).filePath(QString::fromLatin1(name) + QStringLiteral(".png"))));
}
const QString kFanta = QStringLiteral("6923466733517");  // 芬达无糖汽水 330ml
const QString kWater = QStringLiteral("6926741949368");  // a bottle of water

void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }
double number(const QString& sql) { return QueryString(DB, sql).toDouble(); }
double price(const QString& code) {
    return number(QStringLiteral("SELECT SELL_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(code));
}
double stock(const QString& code) {
    return number(QStringLiteral("SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(code));
}

// Counts every mouse event the application sees.
class MouseWatch : public QObject {
public:
    MouseWatch() { qApp->installEventFilter(this); }
    ~MouseWatch() override { qApp->removeEventFilter(this); }
    int events = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
            ++events;
            break;
        default:
            break;
        }
        return false;
    }
};

QWidget* focused() { return QApplication::focusWidget(); }

void key(Qt::Key k, Qt::KeyboardModifiers m = {}) {
    QWidget* w = focused();
    QVERIFY2(w, "no control has the focus");
    if (k == Qt::Key_Return || k == Qt::Key_Tab || k == Qt::Key_Escape || (k >= Qt::Key_A && k <= Qt::Key_Z) ||
        (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space)
        QTest::keyClick(w, k, m);
    else
        QTest::sendKeyEvent(QTest::Click, w, k, QString(), m);
}

void type(const QString& text) {
    QWidget* w = focused();
    QVERIFY2(w, "no control has the focus");
    kvtest::TypeText(w, text);
}

// Tab, as a person presses it, until the field has the focus (Enter would press the
// buttons on the way).
void tabTo(QWidget* field) {
    for (int i = 0; i < 40 && focused() != field; ++i) key(Qt::Key_Tab);
    QCOMPARE(focused(), field);
}

// The dialogs of a step, each answered by the keys its title calls for; one the step
// does not expect fails the test.
struct Dialogs {
    QMap<QString, std::function<void(QDialog&)>> answers;
    QStringList seen;
    ScopedModalScript script{[this](QDialog& d) {
        QTest::qWait(5);
        seen << d.windowTitle();
        QApplication::setActiveWindow(&d);
        const auto answer = answers.value(d.windowTitle());
        QVERIFY2(answer, qPrintable(QStringLiteral("unexpected dialog ") + d.windowTitle()));
        answer(d);
    }};
};

}  // namespace

class TestKeyboardDay : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> shop_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TMainForm> main_;
    MouseWatch mouse_;
    QTemporaryDir files_;
    QString firstTicket_;
    double sold_ = 0;  // what the day's tickets took, returns off

    // The program started and the person logged on in the logon window: name, Enter,
    // password, F3.
    void logOn(const QString& name, const QString& password) {
        main_.reset();
        dm_.reset();
        ExclusionCounters::reset();
        dm_ = std::make_unique<TDM>();
        QVERIFY(!dm_->startFailed());
        main_ = std::make_unique<TMainForm>(*dm_);
        QVERIFY(!main_->createFailed());
        {
            TLogonForm logon;
            logon.show();
            QVERIFY(QTest::qWaitForWindowActive(&logon));
            QCOMPARE(focused(), static_cast<QWidget*>(logon.userBox()));
            type(name);
            key(Qt::Key_Return);
            QCOMPARE(focused(), static_cast<QWidget*>(logon.passwordBox()));
            type(password);
            key(Qt::Key_F3);
            QCOMPARE(logon.result(), int(QDialog::Accepted));
        }
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
        QApplication::setActiveWindow(main_.get());
        QTest::qWait(10);
    }

    // A window of the menu by F10, the arrows and Enter; the window that opened.
    template <class W>
    W* open(const QString& menu, const QString& command) {
        QApplication::setActiveWindow(main_.get());
        if (!kvtest::ChooseMenuByKeys(*main_, menu, command)) return nullptr;
        QCoreApplication::processEvents();
        for (W* w : main_->findChildren<W*>())
            if (w->isVisible()) {
                QApplication::setActiveWindow(w);
                (void)QTest::qWaitForWindowActive(w);
                return w;
            }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase() {
        shop_ = std::make_unique<TestDatabase>();
        exec(QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,COMPANY_NAME) VALUES('G001','丰和超市')"));
        for (const auto& [id, name, password, admin] :
             {std::tuple{"A01", "王老板", "boss'1", "是"}, std::tuple{"C01", "李收银", "till2", "否"}})
            exec(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) VALUES(%1,%2,%3,'%4','有效')")
                     .arg(Quoted(QString::fromUtf8(id)), Quoted(QString::fromUtf8(name)),
                          Quoted(HashPassword(QString::fromUtf8(password))), QString::fromUtf8(admin)));
        QVERIFY(kvtest::GrantProgram(QStringLiteral("C01"), QStringLiteral("商品销售管理"), QStringLiteral("商品销售管理")));
        kvtest::GrantEveryProgram(QStringLiteral("A01"));
        const GoodsImportResult imported = ImportGoodsCsv(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/goods/sample-catalogue.csv"));
        QVERIFY2(imported.errors.isEmpty(), qPrintable(imported.errors.join(QLatin1Char('\n'))));
        exec(QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_REGION_ID,PROVIDER_RECORD_ID,PROVIDER_NAME) "
                            "VALUES('P001','G00101','P001','可口可乐华北饮料有限公司')"));
        if (!qEnvironmentVariableIsEmpty("KVSHOP_README_PICTURES")) {
            TEnrolForm enrol;  // what the first start shows
            enrol.show();
            QVERIFY(QTest::qWaitForWindowExposed(&enrol));
            picture(&enrol, "first-run");
        }
        // A server shop's till needs its number before the first sale.
        if (kvtest::OnServer()) QVERIFY(WriteSetting(QStringLiteral("KVPOSNO"), QStringLiteral("1")));
    }

    void cleanupTestCase() {
        main_.reset();
        dm_.reset();
        shop_.reset();
    }

    // The cashier's shift: codes and a name, a quantity, payment with change, a basket
    // held and taken back, goods returned against a receipt, the running totals.
    void cashierShift() {
        RecordMessages rec;
        logOn(QStringLiteral("李收银"), QStringLiteral("till2"));
        if (QTest::currentTestFailed()) return;
        picture(main_.get(), "main-window");
        auto* till = open<TSellPosForm>(QStringLiteral("商品销售管理"), QStringLiteral("商品销售管理"));
        QVERIFY2(till, qPrintable(rec->texts().join(QLatin1Char('|'))));
        QCOMPARE(focused(), static_cast<QWidget*>(till->entry()));

        // Three cans of fanta (F5 the quantity) and a cola from the pick list, paid with 20.
        type(kFanta);
        key(Qt::Key_Return);
        const double cola = number(QStringLiteral("SELECT SELL_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME LIKE '%可乐%' "
                                                  "ORDER BY ENDPRODUCT_ID DESC"));
        {
            Dialogs d;
            d.answers[QStringLiteral("商品数量修改窗口")] = [](QDialog&) {
                key(Qt::Key_A, Qt::ControlModifier);
                type(QStringLiteral("3"));
                key(Qt::Key_Return);
            };
            d.answers[QStringLiteral("数据选择窗口")] = [](QDialog&) { key(Qt::Key_Return); };  // the first, the 1.25L
            d.answers[QStringLiteral("商品销售付款结帐窗口")] = [](QDialog&) {
                type(QStringLiteral("20"));
                key(Qt::Key_Return);
            };
            key(Qt::Key_F5);
            type(QStringLiteral("可乐"));
            key(Qt::Key_Return);
            key(Qt::Key_F3);
            QCOMPARE(d.seen, (QStringList{"商品数量修改窗口", "数据选择窗口", "商品销售付款结帐窗口"}));
        }
        const double first = 3 * price(kFanta) + cola;
        QCOMPARE(number(QStringLiteral("SELECT SELL_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '已结帐'")), first);
        QCOMPARE(till->lastSettled(2).toDouble(), 20 - first);
        firstTicket_ = QueryString(DB, QStringLiteral("SELECT SELL_ID FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '已结帐'"));

        // A bottle of water held (Alt, Enter on the question), taken back (Alt, Enter), paid.
        rec->answers = {true};
        type(kWater);
        key(Qt::Key_Return);
        // The till wholly on the 1024x768 screen, its big figures too.
        QCOMPARE(kvtest::NotOnScreen(till), QStringList());
        picture(till, "sales-screen");  // the next basket begun, the last one's 应付 and 找零 large
        key(Qt::Key_Alt);
        QCOMPARE(till->Ticket.lineCount(), 0);
        {
            Dialogs d;
            d.answers[QStringLiteral("挂单的客户消费单据选择窗口")] = [](QDialog&) { key(Qt::Key_Return); };
            d.answers[QStringLiteral("商品销售付款结帐窗口")] = [](QDialog&) {
                type(QStringLiteral("10"));
                key(Qt::Key_Return);
            };
            key(Qt::Key_Alt);
            QCOMPARE(till->Ticket.lineCount(), 1);
            key(Qt::Key_F3);
        }
        sold_ = first + price(kWater);

        // The fanta of the first receipt comes back: Ctrl+R, its number, F5 all of it, F3.
        {
            Dialogs d;
            d.answers[QStringLiteral("原单退货窗口")] = [this](QDialog&) {
                type(firstTicket_);
                key(Qt::Key_Return);
                type(QStringLiteral("3"));  // the fanta, the first line; the cola stays
                key(Qt::Key_Return);
                key(Qt::Key_F3);
            };
            d.answers[QStringLiteral("商品销售付款结帐窗口")] = [](QDialog&) {
                type(QString::number(3 * price(kFanta)));
                key(Qt::Key_Return);
            };
            key(Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(till->Ticket.sellType, QStringLiteral("客户退货"));
            key(Qt::Key_F3);
        }
        sold_ -= 3 * price(kFanta);
        QCOMPARE(number(QStringLiteral("SELECT RETURN_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_TYPE = '客户退货'")),
                 3 * price(kFanta));

        // The cashier's totals, closed with Esc; then Esc closes the till.
        {
            Dialogs d;
            d.answers[QStringLiteral("商品销售金额统计数据显示窗口")] = [](QDialog&) { key(Qt::Key_Escape); };
            key(Qt::Key_Home);
            QCOMPARE(d.seen.size(), 1);
        }
        QApplication::setActiveWindow(till);
        key(Qt::Key_Escape);
        QTRY_VERIFY(!till->isVisible());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("是否将此单据挂单 ?")});
        QCOMPARE(mouse_.events, 0);
    }

    // The office: the day settled, a stock-in verified and paid, a stock take, a price
    // change, the sales report exported.
    void officeDay() {
        RecordMessages rec;
        logOn(QStringLiteral("王老板"), QStringLiteral("boss'1"));
        if (QTest::currentTestFailed()) return;

        // The settlement: every unsettled ticket, F4, today, Yes, the cash counted, Enter.
        auto* settle = [&] {
            Dialogs d;
            d.answers[QStringLiteral("未日结商品销售单查找窗口")] = [](QDialog&) { key(Qt::Key_F10); };
            return open<TKVBaseForm>(QStringLiteral("商品销售管理"), QStringLiteral("商品销售日结管理"));
        }();
        QVERIFY2(settle, qPrintable(rec->texts().join(QLatin1Char('|'))));
        {
            Dialogs d;
            d.answers[QStringLiteral("日期选择窗口")] = [](QDialog&) { key(Qt::Key_F3); };
            d.answers[QStringLiteral("现金清点窗口")] = [this](QDialog&) {
                type(QString::number(sold_));
                key(Qt::Key_F3);
            };
            d.answers[QStringLiteral("商品销售日结备注输入窗口")] = [](QDialog&) { key(Qt::Key_Return); };
            rec->answers = {true};
            key(Qt::Key_F4);
            QVERIFY2(d.seen.contains(QStringLiteral("现金清点窗口")), qPrintable(d.seen.join(QLatin1Char('|'))));
        }
        QVERIFY2(rec->texts().last().startsWith(QStringLiteral("销售单据日结完成")), qPrintable(rec->texts().join(QLatin1Char('|'))));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0.0);
        key(Qt::Key_F12);
        QTRY_VERIFY(!settle->isVisible());
        rec->clear();

        // A stock-in: every document listed, F3 a new one from the list, its number, the
        // provider and a line typed, F8, F4 verifies it; its payment on the third page, F4 verifies that.
        const double before = stock(kFanta);
        auto* in = [&] {
            Dialogs d;
            d.answers[QStringLiteral("商品采购入库单查找窗口")] = [](QDialog&) { key(Qt::Key_F10); };
            return open<TStockIntoForm>(QStringLiteral("商品采购管理"), QStringLiteral("商品采购入库单管理"));
        }();
        QVERIFY2(in, qPrintable(rec->texts().join(QLatin1Char('|'))));
        key(Qt::Key_F3);
        QVERIFY(in->lineInserting());
        // The shop numbers its documents by hand (no numbering was set up).
        tabTo(in->EditBillId);
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("JH-1"));
        tabTo(in->EditProviderName);
        type(QStringLiteral("可口"));
        key(Qt::Key_Return);
        QCOMPARE(in->EditProviderName->text(), QStringLiteral("可口可乐华北饮料有限公司"));
        tabTo(in->EditGoodsId);
        type(kFanta);
        key(Qt::Key_Return);
        tabTo(in->EditNumber);
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("48"));
        tabTo(in->EditPrice);
        key(Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("2.5"));
        key(Qt::Key_F8);
        QVERIFY2(!in->QyMaster.editing(), qPrintable(rec->texts().join(QLatin1Char('|'))));
        key(Qt::Key_F4);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_STOCK_MASTER_TABLE")), QStringLiteral("已审核"));
        QCOMPARE(stock(kFanta), before + 48);
        key(Qt::Key_PageDown, Qt::ControlModifier);
        QVERIFY(in->onMoneyPage());
        key(Qt::Key_F5);
        QCOMPARE(focused(), static_cast<QWidget*>(in->EditPayMoney));
        type(QStringLiteral("120"));
        key(Qt::Key_F8);
        key(Qt::Key_F4);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STOCK_ALREADY_MONEY || '/' || STOCK_OWE_MONEY FROM KV_STOCK_MASTER_TABLE")),
                 QStringLiteral("120.0/0.0"));
        key(Qt::Key_F12);
        QTRY_VERIFY(!in->isVisible());
        QCOMPARE(rec->texts(), QStringList());

        // A stock take of all goods: the fanta counted, F6 verifies.
        auto* take = open<TStockTakeForm>(QStringLiteral("商品库房管理"), QStringLiteral("商品库存盘点管理"));
        QVERIFY2(take, qPrintable(rec->texts().join(QLatin1Char('|'))));
        {
            Dialogs d;
            d.answers[QStringLiteral("盘点范围")] = [](QDialog&) { key(Qt::Key_F3); };  // the first choice: every goods
            key(Qt::Key_F3);
        }
        QCOMPARE(focused(), static_cast<QWidget*>(take->EditCode));
        type(kFanta);
        key(Qt::Key_Return);
        type(QStringLiteral("80"));
        key(Qt::Key_Return);
        rec->answers = {true};
        key(Qt::Key_F6);
        QCOMPARE(stock(kFanta), 80.0);
        key(Qt::Key_F12);
        QTRY_VERIFY(!take->isVisible());
        rec->clear();

        // The prices of a category up by 10%: the category by F10, all its goods, the rate, F5.
        QStringList drinks;
        double drinkPrices = 0;
        auto* change = open<TPriceChangeForm>(QStringLiteral("商品库房管理"), QStringLiteral("商品售价调整管理"));
        QVERIFY2(change, qPrintable(rec->texts().join(QLatin1Char('|'))));
        {
            Dialogs d;
            d.answers[QStringLiteral("商品类别选择窗口")] = [](QDialog&) {
                key(Qt::Key_Down);  // the first category under the shop
                key(Qt::Key_F3);
            };
            key(Qt::Key_F10);
            QCOMPARE(d.seen.size(), 1);
        }
        const QString scope = change->LabelScope->text();
        QVERIFY(scope.size() > QStringLiteral("调价范围:").size());
        for (int r = 0; r < change->Goods.recordCount(); ++r) {
            drinks << change->Goods.valueAt(r, change->Goods.fieldByName(QStringLiteral("ENDPRODUCT_ID")).index()).toString();
            drinkPrices += change->Goods.valueAt(r, change->Goods.fieldByName(QStringLiteral("SELL_PRICE")).index()).toDouble();
        }
        QVERIFY(!drinks.isEmpty());
        // All of the category's goods, not only the current one: Ctrl+A in their list.
        tabTo(change->GoodsGrid);
        key(Qt::Key_A, Qt::ControlModifier);
        for (int i = 0; i < 10 && focused() != change->EditValue; ++i) key(Qt::Key_Tab);
        QCOMPARE(focused(), static_cast<QWidget*>(change->EditValue));
        type(QStringLiteral("10"));
        rec->answers = {true};
        key(Qt::Key_F5);
        double after = 0;
        for (const QString& id : drinks) after += price(id);
        QVERIFY2(qAbs(after - drinkPrices * 1.1) < 0.01 * drinks.size(), qPrintable(rec->texts().join(QLatin1Char('|'))));
        key(Qt::Key_F12);
        QTRY_VERIFY(!change->isVisible());
        rec->clear();

        // The sales report of the day, printed to the preview and exported by F9.
        auto* report = [&] {
            Dialogs d;
            d.answers[QStringLiteral("统计报表选择窗口")] = [](QDialog&) { key(Qt::Key_F3); };
            auto* w = open<TKVBaseForm>(QStringLiteral("数据统计报表"), QStringLiteral("商品销售数据统计报表"));
            QTest::qWait(20);  // its choices come up once it shows
            return w;
        }();
        QVERIFY2(report, qPrintable(rec->texts().join(QLatin1Char('|'))));
        QApplication::setActiveWindow(report);
        key(Qt::Key_F11);
        TPrevForm* preview = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        QApplication::setActiveWindow(preview);
        const QString workbook = files_.filePath(QStringLiteral("sales.xlsx"));
        auto savedChooser = std::exchange(TKVExcel::SaveFileChooser(), [&](const QString&) { return workbook; });
        auto savedOpener = std::exchange(TKVExcel::FileOpener(), [](const QString&) { return true; });
        QTest::sendKeyEvent(QTest::Click, preview, Qt::Key_F9, QString(), Qt::NoModifier);
        TKVExcel::SaveFileChooser() = savedChooser;
        TKVExcel::FileOpener() = savedOpener;
        QVERIFY2(QFileInfo::exists(workbook), qPrintable(rec->texts().join(QLatin1Char('|'))));
        if (kvtest::CanReadXlsx()) {
            QStringList values;
            for (const kvtest::XlsxCell& c : kvtest::ReadXlsxSheet(workbook)) values << c.value;
            QVERIFY2(values.contains(QStringLiteral("芬达无糖汽水 330ml")), qPrintable(values.join(QLatin1Char('|'))));
        }
        QTest::sendKeyEvent(QTest::Click, preview, Qt::Key_Escape, QString(), Qt::NoModifier);
        QVERIFY(!preview->isVisible());
        QApplication::setActiveWindow(report);
        key(Qt::Key_F12);
        QTRY_VERIFY(!report->isVisible());
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(mouse_.events, 0);
    }
};

// The day runs on a 1024x768 till screen.
int main(int argc, char** argv) {
    kvtest::UseScreenSize(QSize(1024, 768));
    QApplication app(argc, argv);
    QTEST_DISABLE_KEYPAD_NAVIGATION
    TestKeyboardDay day;
    return QTest::qExec(&day, argc, argv);
}

#include "tst_keyboardday.moc"
