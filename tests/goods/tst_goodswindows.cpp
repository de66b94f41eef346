// The goods windows driven as a user drives them, on the sample catalogue: browsing by
// category, adding goods, the currency right, labels to the preview, and the
// refusals of the category and unit windows.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "goods/EndProductFormUnit.h"
#include "goods/EndproductUnitFormUnit.h"
#include "goods/EndprouctTypeFormUnit.h"
#include "goods/GoodsImportLogic.h"
#include "goods/GoodsPrint.h"
#include "goods/GoodsSmallFormsUnit.h"
#include "forms/KVChildUnit.h"
#include "printing/PrevFormUnit.h"

#include "controls/KVDBEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);

void grant(const QString& group, const QString& program, bool currency) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                       "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1',C.COMPOSE_ID,P.PROGRAM_ID,"
                                       "'是','是','是','是','是','否',%1 FROM SYS_COMPOSE_TABLE C, SYS_PROGRAM_TABLE P WHERE "
                                       "P.COMPOSE_ID = C.COMPOSE_ID AND C.COMPOSE_NAME = %2 AND P.PROGRAM_NAME = %3")
                            .arg(Quoted(currency ? "是" : "否"), Quoted(group), Quoted(program))));
}

void importSample() {
    const GoodsImportResult r = ImportGoodsCsv(QStringLiteral(QT_TESTCASE_SOURCEDIR "/../resources/goods/sample-catalogue.csv"));
    QVERIFY2(r.errors.isEmpty(), qPrintable(r.errors.join('\n')));
    QVERIFY(r.added > 300);
}

// Each modal window of the test answered by what it is.
struct Answers {
    int sort = 1;         // "排序选择窗口"
    int print = 0;        // "打印选择窗口", first the four-choice one
    int variant = 0;      // then the goods report's two choices
    QString labelCount;   // "条码打印数量输入窗口"
    QStringList seen;
};

std::function<void(QDialog&)> script(Answers& a) {
    return [&a](QDialog& d) {
        a.seen << d.windowTitle();
        if (auto* o = qobject_cast<TSelectOptionForm*>(&d)) {
            const bool four = o->items().size() == 4;
            const int choice = d.windowTitle() == QStringLiteral("排序选择窗口") ? a.sort : four ? a.print : a.variant;
            if (choice == 0) return;
            o->setChosen(choice);
            o->okButton()->click();
        } else if (auto* n = qobject_cast<TSelectNumberForm*>(&d)) {
            n->countEdit->setText(a.labelCount);
            n->okButton->click();
        }
    };
}

QTreeWidgetItem* childNamed(TKVTreeView* tree, QTreeWidgetItem* parent, const QString& name) {
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (TKVTreeView::NodeName(parent->child(i)) == name) return parent->child(i);
    return nullptr;
}

void shoot(QWidget* w, const QString& name) { w->grab().save(QStringLiteral("/tmp/kvgoods-") + name + QStringLiteral(".png")); }

TPrevForm* lastPreview() {
    TPrevForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) found = p;
    return found;
}

void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w)) p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct GoodsWindow {
    TEndProductForm* w = new TEndProductForm;
    explicit GoodsWindow(Answers& a) {
        ScopedModalScript s(script(a));
        w->KVChild->show(90);
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~GoodsWindow() { w->close(); }
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }
};

}  // namespace

class TestGoodsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = false;
        AppStoreName = QStringLiteral("丰和超市");
    }
    void cleanup() { closePreviews(); }

    void browseByCategoryAndAddGoods() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        QCOMPARE(a.seen, QStringList{QStringLiteral("排序选择窗口")});
        TEndProductForm* w = g.w;
        const int all = t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE");
        QCOMPARE(w->Query.recordCount(), all);
        QCOMPARE(w->orderClause(), QStringLiteral(" ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID"));
        QVERIFY(!w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_PRICE"))));

        // A top-level category lists the goods of everything below it; ticked, only its own.
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        QVERIFY(food);
        w->tree->setCurrentItem(food);
        const QString foodId = TKVTreeView::NodeId(food);
        QCOMPARE(w->Query.recordCount(),
                 t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE G, BOM_ENDPRODUCT_TYPE_TABLE T, BOM_ENDPRODUCT_TYPE_TABLE P "
                         "WHERE G.ENDPRODUCT_TYPE_ID = T.ENDPRODUCT_TYPE_ID AND T.PRIOR_ID = P.ENDPRODUCT_TYPE_ID AND P.PRIOR_ID = " +
                         Quoted(foodId)));
        QCOMPARE(w->categoryButton->text(), QStringLiteral("食品"));
        w->onlyThisCategory->setChecked(true);
        QCOMPARE(w->Query.recordCount(), 0);
        w->onlyThisCategory->setChecked(false);

        QTreeWidgetItem* drinks = childNamed(w->tree, food, QStringLiteral("饮料"));
        QTreeWidgetItem* juice = childNamed(w->tree, drinks, QStringLiteral("果汁"));
        QVERIFY(juice);
        w->tree->setCurrentItem(juice);
        const int juices = w->Query.recordCount();
        QVERIFY(juices > 0);
        shoot(w, QStringLiteral("goods-window"));

        // Add from the keys: the category is the node's, the unit the previous row's.
        const QString unitBefore = w->Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString();
        g.key(Qt::Key_F5);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        QVERIFY(!w->tree->isEnabled());
        w->codeEdit->setFocus();
        kvtest::TypeText(w->codeEdit, QStringLiteral("6901234567892"));
        w->nameEdit->setFocus();
        kvtest::TypeText(w->nameEdit, QStringLiteral("鲜榨'橙汁 1L"));
        w->sellEdit->setFocus();
        kvtest::TypeText(w->sellEdit, QStringLiteral("12.5"));
        g.key(Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '鲜榨''橙汁 1L' AND SELL_PRICE = 12.5 AND "
                         "ENDPRODUCT_UNIT = " + Quoted(unitBefore) + " AND ENDPRODUCT_TYPE_ID = " + Quoted(TKVTreeView::NodeId(juice))),
                 1);
        QCOMPARE(w->Query.recordCount(), juices + 1);
        QVERIFY(w->tree->isEnabled());

        // At the root, adding is refused.
        w->tree->setCurrentItem(w->tree->rootNode());
        rec->clear();
        g.key(Qt::Key_F5);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须选择一个商品类别节点")});
        QVERIFY(!w->Query.editing());

        // The price list goes to the preview with the shop name and the page footer.
        a.print = 1;
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QVERIFY(p->pageCount() >= 1);
        shoot(p, QStringLiteral("price-list"));
    }

    void withoutCurrencyRightNoCostData() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), false);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QVERIFY(w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_PRICE"))));
        QVERIFY(w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_MONEY_STOREROOM"))));
        QVERIFY(!w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("SELL_MONEY_STOREROOM"))));
        QVERIFY(w->costEdit->text().isEmpty());
        // The goods report is printed without asking for the cost variant; its export has no cost.
        a.print = 2;
        a.seen.clear();
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        QCOMPARE(a.seen, QStringList{QStringLiteral("打印选择窗口")});
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        for (const auto& f : p->Excel.Fields) QVERIFY2(!f.Name.startsWith(QLatin1String("COST")), qPrintable(f.Name));
        QCOMPARE(p->Excel.Footer.size(), size_t(1));
        QCOMPARE(p->Excel.Footer.front().Caption, QStringLiteral("库存销售金额合计"));
    }

    void singleGoodsLabels() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        a.print = 3;
        a.labelCount = QStringLiteral("3");
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        const QString code = g.w->Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE WHERE ENDPRODUCT_ID = " + Quoted(code)), 3);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE"), 3);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QCOMPARE(p->report().pages.size(), size_t(1));
        QCOMPARE(p->report().pages[0].detailRows, 3);
        shoot(p, QStringLiteral("labels"));

        // An empty count prints nothing.
        closePreviews();
        a.labelCount.clear();
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        QVERIFY(rec->texts().contains(QStringLiteral("必须输入打印数量")));
    }

    void labelLayout() {
        const TReportLayout l = GoodsLabelLayout({"6901234567892", "12345", "4006381333931"}, false);
        QCOMPARE(l.pages.size(), size_t(1));
        int notEan = 0, lines = 0;
        for (const auto& it : l.pages[0].items) {
            notEan += it.text == QStringLiteral("不是有效的EAN-13条码");
            lines += it.kind == TReportItem::Line;
        }
        QCOMPARE(notEan, 1);
        QVERIFY(lines > 100);
        QCOMPARE(GoodsLabelLayout(QStringList(LabelsPerPage(true) + 1, "6901234567892"), true).pages.size(), size_t(2));
    }

    void categoryWindowRefusals() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("基本数据录入编辑"), QStringLiteral("商品类别资料录入编辑"), true);
        RecordMessages rec;
        auto* w = new TEndprouctTypeForm;
        w->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        w->tree->setCurrentItem(food);
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请先删除该商品类别的下级商品类别")});
        QTreeWidgetItem* leaf = childNamed(w->tree, childNamed(w->tree, food, QStringLiteral("饮料")), QStringLiteral("果汁"));
        w->tree->setCurrentItem(leaf);
        rec->clear();
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除")});

        // A new category under the leaf appears in the tree and gets order 1.
        rec->clear();
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        kvtest::TypeText(w->nameEdit, QStringLiteral("鲜榨果汁"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(t.count("SELECT ORDER_ID FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_NAME = '鲜榨果汁' AND PRIOR_ID = " +
                         Quoted(TKVTreeView::NodeId(leaf))),
                 1);
        QVERIFY(childNamed(w->tree, leaf, QStringLiteral("鲜榨果汁")));
        shoot(w, QStringLiteral("category-window"));
        w->close();
    }

    void unitWindowRules() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("基本数据录入编辑"), QStringLiteral("商品单位资料录入编辑"), true);
        RecordMessages rec;
        auto* w = new TEndproductUnitForm;
        w->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QVERIFY(w->Query.locate({QStringLiteral("ENDPRODUCT_UNIT")}, {QStringLiteral("瓶")}));
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除")});
        rec->clear();
        QTest::keyClick(w, Qt::Key_F5);
        kvtest::TypeText(w->unitEdit, QStringLiteral("箱"));
        w->decimalsEdit->setFocus();
        kvtest::TypeText(w->decimalsEdit, QStringLiteral("5"));
        QTest::keyClick(w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("单位小数位数不能大于四")});
        QVERIFY(w->Query.editing());
        w->decimalsEdit->selectAll();
        kvtest::TypeText(w->decimalsEdit, QStringLiteral("0"));
        QTest::keyClick(w, Qt::Key_F8);
        QVERIFY(!w->Query.editing());
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = '箱' AND DECIMAL_NUMBER = 0"), 1);
        shoot(w, QStringLiteral("unit-window"));
        w->close();
    }
};

QTEST_MAIN(TestGoodsWindows)
#include "tst_goodswindows.moc"
