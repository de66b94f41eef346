// The chart window's figures from a fixture of kept and open tickets: hours of today
// beside the same weekday a week before, 30 days of sales and margin, the best goods
// and categories, the members' share; the window refreshed with F5 and saved with F11
// as a PNG picture and a PDF page.
#include "PdfText.h"
#include "ShopRows.h"
#include "TestDatabase.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "reports/ShopChartsFormUnit.h"
#include "reports/ShopFiguresLogic.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QPieSeries>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// The database every helper here writes through, named by kDatabaseName.
const QString DB = QString::fromUtf8(kDatabaseName);
// The fixed day all figures are read for; the thirty days run from Day minus 29 through Day, and
// the proposed file name below carries its digits, 20261202.
const QDate Day(2026, 12, 2);

// On failure QVERIFY2 records the SQL text as its message and returns from this helper.
void exec(const QString& sql) { QVERIFY2(ExecSql(DB, sql), qPrintable(sql)); }

// Inserts one kept ticket with a single line; the ticket's cost is unit cost times number, so
// kept(..., 3, 30, 6) books money 30 against cost 18, a margin of 12.
void kept(const QString& id, const QDate& day, const QString& time, const QString& goods, const QString& type, double number,
          double money, double cost, const QString& client = {}, bool lineDated = true) {
    kvtest::AddKeptTicket(id, day, time, money, cost * number, client);
    kvtest::AddKeptLine(id + QStringLiteral("-1"), id, day, goods, goods, type, number, money, cost, lineDated);
}

// Inserts an open ticket dated Day with one line of type A; its status decides whether the figures
// count it, and every return column is zero so the money is the whole sale.
void open(const QString& id, const QString& status, const QString& time, const QString& goods, double number, double money, double cost) {
    exec(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,SELL_TOTAL_REAL_MONEY,"
                        "RETURN_TOTAL_REAL_MONEY,STATUS) VALUES(%1,%1,'销售',%2,%3,%4,0,%5)")
             .arg(Quoted(id), DateLiteral(Day), Quoted(time), QString::number(money), Quoted(status)));
    // The line's ID doubles as the ticket's record ID, tying this detail row to the master row
    // inserted just before.
    exec(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                        "ENDPRODUCT_TYPE_ID,SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,"
                        "RETURN_NUMBER,RETURN_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,RETURN_KICKBACK_MONEY) "
                        "VALUES(%1,%1,%2,%2,'个','A',%3,%4,0,%5,0,%5,0,0,0,0,0)")
             .arg(Quoted(id), Quoted(goods), QString::number(cost), QString::number(number), QString::number(money)));
}

// Today: cola 30 at 9:15 to a member, tea 20 at 9:40, crisps 50 at 15:05, tea 15 paid
// at 18:20 on a ticket not yet settled, crisps 99 still being rung up (not counted).
// A week before: cola 40 at 9:10 to a member. 29 days before (the first of the 30):
// tea 10 on a line kept without its date; 30 days before (outside): crisps 1000.
void fixture() {
    // Type IDs A and B map to the names the type ranking reports, 饮料 and 零食.
    kvtest::AddCategory(QStringLiteral("A"), QStringLiteral("饮料"));
    kvtest::AddCategory(QStringLiteral("B"), QStringLiteral("零食"), QStringLiteral("G001"), 2);
    kept(QStringLiteral("T1"), Day, QStringLiteral("09:15:00"), QStringLiteral("可乐"), "A", 3, 30, 6, QStringLiteral("C1"));
    kept(QStringLiteral("T2"), Day, QStringLiteral("09:40"), QStringLiteral("冰红茶"), "A", 2, 20, 2);
    kept(QStringLiteral("T3"), Day, QStringLiteral("15:05:10"), QStringLiteral("薯片"), "B", 5, 50, 6);
    kept(QStringLiteral("T4"), Day.addDays(-7), QStringLiteral("09:10:00"), QStringLiteral("可乐"), "A", 4, 40, 6, QStringLiteral("C2"));
    // lineDated false leaves the line without its own date; the test still finds this 10 on the
    // first of the thirty days, so the day comes from the ticket.
    kept(QStringLiteral("T5"), Day.addDays(-29), QStringLiteral("11:00:00"), QStringLiteral("冰红茶"), "A", 1, 10, 2, {}, false);
    // Thirty days back lies just outside the window; if counted, its 1000 would swamp every total
    // checked below.
    kept(QStringLiteral("T6"), Day.addDays(-30), QStringLiteral("11:00:00"), QStringLiteral("薯片"), "B", 100, 1000, 6);
    open(QStringLiteral("O1"), QStringLiteral("已结帐"), QStringLiteral("18:20:00"), QStringLiteral("冰红茶"), 1, 15, 2);
    // An unsettled ticket: its 99 appears in no figure, which is why today's sales stop at 115.
    open(QStringLiteral("O2"), QStringLiteral("未结帐"), QStringLiteral("19:00:00"), QStringLiteral("薯片"), 9, 99, 6);
}

