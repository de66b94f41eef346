// What to order, on a fixture of known sales over the 28 days before the day: goods
// below their lower limit, goods that run out within N days, quantities up to the
// upper limit, the provider and price of the latest stock-in; one provider's list made
// a draft stock-in by F5 in the window.
#include "ShopRows.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/OrderSuggestFormUnit.h"
#include "purchasing/OrderSuggestLogic.h"
#include "purchasing/StockBillLogic.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
const QDate Day(2026, 11, 30);

// Milk is below its lower limit with no sales; bread sells 2 a day (one line kept
// before lines had dates), eggs 1, apples 1.5 (upper limit 30, last bought from P2),
// pears 0.5 and never bought. Sales on the day itself and 29 days before do not count.
void shop() {
    kvtest::AddGoods({.id = "O1", .name = "牛奶", .type = "A", .stock = 3, .lower = 5, .upper = 20});
    kvtest::AddGoods({.id = "O2", .name = "面包", .type = "A", .stock = 10});
    kvtest::AddGoods({.id = "O3", .name = "鸡蛋", .type = "A", .stock = 10});
    kvtest::AddGoods({.id = "O4", .name = "苹果", .type = "B", .stock = 2, .upper = 30});
    kvtest::AddGoods({.id = "O5", .name = "梨", .type = "B", .stock = 1});
    kvtest::AddGoods({.id = "O6", .name = "盐", .type = "B", .stock = 50, .lower = 5, .upper = 60});
    const QDate d1(2026, 11, 10), d0(2026, 11, 2), late = Day, early(2026, 11, 1);
    kvtest::AddKeptTicket(QStringLiteral("T1"), d1);
    kvtest::AddKeptLine(QStringLiteral("L1"), QStringLiteral("T1"), d1, QStringLiteral("O2"), QStringLiteral("面包"), "A", 50, 100, 1);
    kvtest::AddKeptLine(QStringLiteral("L2"), QStringLiteral("T1"), d1, QStringLiteral("O3"), QStringLiteral("鸡蛋"), "A", 28, 28, 1);
    kvtest::AddKeptLine(QStringLiteral("L3"), QStringLiteral("T1"), d1, QStringLiteral("O4"), QStringLiteral("苹果"), "B", 42, 84, 1);
    kvtest::AddKeptLine(QStringLiteral("L4"), QStringLiteral("T1"), d1, QStringLiteral("O5"), QStringLiteral("梨"), "B", 14, 14, 1);
    kvtest::AddKeptTicket(QStringLiteral("T0"), d0);
    kvtest::AddKeptLine(QStringLiteral("L5"), QStringLiteral("T0"), d0, QStringLiteral("O2"), QStringLiteral("面包"), "A", 6, 12, 1, false);
    kvtest::AddKeptTicket(QStringLiteral("T9"), late);
    kvtest::AddKeptLine(QStringLiteral("L6"), QStringLiteral("T9"), late, QStringLiteral("O3"), QStringLiteral("鸡蛋"), "A", 100, 100, 1);
    kvtest::AddKeptTicket(QStringLiteral("T8"), early);
    kvtest::AddKeptLine(QStringLiteral("L7"), QStringLiteral("T8"), early, QStringLiteral("O3"), QStringLiteral("鸡蛋"), "A", 100, 100, 1);
    kvtest::AddStockIn(QStringLiteral("S1"), QDate(2026, 10, 1), QStringLiteral("P1"), QStringLiteral("王'记批发"));
    kvtest::AddStockInLine(1, QStringLiteral("S1"), QStringLiteral("O1"), QStringLiteral("牛奶"), 10, 3.2);
    kvtest::AddStockInLine(2, QStringLiteral("S1"), QStringLiteral("O2"), QStringLiteral("面包"), 10, 4);
    kvtest::AddStockInLine(3, QStringLiteral("S1"), QStringLiteral("O3"), QStringLiteral("鸡蛋"), 10, 0.8);
    kvtest::AddStockInLine(4, QStringLiteral("S1"), QStringLiteral("O4"), QStringLiteral("苹果"), 10, 5);
    kvtest::AddStockIn(QStringLiteral("S2"), QDate(2026, 11, 1), QStringLiteral("P2"), QStringLiteral("果园"));
    kvtest::AddStockInLine(1, QStringLiteral("S2"), QStringLiteral("O4"), QStringLiteral("苹果"), 10, 4.5);
}

QString describe(const QVector<OrderLine>& lines) {
    QStringList out;
    for (const OrderLine& l : lines)
        out << QStringLiteral("%1:%2:%3@%4%5").arg(l.providerId, l.goodsId).arg(l.quantity).arg(l.price).arg(l.belowLimit ? "!" : "");
    return out.join(QLatin1Char(' '));
}
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
}  // namespace

