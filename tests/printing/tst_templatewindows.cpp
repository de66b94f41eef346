// The template windows: the template window's checks and messages (keyed by PRINT_ID),
// printing and previewing "M" and "MD" templates from it, the designer's field panes and
// its save into the catalogue, and the catalogue window's delete with the body.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "printing/PrevFormUnit.h"
#include "printing/PrintDesignFormUnit.h"
#include "printing/SavePrintTableEditFormUnit.h"
#include "printing/SelectPrintTableFormUnit.h"
#include "printing/TemplateDialogs.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name as a QString, used by every ExecSql and QueryString call here.
const QString kDb = QString::fromUtf8(kDatabaseName);
// The PRINT_INDEX shared by every catalogue row, window and designer in these tests;
// TemplatesOfGroup reads the saved rows back by it.
const QString kGroup = QStringLiteral("2SumPOSForm");

// Adds one catalogue row with group, title, type and id. The "noid" case passes a null id.
void addTemplateRow(const QString& name, const QString& type, const QString& id) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE(PRINT_INDEX,PRINT_NAME,PRINT_TYPE,PRINT_ID) VALUES(%1,%2,%3,%4)")
                             .arg(Quoted(kGroup), Quoted(name), Quoted(type), Quoted(id))));
}

// Codes G1..Gn are not padded, so they sort as text; with the three or fewer rows used here, that
// is also numeric order. The code doubles as the record id, the price is i, and every row gets the
// same NOTE.
void addGoods(int n) {
    for (int i = 1; i <= n; ++i)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_RECORD_ID,"
                                            "ENDPRODUCT_NAME,SELL_PRICE,NOTE) VALUES(%1,'01',%1,%2,%3,'一类')")
                                 .arg(Quoted(QStringLiteral("G%1").arg(i)), Quoted(QStringLiteral("米'%1<&>").arg(i)), QString::number(i))));
}

// NOTE is a value field only, of kind "M". Code and name are of the given kind ("M" or "D"). The
// last two flags mark value fields and column fields: the designer lists NOTE and code as values,
// and code and name as columns.
TPrintFieldsArray fields(const QString& rows) {
    return {{QStringLiteral("NOTE"), QStringLiteral("类别"), QStringLiteral("M"), true, false},
            {QStringLiteral("ENDPRODUCT_ID"), QStringLiteral("编码"), rows, true, true},
            {QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称"), rows, false, true}};
}

// Columns 30 and 60 mm wide. Row 0 holds the store-name placeholder, which prints as the window's
// StoreName. Row 1 holds a "{...}" value from the current row. Row 2 holds "[...]" columns
// repeated once per data row. The expected preview texts in printAndPreviewSingleAndMasterDetail
// follow this order.
TPrintTemplate body(const QString& type) {
    TPrintTemplate t;
    t.type = type;
    t.columnsMm = {30, 60};
    t.setCell(0, 0, QStringLiteral("<单位名称>"));
    t.setCell(1, 0, QStringLiteral("类别:{类别}"));
    t.setCell(2, 0, QStringLiteral("[编码]"));
    t.setCell(2, 1, QStringLiteral("[名称]"));
    return t;
}

// With KVSHOP_SHOTS set, windows are saved as pictures there to be looked at.
void shot(QWidget* w, const QString& name) {
    const QString dir = qEnvironmentVariable("KVSHOP_SHOTS");
    if (dir.isEmpty()) return;
    // A short wait lets the window paint before it is grabbed.
    QTest::qWait(30);
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Returns the first visible TPrevForm among the top-level widgets, or nullptr if there is none, so
// tests can tell whether an action opened a preview.
TPrevForm* openPreview() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) return p;
    return nullptr;
}

// Text items of every page, in order.
QStringList texts(const TReportLayout& l) {
    QStringList out;
    for (const TReportPage& p : l.pages)
        for (const TReportItem& it : p.items)
            if (it.kind == TReportItem::Text) out << it.text;
    return out;
}

// A template window set up for kGroup with both field lists, an optional data set and a store
// name. TemplateDir is set only in show, so each test points it at its own data directory just
// before the form appears.
struct Window {
    TSelectPrintTableForm f;
    explicit Window(TDataSet* data = nullptr) {
        f.PrintIndex = kGroup;
        f.TemplateKind = 2;
        f.SingleFields = fields(QStringLiteral("M"));
        f.MasterDetailFields = fields(QStringLiteral("D"));
        f.DataQuery = data;
        f.StoreName = QStringLiteral("丰和超市");
    }
    void show(const QString& dir) {
        f.TemplateDir = dir;
        f.show();
    }
};

}  // namespace

