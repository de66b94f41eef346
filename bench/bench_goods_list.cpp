// How long a cashier waits for the name-search list: 100,000 goods of which more than
// 10,000 hold the typed text; Enter in the sales screen's entry line until the list
// window is on screen with its rows painted. Prints figures only; run offscreen:
//   QT_QPA_PLATFORM=offscreen build/bench/bench_goods_list [goods]
// When the list read every match before showing (13,334 rows), measured beside the paged
// list on the same shared 2-core machine: shown median 224 ms (first 267 ms), against a
// median of 24 ms for the paged list.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/UserRights.h"
#include "pos/SellPosFormUnit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace kv;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_goods_list [GOODS]\n"
                        "  the name-search list of the sales screen over GOODS goods (default 100000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    BenchShop shop;
    Database& db = shop.db;
    // Two words of fifteen hold 可乐: 2/15 of the catalogue matches.
    static const char* const words[] = {"可口可乐", "百事可乐", "牛奶",   "酸奶", "面包", "饼干", "薯片", "矿泉水",
                                        "方便面",   "香肠",     "火腿肠", "啤酒", "果汁", "大米", "食用油"};
    {
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NUMBER) VALUES(:R,:ID,:NAME,'瓶',:P,0,1,'G001',10)"));
        for (int i = 0; i < goods; ++i) {
            ins.bind(QStringLiteral("R"), QStringLiteral("C%1").arg(i));
            ins.bind(QStringLiteral("ID"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("NAME"), QStringLiteral("%1%2号").arg(QString::fromUtf8(words[i % 15])).arg(i));
            ins.bind(QStringLiteral("P"), 1.5 + i % 100);
            ins.execute();
        }
        tx.commit();
    }
    db.execute(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    AppUserId = QStringLiteral("0001");
    AppUserName = QStringLiteral("收银员");
    AppToday = QStringLiteral("2026-12-12");
    AppScreenWidth = 1280;
    const int group = ProgramGroupId(QStringLiteral("商品销售管理"));
    const int program = ProgramId(QStringLiteral("商品销售管理"), group, QStringLiteral("商品销售管理"));
    WriteRight(AppUserId, group, program, QStringLiteral("是"), riAdd);

    // The look-up's own part: counting the matches and reading the first page.
    {
        std::vector<double> count, page, narrow;
        for (int i = 0; i < 7; ++i) {
            QElapsedTimer s;
            s.start();
            CountGoodsForSale(db, QStringLiteral("可乐"));
            count.push_back(double(s.nsecsElapsed()) / 1e6);
            s.restart();
            GoodsForSalePage(db, QStringLiteral("可乐"), {}, 0, 100);
            page.push_back(double(s.nsecsElapsed()) / 1e6);
            s.restart();
            CountGoodsForSale(db, QStringLiteral("可乐"), QStringLiteral("12"));
            GoodsForSalePage(db, QStringLiteral("可乐"), QStringLiteral("12"), 0, 100);
            narrow.push_back(double(s.nsecsElapsed()) / 1e6);
        }
        std::printf("count of the matches %.1f ms, first page of 100 rows %.1f ms, narrowed by \"12\" (count and page) %.1f ms\n",
                    median(count), median(page), median(narrow));
    }

    TSellPosForm screen;
    screen.KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(&screen)) return 2;

    // The list is "shown" when the window has been put up and painted once.
    QElapsedTimer t;
    double built = 0, shown = 0;
    int rows = -1;
    SetModalRunner([&](QDialog& d) {
        built = double(t.nsecsElapsed()) / 1e6;
        d.show();
        (void)QTest::qWaitForWindowExposed(&d);
        (void)d.grab();
        shown = double(t.nsecsElapsed()) / 1e6;
        for (auto* view : d.findChildren<QAbstractItemView*>())
            if (view->isVisible() && view->model()) rows = view->model()->rowCount();
        d.hide();
        return int(QDialog::Rejected);
    });
    std::vector<double> builtMs, shownMs;
    for (int run = 0; run < 7; ++run) {
        screen.activateWindow();
        (void)QTest::qWaitForWindowActive(&screen);
        screen.entry()->setFocus();
        screen.entry()->setText(QStringLiteral("可乐"));
        built = shown = -1;
        t.start();
        QTest::keyClick(screen.entry(), Qt::Key_Return);
        builtMs.push_back(built);
        shownMs.push_back(shown);
        std::printf("run %d: list built %.1f ms, shown %.1f ms (%d rows in the view)\n", run + 1, built, shown, rows);
    }
    SetModalRunner({});
    std::printf("typing 可乐 among %d goods: list built median %.1f ms, shown median %.1f ms (target 100 ms: %.1fx)\n", goods,
                median(builtMs), median(shownMs), median(shownMs) / 100.0);
    screen.Ticket.deleteTicket();
    screen.close();
    return 0;
}
