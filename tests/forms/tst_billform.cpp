// A stock-in document window on the document form, over the real head and line
// tables, driven by its function keys.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "data/UserRights.h"
#include "forms/FieldPanel.h"
#include "forms/KVBillFormUnit.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);
// The names the rights row is written under. They must match the form's `RightGroupName` and
// `RightProgramName`.
const QString kGroup = QStringLiteral("商品采购管理");
const QString kProgram = QStringLiteral("商品采购入库单管理");

// The stock-in window as a derived document window declares it: names, both queries
// with their rules, the head and line fields, verification on "确认".
class StockDocForm : public TKVBillForm {
public:
    TKVDBEdit* billId;
    TKVDBEdit* provider;
    TKVDBEdit* goods;
    TKVDBEdit* number;

    // ownFind: a find that takes every document instead of the find window.
    explicit StockDocForm(bool ownFind = true) {
        RightGroupName = kGroup;
        RightProgramName = kProgram;
        DocumentName = QStringLiteral("商品采购入库单");
        LineName = QStringLiteral("入库商品明细");
        // The list statement is built as this head, then a condition, then `ListSqlOrder`. That is
        // why the head ends in "AND ", for example "... AND (BILL_ID <> '') ORDER BY BILL_ID".
        ListSqlHead = QStringLiteral("SELECT * FROM KV_STOCK_MASTER_TABLE WHERE  BILL_TYPE = '商品采购入库单' AND ");
        ListSqlOrder = QStringLiteral(" ORDER BY BILL_ID");

        QyMaster.setTableName(QStringLiteral("KV_STOCK_MASTER_TABLE"));
        QyMaster.useTableStatements();
        QyMaster.FieldsData = {{.FieldName = "BILL_ID", .DisplayLabel = "单据编号"},
                               {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .Required = true},
                               {.FieldName = "STATUS", .DisplayLabel = "状态"}};
        // Kind "C" entries are counted with a prefix and padded to `Width` digits. With B000001
        // and RK0001 already saved, a new head gets B000002 and RK0002. Kind "A" fills in a fixed
        // value.
        QyMaster.InsertData = {{.FieldName = "BILL_RECORD_ID", .Width = 6, .Kind = "C", .Prefix = "B"},
                               {.FieldName = "BILL_ID", .Width = 4, .Kind = "C", .Prefix = "RK"},
                               {.FieldName = "BILL_TYPE", .Value = "商品采购入库单", .Kind = "A"},
                               {.FieldName = "STATUS", .Value = "未审核", .Kind = "A"},
                               {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"}};

        QyDetail.setTableName(QStringLiteral("KV_STOCK_DETAIL_TABLE"));
        QyDetail.useTableStatements();
        // The lines follow the current head through the `:BILL_RECORD_ID` parameter, so moving the
        // head changes which lines are shown.
        QyDetail.setSql(QStringLiteral(
            "SELECT * FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = :BILL_RECORD_ID ORDER BY DETAIL_RECORD_ID"));
        QyDetail.FieldsData = {{.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .Required = true},
                               {.FieldName = "STOCK_NUMBER", .DisplayLabel = "商品数量", .Kind = "N"}};
        // Kind "B" copies the head's `BILL_RECORD_ID` into each new line, linking the line to its
        // document.
        QyDetail.InsertData = {
            {.FieldName = "BILL_RECORD_ID", .Value = "BILL_RECORD_ID", .SourceDataSet = &QyMaster, .Kind = "B"},
            {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"}};
        // Line number: one more than the document's largest.
        QyDetail.AfterInsert = [this](TDataSet& lines) {
            const QString head = QyMaster.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString();
            const double last = QueryNumber(kDb, QStringLiteral("SELECT MAX(DETAIL_RECORD_ID) FROM KV_STOCK_DETAIL_TABLE "
                                                                "WHERE BILL_RECORD_ID = ") + Quoted(head));
            lines.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).setValue(int(last) + 1);
        };

        // Both panels sit on the detail page, the head's edits bound to `DSMaster` and the line's
        // to `DSDetail`. They are inserted above the rest of the page, head first.
        auto* head = new FieldPanel(DSMaster, SheetDetail);
        billId = head->edit(QStringLiteral("单据编号"), QStringLiteral("BILL_ID"));
        provider = head->edit(QStringLiteral("厂商名称"), QStringLiteral("PROVIDER_NAME"));
        auto* line = new FieldPanel(DSDetail, SheetDetail);
        goods = line->edit(QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"));
        number = line->edit(QStringLiteral("商品数量"), QStringLiteral("STOCK_NUMBER"), TEditTypes::etFloat);
        detailLayout()->insertWidget(0, head);
        detailLayout()->insertWidget(1, line);
        // The provider edit is where focus goes when a new document starts, as `documentLifecycle`
        // checks.
        QyMaster.activeControlObject = provider;
        if (ownFind)
            FindDocuments = [](const QString& sqlHead, const QString& tail) {
                // Every saved document has a non-empty `BILL_ID`, so this find takes all of them
                // without showing the find window.
                return std::optional<QString>(sqlHead + QStringLiteral("(BILL_ID <> '')") + tail);
            };
        resize(760, 520);
    }

protected:
    void firstShow() override {
        TKVBillForm::firstShow();
        // No head has `BILL_RECORD_ID` '0', so the window opens on an empty list until a find.
        openList(QStringLiteral(" BILL_RECORD_ID = '0'"));
    }
    // Verifying and resetting, as the stock-in window does with its "审核" button.
    void checkClick() override {
        // Runs the base check first. When it is confirmed, the status toggles between the two
        // values, so one click verifies and the next one resets.
        TKVBillForm::checkClick();
        if (!confirmFlag) return;
        const bool verified = QyMaster.fieldByName(QStringLiteral("STATUS")).asString() == QStringLiteral("已审核");
        QyMaster.SetStatus(verified ? QStringLiteral("未审核") : QStringLiteral("已审核"));
    }
};

void grant(const QString& user, const QString& group, const QString& program, const QString& add) {
    const int g = ProgramGroupId(group);
    const int p = ProgramId(group, g, program);
    // A zero id would write a rights row that matches no program, so the test stops here instead.
    QVERIFY(g > 0 && p > 0);
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                        "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES(%1,%2,%3,%4,'是','是','是','是','是','否')")
                             .arg(Quoted(user)).arg(g).arg(p).arg(Quoted(add))));
}

// A saved document with its lines, as an earlier session left it.
void addDocument(const QString& record, const QString& billId, int lines) {
    // Lines are numbered 1 to n with goods OLD1, OLD2 and so on, each with quantity 1. For
    // example, 2 lines read "OLD1×1,OLD2×1" through `linesOf`.
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,STATUS,PROVIDER_NAME) "
                                        "VALUES(%1,%2,'商品采购入库单','未审核','老厂')")
                             .arg(Quoted(billId), Quoted(record))));
    for (int i = 1; i <= lines; ++i)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,"
                                            "STOCK_NUMBER) VALUES(%1,%2,'OLD%1',1)")
                                 .arg(i)
                                 .arg(Quoted(record))));
}