class TestTemplateWindows : public QObject {
    Q_OBJECT
private slots:
    void refusals_data();
    void refusals();
    void listsEightAndAddsAtMostSeven();
    void sameTitlesStayApart();
    void printAndPreviewSingleAndMasterDetail();
    void designerInsertsFieldsAndSavesToCatalogue();
    void catalogueDeleteTakesTheBody();
    void exportFromTheTemplateWindow();
};

void TestTemplateWindows::refusals_data() {
    QTest::addColumn<QString>("setup");  // "", "none", "missing", "type", "body", "single"
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");
    QTest::newRow("no group") << "nogroup" << "" << "没有GPRINT_INDEX";
    QTest::newRow("edit, none") << "" << "edit" << "没有报表模版记录,不能修改报表模版";
    QTest::newRow("delete, none") << "" << "delete" << "没有报表模版记录,不能删除报表模版";
    QTest::newRow("print, none") << "" << "print" << "没有报表模版记录,不能打印报表";
    QTest::newRow("preview, none") << "" << "preview" << "没有报表模版记录,不能预览报表";
    QTest::newRow("edit, unselected") << "unselected" << "edit" << "请选择要修改的报表模版";
    QTest::newRow("delete, unselected") << "unselected" << "delete" << "请选择要删除的报表模版";
    QTest::newRow("print, unselected") << "unselected" << "print" << "请选择要打印的报表模版";
    QTest::newRow("preview, unselected") << "unselected" << "preview" << "请选择要预览的报表模版";
    QTest::newRow("print, gone") << "gone" << "print" << "没有找到报表模版,不能打印报表";
    QTest::newRow("preview, no id") << "noid" << "preview" << "没有找到报表模版,不能预览报表";
    QTest::newRow("edit, gone") << "gone" << "edit" << "没有找到报表模版,不能修改报表模版";
    QTest::newRow("print, no printer") << "body" << "print" << "未安装打印机";
    QTest::newRow("preview, unknown type") << "type" << "preview" << "没有打印字段列表";
    QTest::newRow("preview, no body file") << "nobody" << "preview" << "报表模版文件:%1\r\n没有找到报表模版文件";
    QTest::newRow("add, single") << "single" << "add" << "该报表只能有1个";
}

