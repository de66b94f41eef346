// Spreadsheet export: the layout (titles, heading, serial numbers, footer) and the
// text rule, read back from the written .xlsx; the refusals; the file then opened.
#include "TestDatabase.h"
#include "XlsxSheet.h"
#include "data/Amounts.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"

#include <QRegularExpression>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Database name passed to every ExecSql in this file; the inserts go through it rather than
// through a TQuery.
const QString kDb = QString::fromUtf8(kDatabaseName);

using Cell = kvtest::XlsxCell;
// Returns the written sheet's cells keyed by reference such as "A2". Cells that were never written
// are absent, so QMap::value gives a default Cell whose value is empty.
QMap<QString, Cell> readSheet(const QString& file, QString* sheetName = nullptr) {
    return kvtest::ReadXlsxSheet(file, sheetName);
}

// Inserts one goods row. The id fills both ENDPRODUCT_ID and ENDPRODUCT_RECORD_ID, and the type is
// always '01'. A failed QVERIFY here returns only from this helper, so the calling test goes on
// and fails at its own checks.
void addGoods(const QString& id, const QString& name, const QString& note, double price) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_RECORD_ID,"
                                        "ENDPRODUCT_NAME,NOTE,SELL_PRICE) VALUES(%1,'01',%1,%2,%3,%4)")
                             .arg(Quoted(id), Quoted(name), Quoted(note), QString::number(price))));
}

}  // namespace

class TestKVExcel : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A QSKIP in initTestCase skips every test in the class, because each one verifies its
        // result by reading the .xlsx back.
        if (!kvtest::CanReadXlsx())
            QSKIP("unzip is not installed: the written workbooks cannot be read back");
    }
    void textRule_data();
    void textRule();
    void layoutWithTitlesSerialAndFooter();
    void layoutWithoutTitlesOrSerial();
    void refusals();
    void sheetNamedAfterAnyTitle_data();
    void sheetNamedAfterAnyTitle();
    void moneyIsANumberInTheCurrencyFormat();
    void exportAsksForTheFileAndOpensIt();
};

// The rows pin the boundaries of the rule. Eight digits stay a number and nine become text. With a
// decimal point, nine bytes stay a number but eleven become text. A leading zero forces text
// unless a point follows it. Each Chinese character counts as two bytes, so five characters make
// ten bytes and become text, while four make eight and do not.
void TestKVExcel::textRule_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("asText");
    QTest::newRow("8-digit date") << QStringLiteral("20261212") << false;
    QTest::newRow("9 digits") << QStringLiteral("123456789") << true;
    QTest::newRow("9 bytes with a point") << QStringLiteral("12345.678") << false;
    QTest::newRow("10 digits") << QStringLiteral("1234567890") << true;
    QTest::newRow("11 bytes with a point") << QStringLiteral("1234567.890") << true;
    QTest::newRow("13-digit barcode") << QStringLiteral("6901234567892") << true;
    QTest::newRow("leading zero") << QStringLiteral("00012345") << true;
    QTest::newRow("leading zero, point") << QStringLiteral("0.5") << false;
    QTest::newRow("zero") << QStringLiteral("0") << false;
    QTest::newRow("chinese 5 chars") << QStringLiteral("中华人民国") << true;  // 10 bytes, no point
    QTest::newRow("chinese 4 chars") << QStringLiteral("中华人民") << false;
    QTest::newRow("grouped money") << QStringLiteral("1,234.50") << false;
}

