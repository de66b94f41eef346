// A small code-list window on the query component and data source: browse, add,
// edit, delete, save and cancel against the real database, driven by keys.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/DataSetModel.h"
#include "controls/KVDataSource.h"
#include "data/ErrorHandler.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"

#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The goods units list, written the way a master-data window declares itself.
class UnitWindow : public QWidget, private DataSetObserver {
public:
    // The grid model, the data source and both edit boxes all work on this one query object, so
    // its current record and dataset state are what every control shows and what the test inspects
    // through query.state().
    TKVQuery query;
    // Ties the grid, the two edit boxes and the five buttons to the query's state, and sets the
    // read-only and enabled flags that the test checks after each key.
    TKVDataSource* source;
    QTableView* grid;
    QLineEdit* unit;
    QLineEdit* decimals;
    QPushButton *add, *edit, *del, *save, *cancel;

    UnitWindow() {
        // The select orders by unit, the same order units() uses, so grid rows and the database
        // text can be compared in one order. The table name is set before useTableStatements is
        // called.
        query.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
        query.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
        query.useTableStatements();
        // The unit's DisplayLabel becomes the grid's first column header, which the test reads
        // back. Marking the unit Required and the decimals as kind "N" gives the query its field
        // rules.
        query.FieldsData = {{.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .Required = true},
                            {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "单位小数位数", .Kind = "N"}};
        // This is a duplicate check on ENDPRODUCT_UNIT. When an added unit already exists, the
        // test expects this message to be recorded and the query to stay in Insert.
        query.CheckData = {{.Fields = {{.FieldName = "ENDPRODUCT_UNIT", .ColumnName = "ENDPRODUCT_UNIT"}},
                            .Message = "单位名称重复",
                            .KeyField = "ENDPRODUCT_UNIT",
                            .SqlHead = "SELECT ENDPRODUCT_UNIT FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ",
                            .IsDuplicateCheck = true}};
        grid = new QTableView(this);
        // The model reads the same query, so its rowCount follows the query's records after each
        // post, cancel or delete.
        grid->setModel(new DataSetModel(&query, grid));
        unit = new QLineEdit(this);
        decimals = new QLineEdit(this);
        add = new QPushButton(QStringLiteral("新增[F5]"), this);
        edit = new QPushButton(QStringLiteral("编辑[F6]"), this);
        del = new QPushButton(QStringLiteral("删除[F7]"), this);
        save = new QPushButton(QStringLiteral("保存[F8]"), this);
        cancel = new QPushButton(QStringLiteral("取消[F9]"), this);
        auto* layout = new QVBoxLayout(this);
        // The widgets are laid out top to bottom in this order.
        for (QWidget* w : std::initializer_list<QWidget*>{grid, unit, decimals, add, edit, del, save, cancel}) layout->addWidget(w);
        source = new TKVDataSource(&query, this);
        source->addControl(grid, ControlKind::Grid);
        source->addControl(unit, ControlKind::DataEdit);
        source->addControl(decimals, ControlKind::DataEdit);
        // The order of this array fixes the keys, because key++ gives each entry the next function
        // key: Add F5, Edit F6, Delete F7, Save F8, Cancel F9.
        const std::pair<ButtonRole, QPushButton*> roles[] = {{ButtonRole::Add, add}, {ButtonRole::Edit, edit},
                                                             {ButtonRole::Delete, del}, {ButtonRole::Save, save},
                                                             {ButtonRole::Cancel, cancel}};
        // This relies on Qt::Key_F5 to Qt::Key_F9 being consecutive values.
        int key = Qt::Key_F5;
        for (const auto& [role, button] : roles) {
            source->setButton(role, button);
            auto* shortcut = new QShortcut(QKeySequence(key++), this);
            // A key only clicks an enabled button. A button the data source turned off also
            // silences its key, so F5 during an insert or with add rights removed leaves the state
            // unchanged.
            connect(shortcut, &QShortcut::activated, button, [button] { if (button->isEnabled()) button->click(); });
        }
        // Each action runs inside guard, so an exception from append, edit, deleteRecord, post or
        // cancel goes to HandleCurrentException instead of leaving the clicked slot.
        guard(add, [this] { query.append(); });
        guard(edit, [this] { query.edit(); });
        guard(del, [this] { query.deleteRecord(); });
        guard(save, [this] { query.post(); });
        guard(cancel, [this] { query.cancel(); });
        // textEdited fires only for user edits, not for the setText calls in showRow. Filling the
        // boxes from a row therefore never writes back into the record.
        connect(unit, &QLineEdit::textEdited, this, [this](const QString& t) { query.fieldByName("ENDPRODUCT_UNIT").setValue(t); });
        connect(decimals, &QLineEdit::textEdited, this, [this](const QString& t) { query.fieldByName("DECIMAL_NUMBER").setValue(t); });
        // The window is registered before open, so notifications sent while opening already reach
        // showRow.
        query.addObserver(this);
        query.open();
        // The look is applied after open, so the controls start in the browse look the test
        // checks: unit read-only, save off, add on.
        source->applyLook();
    }
    // The query member is destroyed only after this body, so the window leaves the observer list
    // first.
    ~UnitWindow() override { query.removeObserver(this); }

private:
    // The action f is captured by value in the slot, and this is captured for the handler's parent
    // widget.
    template <typename F>
    void guard(QPushButton* b, F f) {
        connect(b, &QPushButton::clicked, this, [this, f] {
            try {
                f();
            } catch (...) {
                HandleCurrentException(this);
            }
        });
    }
    // Both boxes are emptied when the query is not active. Because it runs on every scroll and
    // state change, the boxes show the current row again after a save or a cancel.
    void showRow() {
        unit->setText(query.active() ? query.fieldByName("ENDPRODUCT_UNIT").asString() : QString());
        decimals->setText(query.active() ? query.fieldByName("DECIMAL_NUMBER").asString() : QString());
    }
    void scrolled(TDataSet&) override { showRow(); }
    void stateChanged(TDataSet&) override { showRow(); }
};

