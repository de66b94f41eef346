// A shop's year of data as its user meets it. Builds two shops side by side, SMALL (the
// 339 sample goods and a month of settled days) and BIG (100,000 goods in 1,000
// categories and a settled year: 73,000 tickets, 730,000 lines), seeded; with --three a
// third, 300,000 goods and three years. Each shop is then opened by a process of its
// own through the real program (data module, main window, its menu) on the offscreen
// platform, which times the windows that grow with the data and reads its resident
// memory before, while and after each is open:
//   商品资料录入编辑 (the goods window, sorted by code),
//   已日结商品销售单据查询 with 全部数据,
//   商品销售数据统计报表 over the whole range, its print preview (F11) to the first page,
//   every window closed again.
// The same on a private PostgreSQL server (unless --file-only). Prints figures and
// ratios only; the machine is shared, so each time is the median of three runs.
//
//   bench_yeardata [--three | --three-only] [--file-only] [--server-only]
//   bench_yeardata --build DIR   (only builds BIG in the data folder DIR, registered in
//                                 $KVSHOP_HOME, for a look at the real program)
#include "BenchUsage.h"
#include "BenchServer.h"
#include "ProcessMemory.h"
#include "YearShop.h"

#include "app/DMUnit.h"
#include "app/MainFormUnit.h"
#include "controls/KVComboEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "forms/ExclusionGroups.h"
#include "forms/KVBaseFormUnit.h"
#include "goods/GoodsImportLogic.h"
#include "platform/Settings.h"
#include "printing/PrevFormUnit.h"
#include "reports/ReportFormsUnit.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace kv;

namespace {

// Converts the timer's elapsed nanoseconds to milliseconds: 1,500,000 ns gives 1.5.
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

// The vector is taken by value, so sorting leaves the caller's copy alone. The result is the
// element at size/2: three runs {40, 12, 25} sort to 12, 25, 40 and give 25. An empty vector gives
// 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// ---- the measuring process: one shop, opened as the program opens it ----

void grantEverything() {
    // Adds a user B1 and, for every program listed in SYS_PROGRAM_TABLE, a rights row with each
    // right column set to the same value. This lets the menu open each measured window for the
    // user that measure sets as AppUserId.
    ExecSql(QString::fromUtf8(kDatabaseName),
            QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                           "VALUES('B1','bench','x','是','有效')"));
    ExecSql(QString::fromUtf8(kDatabaseName),
            QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,"
                           "PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'B1',COMPOSE_ID,PROGRAM_ID,'是','是','是','是','是','是','是' "
                           "FROM SYS_PROGRAM_TABLE"));
}

// Skips forms flagged closing or hidden, so a window still closing from the previous run is never
// taken for the new one.
TKVBaseForm* shownWindow(TMainForm& main, const QString& name) {
    for (TKVBaseForm* f : main.findChildren<TKVBaseForm*>())
        if (f->objectName() == name && !f->closing && f->isVisible()) return f;
    return nullptr;
}

// Searches the top-level widgets, not the main window's children, and returns the first visible
// preview, or null if none is visible.
TPrevForm* shownPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Five event passes let events posted by the last step (closing, painting) run before memory is
// read.
void settle() {
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

// What one run of one window measured.
struct Sample {
    // ms is the run's time. during and after are resident MB while the window is open and after it
    // closed. rows holds a count (report rows or preview pages) and is empty for the other
    // windows.
    double ms = 0;
    double during = 0, after = 0;  // MB resident
    QString rows;
};

// Fields are space-separated and read by position in measureIn, so rows must not contain a space.
void print(const char* key, const Sample& s) {
    std::printf("FIG %s %.1f %.1f %.1f %s\n", key, s.ms, s.during, s.after, qPrintable(s.rows));
    std::fflush(stdout);
}

// Resident MB of each mapped file (and of the process's own memory, "[own]"), from
// /proc/self/smaps: what stays after the windows close, and whose it is.
std::map<QString, double> residentByMapping() {
    // Returns an empty map if the file cannot be opened.
    std::map<QString, double> out;
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly)) return out;
    QString mapping;
    for (const QByteArray& line : smaps.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        if (w.isEmpty() || w[0].isEmpty()) continue;
        // A mapping header begins with an address range holding '-' and has at least five fields.
        // Its sixth field, if it starts with '/', names the file; anything else counts as "[own]".
        // The Rss lines below it belong to that mapping.
        if (w[0].contains('-') && w.size() >= 5) {
            mapping = w.size() >= 6 && w[5].startsWith('/') ? QString::fromUtf8(w[5]) : QStringLiteral("[own]");
        } else if (w[0] == "Rss:" && w.size() >= 2) {
            // Rss is in kB and is summed per name: two mappings of one library with 2048 kB and
            // 1024 kB give 3.0 MB.
            out[mapping] += w[1].toDouble() / 1024.0;
        }
    }
    return out;
}

