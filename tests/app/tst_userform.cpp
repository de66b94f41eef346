// The user window: users kept on the list page, rights granted on the rights page, and
// what the rest of the system then sees of that user (rights look-ups and logon).
#include "TestDatabase.h"
#include "Typing.h"
#include "app/LogonLogic.h"
#include "app/UserFormUnit.h"
#include "app/UserRightsPage.h"
#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGroupBox>
#include <QListView>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name used by every helper below for direct reads and writes.
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kGroup = QStringLiteral("商品采购管理");          // group 3
const QString kProgram = QStringLiteral("商品采购入库单管理");  // program 2: no money right

// Inserts a user directly, bypassing the window, with status `有效`. `Quoted` lets ids and names
// with apostrophes, such as `B'2`, reach SQL intact.
void addUser(const QString& id, const QString& name, bool admin) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                                        "VALUES(%1,%2,'pw','%3','有效')")
                             .arg(Quoted(id), Quoted(name), admin ? QStringLiteral("是") : QStringLiteral("否"))));
}

// Returns one column of the user's row. Once the row is deleted this is expected to be an empty
// string, as the delete test checks.
QString userValue(const QString& id, const QString& column) {
    return QueryString(kDb, QStringLiteral("SELECT %1 FROM SYS_USER_TABLE WHERE USE_ID = %2").arg(column, Quoted(id)));
}

// Counts the user's right rows over all groups and programs, not just the one these tests use.
int rightsRows(const QString& id) {
    return int(QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = ") + Quoted(id)));
}

// The four offered boxes and browse as written: "add browse print verify".
QString written(const QString& id) {
    // Reads group 3, program 2 only. A column never written reads as `-`. For example, ticking
    // edit alone gives `是 是 - - -`: add and browse were written, while print, verify and money
    // stay null.
    const QVariantList row =
        QueryValue(kDb, QStringLiteral("SELECT ADD_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT FROM "
                                       "SYS_RIGHT_TABLE WHERE COMPOSE_ID = 3 AND PROGRAM_ID = 2 AND USE_ID = ") +
                            Quoted(id))
            .toList();
    QStringList out;
    for (const QVariant& v : row) out << (v.isNull() ? QStringLiteral("-") : v.toString());
    return out.join(QLatin1Char(' '));
}

// The boxes as shown: "x" checked, "." unchecked, "/" disabled.
QString shown(const UserRightsPage& p) {
    QString s;
    // The boxes follow the order in which the `written` helper reads the columns. In `..../` the
    // fifth box is disabled because the program has no money right.
    for (QCheckBox* b : p.boxes) s += !b->isEnabled() ? QLatin1Char('/') : b->isChecked() ? QLatin1Char('x') : QLatin1Char('.');
    return s;
}

QWidget* focused() { return QApplication::focusWidget(); }
// Keys go to whatever has focus, so every step after this depends on focus having moved where the
// test expects.
void key(Qt::Key k) { QTest::keyClick(focused(), k); }

// A name absent from the list makes `rowOf` give -1, an invalid index. `QVERIFY` then fails here,
// inside the helper, instead of clicking somewhere wrong.
void clickRow(QListView* list, int row) {
    const QModelIndex i = list->model()->index(row, list->modelColumn());
    QVERIFY(i.isValid());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(i).center());
}

// Returns -1 when no row shows that text.
int rowOf(QListView* list, const QString& text) {
    for (int r = 0; r < list->model()->rowCount(); ++r)
        if (list->model()->index(r, list->modelColumn()).data().toString() == text) return r;
    return -1;
}

// Owns one shown form. A window that is never exposed aborts the whole run with `qFatal`, since a
// constructor cannot use `QVERIFY`.
struct Window {
    TUserForm* w = new TUserForm;
    Window() {
        w->KVChild->show(90);
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    // A test that closes the form itself sets `w` to null so the form is not closed a second time.
    ~Window() {
        if (w) w->close();
    }
    // Moves the data set's current record to that user, as F6 and F7 act on the current record.
    void select(const QString& id) { QVERIFY(w->Query.locate({QStringLiteral("USE_ID")}, {id})); }
    // The rights page on the program of the tests, for the user of that name.
    void openRights(const QString& userName) {
        // The order matters: page, then user, then group, then program. The rights box is enabled
        // only once a user and a program are both chosen.
        UserRightsPage* p = w->rightsPage;
        w->PageControl1->setCurrentWidget(p);
        clickRow(p->userList, rowOf(p->userList, userName));
        p->groupBox->setCurrentIndex(p->groupBox->findText(kGroup));
        Q_EMIT p->groupBox->activated(p->groupBox->currentIndex());
        clickRow(p->programList, rowOf(p->programList, kProgram));
    }
};

}  // namespace

class TestUserForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test. The logged-on user `张三` is the name expected in `CREATE_NAME` and
    // `EDIT_NAME`.
    void init() {
        AppUserId = QStringLiteral("A1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
    }

    // A new user from the keys, rights from the boxes, and the rest of the system sees
    // exactly those rights and lets the user log on with the initial password.
    void newUserWithRights() {
        TestDatabase t;
        // The logged-on user must exist as an administrator row so the list and the rights page
        // have it.
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        RecordMessages rec;
        Window win;
        TUserForm* w = win.w;
        for (QToolButton* b : {w->button_add, w->button_edit, w->button_delete, w->button_find, w->button_print})
            QVERIFY(b->isEnabled());

        // F5 adds a record and puts focus on the id edit. Return then moves on to the name.
        key(Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), w->idEdit);
        kvtest::TypeText(w->idEdit, QStringLiteral("B'1"));
        key(Qt::Key_Return);
        kvtest::TypeText(w->nameEdit, QStringLiteral("李'四"));
        // Saving a new user tells the initial password. The stored value is expected to be a hash,
        // because it is checked with `VerifyPassword`, not compared as text.
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("新用户的口令是: changeme ")});
        QCOMPARE(userValue("B'1", "USE_NAME"), QStringLiteral("李'四"));
        QVERIFY(VerifyPassword(QStringLiteral("changeme"), userValue("B'1", "USE_PASSWORD")));
        QCOMPARE(userValue("B'1", "STOP_RIGHT"), QStringLiteral("有效"));
        QCOMPARE(userValue("B'1", "SYS_USER"), QStringLiteral("否"));
        QCOMPARE(userValue("B'1", "CREATE_NAME"), QStringLiteral("张三"));
        QCOMPARE(userValue("B'1", "CREATE_DATE"), AppToday);

        // The rights page: no toolbar command; the boxes wait for a user and a program.
        UserRightsPage* p = w->rightsPage;
        // On the rights page every toolbar command is disabled. The rights are written by the
        // boxes alone.
        w->PageControl1->setCurrentWidget(p);
        for (QToolButton* b : {w->button_add, w->button_edit, w->button_delete, w->button_save, w->button_cancel,
                               w->button_find, w->button_print})
            QVERIFY(!b->isEnabled());
        QVERIFY(!p->rightsBox->isEnabled());
        win.openRights(QStringLiteral("李'四"));
        QVERIFY(p->rightsBox->isEnabled());
        QCOMPARE(shown(*p), QStringLiteral("..../"));  // the program has no money right

        // Each click writes at once, without a save. Ticking edit also ticks browse, and both
        // columns are written `是`.
        QTest::mouseClick(p->boxes[0], Qt::LeftButton);  // edit brings browse
        QCOMPARE(shown(*p), QStringLiteral("xx../"));
        QCOMPARE(written("B'1"), QStringLiteral("是 是 - - -"));
        // While edit is on, browse cannot be cleared. The shown boxes and the stored row are both
        // unchanged.
        QTest::mouseClick(p->boxes[1], Qt::LeftButton);  // browse stays while edit is on
        QCOMPARE(shown(*p), QStringLiteral("xx../"));
        QCOMPARE(written("B'1"), QStringLiteral("是 是 - - -"));
        // Clearing edit first frees browse. Both are then written `否`, and the other columns are
        // still never written.
        QTest::mouseClick(p->boxes[0], Qt::LeftButton);
        QTest::mouseClick(p->boxes[1], Qt::LeftButton);
        QCOMPARE(shown(*p), QStringLiteral("..../"));
        QCOMPARE(written("B'1"), QStringLiteral("否 否 - - -"));

        QTest::mouseClick(p->selectAllButton, Qt::LeftButton);
        QCOMPARE(shown(*p), QStringLiteral("xxxx/"));
        QTest::mouseClick(p->invertButton, Qt::LeftButton);
        QCOMPARE(shown(*p), QStringLiteral("..../"));
        // Worked trace: print alone gives browse and print, `.xx./`. Inverting gives edit and
        // verify only, `x..x/`, which brings browse back, giving `xx.x/` and `是 是 否 是 -`.
        QTest::mouseClick(p->boxes[2], Qt::LeftButton);  // print: browse and print
        QTest::mouseClick(p->invertButton, Qt::LeftButton);  // edit and verify keep browse on
        QCOMPARE(shown(*p), QStringLiteral("xx.x/"));
        QCOMPARE(written("B'1"), QStringLiteral("是 是 否 是 -"));
        // The box clicks raise no messages. The only one is still the initial password notice.
        QVERIFY(rec->texts().size() == 1);

        // What the other windows see of this user.
        const TFormRights r = LoadRights(kGroup, kProgram, QStringLiteral("B'1"));
        // `LoadRights` reads the same row the boxes wrote. The unwritten money column counts as no
        // right.
        QVERIFY(r.add() && r.browse() && !r.print() && r.verify() && !r.currency());
        QVERIFY(OpenRight(kGroup, kProgram, QStringLiteral("B'1")));
        QVERIFY(!OpenRight(kGroup, QStringLiteral("商品采购退货单管理"), QStringLiteral("B'1")));
        // However many clicks, one row exists for the user and program: the writes update it in
        // place.
        QCOMPARE(rightsRows("B'1"), 1);
        const auto user = FindLogonUser(QStringLiteral("李'四"), QStringLiteral("changeme"));
        // The new user can log on by name with the initial password and is not an administrator.
        QVERIFY(user && user->id == QStringLiteral("B'1") && !user->isAdmin);

        // Another user shows that user's rights, and back again.
        clickRow(p->userList, rowOf(p->userList, QStringLiteral("张三")));
        QCOMPARE(shown(*p), QStringLiteral("..../"));
        clickRow(p->userList, rowOf(p->userList, QStringLiteral("李'四")));
        QCOMPARE(shown(*p), QStringLiteral("xx.x/"));
        // Another group: nothing until a program of it is chosen.
        p->groupBox->setCurrentIndex(0);
        Q_EMIT p->groupBox->activated(0);
        QVERIFY(!p->rightsBox->isEnabled());
    }

    // A cashier's rights by keys alone: Ctrl+Tab to the rights page, Tab and the arrows
    // through the users, the groups and the programs, Space on a box.
    void rightsGivenByKeysAlone() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        addUser(QStringLiteral("B1"), QStringLiteral("李四"), false);
        RecordMessages rec;
        Window win;
        TUserForm* w = win.w;
        UserRightsPage* p = w->rightsPage;
        QApplication::setActiveWindow(w);
        // Tab first gives a child of the form focus, so that Ctrl+Tab is taken by the page control
        // and turns to the rights page.
        key(Qt::Key_Tab);
        QTest::keyClick(focused(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(w->PageControl1->currentWidget(), p);
        // Limited to 20 presses, so a broken tab order fails at the comparison instead of looping
        // forever.
        const auto tabTo = [](QWidget* target) {
            for (int i = 0; i < 20 && focused() != target; ++i) key(Qt::Key_Tab);
            QCOMPARE(focused(), target);
        };
        // The same limit idea: at most 30 presses of ↓ before the comparison reports where the
        // list stopped.
        const auto downTo = [](QAbstractItemView* list, const QString& text) {
            for (int i = 0; i < 30 && list->currentIndex().data().toString() != text; ++i) key(Qt::Key_Down);
            QCOMPARE(list->currentIndex().data().toString(), text);
        };
        tabTo(p->userList);
        // Home starts from the first user, so the walk down is the same whatever row was current.
        key(Qt::Key_Home);
        downTo(p->userList, QStringLiteral("李四"));
        tabTo(p->groupBox);
        // Alt+↓ opens the list of groups (↓ alone moves on to the next field here).
        QTest::keyClick(focused(), Qt::Key_Down, Qt::AltModifier);
        QTRY_VERIFY(p->groupBox->view()->isVisible());
        // Moves within the open popup until the wanted group is current. Return then chooses it.
        for (int i = 0; i < 10 && p->groupBox->view()->currentIndex().data().toString() != kGroup; ++i) key(Qt::Key_Down);
        key(Qt::Key_Return);
        QCOMPARE(p->groupBox->currentText(), kGroup);
        tabTo(p->programList);
        key(Qt::Key_Down);
        downTo(p->programList, kProgram);
        QVERIFY(p->rightsBox->isEnabled());
        tabTo(p->boxes[0]);
        // Space on the edit box writes add and browse together, as a mouse click does, with no
        // message.
        key(Qt::Key_Space);
        QCOMPARE(written("B1"), QStringLiteral("是 是 - - -"));
        QCOMPARE(rec->texts(), QStringList());
    }

    // A write that fails leaves the boxes as they were, the implied browse right included.
    void failedWriteTakesNothing() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        addUser(QStringLiteral("B2"), QStringLiteral("李四"), false);
        // The trigger refuses any update that sets browse to `是`. The test expects no row and all
        // boxes clear, so the whole write for the click is undone, not only its browse part.
        kvtest::RefuseWrites noBrowse(QStringLiteral("BEFORE UPDATE ON SYS_RIGHT_TABLE"), QStringLiteral("NEW.BROWSE_RIGHT = '是'"));
        RecordMessages rec;
        Window win;
        win.openRights(QStringLiteral("李四"));
        QTest::mouseClick(win.w->rightsPage->boxes[0], Qt::LeftButton);
        QCOMPARE(shown(*win.w->rightsPage), QStringLiteral("..../"));
        QCOMPARE(rightsRows("B2"), 0);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("用户权限保存过程发生错误")});
    }

    void administratorNeverStoppedNorDeleted() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        RecordMessages rec;
        Window win;
        TUserForm* w = win.w;
        win.select("A1");
        key(Qt::Key_F6);
        // Editing keeps the id read-only and starts at the name.
        QVERIFY(w->idEdit->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), w->nameEdit);
        w->statusBox->setCurrentIndex(1);
        Q_EMIT w->statusBox->activated(1);
        // The status box writes into the data set at once. Only saving with F8 is refused.
        QCOMPARE(w->Query.fieldByName("STOP_RIGHT").asString(), QStringLiteral("停用"));
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该用户是系统管理员,不能被停用")});
        // After the refusal the record stays in edit mode and the status box shows `有效` again, so
        // the name change below saves.
        QVERIFY(w->Query.editing());
        QCOMPARE(w->statusBox->currentText(), QStringLiteral("有效"));
        // The name and note may change.
        w->nameEdit->selectAll();
        kvtest::TypeText(w->nameEdit, QStringLiteral("张老三"));
        key(Qt::Key_F8);
        QCOMPARE(userValue("A1", "USE_NAME"), QStringLiteral("张老三"));
        QCOMPARE(userValue("A1", "STOP_RIGHT"), QStringLiteral("有效"));
        // `EDIT_NAME` comes from the logged-on user, who is the administrator being renamed.
        QCOMPARE(userValue("A1", "EDIT_NAME"), QStringLiteral("张三"));

        rec->clear();
        // Yes is queued for a confirmation, but only the refusal is expected. An administrator is
        // refused before any question is asked.
        rec->answers = {true};
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该用户是系统管理员，不能被删除")});
        QCOMPARE(userValue("A1", "USE_ID"), QStringLiteral("A1"));
    }

    void duplicatesRefused() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        RecordMessages rec;
        Window win;
        TUserForm* w = win.w;
        key(Qt::Key_F5);
        // The surrounding spaces are ignored when checking for duplicates, so ` A1 ` clashes with
        // `A1`, and the record stays in Insert.
        kvtest::TypeText(w->idEdit, QStringLiteral(" A1 "));
        kvtest::TypeText(w->nameEdit, QStringLiteral("王五"));
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("用户编号重复")});
        QVERIFY(w->Query.state() == DataSetState::Insert);
        w->idEdit->selectAll();
        kvtest::TypeText(w->idEdit, QStringLiteral("C3"));
        w->nameEdit->selectAll();
        // Names are compared after trimming too: `张三 ` clashes, and nothing is saved.
        kvtest::TypeText(w->nameEdit, QStringLiteral("张三 "));
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().last(), QStringLiteral("用户姓名重复"));
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_USER_TABLE"), 1);
        w->nameEdit->selectAll();
        // The saved name is stored trimmed, as `王五`.
        kvtest::TypeText(w->nameEdit, QStringLiteral(" 王五 "));
        key(Qt::Key_F8);
        QCOMPARE(userValue("C3", "USE_NAME"), QStringLiteral("王五"));
        // Renaming another user to a taken name is refused as well.
        key(Qt::Key_F6);
        w->nameEdit->selectAll();
        kvtest::TypeText(w->nameEdit, QStringLiteral("张三"));
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().last(), QStringLiteral("用户姓名重复"));
        // F9 cancels the refused rename, and the stored name was never changed.
        key(Qt::Key_F9);
        QCOMPARE(userValue("C3", "USE_NAME"), QStringLiteral("王五"));
    }

    // The rights go with the user row, not before the question; the layouts at closing.
    void deleteKeepsOrRemovesUserAndRights() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        addUser(QStringLiteral("B'2"), QStringLiteral("李四"), false);
        // Each user gets one right row and one layout row in each of three tables: six layout rows
        // in all.
        for (const char* user : {"A1", "B'2"}) {
            QVERIFY(WriteRight(QString::fromUtf8(user), 3, 2, QStringLiteral("是"), riBrowse));
            for (const char* table : {"SYS_CLIENT_TABLE", "SYS_STOCK_INTO_TABLE", "SYS_ENDPRODUCT_NAME_TABLE"})
                QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO %1(USE_ID,FORM_NAME,DBGRID_NAME,FIELD_NAME,FIELD_WIDTH) "
                                                    "VALUES(%2,'F','G','X',80)")
                                         .arg(QString::fromUtf8(table), Quoted(QString::fromUtf8(user)))));
        }
        const QString layouts = QStringLiteral("SELECT (SELECT COUNT(*) FROM SYS_CLIENT_TABLE) + (SELECT COUNT(*) FROM "
                                               "SYS_STOCK_INTO_TABLE) + (SELECT COUNT(*) FROM SYS_ENDPRODUCT_NAME_TABLE)");
        RecordMessages rec;
        Window win;
        win.select("B'2");
        // Answering no deletes nothing: the user row and the right row both stay.
        rec->answers = {false};
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请确认是否删除 ?")});
        QCOMPARE(userValue("B'2", "USE_NAME"), QStringLiteral("李四"));
        QCOMPARE(rightsRows("B'2"), 1);

        rec->answers = {true};
        // Yes removes the user and only that user's rights. The layout rows stay, six of them,
        // until the window closes; then `B'2`'s three go and `A1`'s remain.
        key(Qt::Key_F7);
        QCOMPARE(userValue("B'2", "USE_NAME"), QString());
        QCOMPARE(rightsRows("B'2"), 0);
        QCOMPARE(rightsRows("A1"), 1);
        QCOMPARE(win.w->Query.recordCount(), 1);
        QCOMPARE(t.count(layouts), 6);
        QVERIFY(win.w->close());
        // The form was closed above, so the destructor must not close it again.
        win.w = nullptr;
        QCOMPARE(t.count(layouts), 3);
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_CLIENT_TABLE WHERE USE_ID = 'A1'"), 1);
    }

    // A failure in the rights delete takes the user row back with it.
    void deleteIsAllOrNothing() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        addUser(QStringLiteral("B2"), QStringLiteral("李四"), false);
        QVERIFY(WriteRight(QStringLiteral("B2"), 3, 2, QStringLiteral("是"), riBrowse));
        // The trigger makes the rights delete fail after the user row's delete. The user row, its
        // right row and both list entries are expected to remain.
        kvtest::RefuseWrites keepRights(QStringLiteral("BEFORE DELETE ON SYS_RIGHT_TABLE"));
        RecordMessages rec;
        Window win;
        win.select("B2");
        rec->answers = {true};
        key(Qt::Key_F7);
        QCOMPARE(rec->texts().last(), QStringLiteral("用户权限删除过程发生错误"));
        QCOMPARE(userValue("B2", "USE_NAME"), QStringLiteral("李四"));
        QCOMPARE(rightsRows("B2"), 1);
        QCOMPARE(win.w->Query.recordCount(), 2);
    }

    void findReopensTheList() {
        TestDatabase t;
        addUser(QStringLiteral("A1"), QStringLiteral("张三"), true);
        addUser(QStringLiteral("B2"), QStringLiteral("O'Brien"), false);
        addUser(QStringLiteral("C3"), QStringLiteral("李四"), false);
        RecordMessages rec;
        Window win;
        ScopedModalScript script([](QDialog& d) {
            auto& f = static_cast<TFindForm&>(d);
            f.fieldBox()->setCurrentIndex(f.fieldBox()->findText(QStringLiteral("用户姓名")));
            Q_EMIT f.fieldBox()->activated(f.fieldBox()->currentIndex());
            f.relationBox()->setCurrentIndex(f.relationBox()->findText(QStringLiteral("等于")));
            Q_EMIT f.relationBox()->activated(f.relationBox()->currentIndex());
            // An apostrophe in the searched name must still match exactly one user.
            f.valueEdit()->setText(QStringLiteral("O'Brien"));
            f.okButton()->click();
        });
        key(Qt::Key_F10);
        QCOMPARE(script.runs(), 1);
        // Find reloads the list with only the match, and the current record is that user, `B2`.
        QCOMPARE(win.w->Query.recordCount(), 1);
        QCOMPARE(win.w->Query.fieldByName("USE_ID").asString(), QStringLiteral("B2"));
        QVERIFY(rec->texts().isEmpty());
    }
};

QTEST_MAIN(TestUserForm)
#include "tst_userform.moc"
