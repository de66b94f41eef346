// Departments and employees driven as a user drives them: the tree kept with its
// refusals, the numbered and plain department lists, employees listed by department,
// numbered automatically and moved with "调动".
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVDBEdit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectCodeFormUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "forms/KVChildUnit.h"
#include "organisation/DeptFormUnit.h"
#include "organisation/OperationManFormUnit.h"
#include "organisation/OrganisationLogic.h"
#include "printing/PrevFormUnit.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Exercises the department tree window and the employee window against a fresh TestDatabase per
// case, along with the helpers SiblingNumber, DeptPrintLines and DepartmentPath. Cases seed rows
// with dept and employee, grant U1 rights to a single program with grant, open windows through
// showWindow and answer their modal dialogs with a ScopedModalScript built from answer. Previews
// opened with F11 are found with lastPreview and read with pageTexts. cleanup closes every preview
// after each case, so a later lookup cannot find one left by an earlier case.
const QString DB = QString::fromUtf8(kDatabaseName);

void grant(const QString& program) {
    // One rights row for the named program of "基本数据录入编辑": add, edit, delete, browse and print are
    // allowed, and the last two rights are "否".
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                       "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1',C.COMPOSE_ID,P.PROGRAM_ID,"
                                       "'是','是','是','是','是','否','否' FROM SYS_COMPOSE_TABLE C, SYS_PROGRAM_TABLE P WHERE "
                                       "P.COMPOSE_ID = C.COMPOSE_ID AND C.COMPOSE_NAME = '基本数据录入编辑' AND P.PROGRAM_NAME = %1")
                            .arg(Quoted(program))));
}

void dept(const QString& id, const QString& prior, int order, const QString& name, const QString& phone = {}) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_COMPANY_TABLE(COMPANY_ID,PRIOR_ID,ORDER_ID,COMPANY_NAME,COMPANY_PHONE) VALUES(%1,%2,%3,%4,%5)")
                            .arg(Quoted(id), Quoted(prior), QString::number(order), Quoted(name), Quoted(phone))));
}

void employee(const QString& id, const QString& name, const QString& company) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_EMPLOYEE_TABLE(EMPLOYEE_ID,EMPLOYEE_NAME,EMPLOYEE_POST,COMPANY_ID) VALUES(%1,%2,'店员',%3)")
                            .arg(Quoted(id), Quoted(name), Quoted(company))));
}

// The store, two departments (one with a section under it) and a few employees.
void sampleTree() {
    // The store is G001 under G002, the same fixed ids the window uses when it makes the store row
    // itself, and its name matches AppStoreName.
    dept("G001", "G002", 0, "丰和超市");
    dept("D1", "G001", 1, "生鲜部", "8801");
    dept("D2", "G001", 2, "收银部");
    // D11 sits under D1, so "生鲜部" has a section below it, and E1 plus E2 make the two employees
    // counted for it.
    dept("D11", "D1", 1, "蔬菜组");
    employee("E1", "王五", "D1");
    employee("E2", "赵六", "D11");
    employee("E3", "孙七", "G001");
}

QTreeWidgetItem* childNamed(QTreeWidgetItem* parent, const QString& name) {
    // Expanded first, so a node never opened has its children loaded before they are searched.
    // Returns nullptr when no child has the name.
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (TKVTreeView::NodeName(parent->child(i)) == name) return parent->child(i);
    return nullptr;
}

TPrevForm* lastPreview() {
    TPrevForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) found = p;
    return found;
}

QStringList pageTexts(TPrevForm* p) {
    QStringList texts;
    for (const auto& page : p->report().pages)
        for (const auto& it : page.items) texts << it.text;
    return texts;
}

void shoot(QWidget* w, const QString& name) { w->grab().save(QStringLiteral("/tmp/kvorg-") + name + QStringLiteral(".png")); }

void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w)) p->close();
    // Posted deferred deletions are processed now rather than at the next event loop turn, before
    // the next case starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Answers the print choice with `choice` and the department picker with `deptName`.