void TestTemplateWindows::refusals() {
    QFETCH(QString, setup);
    QFETCH(QString, action);
    QFETCH(QString, message);
    TestDatabase db;
    RecordMessages messages;
    addGoods(3);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    q.setRecNo(1);
    // Every setup except "" and "nogroup" gets one "MD" row. "type" gets "X" in its place, and
    // "noid" gets an empty id.
    if (setup != QStringLiteral("")  && setup != QStringLiteral("nogroup"))
        addTemplateRow(QStringLiteral("单据"), setup == QStringLiteral("type") ? QStringLiteral("X") : QStringLiteral("MD"),
                       setup == QStringLiteral("noid") ? QString() : QStringLiteral("BX261212000001"));
    // A body file is written only for "body" and "type". "nobody" has the row but no file, which
    // yields the not-found message with the file path.
    if (setup == QStringLiteral("body") || setup == QStringLiteral("type"))
        QVERIFY(SaveTemplateBody({db.dataDir(), {}}, QStringLiteral("BX261212000001"), body(QStringLiteral("MD"))));
    Window w(&q);
    if (setup == QStringLiteral("nogroup")) w.f.PrintIndex.clear();
    w.f.SingleTemplate = setup == QStringLiteral("single");
    auto savedHas = TPrevForm::HasPrinter();
    // Without a printer, "body" with print stops at the printer notice.
    TPrevForm::HasPrinter() = [] { return false; };
    int designers = 0;
    // Designer openings are counted instead of shown; every refusal expects none.
    TSelectPrintTableForm::DesignerRunner() = [&](TPrintDesignForm&) { ++designers; };
    w.show(db.dataDir());
    if (setup == QStringLiteral("unselected")) w.f.select(-1);
    // The rows are deleted after the window has listed them, so the selected entry no longer has a
    // row behind it.
    if (setup == QStringLiteral("gone")) ExecSql(kDb, QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE"));
    if (action == QStringLiteral("edit")) w.f.editButton->click();
    if (action == QStringLiteral("delete")) w.f.deleteButton->click();
    if (action == QStringLiteral("print")) QTest::keyClick(&w.f, Qt::Key_F11);
    if (action == QStringLiteral("preview")) w.f.previewButton->click();
    if (action == QStringLiteral("add")) w.f.addButton->click();
    TPrevForm::HasPrinter() = savedHas;
    // The message fills in the native path of the missing body file.
    if (message.contains(QStringLiteral("%1"))) message = message.arg(QDir::toNativeSeparators(db.dataDir() + QStringLiteral("/BX261212000001")));
    QCOMPARE(messages->texts(), QStringList{message});
    QCOMPARE(messages->messages[0].caption, QStringLiteral("提示信息"));
    QVERIFY(!openPreview());
    QCOMPARE(designers, 0);
    // No refusal may move the data set's cursor from row 1.
    QCOMPARE(q.recNo(), 1);
}

void TestTemplateWindows::listsEightAndAddsAtMostSeven() {
    TestDatabase db;
    RecordMessages messages;
    // Nine rows: odd i gives "MD" (5 rows) and even i gives "M" (4 rows). Only 8 are listed, and
    // adding is refused while 8 are listed. Deleting ids above 06 leaves 6, so adding is allowed
    // and the designer opens once.
    for (int i = 1; i <= 9; ++i)
        addTemplateRow(QStringLiteral("模板%1").arg(i), i % 2 ? QStringLiteral("MD") : QStringLiteral("M"),
                       QStringLiteral("BX2612120000%1").arg(i, 2, 10, QLatin1Char('0')));
    Window w;
    w.show(db.dataDir());
    QCOMPARE(int(w.f.listed().size()), 8);
    // In PRINT_TYPE order: the four "M" first.
    for (int i = 0; i < 4; ++i) QCOMPARE(w.f.listed()[size_t(i)].type, QStringLiteral("M"));
    QVERIFY(w.f.titles[0]->isChecked());
    QVERIFY(w.f.titles[7]->isVisible());
    int designers = 0;
    TSelectPrintTableForm::DesignerRunner() = [&](TPrintDesignForm&) { ++designers; };
    w.f.addButton->click();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("不能超过7个报表")});
    ExecSql(kDb, QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID > 'BX261212000006'"));
    w.f.refill();
    messages->clear();
    w.f.addButton->click();
    QCOMPARE(designers, 1);
    QVERIFY(messages->texts().isEmpty());
    // The whole-page switch follows the box at once.
    w.f.wholePageBox->click();
    // The setting read by that name follows the box's state right after the click.
    QCOMPARE(IsAutoNumbered(QStringLiteral("整页打印")), w.f.wholePageBox->isChecked());
}

void TestTemplateWindows::sameTitlesStayApart() {
    TestDatabase db;
    RecordMessages messages;
    addTemplateRow(QStringLiteral("同名"), QStringLiteral("M"), QStringLiteral("BX261212000001"));
    addTemplateRow(QStringLiteral("同名"), QStringLiteral("M"), QStringLiteral("BX261212000002"));
    Window w;
    w.show(db.dataDir());
    w.f.select(1);
    // The queued answer true confirms the deletion prompt. Only the second row goes, matched by
    // its PRINT_ID, although both rows share the title.
    messages->answers = {true};
    w.f.deleteButton->click();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("请确认是否删除 ?")});
    QCOMPARE(QueryString(kDb, QStringLiteral("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE")), QStringLiteral("BX261212000001"));
    QCOMPARE(int(w.f.listed().size()), 1);
}

