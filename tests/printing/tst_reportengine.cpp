// Fixed layouts: a list laid out on pages (rows per page, padding, totals on the last
// page, page footers), read back from a written PDF, cells wrapped in GBK bytes, the
// paper options, and the preview window with its paper setting.
#include "PdfText.h"
#include "TestDatabase.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/GbkText.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "platform/Settings.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name as a QString; every ExecSql call and Transaction in this file uses it, so the
// rows land in the database that TestDatabase prepares.
const QString kDb = QString::fromUtf8(kDatabaseName);

// n goods rows G001.. with price 1.5 each and a name full of quotes and markup.
void addGoods(int n) {
    // All n inserts share one transaction that is committed at the end. A failing QVERIFY returns
    // from the function before commit is reached.
    Transaction tx(kDb);
    // Example: i = 7 gives code "G007" (zero-padded to width 3 in base 10), record id "7", and a
    // name containing a single quote, a double quote and markup characters. Later checks expect
    // the name back unchanged. The zero padding keeps code order equal to row order under ORDER BY
    // and under the string comparisons in groupSubtotals.
    for (int i = 1; i <= n; ++i)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,"
                                            "ENDPRODUCT_RECORD_ID,ENDPRODUCT_NAME,SELL_PRICE) VALUES(%1,'01',%2,%3,1.5)")
                                 .arg(Quoted(QStringLiteral("G%1").arg(i, 3, 10, QLatin1Char('0'))),
                                      Quoted(QString::number(i)),
                                      Quoted(QStringLiteral("商品'%1\"<&>").arg(i)))));
    tx.commit();
}

// Four columns, one per cell of the string rows used with LayoutReportRows. The first has an empty
// field and prints the serial number. The last, the price column, carries totals with two
// decimals; totalsKeepTheLastRowsCompany switches them off through its total member.
TReportDefinition goodsList() {
    TReportDefinition r;
    r.title = QStringLiteral("商品列表");
    r.columns = {{QStringLiteral("序号"), {}, 4, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 14},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 24},
                 {QStringLiteral("售价"), QStringLiteral("SELL_PRICE"), 10, Qt::AlignRight, true, 2}};
    return r;
}

// Only Text items are kept, in their layout order. Several tests compare indexOf results, so they
// depend on this order: subtotals after their group's rows, the total after the last row.
QStringList pageTexts(const TReportPage& p) {
    QStringList out;
    for (const TReportItem& it : p.items)
        if (it.kind == TReportItem::Text) out << it.text;
    return out;
}

}  // namespace

// Each slot is one QtTest case. A slot ending in _data supplies the rows for the slot with the
// same name.
class TestReportEngine : public QObject {
    Q_OBJECT
private slots:
    void twoPageListWithTotalsOnTheLastPage();
    void groupSubtotals();
    void totalsAddWhatWasStored();
    void shortPagesArePadded_data();
    void shortPagesArePadded();
    void cellsWrapInGbkBytes();
    void longValuesLieWholeInTheirCells_data();
    void longValuesLieWholeInTheirCells();
    void totalsKeepTheLastRowsCompany_data();
    void totalsKeepTheLastRowsCompany();
    void tooWideForThePaperSaysSo();
    void paperOptions_data();
    void paperOptions();
    void previewPagesAndStatus();
    void paperSettingIsStored_data();
    void paperSettingIsStored();
    void printingWithoutPrinterSaysSo();
    void longReportsPageByPage_data();
    void longReportsPageByPage();
    void longPdfStoppedByEsc();
};

