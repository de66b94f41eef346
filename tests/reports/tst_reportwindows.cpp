// The report windows as a user runs them: the selection window's refusals, the sales
// goods report over a settled day with its print and export, and the payment report
// paged to its "[B]" page, which follows the provider under the cursor.
#include "PdfText.h"
#include "ProcessMemory.h"
#include "TestDatabase.h"
#include "XlsxSheet.h"
#include "YearShop.h"
#include "controls/KVComboEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/KVChildUnit.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrevFormUnit.h"
#include "reports/ReportFormsUnit.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Drives the report windows through QtTest. Helpers write rights, money rows and a settled ticket,
// select builds the script the modal runner plays on the selection dialog, and openReport opens a
// TSumReportForm with that script in force and waits until it has run. The tests then press keys
// and buttons and read the query, the grid footers, the preview's items and the written xlsx and
// PDF files. init signs in user U1, whose rights grantReports writes; cleanup closes leftover
// previews so lastPreview sees only the current test's preview.
const QString DB = QString::fromUtf8(kDatabaseName);
void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }

// Gives user U1, the one init signs in, one rights row per program of the 数据统计报表 group, with every
// right 是 except VERIFY_RIGHT.
void grantReports() {
    exec(QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,"
                        "VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1',C.COMPOSE_ID,P.PROGRAM_ID,'是','是','是','是','是','否','是' FROM "
                        "SYS_COMPOSE_TABLE C, SYS_PROGRAM_TABLE P WHERE P.COMPOSE_ID = C.COMPOSE_ID AND C.COMPOSE_NAME = '数据统计报表'"));
}

// Every row is dated 2026-12-01, inside each range the tests select, and is verified and tied to
// bill 'B'.
void money(const QString& id, const QString& provider, const QString& name, double pay, double ret) {
    exec(QStringLiteral("INSERT INTO KV_STOCK_MONEY_TABLE(MONEY_RECORD_ID,BILL_RECORD_ID,MONEY_TYPE,STATUS,MONEY_DATE,PROVIDER_ID,"
                        "PROVIDER_NAME,PAY_MONEY,RETURN_MONEY,MONEY_ID) VALUES(%1,'B','付款单','已审核',%2,%3,%4,%5,%6,%1)")
             .arg(Quoted(id), DateLiteral(QDate(2026, 12, 1)), Quoted(provider), Quoted(name), QString::number(pay), QString::number(ret)));
}

// A settled day: one ticket of two lines.
void settledDay() {
    // The ticket is 已日结. L1 sells 1 at 10 less 1 (actual 9, cost 6) and L2 sells 3 at 2 (actual 6,
    // cost 3), so the day totals 4 units, 16 sold, 15 actual, 9 cost and 6 profit.
    exec(QStringLiteral("INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,STATUS) VALUES('T1','T1','销售',%1,'已日结')")
             .arg(DateLiteral(QDate(2026, 12, 1))));
    exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,"
                        "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE) VALUES('L1','T1','G1','可乐','瓶',6,1,10,10,1,9,0,0,0,0,0),"
                        "('L2','T1','G2','饼干','包',1,3,2,6,0,6,0,0,0,0,0)"));
}

// Fills the selection window with a range and a sort, then presses "确定".
std::function<void(QDialog&)> select(const QString& from, const QString& to, int sort, QStringList* seen = nullptr) {
    // Captures by value, so the script keeps its own copies of the dates and sort; seen, when
    // given, gathers the title of every dialog the runner meets.
    return [=](QDialog& d) {
        if (seen) *seen << d.windowTitle();
        auto* s = qobject_cast<TSumReportSelectForm*>(&d);
        // Dialogs other than the selection window are left untouched.
        if (!s) return;
        s->EditFromDate->setText(from);
        s->EditToDate->setText(to);
        // The sort radio buttons are addressed by their id in sortGroup.
        s->sortGroup->button(sort)->setChecked(true);
        s->ButtonOK->click();
        // When the checks refuse the selection, the dialog is rejected so the modal run ends
        // instead of waiting for input.
        if (s->result() != QDialog::Accepted) s->reject();
    };
}

// Returns the visible TPrevForm that comes last among the top-level widgets, or null when none is
// shown.
TPrevForm* lastPreview() {
    TPrevForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) found = p;
    return found;
}

