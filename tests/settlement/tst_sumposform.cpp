// The settlement window: "日结" refused while the sales screen is open, and run from
// the window with the date, the question and the note; the credit correction and its
// refusal above the amount due.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "pos/CashCountFormUnit.h"
#include "pos/SellOweMoneyFormUnit.h"
#include "pos/TenderLogic.h"
#include "data/KVQuery.h"
#include "settlement/SalesReports.h"
#include "settlement/SettlementLogic.h"
#include "settlement/SalesQueryFormUnit.h"
#include "settlement/SellCostPriceFormUnit.h"
#include "settlement/SumPOSFormUnit.h"
#include "controls/KVNDBGridUnit.h"
#include "printing/PrevFormUnit.h"
#include "printing/SelectPrintTableFormUnit.h"

#include <QDate>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Inserts one ticket as a master row and one detail row, both dated 2026-12-12. A "客户退货" ticket
// fills the RETURN_-prefixed money columns and any other type fills the SELL_ ones. For example,
// "商品销售" gives SELL_TOTAL_MONEY 50, SELL_TOTAL_REAL_MONEY 50, SELL_TOTAL_OWE_MONEY 0, and one unit
// of G1 "苹果" at 50.
void addTicket(Database& db, const QString& id, const QString& type, const QString& status) {
    const QString g = type == QStringLiteral("客户退货") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
    // SELL_ID and SELL_RECORD_ID are both bound to :I, so a ticket's id and record id are the same
    // string, and the detail row below links to it through SELL_RECORD_ID.
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS,"
                              "%1TOTAL_MONEY,%1TOTAL_REAL_MONEY,%1TOTAL_OWE_MONEY) VALUES (:I,:I,:T,:D,:S,50,50,0)")
                   .arg(g),
               {{"I", id}, {"T", type}, {"D", QDate(2026, 12, 12)}, {"S", status}});
    // Every ticket's single line uses DETAIL_RECORD_ID '1'; lines are told apart only by their
    // SELL_RECORD_ID.
    db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,"
                              "ENDPRODUCT_NAME,%1NUMBER,%1MONEY,%1REAL_MONEY) VALUES ('1',:I,'G1','苹果',1,50,50)")
                   .arg(g),
               {{"I", id}});
}

// Returns the first column of the first row, or an invalid QVariant when the query yields no row,
// so the checks below compare one scalar each.
QVariant value(Database& db, const QString& sql) {
    Statement st = db.prepare(sql);
    return st.next() ? st.value(0) : QVariant();
}

// Shows a settlement window whose hooks are replaced so no prompt reaches the user. The
// SalesScreenOpen lambda captures this, so setting salesOpen on the Window changes what the form
// sees at its next check.
struct Window {
    TSumPOSForm* w = new TSumPOSForm;
    bool salesOpen = false;
    explicit Window(bool realNote = false) {
        // The head argument is ignored; the list always reads the working ticket table with
        // whatever tail the form supplies.
        w->FindDocuments = [](const QString& head, const QString& tail) {
            return std::optional<QString>(QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE  ") + tail);
            Q_UNUSED(head);
        };
        w->SalesScreenOpen = [this] { return salesOpen; };
        // The date matches the one addTicket writes, so the settlement finds the inserted tickets.
        w->AskDate = [] { return QStringLiteral("2026-12-12"); };
        // With realNote the note and cash-count hooks keep the form's own behaviour, so their
        // dialogs open and the test drives them through ScopedModalScript.
        if (!realNote) {
            w->AskNote = [] { return QStringLiteral("早班"); };
            w->AskCount = [](double) { return std::optional<double>(); };  // not counted
        }
        w->KVChild->show(90);
        // qFatal stops the run; a QVERIFY here would only leave the constructor and let the test
        // go on with a window that never appeared.
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~Window() { w->close(); }
};

}  // namespace

class TestSumPOSForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest calls init before every test function, so each test starts as user A1, named 张三, with
    // administrator rights; that name is what the settlement records as SUM_NAME.
    void init() {
        AppUserId = QStringLiteral("A1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
    }

    // One settled and one unsettled ticket are inserted, and the stock of G1 starts at 3, so the
    // effect of settling on stock can be counted.
    void settleFromTheWindow() {
        TestDatabase t;
        Database& db = t.db();
        addTicket(db, QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        addTicket(db, QStringLiteral("T2"), QStringLiteral("商品销售"), QStringLiteral("未结帐"));
        db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_NUMBER) "
                                  "VALUES ('G1','苹果',3)"));
        RecordMessages rec;
        Window win;
        // Before settling, the list shows both tickets whatever their status.
        QCOMPARE(win.w->QyMaster.recordCount(), 2);
        QVERIFY(win.w->button_check->isVisible());
        QCOMPARE(win.w->button_check->text(), QStringLiteral("日结"));
        QVERIFY(!win.w->button_add->isVisible());
        // A screenshot is written only when KV_SHOT_DIR is set; otherwise the test does not touch
        // the file system.
        const QString shot = qEnvironmentVariable("KV_SHOT_DIR");
        if (!shot.isEmpty()) win.w->grab().save(shot + QStringLiteral("/sumposform.png"));