void TestReportEngine::twoPageListWithTotalsOnTheLastPage() {
    TestDatabase db;
    // 45 rows at 30 per page give 30 detail rows on page 1 and 15 on page 2.
    addGoods(45);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    // The cursor is placed on row 7 before layout, so the compare below shows that LayoutReport
    // returns the query to the row it found.
    q.setRecNo(7);
    TReportDefinition r = goodsList();
    r.rowsPerPage = 30;
    r.footerText = QStringLiteral("制表人:张三");
    const TReportLayout l = LayoutReport(r, q);
    QCOMPARE(q.recNo(), 7);  // back on its row
    QCOMPARE(l.pageCount(), 2);
    QCOMPARE(l.pages[0].detailRows, 30);
    QCOMPARE(l.pages[1].detailRows, 15);
    const QStringList first = pageTexts(l.pages[0]), last = pageTexts(l.pages[1]);
    QVERIFY(first.contains(QStringLiteral("共2页  第1页")));
    QVERIFY(last.contains(QStringLiteral("共2页  第2页")));
    QVERIFY(last.contains(QStringLiteral("制表人:张三")));
    QVERIFY(first.contains(QStringLiteral("商品名称")));  // column header on every page
    QVERIFY(last.contains(QStringLiteral("商品名称")));
    QVERIFY(!first.contains(QStringLiteral("合计")));
    QVERIFY(last.contains(QStringLiteral("合计")));
    // 45 rows × 1.5 = 67.5, shown with the column's two decimals as "67.50".
    QVERIFY(last.contains(QStringLiteral("67.50")));  // 45 x 1.5 through FormatMoney
    QVERIFY(last.contains(QStringLiteral("商品'45\"<&>")));

    if (!kvtest::CanReadPdf()) QSKIP("pdftotext (poppler-utils) is not installed: the PDF pages cannot be read back");
    const QString pdf = db.dataDir() + QStringLiteral("/list.pdf");
    // The PDF is written from the same layout, so page count and positions can be compared with
    // the items above.
    QVERIFY(SaveReportPdf(l, pdf));
    const auto pages = kvtest::ReadPdfWords(pdf);
    QCOMPARE(pages.size(), 2);
    struct Found {
        double y, right;
    };
    // Returns the top and right edge of the first word whose text matches exactly. If there is no
    // match it returns {-1, -1}, so a negative y means "not on this page".
    auto find = [](const kvtest::PdfPage& words, const QString& t) {
        for (const kvtest::PdfWord& w : words)
            if (w.text == t) return Found{w.box.top(), w.box.right()};
        return Found{-1, -1};
    };
    // Page 1 ends at row 30, page 2 begins with row 31 where row 1 stood. (Names are
    // looked for: the PDF's text map is reliable for them, not for every glyph.)
    auto name = [](int i) { return QStringLiteral("商品'%1\"<&>").arg(i); };
    QVERIFY(find(pages[0], name(30)).y > 0);
    QVERIFY(find(pages[0], name(31)).y < 0);
    const Found n31 = find(pages[1], name(31)), n45 = find(pages[1], name(45));
    QVERIFY(n31.y > 0 && n45.y > n31.y);
    // Row 31 stands at the same height on page 2 as row 1 on page 1, so the title and column
    // header take the same room on every page.
    QCOMPARE(n31.y, find(pages[0], name(1)).y);
    // The total stands under the price column (both right-aligned), below the last row.
    const Found total = find(pages[1], QStringLiteral("67.50"));
    QVERIFY(total.y > n45.y);
    // Both cells are right-aligned in the price column, so their right edges agree to within one
    // PDF unit.
    QVERIFY(qAbs(total.right - find(pages[1], QStringLiteral("1.50")).right) < 1);
    QVERIFY(find(pages[0], QStringLiteral("67.50")).y < 0);
}

// G001–G002 fall in the first NOTE group at 1.5 each, giving 3.00. G003–G005 fall in the second at
// 2 each, giving 6.00. The grand total is 9.00. groupRows = 2 means one subtotal line per group.
void TestReportEngine::groupSubtotals() {
    TestDatabase db;
    addGoods(5);
    // The comparison on the code works as a range because the codes are zero-padded to three
    // digits.
    ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '一类' WHERE ENDPRODUCT_ID <= 'G002'"));
    ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET NOTE = '二类', SELL_PRICE = 2 WHERE ENDPRODUCT_ID > 'G002'"));
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r = goodsList();
    r.groupField = QStringLiteral("NOTE");
    r.summaryLines = {QStringLiteral("审核:")};
    const TReportLayout l = LayoutReport(r, q);
    QCOMPARE(l.pages[0].detailRows, 5);
    QCOMPARE(l.pages[0].groupRows, 2);
    const QStringList t = pageTexts(l.pages[0]);
    // Each group closes with its subtotal under the price; the total of all follows.
    const qsizetype first = t.indexOf(QStringLiteral("一类 小计")), second = t.indexOf(QStringLiteral("二类 小计"));
    QVERIFY(first > t.indexOf(QStringLiteral("G002")) && first < t.indexOf(QStringLiteral("G003")));
    // QStringList::value returns an empty string when the index is out of range, so a missing
    // subtotal fails the compare instead of reading past the list.
    QCOMPARE(t.value(first + 1), QStringLiteral("3.00"));
    QVERIFY(second > t.indexOf(QStringLiteral("G005")));
    QCOMPARE(t.value(second + 1), QStringLiteral("6.00"));
    QCOMPARE(t.value(t.indexOf(QStringLiteral("合计")) + 1), QStringLiteral("9.00"));
    QVERIFY(t.indexOf(QStringLiteral("审核:")) > t.indexOf(QStringLiteral("合计")));
}

