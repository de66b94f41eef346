// The chart window on a year of kept tickets: 73,000 tickets of ten lines (730,000
// lines of 5,000 goods in 50 categories), two hundred a day from 8 to 22 o'clock, a
// third of them to members. Times the figures read alone, the real window opened
// (offscreen) until its charts are drawn, a refresh by F5, and the year's sales goods
// report beside them. Prints figures and ratios; asserts nothing.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/SqlFunctions.h"
#include "data/UserRights.h"
#include "reports/ReportsLogic.h"
#include "reports/ShopChartsFormUnit.h"
#include "reports/ShopFiguresLogic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>
#include <ctime>

using namespace kv;

namespace {
// Start and Day bound the filled range. Day also serves as the day the figures and the window are
// read for.
const QDate Start(2026, 1, 1), Day(2026, 12, 31);

double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct Timing {
    double wall = 0, cpu = 0;
};

// Runs any callable between two readings of both clocks and returns the wall and processor spans.
// The callable's own result is dropped, so the lambdas below write into captured variables.
template <typename F>
Timing timed(F&& f) {
    QElapsedTimer wall;
    const double cpu0 = cpuMs();
    wall.start();
    f();
    return {wall.nsecsElapsed() / 1e6, cpuMs() - cpu0};
}

// Wall and processor time: the machine is shared, so the processor time tells the
// work's own cost when others are busy (as bench_reports judges).
void print(const char* name, const Timing& t) {
    std::printf("%-52s %8.1f ms (cpu %8.1f)  %s\n", name, t.wall, t.cpu, t.cpu < 1000 ? "under a second of cpu" : "OVER A SECOND");
}

// Writes 50 categories under one parent, then tickets of ten lines, all in one transaction. A
// ticket's row is inserted after its lines because its money and cost totals are summed from them.
void fill(Database& db, int lines, int goods) {
    Transaction tx(db);
    Statement type = db.prepare(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID) "
                                               "VALUES(:ID,:N,'G001',:O)"));
    for (int t = 0; t < 50; ++t) {
        type.bind(QStringLiteral("ID"), QStringLiteral("C%1").arg(t, 2, 10, QLatin1Char('0')));
        type.bind(QStringLiteral("N"), QStringLiteral("类别%1").arg(t));
        type.bind(QStringLiteral("O"), t + 1);
        type.execute();
    }
    Statement master = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,SELL_TIME,SELL_TOTAL_REAL_MONEY,RETURN_TOTAL_REAL_MONEY,"
        "SELL_COST_MONEY,RETURN_COST_MONEY,CLIENT_ID,STATUS) VALUES(:ID,:ID,'销售',:D,:T,:M,0,:C,0,:K,'已结帐')"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,"
        "SELL_COST_PRICE,SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,RETURN_NUMBER,RETURN_MONEY,"
        "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE,SELL_DATE) VALUES(:L,:ID,:G,:N,'个',:TY,:CP,1,:P,:P,0,:P,0,0,0,0,0,:D)"));
    // days is 365 for the shown range; the +1 counts the last day too.
    const int tickets = lines / 10, days = int(Start.daysTo(Day)) + 1;
    for (int i = 0; i < tickets; ++i) {
        const QString id = QStringLiteral("T%1").arg(i, 9, 10, QLatin1Char('0'));
        // The qint64 product keeps i*days from exceeding int when LINES is larger than the
        // default.
        const QString date = Start.addDays(qint64(i) * days / tickets).toString(Qt::ISODate);
        double money = 0, cost = 0;
        for (int l = 0; l < 10; ++l) {
            const int g = (i * 7 + l * 131) % goods;
            // Prices run from 2 to 24 at a 70% cost, e.g. goods 131 gives 131 % 23 = 16, price 18,
            // cost 12.6.
            const double price = 2 + g % 23, costPrice = price * 0.7;
            money += price;
            cost += costPrice;
            line.bind(QStringLiteral("L"), id + QString::number(l));
            line.bind(QStringLiteral("ID"), id);
            line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg(g, 5, 10, QLatin1Char('0')));
            line.bind(QStringLiteral("N"), QStringLiteral("商品%1").arg(g));
            // Category g % 50, e.g. goods 131 is in C31.
            line.bind(QStringLiteral("TY"), QStringLiteral("C%1").arg(g % 50, 2, 10, QLatin1Char('0')));
            line.bind(QStringLiteral("CP"), costPrice);
            line.bind(QStringLiteral("P"), price);
            line.bind(QStringLiteral("D"), date);
            line.execute();
        }
        master.bind(QStringLiteral("ID"), id);
        master.bind(QStringLiteral("D"), date);
        // Hours run from 8 to 21 and minutes from i % 60, e.g. ticket 100 gets 10:40:00.
        master.bind(QStringLiteral("T"), QStringLiteral("%1:%2:00").arg(8 + i % 14, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')));
        master.bind(QStringLiteral("M"), money);
        master.bind(QStringLiteral("C"), cost);
        // Every third ticket goes to one of at most 997 member ids; the rest are bound an empty
        // string.
        master.bind(QStringLiteral("K"), i % 3 == 0 ? QStringLiteral("M%1").arg(i % 997) : QString());
        master.execute();
    }
    tx.commit();
}
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_shop_charts [LINES]\n"
                        "  the chart window over LINES kept lines (default 730000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? atoi(argv[1]) : 730000;
    BenchShop shop;
    QElapsedTimer filling;
    filling.start();
    fill(shop.db, lines, 5000);
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
    std::printf("filled %d kept lines (%d tickets) in %.1f s\n", lines, lines / 10, filling.nsecsElapsed() / 1e9);

    // The owner sees the margins: every right of the chart program.
    AppUserId = QStringLiteral("U1");
    AppUserName = QStringLiteral("老板");
    // Looks up the chart program's group and program ids by their names and grants U1 every right
    // on them, so the window shows everything.
    const int g = ProgramGroupId(QStringLiteral("数据统计报表"));
    const int p = ProgramId(QStringLiteral("数据统计报表"), g, QStringLiteral("经营数据图表分析"));
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                                             "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES("
                                                             "'U1',%1,%2,'是','是','是','是','是','是','是')")
                                                  .arg(g)
                                                  .arg(p));

    ShopFigures figures;
    // The first read finds the data cold and the second warm. The warm time later stands in for
    // the reading part of the window's opening.
    const Timing cold = timed([&] { figures = LoadShopFigures(Day); });
    print("the figures read, first time", cold);
    const Timing warm = timed([&] { figures = LoadShopFigures(Day); });
    print("the figures read again", warm);
    double year = 0;
    // Adds up the sales of every entry in figures.days.
    for (const DayFigure& d : figures.days) year += d.sales;
    std::printf("    30 days' sales %.2f, today's %.2f, best goods %s, members' share %.1f%%\n", year, figures.days.back().sales,
                qPrintable(figures.topGoodsBySales.value(0).name),
                100 * figures.memberSales / std::max(1.0, figures.memberSales + figures.otherSales));

    TShopChartsForm* w = nullptr;
    const Timing open = timed([&] {
        w = new TShopChartsForm;
        // AppToday is set inside the timed span, before show, so the window reads the filled
        // range's last day.
        AppToday = Day.toString(Qt::ISODate);
        w->show();
        if (!QTest::qWaitForWindowExposed(w)) std::puts("the window was not shown");
        // grab paints the area, so the time includes drawing every chart at least once.
        w->chartsArea()->grab();  // every chart drawn once
    });
    print("the chart window opened and drawn", open);
    const Timing refresh = timed([&] {
        QTest::keyClick(w, Qt::Key_F5);
        w->chartsArea()->grab();
    });
    print("F5: read again and drawn", refresh);
    // (open − warm read) / open, e.g. 400 ms open and 100 ms read gives 75%.
    std::printf("    drawing takes %.0f%% of the opening\n", 100 * (open.wall - warm.wall) / open.wall);
    delete w;

    int rows = 0;
    const Timing report = timed([&] {
        TQuery q;
        q.setSql(SellEndproductSql(Start, Day, {}, 0));
        q.open();
        rows = q.recordCount();
    });
    print("the year's sales goods report", report);
    // The window's opening time over the report's, e.g. 200 ms against 800 ms prints 0.25.
    std::printf("    %d goods; the chart window opens in %.2f of the report's time\n", rows, open.wall / report.wall);
    return 0;
}