// Runs in the child process started by measureIn. from and to are date texts for the report range,
// and to also becomes AppToday.
int measure(const QString& from, const QString& to) {
    // The environment is set before QApplication is built, since the platform is chosen at
    // construction.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KVSHOP_SPLASH_MS", "0");
    int argc = 1;
    char name[] = "bench_yeardata";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    // The user and date are set before the data module and main window are created.
    AppUserId = QStringLiteral("B1");
    AppUserName = QStringLiteral("bench");
    AppIsAdmin = true;
    AppToday = to;
    ExclusionCounters::reset();
    TDM dm;
    // Exit codes: 2 when the data module or main window fails, 3 when the window is never exposed,
    // 4 when a window does not appear, 5 when no preview does. measureIn treats any non-zero code
    // as a failure.
    if (dm.startFailed()) return 2;
    TMainForm main(dm);
    if (main.createFailed()) return 2;
    grantEverything();
    // A year's totals are wider than a portrait page holds: the report prints landscape.
    WriteSetting(QStringLiteral("RepSumSellList"), QStringLiteral("1"));
    main.resize(1280, 800);
    main.show();
    if (!QTest::qWaitForWindowExposed(&main)) return 3;
    settle();
    // The total is written in the "during" field and the process's own memory in the "after"
    // field; measureIn reads them back as main and mainHeap.
    std::printf("FIG main 0 %.1f %.1f\n", kvtest::ResidentMb(), kvtest::ResidentAnonymousMb());
    // Snapshot per mapping, compared after every window has closed.
    const std::map<QString, double> atMain = residentByMapping();

    // Each dialog on the way is answered as a user would answer it.
    QElapsedTimer sinceAnswer;
    // Each modal dialog is answered the same way. A button with that text is clicked; the report's
    // range form gets the two dates and OK; any other dialog is accepted. sinceAnswer restarts at
    // every answer, so the tickets and report times start at the last answer, not at the menu
    // click.
    ScopedModalScript script([&](QDialog& d) {
        for (QPushButton* b : d.findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("全部数据")) {
                sinceAnswer.start();
                b->click();
                return;
            }
        if (auto* s = qobject_cast<TSumReportSelectForm*>(&d)) {
            s->EditFromDate->setText(from);
            s->EditToDate->setText(to);
            sinceAnswer.start();
            s->ButtonOK->click();
            return;
        }
        sinceAnswer.start();
        d.accept();  // the sort question: its first choice
    });
    // Triggers the menu command, then polls for up to 3000 event passes until the named window is
    // shown. It returns null if the window never appears.
    const auto open = [&](const char* command, const char* window) -> TKVBaseForm* {
        main.menuAction(QString::fromUtf8(command))->trigger();
        TKVBaseForm* w = nullptr;
        for (int i = 0; i < 3000 && !w; ++i) {
            QApplication::processEvents();
            w = shownWindow(main, QString::fromLatin1(window));
        }
        return w;
    };
    // Settling after close lets the window finish closing before the "after" memory is read.
    const auto close = [&](QWidget* w) {
        w->close();
        settle();
    };

    // The goods window, sorted by code.
    for (int run = 0; run < 3; ++run) {
        Sample s;
        QElapsedTimer t;
        t.start();
        TKVBaseForm* w = open("商品资料录入编辑", "EndProductForm");
        if (!w) return 4;
        // A forced synchronous paint makes the time include drawing the window's rows.
        w->repaint();
        // The goods time runs from the menu click, so it includes answering the sort question.
        s.ms = ms(t);
        s.during = kvtest::ResidentMb();
        close(w);
        s.after = kvtest::ResidentMb();
        print("goods", s);
    }
    // The settled tickets, every one of them.
    for (int run = 0; run < 3; ++run) {
        Sample s;
        TKVBaseForm* w = open("已日结商品销售单据查询", "POSQueryForm");
        if (!w) return 4;
        settle();
        w->repaint();
        // Timed from the last dialog answer, so the wait for the answer itself is left out.
        s.ms = ms(sinceAnswer);
        s.during = kvtest::ResidentMb();
        close(w);
        s.after = kvtest::ResidentMb();
        print("tickets", s);
    }
    // The sales goods report of the whole range, then its preview to the first page.
    for (int run = 0; run < 3; ++run) {
        Sample s, p;
        auto* w = static_cast<TSumReportForm*>(open("商品销售数据统计报表", "SumSellEndproductForm"));
        if (!w) return 4;
        // Waits up to 6000 × 5 ms = 30 s for the report's query to become active.
        for (int i = 0; i < 6000 && !w->Query.active(); ++i) QTest::qWait(5);
        w->repaint();
        s.ms = ms(sinceAnswer);
        s.during = kvtest::ResidentMb();
        s.rows = QString::number(w->Query.recordCount());
        QElapsedTimer t;
        t.start();
        // The preview is looked for right after the key press, with no polling as open has; if
        // none is visible, the process exits with 5.
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* preview = shownPreview();
        if (!preview) return 5;
        preview->repaint();
        p.ms = ms(t);
        p.during = kvtest::ResidentMb();
        p.rows = QString::number(preview->pageCount());
        // The preview closes first, so its "after" figure is taken while the report is still open.
        close(preview);
        p.after = kvtest::ResidentMb();
        close(w);
        s.after = kvtest::ResidentMb();
        print("report", s);
        print("preview", p);
    }
    settle();
    std::printf("FIG closed 0 %.1f %.1f\n", kvtest::ResidentMb(), kvtest::ResidentAnonymousMb());
    // What grew since the main window showed, largest first.
    std::vector<std::pair<double, QString>> grown;
    // Mappings that did not exist when the main window showed count in full; only growth of at
    // least 1 MB is kept.
    for (const auto& [mapping, mb] : residentByMapping()) {
        const auto was = atMain.find(mapping);
        const double more = mb - (was == atMain.end() ? 0 : was->second);
        if (more >= 1) grown.push_back({more, mapping});
    }
    // Sorting with reverse iterators puts the largest growth first, since pairs compare on MB. At
    // most six lines are printed, with a path cut to its file name unless that name is empty.
    std::sort(grown.rbegin(), grown.rend());
    for (size_t i = 0; i < grown.size() && i < 6; ++i)
        std::printf("GREW %s +%.0f MB\n", qPrintable(QFileInfo(grown[i].second).fileName().isEmpty() ? grown[i].second : QFileInfo(grown[i].second).fileName()), grown[i].first);
    return 0;
}