// Cells are rounded for printing; their totals are not the sums of those roundings.
void TestReportEngine::totalsAddWhatWasStored() {
    TestDatabase db;
    addGoods(3);
    ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET SELL_PRICE = 0.333, ENDPRODUCT_NUMBER = 0.333"));
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r = goodsList();
    // The fourth initializer is the alignment, then totals on, then two decimals. The quantity
    // flag set next is what separates how this column's total is shown from the price total.
    TReportColumn number{QStringLiteral("数量"), QStringLiteral("ENDPRODUCT_NUMBER"), 10, Qt::AlignRight, true, 2};
    number.quantity = true;
    r.columns.push_back(number);
    const QStringList t = pageTexts(LayoutReport(r, q).pages[0]);
    QCOMPARE(t.count(QStringLiteral("0.33")), 6);  // each cell as printed
    const qsizetype total = t.indexOf(QStringLiteral("合计"));
    QVERIFY(total >= 0);
    // The two texts after the totals label are the price total and then the quantity total, in
    // column order.
    QCOMPARE(t.mid(total + 1, 2), (QStringList{QStringLiteral("1.00"), QStringLiteral("0.999")}));
}

// Every row uses 12 rows per page. Examples: 5 rows padded leave 12 − 5 = 7 filler rows. With
// isSummary set, one fewer, so 6. With 14 rows, page 1 is full (0 fillers) and page 2 holds 2 rows
// plus 10 fillers. With exactly 12 rows there is one page and no fillers.
void TestReportEngine::shortPagesArePadded_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("summary");
    QTest::addColumn<QList<int>>("fillers");
    QTest::newRow("no padding") << 5 << false << false << QList<int>{0};
    QTest::newRow("padded to 12") << 5 << true << false << QList<int>{7};
    QTest::newRow("summary stops one early") << 5 << true << true << QList<int>{6};
    QTest::newRow("full first page, padded last") << 14 << true << false << QList<int>{0, 10};
    QTest::newRow("exactly full") << 12 << true << false << QList<int>{0};
}

void TestReportEngine::shortPagesArePadded() {
    QFETCH(int, rows);
    QFETCH(bool, pad);
    QFETCH(bool, summary);
    QFETCH(QList<int>, fillers);
    TReportDefinition r = goodsList();
    r.rowsPerPage = 12;
    r.padRows = pad;
    r.isSummary = summary;
    std::vector<QStringList> data;
    // Each row has four cells, one for each goodsList column. LayoutReportRows takes these strings
    // directly, with no query.
    for (int i = 0; i < rows; ++i) data.push_back({QString::number(i + 1), QStringLiteral("G"), QStringLiteral("x"), QStringLiteral("1")});
    const TReportLayout l = LayoutReportRows(r, data);
    // The length of the fillers list doubles as the expected page count.
    QCOMPARE(l.pageCount(), fillers.size());
    for (int p = 0; p < l.pageCount(); ++p) QCOMPARE(l.pages[size_t(p)].fillerRows, fillers[p]);
}

void TestReportEngine::cellsWrapInGbkBytes() {
    TReportDefinition r;
    r.columns = {{QStringLiteral("名称"), QStringLiteral("A"), 14, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("规格"), QStringLiteral("B"), 5}};
    // 1 byte then Chinese: the 8th character would straddle byte 14, so it starts line 2.
    const QString name = QStringLiteral("a中华人民共和国万岁万岁");
    const TReportLayout l = LayoutReportRows(r, {{name, QStringLiteral("中华人民")}});
    QStringList texts = pageTexts(l.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("a中华人民共和")));
    QVERIFY(texts.contains(QStringLiteral("国万岁万岁")));
    QVERIFY(texts.contains(QStringLiteral("中华人民")));  // no longer cut at 5 bytes: the column widens
    // Every text must fit in 14 GBK bytes. The page footer is the only allowed exception.
    for (const QString& t : texts) QVERIFY2(GbkLength(t) <= 14 || t == QStringLiteral("共1页  第1页"), qPrintable(t));
}