void TestKVExcel::textRule() {
    QFETCH(QString, value);
    QFETCH(bool, asText);
    // The predicate is checked directly first. The rest of the test checks that a written cell
    // agrees with it.
    QCOMPARE(ExcelKeepsAsText(value), asText);

    TestDatabase db;
    RecordMessages messages;
    // The value goes into the only exported column. With no titles and no serial column, the
    // heading lands on A1 and this value on A2.
    addGoods(QStringLiteral("A"), value, {}, 1);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    q.open();
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = QStringLiteral("规则");
    const QString file = db.dataDir() + QStringLiteral("/rule.xlsx");
    // An empty returned string means the write succeeded. The last two arguments are the titles
    // and the footer, both empty here.
    QCOMPARE(excel.WriteWorkbook(file, {{QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")}}, {}, {}), QString());
    const auto cells = readSheet(file);
    const Cell c = cells.value(QStringLiteral("A2"));
    QCOMPARE(c.textFormat, asText);
    // A cell marked with the text format must also be stored as a string. A non-text row may still
    // come back as a string cell; in that case its exact text is compared instead of its number.
    if (asText) QVERIFY(c.text);
    if (c.text) QCOMPARE(c.value, value);
    else QCOMPARE(c.value.toDouble(), ParseMoney(value));
}

void TestKVExcel::layoutWithTitlesSerialAndFooter() {
    TestDatabase db;
    RecordMessages messages;
    // The quote, double quote, angle brackets and ampersand in the name must survive XML escaping
    // unchanged when read back at C4.
    addGoods(QStringLiteral("G1"), QStringLiteral("酱油'\"<&>"), QStringLiteral("备注"), 2.5);
    addGoods(QStringLiteral("G2"), QStringLiteral("米"), {}, 10);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    // The record position set here is compared again at the end, after the export has walked every
    // record.
    q.first();
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = QStringLiteral("商品入出库明细");
    // Setting ID adds a serial column at A with the heading "序号". This pushes the three fields
    // into B to D and numbers the records 1 and 2.
    excel.ID = true;
    const QString file = db.dataDir() + QStringLiteral("/t.xlsx");
    // Titles and footer are both lists indexed by column. An empty entry writes nothing. An entry
    // with a label puts the label on one row and its value on the row below.
    const QString r = excel.WriteWorkbook(
        file,
        {{QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("编码")}, {QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")},
         {QStringLiteral("SELL_PRICE"), QStringLiteral("售价")}},
        {{QStringLiteral("2026-12-12"), {}}, {}, {QStringLiteral("供应商甲"), QStringLiteral("供应商")}},
        {{QStringLiteral("合计"), {}}, {}, {QStringLiteral("12.50"), QStringLiteral("金额")}});
    QCOMPARE(r, QString());
    QString sheet;
    const auto c = readSheet(file, &sheet);
    QCOMPARE(sheet, QStringLiteral("商品入出库明细"));
    // Returns an empty string for any cell that was never written, so checks on absent cells
    // compare against "".
    auto v = [&](const char* ref) { return c.value(QString::fromLatin1(ref)).value; };
    // Titles: a value without label on row 1; label over value in column 3, which
    // (written last) puts the heading on row 3.
    QCOMPARE(v("A1"), QStringLiteral("2026-12-12"));
    QVERIFY(c.value(QStringLiteral("A1")).textFormat);  // 10 bytes, no point
    QCOMPARE(v("C1"), QStringLiteral("供应商"));
    QCOMPARE(v("C2"), QStringLiteral("供应商甲"));
    QCOMPARE(v("A3"), QStringLiteral("序号"));
    QCOMPARE(v("B3"), QStringLiteral("编码"));
    QCOMPARE(v("D3"), QStringLiteral("售价"));
    QCOMPARE(v("A4"), QStringLiteral("1"));
    QCOMPARE(v("B4"), QStringLiteral("G1"));
    QCOMPARE(v("C4"), QStringLiteral("酱油'\"<&>"));
    // 2.5 and 12.50 come back as "2.5" and "12.5", which shows they are stored as numbers rather
    // than the typed text.
    QCOMPARE(v("D4"), QStringLiteral("2.5"));
    QCOMPARE(v("A5"), QStringLiteral("2"));
    QCOMPARE(v("D5"), QStringLiteral("10"));
    // Footer from row 6, column i + 1.
    QCOMPARE(v("B6"), QStringLiteral("合计"));
    QCOMPARE(v("D6"), QStringLiteral("金额"));
    // The labelled footer entry puts its label on row 6 and its value on row 7, just as the
    // labelled title did on rows 1 and 2.
    QCOMPARE(v("D7"), QStringLiteral("12.5"));
    // Reading back position 0, the same as after first(), shows the export leaves the dataset on
    // the record it found.
    QCOMPARE(q.recNo(), 0);
}

void TestKVExcel::layoutWithoutTitlesOrSerial() {
    TestDatabase db;
    RecordMessages messages;
    addGoods(QStringLiteral("G1"), QStringLiteral("米"), {}, 3);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    q.open();
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = QStringLiteral("列表");
    const QString file = db.dataDir() + QStringLiteral("/n.xlsx");
    // The footer has an empty entry at index 0 and an unlabelled value at index 1. This gives
    // heading row 1, data row 2, footer row 3.
    QCOMPARE(excel.WriteWorkbook(file, {{QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")}, {QStringLiteral("SELL_PRICE"), QStringLiteral("售价")}},
                                 {}, {{}, {QStringLiteral("3.00"), {}}}),
             QString());
    const auto c = readSheet(file);
    QCOMPARE(c.value(QStringLiteral("A1")).value, QStringLiteral("名称"));
    QCOMPARE(c.value(QStringLiteral("A2")).value, QStringLiteral("米"));
    QCOMPARE(c.value(QStringLiteral("B2")).value, QStringLiteral("3"));
    // Without the serial column the footer stands one column right of its data column.
    QCOMPARE(c.value(QStringLiteral("C3")).value, QStringLiteral("3"));
    // The empty first footer entry writes no cell at all, not even an empty one.
    QVERIFY(!c.contains(QStringLiteral("B3")));
}

void TestKVExcel::refusals() {
    TestDatabase db;
    RecordMessages messages;
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    TKVExcel excel;
    const QString file = db.dataDir() + QStringLiteral("/r.xlsx");
    const TExcelFieldArray cols{{QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")}};
    // ReportName is still empty at this point, yet the data-source refusal is what comes back. The
    // dataset is checked before the name.
    QCOMPARE(excel.WriteWorkbook(file, cols, {}, {}), QStringLiteral("没有数据源"));
    excel.DataSet = &q;
    QCOMPARE(excel.WriteWorkbook(file, cols, {}, {}), QStringLiteral("没有数据源"));  // not open
    q.open();
    excel.ReportName = QStringLiteral("  ");
    // A name of only spaces counts as missing, so the name is judged after trimming.
    QCOMPARE(excel.WriteWorkbook(file, cols, {}, {}), QStringLiteral("没有报表名称"));
    excel.ReportName = QStringLiteral("空");
    // An open query with no rows is refused with its own message.
    QCOMPARE(excel.WriteWorkbook(file, cols, {}, {}), QStringLiteral("没有数据"));
    addGoods(QStringLiteral("G1"), QStringLiteral("米"), {}, 3);
    // The row was inserted after the query opened, so refresh re-runs it before the write that is
    // meant to reach the file step.
    q.refresh();
    // A folder that cannot be written: the message says which file, not that Excel is missing.
    excel.ReportName = QStringLiteral("好");
    const QString nowhere = db.dataDir() + QStringLiteral("/no/such/dir/x.xlsx");
    QCOMPARE(excel.WriteWorkbook(nowhere, cols, {}, {}), QStringLiteral("不能写入Excel文件:") + nowhere);
    // Each of the five refusals also records one message. None of them leaves a file behind,
    // either at the good path or at the bad one.
    QCOMPARE(messages->texts().size(), 5);
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(nowhere));
}

// Sheet names turn ":", "/", "\", "?", "*", "[" and "]" into their full-width forms. They are cut
// to 31 characters, and apostrophes at either end are dropped while inner ones stay.
void TestKVExcel::sheetNamedAfterAnyTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("sheet");
    QTest::newRow("colon") << QStringLiteral("收银操作记录: 2026-12-01 至 2026-12-13")
                           << QStringLiteral("收银操作记录： 2026-12-01 至 2026-12-13");
    QTest::newRow("slash and backslash") << QStringLiteral("入库/退货\\明细") << QStringLiteral("入库／退货＼明细");
    QTest::newRow("question, star, brackets") << QStringLiteral("a[b]?*") << QStringLiteral("a［b］？＊");
    // The title has thirty Chinese characters plus "ABC", 33 in all. Keeping 31 leaves the thirty
    // characters and "A".
    QTest::newRow("over 31 characters") << QStringLiteral("商品采购数据统计报表商品采购数据统计报表商品采购数据统计报表ABC")
                                        << QStringLiteral("商品采购数据统计报表商品采购数据统计报表商品采购数据统计报表A");
    QTest::newRow("apostrophes at the ends") << QStringLiteral("'张三's'") << QStringLiteral("张三's");
    QTest::newRow("plain") << QStringLiteral("商品资料") << QStringLiteral("商品资料");
}

void TestKVExcel::sheetNamedAfterAnyTitle() {
    QFETCH(QString, title);
    QFETCH(QString, sheet);
    TestDatabase db;
    RecordMessages messages;
    addGoods(QStringLiteral("G1"), QStringLiteral("米"), {}, 3);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    q.open();
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = title;
    const QString file = db.dataDir() + QStringLiteral("/s.xlsx");
    QCOMPARE(excel.WriteWorkbook(file, {{QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")}}, {}, {}), QString());
    // Renaming the sheet records no message, even when characters are replaced or dropped.
    QCOMPARE(messages->texts(), QStringList());
    QString name;
    const auto cells = readSheet(file, &name);
    QCOMPARE(name, sheet);
    QCOMPARE(cells.value(QStringLiteral("A2")).value, QStringLiteral("米"));
}

// Money columns and totals are numbers shown with the currency sign, so the sheet sums
// them; a quantity stays a plain number and a code stays text.
void TestKVExcel::moneyIsANumberInTheCurrencyFormat() {
    TestDatabase db;
    RecordMessages messages;
    // The thirteen-digit id stays text, as the text rule gives. The price is set afterward so the
    // row can take values too long for the insert helper.
    addGoods(QStringLiteral("6901234567892"), QStringLiteral("米"), {}, 0);
    // A price with twelve integer digits would be text under the text rule. In the money column it
    // must still be a number, which the check on B2 shows.
    QVERIFY(ExecSql(kDb, QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = 1234567890, SELL_PRICE = 123456789012.34")));
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    q.open();
    TKVExcel excel;
    excel.DataSet = &q;
    excel.ReportName = QStringLiteral("商品资料");
    const QString file = db.dataDir() + QStringLiteral("/m.xlsx");
    // Footer entry 0 has a label, so "金额合计" goes on B3 and 387 on B4. Entry 1 has no label and
    // goes to C3. The "￥" sign and the thousands comma are parsed away into plain numbers.
    QCOMPARE(excel.WriteWorkbook(file,
                                 {{QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("编码")},
                                  {QStringLiteral("SELL_PRICE"), QStringLiteral("售价")},
                                  {QStringLiteral("ENDPRODUCT_NUMBER"), QStringLiteral("数量")}},
                                 {}, {{QStringLiteral("￥387.00"), QStringLiteral("金额合计")}, {QStringLiteral("1,234.50"), {}}}),
             QString());
    const auto c = readSheet(file);
    // Checks one money cell: a number, not text-formatted, with the given value, and a number
    // format beginning with the quoted yuan sign and two decimals.
    const auto money = [&](const char* ref, double value) {
        const Cell cell = c.value(QString::fromLatin1(ref));
        QVERIFY2(!cell.text && !cell.textFormat, ref);
        QCOMPARE(cell.value.toDouble(), value);
        QVERIFY2(cell.format.startsWith(QStringLiteral("\"￥\"#,##0.00")), qPrintable(cell.format));
    };
    QVERIFY(c.value(QStringLiteral("A2")).text);  // the 13-digit code keeps its digits
    money("B2", 123456789012.34);
    QCOMPARE(c.value(QStringLiteral("C2")).value, QStringLiteral("1234567890"));
    // The quantity cell may carry no format or a plain one. The only requirement is that its
    // format has no currency sign.
    QVERIFY(c.value(QStringLiteral("C2")).format.isEmpty() || !c.value(QStringLiteral("C2")).format.contains(QStringLiteral("￥")));
    // The footer: a total with its sign, and one under the money column without it.
    QCOMPARE(c.value(QStringLiteral("B3")).value, QStringLiteral("金额合计"));
    money("B4", 387);
    money("C3", 1234.5);
}

// ExportReportToExcel takes a report definition rather than a field list. It asks the chooser for
// the target, writes the workbook, then hands the path to the opener.
void TestKVExcel::exportAsksForTheFileAndOpensIt() {
    TestDatabase db;
    RecordMessages messages;
    addGoods(QStringLiteral("G1"), QStringLiteral("米"), {}, 3);
    addGoods(QStringLiteral("G2"), QStringLiteral("面"), {}, 4.25);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    TReportDefinition r;
    r.title = QStringLiteral("商品列表");
    // The first column has a heading but no field. The price column also carries an alignment and
    // a flag.
    r.columns = {{QStringLiteral("序号"), {}, 4}, {QStringLiteral("名称"), QStringLiteral("ENDPRODUCT_NAME"), 20},
                 {QStringLiteral("售价"), QStringLiteral("SELL_PRICE"), 10, Qt::AlignRight, true}};
    const QString file = db.dataDir() + QStringLiteral("/商品列表.xlsx");
    QString proposed, opened;
    // Both hooks are returned by reference and shared by the whole class. They are saved here and
    // put back after the export so later tests get the originals.
    auto savedChooser = TKVExcel::SaveFileChooser();
    auto savedOpener = TKVExcel::FileOpener();
    // The chooser is offered the title plus ".xlsx" and returns the same path without the
    // extension. The export adds it back, which is why the opened path equals file.
    TKVExcel::SaveFileChooser() = [&](const QString& p) {
        proposed = p;
        return db.dataDir() + QStringLiteral("/商品列表");  // the extension is added
    };
    // When the opener returns false, exactly one message is recorded and it names the written
    // file.
    TKVExcel::FileOpener() = [&](const QString& p) {
        opened = p;
        return false;  // nothing can open it: the message says where it is
    };
    ExportReportToExcel(r, q);
    TKVExcel::SaveFileChooser() = savedChooser;
    TKVExcel::FileOpener() = savedOpener;
    QVERIFY(proposed.endsWith(QStringLiteral("/商品列表.xlsx")));
    QCOMPARE(opened, file);
    QCOMPARE(messages->texts().size(), 1);
    QVERIFY(messages->texts()[0].contains(file));
    const auto c = readSheet(file);
    QCOMPARE(c.value(QStringLiteral("A1")).value, QStringLiteral("序号"));
    // Heading on row 1, records on rows 2 and 3, and a total on row 4. The price total is 3 + 4.25
    // = 7.25 in C4, with "合计" in the column to its left.
    QCOMPARE(c.value(QStringLiteral("C3")).value, QStringLiteral("4.25"));
    QCOMPARE(c.value(QStringLiteral("B4")).value, QStringLiteral("合计"));
    QCOMPARE(c.value(QStringLiteral("C4")).value, QStringLiteral("7.25"));
}

QTEST_MAIN(TestKVExcel)
#include "tst_kvexcel.moc"
