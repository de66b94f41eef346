// The goods window on a large catalogue: 100,000 goods in 1,000 categories. Opens the
// real window (offscreen) and times the root list, the list of a category with 50
// descendants, and a name find. Prints figures and ratios; asserts nothing.
#include "BenchUsage.h"
#include "BenchShop.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/KVChildUnit.h"
#include "goods/EndProductFormUnit.h"
#include "goods/GoodsLogic.h"
#include "platform/EngineConfig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace kv;

namespace {

// Elapsed nanoseconds as fractional milliseconds, finer than QElapsedTimer::elapsed().
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// 20 top-level categories, each with 7 below it, each of those with 6: 1,000 in all.
// The first top-level category has 50 descendants (one fourth-level category), the
// last second-level one has 5 children instead of 6.
QStringList makeCategories(Database& db) {
    // One prepared statement serves every category row; add only rebinds it.
    Statement ins = db.prepare(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID) "
                                              "VALUES(:ID,:NAME,:PRIOR,:ORD)"));
    QStringList leaves;
    int n = 0;
    // n both counts the rows inserted and numbers their names, 类别0, 类别1 and so on.
    const auto add = [&](const QString& id, const QString& prior, int order) {
        ins.bind(QStringLiteral("ID"), id);
        ins.bind(QStringLiteral("NAME"), QStringLiteral("类别%1").arg(n++));
        ins.bind(QStringLiteral("PRIOR"), prior);
        ins.bind(QStringLiteral("ORD"), order);
        ins.execute();
    };
    for (int a = 0; a < 20; ++a) {
        // Top-level ids are T00 to T19, padded to two digits.
        const QString top = QStringLiteral("T%1").arg(a, 2, 10, QLatin1Char('0'));
        add(top, QStringLiteral("G001"), a + 1);
        for (int b = 0; b < 7; ++b) {
            const QString mid = top + QStringLiteral("M%1").arg(b);
            add(mid, top, b + 1);
            // Counts: 20 top-level, 140 second-level and 20 × 7 × 6 − 1 = 839 third-level make
            // 999.
            const int children = (a == 19 && b == 6) ? 5 : 6;
            for (int c = 0; c < children; ++c) {
                const QString leaf = mid + QStringLiteral("L%1").arg(c);
                add(leaf, mid, c + 1);
                // Only third-level ids are collected, so goods are placed in third-level
                // categories only.
                leaves << leaf;
            }
        }
    }
    // The 1,000th category hangs below T00M0L0, which gives T00 7 + 42 + 1 = 50 descendants.
    add(QStringLiteral("T00M0L0X"), QStringLiteral("T00M0L0"), 1);
    std::printf("categories: %d (top-level T00 has 50 descendants)\n", n);
    return leaves;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_goods_window [GOODS]\n"
                        "  the goods window over GOODS goods (default 100000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    // Set before QApplication is built, since the platform plugin is chosen then; a platform given
    // by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 100000;
    BenchShop shop;
    Database& db = shop.db;
    QElapsedTimer t;
    t.start();
    {
        Transaction tx(db);
        // The categories go into the same transaction as the goods.
        const QStringList leaves = makeCategories(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "SELL_PRICE,COST_PRICE,ENDPRODUCT_NUMBER,ENDPRODUCT_MIN_NUMBER) VALUES(:R,:ID,:T,:NAME,'瓶',:P,:C,:N,10)"));
        const QStringList words = {QStringLiteral("可乐"), QStringLiteral("果汁"), QStringLiteral("牛奶"), QStringLiteral("饼干"),
                                   QStringLiteral("大米"), QStringLiteral("洗发水"), QStringLiteral("纸巾")};
        for (int i = 0; i < goods; ++i) {
            ins.bind(QStringLiteral("R"), QStringLiteral("C%1").arg(i, 12, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("ID"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            // 839 leaves and the step 7 share no factor, so every leaf receives goods: i = 120
            // gives 840 % 839 = leaf 1.
            ins.bind(QStringLiteral("T"), leaves[(i * 7) % leaves.size()]);
            // Seven words in turn, so one name in seven holds 可乐, e.g. i = 0 gives 商品可乐0.
            ins.bind(QStringLiteral("NAME"), QStringLiteral("商品%1%2").arg(words[i % words.size()]).arg(i));
            ins.bind(QStringLiteral("P"), 1.5 + i % 100);
            ins.bind(QStringLiteral("C"), 1.0 + i % 80);
            // Stock cycles 0 to 49 against a minimum of 10, so some goods sit below their minimum.
            ins.bind(QStringLiteral("N"), i % 50);
            ins.execute();
        }
        tx.commit();
    }
    std::printf("insert %d goods: %.0f ms\n", goods, ms(t));
    AppUserId = QStringLiteral("B1");
    AppUserName = QStringLiteral("bench");
    // Grants user B1 every listed right except verify on the goods entry program, found by its
    // group and program names.
    ExecSql(QString::fromUtf8(kDatabaseName),
            QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,"
                           "PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'B1',C.COMPOSE_ID,P.PROGRAM_ID,'是','是','是','是','是',"
                           "'否','是' FROM SYS_COMPOSE_TABLE C, SYS_PROGRAM_TABLE P WHERE P.COMPOSE_ID = C.COMPOSE_ID AND "
                           "C.COMPOSE_NAME = '商品库房管理' AND P.PROGRAM_NAME = '商品资料录入编辑'"));

    // The machine is shared: every figure is the best of three runs.
    const auto best = [](const std::function<void()>& f) {
        // The smallest of three timings is kept, which damps noise from other load.
        double b = 1e12;
        for (int i = 0; i < 3; ++i) {
            QElapsedTimer t;
            t.start();
            f();
            b = std::min(b, ms(t));
        }
        return b;
    };

    // Where a full list's time goes: the rows alone, then with the goods rules.
    const double rows = best([] {
        // A bare query over the same SQL, as the baseline for the described query below.
        TKVQuery plain;
        plain.setSql(GoodsListSql({}, {}));
        plain.open();
    });
    const double described = best([] {
        TKVQuery q;
        DescribeGoodsQuery(q, true);
        q.setSql(GoodsListSql({}, {}));
        q.open();
    });
    std::printf("read all rows: %.0f ms; with the computed amounts and category names: %.0f ms (%.1fx)\n", rows, described,
                described / rows);

    // Opening: the sort question answered with its first choice, the tree built and the
    // root's list (every goods row) loaded, shown on screen.
    ScopedModalScript answer([](QDialog& d) { d.accept(); });
    // The window outlives the timed runs; each run closes and deletes the one before, so the timed
    // cost is that of a new window, and the last one stays for the measurements that follow.
    TEndProductForm* w = nullptr;
    const double open = best([&] {
        if (w) {
            w->close();
            delete w;
        }
        w = new TEndProductForm;
        w->KVChild->show(90);
        // Runs pending events so the showing and loading fall inside the timing.
        QApplication::processEvents();
    });
    std::printf("open the goods window (root list, %d rows): %.0f ms\n", w->Query.recordCount(), open);

    QTreeWidgetItem* root = w->tree->rootNode();
    QTreeWidgetItem* top = root->child(0);
    // Choosing a node also reloads from the other node first; time one change alone.
    const auto change = [&](QTreeWidgetItem* from, QTreeWidgetItem* to) {
        double b = 1e12;
        for (int i = 0; i < 3; ++i) {
            // Selecting the source node first, untimed, makes each timed selection a real change
            // of node.
            w->tree->setCurrentItem(from);
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            w->tree->setCurrentItem(to);
            QApplication::processEvents();
            b = std::min(b, ms(t));
        }
        return b;
    };
    const double sub = change(root, top);
    std::printf("category with 50 descendants (%d rows): %.0f ms\n", w->Query.recordCount(), sub);
    QElapsedTimer t2;
    t2.start();
    // The filter is built again on its own to time it apart from the reload.
    const QString filter = GoodsCategoryFilter(QStringLiteral("T00"), false);
    std::printf("  of which the depth-first filter (%lld characters): %.1f ms\n", qlonglong(filter.size()), ms(t2));
    const double rootAgain = change(top, root);
    std::printf("root list from a category (%d rows): %.0f ms\n", w->Query.recordCount(), rootAgain);

    const double find = best([&] {
        // The find keeps the window's current list filter and order; the root is selected after
        // the previous change.
        ReopenQuery(w->Query, GoodsFindHead(w->listFilter()) + QStringLiteral("(ENDPRODUCT_NAME LIKE '%可乐%')") + w->orderClause());
        QApplication::processEvents();
    });
    std::printf("name find \"可乐\" over all goods (%d rows): %.0f ms\n", w->Query.recordCount(), find);

    std::printf("ratios to a one-second budget: open %.2f, 50-descendant category %.2f, root %.2f, find %.2f\n", open / 1000,
                sub / 1000, rootAgain / 1000, find / 1000);
    // The window was created with new, so it is closed and deleted here.
    w->close();
    delete w;
    return 0;
}
