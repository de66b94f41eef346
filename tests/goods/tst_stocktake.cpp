// Stock takes: counts by code that add up, differences at cost, verification that sets
// the stock and a reset that gives the differences back (after a sale in between),
// all or nothing; and the window driven by keys, down to the report's workbook.
#include "ShopRows.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "XlsxSheet.h"
#include "controls/KVEdit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/SubtreeCondition.h"
#include "controls/KVNDBGridUnit.h"
#include "goods/StockTakeFormUnit.h"
#include "goods/StockTakeLogic.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::StockOf;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
// The fixed day that every stock take is created, verified and reset on; init also stores it as
// AppToday in ISO form, so the application's "today" matches the day the tests pass.
const QDate Day(2026, 11, 30);

// Drinks (A) hold cola, sprite and water; snacks (B) crisps.
void shelves() {
    // Drinks are given order 1 and snacks order 2 under G001, which is why a single Down key from
    // the root in windowByKeys lands on drinks.
    kvtest::AddCategory(QStringLiteral("A"), QStringLiteral("饮料"), QStringLiteral("G001"), 1);
    kvtest::AddCategory(QStringLiteral("B"), QStringLiteral("零食"), QStringLiteral("G001"), 2);
    // These book stocks and costs are what every expected figure is traced from; for example, cola
    // counted 8 of 10 gives a difference of -2 at a cost of 2.5, which is -5.
    kvtest::AddGoods({.id = "G1", .name = "可乐", .type = "A", .stock = 10, .cost = 2.5});
    kvtest::AddGoods({.id = "G2", .name = "雪碧", .type = "A", .stock = 5, .cost = 3});
    kvtest::AddGoods({.id = "G3", .name = "薯片", .type = "B", .stock = 7, .cost = 4});
    // Water has stock 0 and is never counted, so it is the one goods reported as uncounted, and it
    // still reads 0 after a verification.
    kvtest::AddGoods({.id = "G4", .name = "矿泉水", .type = "A", .stock = 0, .cost = 1.2});
}
QString one(const QString& sql) { return QueryString(DB, sql); }
// "status/difference/verified by" of a stock take.
QString head(const QString& record) {
    // The record ID is quoted before it goes into the SQL. The user name contains an apostrophe,
    // so comparing VERIFY_NAME also checks that the name survived quoting on the way in.
    auto q = OpenSqlQuery(DB, QStringLiteral("SELECT STATUS, DIFF_MONEY, VERIFY_NAME FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = ") +
                                  Quoted(record));
    q->first();
    // The difference is passed to arg as a double, which prints -2 rather than -2.00. A null
    // verifier prints as "-", so an unverified take reads "未审核/0/-".
    return QStringLiteral("%1/%2/%3")
        .arg(q->fieldByName("STATUS").asString())
        .arg(q->fieldByName("DIFF_MONEY").asFloat())
        .arg(q->fieldByName("VERIFY_NAME").isNull() ? QStringLiteral("-") : q->fieldByName("VERIFY_NAME").asString());
}
// Stocks are read in the fixed order G1 to G4, so each test can compare them as a single list.
QList<double> stocks() { return {StockOf("G1"), StockOf("G2"), StockOf("G3"), StockOf("G4")}; }
StockTakeCategory drinks() { return {QStringLiteral("饮料"), GoodsTypeCondition(QStringLiteral("A"))}; }
// The key goes to whatever widget has focus, so key sequences follow the form's own focus moves
// rather than naming a target.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
void type(QWidget* field, const QString& text) {
    // Checking the focus first makes a test fail at the step where the focus went somewhere
    // unexpected, instead of typing into the wrong widget.
    QCOMPARE(QApplication::focusWidget(), field);
    kvtest::TypeText(field, text);
}
}  // namespace