std::function<void(QDialog&)> answer(int choice, const QString& deptName = {}) {
    // Captured by value, because the lambda is called after this function has returned.
    return [=](QDialog& d) {
        if (auto* o = qobject_cast<TSelectOptionForm*>(&d)) {
            o->setChosen(choice);
            o->okButton()->click();
        } else if (auto* t = qobject_cast<TSelectDeptForm*>(&d)) {
            QTreeWidgetItem* root = t->tree()->rootNode();
            // An empty name picks the root. Otherwise the root's children are searched first, then
            // those of "生鲜部", so sections under other departments cannot be picked.
            QTreeWidgetItem* node = deptName.isEmpty() ? root : childNamed(root, deptName);
            if (!node) node = childNamed(childNamed(root, QStringLiteral("生鲜部")), deptName);
            t->tree()->setCurrentItem(node);
            t->okButton()->click();
        }
    };
}

template <typename W>
W* showWindow() {
    // W must have a KVChild with show; the window is left for the caller to close.
    auto* w = new W;
    w->KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    return w;
}

}  // namespace

class TestOrganisation : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = false;
        // Matches the name seeded for G001, and is the name the window gives the store row it
        // makes.
        AppStoreName = QStringLiteral("丰和超市");
    }
    // QtTest runs this after each case, so a preview left open cannot be found by the next one.
    void cleanup() { closePreviews(); }

    void siblingNumbers_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The number and its dot are padded with blanks to one more character than the digits of
        // count. With 120 children that width is 4, so 5 gives "5.  ", 42 gives "42. " and 110
        // gives "110.".
        QTest::newRow("nine children") << 9 << 9 << "9.";
        QTest::newRow("ten children, first") << 1 << 10 << "1. ";
        QTest::newRow("ten children, tenth") << 10 << 10 << "10.";
        QTest::newRow("99 children, ninth") << 9 << 99 << "9. ";
        QTest::newRow("120 children, fifth") << 5 << 120 << "5.  ";
        QTest::newRow("120 children, 42nd") << 42 << 120 << "42. ";
        QTest::newRow("120 children, 110th") << 110 << 120 << "110.";
    }
    void siblingNumbers() {
        QFETCH(int, position);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(SiblingNumber(position, count), text);
    }

    // Twelve sections under one department: the names line up after "1. " and "10.";
    // a department's own row comes first, its levels indented two blanks each.
    void printLinesIndentAndNumber() {
        TestDatabase t;
        sampleTree();
        // Twelve sections give D2 at least ten children, so single-digit numbers are padded to
        // line up with "10.".
        for (int i = 1; i <= 12; ++i) dept(QStringLiteral("S%1").arg(i), "D2", i, QStringLiteral("柜台%1").arg(i));
        const auto lines = DeptPrintLines(QStringLiteral("D2"), true);
        // Thirteen lines: D2's own row followed by its twelve sections.
        QCOMPARE(int(lines.size()), 13);
        QCOMPARE(lines[0].name, QStringLiteral("收银部"));
        QCOMPARE(lines[1].name, QStringLiteral("  1. 柜台1"));
        QCOMPARE(lines[10].name, QStringLiteral("  10.柜台10"));
        const auto store = DeptPrintLines(QStringLiteral("G001"), false);
        QStringList names;
        for (const auto& l : store) names << l.name;
        // Printed from the store, the list starts at its departments, not at the store row, and
        // the unnumbered names are indented only.
        QCOMPARE(names.mid(0, 4), (QStringList{"生鲜部", "  蔬菜组", "收银部", "  柜台1"}));
        QCOMPARE(store[0].phone, QStringLiteral("8801"));
        QCOMPARE(DepartmentPath(QStringLiteral("D11")), QStringLiteral("丰和超市--生鲜部--蔬菜组"));
    }

    void deptWindowRefusalsAndSave() {
        TestDatabase t;
        sampleTree();
        dept("D3", "G001", 3, "仓库");
        grant(QStringLiteral("门店部门资料录入编辑"));
        RecordMessages rec;
        auto* w = showWindow<TDeptForm>();
        QTreeWidgetItem* root = w->tree->rootNode();
        // With the root current, the store panel shows and holds the store row.
        QCOMPARE(w->panels->currentWidget(), w->storePanel);
        QCOMPARE(w->Query.fieldByName("COMPANY_NAME").asString(), QStringLiteral("丰和超市"));

        // The root, a department never opened (its placeholder counts), one with employees.
        QTest::keyClick(w, Qt::Key_F7);
        QTreeWidgetItem* fresh = nullptr;
        for (int i = 0; i < root->childCount(); ++i)
            if (TKVTreeView::NodeName(root->child(i)) == QStringLiteral("生鲜部")) fresh = root->child(i);
        // "生鲜部" has not been opened yet, so it still holds a placeholder, and that placeholder
        // alone is enough to refuse the delete.
        QVERIFY(fresh && TKVTreeView::IsPending(fresh));
        w->tree->setCurrentItem(fresh);
        QCOMPARE(w->panels->currentWidget(), w->deptPanel);
        QTest::keyClick(w, Qt::Key_F7);
        QTreeWidgetItem* veg = childNamed(fresh, QStringLiteral("蔬菜组"));
        w->tree->setCurrentItem(veg);
        QTest::keyClick(w, Qt::Key_F7);
        // The three refusals come in order: the root, the department with a section below it, and
        // the section with employee E2.
        QCOMPARE(rec->texts(), (QStringList{"根节点不能删除", "请先删除该部门的下级部门", "员工数据库中有对该记录的引用,记录不能删除"}));

        // An empty department goes, with its node.
        rec->clear();
        // The queued yes answers the delete confirmation for the empty "仓库".
        rec->answers = {true};
        w->tree->setCurrentItem(childNamed(root, QStringLiteral("仓库")));
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'D3'"), 0);
        QVERIFY(!childNamed(root, QStringLiteral("仓库")));

        // A new section under 收银部 (never opened): order 1, shown once the node opens.
        rec->clear();
        QTreeWidgetItem* cash = childNamed(root, QStringLiteral("收银部"));
        // Collapsed so the new section is added under a node that is not shown open, and appears
        // once childNamed opens it.
        cash->setExpanded(false);
        w->tree->setCurrentItem(cash);
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        // The tree is disabled during the insert, so the parent cannot change before the save.
        QVERIFY(!w->tree->isEnabled());
        kvtest::TypeText(w->deptNameEdit, QStringLiteral("前台"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(t.count("SELECT ORDER_ID FROM SYS_COMPANY_TABLE WHERE COMPANY_NAME = '前台' AND PRIOR_ID = 'D2'"), 1);
        QVERIFY(childNamed(cash, QStringLiteral("前台")));

        // Siblings cannot share an order; under another parent the same order is fine.
        w->tree->setCurrentItem(childNamed(cash, QStringLiteral("前台")));
        QTest::keyClick(w, Qt::Key_F6);
        w->orderEdit->selectAll();
        // "前台" is the only child of 收银部, so order 2 clashes with nothing and the save goes
        // through.
        kvtest::TypeText(w->orderEdit, QStringLiteral("2"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY(!w->Query.editing());
        w->tree->setCurrentItem(childNamed(root, QStringLiteral("收银部")));
        QTest::keyClick(w, Qt::Key_F6);
        // 收银部 is set to order 1, the order 生鲜部 already has under the same store, so the save is
        // refused and the edit stays open.
        w->Query.fieldByName("ORDER_ID").setValue(1);
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(w->Query.editing(), qPrintable(rec->texts().join('|') + w->Query.fieldByName("COMPANY_NAME").asString()));
        QCOMPARE(rec->texts().last(), QStringLiteral("序号重复"));
        QTest::keyClick(w, Qt::Key_F9);
        QVERIFY(!w->Query.editing());
        shoot(w, QStringLiteral("dept-window"));

        // Printed from the store, numbered names without a serial column.
        {
            // Choice 1 gives numbered names. The store has two departments left, so
            // SiblingNumber(1, 2) is "1." with no padding, and no "序号" column is printed.
            ScopedModalScript s(answer(1));
            w->tree->setCurrentItem(root);
            QTest::keyClick(w, Qt::Key_F11);
        }
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        const QStringList texts = pageTexts(p);
        QVERIFY2(texts.contains(QStringLiteral("1.生鲜部")) && texts.contains(QStringLiteral("  1.蔬菜组")) &&
                     texts.contains(QStringLiteral("公司部门资料")) && !texts.contains(QStringLiteral("序号")),
                 qPrintable(texts.join('|')));
        QCOMPARE(p->Excel.ReportName, QStringLiteral("公司部门组织结构报表"));
        QVERIFY(!p->Excel.Serial);
        shoot(p, QStringLiteral("dept-list"));
        // Closed so that lastPreview below finds only the second print.
        closePreviews();
        {
            // Choice 2 prints plain names with a "序号" column, under the report name "公司部门资料".
            ScopedModalScript s(answer(2));
            QTest::keyClick(w, Qt::Key_F11);
        }
        p = lastPreview();
        QVERIFY(p && pageTexts(p).contains(QStringLiteral("序号")) && pageTexts(p).contains(QStringLiteral("生鲜部")));
        QCOMPARE(p->Excel.ReportName, QStringLiteral("公司部门资料"));
        w->close();
    }

    // Without a store row the root's edit makes it, under its fixed ids and the store name.
    void storeRowMadeOnFirstEdit() {
        TestDatabase t;
        grant(QStringLiteral("门店部门资料录入编辑"));
        RecordMessages rec;
        auto* w = showWindow<TDeptForm>();
        QTest::keyClick(w, Qt::Key_F6);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        QVERIFY(w->storeNameEdit->isReadOnly());
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // The saved row uses the fixed ids G001 and G002 and takes its name from AppStoreName.
        QCOMPARE(t.count("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001' AND PRIOR_ID = 'G002' AND COMPANY_NAME = '丰和超市'"), 1);
        w->close();
    }

    void employeesByDepartment() {
        TestDatabase t;
        sampleTree();
        grant(QStringLiteral("门店员工资料录入编辑"));
        RecordMessages rec;
        // A QPointer so the end of the case can check that closing deleted the window.
        QPointer<TOperationManForm> w = showWindow<TOperationManForm>();
        QCOMPARE(w->Query.recordCount(), 3);  // the store unticked: everyone
        w->onlyThisDept->setChecked(true);
        QCOMPARE(w->Query.recordCount(), 1);  // ticked: only those of "G001"
        // Ticking the box keeps only the current node's own employees; at the store that is E3
        // alone.
        QCOMPARE(w->Query.fieldByName("EMPLOYEE_NAME").asString(), QStringLiteral("孙七"));
        w->onlyThisDept->setChecked(false);
        QTreeWidgetItem* fresh = childNamed(w->tree->rootNode(), QStringLiteral("生鲜部"));
        w->tree->setCurrentItem(fresh);
        QCOMPARE(w->Query.recordCount(), 2);  // with the section below

        // A new employee takes the department's id, not its name.
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY2(w->Query.state() == DataSetState::Insert, qPrintable(rec->texts().join('|')));
        kvtest::TypeText(w->idEdit, QStringLiteral("E9"));
        kvtest::TypeText(w->nameEdit, QStringLiteral("周'八"));
        // The post is set on the field directly, so no post list window opens.
        w->Query.fieldByName("EMPLOYEE_POST").setValue(QStringLiteral("理货员"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // The new employee is stored with 生鲜部's id, D1, taken from the current tree node, and with
        // COMPANY_NAME left empty.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_ID = 'E9' AND COMPANY_ID = 'D1' AND "
                         "EMPLOYEE_NAME = '周''八' AND (COMPANY_NAME IS NULL OR COMPANY_NAME = '')"),
                 1);
        // A duplicate number is refused.
        QTest::keyClick(w, Qt::Key_F5);
        kvtest::TypeText(w->idEdit, QStringLiteral("E1"));
        kvtest::TypeText(w->nameEdit, QStringLiteral("重复"));
        w->Query.fieldByName("EMPLOYEE_POST").setValue(QStringLiteral("店员"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY(w->Query.editing());
        // The duplicate is caught at save time, and the record stays in Insert until F9 drops it.
        QCOMPARE(rec->texts().last(), QStringLiteral("员工编号重复"));
        QTest::keyClick(w, Qt::Key_F9);

        // "调动" to its own department changes nothing; to another sets id and name.
        QVERIFY(w->Query.locate({"EMPLOYEE_ID"}, {"E9"}));
        {
            ScopedModalScript s(answer(0, QStringLiteral("生鲜部")));
            w->Button_Other->click();
        }
        // E9 is already in 生鲜部 (D1), so nothing is written and EDIT_NAME stays empty.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_ID = 'E9' AND EDIT_NAME IS NOT NULL"), 0);
        QVERIFY(w->Query.locate({"EMPLOYEE_ID"}, {"E9"}));
        {
            ScopedModalScript s(answer(0, QStringLiteral("收银部")));
            w->Button_Other->click();
        }
        // Moved to 收银部, E9 gets both the id D2 and the department's name.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_ID = 'E9' AND COMPANY_ID = 'D2' AND COMPANY_NAME = '收银部'"), 1);

        // The print's heading is the department path.
        w->tree->setCurrentItem(childNamed(fresh, QStringLiteral("蔬菜组")));
        // No dialog comes up before this preview. It lists the section's employee 赵六 under the
        // full department path.
        QTest::keyClick(w, Qt::Key_F11);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QVERIFY2(pageTexts(p).contains(QStringLiteral("丰和超市--生鲜部--蔬菜组")) && pageTexts(p).contains(QStringLiteral("赵六")),
                 qPrintable(pageTexts(p).join('|')));
        shoot(w, QStringLiteral("employee-window"));
        w->close();
        // Deferred deletions are processed so the self-deleting window is gone before the QPointer
        // check.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(w.isNull());  // frees itself
    }

    // Enter on the empty post opens the posts' list window, where a post not on the list
    // is added with F5, typed, saved with F8 and taken with F3; the focus goes to "手机".
    void postListGrowsFromItsPicker() {
        TestDatabase t;
        sampleTree();
        grant(QStringLiteral("门店员工资料录入编辑"));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_EMPLOYEE_POST_TABLE(EMPLOYEE_POST) VALUES('店员')")));
        RecordMessages rec;
        auto* w = showWindow<TOperationManForm>();
        // The window is made active so that key clicks on its edits are handled as typed keys.
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY2(w->Query.state() == DataSetState::Insert, qPrintable(rec->texts().join('|')));
        w->idEdit->setFocus();
        kvtest::TypeText(w->idEdit, QStringLiteral("E7"));
        QTest::keyClick(w->idEdit, Qt::Key_Return);
        kvtest::TypeText(w->nameEdit, QStringLiteral("吴'十"));
        QTest::keyClick(w->nameEdit, Qt::Key_Return);
        // Enter from the name moves focus to the post, so the next Enter there opens the post
        // list.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->postEdit));
        {
            ScopedModalScript s([](QDialog& d) {
                auto& list = dynamic_cast<TSelectCodeForm&>(d);
                QCOMPARE(list.windowTitle(), QStringLiteral("职务数据选择编辑窗口"));
                // In the list window, F5 shows the data box for a new post. F8 saves the typed
                // post, and F3 returns it to the employee window.
                QTest::keyClick(&list, Qt::Key_F5);
                QVERIFY(list.dataBox()->isVisible());
                list.dataBox()->setFocus();
                kvtest::TypeText(list.dataBox(), QStringLiteral("店'长"));
                QTest::keyClick(list.dataBox(), Qt::Key_F8);
                QTest::keyClick(&list, Qt::Key_F3);
            });
            QTest::keyClick(w->postEdit, Qt::Key_Return);
            // Exactly one modal was answered, so the Enter opened only the post list.
            QCOMPARE(s.runs(), 1);
        }
        QCOMPARE(w->postEdit->text(), QStringLiteral("店'长"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->handsetEdit));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // The new post is stored with the user name set in init as CREATE_NAME.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_EMPLOYEE_POST_TABLE WHERE EMPLOYEE_POST = '店''长' AND CREATE_NAME = '张三'"), 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_ID = 'E7' AND EMPLOYEE_POST = '店''长'"), 1);
        w->close();
    }

    void automaticEmployeeNumbers() {
        TestDatabase t;
        sampleTree();
        grant(QStringLiteral("门店员工资料录入编辑"));
        QVERIFY(SaveAutoNumbered(QStringLiteral("员工编号"), QStringLiteral("是")));
        RecordMessages rec;
        auto* w = showWindow<TOperationManForm>();
        // With "员工编号" numbering on, the id edit is read-only, and F5 puts focus on the name
        // instead.
        QVERIFY(w->idEdit->isReadOnly());
        QTest::keyClick(w, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->nameEdit));
        kvtest::TypeText(w->nameEdit, QStringLiteral("钱九"));
        w->Query.fieldByName("EMPLOYEE_POST").setValue(QStringLiteral("店员"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // The generated id is read back by the employee's name, because the test never types one.
        const QString id = QueryString(DB, QStringLiteral("SELECT EMPLOYEE_ID FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_NAME = '钱九'"));
        QCOMPARE(id.size(), 10);
        w->close();
    }
};

QTEST_MAIN(TestOrganisation)
#include "tst_organisation.moc"