namespace {
// Values that do not fit the widths windows declare: a 13-digit code, a full time
// stamp, a 12-digit amount, a 50-byte name.
const QString kCode = QStringLiteral("6901234567892");
// 19 bytes, for a column declared 10 wide.
const QString kStamp = QStringLiteral("2026-12-13 09:41:22");
// 15 bytes, for a column declared 8 wide.
const QString kAmount = QStringLiteral("987654321098.76");
// 25 Chinese characters, so 50 GBK bytes; the test asserts this before anything else.
const QString kName = QStringLiteral("五常有机稻花香大米礼盒装特级精选东北黑龙江产地直供");
}  // namespace

// Three combinations of paper and font. wrapName turns on wrapping for the name column. When the
// font is below 10 points, the name column also gets its own 8-point size through the eighth
// initializer.
void TestReportEngine::longValuesLieWholeInTheirCells_data() {
    QTest::addColumn<QString>("paper");
    QTest::addColumn<double>("fontPt");
    QTest::addColumn<bool>("wrapName");
    QTest::newRow("A4, the name a plain column") << QStringLiteral("A4") << 10.0 << false;
    QTest::newRow("A5 landscape, the name wraps") << QStringLiteral("A5横向打印") << 10.0 << true;
    QTest::newRow("9 points, a long name at 8") << QStringLiteral("A4") << 9.0 << true;
}

void TestReportEngine::longValuesLieWholeInTheirCells() {
    QFETCH(QString, paper);
    QFETCH(double, fontPt);
    QFETCH(bool, wrapName);
    // Checked before the skip, so this premise holds even where the PDF cannot be read back.
    QCOMPARE(GbkLength(kName), 50);
    if (!kvtest::CanReadPdf()) QSKIP("pdftotext (poppler-utils) is not installed: the PDF pages cannot be read back");
    TReportDefinition r;
    r.title = QStringLiteral("收银操作记录");
    r.paper = PaperFromOption(paper);
    r.fontPt = fontPt;
    r.columns = {{QStringLiteral("序号"), {}, 4, Qt::AlignRight},
                 {QStringLiteral("时间"), QStringLiteral("T"), 10},
                 {QStringLiteral("单据编号"), QStringLiteral("S"), 9},
                 {QStringLiteral("商品编码"), QStringLiteral("C"), 8},
                 {QStringLiteral("商品名称"), QStringLiteral("N"), 20, Qt::AlignLeft, false, -1, wrapName, fontPt < 10 ? 8.0 : 0.0},
                 {QStringLiteral("原值"), QStringLiteral("O"), 6},
                 {QStringLiteral("金额"), QStringLiteral("M"), 8, Qt::AlignRight, true, 2}};
    std::vector<QStringList> rows;
    for (int i = 1; i <= 3; ++i)
        rows.push_back({QString::number(i), kStamp, QStringLiteral("20261213000%1").arg(i), kCode, kName, QStringLiteral("12.50"), kAmount});
    const TReportLayout l = LayoutReportRows(r, rows);
    // An empty problem means the engine found room for every column, unlike
    // tooWideForThePaperSaysSo.
    QVERIFY(l.problem.isEmpty());
    // The process id in the file name keeps concurrent test runs from writing the same file.
    const QString pdf = QDir::temp().filePath(QStringLiteral("kvshop-whole-%1.pdf").arg(QCoreApplication::applicationPid()));
    QVERIFY(SaveReportPdf(l, pdf));
    const auto pages = kvtest::ReadPdfWords(pdf);
    QFile::remove(pdf);
    QCOMPARE(pages.size(), l.pageCount());
    // The helper compares the words read from page 1 of the PDF with the cell rectangles of the
    // layout's first page. Every word that lies outside its cell is reported in the failure
    // message.
    const QStringList outside = kvtest::WordsOutsideTheirCells(l.pages[0], pages[0]);
    QVERIFY2(outside.isEmpty(), qPrintable(outside.join(QStringLiteral("; "))));
    const QStringList cells = kvtest::CellTexts(l.pages[0], pages[0]);
    // The last value is the amount total: 3 × 987654321098.76 = 2962962963296.28. It must appear
    // whole in the totals cell, as must the other long values.
    for (const QString& v : {QStringLiteral("序号"), kStamp, QStringLiteral("202612130003"), kCode, kName, kAmount,
                             QStringLiteral("2962962963296.28")})
        QVERIFY2(kvtest::CellShows(cells, v), qPrintable(v + QStringLiteral(" not whole in: ") + cells.join(u'|')));
}

