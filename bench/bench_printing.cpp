// What printing and export cost on a long list: laying out the goods list (from the data
// set and from ready rows), painting it into a PDF, and writing it to an .xlsx.
// Prints figures and ratios only.
#include "BenchUsage.h"
#include "data/Database.h"
#include "data/Query.h"
#include "data/MessageService.h"
#include "platform/EngineConfig.h"
#include "printing/KVExcelUnit.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_printing [GOODS]\n"
                        "  laying out, printing and exporting a list of GOODS goods (default 10000)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    // The offscreen platform must be set before QApplication is built, so the run needs no display
    // while still using the painting classes.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int goods = argc > 1 ? atoi(argv[1]) : 10000;
    QTemporaryDir tmp;
    // KVSHOP_HOME points at the temporary folder, set before CreateDatabase makes the shop's data
    // folder under it.
    qputenv("KVSHOP_HOME", tmp.path().toUtf8());
    const QString dir = tmp.path() + QStringLiteral("/shop/data");
    // A non-empty result from CreateDatabase ends the run with 1.
    if (!CreateDatabase(dir, QString::fromUtf8(kAliasName)).isEmpty()) return 1;
    Database db;
    db.open(dir);
    {
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
            "SELL_PRICE,ENDPRODUCT_NUMBER) VALUES(:R,:ID,:NAME,'个',:P,10)"));
        for (int i = 0; i < goods; ++i) {
            ins.bind(QStringLiteral("R"), QStringLiteral("T%1").arg(i));
            ins.bind(QStringLiteral("ID"), QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("NAME"), QStringLiteral("商品%1号 特级酱油五百毫升装").arg(i));
            ins.bind(QStringLiteral("P"), 1.5 + i % 100);
            ins.execute();
        }
        tx.commit();
    }
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();

    TReportDefinition r;
    r.title = QStringLiteral("商品列表");
    // Five columns; the first names no field, and its cells stay empty in the ready rows built
    // below.
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 14},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 24, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), 4},
                 {QStringLiteral("售价"), QStringLiteral("SELL_PRICE"), 10, Qt::AlignRight, true, 2}};
    QElapsedTimer t;
    t.start();
    // The rows loop below starts from q.first(), so it reads every row whatever position the
    // layout left the query in.
    const TReportLayout layout = LayoutReport(r, q);
    const double layoutMs = double(t.nsecsElapsed()) / 1e6;

    // Ready rows hold the same five cells as the columns, the first empty, so the second layout
    // does the same work from strings and the data-set ratio shows what reading the query costs.
    std::vector<QStringList> rows;
    for (q.first(); !q.eof(); q.next())
        rows.push_back({{}, q.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(),
                        q.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), QStringLiteral("个"),
                        q.fieldByName(QStringLiteral("SELL_PRICE")).asString()});
    t.restart();
    LayoutReportRows(r, rows);
    const double rowsMs = double(t.nsecsElapsed()) / 1e6;

    const QString pdf = tmp.path() + QStringLiteral("/list.pdf");
    t.restart();
    SaveReportPdf(layout, pdf);
    const double pdfMs = double(t.nsecsElapsed()) / 1e6;

    // The preview lives only inside the braces, so both building and tearing it down fall in the
    // preview time.
    t.restart();
    {
        TPrevForm preview;
        preview.setReport(layout);
    }
    const double previewMs = double(t.nsecsElapsed()) / 1e6;

    const QString xlsx = tmp.path() + QStringLiteral("/list.xlsx");
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = r.title;
    excel.ID = true;
    // The export description is made before the timer starts, so only writing the workbook is
    // timed.
    const TExcelExport e = ExcelExportFor(r, q);
    t.restart();
    excel.WriteWorkbook(xlsx, e.Fields, {}, e.Footer);
    const double xlsxMs = double(t.nsecsElapsed()) / 1e6;

    std::printf("goods rows                   %d\n", goods);
    std::printf("pages (A4 portrait)          %d\n", layout.pageCount());
    std::printf("layout from the data set     %8.1f ms  (%.2f us a row)\n", layoutMs, layoutMs * 1000 / goods);
    std::printf("layout from ready rows       %8.1f ms  (%.2f us a row)\n", rowsMs, rowsMs * 1000 / goods);
    // std::max(1, …) keeps a layout of no pages from dividing by zero.
    std::printf("PDF written                  %8.1f ms  (%.2f ms a page, %lld bytes)\n", pdfMs,
                pdfMs / std::max(1, layout.pageCount()), QFileInfo(pdf).size());
    std::printf("preview of every page        %8.1f ms  (%.2f ms a page)\n", previewMs, previewMs / std::max(1, layout.pageCount()));
    std::printf("xlsx written                 %8.1f ms  (%.2f us a row, %lld bytes)\n", xlsxMs, xlsxMs * 1000 / goods,
                QFileInfo(xlsx).size());
    std::printf("ratio PDF / layout           %8.1f\n", pdfMs / layoutMs);
    std::printf("ratio preview / layout       %8.1f\n", previewMs / layoutMs);
    std::printf("ratio xlsx / layout          %8.1f\n", xlsxMs / layoutMs);
    // A ratio above 1 means laying out from the data set took longer than from ready rows.
    std::printf("ratio data set / ready rows  %8.2f\n", layoutMs / rowsMs);
    return 0;
}