        // The sales screen is open: refused, nothing changes.
        win.salesOpen = true;
        // While the sales screen reports open, settle shows exactly one message and leaves both
        // master rows in place.
        win.w->settle();
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY(rec->texts().first().contains(QStringLiteral("商品销售窗口正在使用")));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 2);

        // Closed: the question (answered no, then yes), then the settlement.
        win.salesOpen = false;
        rec->clear();
        // The recorder answers the confirmation question with no, so the settlement stops after
        // asking and both rows remain.
        rec->answers = {false};
        win.w->settle();
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 2);
        // The question counts the tickets: 1 settled and 0 on credit will be settled, and 1
        // unsettled will be deleted.
        QCOMPARE(rec->texts().first(), QStringLiteral("日结日期:2026年12月12日,已结帐的单据1张和赊帐的单据0张将日结,未结帐的单据1张将被删除,"
                                                    "是否开始日结 ?"));
        rec->clear();
        rec->answers = {true};
        win.w->settle();
        // With a yes answer, the final message carries the settlement number 2026000001, the same
        // number the later tests look up.
        QCOMPARE(rec->texts().last(), QStringLiteral("销售单据日结完成,日结编号:2026000001"));
        // Both master rows are gone: the settled one is taken by the settlement and the unsettled
        // one is deleted, and the window's list is refreshed to empty.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), 0);
        QCOMPARE(win.w->QyMaster.recordCount(), 0);
        // Stock goes from 3 to 2. Only the settled ticket's one unit of G1 is deducted; the
        // deleted unsettled ticket's line takes nothing.
        QCOMPARE(value(db, "SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE").toDouble(), 2.0);
        // NOTE comes from the AskNote stub ("早班") and SUM_NAME from AppUserName set in init.
        QCOMPARE(value(db, "SELECT NOTE || '/' || SUM_NAME FROM KV_SUM_POS_MASTER_TABLE").toString(),
                 QStringLiteral("早班/张三"));

        // Nothing left: the warning.
        rec->clear();
        // With no tickets left, the third run warns that none were found, even though a yes answer
        // is queued.
        rec->answers = {true};
        win.w->settle();
        QCOMPARE(rec->texts().last(), QStringLiteral("没有找到未日结的商品销售单"));
    }

    // The settlement's note window: the note typed and Enter closes it; the note is kept.
    void noteConfirmedByEnter() {
        // The note dialog is reached through a real button click, and the user is granted the two
        // named program rights before the window is built.
        TestDatabase t;
        addTicket(t.db(), QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品销售管理"), QStringLiteral("商品销售日结管理")));
        RecordMessages rec;
        rec->answers = {true};
        Window win(true);
        bool closedByEnter = false;
        // The script runs for each modal dialog opened while it is in scope; any dialog that is
        // not the note form is returned from untouched.
        ScopedModalScript note([&](QDialog& d) {
            if (!qobject_cast<TSumDayNoteForm*>(&d)) return;  // the list of goods not found follows
            QVERIFY(d.focusWidget());  // the note field, ready for typing
            kvtest::TypeText(d.focusWidget(), QStringLiteral("晚班"));
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            // The outcome is stored and checked after the click returns, because a QVERIFY inside
            // the lambda would only leave the lambda.
            closedByEnter = !d.isVisible() && d.result() == QDialog::Accepted;
        });
        // The click runs the whole settlement, including its modal dialogs, before returning.
        QTest::mouseClick(win.w->button_check, Qt::LeftButton);
        QVERIFY(closedByEnter);
        QCOMPARE(value(t.db(), "SELECT NOTE FROM KV_SUM_POS_MASTER_TABLE").toString(), QStringLiteral("晚班"));
    }

    // The settlement asks for the counted cash (the window shows what the tickets say and
    // the difference while it is typed), stores the count and the tenders' totals, and its
    // prints name each tender and the count. A ticket without tenders counts as cash.
    void cashCountedAndTendersPrinted() {
        // Two settled tickets of 50 each, so 100 is taken in all.
        TestDatabase t;
        Database& db = t.db();
        addTicket(db, QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        addTicket(db, QStringLiteral("T2"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        {
            // The tenders are written and committed before the window opens, so the settlement
            // reads them as stored rows.
            Transaction tx(db);
            // T1 pays 20 by 微信 and 40 in cash. T2 has no tenders and counts as cash. The expected
            // cash the test checks is 80.00.
            WriteTicketTenders(QStringLiteral("T1"),
                               {{QStringLiteral("02"), QStringLiteral("微信"), false, 20, QStringLiteral("131234567890123456")},
                                {QStringLiteral("01"), QStringLiteral("现金"), true, 40, QString()}},
                               10, AppUserName, QStringLiteral("2026-12-12"));
            tx.commit();
        }
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品销售管理"), QStringLiteral("商品销售日结管理")));
        RecordMessages rec;
        rec->answers = {true};
        Window win(true);
        QString expected, difference;
        ScopedModalScript dialogs([&](QDialog& d) {
            // The expected-cash figure is read from the count dialog's label whose text contains a
            // decimal point.
            if (auto* count = qobject_cast<TCashCountForm*>(&d)) {
                for (QLabel* l : count->findChildren<QLabel*>())
                    if (l->text().contains(QLatin1Char('.'))) expected = l->text();
                // Typing 78.5 against an expected 80.00 gives a difference of 78.50 − 80.00 =
                // −1.50, read while the dialog is still open.
                kvtest::TypeText(count->countedEdit(), "78.5");
                difference = count->differenceText();
                // F3 submits the count so the settlement goes on; the stored difference below
                // shows the count was kept.
                QTest::keyClick(count->countedEdit(), Qt::Key_F3);
            } else if (qobject_cast<TSumDayNoteForm*>(&d)) {
                // Enter on the note dialog's focused field accepts it, so the settlement is not
                // held up on the note.
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            }
        });
        QTest::mouseClick(win.w->button_check, Qt::LeftButton);
        // On failure, QVERIFY2 prints every recorded message followed by the label text that was
        // found.
        QVERIFY2(expected == QStringLiteral("80.00"), qPrintable(rec->texts().join('|') + expected));
        QCOMPARE(difference, QStringLiteral("-1.50"));
        // The closing message gives each tender's 收款, 退款 and 合计 lines, then the count line with
        // the expected, counted and difference amounts.
        QCOMPARE(rec->texts().last(), QStringLiteral("销售单据日结完成,日结编号:2026000001\n"
                                                     "现金: 收款 80.00  退款 0.00  合计 80.00\n"
                                                     "微信: 收款 20.00  退款 0.00  合计 20.00\n"
                                                     "现金清点: 应有现金 80.00  实点现金 78.50  差额 -1.50"));
        // The two tender rows are moved under the settlement number, and the working tender table
        // is left empty.
        QCOMPARE(value(db, "SELECT COUNT(*) FROM KV_POS_TENDER_TABLE WHERE SUM_RECORD_ID = '2026000001'").toInt(), 2);
        QCOMPARE(value(db, "SELECT COUNT(*) FROM KV_POS_SELL_TENDER_TABLE").toInt(), 0);
        QCOMPARE(value(db, "SELECT TOTAL_MONEY FROM KV_SUM_POS_TENDER_TABLE WHERE TENDER_ID = '02'").toDouble(), 20.0);
        // The count is stored under the settlement with COUNT_KIND '日结' and difference −1.5.
        QCOMPARE(value(db, "SELECT DIFFERENCE_MONEY FROM KV_CASH_COUNT_TABLE WHERE SUM_RECORD_ID = '2026000001' AND COUNT_KIND = '日结'")
                     .toDouble(),
                 -1.5);

        TKVQuery settlements;
        settlements.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE"));
        settlements.open();
        // The summary lines of the settlements print must contain each tender line built below.
        const QStringList lines = SettlementsPrint(settlements, false).report.summaryLines;
        // Builds the tender and count lines for the listed settlement numbers; the same two lines
        // must appear on both prints.
        const QStringList tenders = SettlementTenderReportLines({QStringLiteral("2026000001")});
        // Every amount of the page in one format, and 现金合计 the cash: 80 of the 100 taken.
        QCOMPARE(tenders, (QStringList{QStringLiteral("付款方式:  现金 ￥80.00  微信 ￥20.00"),
                                       QStringLiteral("现金清点:  应有现金 ￥80.00  实点现金 ￥78.50  差额 ￥-1.50")}));
        for (const QString& l : tenders) QVERIFY2(lines.contains(l), qPrintable(lines.join('|')));
        QCOMPARE(value(db, "SELECT SELL_TOTAL_CASH_MONEY FROM KV_SUM_POS_MASTER_TABLE").toDouble(), 80.0);
        // The first summary line gives the cash total as 80.00 rather than the 100 taken.
        QVERIFY2(lines.first().contains(QStringLiteral("现金合计 ￥80.00")), qPrintable(lines.first()));
        TKVQuery goods;
        goods.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = '2026000001'"));
        goods.open();
        // The goods print for the same settlement and date also carries the tender lines in its
        // header.
        const QStringList header = SettlementGoodsPrint(goods, QStringLiteral("2026-12-12"), QStringLiteral("2026000001")).report.headerLines;
        for (const QString& l : tenders) QVERIFY2(header.contains(l), qPrintable(header.join('|')));
    }

    // The two query windows open large enough for their lists, the ticket time whole.
    void queryWindowsOpenReadable_data() {
        // true tests the settled-tickets query window and false tests the settlements query
        // window.
        QTest::addColumn<bool>("tickets");  // the settled tickets, else the settlements
        QTest::newRow("settled tickets") << true;
        QTest::newRow("settlements") << false;
    }
    void queryWindowsOpenReadable() {
        QFETCH(bool, tickets);
        TestDatabase t;
        addTicket(t.db(), QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        t.db().execute(QStringLiteral("UPDATE KV_POS_SELL_MASTER_TABLE SET SELL_TIME = '10:30'"));
        // The settlement is run directly without the form, so the query windows have data to list.
        NoProgress p;
        QCOMPARE(int(RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("张三"), {}}, p).outcome),
                 int(SettlementOutcome::Settled));
        RecordMessages rec;
        // The cast gives both branches of the conditional a common type, so either form is handled
        // through TKVBillForm.
        TKVBillForm* w = tickets ? static_cast<TKVBillForm*>(new TPOSQueryForm) : new TSumPOSQueryForm;
        const QString table = tickets ? QStringLiteral("KV_POS_MASTER_TABLE") : QStringLiteral("KV_SUM_POS_MASTER_TABLE");
        // The table is captured by value, so each form lists its own table with the tail it
        // supplies.
        w->FindDocuments = [table](const QString&, const QString& tail) {
            return std::optional<QString>(QStringLiteral("SELECT * FROM ") + table + QStringLiteral("  ") + tail);
        };
        w->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The window must open at least 900 by 560, and on failure the message shows the actual
        // size.
        QVERIFY2(w->width() >= 900 && w->height() >= 560, qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
        if (tickets) {
            const int c = w->DBGrid1->columnOf(QStringLiteral("BILL_DATE_TIME"));
            QCOMPARE(w->DBGrid1->cellText(0, c), QStringLiteral("2026-12-12 10:30"));
            QVERIFY(!w->DBGrid1->isColumnHidden(c));
            // The time column must fit its text plus 8 pixels, so "2026-12-12 10:30" is shown
            // whole.
            QVERIFY(w->DBGrid1->columnWidth(c) >= w->DBGrid1->fontMetrics().horizontalAdvance(QStringLiteral("2026-12-12 10:30")) + 8);
        }
        w->close();
        delete w;
    }

    // What was settled shows in the two query windows, with its profits.
    void settledInQueryWindows() {
        // The sale and the return each have one line of 50. Sale cost 30 gives a gain of 50 − 30 =
        // 20; return cost 20 gives −(50 − 20) = −30.
        TestDatabase t;
        Database& db = t.db();
        addTicket(db, QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        addTicket(db, QStringLiteral("T2"), QStringLiteral("客户退货"), QStringLiteral("已结帐"));
        db.execute(QStringLiteral("UPDATE KV_POS_SELL_DETAIL_TABLE SET SELL_COST_PRICE = 30, RETURN_COST_PRICE = 20"));
        NoProgress p;
        QCOMPARE(int(RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("张三"), {}}, p).outcome),
                 int(SettlementOutcome::Settled));
        // Builds a FindDocuments hook that appends the form's tail to a fixed head.
        const auto all = [](const QString& head) {
            return [head](const QString&, const QString& tail) { return std::optional<QString>(head + tail); };
        };
        const QString shot = qEnvironmentVariable("KV_SHOT_DIR");
        {
            auto* w = new TPOSQueryForm;
            w->FindDocuments = all(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE  "));
            w->KVChild->show(90);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // Both settled tickets are listed, the sale first and the return second, as the two
            // gain checks expect.
            QCOMPARE(w->QyMaster.recordCount(), 2);
            w->QyMaster.first();
            QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), 20.0);
            w->QyMaster.next();
            QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("BILL_GAIN_MONEY")).asFloat(), -30.0);
            if (!shot.isEmpty()) w->grab().save(shot + QStringLiteral("/posqueryform.png"));
            // The list prints into the preview.
            w->FormRights = TFormRights::all();
            w->refreshButtons();
            w->button_print->click();
            TPrevForm* preview = nullptr;
            // The preview is found by scanning the top-level widgets; if several match, the last
            // one wins.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* p = qobject_cast<TPrevForm*>(top)) preview = p;
            QVERIFY(preview);
            if (!shot.isEmpty()) preview->grab().save(shot + QStringLiteral("/posquery-preview.png"));
            preview->close();
            w->close();
        }
        {
            auto* w = new TSumPOSQueryForm;
            w->FindDocuments = all(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE  "));
            w->KVChild->show(90);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            // The single settlement row holds the sale gain of 20 and the return gain of −30 side
            // by side.
            QCOMPARE(w->QyMaster.recordCount(), 1);
            QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("SELL_SUM_GAIN_MONEY")).asFloat(), 20.0);
            QCOMPARE(w->QyMaster.fieldByName(QStringLiteral("RETURN_SUM_GAIN_MONEY")).asFloat(), -30.0);
            w->PageControl1->setCurrentWidget(w->SheetDetail);
            // Both tickets sell G1, so the settlement's detail page has one goods line.
            QCOMPARE(w->QyDetail.recordCount(), 1);
            if (!shot.isEmpty()) w->grab().save(shot + QStringLiteral("/sumposqueryform.png"));
            w->close();
        }
    }

    // The lists show their columns in the described order, the rows in their colours;
    // a line's cost price is corrected in its ticket's own group, only with the money
    // right; printing offers the list or the ticket templates with their export.
    void costPriceColumnsColoursAndPrint() {
        // Four tickets with differing status and type give the list four rows to colour and the
        // print footer four amounts to sum.
        TestDatabase t;
        Database& db = t.db();
        addTicket(db, QStringLiteral("T1"), QStringLiteral("商品销售"), QStringLiteral("未结帐"));
        addTicket(db, QStringLiteral("T2"), QStringLiteral("客户退货"), QStringLiteral("已结帐"));
        addTicket(db, QStringLiteral("T3"), QStringLiteral("商品销售"), QStringLiteral("赊帐"));
        addTicket(db, QStringLiteral("T4"), QStringLiteral("商品销售"), QStringLiteral("已结帐"));
        // Every line gets sell cost 7 and return cost 8, so which column a ticket uses can be seen
        // from the value shown.
        db.execute(QStringLiteral("UPDATE KV_POS_SELL_DETAIL_TABLE SET SELL_COST_PRICE = 7, RETURN_COST_PRICE = 8"));
        RecordMessages rec;
        Window win;
        TSumPOSForm& w = *win.w;
        // Returns the column's visual position in the header, so the checks follow the displayed
        // order rather than the model order.
        const auto place = [](TKVNDBGrid* g, const char* name) {
            return g->horizontalHeader()->visualIndex(g->columnOf(QString::fromLatin1(name)));
        };
        QCOMPARE(place(w.DBGrid1, "STATUS"), 0);
        QCOMPARE(place(w.DBGrid1, "SELL_COST_MONEY"), 4);
        QCOMPARE(place(w.DBGrid1, "RETURN_TOTAL_OWE_MONEY"), 15);
        QCOMPARE(place(w.DBGrid1, "BILL_DATE_TIME"), 27);

        QStringList colours;
        for (int row = 0; row < 4; ++row) {
            QStyleOptionViewItem o;
            o.index = w.DBGrid1->model()->index(row, 0);
            // The cell-attribute hook is called directly for each row's first cell; its background
            // brush colour is collected, or "-" when it sets none.
            w.DBGrid1->OnApplyCellAttr(*w.DBGrid1, w.QyMaster.fieldByName(QStringLiteral("STATUS")), o);
            colours << (o.backgroundBrush.style() == Qt::NoBrush ? QStringLiteral("-") : o.backgroundBrush.color().name());
        }
        QCOMPARE(colours, QStringList({"#c4fab1", "#f9cbc8", "#f8c7fc", "-"}));

        // The return ticket: its line's return cost price changes.
        QVERIFY(w.QyMaster.locate({QStringLiteral("SELL_RECORD_ID")}, {QStringLiteral("T2")}));
        // Ctrl+B opens the detail page of the located ticket, T2.
        QTest::keyClick(&w, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(w.onDetailPage());
        QCOMPARE(w.QyDetail.recordCount(), 1);
        QCOMPARE(place(w.DBGrid2, "ENDPRODUCT_NUMBER"), 3);
        // The return line shows its return cost price, 8, not the sell cost price, 7.
        QCOMPARE(w.QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_COST_PRICE")).asFloat(), 8.0);
        QString offered;
        w.AskCostPrice = [&offered](const QString& price) {
            offered = price;
            return std::optional<QString>(QStringLiteral("6.35"));
        };
        // Without the currency right, the button shows one refusal and never calls AskCostPrice,
        // so offered stays empty.
        w.FormRights.value[riCurrency] = false;
        w.findChild<QPushButton*>(QStringLiteral("CostPriceButton"))->click();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("您没有金额权限，不能修改商品成本价格")});
        QVERIFY(offered.isEmpty());
        w.FormRights = TFormRights::all();
        w.refreshButtons();
        w.findChild<QPushButton*>(QStringLiteral("CostPriceButton"))->click();
        // The current price 8 is offered as "8", and the stubbed answer sets it to 6.35.
        QCOMPARE(offered, QStringLiteral("8"));
        // Because T2 is a return, only RETURN_COST_PRICE changes, to 6.35; SELL_COST_PRICE stays
        // 7.0.
        QCOMPARE(value(db, "SELECT RETURN_COST_PRICE || '/' || SELL_COST_PRICE FROM KV_POS_SELL_DETAIL_TABLE "
                           "WHERE SELL_RECORD_ID = 'T2'").toString(),
                 QStringLiteral("6.35/7.0"));
        QCOMPARE(w.QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_COST_PRICE")).asFloat(), 6.35);
        if (const QString shot = qEnvironmentVariable("KV_SHOT_DIR"); !shot.isEmpty())
            w.grab().save(shot + QStringLiteral("/sumposform-ticket.png"));

        // Printing: the ticket page's template pair, then the list's template with its export.
        QStringList seen;
        // The hook receives the template dialog instead of showing it. It records the title,
        // PrintIndex, MasterBinding, ExcelEnabled, and each footer export field that has a name.
        w.PrintWindow = [&seen](TSelectPrintTableForm& f) {
            seen << f.windowTitle() << f.PrintIndex << f.MasterBinding << QString::number(f.ExcelEnabled);
            for (const TExcelFieldName& e : f.Excel.Footer)
                if (!e.Name.isEmpty()) seen << e.Caption + QLatin1Char('=') + e.Name;
        };
        const auto key = [&w](Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
            // Sends the key to the focused widget, or to the form when nothing has focus.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &w, k, m);
        };
        // F11 on the ticket page, then Ctrl+A, then F11 again; the recorded order shows the ticket
        // template first and the list template second.
        key(Qt::Key_F11);
        key(Qt::Key_A, Qt::ControlModifier);
        key(Qt::Key_F11);
        QCOMPARE(seen.mid(0, 4), QStringList({"设置商品销售单据(单表报表模版)", "2SumPOSForm", "M,SumPOSForm.QyMaster", "0"}));
        QCOMPARE(seen.mid(4, 4), QStringList({"设置商品销售单据列表(单表报表模版)", "1SumPOSForm", "", "1"}));
        // The footer sums the list: three sale tickets of 50 give 150, including the unsettled and
        // credit ones, and the one return gives 50.
        QVERIFY2(seen.contains(QStringLiteral("销售金额=150")), qPrintable(seen.join(QLatin1Char(' '))));
        QVERIFY(seen.contains(QStringLiteral("退货金额=50")));
        // No footer field carries 会员积分.
        QVERIFY(!seen.join(QLatin1Char(' ')).contains(QStringLiteral("会员积分=")));

        // The dialog itself: Esc keeps what the field shows, as "保存" does.
        TSellCostPriceForm dialog(QStringLiteral("3.5"));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.PriceEdit->setText(QStringLiteral("4.25"));
        QTest::keyClick(dialog.PriceEdit, Qt::Key_Escape);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.price(), QStringLiteral("4.25"));
        const QString shot = qEnvironmentVariable("KV_SHOT_DIR");
        if (!shot.isEmpty()) {
            w.grab().save(shot + QStringLiteral("/sumposform-list.png"));
            dialog.grab().save(shot + QStringLiteral("/sellcostpriceform.png"));
        }
    }

    // Each row gives the table, the ticket type, the credit to set, the status expected after
    // setting it, and the prefix of the owe column the ticket uses.
    void credit_data() {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("credit");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("ownColumn");
        QTest::newRow("working sale on credit") << "KV_POS_SELL_MASTER_TABLE" << "商品销售" << "20" << "赊帐" << "SELL_";
        QTest::newRow("working return repaid") << "KV_POS_SELL_MASTER_TABLE" << "客户退货" << "0" << "已结帐" << "RETURN_";
        QTest::newRow("kept sale repaid") << "KV_POS_MASTER_TABLE" << "商品销售" << "0" << "已结帐" << "SELL_";
        QTest::newRow("kept return on credit") << "KV_POS_MASTER_TABLE" << "客户退货" << "5.5" << "赊帐" << "RETURN_";
    }
    void credit() {
        QFETCH(QString, table);
        QFETCH(QString, type);
        QFETCH(QString, credit);
        QFETCH(QString, status);
        QFETCH(QString, ownColumn);
        TestDatabase t;
        Database& db = t.db();
        // Each row starts on credit with 9 in both owe columns, so a change in the wrong column
        // would show.
        db.execute(QStringLiteral("INSERT INTO %1 (SELL_ID,SELL_RECORD_ID,SELL_TYPE,STATUS,SELL_TOTAL_OWE_MONEY,"
                                  "RETURN_TOTAL_OWE_MONEY) VALUES ('T','T',:T,'赊帐',9,9)")
                       .arg(table),
                   {{"T", type}});
        // A credit of 20 or 5.5 leaves the status 赊帐 and a credit of 0 gives 已结帐; the apostrophe
        // in the client name checks that it is stored intact.
        QVERIFY(SetTicketCredit(table, QStringLiteral("T"), credit, QStringLiteral("O'Hara 李"), QStringLiteral("还款")));
        QCOMPARE(value(db, QStringLiteral("SELECT STATUS FROM %1").arg(table)).toString(), status);
        QCOMPARE(value(db, QStringLiteral("SELECT %1TOTAL_OWE_MONEY FROM %2").arg(ownColumn, table)).toDouble(),
                 credit.toDouble());
        const QString other = ownColumn == QStringLiteral("SELL_") ? QStringLiteral("RETURN_") : QStringLiteral("SELL_");
        // The other type's owe column keeps its 9.
        QCOMPARE(value(db, QStringLiteral("SELECT %1TOTAL_OWE_MONEY FROM %2").arg(other, table)).toDouble(), 9.0);
        QCOMPARE(value(db, QStringLiteral("SELECT CLIENT_NAME FROM %1").arg(table)).toString(), QStringLiteral("O'Hara 李"));
        // A table that is not one of the ticket tables is refused with false.
        QVERIFY(!SetTicketCredit(QStringLiteral("SYS_USER_TABLE"), QStringLiteral("T"), credit, {}, {}));
    }

    void creditNotAboveDue() {
        // A credit equal to the amount due, or zero, is accepted; 50.01 against 50 returns the
        // refusal text.
        QVERIFY(OweMoneyRefusal(QStringLiteral("50"), QStringLiteral("50")).isEmpty());
        QVERIFY(OweMoneyRefusal(QStringLiteral("50"), QStringLiteral("0")).isEmpty());
        QCOMPARE(OweMoneyRefusal(QStringLiteral("50"), QStringLiteral("50.01")),
                 QStringLiteral("须付金额：50\n赊帐金额：50.01\n赊帐金额不能大于需付金额"));
        RecordMessages rec;
        // Due 50 with 60 typed: clicking the first push button found leaves the result at 0 and
        // records exactly one message.
        TSellOweMoneyForm dialog(QStringLiteral("50"), QStringLiteral("0"), {}, {});
        dialog.CreditEdit->setText(QStringLiteral("60"));
        dialog.findChild<QPushButton*>()->click();
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(rec->texts().size(), 1);
        const QString shot = qEnvironmentVariable("KV_SHOT_DIR");
        if (!shot.isEmpty()) dialog.grab().save(shot + QStringLiteral("/sellowemoneyform.png"));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is defined in this file.
QTEST_MAIN(TestSumPOSForm)
#include "tst_sumposform.moc"
