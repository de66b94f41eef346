// The pop-up bases as a caller uses them: set the list, show it, read the chosen row.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVNDBGridUnit.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "forms/FieldPanel.h"
#include "forms/KVAppPopEditFormUnit.h"
#include "forms/KVAppPopFormUnit.h"
#include "forms/KVAppPopShowFormUnit.h"
#include "forms/KVChildUnit.h"

#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name as a QString, for ExecSql and QueryString.
const QString kDb = QString::fromUtf8(kDatabaseName);
// Warning expected when OK or Enter is pressed with no current row.
const QString kMustChoose = QStringLiteral("必须选择一个记录");
// Warning expected when the pop-up is asked to close while a row is being added or edited.
const QString kMustSave = QStringLiteral("必须先保存或取消新增的数据或修改后的数据");

// A units picker that maintains its list, as the goods windows open it.
class UnitPopForm : public TKVAppPopForm {
public:
    // The unit edit box, kept so tests can focus it and type into it.
    TKVDBEdit* unit;
    // Sets up the pop-up against KV_ENDPRODUCT_UNIT_TABLE with the table's own statements, so
    // saves write to that table. The list is ordered by unit. Unit is required and labelled 单位;
    // the decimals field is of Kind "N".
    UnitPopForm() {
        setWindowTitle(QStringLiteral("商品单位选择窗口"));
        Query.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
        Query.useTableStatements();
        Query.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
        Query.FieldsData = {{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .Required = true},
                            {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "单位小数位数", .Kind = "N"}};
        // The panel is bound to DS, so the edit shows and changes the Query's current row.
        auto* panel = new FieldPanel(DS, this);
        unit = panel->edit(QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"));
        bodyLayout()->addWidget(panel);
    }
};

// Each unit goes through Quoted, so units with an apostrophe insert intact.
void addUnits(const QStringList& units) {
    for (const QString& u : units)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT) VALUES(%1)").arg(Quoted(u))));
}

// Returns all stored units in sorted order, joined by commas. It is used to check what a save or
// cancel left in the table.
QString units() {
    return QueryString(kDb, QStringLiteral("SELECT group_concat(ENDPRODUCT_UNIT, ',') FROM "
                                           "(SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT)"));
}

// Shown as the caller shows it, active, so the keys reach it.
void showActive(QDialog& d) {
    // Waits until the dialog is the active window, because key() sends to the focus widget and
    // keys would otherwise go elsewhere.
    d.show();
    d.activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), &d);
}

// Sends the key to whatever has focus, falling back to w. This way each key reaches the control
// the user would be on.
void key(QWidget* w, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }

}  // namespace

