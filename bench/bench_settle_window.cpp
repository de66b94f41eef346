// Opening the settled-tickets window over a year of kept tickets (73,000 tickets,
// 730,000 lines) as a user does: the window shown with the list of a month and with
// every ticket, the ticket page of one ticket, a find by a line's goods name; and the
// settlements window over the year's 365 settlements. Real windows on the offscreen
// platform. Prints figures only.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "forms/KVChildUnit.h"
#include "settlement/SalesQueryFormUnit.h"
#include "settlement/SalesQueryLogic.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTest>

using namespace kv;

namespace {

// 73,000 tickets at 200 a day span 365 days. Ten lines each give 730,000 lines over 5,000 goods.
constexpr int kTickets = 73000, kLines = 10, kGoods = 5000, kPerDay = 200;

// Writes every ticket with its lines, plus one settlement row on each day's first ticket, all in
// one transaction. The settlement id is a fixed prefix followed by the day number from 1 padded to
// six digits, e.g. ticket 450 is on day 3 and gets 000003. Its tickets refer to that id.
void fillYear(Database& db) {
    Transaction tx(db);
    Statement ticket = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SUM_RECORD_ID,SELL_DATE,SELL_TIME,STATUS,"
        "SELL_TOTAL_MONEY,SELL_TOTAL_REAL_MONEY,SELL_COST_MONEY,RETURN_TOTAL_MONEY,RETURN_TOTAL_REAL_MONEY,"
        "RETURN_COST_MONEY) VALUES (:I,:I,'商品销售',:S,:D,'10:00:00','已结帐',10,10,6,0,0,0)"));
    Statement line = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
        "SELL_NUMBER,SELL_PRICE,SELL_MONEY,SELL_REAL_MONEY,SELL_COST_PRICE) VALUES (:L,:T,:G,:G,'个',1,1,1,1,0.6)"));
    Statement sum = db.prepare(QStringLiteral(
        "INSERT INTO KV_SUM_POS_MASTER_TABLE (SUM_RECORD_ID,SUM_DATE,SELL_SUM_MONEY,SELL_SUM_REAL_MONEY,SELL_SUM_COST_MONEY,"
        "SELL_TOTAL_CASH_MONEY) VALUES (:S,:D,2000,2000,1200,2000)"));
    const QDate first(2026, 1, 1);
    for (int t = 0; t < kTickets; ++t) {
        const QString id = QStringLiteral("T%1").arg(t, 8, 10, QLatin1Char('0'));
        const QString s = QStringLiteral("2026%1").arg(t / kPerDay + 1, 6, 10, QLatin1Char('0'));
        const QDate day = first.addDays(t / kPerDay);
        // One settlement per 200 tickets, so 365 rows in all.
        if (t % kPerDay == 0) {
            sum.bind(QStringLiteral("S"), s);
            sum.bind(QStringLiteral("D"), day);
            sum.execute();
        }
        ticket.bind(QStringLiteral("I"), id);
        ticket.bind(QStringLiteral("S"), s);
        ticket.bind(QStringLiteral("D"), day);
        ticket.execute();
        for (int l = 0; l < kLines; ++l) {
            // Line ids run only from 0 to 9 in every ticket; a line is told apart only together
            // with its ticket id.
            line.bind(QStringLiteral("L"), QString::number(l));
            line.bind(QStringLiteral("T"), id);
            // Both the goods code and the name are bound from :G. (t*10+l) % 5000 makes every
            // goods appear in exactly 146 lines.
            line.bind(QStringLiteral("G"), QStringLiteral("G%1").arg((t * kLines + l) % kGoods, 5, 10, QLatin1Char('0')));
            line.execute();
        }
    }
    tx.commit();
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The window made, shown and listed with the find's condition; then its ticket page.
void openTickets(const char* what, const QString& condition) {
    QElapsedTimer t;
    t.start();
    auto* w = new TPOSQueryForm;
    w->FindDocuments = [condition](const QString& head, const QString& tail) {
        return std::optional<QString>(condition.isEmpty() ? QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE  ") + tail
                                                          : head + QStringLiteral("(") + condition + QStringLiteral(")") + tail);
    };
    w->KVChild->show(90);
    // A window that is never exposed ends the program with code 3.
    if (!QTest::qWaitForWindowExposed(w)) std::exit(3);
    // Lets the events queued around exposure run, so their work falls inside the timed span.
    QApplication::processEvents();
    const double shown = ms(t);
    const int rows = w->QyMaster.recordCount();
    // Moves to the middle ticket, e.g. a 6,000-ticket month moves 3,000 rows. An empty list moves
    // by 0.
    w->QyMaster.moveBy(rows / 2);
    t.restart();
    // Switching to the detail sheet is timed on its own; the detail record count is read
    // afterwards for the printout.
    w->PageControl1->setCurrentWidget(w->SheetDetail);
    QApplication::processEvents();
    const double page = ms(t);
    std::printf("  %-34s %8.1f ms  (%6d tickets); its ticket page %6.1f ms (%d lines)\n", what, shown, rows, page,
                w->QyDetail.recordCount());
    w->close();
    QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_settle_window\n"
                        "  the settled-tickets window over a year of kept tickets\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchShop shop;
    AppUserId = QStringLiteral("A1");
    AppUserName = QStringLiteral("bench");
    AppIsAdmin = true;
    QElapsedTimer fill;
    fill.start();
    fillYear(shop.db);
    std::printf("a year of kept tickets: %d tickets, %d lines, %d settlements (filled in %.1f s)\n", kTickets,
                kTickets * kLines, kTickets / kPerDay, ms(fill) / 1000);
    // The ticket table is read twice, as stored and with AddTicketProfits added. The difference
    // between the two timings is the cost of the computed fields.
    for (bool calculated : {false, true}) {
        QElapsedTimer q;
        q.start();
        TKVQuery all;
        all.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE   ORDER BY SELL_ID"));
        if (calculated) AddTicketProfits(all);
        all.open();
        std::printf("every ticket read %s: %8.1f ms\n", calculated ? "with its computed fields" : "as stored", ms(q));
    }
    std::printf("settled-tickets window, opened and listed:\n");
    openTickets("a month (June)", QStringLiteral("SELL_DATE >='06/01/2026' AND SELL_DATE <='06/30/2026'"));
    openTickets("one day", QStringLiteral("SELL_DATE ='06/15/2026'"));
    openTickets("tickets holding goods name G00042",
                QStringLiteral(" SELL_RECORD_ID IN(SELECT SELL_RECORD_ID FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_NAME "
                               "= 'G00042') "));
    // An empty condition takes the finder's other branch and lists every ticket.
    openTickets("every ticket (全部数据)", {});

    QElapsedTimer t;
    t.start();
    auto* s = new TSumPOSQueryForm;
    // The head argument is ignored, so the settlements window always lists all 365 settlements.
    s->FindDocuments = [](const QString&, const QString& tail) {
        return std::optional<QString>(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE  ") + tail);
    };
    s->KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(s)) return 3;
    QApplication::processEvents();
    std::printf("settlements window, every settlement: %8.1f ms  (%d rows)\n", ms(t), s->QyMaster.recordCount());
    s->close();
    return 0;
}