// The cell texts of the report's totals row: the row of the caption "合计:".
QStringList totalsRow(TPrevForm* p) {
    // Finds the first item captioned 合计: on any page and gathers the texts on that page whose
    // vertical centre lies within half a unit of it, the same printed line. The result is empty
    // when no page has the caption.
    for (const auto& page : p->report().pages)
        for (const auto& it : page.items)
            if (it.text == QStringLiteral("合计:")) {
                QStringList row;
                for (const auto& other : page.items)
                    if (other.kind == TReportItem::Text && qAbs(other.rect.center().y() - it.rect.center().y()) < 0.5) row << other.text;
                return row;
            }
    return {};
}

QStringList pageTexts(TPrevForm* p) {
    QStringList texts;
    for (const auto& page : p->report().pages)
        for (const auto& it : page.items) texts << it.text;
    return texts;
}

// A key pressed where a person's key goes: the focused control of the window.
void press(QWidget* window, int key) {
    // Keys go to the focused control when it lies inside window and to the window otherwise, so
    // shortcuts reach it as from a person's keyboard.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused && window->isAncestorOf(focused) ? focused : window, Qt::Key(key));
}

TSumReportForm* openReport(ReportKind kind, const std::function<void(QDialog&)>& script) {
    // The script stays installed for this scope, while the form opens its selection dialog.
    ScopedModalScript s(script);
    auto* w = new TSumReportForm(kind);
    w->KVChild->show(90);
    // qFatal ends the whole test run when the window is never exposed.
    if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    // Waits up to 100 × 20 ms = 2 s for the script to run once; the form is returned either way.
    for (int i = 0; i < 100 && s.runs() == 0; ++i) QTest::qWait(20);
    return w;
}
}  // namespace

class TestReportWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // These are the app globals the report windows read: user U1 without admin rights, and today
    // 2026-12-02.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = false;
        AppStoreName = QStringLiteral("丰和超市");
        AppToday = QStringLiteral("2026-12-02");
    }
    void cleanup() {
        // Previews left open are closed and the deferred deletes flushed, so lastPreview in the
        // next test sees only its own preview.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(w)) p->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A refusal leaves the selection window open; equal dates run.
    void selectionRefusals() {
        TestDatabase t;
        grantReports();
        RecordMessages rec;
        TSumReportSelectForm s(ReportKind::PayReturn);
        s.EditFromDate->setText(QStringLiteral("2026-12-03"));
        s.EditToDate->setText(QStringLiteral("2026-12-01"));
        // 3 December to 1 December is refused with a single message, and the dialog is not
        // accepted.
        s.ButtonOK->click();
        QCOMPARE(rec->texts(), QStringList{"起始日期必须小于终止日期"});
        QVERIFY(s.result() != QDialog::Accepted);
        // "统计指定厂商" closed: all providers, the status scope only.
        s.EditFromDate->setText(QStringLiteral("2026-12-01"));
        s.providerGroup->button(1)->setChecked(true);
        // A provider finder that returns false stands for a closed search: the report covers all
        // providers under the status scope.
        s.FindProvider = [](QString&, QString&) { return false; };
        s.ButtonOK->click();
        QCOMPARE(s.result(), int(QDialog::Accepted));
        QCOMPARE(s.Scope.caption, QStringLiteral("单据状态：已审核"));
        // "统计指定厂商区域" closed: the window stays open.
        s.setResult(0);
        s.providerGroup->button(2)->setChecked(true);
        s.FindRegion = [](QString&, QString&) { return false; };
        s.ButtonOK->click();
        QVERIFY(s.result() != QDialog::Accepted);
        // Enter in a date field asks the calendar and moves on only with a day.
        s.show();
        s.activateWindow();
        QString answer;
        // The picker first returns an empty answer, so Enter leaves focus in the from field.
        s.PickDate = [&answer](const QString&) { return answer; };
        s.EditFromDate->setFocus();
        QTest::keyClick(s.EditFromDate, Qt::Key_Return);
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.EditFromDate));
        // A slash date from the picker is written with dashes, and focus moves to the to field.
        answer = QStringLiteral("2026/11/30");
        QTest::keyClick(s.EditFromDate, Qt::Key_Return);
        QCOMPARE(s.EditFromDate->text(), QStringLiteral("2026-11-30"));
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.EditToDate));
        // The to field's button asks the same picker, which still returns a day, so focus moves on
        // to ButtonOK.
        s.EditToDate->OnButtonClick();
        QCOMPARE(s.focusWidget(), static_cast<QWidget*>(s.ButtonOK));
        s.grab().save(QStringLiteral("/tmp/kvrep-select.png"));
        s.hide();
        // The employee finder needs a name.
        TFindEmlpoyeeForm f;
        f.okButton->click();
        QCOMPARE(rec->texts().last(), QStringLiteral("必须输入员工名称"));
    }

    // "打印F11" on a report with no rows says there is nothing to print, and shows no preview.
    void printOfAnEmptyReport_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("payments") << int(ReportKind::PayReturn);
        QTest::newRow("payables") << int(ReportKind::PlanReturn);
        QTest::newRow("purchased goods") << int(ReportKind::StockEndproduct);
        QTest::newRow("sold goods") << int(ReportKind::SellEndproduct);
    }
    void printOfAnEmptyReport() {
        QFETCH(int, kind);
        TestDatabase t;
        grantReports();
        RecordMessages rec;
        // No rows were written, so the one-day report is empty for every kind.
        TSumReportForm* w = openReport(ReportKind(kind), select("2026-12-01", "2026-12-01", 0));
        QTRY_VERIFY(w->Query.active());
        QCOMPARE(w->Query.recordCount(), 0);
        // F11 reaches the focused control through press, as a person's key would.
        press(w, Qt::Key_F11);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有数据，不能打印")});
        QVERIFY(!lastPreview());
        w->close();
    }

    // A closed report and its closed preview give their memory back: the process holds
    // about what it held before they opened.
    void memoryGivenBackAfterClose() {
        TestDatabase t;
        grantReports();
        // 30000 goods and 3000 tickets on one day make the report large enough to measure.
        kvtest::YearShopSize size;
        size.goods = 30000;
        size.categories = 100;
        size.days = 1;
        size.ticketsPerDay = 3000;
        size.first = QDate(2026, 12, 1);
        kvtest::FillYearShop(t.db(), size);
        // A day of two lines before it: the warm-up that loads what stays for good (fonts,
        // statements, the preview's code).
        exec(QStringLiteral("INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                            "SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,"
                            "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,SELL_DATE) VALUES('L1','W1','G1','可乐','瓶',6,1,10,10,1,9,"
                            "0,0,0,0,0,%1),('L2','W1','G2','饼干','包',1,3,2,6,0,6,0,0,0,0,0,%1)")
                 .arg(DateLiteral(QDate(2026, 11, 30))));
        RecordMessages rec;
        // Opens one day's sales report with sort 7 and previews it with F11, repainting the
        // preview so its page is drawn. The resident size is then read as the peak. Both windows
        // are closed, and five rounds of deferred deletes and events free them before the next
        // reading.
        const auto openAndClose = [&](const char* day, double* peak) {
            TSumReportForm* w = openReport(ReportKind::SellEndproduct, select(QString::fromLatin1(day), QString::fromLatin1(day), 7));
            QTRY_VERIFY(w->Query.active());
            press(w, Qt::Key_F11);
            TPrevForm* p = lastPreview();
            QVERIFY(p);
            p->repaint();
            *peak = kvtest::ResidentMb();
            p->close();
            w->close();
            for (int i = 0; i < 5; ++i) {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                QCoreApplication::processEvents();
            }
        };
        double warm = 0, peak = 0;
        openAndClose("2026-11-30", &warm);
        // before is read after the warm-up, so what the warm-up loaded for good is not counted.
        const double before = kvtest::ResidentMb();
        openAndClose("2026-12-01", &peak);
        const double after = kvtest::ResidentMb();
        qInfo("resident: %.0f MB before, %.0f MB with a report of %d goods and its preview, %.0f MB after", before, peak, size.goods,
              after);
        // The report must add more than 10 MB, or a retained share could not be told apart.
        QVERIFY2(peak - before > 10, "the report held too little to tell");
        // At most a quarter of the growth may remain: with 80 MB gained, after may exceed before
        // by under 20 MB.
        QVERIFY2(after - before < 0.25 * (peak - before),
                 qPrintable(QStringLiteral("%1 MB of %2 MB kept").arg(after - before, 0, 'f', 0).arg(peak - before, 0, 'f', 0)));
        QCOMPARE(rec->texts(), QStringList());
    }

    void salesReportOverSettledDay() {
        TestDatabase t;
        grantReports();
        settledDay();
        RecordMessages rec;
        QStringList seen;
        TSumReportForm* w = openReport(ReportKind::SellEndproduct, select("2026-12-01", "2026-12-01", 7, &seen));
        // The selection window is the only dialog the script met.
        QCOMPARE(seen, QStringList{"统计报表选择窗口"});
        QTRY_VERIFY(w->Query.active());
        QCOMPARE(w->Query.recordCount(), 2);
        // The current row earns 3 whichever goods it is: 9 − 6 for 可乐, 6 − 3 for 饼干.
        QCOMPARE(w->Query.fieldByName("SELL_GAIN_MONEY").asFloat(), 3.0);
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("统计范围：2026年12月01日 --- 2026年12月01日"));
        // The find button stays hidden on this report.
        QVERIFY(!w->button_find->isVisible());
        w->grab().save(QStringLiteral("/tmp/kvrep-sales.png"));
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        const QStringList texts = pageTexts(p);
        QVERIFY2(texts.contains(QStringLiteral("商品销售数据统计报表")) && texts.contains(QStringLiteral("可乐")) &&
                     texts.contains(QStringLiteral("合计:")),
                 qPrintable(texts.join('|')));
        // The totals row: quantities as quantities (1 + 3 sold, none returned), money as money.
        const QStringList totals = totalsRow(p);
        // 4 is 1 + 3 units, 0 the returned ones and ￥15 the actual 9 + 6; the absence of ￥4 shows
        // the quantity total is not formatted as money.
        QVERIFY2(totals.contains(QStringLiteral("4")) && totals.contains(QStringLiteral("0")) &&
                     totals.contains(QStringLiteral("￥15")) && !totals.contains(QStringLiteral("￥4")),
                 qPrintable(totals.join('|')));
        QVERIFY(p->excelButton->isVisibleTo(p));
        // The preview hands the export 15 columns.
        QCOMPARE(p->Excel.Fields.size(), size_t(15));
        p->grab().save(QStringLiteral("/tmp/kvrep-sales-print.png"));
        // The export written and read back through the engine's own writer.
        TKVExcel x;
        x.DataSet = &w->Query;
        x.ReportName = p->Excel.ReportName;
        x.ID = p->Excel.Serial;  // as the preview's export writes it
        const QString file = QDir::temp().filePath(QStringLiteral("kvrep-sales.xlsx"));
        QCOMPARE(x.WriteWorkbook(file, p->Excel.Fields, p->Excel.Titles, p->Excel.Footer), QString());
        QVERIFY(QFileInfo(file).size() > 0);
        w->close();
        // Read back: the title, the goods and the totals under the money columns.
        if (QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty())
            QSKIP("unzip is not installed: the written workbook cannot be read back");
        QByteArray xml;
        for (const char* part : {"xl/sharedStrings.xml", "xl/worksheets/sheet1.xml"}) {
            QProcess unzip;
            // unzip -p prints one archive member to standard output; the shared strings and the
            // first sheet are gathered into one text.
            unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, QString::fromLatin1(part)});
            QVERIFY(unzip.waitForFinished(10000));
            xml += unzip.readAllStandardOutput();
        }
        // 16 is 10 + 6 sold, 15 the actual, 9 the cost 6 + 3 and 6 the profit 3 + 3, each stored
        // as a number value.
        const QString text = QString::fromUtf8(xml);
        // Sales, actual, cost, profit: numbers the sheet sums, shown in the currency format.
        for (const char* expected : {"商品销售数据统计报表", "可乐", "饼干", "合计:", "<v>16</v>", "<v>15</v>", "<v>9</v>", "<v>6</v>"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        // The quantity total under 销售数量 is the number 4 in the general format.
        const auto cells = kvtest::ReadXlsxSheet(file);
        QString heading;
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it->value == QStringLiteral("销售数量")) heading = it.key();
        QVERIFY(!heading.isEmpty());
        // The column letters are the cell reference up to its first digit; C3 gives C.
        const QString column = heading.left(heading.indexOf(QRegularExpression(QStringLiteral("\\d"))));
        QString total;
        // Any other cell of that column holding 4 is the total; the last one found is kept.
        for (auto it = cells.begin(); it != cells.end(); ++it)
            if (it.key().startsWith(column) && it.key() != heading && it->value == QStringLiteral("4")) total = it.key();
        QVERIFY2(!total.isEmpty(), "no quantity total 4 under 销售数量");
        QVERIFY2(!cells.value(total).format.contains(QStringLiteral("￥")), qPrintable(cells.value(total).format));
    }

    // The purchase goods print: a long goods name on two lines at 8 points, a short one
    // at 9; the money totals with the currency sign; the page count in the footer.
    void purchasePrint() {
        TestDatabase t;
        grantReports();
        // Printed as its first 19 characters and the rest on a second line.
        const QString longName = QStringLiteral("特级长白山野生黑木耳礼盒装五百克加赠品二");  // 40 bytes
        const QString edgeName = QStringLiteral("特级长白山野生黑木耳礼盒装五百克加赠品");  // 38 bytes
        exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,PROVIDER_ID,PROVIDER_NAME,STATUS) "
                            "VALUES('B1','B1','商品采购入库单',%1,'P1','甲厂','已审核')")
                 .arg(DateLiteral(QDate(2026, 12, 1))));
        // Totals are 1234.5 + 10 + 0 = 1244.5 bought and 2 returned, shown below as ￥1,244.50 and
        // ￥2.00.
        exec(QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                            "STOCK_NUMBER,STOCK_DETAIL_MONEY,RETURN_NUMBER,RETURN_DETAIL_MONEY) VALUES(1,'B1','G1',%1,'盒',2,1234.5,0,0),"
                            "(2,'B1','G2','木耳','包',3,10,1,2),(3,'B1','G3',%2,'盒',1,0,0,0)")
                 .arg(Quoted(longName), Quoted(edgeName)));
        RecordMessages rec;
        // This script leaves the sort at the window's default.
        TSumReportForm* w = openReport(ReportKind::StockEndproduct, [](QDialog& d) {
            auto* s = qobject_cast<TSumReportSelectForm*>(&d);
            if (!s) return;
            s->EditFromDate->setText("2026-12-01");
            s->EditToDate->setText("2026-12-01");
            s->ButtonOK->click();
        });
        QTRY_VERIFY(w->Query.active());
        QCOMPARE(w->Query.recordCount(), 3);
        w->grab().save(QStringLiteral("/tmp/kvrep-purchase.png"));
        {
            // The totals row sits under the rows and clear of the horizontal scroll bar.
            TKVNDBGrid* g = w->DBGrid1;
            QScrollBar* bar = g->horizontalScrollBar();
            QVERIFY(bar->isVisible());
            const QRect barRect(bar->mapTo(g, QPoint(0, 0)), bar->size());
            const QWidget* footer = nullptr;
            // The footer is the visible direct child whose top lies one pixel below the grid's
            // viewport.
            for (QWidget* c : g->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
                if (c->isVisible() && c->y() == g->viewport()->geometry().bottom() + 1) footer = c;
            QVERIFY(footer);
            // It must not overlap the horizontal scroll bar and must end inside the grid.
            QVERIFY(!footer->geometry().intersects(barRect));
            QVERIFY(footer->geometry().bottom() < g->height());
        }
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QMap<QString, double> sizes;
        // Maps each text on the first page to its point size; a repeated text keeps the size of
        // its last item.
        for (const auto& it : p->report().pages.front().items) sizes[it.text] = it.pointSize;
        // 木耳 prints at 9 points; both parts of the long name and the whole 38-byte name print at
        // 8.
        QCOMPARE(sizes.value(QStringLiteral("木耳")), 9.0);
        QCOMPARE(sizes.value(longName.left(19)), 8.0);
        QCOMPARE(sizes.value(longName.mid(19)), 8.0);
        QCOMPARE(sizes.value(edgeName), 8.0);
        // The page count 共1页  第1页 shows a single page.
        QVERIFY2(sizes.contains(QStringLiteral("￥1,244.50")) && sizes.contains(QStringLiteral("￥2.00")) &&
                     sizes.contains(QStringLiteral("金额合计：")) && sizes.contains(QStringLiteral("共1页  第1页")),
                 qPrintable(QStringList(sizes.keys()).join('|')));
        p->grab().save(QStringLiteral("/tmp/kvrep-purchase-print.png"));
        w->close();
    }

    // The worked example in the window, then the "[B]" page follows the cursor.
    void paymentReportPages() {
        TestDatabase t;
        grantReports();
        money("M1", "P1", "甲厂", 100, 0);
        money("M2", "P1", "甲厂", 30, 0);
        money("M3", "P1", "甲厂", 0, 20);
        money("X4", "P2", "乙厂", 5, 0);  // paid directly
        RecordMessages rec;
        TSumReportForm* w = openReport(ReportKind::PayReturn, select("2026-12-01", "2026-12-02", 2));
        QTRY_VERIFY(w->Query.active());
        // The current row is P1's: 100 + 30 paid, 20 received, 110 net; P2 pays only 5.
        QCOMPARE(w->Query.fieldByName("SUM_PAY_MONEY_STOCK").asFloat(), 130.0);
        QCOMPARE(w->Query.fieldByName("SUM_RETURN_MONEY_STOCK").asFloat(), 20.0);
        QCOMPARE(w->Query.fieldByName("SUM_PAY_RETURN_MONEY_STOC").asFloat(), 110.0);
        QVERIFY(w->LabelHeading->text().startsWith(QStringLiteral("统计范围：单据状态：已审核  2026年12月01日")));
        // Ctrl+B opens page [B] for the provider under the cursor, with analysis disabled there.
        QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(w->pages->currentWidget(), w->detailPage);
        QVERIFY(!w->button_analyze->isEnabled());
        QCOMPARE(w->QyMoney.recordCount(), 3);
        QVERIFY(w->detailHeading->text().startsWith(QStringLiteral("厂商名称：甲厂   ")));
        QCOMPARE(w->providerLine->text(), QStringLiteral("厂商编号：P1    厂商名称：甲厂    付款金额：￥130.00    收款金额：￥20.00"));
        // The MONEY_ID field shows the current record of QyMoney and follows it to M2 on next().
        QCOMPARE(w->detailPage->findChild<QLineEdit*>("MONEY_ID")->text(), QStringLiteral("M1"));
        w->QyMoney.next();
        QCOMPARE(w->detailPage->findChild<QLineEdit*>("MONEY_ID")->text(), QStringLiteral("M2"));
        // Back on M1, so the account button acts on the first record.
        w->QyMoney.first();
        w->grab().save(QStringLiteral("/tmp/kvrep-pay-b.png"));
        // Without the window in this build the user is told so.
        w->accountButton->click();
        QCOMPARE(rec->texts().last(), QStringLiteral("“商品采购出货单据显示窗口”窗口在这个版本中还没有完成，暂时不能使用"));
        QStringList opened;
        // Once a hook is set, the button hands it the window name and record; returning true
        // reports the window as opened.
        w->OpenRecordWindow = [&opened](const QString& name, const QVariantHash& record) {
            opened << name + QLatin1Char(':') + record.value(QStringLiteral("BILL_RECORD_ID")).toString();
            return true;
        };
        w->accountButton->click();
        // B is the bill every money row here carries.
        QCOMPARE(opened, QStringList{"SelectStockOutForm:B"});
        // The next button moves to P2, whose only record is X4.
        w->button_next->click();
        QCOMPARE(w->QyMoney.recordCount(), 1);
        QVERIFY(w->detailHeading->text().startsWith(QStringLiteral("厂商名称：乙厂   ")));
        // For P2's record the button refuses with the direct-payment message.
        w->accountButton->click();
        QCOMPARE(rec->texts().last(), QStringLiteral("该付款单据是直接付款，不是依据应付帐款支付的"));
        // F11 on page [B] previews its detail report.
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* p = lastPreview();
        QVERIFY(p && pageTexts(p).contains(QStringLiteral("商品采购收付款金额明细报表")));
        // Ctrl+A returns to the first page and enables analysis again.
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->pages->currentWidget(), w->firstPage);
        QVERIFY(w->button_analyze->isEnabled());
        w->close();
    }

    // The provider reports' preview by its keys: F9 exports the report's columns (read
    // back from the workbook), F11 without a printer points to "F8 PDF", and F8 saves it.
    void providerReportPreviewByKeys() {
        TestDatabase t;
        grantReports();
        money("M1", "P1", "甲厂", 100, 0);
        money("M2", "P1", "甲厂", 30, 0);
        money("M3", "P1", "甲厂", 0, 20);
        RecordMessages rec;
        TSumReportForm* w = openReport(ReportKind::PayReturn, select("2026-12-01", "2026-12-02", 2));
        QTRY_VERIFY(w->Query.active());
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QVERIFY(p->excelButton->isVisibleTo(p));
        QVERIFY(p->excelButton->text().contains(QStringLiteral("F9")) && p->pdfButton->text().contains(QStringLiteral("F8")));
        QTemporaryDir dir;
        // std::exchange installs a chooser that names a file in the temporary folder and an opener
        // that opens nothing, keeping the old hooks to put back.
        auto savedChooser = std::exchange(TKVExcel::SaveFileChooser(), [&](const QString&) { return dir.filePath("pay.xlsx"); });
        auto savedOpener = std::exchange(TKVExcel::FileOpener(), [](const QString&) { return true; });
        QTest::keyClick(p, Qt::Key_F9);
        // The hooks are restored before any check, so a failed check cannot leave them replaced
        // for later tests.
        TKVExcel::SaveFileChooser() = savedChooser;
        TKVExcel::FileOpener() = savedOpener;
        QVERIFY2(QFileInfo::exists(dir.filePath("pay.xlsx")), qPrintable(rec->texts().join('|')));
        if (kvtest::CanReadXlsx()) {
            QStringList values;
            for (const kvtest::XlsxCell& c : kvtest::ReadXlsxSheet(dir.filePath("pay.xlsx"))) values << c.value;
            // Paid 100 and 30, 20 back: 110 in all.
            QVERIFY2(values.contains(QStringLiteral("甲厂")) && values.contains(QStringLiteral("110")), qPrintable(values.join('|')));
        }
        // With no printer reported, F11 only points to the PDF key.
        auto savedPrinter = std::exchange(TPrevForm::HasPrinter(), [] { return false; });
        QTest::keyClick(p, Qt::Key_F11);
        TPrevForm::HasPrinter() = savedPrinter;
        // This is the only message so far, so the export above wrote none.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("未安装打印机，可以按“F8 PDF”把报表保存为PDF文件")});
        // The chooser returns a name without extension; the check below shows that .pdf is added.
        auto savedPdf = std::exchange(TPrevForm::PdfFileChooser(), [&](const QString&) { return dir.filePath("pay"); });
        QTest::keyClick(p, Qt::Key_F8);
        TPrevForm::PdfFileChooser() = savedPdf;
        QVERIFY(QFileInfo::exists(dir.filePath("pay.pdf")));
        if (kvtest::CanReadPdf()) {
            QStringList words;
            for (const kvtest::PdfPage& page : kvtest::ReadPdfWords(dir.filePath("pay.pdf")))
                for (const kvtest::PdfWord& word : page) words << word.text;
            // 130 paid and 20 back: 110.
            QVERIFY2(words.contains(QStringLiteral("110.00")), qPrintable(words.join('|')));
        }
        // Escape closes the preview.
        QTest::keyClick(p, Qt::Key_Escape);
        QVERIFY(!p->isVisible());
        w->close();
    }

    // The page "[B]" of the accounts: the money pop-ups get the account without the add and
    // print rights, and the rows are read again when one closes, on the same row.
    void planReportMoneyPopups() {
        TestDatabase t;
        // Besides the rights, the loop writes B1 and B2 as purchase receipts and C3 as a purchase
        // return of provider 甲'厂 in region R1, each owing 100.
        grantReports();
        for (const char* id : {"B1", "B2", "C3"})
            exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,"
                                "PROVIDER_NAME,PROVIDER_REGION_ID,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY,STATUS) "
                                "VALUES(%1,%1,%2,'应付帐款',%3,'P1','甲''厂','R1',100,0,100,'已审核')")
                     .arg(Quoted(QString::fromLatin1(id)),
                          Quoted(id[0] == 'B' ? QStringLiteral("商品采购入库单") : QStringLiteral("商品采购退货单")),
                          DateLiteral(QDate(2026, 12, 1))));
        RecordMessages rec;
        TSumReportForm* w = openReport(ReportKind::PlanReturn, select("2026-12-01", "2026-12-02", 0));
        QTRY_VERIFY(w->Query.active());
        w->showDetailPage();
        QCOMPARE(w->QyMoney.recordCount(), 3);
        // Record 1 is B2 and record 2 is C3, as the checks below show.
        w->QyMoney.setRecNo(1);
        w->grab().save(QStringLiteral("/tmp/kvrep-plan-b.png"));
        QVariantHash got;
        QString name;
        // The hook records the window name and record, and writes 30 paid and 70 owed on B2 as the
        // pop-up would.
        w->OpenRecordWindow = [&](const QString& n, const QVariantHash& record) {
            name = n;
            got = record;
            // The pop-up writes the paid amount back to the account.
            exec(QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET STOCK_ALREADY_MONEY = 30, STOCK_OWE_MONEY = 70 WHERE BILL_RECORD_ID = 'B2'"));
            return true;
        };
        w->paidButton->click();
        QCOMPARE(name, QStringLiteral("SelectStockPlanPayMneyEditForm"));
        QCOMPARE(got.value("BILL_RECORD_ID").toString(), QStringLiteral("B2"));
        QCOMPARE(got.value("BILL_TYPE").toString(), QStringLiteral("商品采购入库单"));
        QCOMPARE(got.value("PROVIDER_NAME").toString(), QStringLiteral("甲'厂"));
        QCOMPARE(got.value("PROVIDER_REGION_ID").toString(), QStringLiteral("R1"));
        // Add and print rights reach the pop-up as false.
        QCOMPARE(got.value("ADD_RIGHT"), QVariant(false));
        QCOMPARE(got.value("PRINT_RIGHT"), QVariant(false));
        // After the pop-up the rows are read again; the cursor stays on record 1 and shows B2's
        // new 70 owed.
        QCOMPARE(w->QyMoney.recNo(), 1);
        QCOMPARE(w->QyMoney.fieldByName("STOCK_OWE_MONEY").asFloat(), 70.0);
        w->receivedButton->click();
        QCOMPARE(name, QStringLiteral("SelectStockPlanReturnMneyEditForm"));
        w->QyMoney.setRecNo(2);
        // On the return document, the account button opens the return window for C3.
        w->accountButton->click();
        QCOMPARE(name, QStringLiteral("SelectStockReturnForm"));
        QCOMPARE(got.value("BILL_RECORD_ID").toString(), QStringLiteral("C3"));
        QVERIFY(rec->texts().isEmpty());
        w->close();
    }

    // The page "[B]" of both provider reports, reached by Ctrl+B, sums its amounts in
    // the list's footers.
    void providerPageSums_data() {
        QTest::addColumn<bool>("accounts");
        QTest::addColumn<QStringList>("sums");  // field=footer
        // Payments: 100 + 30 = 130 paid and 20 received.
        QTest::newRow("payments and receipts") << false << QStringList{"PAY_MONEY=130.00", "RETURN_MONEY=20.00"};
        // Accounts: should 100 + 50 = 150, already 30 + 0 = 30, owe 70 + 50 = 120, return 40; C3's
        // NULL purchase amounts add nothing.
        QTest::newRow("payables and receivables")
            << true << QStringList{"STOCK_SHOULD_MONEY=150.00", "STOCK_ALREADY_MONEY=30.00", "STOCK_OWE_MONEY=120.00",
                                   "RETURN_SHOULD_MONEY=40.00"};
    }
    void providerPageSums() {
        QFETCH(bool, accounts);
        QFETCH(QStringList, sums);
        TestDatabase t;
        grantReports();
        if (accounts) {
            exec(QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,PLAN_TYPE,BILL_DATE,PROVIDER_ID,"
                                "PROVIDER_NAME,STOCK_SHOULD_MONEY,STOCK_ALREADY_MONEY,STOCK_OWE_MONEY,RETURN_SHOULD_MONEY,STATUS) VALUES"
                                "('B1','B1','商品采购入库单','应付帐款',%1,'P1','甲厂',100,30,70,NULL,'已审核'),"
                                "('B2','B2','商品采购入库单','应付帐款',%1,'P1','甲厂',50,0,50,NULL,'已审核'),"
                                "('C3','C3','商品采购退货单','应收帐款',%1,'P1','甲厂',NULL,NULL,NULL,40,'已审核')")
                     .arg(DateLiteral(QDate(2026, 12, 1))));
        } else {
            money("M1", "P1", "甲厂", 100, 0);
            money("M2", "P1", "甲厂", 30, 0);
            money("M3", "P1", "甲厂", 0, 20);
        }
        RecordMessages rec;
        TSumReportForm* w = openReport(accounts ? ReportKind::PlanReturn : ReportKind::PayReturn, select("2026-12-01", "2026-12-02", 0));
        QTRY_VERIFY(w->Query.active());
        QTest::keyClick(w, Qt::Key_B, Qt::ControlModifier);
        QCOMPARE(w->pages->currentWidget(), w->detailPage);
        QCOMPARE(w->QyMoney.recordCount(), 3);
        QVERIFY(w->detailGrid->hasFooters());
        for (const QString& sum : sums) {
            // Each entry is field=footer text, split at the first '='.
            const QString field = sum.section(QLatin1Char('='), 0, 0);
            QCOMPARE(w->detailGrid->footerText(w->detailGrid->columnOf(field)), sum.section(QLatin1Char('='), 1));
        }
        // Screenshot only for the accounts row.
        if (accounts) w->grab().save(QStringLiteral("/tmp/kvrep-plan-b-sums.png"));
        QCOMPARE(rec->texts(), QStringList());
        w->close();
    }

    // Without accounts the page "[B]" refuses the money pop-ups.
    void planReportEmptyPage() {
        TestDatabase t;
        grantReports();
        RecordMessages rec;
        TSumReportForm* w = openReport(ReportKind::PlanReturn, select("2026-12-01", "2026-12-02", 0));
        QTRY_VERIFY(w->Query.active());
        // No account rows exist, so the summary is empty.
        QVERIFY(w->Query.isEmpty());
        w->showDetailPage();
        w->paidButton->click();
        w->receivedButton->click();
        // Each button adds one message, and the list must hold exactly these two in this order.
        QCOMPARE(rec->texts(), (QStringList{"没有应收帐款纪录，不能有收款纪录", "没有应付帐款纪录，不能有付款纪录"}));
        w->close();
    }
};

QTEST_MAIN(TestReportWindows)
#include "tst_reportwindows.moc"