// Closing lines come either from the totals row of the price column or from two summary lines with
// totals switched off.
void TestReportEngine::totalsKeepTheLastRowsCompany_data() {
    QTest::addColumn<bool>("totalsRow");
    QTest::newRow("totals row") << true;
    QTest::newRow("summary lines") << false;
}

void TestReportEngine::totalsKeepTheLastRowsCompany() {
    QFETCH(bool, totalsRow);
    TReportDefinition r = goodsList();
    if (!totalsRow) {
        r.columns.back().total = false;
        r.summaryLines = {QStringLiteral("合计: 1.00"), QStringLiteral("制表:      审核:")};
    }
    auto rows = [](int n) {
        std::vector<QStringList> data;
        for (int i = 0; i < n; ++i) data.push_back({QString::number(i + 1), QStringLiteral("G%1").arg(i), QStringLiteral("x"), QStringLiteral("1")});
        return data;
    };
    // As many rows as the first page holds: the closing lines would stand alone.
    const int full = LayoutReportRows(r, rows(200)).pages[0].detailRows;
    const TReportLayout l = LayoutReportRows(r, rows(full));
    QCOMPARE(l.pageCount(), 2);
    QVERIFY(l.pages[1].detailRows >= 1);
    // Together the two pages hold every row once, none lost or repeated.
    QCOMPARE(l.pages[0].detailRows + l.pages[1].detailRows, full);
    const QStringList last = pageTexts(l.pages[1]);
    QVERIFY(last.contains(QString::number(full)));
    QVERIFY(last.contains(totalsRow ? QStringLiteral("合计") : QStringLiteral("合计: 1.00")));
}

// Twelve 10-wide amount columns are added to the four goodsList columns, each with one long amount
// in the single row. The layout then reports a problem and gives one page with the title and a
// notice in place of the rows.
void TestReportEngine::tooWideForThePaperSaysSo() {
    TReportDefinition r = goodsList();
    r.title = QStringLiteral("商品销售单据列表");
    QStringList row{QStringLiteral("1"), kCode, kName};
    for (int i = 0; i < 12; ++i) {
        r.columns.push_back({QStringLiteral("金额%1").arg(i), QStringLiteral("M%1").arg(i), 10, Qt::AlignRight, true, 2});
        row << kAmount;
    }
    const TReportLayout l = LayoutReportRows(r, {row});
    QVERIFY(!l.problem.isEmpty());
    const QString pdf = QDir::temp().filePath(QStringLiteral("kvshop-too-wide-%1.pdf").arg(QCoreApplication::applicationPid()));
    if (SaveReportPdf(l, pdf)) kvtest::ShootPdf(pdf, QStringLiteral("too-wide"));  // with KVSHOP_SHOTS: a picture
    QFile::remove(pdf);
    QCOMPARE(l.pageCount(), 1);
    const QStringList texts = pageTexts(l.pages[0]);
    QVERIFY(texts.contains(QStringLiteral("商品销售单据列表")));
    QVERIFY2(texts.join(QString()).contains(QStringLiteral("纸张上只有190毫米")), qPrintable(texts.join(u'|')));
    // No amount digits and no code appear on the page: the rows are left out entirely.
    for (const QString& t : texts) QVERIFY2(!t.contains(QStringLiteral("987")) && t != kCode, qPrintable(t));
    // The preview shows the notice and prints nothing.
    RecordMessages messages;
    auto* form = new TPrevForm;
    form->setReport(l);
    QVERIFY(!form->printButton->isEnabled());
    QVERIFY(!form->pdfButton->isEnabled());
    bool dialog = false;
    // PrintDialog() returns a replaceable function by reference. The original is saved and
    // restored so later tests get it back. The replacement only records that a print dialog would
    // have opened.
    auto saved = TPrevForm::PrintDialog();
    TPrevForm::PrintDialog() = [&](QPrinter&, QWidget*) { return dialog = true; };
    // F11 is the print key of the preview; printingWithoutPrinterSaysSo uses it too.
    QTest::keyClick(form, Qt::Key_F11);
    TPrevForm::PrintDialog() = saved;
    QVERIFY(!dialog);
    delete form;
}

