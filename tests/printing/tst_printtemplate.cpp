// User templates: the body file round trip, "{...}" / "[...]" / "<单位名称>" cells
// printed for a single table ("M") and a master with detail rows ("MD"), roll paper and
// whole-page filling, bindings by name, and the catalogue keyed by PRINT_ID.
#include "TestDatabase.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "printing/PrintTemplate.h"
#include "printing/PrintTemplateLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Database name for the inserts; addGoods opens its transaction on it.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Inserts n goods in one committed transaction. Row i has id "G<i>", a name with quote, double
// quote and markup characters, price i × 1.5 (so 1.5, 3, 4.5), and note "一类" for i ≤ 2 or "二类"
// otherwise. The master-detail test depends on that note split.
void addGoods(int n) {
    Transaction tx(kDb);
    for (int i = 1; i <= n; ++i)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_RECORD_ID,"
                                            "ENDPRODUCT_NAME,SELL_PRICE,NOTE) VALUES(%1,'01',%1,%2,%3,%4)")
                                 .arg(Quoted(QStringLiteral("G%1").arg(i)), Quoted(QStringLiteral("酱油'%1\"<&>").arg(i)),
                                      QString::number(i * 1.5), Quoted(i <= 2 ? QStringLiteral("一类") : QStringLiteral("二类")))));
    tx.commit();
}

// Three goods fields bound to the given data letter. Their captions are the names the template
// cells use inside "[...]" and "{...}".
TPrintFieldsArray goodsFields(const QString& letter) {
    return {{QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("编码"), letter, true, true},
            {QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称"), letter, true, true},
            {QStringLiteral("SELL_PRICE"), QStringLiteral("售价"), letter, false, true}};
}

// Builds a four-row template. Row 0 is the head, with "<单位名称>" replaced by the shop name. Row 1 is
// supplied by the caller. Row 2 is the bordered detail row, repeated once per record. Row 3 is the
// foot, whose unknown placeholders must print unchanged.
TPrintTemplate goodsTemplate(const QString& type, const QString& head) {
    TPrintTemplate t;
    t.type = type;
    t.columnsMm = {30, 60, 30};
    t.setCell(0, 0, QStringLiteral("<单位名称>商品单"));
    t.setCell(1, 0, head);
    t.setCell(2, 0, QStringLiteral("[编码]"));
    t.setCell(2, 1, QStringLiteral("[名称]"));
    t.setCell(2, 2, QStringLiteral("[售价]元"));
    t.rows[2].border = true;
    t.setCell(3, 0, QStringLiteral("完 <未知> {未知}"));
    return t;
}

// Collects each page's Text items in item order. Other item kinds are left out, so the expected
// lists hold only printed strings.
QList<QStringList> pageTexts(const TReportLayout& l) {
    QList<QStringList> out;
    for (const TReportPage& p : l.pages) {
        QStringList t;
        for (const TReportItem& it : p.items)
            if (it.kind == TReportItem::Text) t << it.text;
        out << t;
    }
    return out;
}

}  // namespace

class TestPrintTemplate : public QObject {
    Q_OBJECT
private slots:
    void bodyRoundTrip();
    void singleTable();
    void masterDetailThroughBindings();
    void longListsBreakPagesAndFill();
    void rollPaperIsAsLongAsItsLines();
    void catalogueIsKeyedById();
    void bodiesInFolderAndTable();
};

// A body must come back from its JSON with type, paper size, font, column widths, rows, cells and
// row borders intact.
void TestPrintTemplate::bodyRoundTrip() {
    TPrintTemplate t = goodsTemplate(QStringLiteral("MD"), QStringLiteral("{编码}"));
    t.paper = TReportPaper::Custom(210, 140);
    t.fontPt = 9;
    const auto back = TPrintTemplate::fromJson(t.toJson());
    QVERIFY(back);
    QCOMPARE(back->type, QStringLiteral("MD"));
    QCOMPARE(back->paper.sizeMm(), QSizeF(210, 140));
    QCOMPARE(back->fontPt, 9.0);
    QCOMPARE(back->columnsMm, t.columnsMm);
    QCOMPARE(back->rows.size(), t.rows.size());
    QCOMPARE(back->cell(2, 2), QStringLiteral("[售价]元"));
    QVERIFY(back->rows[2].border);
    QString why;
    // A body with no rows is rejected just like text that is not JSON. The reason string is
    // checked after both refusals.
    QVERIFY(!TPrintTemplate::fromJson("{\"rows\":[]}", &why));
    QVERIFY(!TPrintTemplate::fromJson("not json", &why));
    QVERIFY(!why.isEmpty());
}