class TestStockTake : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this before each test function, so every test starts with the same user, store
    // and day.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppStoreName = QStringLiteral("丰和超市");
        AppToday = Day.toString(Qt::ISODate);
    }

    // Drinks counted: cola scanned twice (4 + 4 of 10), sprite 6 of 5, water not counted.
    // Differences -2 x 2.5 and +1 x 3: -2.00. Verify sets 8 and 6; crisps and water keep
    // theirs. A sale of one cola after the count; the reset gives back the differences:
    // cola 7 + 2 = 9, sprite 6 - 1 = 5.
    void countVerifyAndReset() {
        TestDatabase t;
        shelves();
        // A take limited to type A gets one line per drinks goods: G1, G2 and G4, which makes 3.
        const QString record = CreateStockTake({drinks()}, Day, AppUserName);
        QCOMPARE(StockTakeSummary(record).lines, 3);
        QCOMPARE(EnterCount(record, QStringLiteral("G1"), 4, AppUserName), QString());
        // The same code with spaces around it goes to the same line, and the counts add up: 4 + 4
        // = 8.
        QCOMPARE(EnterCount(record, QStringLiteral(" G1 "), 4, AppUserName), QString());
        QCOMPARE(EnterCount(record, QStringLiteral("G2"), 6, AppUserName), QString());
        QCOMPARE(UncountedGoods(record), QStringList{QStringLiteral("G4 矿泉水")});
        const StockTakeTotals before = StockTakeSummary(record);
        QCOMPARE(before.counted, 2);
        // The difference is (8 - 10) x 2.5 + (6 - 5) x 3 = -5 + 3 = -2.
        QCOMPARE(before.diffMoney, -2.0);

        // An empty string means success. Only the counted lines change the stock: G1 becomes 8 and
        // G2 becomes 6. Crisps are outside the take and water has no count, so both keep their
        // stock.
        QCOMPARE(VerifyStockTake(record, AppUserName, Day), QString());
        QCOMPARE(stocks(), (QList<double>{8, 6, 7, 0}));
        QCOMPARE(head(record), QStringLiteral("已审核/-2/王'小明"));
        auto line = OpenSqlQuery(DB, QStringLiteral("SELECT STOCK_NUMBER, CHECK_NUMBER, DIFF_NUMBER, DIFF_MONEY FROM KV_CHECK_DETAIL_TABLE "
                                                    "WHERE ENDPRODUCT_ID = 'G1'"));
        line->first();
        // The stored detail line for G1 holds book stock 10, count 8, difference -2 and money -2 x
        // 2.5 = -5.
        QCOMPARE((QList<double>{line->field(0)->asFloat(), line->field(1)->asFloat(), line->field(2)->asFloat(), line->field(3)->asFloat()}),
                 (QList<double>{10, 8, -2, -5}));
        QCOMPARE(EnterCount(record, QStringLiteral("G1"), 1, AppUserName), QStringLiteral("该盘点单已经审核,不能再录入盘点数量"));
        QCOMPARE(VerifyStockTake(record, AppUserName, Day), QStringLiteral("该盘点单已经审核"));

        // A sale is simulated by writing cola's stock straight to 7 after the verification.
        QVERIFY(ExecSql(DB, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = 7 WHERE ENDPRODUCT_ID = 'G1'")));
        // The reset subtracts each line's difference from the current stock instead of restoring
        // the old book stock, so the sale stays counted: G1 7 - (-2) = 9 and G2 6 - 1 = 5.
        QCOMPARE(ResetStockTake(record, AppUserName, Day), QString());
        QCOMPARE(stocks(), (QList<double>{9, 5, 7, 0}));
        QCOMPARE(head(record), QStringLiteral("未审核/0/-"));
        QCOMPARE(ResetStockTake(record, AppUserName, Day), QStringLiteral("该盘点单还没有审核"));
        // Unverified again, the book stock is the goods' stock now.
        QCOMPARE(StockTakeSummary(record).diffMoney, -2.5 + 3.0);
    }

    // The count sheet lists the category's goods with the count column left for the pen,
    // whatever was entered already.
    void countSheetLeavesTheCountBlank() {
        TestDatabase t;
        shelves();
        const QString record = CreateStockTake({drinks()}, Day, AppUserName);
        // Cola gets a count of 8 before printing, so any "8" on the sheet would mean the entered
        // count was printed.
        QCOMPARE(EnterCount(record, QStringLiteral("G1"), 8, AppUserName), QString());
        TKVQuery lines;
        lines.setSql(StockTakeLinesSql(record));
        lines.open();
        QStringList words;
        // Text items are collected from every page, so the checks below do not depend on where the
        // layout puts each line.
        for (const TReportPage& page : LayoutReport(StockTakeSheetReport(QStringLiteral("盘点单:1")), lines).pages)
            for (const TReportItem& item : page.items)
                if (item.kind == TReportItem::Text) words << item.text;
        for (const char* w : {"商品盘点表", "实盘数量", "G1", "可乐", "G2", "雪碧", "G4", "矿泉水"})
            QVERIFY2(words.contains(QString::fromUtf8(w)), w);
        // On failure the message shows every text the sheet holds.
        QVERIFY2(!words.contains(QStringLiteral("8")), qPrintable(words.join('|')));
        QVERIFY(!words.contains(QStringLiteral("薯片")));
    }

    void countRefusals_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("other category") << "G3" << "该商品不在本次盘点的商品类别中";
        QTest::newRow("unknown code") << "X9" << "商品资料中找不到该商品编码";
        // A code of only spaces is treated as no code at all.
        QTest::newRow("no code") << "  " << "必须输入商品编码";
    }
    void countRefusals() {
        QFETCH(QString, code);
        QFETCH(QString, refusal);
        TestDatabase t;
        shelves();
        const QString record = CreateStockTake({drinks()}, Day, AppUserName);
        QCOMPARE(EnterCount(record, code, 1, AppUserName), refusal);
        // After a refusal, no line of the take has a count.
        QCOMPARE(StockTakeSummary(record).counted, 0);
    }

    // A stock of every goods, a category added afterwards to a count of one.
    void allGoodsAndAddedCategory() {
        TestDatabase t;
        shelves();
        // An empty category list takes in every goods, which gives 4 lines.
        const QString all = CreateStockTake({}, Day, AppUserName);
        QCOMPARE(StockTakeSummary(all).lines, 4);
        const QString snacks = CreateStockTake({{QStringLiteral("零食"), GoodsTypeCondition(QStringLiteral("B"))}}, Day, AppUserName);
        QCOMPARE(StockTakeSummary(snacks).lines, 1);
        // Adding drinks to the snacks take adds its 3 goods. Adding the same category again adds
        // 0, so no goods gets a second line.
        QCOMPARE(AddStockTakeCategory(snacks, drinks(), AppUserName), 3);
        QCOMPARE(AddStockTakeCategory(snacks, drinks(), AppUserName), 0);
        // The scope lists category names in the order they were added, joined by commas.
        QCOMPARE(one(QStringLiteral("SELECT CHECK_SCOPE FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = ") + Quoted(snacks)),
                 QStringLiteral("零食,饮料"));
        QVERIFY(one(QStringLiteral("SELECT CHECK_ID FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = ") + Quoted(all)) !=
                one(QStringLiteral("SELECT CHECK_ID FROM KV_CHECK_MASTER_TABLE WHERE CHECK_RECORD_ID = ") + Quoted(snacks)));
    }

    // A write refused halfway (the second goods' stock): nothing of the verification
    // stays, and the message says the stock did not change.
    void verifyIsAllOrNothing() {
        TestDatabase t;
        shelves();
        const QString record = CreateStockTake({drinks()}, Day, AppUserName);
        // Both counts are entered so that the verification has two stocks to write.
        EnterCount(record, QStringLiteral("G1"), 8, AppUserName);
        EnterCount(record, QStringLiteral("G2"), 6, AppUserName);
        {
            // While this object is in scope, any update of G2's stock is refused. The verification
            // must then also leave G1 at 10, keep the take unverified and store no difference.
            kvtest::RefuseWrites refuse(QStringLiteral("BEFORE UPDATE OF ENDPRODUCT_NUMBER ON BOM_ENDPRODUCT_TABLE"),
                                        QStringLiteral("NEW.ENDPRODUCT_ID = 'G2'"));
            const QString error = VerifyStockTake(record, AppUserName, Day);
            QVERIFY2(error.startsWith(QStringLiteral("盘点单审核过程发生错误,库存没有改变:")), qPrintable(error));
            QCOMPARE(stocks(), (QList<double>{10, 5, 7, 0}));
            QCOMPARE(head(record), QStringLiteral("未审核/0/-"));
        }
        // Once the refusal is gone, the same take verifies normally.
        QCOMPARE(VerifyStockTake(record, AppUserName, Day), QString());
        {
            kvtest::RefuseWrites refuse(QStringLiteral("BEFORE UPDATE OF ENDPRODUCT_NUMBER ON BOM_ENDPRODUCT_TABLE"),
                                        QStringLiteral("NEW.ENDPRODUCT_ID = 'G2'"));
            // A reset refused in the same way keeps the verified stocks 8 and 6 and the verified
            // status.
            const QString error = ResetStockTake(record, AppUserName, Day);
            QVERIFY2(error.startsWith(QStringLiteral("盘点单重置过程发生错误,库存没有改变:")), qPrintable(error));
            QCOMPARE(stocks(), (QList<double>{8, 6, 7, 0}));
            QCOMPARE(head(record).left(3), QStringLiteral("已审核"));
        }
    }

    // The window: F3 a count of the drinks, codes and counts typed with Enter, a code of
    // another category refused, F6 naming the goods not counted, F11 the report exported
    // to a workbook, F7 the reset.
    void windowByKeys() {
        TestDatabase t;
        shelves();
        // The user is granted this program before the form is created, so the form opens for them.
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品库房管理"), QStringLiteral("商品库存盘点管理")));
        // Message boxes are recorded instead of shown; the answers list gives the replies to the
        // questions asked later.
        RecordMessages rec;
        auto* w = new TStockTakeForm;
        w->show();
        w->activateWindow();
        // The window must be active so that key clicks reach its focus widget.
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(w->LabelTotals->text(), QStringLiteral("还没有盘点单,按F3开始新的盘点"));
        {
            QStringList seen;
            // Each modal dialog opened while the script is in scope is handled here. F3 opens an
            // option dialog first, where the third choice is picked, and then the category tree.
            ScopedModalScript s([&](QDialog& d) {
                seen << d.windowTitle();
                if (auto* o = qobject_cast<TSelectOptionForm*>(&d)) {
                    o->setChosen(2);
                    o->okButton()->click();
                } else if (auto* tree = qobject_cast<TSelectEndproductTypeForm*>(&d)) {
                    QTreeWidgetItem* root = tree->tree()->rootNode();
                    root->setExpanded(true);
                    tree->tree()->setFocus();
                    tree->tree()->setCurrentItem(root);
                    QTest::keyClick(tree->tree(), Qt::Key_Down);  // the first category: drinks
                    QCOMPARE(tree->chosenName(), QStringLiteral("饮料"));
                    tree->okButton()->click();
                }
            });
            key(Qt::Key_F3);
            // Exactly two dialogs ran: the option dialog and the category tree.
            QCOMPARE(s.runs(), 2);
        }
        // On failure the message shows whatever the form reported.
        QVERIFY2(!w->currentRecord().isEmpty(), qPrintable(rec->texts().join('|')));
        QCOMPARE(w->Lines.recordCount(), 3);
        // Enter after a code moves the focus to the count field, and Enter after a count moves it
        // back to the code field; type() checks each of these moves. The counts are the same 4 + 4
        // and 6 as in the logic test.
        for (const auto& [code, count] : {std::pair{"G1", "4"}, {"G1", "4"}, {"G2", "6"}}) {
            type(w->EditCode, QString::fromUtf8(code));
            key(Qt::Key_Return);
            type(w->EditCount, QString::fromUtf8(count));
            key(Qt::Key_Return);
        }
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(w->LabelTotals->text(), QStringLiteral("共3种商品  已盘点2种  差异金额:-2.00  未审核"));
        // The total row, as the printout has it; the bar ends with "关闭F12".
        QCOMPARE(w->Grid->footerText(w->Grid->columnOf(QStringLiteral("ENDPRODUCT_ID"))), QStringLiteral("3"));
        QCOMPARE(w->Grid->footerText(w->Grid->columnOf(QStringLiteral("DIFF_MONEY"))), QStringLiteral("-2"));
        QList<QToolButton*> bar;
        // Only visible buttons are kept, and they are sorted by x position, so first and last mean
        // leftmost and rightmost on the bar.
        for (QToolButton* b : w->ToolBar1->findChildren<QToolButton*>())
            if (b->isVisible()) bar << b;
        std::sort(bar.begin(), bar.end(), [](QToolButton* a, QToolButton* b) { return a->x() < b->x(); });
        QCOMPARE(bar.last()->text(), QStringLiteral("关闭F12"));
        QCOMPARE(bar.first()->text(), QStringLiteral("增加类别F5"));
        // The refusal for G3 comes only after its count is entered, and the focus goes back to the
        // code field.
        type(w->EditCode, QStringLiteral("G3"));
        key(Qt::Key_Return);
        type(w->EditCount, QStringLiteral("1"));
        key(Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该商品不在本次盘点的商品类别中")});
        QCOMPARE(QApplication::focusWidget(), w->EditCode);
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty())
            w->grab().save(shots + QStringLiteral("/stocktake-counting.png"));

        rec->clear();
        // The true answer accepts the verification question, which names the uncounted water.
        rec->answers = {true};
        key(Qt::Key_F6);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("以下商品没有盘点,审核后它们的库存不变:\nG4 矿泉水\n是否审核该盘点单 ?")});
        QCOMPARE(stocks(), (QList<double>{8, 6, 7, 0}));
        QVERIFY(w->LabelTotals->text().endsWith(QStringLiteral("已审核")));

        // The report in the preview, its workbook read back.
        {
            // F11 asks only for an option, so the dialog is cast directly to the option form and
            // its third choice is picked.
            ScopedModalScript s([](QDialog& d) {
                auto& o = dynamic_cast<TSelectOptionForm&>(d);
                o.setChosen(2);
                o.okButton()->click();
            });
            key(Qt::Key_F11);
        }
        TPrevForm* preview = w->lastPreview();
        QVERIFY(preview);
        // The whole report fits on one page of the preview.
        QCOMPARE(preview->report().pages.size(), size_t(1));
        if (!kvtest::CanReadXlsx()) {
            // QSKIP returns from the test, so the windows are closed and deleted first.
            preview->close();
            w->close();
            delete w;
            QSKIP("unzip is not installed: the exported workbook cannot be read back");
        }
        const QString file = t.dataDir() + QStringLiteral("/stocktake.xlsx");
        // std::exchange installs stubs and returns the old handlers. The save dialog is answered
        // with a file in the test's data folder, and opening the file is skipped. Both handlers
        // are put back right after the click.
        auto savedChooser = std::exchange(TKVExcel::SaveFileChooser(), [&](const QString&) { return file; });
        auto savedOpener = std::exchange(TKVExcel::FileOpener(), [](const QString&) { return true; });
        QTest::mouseClick(preview->excelButton, Qt::LeftButton);
        TKVExcel::SaveFileChooser() = savedChooser;
        TKVExcel::FileOpener() = savedOpener;
        const auto cells = kvtest::ReadXlsxSheet(file);
        QStringList header, cola;
        // Row 1 is the header and row 2 is expected to be cola, the first line; only columns A to
        // J are read.
        for (const QChar c : QStringLiteral("ABCDEFGHIJ")) {
            header << cells.value(c + QStringLiteral("1")).value;
            cola << cells.value(c + QStringLiteral("2")).value;
        }
        QVERIFY2(header.contains(QStringLiteral("差异金额")), qPrintable(header.join(',')));
        // Cola's row must show its code, the money -5 and the difference -2.
        QVERIFY2(cola.contains(QStringLiteral("G1")) && cola.contains(QStringLiteral("-5")) && cola.contains(QStringLiteral("-2")),
                 qPrintable(cola.join(',')));
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty()) {
            preview->resize(1000, 700);
            preview->grab().save(shots + QStringLiteral("/stocktake-report.png"));
        }
        preview->close();

        rec->clear();
        rec->answers = {true};
        w->activateWindow();
        // The focus is put back into the form so that F7 reaches it after the preview was shown.
        w->EditCode->setFocus();
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("重置后商品库存将恢复到审核前的数量,是否重置该盘点单 ?")});
        // With no sale since the verification, the reset brings back the original 10 and 5.
        QCOMPARE(stocks(), (QList<double>{10, 5, 7, 0}));
        w->close();
        delete w;
    }
};

QTEST_MAIN(TestStockTake)
#include "tst_stocktake.moc"