// Both counts run over the whole table, across all documents, not just the current one.
int heads() { return int(QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE"))); }
int lines() { return int(QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_STOCK_DETAIL_TABLE"))); }
QString linesOf(const QString& record) {
    Statement st = Database::main().prepare(QStringLiteral("SELECT ENDPRODUCT_ID, STOCK_NUMBER FROM KV_STOCK_DETAIL_TABLE WHERE "
                                                           "BILL_RECORD_ID = :R ORDER BY DETAIL_RECORD_ID"));
    st.bind(QStringLiteral("R"), record);
    QStringList lines;
    while (st.next())
        lines << st.value(0).toString() + QStringLiteral("×") +
                     (st.value(1).isNull() ? QString() : QString::number(st.value(1).toDouble(), 'g'));
    return lines.join(QLatin1Char(','));
}
QString field(const TDataSet& ds, const char* name) { return ds.fieldByName(QString::fromUtf8(name)).asString(); }

// The key goes to the focused widget, as a typed key would, so the form's shortcuts are reached
// through whatever has focus.
void key(QWidget* w, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }
void type(QWidget* field, const QString& text) {
    field->setFocus();
    kvtest::TypeText(field, text);
}

// A window shown, with one document found and the detail page showing.
StockDocForm* openOnDetailPage() {
    auto* w = new StockDocForm;
    w->show();
    w->activateWindow();
    // If the window never becomes active it is returned anyway, and the caller's `isActiveWindow`
    // check reports the failure.
    if (!QTest::qWaitForWindowActive(w)) return w;
    // F10 runs the form's own find, which takes every document, before the page is switched.
    key(w, Qt::Key_F10);
    w->PageControl1->setCurrentWidget(w->SheetDetail);
    return w;
}

bool commandsOn(const StockDocForm& w, std::initializer_list<QToolButton*> buttons) {
    // An empty list passes, and so does a list where every button is enabled. `commandsOff` is the
    // mirror check, where every button must be disabled.
    for (QToolButton* b : buttons)
        if (!b->isEnabled()) return false;
    return true;
}
bool commandsOff(const StockDocForm& w, std::initializer_list<QToolButton*> buttons) {
    for (QToolButton* b : buttons)
        if (b->isEnabled()) return false;
    return true;
}

}  // namespace

class TestBillForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        // The apostrophe in the name makes every SQL statement that carries it show whether the
        // value is quoted correctly.
        AppUserName = QStringLiteral("王'小明");
    }

    // New document, lines, save, verify and reset, the way a clerk works through it.
    void documentLifecycle() {
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        addDocument(QStringLiteral("B000001"), QStringLiteral("RK0001"), 1);
        RecordMessages rec;
        auto* w = new StockDocForm;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QVERIFY(w->QyMaster.isEmpty());  // nothing until a find
        QVERIFY(commandsOff(*w, {w->button_add, w->button_edit}));
        key(w, Qt::Key_F10);
        QCOMPARE(w->QyMaster.recordCount(), 1);
        QCOMPARE(w->QyDetail.recordCount(), 1);  // the lines open with the list
        // On the list page add and edit stay off, whatever the states do; new goes to the
        // document page first.
        QVERIFY(commandsOff(*w, {w->button_add, w->button_edit}));
        QVERIFY(commandsOn(*w, {w->button_new, w->button_delete, w->button_find, w->button_check, w->button_print}));
        // On the list page F5 and F6 must start no editing.
        for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6}) key(w, k);
        QVERIFY(!w->QyMaster.editing() && !w->QyDetail.editing());

        w->PageControl1->setCurrentWidget(w->SheetDetail);
        QVERIFY(commandsOn(*w, {w->button_new, w->button_add, w->button_edit, w->button_delete}));
        key(w, Qt::Key_F3);
        // The head is in the table before any line is; it is edited again with a line appended.
        QCOMPARE(heads(), 2);
        const QString record = field(w->QyMaster, "BILL_RECORD_ID");
        QCOMPARE(record, QStringLiteral("B000002"));
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT BILL_ID || '/' || STATUS FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = "
                                                 "'B000002'")),
                 QStringLiteral("RK0002/未审核"));
        QVERIFY(w->QyMaster.state() == DataSetState::Edit);
        QVERIFY(w->lineInserting() && w->newDocument);
        QCOMPARE(QApplication::focusWidget(), w->provider);
        QVERIFY(commandsOff(*w, {w->button_new, w->button_edit, w->button_delete}));
        QVERIFY(commandsOn(*w, {w->button_add, w->button_save, w->button_cancel}));

        // "增行F5" on the empty line keeps that one line.
        key(w, Qt::Key_F5);
        QCOMPARE(w->QyDetail.recordCount(), 1);
        // Counts the table, so the 1 is the old document's line. The empty new line has not been
        // saved.
        QCOMPARE(lines(), 1);

        type(w->goods, QStringLiteral("G'1"));
        type(w->number, QStringLiteral("2"));
        // F5 saves the typed line, quote included, and starts another empty one, so there are two
        // lines in the dataset and one in the table.
        key(w, Qt::Key_F5);
        QCOMPARE(linesOf(record), QStringLiteral("G'1×2"));
        QVERIFY(w->lineInserting());
        QCOMPARE(w->QyDetail.recordCount(), 2);
        type(w->goods, QStringLiteral("G2"));
        type(w->number, QStringLiteral("3.5"));

        // No page change while the document is edited.
        QTest::mouseClick(w->PageControl1->tabBar(), Qt::LeftButton, {},
                          w->PageControl1->tabBar()->tabRect(0).center());
        QVERIFY(w->onDetailPage());
        QCOMPARE(rec->texts().last(), QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));

        // The head's checks run at the save, not at the immediate save of "新单F3".
        rec->clear();
        // The required provider is missing, so the save stops with its message. Both datasets stay
        // in editing, and the second typed line is still not saved.
        key(w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("厂商名称必须有一个值")});
        QVERIFY(w->QyMaster.editing() && w->lineInserting());
        QCOMPARE(linesOf(record), QStringLiteral("G'1×2"));

        type(w->provider, QStringLiteral("王'记"));
        key(w, Qt::Key_F8);
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT PROVIDER_NAME FROM KV_STOCK_MASTER_TABLE WHERE BILL_RECORD_ID = 'B000002'")),
                 QStringLiteral("王'记"));
        QCOMPARE(linesOf(record), QStringLiteral("G'1×2,G2×3.5"));
        QVERIFY(!w->QyMaster.editing() && !w->QyDetail.editing());
        // Back on the document that was current before "新单F3", showing its lines.
        QCOMPARE(field(w->QyMaster, "BILL_ID"), QStringLiteral("RK0001"));
        QCOMPARE(w->QyDetail.recordCount(), 1);
        QCOMPARE(w->QyMaster.recordCount(), 2);

        // Verified, the document can be neither edited nor given lines; reset, it can.
        w->QyMaster.last();
        QCOMPARE(w->QyDetail.recordCount(), 2);
        // Verifying writes the status and the verifier's name, which here is the user name with
        // its apostrophe.
        w->button_check->click();
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT STATUS || '/' || VERIFY_NAME FROM KV_STOCK_MASTER_TABLE WHERE "
                                                 "BILL_RECORD_ID = 'B000002'")),
                 QStringLiteral("已审核/王'小明"));
        rec->clear();
        // While verified, F6 and F5 are each refused with their own message, in that order.
        key(w, Qt::Key_F6);
        key(w, Qt::Key_F5);
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("状态为： “ 已审核 ”  的记录不能编辑"),
                                            QStringLiteral("主档纪录状态为： “ 已审核 ”的从档不能增加新记录")}));
        QVERIFY(!w->QyMaster.editing() && !w->QyDetail.editing());
        w->button_check->click();
        QCOMPARE(field(w->QyMaster, "STATUS"), QStringLiteral("未审核"));
        key(w, Qt::Key_F6);
        QVERIFY(w->QyMaster.state() == DataSetState::Edit && w->QyDetail.state() == DataSetState::Edit);
        // Closing is refused while editing. Cancelling with F9 first lets the close go through.
        QVERIFY(!w->close());
        key(w, Qt::Key_F9);
        QVERIFY(w->close());
    }

    // Cancelling a new document deletes its head only while no line of it was saved.
    void cancelNewDocument_data() {
        QTest::addColumn<QString>("steps");  // typed before "取消F9": L a line and F5, E "增行F5" on the empty line
        QTest::addColumn<int>("heads");
        QTest::addColumn<QString>("lines");
        // `heads` counts all documents, the old one included. The new head is kept only if a line
        // was saved, as in row "L" with G1×1. An "E" step on the empty line saves nothing.
        QTest::newRow("no line") << "" << 1 << "";
        QTest::newRow("add on the empty line") << "E" << 1 << "";
        QTest::newRow("a line saved") << "L" << 2 << "G1×1";
        QTest::newRow("a line saved, then add on the empty one") << "LE" << 2 << "G1×1";
    }
    void cancelNewDocument() {
        QFETCH(QString, steps);
        QFETCH(int, heads);
        QFETCH(QString, lines);
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        addDocument(QStringLiteral("B000001"), QStringLiteral("RK0001"), 2);
        RecordMessages rec;
        std::unique_ptr<StockDocForm> w(openOnDetailPage());
        // With delete-on-close off, only the `unique_ptr` deletes the window.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w->isActiveWindow());
        key(w.get(), Qt::Key_F3);
        // The `::` reaches the helper function, because the fetched `heads` variable shadows it
        // inside this function.
        QCOMPARE(::heads(), 2);
        // Each step ends with F5. An "L" step types goods G1 and quantity 1 first.
        for (const QChar step : steps) {
            if (step == QLatin1Char('L')) {
                type(w->goods, QStringLiteral("G1"));
                type(w->number, QStringLiteral("1"));
            }
            key(w.get(), Qt::Key_F5);
        }
        key(w.get(), Qt::Key_F9);
        QCOMPARE(::heads(), heads);
        QCOMPARE(linesOf(QStringLiteral("B000002")), lines);
        QVERIFY(!w->QyMaster.editing() && !w->QyDetail.editing());
        // After the cancel the list grid is usable again.
        QVERIFY(w->DBGrid1->isEnabled());
        QCOMPARE(linesOf(QStringLiteral("B000001")), QStringLiteral("OLD1×1,OLD2×1"));
        // Back on the document shown before.
        QCOMPARE(field(w->QyMaster, "BILL_RECORD_ID"), QStringLiteral("B000001"));
        QCOMPARE(w->QyDetail.recordCount(), 2);
        QVERIFY(rec->texts().isEmpty());
    }

    // "删除F7" on a document with lines asks which to delete; on the list page, or
    // without lines, it asks about the document.
    void deleteChoices_data() {
        QTest::addColumn<bool>("listPage");
        QTest::addColumn<int>("linesBefore");
        // For rows that get the question instead of the window, a choice of 1 answers yes and 0
        // answers no, which is what the `answers` line sets up.
        QTest::addColumn<int>("choice");  // the item chosen in "删除选择窗口", 0 closes it; or the answer
        QTest::addColumn<int>("headsAfter");
        QTest::addColumn<QString>("linesAfter");
        QTest::newRow("the only line") << false << 1 << 1 << 1 << "";
        // The first line is current, so deleting one line leaves OLD2.
        QTest::newRow("one of two lines") << false << 2 << 1 << 1 << "OLD2×1";
        QTest::newRow("the document") << false << 2 << 2 << 0 << "";
        QTest::newRow("window closed") << false << 2 << 0 << 1 << "OLD1×1,OLD2×1";
        QTest::newRow("no lines, yes") << false << 0 << 1 << 0 << "";
        QTest::newRow("list page, no") << true << 2 << 0 << 1 << "OLD1×1,OLD2×1";
        QTest::newRow("list page, yes") << true << 2 << 1 << 0 << "";
    }
    void deleteChoices() {
        QFETCH(bool, listPage);
        QFETCH(int, linesBefore);
        QFETCH(int, choice);
        QFETCH(int, headsAfter);
        QFETCH(QString, linesAfter);
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        addDocument(QStringLiteral("B000001"), QStringLiteral("RK0001"), linesBefore);
        RecordMessages rec;
        rec->answers = {choice == 1};
        std::unique_ptr<StockDocForm> w(openOnDetailPage());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        if (listPage) w->PageControl1->setCurrentWidget(w->SheetMaster);
        QStringList offered;
        // Records the window title and its items, then either closes the window or chooses an
        // item. When the question is asked instead, this never runs and `offered` stays empty.
        ScopedModalScript script([&](QDialog& d) {
            auto& form = dynamic_cast<TSelectOptionForm&>(d);
            offered << d.windowTitle();
            for (auto* item : form.items()) offered << item->text();
            if (choice == 0) form.closeButton()->click();
            else {
                form.setChosen(choice);
                form.okButton()->click();
            }
        });
        key(w.get(), Qt::Key_F7);
        QCOMPARE(::heads(), headsAfter);
        QCOMPARE(linesOf(QStringLiteral("B000001")), linesAfter);
        // The question replaces the selection window on the list page or when the document has no
        // lines.
        const bool asked = listPage || linesBefore == 0;
        QCOMPARE(rec->texts(), asked ? QStringList{QStringLiteral("是否删除该商品采购入库单 ?")} : QStringList{});
        QCOMPARE(offered, asked ? QStringList{}
                                : (QStringList{QStringLiteral("删除选择窗口"), QStringLiteral("删除单个入库商品明细"),
                                               QStringLiteral("删除该商品采购入库单")}));
        // The expected number of lines is derived from the text: "OLD2×1" has no comma, giving 1,
        // and "" gives 0.
        QCOMPARE(w->QyDetail.recordCount(), linesAfter.isEmpty() ? 0 : int(linesAfter.count(QLatin1Char(','))) + 1);
    }

    // A user who may browse but not add: the document commands stay off on both pages.
    void browseOnlyUser() {
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("否"));
        addDocument(QStringLiteral("B000001"), QStringLiteral("RK0001"), 1);
        RecordMessages rec;
        std::unique_ptr<StockDocForm> w(openOnDetailPage());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(commandsOff(*w, {w->button_new, w->button_add, w->button_edit, w->button_delete, w->button_Set}));
        QVERIFY(commandsOn(*w, {w->button_find, w->button_print, w->button_check, w->button_close}));
        // With no add right these keys must change nothing and show no message.
        for (Qt::Key k : {Qt::Key_F3, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7}) key(w.get(), k);
        QCOMPARE(::heads(), 1);
        QVERIFY(!w->QyMaster.editing() && !w->QyDetail.editing());
        QVERIFY(rec->texts().isEmpty());
    }

    // Automatically numbered documents keep the number out of reach: the head's first
    // entry field takes the focus instead.
    void numberField_data() {
        QTest::addColumn<QString>("automatic");
        QTest::newRow("typed numbers") << "否";
        QTest::newRow("automatic numbers") << "是";
    }
    void numberField() {
        QFETCH(QString, automatic);
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        // Numbering is stored per program, so the form picks up the choice when it starts a
        // document.
        QVERIFY(SaveAutoNumbered(kProgram, automatic));
        RecordMessages rec;
        auto* w = new StockDocForm;
        // Must be called before the window is shown and before F3, so the new document already
        // treats the number edit according to the stored choice.
        w->setNumberField(w->billId, w->provider);
        std::unique_ptr<StockDocForm> owner(w);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->PageControl1->setCurrentWidget(w->SheetDetail);
        key(w, Qt::Key_F3);
        const bool typed = automatic == QStringLiteral("否");
        // Typed numbers put the focus on the number edit. Automatic numbers make it read-only with
        // red text, take away its strong focus and send the focus to the provider.
        QCOMPARE(QApplication::focusWidget(), typed ? static_cast<QWidget*>(w->billId) : w->provider);
        QCOMPARE(w->billId->isReadOnly(), !typed);
        QCOMPARE(w->billId->focusPolicy() == Qt::StrongFocus, typed);
        QCOMPARE(w->billId->palette().color(QPalette::Text) == QColor(Qt::red), !typed);
        key(w, Qt::Key_F9);
        // No document existed before, so the cancelled new head being deleted leaves none.
        QCOMPARE(::heads(), 0);
    }

    // "查找F10" runs the find window over the list and reopens the list with its answer.
    void findWindow() {
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        addDocument(QStringLiteral("B000001"), QStringLiteral("RK0001"), 1);
        addDocument(QStringLiteral("B000002"), QStringLiteral("RK0002"), 0);
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE) "
                                            "VALUES('TH0001','B000003','商品采购退货单')")));
        RecordMessages rec;
        // Passing `false` keeps the form's real find window. Its all-rows statement reuses the
        // list head's type filter, so the return document TH0001 is left out and two documents
        // remain.
        std::unique_ptr<StockDocForm> w(new StockDocForm(false));
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        w->FindFormDialog->AllRowsSql = w->ListSqlHead + QStringLiteral("(1=1)") + w->ListSqlOrder;
        w->show();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QString title;
        ScopedModalScript script([&](QDialog& d) {
            title = d.windowTitle();
            static_cast<TFindForm&>(d).allButton()->click();
        });
        key(w.get(), Qt::Key_F10);
        QCOMPARE(script.runs(), 1);
        QCOMPARE(title, QStringLiteral("商品采购入库单查找窗口"));
        QCOMPARE(w->QyMaster.recordCount(), 2);
        // The first found document, B000001, is current and has one line.
        QCOMPARE(w->QyDetail.recordCount(), 1);
    }

    // With an empty list the detail page is still reached, and the first document made there.
    void firstDocumentOnEmptyList() {
        TestDatabase t;
        grant(QStringLiteral("U1"), kGroup, kProgram, QStringLiteral("是"));
        RecordMessages rec;
        std::unique_ptr<StockDocForm> w(openOnDetailPage());
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(w->onDetailPage());
        key(w.get(), Qt::Key_F5);
        // F5 on an empty list adds no line and only points the user to "新单F3".
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请按[新单F3]按钮增加一个新商品采购入库单")});
        key(w.get(), Qt::Key_F3);
        type(w->provider, QStringLiteral("新厂"));
        type(w->goods, QStringLiteral("G1"));
        type(w->number, QStringLiteral("5"));
        key(w.get(), Qt::Key_F8);
        QCOMPARE(::heads(), 1);
        QCOMPARE(linesOf(QStringLiteral("B000001")), QStringLiteral("G1×5"));
        // With no document saved before, the counter starts at B000001, and the saved document
        // becomes the current one.
        QCOMPARE(field(w->QyMaster, "BILL_RECORD_ID"), QStringLiteral("B000001"));
    }
};

QTEST_MAIN(TestBillForm)
#include "tst_billform.moc"