// Gives one text for the whole table, each row as unit=decimals in unit order. For example, rows
// 个/0 and 公斤/3 give "个=0,公斤=3". A NULL decimal leaves nothing after the "=".
QString units() {
    return QueryString(QString::fromUtf8(kDatabaseName),
                       QStringLiteral("SELECT group_concat(ENDPRODUCT_UNIT || '=' || IFNULL(CAST(DECIMAL_NUMBER AS TEXT),''), ',') FROM "
                                      "(SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT)"));
}

}  // namespace

class TestCodeListWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void browseAddEditDeleteSaveCancel() {
        TestDatabase t;
        QVERIFY(ExecSql(QString::fromUtf8(kDatabaseName),
                        QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',0)")));
        // rec->texts() gives the messages raised while rec lives, and rec->answers supplies
        // answers to questions, as used below.
        RecordMessages rec;
        UnitWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Only the one seeded row exists at this point.
        QCOMPARE(w.grid->model()->rowCount(), 1);
        QCOMPARE(w.grid->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("单位"));
        QVERIFY(w.unit->isReadOnly() && !w.save->isEnabled() && w.add->isEnabled());

        QTest::keyClick(&w, Qt::Key_F5);  // add
        QCOMPARE(w.query.state(), DataSetState::Insert);
        // In Insert the grid is disabled, so the current row cannot be moved while the new row is
        // unsaved.
        QVERIFY(!w.unit->isReadOnly() && w.save->isEnabled() && !w.add->isEnabled() && !w.grid->isEnabled());
        kvtest::TypeText(w.unit, QStringLiteral("公斤"));
        QTest::keyClicks(w.decimals, QStringLiteral("3"));
        QTest::keyClick(&w, Qt::Key_F8);  // save
        QCOMPARE(w.query.state(), DataSetState::Browse);
        // The new unit is in the database, sorted after 个 by the same ORDER BY.
        QCOMPARE(units(), QStringLiteral("个=0,公斤=3"));
        QCOMPARE(w.grid->model()->rowCount(), 2);

        // A duplicate post is refused. The query stays in Insert, and the box keeps the typed text
        // so it can be corrected.
        QTest::keyClick(&w, Qt::Key_F5);  // a duplicate is refused and stays typed
        kvtest::TypeText(w.unit, QStringLiteral("个"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("单位名称重复")});
        QCOMPARE(w.query.state(), DataSetState::Insert);
        QCOMPARE(w.unit->text(), QStringLiteral("个"));
        // Cancel drops the unsaved row, so only the two saved rows remain.
        QTest::keyClick(&w, Qt::Key_F9);  // cancel
        QCOMPARE(w.grid->model()->rowCount(), 2);

        // first() makes 个, the first row in unit order, current, so F6 edits that row.
        w.query.first();
        QTest::keyClick(&w, Qt::Key_F6);  // edit
        // clear() does not emit textEdited, so the field keeps 0 until the typed "1" emits
        // textEdited("1").
        w.decimals->clear();
        QTest::keyClicks(w.decimals, QStringLiteral("1"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(units(), QStringLiteral("个=1,公斤=3"));

        // The delete confirmation is answered yes.
        rec->answers = {true};
        QTest::keyClick(&w, Qt::Key_F7);  // delete
        QCOMPARE(units(), QStringLiteral("公斤=3"));
        QCOMPARE(w.grid->model()->rowCount(), 1);
    }

    // With add and delete rights off, their buttons stay disabled and F5 does nothing, while edit
    // keeps working.
    void rightsKeepButtonsOff() {
        TestDatabase t;
        UnitWindow w;
        w.source->rights.add = false;
        w.source->rights.del = false;
        // The rights change after construction, so the look is applied again to update the
        // buttons.
        w.source->applyLook();
        QVERIFY(!w.add->isEnabled() && !w.del->isEnabled() && w.edit->isEnabled());
        // The shortcut finds add disabled and skips the click, so no insert starts.
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.query.state(), DataSetState::Browse);
    }

    // Each row gives a control kind, its tag and whether the query is editing, with the expected
    // read-only flag and button flag. For example, a combo-edit with tag 7 while editing is
    // read-only with its button off.
    void lookRules_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("button");
        QTest::newRow("edit, browse") << int(ControlKind::DataEdit) << 0 << false << true << true;
        QTest::newRow("edit, editing") << int(ControlKind::DataEdit) << 0 << true << false << true;
        QTest::newRow("tag 2 stays read-only") << int(ControlKind::DataEdit) << 2 << true << true << true;
        QTest::newRow("detail tag 503") << int(ControlKind::DataEdit) << 503 << true << true << true;
        QTest::newRow("combo-edit button in edit") << int(ControlKind::ComboEdit) << 0 << true << false << true;
        QTest::newRow("combo-edit button off in browse") << int(ControlKind::ComboEdit) << 0 << false << true << false;
        QTest::newRow("tag 6 reverses the button") << int(ControlKind::ComboEdit) << 6 << false << true << true;
        QTest::newRow("tag 7 read-only, browse button") << int(ControlKind::ComboEdit) << 7 << true << true << false;
        QTest::newRow("look-up tag 200 never read-only") << int(ControlKind::LookupList) << 200 << false << false << true;
    }
    void lookRules() {
        QFETCH(int, kind);
        QFETCH(int, tag);
        QFETCH(bool, edit);
        QFETCH(bool, readOnly);
        QFETCH(bool, button);
        // LookFor takes only kind, tag and editing state, so these rules are checked without
        // building a window.
        const ControlLook look = LookFor(ControlKind(kind), tag, edit);
        QCOMPARE(look.readOnly, readOnly);
        QCOMPARE(look.buttonEnabled, button);
    }
};

QTEST_MAIN(TestCodeListWindow)
#include "tst_codelist_window.moc"