// ---- the building process ----

struct Shop {
    // The label names the shop in printed lines and table columns.
    const char* label;
    kvtest::YearShopSize size;
    bool sample = false;  // the sample catalogue instead of made-up goods
};

// samples maps a window key ("goods", "tickets", "report", "preview") to one Sample per run. main
// and closed are total resident MB.
struct Figures {
    std::map<QString, std::vector<Sample>> samples;
    double main = 0, closed = 0;
    double mainHeap = 0, closedHeap = 0;  // the process's own memory, without files' pages
    QString note;
};

// Re-runs this program with --measure, the first day and the last settled day. KVSHOP_HOME points
// at the shop's folder so the child opens that shop. Standard error passes through and standard
// output is parsed.
Figures measureIn(const BenchShop& shop, const kvtest::YearShopFigures& built) {
    Figures f;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KVSHOP_HOME"), shop.tmp.path());
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--measure"), QStringLiteral("2026-01-01"), built.last.toString(Qt::ISODate)});
    // Waits at most 30 minutes. A timeout or non-zero exit leaves the figures empty with only a
    // note.
    if (!child.waitForFinished(30 * 60 * 1000) || child.exitCode() != 0) {
        f.note = QStringLiteral("the measuring process failed (exit %1)").arg(child.exitCode());
        return f;
    }
    QStringList grew;
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        if (line.startsWith("GREW ")) grew << QString::fromUtf8(line.mid(5));
        const QList<QByteArray> w = line.split(' ');
        if (w.size() < 5 || w[0] != "FIG") continue;
        // The field order matches print: ms, during, after, then rows if present.
        Sample s{w[2].toDouble(), w[3].toDouble(), w[4].toDouble(), w.size() > 5 ? QString::fromUtf8(w[5]) : QString()};
        // The main and closed lines carry the total in "during" and the process's own memory in
        // "after".
        if (w[1] == "main") {
            f.main = s.during;
            f.mainHeap = s.after;
        } else if (w[1] == "closed") {
            f.closed = s.during;
            f.closedHeap = s.after;
        }
        else f.samples[QString::fromLatin1(w[1])].push_back(s);
    }
    if (!grew.isEmpty()) f.note = QStringLiteral("resident since the main window showed: ") + grew.join(QStringLiteral(", "));
    return f;
}