void TestPrintTemplate::singleTable() {
    TestDatabase db;
    addGoods(3);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    // Positions are zero-based, so 1 is G2. "{名称}" in the second row takes the current record's
    // name, while the "[...]" row still lists all three records.
    q.setRecNo(1);
    const TReportLayout l = LayoutTemplate(goodsTemplate(QStringLiteral("M"), QStringLiteral("当前:{名称}")),
                                           {&q, nullptr, goodsFields(QStringLiteral("M")), QStringLiteral("丰和超市")});
    // Laying out walks every record for the detail rows, yet the position stays where it was set.
    QCOMPARE(q.recNo(), 1);
    const auto pages = pageTexts(l);
    QCOMPARE(pages.size(), 1);
    // "1.5元" shows the price printed as a number followed by the literal suffix. "<未知>" and "{未知}"
    // match no field, so they print as written.
    QCOMPARE(pages[0], (QStringList{QStringLiteral("丰和超市商品单"), QStringLiteral("当前:酱油'2\"<&>"),
                                    QStringLiteral("G1"), QStringLiteral("酱油'1\"<&>"), QStringLiteral("1.5元"),
                                    QStringLiteral("G2"), QStringLiteral("酱油'2\"<&>"), QStringLiteral("3元"),
                                    QStringLiteral("G3"), QStringLiteral("酱油'3\"<&>"), QStringLiteral("4.5元"),
                                    QStringLiteral("完 <未知> {未知}")}));
    QCOMPARE(l.pages[0].detailRows, 3);
}

void TestPrintTemplate::masterDetailThroughBindings() {
    TestDatabase db;
    addGoods(4);
    TQuery master, detail;
    master.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G3'"));
    master.open();
    detail.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE NOTE = :NOTE ORDER BY ENDPRODUCT_ID"));
    // The detail query's :NOTE parameter is filled from the master's current record. With master
    // G3 (note "二类"), that gives G3 and G4.
    detail.setMaster(&master);
    detail.open();
    ScopedDataBinding m(QStringLiteral("SumPOSForm.QyMaster"), &master);
    ScopedDataBinding d(QStringLiteral("SumPOSForm.QyDetail"), &detail);
    // The letter is the part of a binding string before the comma; the rest is the registered
    // name.
    QCOMPARE(BindingLetter(QStringLiteral("D,SumPOSForm.QyDetail")), QStringLiteral("D"));
    // NOTE is bound to the master under the caption "类别", so the head "{类别}" prints the master's
    // note.
    TPrintFieldsArray fields{{QStringLiteral("NOTE"), QStringLiteral("类别"), QStringLiteral("M"), true, false}};
    for (const TPrintFields& f : goodsFields(QStringLiteral("D"))) fields.push_back(f);
    const TReportLayout l = LayoutTemplate(goodsTemplate(QStringLiteral("MD"), QStringLiteral("类别:{类别}")),
                                           {FindDataBinding(QStringLiteral("M,SumPOSForm.QyMaster")),
                                            FindDataBinding(QStringLiteral("D,SumPOSForm.QyDetail")), fields, QStringLiteral("店")});
    const auto pages = pageTexts(l);
    QCOMPARE(pages.size(), 1);
    QVERIFY(pages[0].contains(QStringLiteral("类别:二类")));
    QVERIFY(pages[0].contains(QStringLiteral("G3")));
    QVERIFY(pages[0].contains(QStringLiteral("G4")));
    QVERIFY(!pages[0].contains(QStringLiteral("G1")));
    QCOMPARE(l.pages[0].detailRows, 2);
    // An unregistered name finds no binding.
    QVERIFY(!FindDataBinding(QStringLiteral("M,Nobody.Query")));
}

void TestPrintTemplate::longListsBreakPagesAndFill() {
    TestDatabase db;
    addGoods(60);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_RECORD_ID"));
    q.open();
    TPrintTemplate t = goodsTemplate(QStringLiteral("M"), QStringLiteral("第二行"));
    // Without filling, 60 rows spread over four pages. Each page starts with the head row, and
    // only the last page has the foot.
    t.paper = TReportPaper::A5Landscape();  // 148 mm high: (148 - 20 - 3 x 6) / 6 = 18 rows a page with the head
    TTemplateData data{&q, nullptr, goodsFields(QStringLiteral("M")), QStringLiteral("店")};
    TReportLayout l = LayoutTemplate(t, data);
    QCOMPARE(l.pageCount(), 4);
    int rows = 0;
    for (const TReportPage& p : l.pages) rows += p.detailRows;
    QCOMPARE(rows, 60);
    const auto pages = pageTexts(l);
    for (const QStringList& p : pages) QCOMPARE(p.first(), QStringLiteral("店商品单"));  // the head on every page
    QVERIFY(pages.last().contains(QStringLiteral("完 <未知> {未知}")));
    QVERIFY(!pages.first().contains(QStringLiteral("完 <未知> {未知}")));
    QCOMPARE(l.pages.back().fillerRows, 0);
    data.fillPage = true;
    l = LayoutTemplate(t, data);
    const TReportPage& last = l.pages.back();
    QCOMPARE(l.pageCount(), 4);
    QVERIFY(last.fillerRows > 0);
    // If a full page holds 18 detail rows, the last page holds 60 − 54 = 6 records plus 11 filler
    // rows. That makes 17, since the foot row takes the place of one line.
    QCOMPARE(last.detailRows + last.fillerRows, l.pages.front().detailRows - 1);  // the foot row takes one
}