void TestTemplateWindows::printAndPreviewSingleAndMasterDetail() {
    TestDatabase db;
    RecordMessages messages;
    addGoods(3);
    TQuery master, detail;
    // The master query holds only G2; the detail query holds all three rows with its cursor on row
    // 2.
    master.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G2'"));
    master.open();
    detail.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    detail.open();
    detail.setRecNo(2);
    // The window's binding strings below pair a kind letter with these binding names. The bindings
    // hold only for this scope.
    ScopedDataBinding m(QStringLiteral("SumPOSForm.QyMaster"), &master);
    ScopedDataBinding d(QStringLiteral("SumPOSForm.QyDetail"), &detail);
    addTemplateRow(QStringLiteral("单表"), QStringLiteral("M"), QStringLiteral("BX261212000001"));
    addTemplateRow(QStringLiteral("主从"), QStringLiteral("MD"), QStringLiteral("BX261212000002"));
    QVERIFY(SaveTemplateBody({db.dataDir(), {}}, QStringLiteral("BX261212000001"), body(QStringLiteral("M"))));
    QVERIFY(SaveTemplateBody({db.dataDir(), {}}, QStringLiteral("BX261212000002"), body(QStringLiteral("MD"))));

    Window w(&detail);
    w.f.MasterBinding = QStringLiteral("M,SumPOSForm.QyMaster");
    w.f.DetailBinding = QStringLiteral("D,SumPOSForm.QyDetail");
    w.show(db.dataDir());
    QCOMPARE(w.f.titles[0]->text(), QStringLiteral("单表"));
    shot(&w.f, QStringLiteral("template-window"));
    // "M": the window's data set, its current row for "{...}".
    w.f.previewButton->click();
    QPointer<TPrevForm> p = openPreview();
    QVERIFY(p);
    QStringList t = texts(p->report());
    // The "M" template reads the window's DataQuery, which is the detail query. The three rows
    // fill the columns, and "{类别}" comes from the current row.
    QCOMPARE(t, (QStringList{QStringLiteral("丰和超市"), QStringLiteral("类别:一类"), QStringLiteral("G1"), QStringLiteral("米'1<&>"),
                             QStringLiteral("G2"), QStringLiteral("米'2<&>"), QStringLiteral("G3"), QStringLiteral("米'3<&>")}));
    p->resize(800, 575);
    shot(p, QStringLiteral("template-preview"));
    delete p;
    // The preview leaves the data set's cursor where it was.
    QCOMPARE(detail.recNo(), 2);
    // "MD": the master row by its binding, the detail rows by theirs; printed.
    w.f.select(1);
    QPrinter* used = nullptr;
    auto savedHas = TPrevForm::HasPrinter();
    auto savedDialog = TPrevForm::PrintDialog();
    TPrevForm::HasPrinter() = [] { return true; };
    const QString pdf = db.dataDir() + QStringLiteral("/md.pdf");
    // The replacement dialog sends the printer to a PDF file and accepts, so printing runs without
    // a device.
    TPrevForm::PrintDialog() = [&](QPrinter& printer, QWidget*) {
        used = &printer;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    QTest::keyClick(&w.f, Qt::Key_F11);
    TPrevForm::HasPrinter() = savedHas;
    TPrevForm::PrintDialog() = savedDialog;
    QVERIFY(used);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(detail.recNo(), 2);
    QVERIFY(messages->texts().isEmpty());
}

void TestTemplateWindows::designerInsertsFieldsAndSavesToCatalogue() {
    TestDatabase db;
    RecordMessages messages;
    TDesignValues v;
    v.PrintIndex = kGroup;
    v.PrintType = QStringLiteral("MD");
    v.Fields = fields(QStringLiteral("D"));
    v.Store = {db.dataDir(), {}};
    TPrintDesignForm f(v);
    f.show();
    QCOMPARE(f.valueFields->count(), 2);   // 类别, 编码
    QCOMPARE(f.columnFields->count(), 2);  // 编码, 名称
    f.insertValueButton->click();
    // A value insert with no cell selected is refused.
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("请先选择单元格")});
    f.grid->setCurrentCell(1, 0);
    f.insertColumnButton->click();
    // A column insert with no field selected is refused.
    QCOMPARE(messages->texts().last(), QStringLiteral("没有选择数据字段"));
    f.columnFields->setCurrentRow(1);
    f.insertColumnButton->click();
    f.grid->setCurrentCell(0, 0);
    f.storeNameButton->click();
    f.valueFields->setCurrentRow(0);
    f.insertValueButton->click();
    // Cell (0,0) got the store name and then value field 0 appended to it. Column field 1 went
    // into cell (1,0).
    QCOMPARE(f.templateFromGrid().cell(0, 0), QStringLiteral("<单位名称>{类别}"));
    QCOMPARE(f.templateFromGrid().cell(1, 0), QStringLiteral("[名称]"));
    shot(&f, QStringLiteral("designer"));
    messages->clear();

    // Save into the catalogue: the choice, then the title; cancelling the title says so.
    QString title = QStringLiteral("销售单'A");
    {
        // The first save picks option 1 and then tries OK with a blank title, which is refused
        // with a message, before typing the title. The second save, with title cleared, closes the
        // title dialog, which gives the "not saved" message.
        kv::ScopedModalScript script([&](QDialog& d) {
            if (auto* c = dynamic_cast<TSelectOptionForm*>(&d)) {
                c->setChosen(1);
                return c->okButton()->click();
            }
            if (auto* t = dynamic_cast<TSavePrintTableForm*>(&d)) {
                if (title.isEmpty()) return t->closeButton->click();
                t->okButton->click();  // blank first: refused
                t->titleEdit->setText(title);
                return t->okButton->click();
            }
        });
        f.saveButton->click();
        title.clear();
        f.saveButton->click();
    }
    QCOMPARE(messages->texts(), (QStringList{QStringLiteral("必须输入报表模板标题"), QStringLiteral("报表模板没有保存到数据库里")}));
    const auto saved = TemplatesOfGroup(kGroup);
    QCOMPARE(int(saved.size()), 1);
    QCOMPARE(saved[0].name, QStringLiteral("销售单'A"));
    QCOMPARE(saved[0].type, QStringLiteral("MD"));
    // The designer keeps the saved entry, so its id matches the catalogue row.
    QVERIFY(f.entry() && f.entry()->id == saved[0].id);
    const auto back = LoadTemplateBody(v.Store, saved[0].id);
    QVERIFY(back);
    QCOMPARE(back->cell(1, 0), QStringLiteral("[名称]"));

    // Another designer opens it again through the catalogue window.
    TPrintDesignForm again(v);
    {
        // Opening goes through option 1 and then the catalogue window, where row 0 is chosen.
        kv::ScopedModalScript script([&](QDialog& d) {
            if (auto* c = dynamic_cast<TSelectOptionForm*>(&d)) {
                c->setChosen(1);
                return c->okButton()->click();
            }
            if (auto* c = dynamic_cast<TSavePrintTableEditForm*>(&d)) {
                c->selectRow(0);
                c->okButton->click();
            }
        });
        again.openButton->click();
    }
    QCOMPARE(again.templateFromGrid().cell(0, 0), QStringLiteral("<单位名称>{类别}"));
    QCOMPARE(again.entry()->id, saved[0].id);

    // A custom page size needs both numbers.
    messages->clear();
    {
        // OK with only a width is refused with the height message; OK after the height is typed
        // accepts 80×120.
        kv::ScopedModalScript script([&](QDialog& d) {
            if (auto* c = dynamic_cast<TSelectOptionForm*>(&d)) {
                c->setChosen(1);
                return c->okButton()->click();
            }
            if (auto* p = dynamic_cast<TCustomPaperForm*>(&d)) {
                p->widthEdit->setText(QStringLiteral("80"));
                p->okButton->click();
                p->heightEdit->setText(QStringLiteral("120"));
                p->okButton->click();
            }
        });
        f.pageButton->click();
    }
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("必须输入纸张高度")});
    QCOMPARE(f.templateFromGrid().paper.sizeMm(), QSizeF(80, 120));
    QCOMPARE(f.paperLabel->text(), QStringLiteral("纸张:80×120毫米"));
}

