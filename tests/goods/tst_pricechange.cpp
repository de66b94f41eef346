// Selling-price changes: the new price by percentage or amount, a change of a category
// kept as history (old and new price, who, when) with unchanged goods left out, all or
// nothing, shelf labels of just the changed goods; and the window driven by keys.
#include "ShopRows.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/SubtreeCondition.h"
#include "goods/PriceChangeFormUnit.h"
#include "goods/PriceChangeLogic.h"
#include "printing/PrevFormUnit.h"

#include <QComboBox>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
// A fixed moment for every change, so the history's date and time columns can be compared as exact
// strings; the second change in historyAndLabels uses this moment plus 60 seconds, so its time
// differs by one minute.
const QDateTime When(QDate(2026, 12, 1), QTime(9, 30, 5));

// In code order: tea 3.33, a free sample 0 (drinks), crisps 5.00 (snacks), cola 10.00 (drinks).
void shelves() {
    // Both categories sit under the same parent, G001, so a category picked from the tree limits
    // the goods to A or B alone.
    kvtest::AddCategory(QStringLiteral("A"), QStringLiteral("饮料"), QStringLiteral("G001"), 1);
    kvtest::AddCategory(QStringLiteral("B"), QStringLiteral("零食"), QStringLiteral("G001"), 2);
    // Cola is added first, but its code is the largest of the four, so every list ordered by code
    // puts it last.
    kvtest::AddGoods({.id = "6901234567892", .name = "可乐", .type = "A", .price = 10, .unit = "瓶"});
    kvtest::AddGoods({.id = "6901234567809", .name = "冰红茶", .type = "A", .price = 3.33, .unit = "瓶"});
    // The sample starts at 0, so a percentage leaves it unchanged; only an amount can move it.
    kvtest::AddGoods({.id = "6901234567816", .name = "试饮装", .type = "A", .price = 0});
    kvtest::AddGoods({.id = "6901234567823", .name = "薯片", .type = "B", .price = 5, .unit = "袋"});
}
// Prices as "name price" with two decimals, ordered by goods code: tea (…809), sample (…816),
// crisps (…823), cola (…892).
QStringList prices() {
    QStringList out;
    auto q = OpenSqlQuery(DB, QStringLiteral("SELECT ENDPRODUCT_NAME, SELL_PRICE FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    for (q->first(); !q->eof(); q->next())
        out << q->fieldByName("ENDPRODUCT_NAME").asString() + QLatin1Char(' ') + QString::number(q->fieldByName("SELL_PRICE").asFloat(), 'f', 2);
    return out;
}
// Each history row becomes the seven columns joined by '/'. With no record, the tests expect every
// change's rows, newest first.
QStringList history(const QString& record = {}) {
    QStringList out;
    auto q = OpenSqlQuery(DB, PriceHistorySql(record));
    for (q->first(); !q->eof(); q->next())
        out << QStringList{q->fieldByName("ENDPRODUCT_NAME").asString(), QString::number(q->fieldByName("OLD_PRICE").asFloat(), 'f', 2),
                           QString::number(q->fieldByName("NEW_PRICE").asFloat(), 'f', 2), q->fieldByName("CHANGE_MODE").asString(),
                           q->fieldByName("CHANGE_NAME").asString(), q->fieldByName("CHANGE_DATE").asString(),
                           q->fieldByName("CHANGE_TIME").asString()}
                   .join(QLatin1Char('/'));
    return out;
}
// The goods of category A found through the subtree condition: cola, tea and the sample.
QVector<PriceChangeGoods> drinks() { return GoodsOfCategory(GoodsTypeCondition(QStringLiteral("A"))); }
// Gathers the text items of every page, so a label check can look for a word wherever the layout
// put it.
QStringList texts(const TReportLayout& layout) {
    QStringList out;
    for (const TReportPage& p : layout.pages)
        for (const TReportItem& i : p.items)
            if (i.kind == TReportItem::Text) out << i.text;
    return out;
}
// Sends the key to whichever widget has focus, as a user's keystroke would, so the tests set focus
// before each call.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
}  // namespace

class TestPriceChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. The user name holds an apostrophe, and it must come back unchanged in
    // the history rows.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppStoreName = QStringLiteral("丰和超市");
        AppToday = When.date().toString(Qt::ISODate);
    }

    // Worked cases: 3.33 × 1.05 = 3.4965 rounds to 3.50, and 9.99 × 0.9 = 8.991 gives 8.99. The
    // mode text keeps a percentage as given (+2.5%) but shows an amount with two decimals (-0.30,
    // +1.00).
    void newPrice_data() {
        QTest::addColumn<double>("old");
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("mode");
        QTest::newRow("+10%") << 10.0 << true << 10.0 << 11.0 << "按百分比+10%";
        QTest::newRow("+5% rounds half up") << 3.33 << true << 5.0 << 3.5 << "按百分比+5%";
        QTest::newRow("-10%") << 9.99 << true << -10.0 << 8.99 << "按百分比-10%";
        QTest::newRow("+2.5%") << 2.0 << true << 2.5 << 2.05 << "按百分比+2.5%";
        QTest::newRow("-0.30") << 2.5 << false << -0.3 << 2.2 << "按金额-0.30";
        QTest::newRow("+1") << 0.0 << false << 1.0 << 1.0 << "按金额+1.00";
    }
    void newPrice() {
        QFETCH(double, old);
        QFETCH(bool, percent);
        QFETCH(double, value);
        QFETCH(double, price);
        QFETCH(QString, mode);
        const PriceChangeMode m = percent ? PriceChangeMode::Percent : PriceChangeMode::Amount;
        // QCOMPARE on doubles is fuzzy, so 2.0 × 1.025 matching 2.05 does not depend on the last
        // binary digit.
        QCOMPARE(NewSellPrice(old, m, value), price);
        QCOMPARE(PriceChangeModeText(m, value), mode);
    }

    // Drinks +10%: cola 11.00, tea 3.66; the free sample stays 0 and is not in the
    // history nor on the labels. Then the crisps by amount: the history newest first.
    void historyAndLabels() {
        TestDatabase t;
        shelves();
        // Tea becomes 3.33 × 1.1 = 3.663, so 3.66, and cola becomes 11.00. The sample's 0 × 1.1
        // stays 0, so only two goods count as changed.
        const PriceChangeResult r = ApplyPriceChange(drinks(), PriceChangeMode::Percent, 10, AppUserName, When);
        QCOMPARE(r.error, QString());
        QCOMPARE(r.changed, 2);
        QCOMPARE(prices(), (QStringList{"冰红茶 3.66", "试饮装 0.00", "薯片 5.00", "可乐 11.00"}));
        // Only the two changed goods appear under this record, each with the same user and the
        // same moment.
        QCOMPARE(history(r.record), (QStringList{"冰红茶/3.33/3.66/按百分比+10%/王'小明/2026-12-01/09:30:05",
                                                 "可乐/10.00/11.00/按百分比+10%/王'小明/2026-12-01/09:30:05"}));
        // A second change by another user one minute later: crisps 5.00 − 0.50 = 4.50.
        const PriceChangeResult r2 = ApplyPriceChange({{QStringLiteral("6901234567823"), QStringLiteral("薯片")}}, PriceChangeMode::Amount,
                                                      -0.5, QStringLiteral("李四"), When.addSecs(60));
        QCOMPARE(r2.changed, 1);
        // The newest change comes first when no record is given.
        QCOMPARE(history().value(0), QStringLiteral("薯片/5.00/4.50/按金额-0.50/李四/2026-12-01/09:31:05"));
        // Two rows from the first change plus one from the second.
        QCOMPARE(history().size(), 3);

        // Labels: the two changed drinks with their new prices and their codes' digits.
        const TReportLayout labels = ShelfLabelLayout(r.record);
        QCOMPARE(labels.pages.size(), size_t(1));
        QCOMPARE(labels.pages[0].detailRows, 2);
        const QStringList words = texts(labels);
        for (const char* w : {"可乐", "¥11.00", "冰红茶", "¥3.66", "单位:瓶", "商品价签"}) QVERIFY2(words.contains(QString::fromUtf8(w)), w);
        QVERIFY(!words.contains(QStringLiteral("试饮装")));
        QVERIFY(!words.contains(QStringLiteral("薯片")));
        // On failure, all label texts are printed joined by '|' to show what was there instead.
        QVERIFY2(words.contains(QStringLiteral("901234")), qPrintable(words.join('|')));  // the code's digits under the bars
    }

    void allOrNothing_data() {
        QTest::addColumn<bool>("percent");
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("refuseHistory");
        QTest::addColumn<QString>("error");
        // By amount −3, tea (0.33) and cola (7.00) stay valid, but the sample would reach −3.00,
        // so the whole change is refused and the message names it.
        QTest::newRow("a price below zero") << false << -3.0 << false << "商品\"试饮装\"调价后的售价小于零,不能调价";
        // The trigger rejects only cola's history row. Tea's row comes earlier in code order, so
        // this case checks that the earlier writes are undone too.
        QTest::newRow("history refused") << true << 10.0 << true << "商品调价过程发生错误,售价没有改变:";
        // 0% leaves every price as it was, which counts as an error rather than an empty change.
        QTest::newRow("nothing changes") << true << 0.0 << false << "所选商品的售价没有变化";
    }
    void allOrNothing() {
        QFETCH(bool, percent);
        QFETCH(double, value);
        QFETCH(bool, refuseHistory);
        QFETCH(QString, error);
        TestDatabase t;
        shelves();
        // Built only for the refusing case and kept until the test ends, so the checks run while
        // writes are still refused.
        std::unique_ptr<kvtest::RefuseWrites> refuse;
        if (refuseHistory)
            refuse = std::make_unique<kvtest::RefuseWrites>(QStringLiteral("BEFORE INSERT ON KV_PRICE_CHANGE_TABLE"),
                                                            QStringLiteral("NEW.ENDPRODUCT_NAME = '可乐'"));
        const PriceChangeResult r =
            ApplyPriceChange(drinks(), percent ? PriceChangeMode::Percent : PriceChangeMode::Amount, value, AppUserName, When);
        // startsWith, because the refused case appends a database message after the colon.
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
        // A failed change yields no record, leaves no history and keeps all prices.
        QCOMPARE(r.record, QString());
        QCOMPARE(prices(), (QStringList{"冰红茶 3.33", "试饮装 0.00", "薯片 5.00", "可乐 10.00"}));
        QCOMPARE(history(), QStringList());
    }

    // With one row under the cursor F5 changes that goods alone, and the question names
    // it; Shift+Down picks two, and the question says two.
    void oneGoodsChangesOneGoods() {
        TestDatabase t;
        shelves();
        // Grants U1 the price-change program before the window opens.
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品库房管理"), QStringLiteral("商品售价调整管理")));
        RecordMessages rec;
        TPriceChangeForm w;
        w.show();
        w.activateWindow();
        // Waiting for activation lets focusWidget() return the form's widgets for the key clicks.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(w.Goods.recordCount(), 4);
        // Focusing the grid first leaves its cursor on the first row before the value field takes
        // focus.
        w.GoodsGrid->setFocus();  // on 冰红茶, the first in code order
        w.EditValue->setFocus();
        kvtest::TypeText(w.EditValue, QStringLiteral("10"));
        // The recorder answers the first question with yes.
        rec->answers = {true};
        key(Qt::Key_F5);
        // With no selection, the question names the one goods and its code, and the success
        // message follows the question.
        QCOMPARE(rec->texts(), (QStringList{"将商品\"冰红茶\"(6901234567809)的售价按百分比+10%,是否调价 ?",
                                            "已调整1种商品的售价,按F11打印调价商品的价签"}));
        QCOMPARE(prices(), (QStringList{"冰红茶 3.66", "试饮装 0.00", "薯片 5.00", "可乐 10.00"}));
        rec->clear();
        w.GoodsGrid->setFocus();
        // Shift+Down from the first row selects the first two rows.
        QTest::keyClick(w.GoodsGrid, Qt::Key_Down, Qt::ShiftModifier);
        w.EditValue->setFocus();
        // Answering no must leave every price as it was after the first change.
        rec->answers = {false};
        key(Qt::Key_F5);
        QCOMPARE(rec->texts(), (QStringList{"将选中的2种商品的售价按百分比+10%,是否调价 ?"}));
        QCOMPARE(prices(), (QStringList{"冰红茶 3.66", "试饮装 0.00", "薯片 5.00", "可乐 10.00"}));
    }

    // The window: F10 the drinks, "按金额调价" chosen with the arrow key, 0.5 typed, F5
    // and yes; the history shows the change and F11 its labels.
    void windowByKeys() {
        TestDatabase t;
        shelves();
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品库房管理"), QStringLiteral("商品售价调整管理")));
        RecordMessages rec;
        // Made on the heap and deleted by hand after its preview is closed.
        auto* w = new TPriceChangeForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->Goods.recordCount(), 4);
        {
            // The script acts on the dialog that F10 opens; it is registered before the key and
            // ends with this block.
            ScopedModalScript s([](QDialog& d) {
                // A reference dynamic_cast throws if another dialog appears, which fails the test.
                auto& tree = dynamic_cast<TSelectEndproductTypeForm&>(d);
                QTreeWidgetItem* root = tree.tree()->rootNode();
                root->setExpanded(true);
                tree.tree()->setFocus();
                tree.tree()->setCurrentItem(root);
                // Down from the expanded root moves to its first child, the drinks category.
                QTest::keyClick(tree.tree(), Qt::Key_Down);
                tree.okButton()->click();
            });
            key(Qt::Key_F10);
        }
        // Only the three drinks remain after the pick.
        QCOMPARE(w->Goods.recordCount(), 3);
        // The whole list is chosen on purpose: Ctrl+A in the goods.
        w->GoodsGrid->setFocus();
        // Selecting every row makes the question speak of the whole category rather than of chosen
        // goods.
        QTest::keyClick(w->GoodsGrid, Qt::Key_A, Qt::ControlModifier);
        w->ComboMode->setFocus();
        key(Qt::Key_End);  // the last way: by amount (the arrows move between the fields)
        QCOMPARE(w->ComboMode->currentIndex(), 1);
        w->EditValue->setFocus();
        kvtest::TypeText(w->EditValue, QStringLiteral("0.5"));
        rec->answers = {true};
        key(Qt::Key_F5);
        // All three drinks are changed, the sample included, since an amount moves a zero price
        // too.
        QCOMPARE(rec->texts(), (QStringList{"将饮料的全部3种商品的售价按金额+0.50,是否调价 ?", "已调整3种商品的售价,按F11打印调价商品的价签"}));
        // 3.33 + 0.50 = 3.83, 0 + 0.50 = 0.50, 10.00 + 0.50 = 10.50; crisps are outside the
        // category.
        QCOMPARE(prices(), (QStringList{"冰红茶 3.83", "试饮装 0.50", "薯片 5.00", "可乐 10.50"}));
        QCOMPARE(w->History.recordCount(), 3);
        // The history's current row is the change just made.
        QCOMPARE(w->History.fieldByName(QStringLiteral("CHANGE_RECORD_ID")).asString(), w->lastChange());
        key(Qt::Key_F11);
        QVERIFY(w->lastPreview());
        // One label row for each of the three changed drinks.
        QCOMPARE(w->lastPreview()->report().pages[0].detailRows, 3);
        // Screenshots are saved only when the variable names a folder.
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty()) {
            w->grab().save(shots + QStringLiteral("/pricechange.png"));
            w->lastPreview()->resize(900, 1000);
            w->lastPreview()->grab().save(shots + QStringLiteral("/pricechange-labels.png"));
        }
        w->lastPreview()->close();
        w->close();
        delete w;
    }
};

// QTEST_MAIN supplies the QApplication that the window tests need.
QTEST_MAIN(TestPriceChange)
#include "tst_pricechange.moc"
