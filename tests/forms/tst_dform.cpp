// A master-data window on the form framework, declared the way business windows are,
// driven by its function keys under different users' rights.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVComboEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "forms/ExclusionGroups.h"
#include "forms/FieldPanel.h"
#include "forms/FormMessages.h"
#include "forms/KVDFormUnit.h"

#include <QAction>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);

// The goods units list as a derived window writes it: names, query, rules and layout.
class UnitForm : public TKVDForm {
public:
    TKVNDBGrid* grid;
    TKVDBEdit* unit;
    TKVDBEdit* decimals;

    UnitForm() {
        setObjectName(QStringLiteral("EndproductUnitForm"));
        RightGroupName = QStringLiteral("基本数据录入编辑");
        RightProgramName = QStringLiteral("商品单位资料录入编辑");
        Query.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
        Query.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
        Query.useTableStatements();
        Query.FieldsData = {{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .Required = true},
                            {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "单位小数位数", .Kind = "N"}};
        Query.InsertData = {{.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"}};
        grid = new TKVNDBGrid(body());
        grid->setDataSet(&Query);
        auto* panel = new FieldPanel(DS, body());
        unit = panel->edit(QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"));
        decimals = panel->edit(QStringLiteral("单位小数位数"), QStringLiteral("DECIMAL_NUMBER"), TEditTypes::etInteger);
        auto* layout = new QVBoxLayout(body());
        layout->addWidget(grid, 1);
        layout->addWidget(panel);
        resize(560, 400);
    }

protected:
    void firstShow() override {
        TKVDForm::firstShow();
        Query.open();
    }
};

void grantUnits(const QString& user, const QString& add) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                        "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) "
                                        "VALUES('%1',6,2,'%2','是','是','是','是','否','否')")
                             .arg(user, add)));
}

QString units() {
    return QueryString(kDb, QStringLiteral("SELECT group_concat(ENDPRODUCT_UNIT || '=' || IFNULL(CAST(DECIMAL_NUMBER AS TEXT),''), ',') FROM "
                                           "(SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT)"));
}

void key(QWidget* w, Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }

// Fields whose Enter means something of their own: a line edit's returnPressed, a button
// edit's enterPressed, a select handler; then a last field to move on to.
class EntryForm : public TKVBaseForm {
public:
    TKVEdit* line = new TKVEdit(this);
    TKVComboEdit* button = new TKVComboEdit(this);
    TKVEdit* select = new TKVEdit(this);
    TKVEdit* last = new TKVEdit(this);
    QList<QWidget*> fields() const { return {line, button, select, last}; }
    EntryForm() {
        auto* layout = new QVBoxLayout(this);
        for (QWidget* w : fields()) layout->addWidget(w);
    }
};

}  // namespace

class TestDForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
    }

    void keysAddSaveEditCancelDelete() {
        TestDatabase t;
        grantUnits(QStringLiteral("U1"), QStringLiteral("是"));
        RecordMessages rec;
        auto* w = new UnitForm;
        QVERIFY(w->KVChild->show(90));
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->button_add->isEnabled());
        QVERIFY(!w->button_save->isEnabled());
        QVERIFY(w->unit->isReadOnly());

        key(w, Qt::Key_F5);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        QVERIFY(!w->unit->isReadOnly());
        QVERIFY(!w->button_add->isEnabled() && w->button_save->isEnabled());
        w->unit->setFocus();
        kvtest::TypeText(w->unit, QStringLiteral("箱'子"));
        QTest::keyClick(w->unit, Qt::Key_Return);  // Enter moves on
        QCOMPARE(QApplication::focusWidget(), w->decimals);
        QTest::keyClicks(w->decimals, "2a");      // the integer filter drops the letter
        key(w, Qt::Key_F8);
        QCOMPARE(units(), QStringLiteral("箱'子=2"));
        QCOMPARE(QueryString(kDb, QStringLiteral("SELECT CREATE_NAME FROM KV_ENDPRODUCT_UNIT_TABLE")), AppUserName);
        QVERIFY(w->Query.state() == DataSetState::Browse);

        key(w, Qt::Key_F6);
        w->decimals->setFocus();
        w->decimals->selectAll();
        QTest::keyClicks(w->decimals, "4");
        QCOMPARE(w->Query.fieldByName("DECIMAL_NUMBER").asString(), QStringLiteral("4"));
        // Closing with the row in edit is refused and keeps what was typed.
        QVERIFY(!w->close());
        QCOMPARE(rec->texts().last(), QStringLiteral("必须先保存或取消新增的数据或修改后的数据"));
        QCOMPARE(w->decimals->text(), QStringLiteral("4"));
        key(w, Qt::Key_F9);
        QCOMPARE(w->decimals->text(), QStringLiteral("2"));
        QCOMPARE(units(), QStringLiteral("箱'子=2"));

        rec->answers = {true};
        key(w, Qt::Key_F7);
        QCOMPARE(rec->texts().last(), QStringLiteral("请确认是否删除 ?"));
        QCOMPARE(units(), QString());

        // Enter on a focused command button presses it.
        w->button_add->setFocus();
        QTest::keyClick(w->button_add, Qt::Key_Return);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        key(w, Qt::Key_F9);

        QSignalSpy closed(&FormMessages::instance(), &FormMessages::TKVCloseFormMessage);
        key(w, Qt::Key_F12);
        QVERIFY(closed.wait(1000));
    }

    // Enter runs the field's own action first; the focus then moves on, unless the
    // action kept it (a handled select) or put it somewhere itself.
    void fieldEnterActionRunsFirst_data() {
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("jumps");  // the action focuses the last field itself
        QTest::addColumn<bool>("keeps");  // the select handler reports the key handled
        QTest::addColumn<int>("focusAfter");
        QTest::newRow("line edit: moves on") << 0 << false << false << 1;
        QTest::newRow("line edit: action moved the focus") << 0 << true << false << 3;
        QTest::newRow("button edit: moves on") << 1 << false << false << 2;
        QTest::newRow("button edit: action moved the focus") << 1 << true << false << 3;
        QTest::newRow("select: moves on") << 2 << false << false << 3;
        QTest::newRow("select: handled keeps the focus") << 2 << false << true << 2;
    }
    void fieldEnterActionRunsFirst() {
        QFETCH(int, field);
        QFETCH(bool, jumps);
        QFETCH(bool, keeps);
        QFETCH(int, focusAfter);
        EntryForm w;
        int runs = 0;
        const auto action = [&] {
            ++runs;
            if (jumps) w.last->setFocus();
        };
        QObject::connect(w.line, &QLineEdit::returnPressed, &w, action);
        QObject::connect(w.button, &TKVCustomComboEdit::enterPressed, &w, action);
        w.select->OnSelect = [&](bool& handled) {
            action();
            handled = keeps;
        };
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.fields()[field]->setFocus();
        QTest::keyClick(w.fields()[field], Qt::Key_Return);
        QCOMPARE(runs, 1);
        QCOMPARE(QApplication::focusWidget(), w.fields()[focusAfter]);
    }

    // A user who may browse but not add: add, edit and delete stay off in every state and
    // their keys do nothing; the window still browses, finds and closes.
    void browseOnlyUser() {
        TestDatabase t;
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0)")));
        grantUnits(QStringLiteral("U1"), QStringLiteral("否"));
        RecordMessages rec;
        auto* w = new UnitForm;
        w->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        for (QToolButton* b : {w->button_add, w->button_edit, w->button_delete}) QVERIFY(!b->isEnabled());
        QVERIFY(w->button_find->isEnabled() && w->button_close->isEnabled());
        for (Qt::Key k : {Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9}) key(w, k);
        QVERIFY(w->Query.state() == DataSetState::Browse);
        QCOMPARE(units(), QStringLiteral("个=0"));
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(w->close());
    }

    void navigationMessages() {
        TestDatabase t;
        grantUnits(QStringLiteral("U1"), QStringLiteral("是"));
        RecordMessages rec;
        UnitForm w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        w.show();
        w.button_next->click();
        QCOMPARE(rec->texts(), QStringList{"没有数据记录"});
        for (const char* u : {"个", "箱"})
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT) VALUES('%1')").arg(QString::fromUtf8(u))));
        w.Query.refresh();
        rec->clear();
        w.button_next->click();
        w.button_next->click();
        w.button_Prior->click();
        w.button_Prior->click();
        QCOMPARE(rec->texts(), (QStringList{"已到最后一个纪录", "已到第一个纪录"}));
    }

    // The first window of a group greys the main window's items of the group's tag and of
    // 300; they come back with the last one, and 300 only when no group holds it.
    void exclusionGroups() {
        TestDatabase t;
        ExclusionCounters::reset();
        QWidget main;
        auto* sales = new QAction(&main);
        sales->setProperty("Tag", 100);
        auto* goods = new QAction(&main);
        goods->setProperty("Tag", 300);
        auto* stockIn = new QAction(&main);
        stockIn->setProperty("Tag", 10);
        main.addActions({sales, goods, stockIn});

        auto* a1 = new UnitForm;
        a1->LockBarA = &main;
        auto* a2 = new UnitForm;
        a2->LockBarA = &main;
        auto* b1 = new UnitForm;
        b1->LockBarB = &main;
        a1->show();
        QVERIFY(!sales->isEnabled() && !goods->isEnabled() && stockIn->isEnabled());
        a2->show();
        b1->show();
        QVERIFY(!stockIn->isEnabled());
        a1->close();
        a2->close();
        QVERIFY(sales->isEnabled());
        QVERIFY(!goods->isEnabled());  // the stock-in window still holds it
        b1->close();
        QVERIFY(goods->isEnabled() && stockIn->isEnabled());
    }

    void oneChildPerWindow() {
        UnitForm w;
        QVERIFY_THROWS_EXCEPTION(kv::Exception, new TKVChild(&w));
    }
};

QTEST_MAIN(TestDForm)
#include "tst_dform.moc"