// Sizes are in millimetres. A custom option "width ×height" is parsed into its two numbers. An
// option with the layout prefix names a setting, not a paper, and gives the A4 size.
void TestReportEngine::paperOptions_data() {
    QTest::addColumn<QString>("option");
    QTest::addColumn<QSizeF>("page");
    QTest::newRow("A4") << QStringLiteral("A4") << QSizeF(210, 297);
    QTest::newRow("A4 landscape") << QStringLiteral("A4横向打印") << QSizeF(297, 210);
    QTest::newRow("A5 landscape") << QStringLiteral("A5横向打印") << QSizeF(210, 148);
    QTest::newRow("custom") << QStringLiteral("自定义:210 ×140") << QSizeF(210, 140);
    QTest::newRow("layout item") << QStringLiteral("设置:打印商品编码") << QSizeF(210, 297);
}

void TestReportEngine::paperOptions() {
    QFETCH(QString, option);
    QFETCH(QSizeF, page);
    QCOMPARE(PaperFromOption(option).sizeMm(), page);
    TReportDefinition r = goodsList();
    r.paper = PaperFromOption(option);
    // Even with no rows, the layout carries the paper's page size.
    QCOMPARE(LayoutReportRows(r, {}).pageMm, page);
}

void TestReportEngine::previewPagesAndStatus() {
    TestDatabase db;
    addGoods(45);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r = goodsList();
    // 45 rows at 20 per page give 3 pages: 20, 20 and 5 rows.
    r.rowsPerPage = 20;
    QPointer<TPrevForm> form = PreviewReport(r, q);
    QCOMPARE(form->pageCount(), 3);
    QCOMPARE(form->statusText(), QStringLiteral("总共3页,第1页"));
    // The Excel button shows here. The setting button shows only in paperSettingIsStored, where
    // PrintOptionMode is set.
    QVERIFY(form->excelButton->isVisibleTo(form));
    QVERIFY(!form->settingButton->isVisibleTo(form));
    form->lastButton->click();
    QCOMPARE(form->currentPage(), 3);
    QCOMPARE(form->statusText(), QStringLiteral("总共3页, 第3页"));
    // Next on the last page keeps the form on page 3.
    form->nextButton->click();
    QCOMPARE(form->currentPage(), 3);
    form->priorButton->click();
    QCOMPARE(form->statusText(), QStringLiteral("总共3页, 第2页"));
    form->zoom100Button->click();
    QCOMPARE(form->zoomFactor(), 1.0);
    // Action 1 of the popup menu zooms in from 1.0 to 2.0.
    form->popup->actions()[1]->trigger();  // 放大
    QCOMPARE(form->zoomFactor(), 2.0);
    // The PDF copy holds the same pages.
    const QString pdf = db.dataDir() + QStringLiteral("/p.pdf");
    // The replaced chooser checks the proposed name, which is the report title plus ".pdf", and
    // returns a path in the test's data directory. QVERIFY sits in its own void lambda because on
    // failure it returns, which the QString-returning chooser cannot do.
    TPrevForm::PdfFileChooser() = [&](const QString& proposed) {
        [&] { QVERIFY(proposed.endsWith(QStringLiteral("商品列表.pdf"))); }();
        return pdf;
    };
    form->pdfButton->click();
    // More than 1000 bytes serves as a rough check that pages were written, not just an empty
    // file.
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QTest::keyClick(form, Qt::Key_Escape);
    // Escape closes the form and the form is deleted. The QPointer then becomes null, and
    // QTRY_VERIFY keeps the event loop running until it does.
    QTRY_VERIFY(form.isNull());
}

// current is the form's stored 0-based option index. choose is the 1-based entry picked in the
// dialog, where 0 means the dialog is rejected. Example: choosing 2 (the A5 entry) stores "1"
// under the name. Choosing 5 (a layout entry) stores "4" under "Set" plus the name. The same item
// as current, or a rejected dialog, stores nothing and says nothing.
void TestReportEngine::paperSettingIsStored_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("choose");
    QTest::addColumn<QString>("paper");     // stored under the name afterwards
    QTest::addColumn<QString>("layout");    // stored under "Set" + name
    QTest::addColumn<bool>("told");
    QTest::newRow("A5 landscape") << 0 << 2 << QStringLiteral("1") << QString() << true;
    QTest::newRow("custom") << 0 << 3 << QStringLiteral("2") << QString() << true;
    QTest::newRow("with goods code") << 0 << 5 << QString() << QStringLiteral("4") << true;
    QTest::newRow("same item") << 1 << 2 << QString() << QString() << false;
    QTest::newRow("closed") << 0 << 0 << QString() << QString() << false;
}