// The build time covers the catalogue import, the fill and ANALYZE.
Figures buildAndMeasure(const Shop& s, const QString& server, const char* engine) {
    BenchShop shop(server);
    ShopFolder folder(shop);
    QElapsedTimer t;
    t.start();
    if (s.sample) {
        const GoodsImportResult imported = ImportGoodsCsv(QStringLiteral(KVSHOP_SOURCE_DIR "/resources/goods/sample-catalogue.csv"));
        if (!imported.errors.isEmpty()) std::printf("  import: %s\n", qPrintable(imported.errors.join(QLatin1Char(' '))));
    }
    const kvtest::YearShopFigures built = kvtest::FillYearShop(shop.db, s.size);
    ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
    const double filled = ms(t) / 1000;
    QString bytes;
    if (shop.db.sqlite()) {
        // A SQLite shop's size is its file plus the "-wal" file beside it, in whole MB.
        const qint64 size = QFileInfo(shop.db.filePath()).size() + QFileInfo(shop.db.filePath() + QStringLiteral("-wal")).size();
        bytes = QStringLiteral("%1 MB").arg(double(size) / 1048576.0, 0, 'f', 0);
    } else {
        // On the server, the size is the database's own pretty-printed text.
        bytes = QueryString(QString::fromUtf8(kDatabaseName), QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))"));
    }
    std::printf("%s %-6s %7d goods %6d categories %7d tickets %8d lines %7d settlement rows; built in %.0f s; %s\n", engine,
                s.label, built.goods, built.categories, built.tickets, built.lines, built.settlementRows, filled, qPrintable(bytes));
    std::fflush(stdout);
    // The shop and its folder stay alive while the child measures, and go away only when this
    // returns.
    return measureIn(shop, built);
}

