// The print preview of the sales goods report over 100,000 goods as the report window
// makes it: the statement's rows in a query, then the report's pages settled (texts,
// widths, page breaks) and its first page made and painted; beside it every page made
// (what a preview that lays everything out did). Prints figures and ratios only.
//
//   bench_reportpages [goods]
#include "BenchUsage.h"
#include "BenchShop.h"
#include "ProcessMemory.h"
#include "YearShop.h"

#include "data/AppValues.h"
#include "data/Query.h"
#include "printing/ReportEngine.h"
#include "reports/ReportsLogic.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <ctime>

using namespace kv;

namespace {
double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }
// The machine is shared: the processor time tells the work's own cost.
double cpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_reportpages [GOODS]\n"
                        "  the preview of the sales goods report over GOODS goods (100000 by default): its pages settled and the\n"
                        "  first page made and painted, beside every page made at once; times and resident memory\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kvtest::YearShopSize size;
    size.goods = argc > 1 ? atoi(argv[1]) : 100000;
    size.days = 1;
    size.ticketsPerDay = size.goods / 10;
    BenchShop shop;
    kvtest::FillYearShop(shop.db, size);
    TQuery q;
    q.setSql(SellEndproductSql(size.first, size.first, {}, 0));
    q.open();
    std::printf("%d rows of the sales goods report; resident %.0f MB\n", q.recordCount(), kvtest::ResidentMb());

    // The report as the report window declares it, on landscape paper.
    TReportDefinition r;
    r.title = QStringLiteral("商品销售数据统计报表");
    r.headerLines = {QStringLiteral("丰和超市"), QStringLiteral("统计范围：2026年01月01日 --- 2026年12月31日")};
    r.paper = TReportPaper::A4Landscape();
    r.rowsPerPage = 21;
    r.totalCaption = QStringLiteral("合计:");
    r.totalSign = true;
    r.totalDecimals = 10;
    r.footerText = QStringLiteral("打印日期:2026-12-31");
    r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
    const struct {
        const char *caption, *field;
    } cols[] = {{"商品编码", "ENDPRODUCT_ID"},      {"商品名称", "ENDPRODUCT_NAME"},   {"销售数量", "SELL_NUMBER"},
                {"折扣金额", "SELL_KICKBACK_MONEY"}, {"实售金额", "SELL_REAL_MONEY"},   {"销售利润", "SELL_GAIN_MONEY"},
                {"退货数量", "RETURN_NUMBER"},       {"折扣金额", "RETURN_KICKBACK_MONEY"}, {"实退金额", "RETURN_REAL_MONEY"},
                {"退货利润", "RETURN_GAIN_MONEY"}};
    for (const auto& c : cols) {
        const QString field = QString::fromLatin1(c.field);
        const bool name = field == QLatin1String("ENDPRODUCT_NAME");
        const bool number = !name && field != QLatin1String("ENDPRODUCT_ID");
        r.columns.push_back({QString::fromUtf8(c.caption), field, name ? 30 : number ? 14 : 12, number ? Qt::AlignRight : Qt::AlignLeft,
                             number, number ? 2 : -1, name});
    }

    const double before = kvtest::ResidentMb();
    QElapsedTimer t;
    t.start();
    double cpu = cpuMs();
    const TReportPages pages(r, q);
    const double settled = ms(t), settledCpu = cpuMs() - cpu;
    t.restart();
    cpu = cpuMs();
    QImage image(1200, 850, QImage::Format_RGB32);
    {
        QPainter p(&image);
        PaintReportPage(p, pages.page(0), 4.0);
    }
    const double first = ms(t), firstCpu = cpuMs() - cpu;
    std::printf("pages settled %.0f ms (cpu %.0f; %d pages), first page made and painted %.0f ms (cpu %.0f): %.0f ms in all "
                "(cpu %.0f); resident %.0f MB (+%.0f)\n",
                settled, settledCpu, pages.pageCount(), first, firstCpu, settled + first, settledCpu + firstCpu, kvtest::ResidentMb(),
                kvtest::ResidentMb() - before);
    t.restart();
    cpu = cpuMs();
    const TReportLayout all = pages.all();
    std::printf("every page made at once: %.0f ms more (cpu %.0f, %.1fx the first page's); resident %.0f MB\n", ms(t), cpuMs() - cpu,
                (cpuMs() - cpu) / (settledCpu + firstCpu), kvtest::ResidentMb());
    return 0;
}