class TestOrderSuggest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppToday = Day.toString(Qt::ISODate);
    }

    void quantity_data() {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("lower");
        QTest::addColumn<double>("upper");
        QTest::addColumn<double>("daily");
        QTest::addColumn<int>("days");
        QTest::addColumn<double>("quantity");
        QTest::newRow("up to the upper limit") << 3.0 << 5.0 << 20.0 << 0.0 << 7 << 17.0;
        QTest::newRow("N days of sales") << 10.0 << 0.0 << 0.0 << 2.0 << 7 << 4.0;
        QTest::newRow("lower limit above N days") << 1.0 << 9.0 << 0.0 << 1.0 << 7 << 8.0;
        QTest::newRow("part of a unit rounds up") << 1.0 << 0.0 << 0.0 << 0.5 << 7 << 3.0;
        QTest::newRow("float noise is no unit") << 0.7 << 0.0 << 0.0 << 0.1 << 17 << 1.0;
        QTest::newRow("stock above the target") << 25.0 << 5.0 << 20.0 << 3.0 << 7 << 0.0;
    }
    void quantity() {
        QFETCH(double, stock);
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(double, daily);
        QFETCH(int, days);
        QFETCH(double, quantity);
        QCOMPARE(SuggestedQuantity(stock, lower, upper, daily, days), quantity);
    }

    void listOnKnownSales_data() {
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("lines");
        // provider:goods:quantity@price, "!" below the lower limit
        QTest::newRow("7 days") << 7 << ":O5:3@0 P1:O1:17@3.2! P1:O2:4@4 P2:O4:28@4.5";
        QTest::newRow("14 days") << 14 << ":O5:6@0 P1:O1:17@3.2! P1:O2:18@4 P1:O3:4@0.8 P2:O4:28@4.5";
    }
    void listOnKnownSales() {
        QFETCH(int, days);
        QFETCH(QString, lines);
        TestDatabase t;
        shop();
        const QVector<OrderLine> list = SuggestOrders(Day, days);
        QCOMPARE(describe(list), lines);
        QCOMPARE(list[1].providerName, QStringLiteral("王'记批发"));
        QCOMPARE(list[2].dailySales, 2.0);
    }

    // F5 on the milk line: P1's two lines become one draft stock-in at the latest prices.
    // A draft made and a document typed within one second: two record ids, so the draft's
    // lines never join the typed document's.
    void draftAndTypedDocumentHaveTheirOwnRecords() {
        TestDatabase t;
        shop();
        const QString draft = MakeDraftStockIn(QStringLiteral("P1"), QStringLiteral("王'记批发"), SuggestOrders(Day, 7).mid(0, 1),
                                               AppUserName, Day);
        TKVQuery head;
        SetUpStockBillHead(head, StockBillKind::Into, AppUserName, Day);
        head.setSql(QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = '0'"));
        head.open();
        head.append();
        QVERIFY(head.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString() != draft);
        head.cancel();
    }

    void windowMakesADraftStockIn() {
        TestDatabase t;
        shop();
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品采购管理"), QStringLiteral("商品订货建议")));
        RecordMessages rec;
        auto* w = new TOrderSuggestForm;
        AppToday = Day.toString(Qt::ISODate);  // a new window reads the clock's date
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->EditDays->text(), QString::number(kDefaultOrderDays));
        QCOMPARE(describe(w->lines()), describe(SuggestOrders(Day, 7)));
        QCOMPARE(w->Table->rowCount(), 4);
        QCOMPARE(w->LabelTotals->text(), QStringLiteral("按近28天的日均销量,7天内将缺货或低于库存下限的商品共4种,涉及3个厂商"));

        // The days typed at the top read the list again and are kept for next time.
        w->EditDays->setFocus();
        w->EditDays->selectAll();
        kvtest::TypeText(w->EditDays, QStringLiteral("14"));
        key(Qt::Key_Return);
        QCOMPARE(w->Table->rowCount(), 5);
        QCOMPARE(OrderDays(), 14);
        QCOMPARE(QApplication::focusWidget(), w->Table);

        // Pears were never bought: no provider to order from.
        key(Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该商品没有进货记录,不能确定供货厂商,请在商品采购入库单中录入")});
        rec->clear();
        key(Qt::Key_Down);
        QCOMPARE(w->Table->item(w->Table->currentRow(), 2)->text(), QStringLiteral("O1"));
        rec->answers = {true};
        key(Qt::Key_F5);
        QCOMPARE(rec->texts().value(0), QStringLiteral("为厂商\"王'记批发\"生成3种商品的商品采购入库单 ?"));
        QVERIFY2(!w->lastDraft().isEmpty(), qPrintable(rec->texts().join('|')));
        const QString draft = Quoted(w->lastDraft());
        QVERIFY(rec->texts().value(1).startsWith(QStringLiteral("已生成商品采购入库单:")));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT BILL_TYPE || '/' || STATUS || '/' || PROVIDER_ID || '/' || PROVIDER_NAME FROM "
                                                "KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + draft),
                 QStringLiteral("商品采购入库单/未审核/P1/王'记批发"));
        QStringList lines;
        auto q = OpenSqlQuery(DB, QStringLiteral("SELECT ENDPRODUCT_ID, STOCK_NUMBER, STOCK_PRICE, STOCK_MONEY FROM KV_STOCK_DETAIL_TABLE "
                                                 "WHERE BILL_RECORD_ID = ") + draft + QStringLiteral(" ORDER BY ENDPRODUCT_ID"));
        for (q->first(); !q->eof(); q->next())
            lines << QStringLiteral("%1 %2 x %3 = %4")
                         .arg(q->fieldByName("ENDPRODUCT_ID").asString())
                         .arg(q->fieldByName("STOCK_NUMBER").asFloat())
                         .arg(q->fieldByName("STOCK_PRICE").asFloat())
                         .arg(q->fieldByName("STOCK_MONEY").asFloat());
        QCOMPARE(lines, (QStringList{"O1 17 x 3.2 = 54.4", "O2 18 x 4 = 72", "O3 4 x 0.8 = 3.2"}));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT STOCK_SHOULD_MONEY FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = ") + draft).toDouble(),
                 129.6);
        // The stock has not moved: a draft is only a document to check and verify.
        QCOMPARE(kvtest::StockOf(QStringLiteral("O1")), 3.0);
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/ordersuggest.png"));
        w->close();
        delete w;
    }
};

QTEST_MAIN(TestOrderSuggest)
#include "tst_ordersuggest.moc"