void TestPrintTemplate::rollPaperIsAsLongAsItsLines() {
    TestDatabase db;
    addGoods(5);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE"));
    q.open();
    TPrintTemplate t = goodsTemplate(QStringLiteral("M"), QStringLiteral("x"));
    t.paper = TReportPaper::Custom(80, 100);
    t.paper.marginMm = 3;
    // With both trailing flags set, the page height follows the content instead of the paper's 100
    // mm. There are three fixed rows (head, second row and foot) plus five records, each 6 mm,
    // between 3 mm margins: 54 mm. No filler rows are added.
    const TReportLayout l = LayoutTemplate(t, {&q, nullptr, goodsFields(QStringLiteral("M")), {}, true, true});
    QCOMPARE(l.pageCount(), 1);
    QCOMPARE(l.pageMm, QSizeF(80, 3 + 6 * (3 + 5) + 3));
    QCOMPARE(l.pages[0].fillerRows, 0);
}

// AddTemplateEntry writes the new id back into the entry passed in. Two entries with the same
// group and name get different 14-character "BX" ids, so rename, find and delete each touch only
// the id given.
void TestPrintTemplate::catalogueIsKeyedById() {
    TestDatabase db;
    RecordMessages messages;
    TTemplateEntry a{QStringLiteral("1SumPOSForm"), QStringLiteral("同名"), QStringLiteral("M")};
    TTemplateEntry b = a;
    QVERIFY(AddTemplateEntry(a));
    QVERIFY(AddTemplateEntry(b));
    QVERIFY(a.id.startsWith(QStringLiteral("BX")));
    QCOMPARE(a.id.size(), 14);
    QVERIFY(a.id != b.id);
    // The new name contains an apostrophe, so it must be quoted correctly for the rename and the
    // later find to see it.
    QVERIFY(RenameTemplate(a.index, b.id, QStringLiteral("新'名")));
    QCOMPARE(FindTemplate(a.index, a.id)->name, QStringLiteral("同名"));
    QCOMPARE(FindTemplate(a.index, b.id)->name, QStringLiteral("新'名"));
    QVERIFY(DeleteTemplateEntry(a.index, a.id));
    const auto left = TemplatesOfGroup(a.index);
    QCOMPARE(int(left.size()), 1);
    QCOMPARE(left[0].id, b.id);
    QVERIFY(!FindTemplate(a.index, QString()));
    // None of these catalogue calls records a message.
    QVERIFY(messages->texts().isEmpty());
}

void TestPrintTemplate::bodiesInFolderAndTable() {
    TestDatabase db;
    RecordMessages messages;
    const TPrintTemplate t = goodsTemplate(QStringLiteral("M"), QStringLiteral("x"));
    // One store keeps bodies as files in a folder and the other as rows in a table. Each has only
    // one of the two locations set.
    const TTemplateStore folder{db.dataDir(), {}}, table{{}, QStringLiteral("SYS_PRINT_DATA_TABLE")};
    for (const TTemplateStore& s : {folder, table}) {
        QVERIFY(SaveTemplateBody(s, QStringLiteral("BX261212101010"), t));
        // Saving the same id a second time replaces the body rather than failing.
        QVERIFY(SaveTemplateBody(s, QStringLiteral("BX261212101010"), t));  // again: replaced
        const auto back = LoadTemplateBody(s, QStringLiteral("BX261212101010"));
        QVERIFY(back);
        QCOMPARE(back->cell(0, 0), t.cell(0, 0));
        QVERIFY(DeleteTemplateBody(s, QStringLiteral("BX261212101010")));
        // Loading after a delete fails and records one message per store. The file store's message
        // names the native path; the table store's message does not.
        QVERIFY(!LoadTemplateBody(s, QStringLiteral("BX261212101010")));
    }
    // The body file is named by the id alone, with no extension.
    QCOMPARE(QFileInfo(TemplateBodyPath(db.dataDir(), QStringLiteral("BX1"))).fileName(), QStringLiteral("BX1"));
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("报表模版文件:") + QDir::toNativeSeparators(db.dataDir() + QStringLiteral("/BX261212101010")) +
                                                 QStringLiteral("\r\n没有找到报表模版文件"),
                                             QStringLiteral("数据库里没有找到报表模版文件")}));
    messages->clear();
    // A store with neither folder nor table is refused before the id is looked at. An empty id is
    // refused with its own message.
    QVERIFY(!SaveTemplateBody({}, QStringLiteral("BX1"), t));
    QVERIFY(!SaveTemplateBody(folder, {}, t));
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"),
                                             QStringLiteral("没有报表模板记录编号,报表模板不能保存")}));
}

QTEST_MAIN(TestPrintTemplate)
#include "tst_printtemplate.moc"