// Renders each ranked entry as "name sales/margin" joined by commas, so one string comparison
// checks the order and both values.
QString ranked(const QVector<RankedFigure>& r) {
    QStringList out;
    for (const RankedFigure& f : r) out << QStringLiteral("%1 %2/%3").arg(f.name).arg(f.sales).arg(f.margin);
    return out.join(QStringLiteral(", "));
}
// Lists only the nonzero hours as "hour h value"; an all-zero day gives an empty string.
QString hours(const QVector<double>& h) {
    QStringList out;
    for (int i = 0; i < h.size(); ++i)
        if (h[i] != 0) out << QStringLiteral("%1h %2").arg(i).arg(h[i]);
    return out.join(QStringLiteral(", "));
}
// Clicks go to whatever widget has focus, so the window must be active first, which the test waits
// for.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }
}  // namespace

class TestShopFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test function, so each starts with the same user, store and today's date.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppStoreName = QStringLiteral("丰和超市");
        AppToday = Day.toString(Qt::ISODate);
    }

    void hourOfTime_data() {
        QTest::addColumn<QString>("time");
        QTest::addColumn<int>("hour");
        QTest::newRow("hh:mm:ss") << "09:15:00" << 9;
        QTest::newRow("hh:mm") << "23:59" << 23;
        QTest::newRow("one digit") << "7:05" << 7;
        // Empty text, text with no colon and an hour of 24 all give -1, while the hour before the
        // colon may be a single digit.
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("no colon") << "0915" << -1;
        QTest::newRow("out of range") << "24:00" << -1;
    }
    void hourOfTime() {
        QFETCH(QString, time);
        QFETCH(int, hour);
        QCOMPARE(HourOfTime(time), hour);
    }

    void shownHours_data() {
        QTest::addColumn<QList<int>>("today");
        QTest::addColumn<QList<int>>("lastWeek");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        // With no sales the chart shows 8 to 21; sales inside that span keep it, while a sale at 6
        // or 23 on either day widens it to that hour.
        QTest::newRow("no sales") << QList<int>{} << QList<int>{} << 8 << 21;
        QTest::newRow("within the day") << QList<int>{9, 15} << QList<int>{20} << 8 << 21;
        QTest::newRow("early and late") << QList<int>{6} << QList<int>{23} << 6 << 23;
    }
    void shownHours() {
        QFETCH(QList<int>, today);
        QFETCH(QList<int>, lastWeek);
        QFETCH(int, first);
        QFETCH(int, last);
        ShopFigures f;
        // Both series need all 24 hours before single hours are marked; a marked hour holds 1 and
        // the rest 0.
        f.todayByHour.fill(0, 24);
        f.lastWeekByHour.fill(0, 24);
        for (int h : today) f.todayByHour[h] = 1;
        for (int h : lastWeek) f.lastWeekByHour[h] = 1;
        QCOMPARE(ShownHours(f), std::make_pair(first, last));
    }

    void figuresFromTickets() {
        TestDatabase t;
        fixture();
        const ShopFigures f = LoadShopFigures(Day);
        // Nine o'clock holds 30 + 20 from two kept tickets, eighteen o'clock the paid open
        // ticket's 15; the unsettled 99 is absent.
        QCOMPARE(hours(f.todayByHour), QStringLiteral("9h 50, 15h 50, 18h 15"));
        QCOMPARE(hours(f.lastWeekByHour), QStringLiteral("9h 40"));
        QCOMPARE(f.days.size(), kFigureDays);
        QCOMPARE(f.days.front().date, Day.addDays(-29));
        QCOMPARE(f.days.back().date, Day);
        // Today: kept 100 less cost 18 + 4 + 30, the paid open ticket 15 less 2.
        QCOMPARE(f.days.back().sales, 115.0);
        QCOMPARE(f.days.back().margin, 61.0);
        // Index 0 is Day minus 29, so index 22 is Day minus 7: 40 less 4 × 6 cost gives margin 16.
        QCOMPARE(f.days[22].sales, 40.0);
        QCOMPARE(f.days[22].margin, 16.0);
        // The undated line still counts: 10 less 1 × 2 cost gives 8.
        QCOMPARE(f.days.front().sales, 10.0);
        QCOMPARE(f.days.front().margin, 8.0);
        double total = 0;
        for (const DayFigure& d : f.days) total += d.sales;
        // 115 + 40 + 10; the 1000 from thirty days back is not in the sum.
        QCOMPARE(total, 165.0);
        // Cola is 30 + 40 with margin 12 + 16; tea is 20 + 15 + 10 with margin 16 + 13 + 8 = 37,
        // so tea ranks last by sales yet first by margin.
        QCOMPARE(ranked(f.topGoodsBySales), QStringLiteral("可乐 70/28, 薯片 50/20, 冰红茶 45/37"));
        QCOMPARE(ranked(f.topGoodsByMargin), QStringLiteral("冰红茶 45/37, 可乐 70/28, 薯片 50/20"));
        // 饮料 is cola and tea together: 70 + 45 = 115, margin 28 + 37 = 65.
        QCOMPARE(ranked(f.topTypesBySales), QStringLiteral("饮料 115/65, 零食 50/20"));
        // Only T1 and T4 carry a client, 30 + 40; the other 95 is 165 less 70.
        QCOMPARE(f.memberSales, 70.0);
        QCOMPARE(f.otherSales, 95.0);
    }

    // Ten of twelve goods: the best first, ties by code.
    void topTen() {
        TestDatabase t;
        // Goods G01 to G12 each sell i at no cost, except G12, which sells 5 and ties with G05.
        for (int i = 1; i <= 12; ++i)
            kept(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')), Day, QStringLiteral("10:00"), QStringLiteral("G%1").arg(i, 2, 10, QLatin1Char('0')),
                 "A", 1, i == 12 ? 5 : i, 0);
        const ShopFigures f = LoadShopFigures(Day);
        QCOMPARE(f.topGoodsBySales.size(), kTopCount);
        // Sales 11 down to 6 fill indexes 0 to 5; the tie at 5 puts G05 before G12 by code, and
        // G04 and G03 take the last two of the ten.
        QCOMPARE(f.topGoodsBySales.front().id, QStringLiteral("G11"));
        QCOMPARE(f.topGoodsBySales[6].id, QStringLiteral("G05"));
        QCOMPARE(f.topGoodsBySales[7].id, QStringLiteral("G12"));
        QCOMPARE(f.topGoodsBySales.back().id, QStringLiteral("G03"));
    }

    // The window shows the figures; without the money right no margin is drawn. F5 reads
    // a new ticket; F11 saves a picture and a PDF page.
    void windowChartsRefreshAndSave_data() {
        QTest::addColumn<bool>("money");
        QTest::newRow("with the money right") << true;
        QTest::newRow("without it") << false;
    }
    void windowChartsRefreshAndSave() {
        QFETCH(bool, money);
        TestDatabase t;
        fixture();
        // Grants the chart program to the user, with the money right only in the first row, before
        // the window is built.
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("数据统计报表"), QStringLiteral("经营数据图表分析"), money));
        RecordMessages rec;
        auto* w = new TShopChartsForm;
        AppToday = Day.toString(Qt::ISODate);  // a new window reads the clock's date
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const QList<QChartView*> views = w->chartViews();
        // The checks below rely on view 0 for hours, 1 for the thirty-day lines, 3 for bars
        // holding data only with the money right, and 5 for the member pie.
        QCOMPARE(views.size(), 6);
        QCOMPARE(hours(w->figures().todayByHour), QStringLiteral("9h 50, 15h 50, 18h 15"));
        auto* hoursSeries = qobject_cast<QBarSeries*>(views[0]->chart()->series().value(0));
        QVERIFY(hoursSeries);
        QCOMPARE(hoursSeries->barSets().size(), 2);
        auto* hourAxis = qobject_cast<QBarCategoryAxis*>(views[0]->chart()->axes(Qt::Horizontal).value(0));
        QVERIFY(hourAxis);
        // The axis runs 8 to 21, so a bar's index is its hour minus 8: nine o'clock is index 1.
        QCOMPARE(hourAxis->categories().first(), QStringLiteral("8"));
        QCOMPARE(hourAxis->categories().last(), QStringLiteral("21"));
        QCOMPARE(hoursSeries->barSets()[0]->at(9 - 8), 50.0);
        QCOMPARE(hoursSeries->barSets()[1]->at(9 - 8), 40.0);
        // The margin line joins the sales line only with the money right.
        QCOMPARE(views[1]->chart()->series().size(), money ? 2 : 1);
        auto* sales = qobject_cast<QLineSeries*>(views[1]->chart()->series().value(0));
        QCOMPARE(sales->count(), 30);
        // Point 29 is Day, today's 115.
        QCOMPARE(sales->at(29).y(), 115.0);
        QCOMPARE(views[3]->chart()->series().value(0) && qobject_cast<QAbstractBarSeries*>(views[3]->chart()->series()[0])->count() > 0,
                 money);
        auto* pie = qobject_cast<QPieSeries*>(views[5]->chart()->series().value(0));
        QCOMPARE(pie->slices().size(), 2);
        // Members' 70 of 165 sales is 42.42%, shown with one decimal.
        QCOMPARE(pie->slices()[0]->label(), QStringLiteral("会员 42.4%"));

        // A ticket settled meanwhile: F5 reads it.
        kept(QStringLiteral("T7"), Day, QStringLiteral("20:30:00"), QStringLiteral("可乐"), "A", 1, 10, 6);
        // T7 adds 10 at 20:30; hour 20 lies inside 8 to 21, so the axis stays and the bar sits at
        // index 12.
        key(Qt::Key_F5);
        QCOMPARE(w->figures().todayByHour[20], 10.0);
        hoursSeries = qobject_cast<QBarSeries*>(w->chartViews()[0]->chart()->series().value(0));
        QCOMPARE(hoursSeries->barSets()[0]->at(20 - 8), 10.0);

        QString file;
        // Swaps in a chooser that checks the proposed name and returns file; it captures file by
        // reference, so each later assignment sets the path the next F11 saves to, while the old
        // chooser waits in saved.
        auto saved = std::exchange(TShopChartsForm::SaveFileChooser(), [&](const QString& proposed) {
            // QVERIFY2 expands to a bare return on failure, which cannot compile in a lambda
            // returning QString, so the check runs inside an inner void lambda.
            [&] { QVERIFY2(proposed.endsWith(QStringLiteral("/经营数据图表20261202.png")), qPrintable(proposed)); }();
            return file;
        });
        file = t.dataDir() + QStringLiteral("/charts.png");
        key(Qt::Key_F11);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("图表已保存到：") + file});
        const QImage picture(file);
        QVERIFY(!picture.isNull());
        // The picture is the charts area in device pixels: its logical size times the pixel ratio.
        QCOMPARE(picture.size(), w->chartsArea()->size() * w->chartsArea()->devicePixelRatioF());
        rec->clear();
        file = t.dataDir() + QStringLiteral("/charts.pdf");
        key(Qt::Key_F11);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("图表已保存到：") + file});
        QFile pdf(file);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file begins with the bytes %PDF-.
        QVERIFY(pdf.read(5) == "%PDF-");
        // Words are read back only where the PDF reader is available; otherwise a warning is
        // logged and the text checks are skipped.
        if (kvtest::CanReadPdf()) {
            QStringList words;
            for (const kvtest::PdfPage& page : kvtest::ReadPdfWords(file))
                for (const kvtest::PdfWord& word : page) words << word.text;
            QVERIFY2(words.join(QString()).contains(QStringLiteral("近30天会员消费占销售额")), qPrintable(words.join(' ')));
            // Its text reads as printed: no radical stands for an ideograph (⽇ for 日).
            for (const QChar c : words.join(QString()))
                QVERIFY2(c.unicode() < 0x2E80 || c.unicode() > 0x2FDF, qPrintable(words.join(' ')));
        } else {
            qWarning("pdftotext is not installed: the PDF's words were not read back");
        }
        rec->clear();
        file = t.dataDir() + QStringLiteral("/charts.bmp");
        key(Qt::Key_F11);
        // An extension other than .png or .pdf saves nothing and shows this message instead.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("只能保存为PNG图片或PDF文件")});
        // Puts back the chooser taken out by std::exchange, so later tests see the form's own one.
        TShopChartsForm::SaveFileChooser() = saved;
        // A screenshot is saved only when KVSHOP_SHOTS names a folder, and only in the row with
        // the money right.
        if (const QString shots = qEnvironmentVariable("KVSHOP_SHOTS"); !shots.isEmpty() && money) {
            QTest::qWait(200);
            w->grab().save(shots + QStringLiteral("/shopcharts.png"));
        }
        w->close();
        // The window was made with new in this test, so it is deleted here after closing.
        delete w;
    }
};

QTEST_MAIN(TestShopFigures)
#include "tst_shopfigures.moc"
