// The purchase data query's filter and profit, and one goods item's movement.
#include "TestDatabase.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/PurchaseQueryLogic.h"
#include "purchasing/ShowIntoOutEndproductFindFormUnit.h"
#include "XlsxSheet.h"
#include "controls/FindFormUnit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "printing/KVExcelUnit.h"
#include "printing/SelectPrintTableFormUnit.h"

#include <QListWidget>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>

#include <QLabel>

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
// The apostrophe in the goods name checks quoting in every query on it; all rows use code 6901.
const QString NAME = QStringLiteral("可乐'听装");

// One bill master row and one detail row; ret picks the return columns over the stock ones. For 10
// bought: quantity 10, money 80, cost price 5, detail money 80; for 2 returned: 2, 16, 8 and 10.
void stockBill(const QString& rec, const QString& type, const QString& status, const QString& provider, double number,
               bool ret) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,STATUS,"
                                       "PROVIDER_NAME) VALUES(%1,%1,%2,'2026-03-04',%3,%4)")
                            .arg(Quoted(rec), Quoted(type), Quoted(status), Quoted(provider))));
    const QString cols = ret ? QStringLiteral("RETURN_NUMBER,RETURN_MONEY,RETURN_COST_PRICE,RETURN_DETAIL_MONEY")
                             : QStringLiteral("STOCK_NUMBER,STOCK_MONEY,STOCK_COST_PRICE,STOCK_DETAIL_MONEY");
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,%1) VALUES(1,%2,'6901',%3,%4,%5,%6,%7)")
                            .arg(cols, Quoted(rec), Quoted(NAME))
                            .arg(number)
                            .arg(number * 8)
                            .arg(ret ? 8 : 5)
                            .arg(ret ? number * 5 : number * 8)));
}

// A sale or sale-return ticket with one detail; money is nine per unit, so 5 sold gives 45.
void ticket(const QString& rec, const QString& type, const QString& status, double number, bool ret) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS) "
                                       "VALUES(%1,%1,%2,'2026-03-05',%3)")
                            .arg(Quoted(rec), Quoted(type), Quoted(status))));
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                                       "ENDPRODUCT_NAME,%1) VALUES('1',%2,'6901',%3,%4,%5)")
                            .arg(ret ? QStringLiteral("RETURN_NUMBER,RETURN_MONEY") : QStringLiteral("SELL_NUMBER,SELL_MONEY"),
                                 Quoted(rec), Quoted(NAME))
                            .arg(number)
                            .arg(number * 9)));
}
}  // namespace

class TestPurchaseQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Bought 10, 2 returned to the provider, 5 sold, 1 brought back by a customer:
    // four rows and a net of 4. A ticket on credit counts as a sale; an unverified
    // document and an open ticket do not count.
    void goodsMovement_data() {
        // creditSale adds a ticket of 2.5 sold on credit.
        QTest::addColumn<bool>("creditSale");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("net");
        QTest::newRow("four passes") << false << 4 << "入出库数量合计: 4";
        // 4 − 2.5 = 1.5, with the credit ticket as a fifth row.
        QTest::newRow("credit ticket counted") << true << 5 << "入出库数量合计: 1.5";
    }
    void goodsMovement() {
        QFETCH(bool, creditSale);
        QFETCH(int, rows);
        QFETCH(QString, net);
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), {}, 10, false);
        stockBill(QStringLiteral("B2"), QStringLiteral("商品采购入库单"), QStringLiteral("未审核"), {}, 100, false);
        stockBill(QStringLiteral("C1"), QStringLiteral("商品采购退货单"), QStringLiteral("已审核"), {}, 2, true);
        ticket(QStringLiteral("S1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"), 5, false);
        ticket(QStringLiteral("S2"), QStringLiteral("商品销售"), QStringLiteral("未结帐"), 50, false);
        ticket(QStringLiteral("R1"), QStringLiteral("销售退货"), QStringLiteral("已结帐"), 1, true);
        if (creditSale) ticket(QStringLiteral("S3"), QStringLiteral("商品销售"), QStringLiteral("赊帐"), 2.5, false);
        // Rows run purchase, purchase return, sale, and the sale return last; returns carry
        // negative quantities.
        const GoodsMovement m = LoadGoodsMovement(QStringLiteral("6901"), NAME);
        QCOMPARE(int(m.rows.size()), rows);
        QCOMPARE(m.netText, net);
        QCOMPARE(m.rows[0].billType, QStringLiteral("商品采购"));
        // The detail row's record id is the bill's B1 followed by detail id 1.
        QCOMPARE(m.rows[0].recordId, QStringLiteral("B11"));
        QCOMPARE(m.rows[1].billType, QStringLiteral("采购退货"));
        QCOMPARE(m.rows[1].stockNumber, -2.0);
        QCOMPARE(m.rows[2].billType, QStringLiteral("商品销售"));
        QCOMPARE(m.rows.back().billType, QStringLiteral("销售退货"));
        QCOMPARE(m.rows.back().sellNumber, -1.0);
        // A condition on the list's columns holds in every pass.
        QCOMPARE(int(LoadGoodsMovement(QStringLiteral("6901"), NAME, QStringLiteral("BILL_TYPE = '销售退货'")).rows.size()), 1);
        QCOMPARE(int(LoadGoodsMovement(QStringLiteral("6901"), NAME, QStringLiteral("STOCK_NUMBER < 0")).rows.size()), 1);
    }

    // The movement window opens on its find dialog ("商品入出库", over the list's
    // columns): closed, an empty list; "全部数据", every row; a condition, the rows
    // meeting it. Only find, print and close are offered, and nothing is written.
    void movementWindow_data() {
        // What the script does at the opening find: close it, take all rows, or build the
        // customer-return condition by keys.
        QTest::addColumn<QString>("atOpening");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("net");
        QTest::newRow("find closed") << "close" << 0 << "入出库数量合计: 0";
        QTest::newRow("all rows") << "all" << 4 << "入出库数量合计: 4";
        QTest::newRow("customer returns") << "returns" << 1 << "入出库数量合计: 1";
    }
    void movementWindow() {
        QFETCH(QString, atOpening);
        QFETCH(int, rows);
        QFETCH(QString, net);
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), {}, 10, false);
        stockBill(QStringLiteral("C1"), QStringLiteral("商品采购退货单"), QStringLiteral("已审核"), {}, 2, true);
        ticket(QStringLiteral("S1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"), 5, false);
        ticket(QStringLiteral("R1"), QStringLiteral("销售退货"), QStringLiteral("已结帐"), 1, true);
        RecordMessages rec;
        TShowIntoOutEndproductFindForm w(QStringLiteral("6901"), NAME);
        QStringList offered;
        {
            // Runs once on the find dialog that show opens modally, recording the offered fields
            // before acting.
            ScopedModalScript s([&](QDialog& d) {
                auto& f = dynamic_cast<TFindForm&>(d);
                QCOMPARE(f.windowTitle(), QStringLiteral("商品入出库查找窗口"));
                for (int i = 0; i < f.fieldBox()->count(); ++i) offered << f.fieldBox()->itemText(i);
                QVERIFY(f.allButton()->isVisible());
                // F12 closes the dialog without a condition, leaving the list empty.
                if (atOpening == QLatin1String("close")) return QTest::keyClick(&f, Qt::Key_F12);
                if (atOpening == QLatin1String("all")) return QTest::mouseClick(f.allButton(), Qt::LeftButton);
                // 单据类别 等于 销售退货, added and confirmed by keys.
                f.fieldBox()->setFocus();
                for (QWidget* box : std::initializer_list<QWidget*>{f.fieldBox(), f.relationBox(), f.valueList()}) {
                    QTest::keyClick(box, Qt::Key_Home);
                    // From the top, two Downs reach the third field 单据类别, one the second relation,
                    // three the fourth value; Return in each box takes the choice.
                    const int steps = box == f.fieldBox() ? 2 : box == f.relationBox() ? 1 : 3;
                    for (int i = 0; i < steps; ++i) QTest::keyClick(box, Qt::Key_Down);
                    QTest::keyClick(box, Qt::Key_Return);
                }
                QCOMPARE(f.lines()->count(), 1);  // Enter on the value added the first condition
                QTest::keyClick(f.focusWidget(), Qt::Key_F3);
            });
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            // runs shows the dialog opened exactly once.
            QCOMPARE(s.runs(), 1);
        }
        QCOMPARE(offered, (QStringList{"单据编号", "单据日期", "单据类别", "采购数量", "金额", "销售数量", "销售金额"}));
        QCOMPARE(w.Query.recordCount(), rows);
        QCOMPARE(w.LabelNet->text(), net);
        QStringList shown;  // the columns as the user sees them, left to right
        // logicalIndex maps each visual position to its column, so hidden columns are skipped in
        // on-screen order.
        for (int v = 0; v < w.DBGrid->horizontalHeader()->count(); ++v) {
            const int c = w.DBGrid->horizontalHeader()->logicalIndex(v);
            if (!w.DBGrid->isColumnHidden(c)) shown << w.DBGrid->model()->headerData(c, Qt::Horizontal).toString();
        }
        QCOMPARE(shown, (QStringList{"单据编号", "单据日期", "单据类别", "采购数量", "金额", "销售数量", "销售金额"}));
        QVERIFY(w.button_find->isVisible() && w.button_print->isVisible() && w.button_close->isVisible());
        for (QPushButton* hidden : {w.button_add, w.button_edit, w.button_delete, w.button_save, w.button_cancel, w.button_ok})
            QVERIFY(!hidden->isVisible());
        QCOMPARE(w.button_find->text(), QStringLiteral("查找"));
        // "查找" again: closing it keeps the list; "全部数据" lists every row.
        {
            ScopedModalScript s([](QDialog& d) { QTest::keyClick(&d, Qt::Key_F12); });
            // F10 reopens find; F12 then closes it and the rows stay as they were.
            QTest::keyClick(&w, Qt::Key_F10);
            QCOMPARE(s.runs(), 1);
        }
        QCOMPARE(w.Query.recordCount(), rows);
        {
            ScopedModalScript s([](QDialog& d) { QTest::mouseClick(dynamic_cast<TFindForm&>(d).allButton(), Qt::LeftButton); });
            QTest::keyClick(&w, Qt::Key_F10);
        }
        // All rows gives 4 whatever was chosen at opening.
        QCOMPARE(w.Query.recordCount(), 4);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_ENDPRODUCT_INTO_OUT_TABLE")), 0);
        QCOMPARE(rec->texts(), QStringList());
    }

    // Print: the goods movement's templates, and its export "商品入出库明细" with the
    // list's sums under the quantities and amounts, read back from the workbook.
    void movementPrintAndExport() {
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), {}, 10, false);
        ticket(QStringLiteral("S1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"), 5, false);
        RecordMessages rec;
        TShowIntoOutEndproductFindForm w(QStringLiteral("6901"), NAME);
        {
            ScopedModalScript s([](QDialog& d) { QTest::mouseClick(dynamic_cast<TFindForm&>(d).allButton(), Qt::LeftButton); });
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
        }
        QCOMPARE(w.Query.recordCount(), 2);
        if (qEnvironmentVariableIsSet("KV_SHOT")) w.grab().save(QStringLiteral("/tmp/movement.png"));
        // The export check is skipped where the workbook cannot be read back.
        if (!kvtest::CanReadXlsx()) QSKIP("no unzip program here to read the workbook back");
        QTemporaryDir out;
        const QString book = out.filePath(QStringLiteral("movement.xlsx"));
        // std::exchange installs the test hooks and keeps the previous ones, which are put back
        // right after F11.
        const auto chooser = std::exchange(TKVExcel::SaveFileChooser(), [&](const QString&) { return book; });
        const auto opener = std::exchange(TKVExcel::FileOpener(), [](const QString&) { return true; });
        bool shown = false;
        // PrintWindow takes the place of showing the template window; the lambda checks its setup,
        // then clicks the Excel export.
        w.PrintWindow = [&](TSelectPrintTableForm& f) {
            shown = true;
            QCOMPARE(f.windowTitle(), QStringLiteral("设置商品入出库明细(报表模版)"));
            QCOMPARE(f.PrintIndex, QStringLiteral("ShowIntoOutEndproductForm"));
            QStringList captions;
            for (const TPrintFields& p : f.SingleFields) captions << p.Caption;
            QCOMPARE(captions, (QStringList{"单据编号", "单据日期", "单据类别", "采购数量", "金额", "销售数量", "销售金额"}));
            QVERIFY(!w.DBGrid->isEnabled());  // the list holds still meanwhile
            f.show();
            QTest::mouseClick(f.excelButton, Qt::LeftButton);
            f.hide();
        };
        QTest::keyClick(&w, Qt::Key_F11);
        TKVExcel::SaveFileChooser() = chooser;
        TKVExcel::FileOpener() = opener;
        QVERIFY(shown);
        // The grid is enabled again once the print window returns.
        QVERIFY(w.DBGrid->isEnabled());
        QString sheet;
        const auto cells = kvtest::ReadXlsxSheet(book, &sheet);
        QCOMPARE(sheet, QStringLiteral("商品入出库明细"));
        QStringList all;
        for (const auto& c : cells) all << c.value;
        // 10 and 80 come from the purchase, 5 and 45 from the sale.
        for (const char* v : {"单据编号", "销售金额", "商品采购", "商品销售", "10", "80", "5", "45"})
            QVERIFY2(all.contains(QString::fromUtf8(v)), qPrintable(all.join('|')));
        QCOMPARE(rec->texts().filter(QStringLiteral("错误")), QStringList());
    }

    void filterQuotesAndChecksDates() {
        TestDatabase t;
        stockBill(QStringLiteral("B1"), QStringLiteral("商品采购入库单"), QStringLiteral("已审核"), QStringLiteral("王'记"), 10, false);
        stockBill(QStringLiteral("C1"), QStringLiteral("商品采购退货单"), QStringLiteral("已审核"), QStringLiteral("李记"), 2, true);
        RecordMessages rec;
        // Status, start, end padded with spaces, goods name and provider with apostrophes, and
        // code 69.
        const auto f = BuildPurchaseFilter({QStringLiteral("已审核"), QStringLiteral("2026-03-01"), QStringLiteral(" 2026-03-31 "),
                                            QStringLiteral("可乐'"), QStringLiteral("王'"), QStringLiteral("69")});
        QVERIFY(f);
        // The heading shows the end date trimmed.
        QCOMPARE(f->heading, QStringLiteral("起始日期:2026-03-01 终止日期:2026-03-31 单据状态:已审核"));
        // Only B1 meets the provider condition; C1's provider is 李记.
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT COUNT(*) FROM (") + PurchaseQuerySql(f->condition, {}) + QLatin1Char(')')), 1.0);
        QString bad;
        // A start date not in the expected form, with quotes in it, is refused and the field's
        // name reported through bad.
        QVERIFY(!BuildPurchaseFilter({{}, QStringLiteral("2026-3-1' OR '1'='1"), {}, {}, {}, {}}, &bad));
        QCOMPARE(bad, QStringLiteral("起始日期"));
        // A day that does not exist is refused as well.
        QVERIFY(!BuildPurchaseFilter({{}, {}, QStringLiteral("2026-02-30"), {}, {}, {}}, &bad));
        QCOMPARE(bad, QStringLiteral("终止日期"));
        // One message per refusal.
        QCOMPARE(rec->messages.size(), 2);
        // Profit: stock-in 80 − 5 × 10 = 30; return 2 × 8 − 10 = 6; empty columns count as 0.
        QCOMPARE(QueryNumber(DB, QStringLiteral("SELECT SUM(STOCK_GAIN_MONEY) FROM (") + PurchaseQuerySql({}, {}) + QLatin1Char(')')),
                 36.0);
    }
};

QTEST_MAIN(TestPurchaseQuery)
#include "tst_purchasequery.moc"