void TestReportEngine::paperSettingIsStored() {
    QFETCH(int, current);
    QFETCH(int, choose);
    QFETCH(QString, paper);
    QFETCH(QString, layout);
    QFETCH(bool, told);
    TestDatabase db;
    RecordMessages messages;
    auto* form = new TPrevForm;
    form->PrintOptionMode = true;
    // Options are separated by ';'. The dialog lists the layout entries without their prefix, as
    // the expected list below shows.
    form->PrintOptions = QStringLiteral("A4;A5横向打印;自定义:210 ×140;设置:不打印商品编码;设置:打印商品编码");
    form->PrintSettingName = QStringLiteral("RepStockInto");
    form->PrintOptionIndex = current;
    form->setReport(LayoutReportRows(goodsList(), {}));
    QVERIFY(form->settingButton->isVisibleTo(form));
    QStringList shown;
    {
        // ScopedModalScript runs this lambda on the modal dialog that the click opens. It records
        // the listed texts, then either rejects the dialog or picks an entry and confirms.
        kv::ScopedModalScript script([&](QDialog& d) {
            auto& f = dynamic_cast<TSelectOptionForm&>(d);
            for (auto* item : f.items()) shown << item->text();
            if (choose == 0) return d.reject();
            f.setChosen(choose);
            f.okButton()->click();
        });
        form->settingButton->click();
    }
    QCOMPARE(shown, (QStringList{QStringLiteral("A4"), QStringLiteral("A5横向打印"), QStringLiteral("自定义:210 ×140"),
                                 QStringLiteral("不打印商品编码"), QStringLiteral("打印商品编码")}));
    QCOMPARE(ReadSetting(QStringLiteral("RepStockInto")), paper);
    QCOMPARE(ReadSetting(QStringLiteral("SetRepStockInto")), layout);
    // The reopen notice is shown only when a choice actually changed the stored setting.
    QCOMPARE(messages->texts().contains(QStringLiteral("请关闭打印预览窗口后，再重新打开")), told);
    delete form;
}

void TestReportEngine::printingWithoutPrinterSaysSo() {
    RecordMessages messages;
    auto* form = new TPrevForm;
    form->setReport(LayoutReportRows(goodsList(), {{QStringLiteral("1")}}));
    auto saved = TPrevForm::HasPrinter();
    // With no printer reported, F11 must give the notice and never reach the print dialog.
    TPrevForm::HasPrinter() = [] { return false; };
    bool dialog = false;
    auto savedDialog = TPrevForm::PrintDialog();
    TPrevForm::PrintDialog() = [&](QPrinter&, QWidget*) { return dialog = true; };
    QTest::keyClick(form, Qt::Key_F11);
    TPrevForm::HasPrinter() = saved;
    TPrevForm::PrintDialog() = savedDialog;
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("未安装打印机，可以按“F8 PDF”把报表保存为PDF文件")});
    QCOMPARE(messages->messages[0].caption, QStringLiteral("提示信息"));
    QVERIFY(!dialog);
    delete form;
}

QTEST_MAIN(TestReportEngine)
#include "tst_reportengine.moc"

void TestReportEngine::longReportsPageByPage_data() {
    QTest::addColumn<int>("rowsPerPage");
    QTest::addColumn<bool>("pad");
    QTest::addColumn<bool>("grouped");
    QTest::addColumn<bool>("summary");
    QTest::newRow("21 a page, totals") << 21 << false << false << false;
    QTest::newRow("as many as fit, groups, summary") << 0 << false << true << true;
    QTest::newRow("34 a page, padded, summary") << 34 << true << false << true;
}