void TestTemplateWindows::catalogueDeleteTakesTheBody() {
    TestDatabase db;
    RecordMessages messages;
    addTemplateRow(QStringLiteral("甲"), QStringLiteral("M"), QStringLiteral("BX261212000001"));
    addTemplateRow(QStringLiteral("乙"), QStringLiteral("MD"), QStringLiteral("BX261212000002"));
    const TTemplateStore store{db.dataDir(), {}};
    QVERIFY(SaveTemplateBody(store, QStringLiteral("BX261212000001"), body(QStringLiteral("M"))));
    // The catalogue window is filtered to kind "M", so only one of the two rows appears.
    TSavePrintTableEditForm f(kGroup, QStringLiteral("M"), store);
    f.show();
    QCOMPARE(int(f.entries().size()), 1);  // the kind's templates only
    QCOMPARE(f.titleEdit->text(), QStringLiteral("甲"));
    shot(&f, QStringLiteral("catalogue"));
    // Adding puts the form in edit mode. OK is disabled and closing is refused until cancel.
    f.addButton->click();
    QVERIFY(!f.okButton->isEnabled());
    f.closeButton->click();
    QCOMPARE(messages->texts(), QStringList{QStringLiteral("必须保存或取消新增、修改的数据")});
    QVERIFY(f.isVisible());
    f.cancelButton->click();
    messages->answers = {true};
    // A confirmed delete removes both the catalogue row and the body file on disk.
    f.deleteButton->click();
    QVERIFY(!QFile::exists(TemplateBodyPath(db.dataDir(), QStringLiteral("BX261212000001"))));
    QCOMPARE(int(f.entries().size()), 0);
    f.okButton->click();
    // OK with no entry left is refused.
    QCOMPARE(messages->texts().last(), QStringLiteral("必须选择一个记录"));
}