// Drives the pop-up bases through keys and buttons. Keys as these tests use them: F3 OK, F5 add,
// F6 edit, F8 save, F9 cancel, F10 find, F12 close, Return in the grid OK.
class TestPopForms : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so every test starts with the same global user.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王小明");
    }

    // OK on an empty list warns and keeps the pop-up; a row added in it can be taken.
    void okNeedsARow() {
        TestDatabase t;
        RecordMessages rec;
        UnitPopForm w;
        w.Query.open();
        showActive(w);
        // Focus starts on OK, so F3 presses OK on the still-empty list.
        QCOMPARE(QApplication::focusWidget(), w.button_ok);
        key(&w, Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{kMustChoose});
        QVERIFY(w.isVisible());
        // The dialog stays open and is not accepted after the warning.
        QVERIFY(w.result() != QDialog::Accepted);

        key(&w, Qt::Key_F5);
        QVERIFY(w.Query.state() == DataSetState::Insert);
        // OK is disabled while the new row is unsaved.
        QVERIFY(!w.button_ok->isEnabled());
        w.unit->setFocus();
        // The apostrophe checks that the save quotes the unit; units() must return it unchanged.
        kvtest::TypeText(w.unit, QStringLiteral("箱'子"));
        key(&w, Qt::Key_F8);
        QCOMPARE(units(), QStringLiteral("箱'子"));
        key(&w, Qt::Key_F3);
        QVERIFY(!w.isVisible());
        // Once the saved row is current, OK accepts and the Query still points at that row.
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString(), QStringLiteral("箱'子"));
        // A pop-up is never one of the main window's windows.
        QCOMPARE(w.KVChild->windowId(), -1);
    }

    // While the row is edited neither the close button (off then), the window's close,
    // OK nor Escape closes it; after a cancel the close button does.
    void noCloseWhileEditing() {
        TestDatabase t;
        addUnits({QStringLiteral("个")});
        RecordMessages rec;
        UnitPopForm w;
        w.Query.open();
        showActive(w);
        key(&w, Qt::Key_F6);
        QVERIFY(w.Query.state() == DataSetState::Edit);
        w.unit->setFocus();
        w.unit->selectAll();
        kvtest::TypeText(w.unit, QStringLiteral("只"));
        // The close button turns off as soon as typing starts the edit.
        QVERIFY(!w.button_close->isEnabled());
        // Four close attempts follow: F12, close(), accept() and Escape. Only two of them produce
        // the warning, and none closes the dialog or undoes the typed text.
        key(&w, Qt::Key_F12);
        QVERIFY(!w.close());
        w.accept();
        key(&w, Qt::Key_Escape);
        QCOMPARE(rec->texts(), (QStringList{kMustSave, kMustSave}));
        QVERIFY(w.isVisible());
        QCOMPARE(w.unit->text(), QStringLiteral("只"));
        // Cancelling (F9) ends the edit, after which F12 closes with Rejected.
        key(&w, Qt::Key_F9);
        key(&w, Qt::Key_F12);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Rejected));
        // The cancel left the stored unit unchanged.
        QCOMPARE(units(), QStringLiteral("个"));
    }

    // With a group and program the pop-up follows the user's add right.
    void rights_data() {
        QTest::addColumn<QString>("add");
        QTest::addColumn<bool>("withheld");  // by the opener
        QTest::addColumn<bool>("enabled");
        QTest::newRow("add right") << "是" << false << true;
        QTest::newRow("browse only") << "否" << false << false;
        QTest::newRow("add right withheld by the opener") << "是" << true << false;
    }
    void rights() {
        QFETCH(QString, add);
        QFETCH(bool, withheld);
        QFETCH(bool, enabled);
        TestDatabase t;
        const QString group = QStringLiteral("基本数据录入编辑");
        // The group and program ids are looked up by name so the right row matches what the pop-up
        // checks. The row stores add as given, browse '是' and print '否'.
        const int g = ProgramGroupId(group);
        const int p = ProgramId(group, g, QStringLiteral("商品单位资料录入编辑"));
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,BROWSE_RIGHT,PRINT_RIGHT) "
                                            "VALUES('U1',%1,%2,%3,'是','否')")
                                 .arg(g)
                                 .arg(p)
                                 .arg(Quoted(add))));
        addUnits({QStringLiteral("个")});
        RecordMessages rec;
        UnitPopForm w;
        w.RightGroupName = group;
        w.RightProgramName = QStringLiteral("商品单位资料录入编辑");
        w.WithholdAdd = withheld;
        w.Query.open();
        showActive(w);
        // Only ADD_RIGHT is set in the row, yet edit and delete are expected to follow it as well.
        // WithholdAdd turns all three off even with '是'.
        for (QPushButton* b : {w.button_add, w.button_edit, w.button_delete}) QCOMPARE(b->isEnabled(), enabled);
        // PRINT_RIGHT is '否', so print is off in every row.
        QVERIFY(!w.button_print->isEnabled());
        // OK and find stay enabled whatever the rights are.
        QVERIFY(w.button_ok->isEnabled() && w.button_find->isEnabled());
        key(&w, Qt::Key_F5);
        // F5 starts an insert only when add is enabled, and a refused F5 says nothing.
        QCOMPARE(w.Query.editing(), enabled);
        QVERIFY(rec->texts().isEmpty());
    }

    // The searchable pop-up: Enter takes the row, navigation speaks only at the ends,
    // the find reopens the list around its head and tail.
    void searchableList() {
        TestDatabase t;
        addUnits({QStringLiteral("个"), QStringLiteral("箱"), QStringLiteral("瓶")});
        RecordMessages rec;
        TKVAppPopEditForm w;
        // ListSqlHead and ListSqlTail are what FindRows receives. The SQL it returns, head plus a
        // condition plus tail, becomes the Query's new text.
        w.ListSqlHead = QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ");
        w.ListSqlTail = QStringLiteral(" ORDER BY ENDPRODUCT_UNIT");
        QStringList asked;
        w.FindRows = [&](const QString& head, const QString& tail) {
            asked << head << tail;
            return std::optional<QString>(head + QStringLiteral("(ENDPRODUCT_UNIT = '箱')") + tail);
        };
        // No unit is 'x', so the list starts empty.
        w.Query.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = 'x'"));
        w.Query.open();
        showActive(w);
        // On an empty list every navigation button stays silent.
        for (QPushButton* b : {w.button_First, w.button_Prior, w.button_next, w.button_Last}) b->click();
        QVERIFY(rec->texts().isEmpty());
        w.DBGrid->setFocus();
        // Return in the grid acts as OK, so on the empty list it warns and the dialog stays.
        key(&w, Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{kMustChoose});
        QVERIFY(w.isVisible());

        rec->clear();
        // Three rows now, with the cursor on the first.
        ReopenQuery(w.Query, QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
        // Prior at the first row speaks, Last moves silently, and next at the last row speaks: two
        // messages in that order.
        w.button_Prior->click();
        w.button_Last->click();
        w.button_next->click();
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("已到第一个纪录"), QStringLiteral("已到最后一个纪录")}));

        key(&w, Qt::Key_F10);
        QCOMPARE(asked, (QStringList{w.ListSqlHead, w.ListSqlTail}));
        // The find's SQL keeps only 箱, so one row remains and Return takes it.
        QCOMPARE(w.Query.recordCount(), 1);
        w.DBGrid->setFocus();
        key(&w, Qt::Key_Return);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QCOMPARE(w.Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString(), QStringLiteral("箱"));
    }

    // The reference list: OK only when the caller shows it, and then without checks.
    void referenceList() {
        TestDatabase t;
        RecordMessages rec;
        // The reference list starts with OK hidden, so F3 does nothing until the caller shows the
        // button.
        TKVAppPopShowForm w;
        w.Query.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE"));
        w.Query.open();
        showActive(w);
        key(&w, Qt::Key_F3);
        QVERIFY(w.isVisible());
        w.button_ok->show();
        key(&w, Qt::Key_F3);
        QVERIFY(!w.isVisible());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        // Taking a row from the reference list raises no message.
        QVERIFY(rec->texts().isEmpty());
    }
};

QTEST_MAIN(TestPopForms)
#include "tst_popforms.moc"