// A long report made page by page holds every row once, in order, on pages that hold
// no more than they may, each with its footer of the page count; the totals once, at
// the end; and any page asked for again is the same page.
void TestReportEngine::longReportsPageByPage() {
    QFETCH(int, rowsPerPage);
    QFETCH(bool, pad);
    QFETCH(bool, grouped);
    QFETCH(bool, summary);
    TReportDefinition r = goodsList();
    r.columns[2].wrap = true;  // names longer than the column break into two lines
    r.rowsPerPage = rowsPerPage;
    r.padRows = pad;
    r.isSummary = pad;
    if (summary) r.summaryLines = {QStringLiteral("制表：张三"), QStringLiteral("审核：")};
    if (grouped) r.groupField = QStringLiteral("GROUP");
    std::vector<QStringList> rows;
    // 3001 rows at 1.50 each total 4501.5, printed as "4,501.50". Every seventh name is long
    // enough to wrap into two lines, so pages hold fewer rows than lines.
    const int n = 3001;
    for (int i = 1; i <= n; ++i) {
        const QString name = i % 7 == 0 ? QStringLiteral("长名称商品组合装特价销售第%1号赠品一份").arg(i) : QStringLiteral("商品%1").arg(i);
        rows.push_back({QString::number(i), QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0')), name, QStringLiteral("1.50")});
    }
    // TReportPages builds one page at a time on request through page(p); all() gives the whole
    // layout for comparison.
    const TReportPages pages(r, rows);
    QVERIFY(pages.pageCount() > 20);
    // Paper height minus margin, in millimetres. Every item must end above this line, with 0.01
    // allowed for floating-point error.
    const double bottom = r.paper.sizeMm().height() - r.paper.marginMm;
    int seen = 0, totals = 0;
    QString lastCode;
    for (int p = 0; p < pages.pageCount(); ++p) {
        const TReportPage page = pages.page(p);
        if (rowsPerPage > 0) QVERIFY(page.detailRows <= rowsPerPage);
        seen += page.detailRows;
        const QStringList texts = pageTexts(page);
        QVERIFY2(texts.contains(QStringLiteral("共%1页  第%2页").arg(pages.pageCount()).arg(p + 1)), qPrintable(QString::number(p)));
        for (const QString& t : texts) {
            // Codes are zero-padded to five digits, so string order is row order. Strictly
            // increasing codes show that each row appears once and in order across all pages.
            if (t.startsWith(QLatin1Char('G'))) {
                QVERIFY2(t > lastCode, qPrintable(t));
                lastCode = t;
            }
            // Counted over all pages, the totals label must appear exactly once.
            if (t == QStringLiteral("合计")) ++totals;
        }
        for (const TReportItem& it : page.items) QVERIFY2(it.rect.bottom() <= bottom + 0.01, qPrintable(it.text));
    }
    QCOMPARE(seen, n);
    QCOMPARE(totals, 1);
    QVERIFY(pageTexts(pages.page(pages.pageCount() - 1)).contains(QStringLiteral("4,501.50")));
    // Made again, a page is the same page.
    const int middle = pages.pageCount() / 2;
    // Asking for the same page twice gives the same texts, and its item count matches that page in
    // the full layout.
    QCOMPARE(pageTexts(pages.page(middle)), pageTexts(pages.page(middle)));
    QCOMPARE(pages.page(middle).items.size(), pages.all().pages[size_t(middle)].items.size());
}

// Esc on the progress window of a long PDF stops the writing as "停止" does: no file is
// left and nothing is said.
void TestReportEngine::longPdfStoppedByEsc() {
    TestDatabase db;
    RecordMessages messages;
    TReportDefinition r = goodsList();
    r.rowsPerPage = 20;
    std::vector<QStringList> rows;
    for (int i = 1; i <= 2000; ++i) rows.push_back({QString::number(i), QStringLiteral("G%1").arg(i), QStringLiteral("商品%1").arg(i), QStringLiteral("1.50")});
    QPointer<TPrevForm> form = new TPrevForm;
    form->setPages(TReportPages(r, rows));
    QVERIFY(form->pageCount() > 50);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    const QString pdf = db.dataDir() + QStringLiteral("/stopped.pdf");
    TPrevForm::PdfFileChooser() = [&](const QString&) { return pdf; };
    int escapes = 0;
    QTimer esc;
    // A zero-interval timer fires whenever the event loop runs, including inside the PDF writing.
    // It sends Escape once to the visible progress window, and the escapes counter blocks repeats.
    QObject::connect(&esc, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<TThreadForm*>(w); progress && progress->isVisible() && escapes == 0) {
                ++escapes;
                // The key goes to the focused child when there is one, as a real key press would;
                // otherwise it goes to the window.
                QWidget* focused = progress->focusWidget() ? progress->focusWidget() : progress;
                QTest::keyClick(focused, Qt::Key_Escape);
            }
    });
    esc.start(0);
    form->pdfButton->setFocus();
    // Space activates the focused PDF button. The timer can fire only while this call's handling
    // runs the event loop, so escapes == 1 afterwards shows the progress window was up during the
    // writing.
    QTest::keyClick(form->pdfButton, Qt::Key_Space);
    esc.stop();
    QCOMPARE(escapes, 1);
    QVERIFY(!QFileInfo::exists(pdf));
    QCOMPARE(messages->texts(), QStringList());
    delete form;
}
