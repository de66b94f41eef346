// The tree pickers on real tree tables: the chosen node's condition with everything
// below it, the root refusals, the last level read as leaves, and the employee picker's
// list by department.
#include "TestDatabase.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectEmployeeFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// The database name every ExecSql call in these tests goes to.
const QString DB = QString::fromUtf8(kDatabaseName);

// Inserts one tree node whose name is its id followed by the name suffix, under the parent id
// prior, at position order among its siblings.
void addNode(const QString& table, const QString& idColumn, const QString& nameColumn, const QString& id,
             const QString& prior, int order) {
    // The first arg() fills %1 to %6 and the second fills %7 with the order number. The ids and
    // the name go through Quoted, which is why an id such as C'1 can be stored.
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO %1(%2,%3,PRIOR_ID,ORDER_ID) VALUES(%4,%5,%6,%7)")
                            .arg(table, idColumn, nameColumn, Quoted(id), Quoted(id + QStringLiteral("名")), Quoted(prior))
                            .arg(order)));
}

// Categories or regions A (B (D), C) and E; ids may hold a quote.
void addTree(const QString& table, const QString& idColumn, const QString& nameColumn) {
    // G001 is the root's id. A and E hang directly under the root, which is why the department
    // picker's root reports G001.
    addNode(table, idColumn, nameColumn, "A", "G001", 1);
    addNode(table, idColumn, nameColumn, "E", "G001", 2);
    addNode(table, idColumn, nameColumn, "B", "A", 1);
    // This id holds a quote, so every condition built from it must double that quote, as in
    // 'C''1'.
    addNode(table, idColumn, nameColumn, "C'1", "A", 2);
    addNode(table, idColumn, nameColumn, "D", "B", 1);
}

// Opens the path of ids from the root and makes the last node current.
QTreeWidgetItem* select(TKVTreeView* tree, const QStringList& path) {
    // With an empty path the loop is skipped and the root itself becomes the current node.
    QTreeWidgetItem* node = tree->rootNode();
    for (const QString& id : path) {
        // Each node on the path is opened before its children are searched.
        node->setExpanded(true);
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < node->childCount(); ++i)
            if (TKVTreeView::NodeId(node->child(i)) == id) next = node->child(i);
        // A missing id returns nullptr, which the callers' QVERIFY turns into a failure.
        if (!next) return nullptr;
        node = next;
    }
    tree->setCurrentItem(node);
    return node;
}

// Reads the EMPLOYEE_ID of every record in the form's query, in the query's own order. This is the
// list the grid shows.
QStringList employees(TSelectEmployeeForm& f) {
    QStringList ids;
    TKVQuery& q = f.query();
    const int c = q.fieldByName("EMPLOYEE_ID").index();
    for (int r = 0; r < q.recordCount(); ++r) ids << q.valueAt(r, c).toString();
    return ids;
}
}  // namespace

class TestTreePickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void pickCondition_data() {
        QTest::addColumn<bool>("region");
        QTest::addColumn<QStringList>("path");  // empty: the root
        QTest::addColumn<bool>("subRegions");
        QTest::addColumn<QString>("alias");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QStringList>("warnings");
        // A with descendants expands to A, then B and B's child D, then C'1: depth first, in
        // ORDER_ID order. The list is wrapped in parentheses, each term carries the alias prefix
        // E., and the quote is doubled.
        QTest::newRow("category with descendants, aliased")
            << false << QStringList{"A"} << true << "E" << 0 << "A名"
            << "(E.ENDPRODUCT_TYPE_ID = 'A' OR E.ENDPRODUCT_TYPE_ID = 'B' OR E.ENDPRODUCT_TYPE_ID = 'D' OR "
               "E.ENDPRODUCT_TYPE_ID = 'C''1')"
            << QStringList{};
        // A leaf yields a single equality with no parentheses, and a blank alias leaves the column
        // bare.
        QTest::newRow("category leaf, no alias") << false << QStringList{"A", "B", "D"} << true << "" << 0 << "D名"
                                                 << "ENDPRODUCT_TYPE_ID = 'D'" << QStringList{};
        // With the root current, Return warns and keeps the window open. The script then closes it
        // with F12, so the call returns 1 and both outputs stay empty.
        QTest::newRow("category root refused, then closed")
            << false << QStringList{} << true << "" << 1 << "" << "" << QStringList{"必须选择一个商品类别节点"};
        // The expected region text keeps the two spaces after OR as the picker builds it.
        QTest::newRow("region with sub-regions")
            << true << QStringList{"A", "B"} << true << "" << 0 << "B名"
            << "(PROVIDER_REGION_ID = 'B' OR  PROVIDER_REGION_ID = 'D')" << QStringList{};
        // Clearing the check box limits the condition to the node alone, so no parentheses are
        // added.
        QTest::newRow("region alone when the box is cleared")
            << true << QStringList{"A"} << false << "P" << 0 << "A名" << "P.PROVIDER_REGION_ID = 'A'" << QStringList{};
        QTest::newRow("region root refused, then closed")
            << true << QStringList{} << true << "" << 1 << "" << "" << QStringList{"必须选择一个厂商区域节点"};
    }
    void pickCondition() {
        QFETCH(bool, region);
        QFETCH(QStringList, path);
        QFETCH(bool, subRegions);
        QFETCH(QString, alias);
        QFETCH(int, code);
        QFETCH(QString, name);
        QFETCH(QString, condition);
        QFETCH(QStringList, warnings);
        // Each row fills its own tree into the database that t sets up.
        TestDatabase t;
        if (region) addTree("KV_PROVIDER_REGION_TABLE", "PROVIDER_REGION_ID", "PROVIDER_REGION_NAME");
        else addTree("BOM_ENDPRODUCT_TYPE_TABLE", "ENDPRODUCT_TYPE_ID", "ENDPRODUCT_TYPE_NAME");
        RecordMessages rec;
        QString caption;
        ScopedModalScript script([&](QDialog& d) {
            auto& f = dynamic_cast<TSelectTreeForm&>(d);
            caption = f.windowTitle();
            QVERIFY(select(f.tree(), path));
            // The box is touched only when the form has one; the check for null allows for a form
            // without it.
            if (f.checkBox()) f.checkBox()->setChecked(subRegions);
            // Return on the tree is the accept key here. A refused root leaves the window visible,
            // and the next line then closes it.
            QTest::keyClick(f.tree(), Qt::Key_Return);
            if (f.isVisible()) QTest::keyClick(f.tree(), Qt::Key_F12);
        });
        QString gotName, gotCondition;
        int got = -1;
        if (region) {
            TSelectProviderRegionForm picker;  // a window's own picker, kept between picks
            got = PickRegionCondition(&picker, gotName, gotCondition, alias);
            QCOMPARE(picker.checkBox()->text(), QStringLiteral("包含下级厂商区域"));
        } else {
            // The goods-type picker is called with no window of its own, as nullptr.
            got = PickGoodsTypeCondition(nullptr, gotName, gotCondition, alias);
        }
        QCOMPARE(got, code);
        QCOMPARE(gotName, name);
        QCOMPARE(gotCondition, condition);
        QCOMPARE(rec->texts(), warnings);
        QCOMPARE(caption, region ? QStringLiteral("供货厂商区域选择窗口") : QStringLiteral("商品类别选择窗口"));
    }

    // Regions nest four levels below the root: a node opened at level 4 shows its
    // children as leaves, without asking for theirs.
    void fifthLevelIsLeaves() {
        TestDatabase t;
        QStringList path;
        QString prior = QStringLiteral("G001");
        // Builds a straight chain, R1 under G001 and each next R under the one before, six levels
        // deep.
        for (int level = 1; level <= 6; ++level) {
            const QString id = QStringLiteral("R%1").arg(level);
            addNode("KV_PROVIDER_REGION_TABLE", "PROVIDER_REGION_ID", "PROVIDER_REGION_NAME", id, prior, 1);
            prior = id;
            path << id;
        }
        TSelectProviderRegionForm f;
        QTreeWidgetItem* fourth = select(f.tree(), path.mid(0, 4));
        QVERIFY(fourth);
        // Opening R4 lists R5 under it, so R4 shows children.
        QVERIFY(TKVTreeView::HasChildren(fourth));
        QTreeWidgetItem* fifth = select(f.tree(), path.mid(0, 5));
        QVERIFY(fifth);
        // R5 shows no children although R6 sits under it in the table, because level five is read
        // as leaves.
        QVERIFY(!TKVTreeView::HasChildren(fifth));
    }

    void departmentPicker() {
        TestDatabase t;
        // The root has a child here, so choosing the root is tested against a tree that is not
        // empty.
        addNode("SYS_COMPANY_TABLE", "COMPANY_ID", "COMPANY_NAME", "D1", "G001", 1);
        ScopedModalScript script([&](QDialog& d) {
            auto& f = dynamic_cast<TSelectTreeForm&>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("部门选择窗口"));
            QCOMPARE(f.tree()->rootNode()->text(0), AppStoreName);
            // The root is current by default, and F3 accepts it, returning G001 and the store's
            // name.
            QTest::keyClick(f.tree(), Qt::Key_F3);  // the store itself may be chosen
        });
        QString id, name;
        QVERIFY(PickDepartment(id, name));
        QCOMPARE(id, QStringLiteral("G001"));
        QCOMPARE(name, AppStoreName);
    }

    void employeeList_data() {
        QTest::addColumn<QStringList>("path");
        QTest::addColumn<bool>("onlyThis");
        QTest::addColumn<QStringList>("listed");
        // D11 sits under D'1, so E3 is listed with D'1 unless the box limits the list to the
        // department alone.
        QTest::newRow("department with the ones below") << QStringList{"D'1"} << false << QStringList{"E2", "E3"};
        QTest::newRow("department alone") << QStringList{"D'1"} << true << QStringList{"E2"};
        QTest::newRow("department without sub-departments") << QStringList{"D2"} << false << QStringList{"E4"};
        QTest::newRow("the store: everyone") << QStringList{} << false << QStringList{"E1", "E2", "E3", "E4"};
        QTest::newRow("the store alone") << QStringList{} << true << QStringList{"E1"};
    }
    void employeeList() {
        QFETCH(QStringList, path);
        QFETCH(bool, onlyThis);
        QFETCH(QStringList, listed);
        TestDatabase t;
        addNode("SYS_COMPANY_TABLE", "COMPANY_ID", "COMPANY_NAME", "D'1", "G001", 1);
        addNode("SYS_COMPANY_TABLE", "COMPANY_ID", "COMPANY_NAME", "D11", "D'1", 1);
        addNode("SYS_COMPANY_TABLE", "COMPANY_ID", "COMPANY_NAME", "D2", "G001", 2);
        // Each triple gives an employee's id, name and department. E2's name holds a quote, so the
        // insert relies on Quoted.
        const QStringList rows[] = {{"E1", "店长", "G001"}, {"E2", "O'Neil", "D'1"}, {"E3", "王五", "D11"}, {"E4", "赵六", "D2"}};
        for (const QStringList& r : rows)
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_EMPLOYEE_TABLE(EMPLOYEE_ID,EMPLOYEE_NAME,COMPANY_ID) VALUES(%1,%2,%3)")
                                    .arg(Quoted(r[0]), Quoted(r[1]), Quoted(r[2]))));
        RecordMessages rec;
        QStringList shown;
        ScopedModalScript script([&](QDialog& d) {
            auto& f = dynamic_cast<TSelectEmployeeForm&>(d);
            QCOMPARE(f.windowTitle(), QStringLiteral("人员选择窗口"));
            QCOMPARE(f.checkBox()->text(), QStringLiteral("不显示下级部门人员记录"));
            QVERIFY(select(f.tree(), path));
            f.checkBox()->setChecked(onlyThis);
            // Taken before the cursor moves, so it records the full list in query order.
            shown = employees(f);
            // Moving to the last record makes F3 pick it, which is why the chosen id must equal
            // listed.last().
            f.query().last();
            QTest::keyClick(f.grid(), Qt::Key_F3);
        });
        QString id, name;
        QVERIFY(PickEmployee(id, name));
        QCOMPARE(shown, listed);
        QCOMPARE(id, listed.last());
        QCOMPARE(name, QueryString(DB, "SELECT EMPLOYEE_NAME FROM KV_EMPLOYEE_TABLE WHERE EMPLOYEE_ID = " + Quoted(id)));
        QCOMPARE(rec->texts(), QStringList{});
    }

    void employeeRequiredForOk() {
        // The database holds no employees, so no record can be current when F3 is pressed.
        TestDatabase t;
        RecordMessages rec;
        ScopedModalScript script([&](QDialog& d) {
            QTest::keyClick(&d, Qt::Key_F3);
            QVERIFY(d.isVisible());
            QTest::keyClick(&d, Qt::Key_F12);
        });
        // Seeded values show that a cancelled pick leaves both outputs untouched: their
        // concatenation must still be "xy".
        QString id = QStringLiteral("x"), name = QStringLiteral("y");
        QVERIFY(!PickEmployee(id, name));
        QCOMPARE(id + name, QStringLiteral("xy"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须选择一个记录")});
    }
};

QTEST_MAIN(TestTreePickers)
#include "tst_treepickers.moc"