// Each cell shows the median time of the runs, the highest "during" MB, the last "after" MB and
// the last run's count.
void table(const char* engine, const std::vector<std::pair<const char*, Figures>>& shops) {
    struct Row {
        const char* key;
        const char* what;
        double goalMs;
    };
    const Row rows[] = {{"goods", "商品资料录入编辑 (goods window)", 200},
                        {"tickets", "已日结商品销售单据查询 → 全部数据", 300},
                        {"report", "sales goods report, rows shown", 1000},
                        {"preview", "its print preview, first page", 1000}};
    std::printf("\n%s: median ms (resident MB while open / after it closed)\n", engine);
    std::printf("%-40s", "");
    for (const auto& [label, f] : shops) std::printf(" %-30s", label);
    std::printf(" %-12s goal\n", "ratio");
    for (const Row& r : rows) {
        std::printf("%-40s", r.what);
        std::vector<double> times;
        for (const auto& [label, f] : shops) {
            const auto it = f.samples.find(QString::fromLatin1(r.key));
            if (it == f.samples.end() || it->second.empty()) {
                std::printf(" %-30s", "-");
                // A missing window records time 0; a ratio against it then prints "-" if it is the
                // first shop, or 0.0x otherwise.
                times.push_back(0);
                continue;
            }
            std::vector<double> t, during, after;
            for (const Sample& s : it->second) {
                t.push_back(s.ms);
                during.push_back(s.during);
                after.push_back(s.after);
            }
            const QString cell = QStringLiteral("%1 (%2/%3 MB)%4")
                                     .arg(median(t), 0, 'f', 0)
                                     .arg(*std::max_element(during.begin(), during.end()), 0, 'f', 0)
                                     .arg(after.back(), 0, 'f', 0)
                                     .arg(it->second.back().rows.isEmpty() ? QString() : QStringLiteral(" ") + it->second.back().rows);
            std::printf(" %-30s", qPrintable(cell));
            times.push_back(median(t));
        }
        QStringList ratios;
        // Ratios are against the first shop: 40 ms for SMALL and 120 ms for BIG prints "3.0x".
        for (size_t i = 1; i < times.size(); ++i)
            ratios << (times[0] > 0 ? QString::number(times[i] / times[0], 'f', 1) + QLatin1Char('x') : QStringLiteral("-"));
        std::printf(" %-12s < %.0f ms\n", qPrintable(ratios.join(QLatin1Char(' '))), r.goalMs);
    }
    std::printf("%-40s", "main window / every window closed (MB)");
    for (const auto& [label, f] : shops) {
        // Growth from the main window to every window closed: 200 MB to 230 MB prints 15%.
        const QString cell = QStringLiteral("%1 / %2 (%3%)")
                                 .arg(f.main, 0, 'f', 0)
                                 .arg(f.closed, 0, 'f', 0)
                                 .arg(f.main > 0 ? (f.closed / f.main - 1) * 100 : 0, 0, 'f', 0);
        std::printf(" %-30s", qPrintable(cell));
    }
    std::printf(" %-12s within 20%%\n", "");
    std::printf("%-40s", "  of which its own (no files' pages)");
    for (const auto& [label, f] : shops) {
        const QString cell = QStringLiteral("%1 / %2 (%3%)")
                                 .arg(f.mainHeap, 0, 'f', 0)
                                 .arg(f.closedHeap, 0, 'f', 0)
                                 .arg(f.mainHeap > 0 ? (f.closedHeap / f.mainHeap - 1) * 100 : 0, 0, 'f', 0);
        std::printf(" %-30s", qPrintable(cell));
    }
    std::printf("\n");
    for (const auto& [label, f] : shops)
        if (!f.note.isEmpty()) std::printf("%s: %s\n", label, qPrintable(f.note));
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_yeardata [--three | --three-only] [--file-only | --server-only]\n"
                        "  a shop's year (SMALL and BIG; --three adds 300,000 goods over three years) opened through the\n"
                        "  program's windows on a shop file and on a PostgreSQL server: times and resident memory\n";
    // Only the listed flags are accepted; --measure and --build are the child and build modes.
    if (const int code = BenchUsage(argc, argv, usage, {"--three", "--three-only", "--file-only", "--server-only", "--measure", "--build"});
        code >= 0)
        return code;
    // Checked before QCoreApplication exists, since measure makes its own QApplication and a
    // process holds only one application object.
    if (argc == 4 && QByteArray(argv[1]) == "--measure") return measure(QString::fromLatin1(argv[2]), QString::fromLatin1(argv[3]));
    QCoreApplication app(argc, argv);
    // --build creates and fills a default-sized (BIG) shop in DIR and measures nothing.
    if (argc == 3 && QByteArray(argv[1]) == "--build") {
        const QString dir = QString::fromLocal8Bit(argv[2]);
        const QString error = CreateDatabase(dir, QString::fromUtf8(kAliasName));
        if (!error.isEmpty()) {
            std::printf("%s\n", qPrintable(error));
            return 1;
        }
        Database db;
        db.open(dir);
        const kvtest::YearShopFigures built = kvtest::FillYearShop(db, kvtest::YearShopSize{});
        ExecSql(QString::fromUtf8(kDatabaseName), QStringLiteral("ANALYZE"));
        std::printf("%d goods, %d tickets, %d lines, the last settled day %s\n", built.goods, built.tickets, built.lines,
                    qPrintable(built.last.toString(Qt::ISODate)));
        return 0;
    }
    const QStringList args = app.arguments();
    std::vector<Shop> shops;
    kvtest::YearShopSize small;
    // SMALL asks FillYearShop for zero goods over 30 days; its goods come from the catalogue
    // import in buildAndMeasure.
    small.goods = 0;
    small.days = 30;
    if (!args.contains(QStringLiteral("--three-only"))) {
        shops.push_back({"SMALL", small, true});
        shops.push_back({"BIG", kvtest::YearShopSize{}, false});
    }
    // Shops run in the order SMALL, BIG, THREE. With --three-only, THREE is the first and so the
    // base of every ratio.
    if (args.contains(QStringLiteral("--three")) || args.contains(QStringLiteral("--three-only"))) {
        kvtest::YearShopSize three;
        three.goods = 300000;
        three.categories = 3000;
        three.days = 3 * 365;
        shops.push_back({"THREE", three, false});
    }
    CleanUpOnSignals();
    if (!args.contains(QStringLiteral("--server-only"))) {
        std::vector<std::pair<const char*, Figures>> file;
        // An empty server name gives a shop file, as the embedded run does in the other benches.
        for (const Shop& s : shops) file.emplace_back(s.label, buildAndMeasure(s, {}, "file  "));
        table("embedded engine (a SQLite file)", file);
    }
    if (!args.contains(QStringLiteral("--file-only"))) {
        // The script hands the folder to the server's own user.
        QTemporaryDir serverDir(QDir::tempPath() + QStringLiteral("/kvbench-pg-XXXXXX"));
        const QString server = startServer(serverDir.path());
        if (!server.isEmpty()) {
            std::vector<std::pair<const char*, Figures>> onServer;
            // If a server build throws, the shops already measured are still tabled, and
            // stopServer runs either way.
            try {
                for (const Shop& s : shops) onServer.emplace_back(s.label, buildAndMeasure(s, server, "server"));
            } catch (const std::exception& e) {
                std::printf("server: %s\n", e.what());
            }
            stopServer();
            table("database server (PostgreSQL)", onServer);
        }
    }
    return 0;
}