void TestTemplateWindows::exportFromTheTemplateWindow() {
    TestDatabase db;
    RecordMessages messages;
    addGoods(2);
    TQuery q;
    q.setSql(QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"));
    q.open();
    {
        // A window without ExcelEnabled hides its Excel button. It is destroyed at the end of the
        // block.
        Window hidden(&q);
        hidden.show(db.dataDir());
        QVERIFY(!hidden.f.excelButton->isVisible());
    }
    Window w(&q);
    w.f.ExcelEnabled = true;
    w.f.Excel.Fields = {{QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("名称")}};
    w.f.Excel.Serial = true;
    w.f.Excel.ReportName = QStringLiteral("商品销售单据列表");
    w.show(db.dataDir());
    QVERIFY(w.f.excelButton->isVisible());
    const QString file = db.dataDir() + QStringLiteral("/list.xlsx");
    auto savedChooser = TKVExcel::SaveFileChooser();
    auto savedOpener = TKVExcel::FileOpener();
    // The chooser returns a fixed path. The opener reports success without opening anything. Both
    // originals are restored after the click.
    TKVExcel::SaveFileChooser() = [&](const QString&) { return file; };
    TKVExcel::FileOpener() = [](const QString&) { return true; };
    w.f.excelButton->click();
    TKVExcel::SaveFileChooser() = savedChooser;
    TKVExcel::FileOpener() = savedOpener;
    QVERIFY(QFileInfo(file).size() > 1000);
    QVERIFY(messages->texts().isEmpty());
}

QTEST_MAIN(TestTemplateWindows)
#include "tst_templatewindows.moc"
