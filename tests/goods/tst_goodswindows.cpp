// The goods windows driven as a user drives them, on the sample catalogue: browsing by
// category, adding goods, the currency right, labels to the preview, and the
// refusals of the category and unit windows.
#include "TestDatabase.h"
#include "Typing.h"
#include "YearShop.h"
#include "data/Amounts.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "goods/EndProductFormUnit.h"
#include "goods/EndproductUnitFormUnit.h"
#include "goods/EndprouctTypeFormUnit.h"
#include "goods/GoodsImportLogic.h"
#include "goods/GoodsPrint.h"
#include "goods/GoodsSmallFormsUnit.h"
#include "goods/GoodsWindows.h"
#include "goods/SelectEndproductFormUnit.h"
#include "goods/GoodsLogic.h"
#include "forms/KVChildUnit.h"
#include "printing/PrevFormUnit.h"

#include "controls/FindFormUnit.h"
#include "controls/FindStatusFormUnit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVPanel.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>
#include <cmath>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Each test opens real windows on a fresh database, usually after importing the sample catalogue
// and granting user U1 the program's rights, then drives them with keys and typed text as a user
// would. Modal dialogs are answered by a ScopedModalScript callback. script() maps an Answers
// record to choices by window title or option count and logs each title it meets, and some tests
// pass their own callback for their pickers. RecordMessages captures message texts and supplies
// queued answers to questions. init sets the user that grant writes rights for, and cleanup closes
// previews so lastPreview only finds the current test's. Screenshots are saved for inspection and
// are not compared.
const QString DB = QString::fromUtf8(kDatabaseName);

// Gives user U1 one rights row for the named program: add, edit, delete, browse and print set to
// yes, verify set to no, and the currency right as asked. The program is found by joining its
// group name and program name, so names that match no row insert nothing.
void grant(const QString& group, const QString& program, bool currency) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                       "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT 'U1',C.COMPOSE_ID,P.PROGRAM_ID,"
                                       "'是','是','是','是','是','否',%1 FROM SYS_COMPOSE_TABLE C, SYS_PROGRAM_TABLE P WHERE "
                                       "P.COMPOSE_ID = C.COMPOSE_ID AND C.COMPOSE_NAME = %2 AND P.PROGRAM_NAME = %3")
                            .arg(Quoted(currency ? "是" : "否"), Quoted(group), Quoted(program))));
}

// Loads the sample catalogue CSV from the source tree. The tests rely on its categories, such as
// 食品/饮料/果汁 and 文具, and on more than 300 goods rows.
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
    // Title of every dialog the script met, in order. A choice of 0 leaves that dialog as it is,
    // unanswered.
    QStringList seen;
};

// The sort window gets sort, any four-item option list gets print, and any other option list gets
// variant; a number dialog gets labelCount typed in. The lambda holds a by reference, so the
// Answers must outlive the script, and later changes to it are seen.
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

// Expands parent, then returns its first child whose node name matches, or null when none does.
QTreeWidgetItem* childNamed(TKVTreeView* tree, QTreeWidgetItem* parent, const QString& name) {
    parent->setExpanded(true);
    for (int i = 0; i < parent->childCount(); ++i)
        if (TKVTreeView::NodeName(parent->child(i)) == name) return parent->child(i);
    return nullptr;
}

// Screenshots go to /tmp under a kvgoods- prefix; they are saved only, never compared.
void shoot(QWidget* w, const QString& name) { w->grab().save(QStringLiteral("/tmp/kvgoods-") + name + QStringLiteral(".png")); }

// Returns the last visible preview found among the top-level widgets, or null when none is shown.
TPrevForm* lastPreview() {
    TPrevForm* found = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w); p && p->isVisible()) found = p;
    return found;
}

// Closes every preview, then delivers pending deferred deletes so closed previews are gone before
// the next test looks for one.
void closePreviews() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<TPrevForm*>(w)) p->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct GoodsWindow {
    TEndProductForm* w = new TEndProductForm;
    // Opening the goods window asks for the sort order, so the window is shown while the script is
    // in force. A window that never appears aborts the whole run.
    explicit GoodsWindow(Answers& a) {
        ScopedModalScript s(script(a));
        w->KVChild->show(90);
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~GoodsWindow() { w->close(); }
    // Sends the key to whatever holds the focus, as a user's key press would, and falls back to
    // the window.
    void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k); }
};

}  // namespace

class TestGoodsWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // U1 is the user that grant writes rights for.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = false;
        AppStoreName = QStringLiteral("丰和超市");
    }
    // Closing previews after each test keeps lastPreview from finding an earlier test's preview.
    void cleanup() { closePreviews(); }

    // A goods name is 50 bytes of GBK, 25 Chinese characters: the name box takes no
    // more, so what it shows is what is saved.
    void nameBoxHoldsWhatItsColumnTakes() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        QTreeWidgetItem* drinks = childNamed(w->tree, food, QStringLiteral("饮料"));
        w->tree->setCurrentItem(childNamed(w->tree, drinks, QStringLiteral("果汁")));
        // F5 adds a row in the current category; F8 below saves it.
        g.key(Qt::Key_F5);
        w->codeEdit->setFocus();
        kvtest::TypeText(w->codeEdit, QStringLiteral("6901234567892"));
        w->nameEdit->setFocus();
        const QString typed = QString(30, QChar(0x6A59));  // 橙, 30 times: 60 bytes
        kvtest::TypeText(w->nameEdit, typed);
        QCOMPARE(w->nameEdit->text(), typed.left(25));
        w->sellEdit->setFocus();
        kvtest::TypeText(w->sellEdit, QStringLiteral("9.9"));
        g.key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList());
        QVERIFY(!w->Query.editing());
        // There was no message, and the database holds the same 25 characters, so nothing more was
        // cut on save.
        QCOMPARE(QueryString(DB, "SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6901234567892'"), typed.left(25));
    }

    void browseByCategoryAndAddGoods() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        // The sort window was the only dialog met while opening.
        QCOMPARE(a.seen, QStringList{QStringLiteral("排序选择窗口")});
        TEndProductForm* w = g.w;
        const int all = t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE");
        QCOMPARE(w->Query.recordCount(), all);
        // Sort choice 1 orders by code, then by category; with the currency right the cost price
        // column is shown.
        QCOMPARE(w->orderClause(), QStringLiteral(" ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID"));
        QVERIFY(!w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_PRICE"))));

        // A top-level category lists the goods of everything below it; ticked, only its own.
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        QVERIFY(food);
        w->tree->setCurrentItem(food);
        const QString foodId = TKVTreeView::NodeId(food);
        // The expected count takes goods whose category's parent has 食品 as its parent. Ticking
        // only this category, below, then lists none.
        QCOMPARE(w->Query.recordCount(),
                 t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE G, BOM_ENDPRODUCT_TYPE_TABLE T, BOM_ENDPRODUCT_TYPE_TABLE P "
                         "WHERE G.ENDPRODUCT_TYPE_ID = T.ENDPRODUCT_TYPE_ID AND T.PRIOR_ID = P.ENDPRODUCT_TYPE_ID AND P.PRIOR_ID = " +
                         Quoted(foodId)));
        // The category button shows the current node's name with its key.
        QCOMPARE(w->categoryButton->text(), QStringLiteral("食品[F2]"));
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
        // While the row is being inserted the tree is disabled, so the category cannot change
        // under it.
        QVERIFY(w->Query.state() == DataSetState::Insert);
        QVERIFY(!w->tree->isEnabled());
        w->codeEdit->setFocus();
        kvtest::TypeText(w->codeEdit, QStringLiteral("6901234567892"));
        w->nameEdit->setFocus();
        // The name holds a quote, so the check below doubles it.
        kvtest::TypeText(w->nameEdit, QStringLiteral("鲜榨'橙汁 1L"));
        w->sellEdit->setFocus();
        kvtest::TypeText(w->sellEdit, QStringLiteral("12.5"));
        g.key(Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '鲜榨''橙汁 1L' AND SELL_PRICE = 12.5 AND "
                         "ENDPRODUCT_UNIT = " + Quoted(unitBefore) + " AND ENDPRODUCT_TYPE_ID = " + Quoted(TKVTreeView::NodeId(juice))),
                 1);
        // The saved row joins the juice list, and the tree is enabled again.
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

    // A long catalogue opens with the rows shown and no more; its totals are those of every
    // goods row; the last row is read when the grid goes there.
    void aLongCatalogueReadsWhatIsShown() {
        TestDatabase t;
        kvtest::YearShopSize size;
        // 2500 goods in 30 categories: enough rows that, after opening, the query holds no more
        // than one page of kPageRows.
        size.goods = 2500;
        size.categories = 30;
        kvtest::FillCatalogue(t.db(), size);
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QCOMPARE(w->Query.recordCount(), size.goods);
        QVERIFY2(w->Query.rowsHeld() <= TQuery::kPageRows, qPrintable(QString::number(w->Query.rowsHeld())));
        // Every goods row as stored: the stock, and the amounts rounded row by row.
        double stock = 0, cost = 0, sell = 0;
        auto rows = OpenSqlQuery(DB, QStringLiteral("SELECT ENDPRODUCT_NUMBER,COST_PRICE,SELL_PRICE FROM BOM_ENDPRODUCT_TABLE"));
        for (rows->first(); !rows->eof(); rows->next()) {
            const double n = rows->field(0)->asFloat();
            stock += n;
            // Each row's amount is rounded half up to 2 decimals before it is added. The footer
            // comparisons allow half a cent.
            cost += RoundText(2, QStringLiteral("四舍五入"), rows->field(1)->asFloat() * n).toDouble();
            sell += RoundText(2, QStringLiteral("四舍五入"), rows->field(2)->asFloat() * n).toDouble();
        }
        const auto footer = [w](const char* field) { return ParseMoney(w->goodsGrid->footerText(w->goodsGrid->columnOf(QString::fromLatin1(field)))); };
        QVERIFY2(std::fabs(footer("ENDPRODUCT_NUMBER") - stock) < 1e-6, qPrintable(QString::number(stock)));
        QVERIFY2(std::fabs(footer("COST_MONEY_STOREROOM") - cost) < 0.005, qPrintable(QString::number(cost, 'f', 2)));
        QVERIFY2(std::fabs(footer("SELL_MONEY_STOREROOM") - sell) < 0.005, qPrintable(QString::number(sell, 'f', 2)));
        // The code column's footer holds the row count.
        QCOMPARE(w->goodsGrid->footerText(w->goodsGrid->columnOf(QStringLiteral("ENDPRODUCT_ID"))), QString::number(size.goods));
        // To the last row from the keys: the last page is read, not the catalogue.
        w->goodsGrid->setFocus();
        // Ctrl+End goes to the last row. recNo counts from 0, and under the code order the last
        // row has the highest code.
        QTest::keyClick(w->goodsGrid, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(w->Query.recNo(), size.goods - 1);
        QCOMPARE(w->Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(),
                 QueryString(DB, QStringLiteral("SELECT MAX(ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE")));
        // Reaching it reads at most three pages, not the whole catalogue.
        QVERIFY(w->Query.rowsHeld() <= 3 * TQuery::kPageRows);
        QCOMPARE(rec->texts(), QStringList());
    }

    void withoutCurrencyRightNoCostData() {
        TestDatabase t;
        importSample();
        // Same rights as the other tests, but without the currency right.
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), false);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QVERIFY(w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_PRICE"))));
        QVERIFY(w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("COST_MONEY_STOREROOM"))));
        QVERIFY(!w->goodsGrid->isColumnHidden(w->goodsGrid->columnOf(QStringLiteral("SELL_MONEY_STOREROOM"))));
        // The cost price box shows nothing.
        QVERIFY(w->costEdit->text().isEmpty());
        // The goods report is printed without asking for the cost variant; its export has no cost.
        a.print = 2;
        a.seen.clear();
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        // Only the print window was met, so the variant question is not asked without the right.
        QCOMPARE(a.seen, QStringList{QStringLiteral("打印选择窗口")});
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        for (const auto& f : p->Excel.Fields) QVERIFY2(!f.Name.startsWith(QLatin1String("COST")), qPrintable(f.Name));
        // The export footer holds a single total, the sales amount.
        QCOMPARE(p->Excel.Footer.size(), size_t(1));
        QCOMPARE(p->Excel.Footer.front().Caption, QStringLiteral("库存销售金额合计"));
        p->goToPage(p->pageCount());
        shoot(p, QStringLiteral("stock-report-last-page"));
    }

    void singleGoodsLabels() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        // Choice 3 prints labels for the current goods, and the count dialog gets 3.
        a.print = 3;
        a.labelCount = QStringLiteral("3");
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        const QString code = g.w->Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        // The label table holds three rows, and they are the only rows, all with the current
        // goods' code.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE WHERE ENDPRODUCT_ID = " + Quoted(code)), 3);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE"), 3);
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QCOMPARE(p->report().pages.size(), size_t(1));
        // The three labels fit on one page as three detail rows.
        QCOMPARE(p->report().pages[0].detailRows, 3);
        shoot(p, QStringLiteral("labels"));

        // An empty count prints nothing.
        closePreviews();
        // An empty count is refused with a message.
        a.labelCount.clear();
        {
            ScopedModalScript s(script(a));
            g.key(Qt::Key_F11);
        }
        QVERIFY(rec->texts().contains(QStringLiteral("必须输入打印数量")));
    }


    // A picture stored, shown, exported and deleted; a member discount saved on a
    // top-level category.
    void picturesAndMemberDiscount() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        // AppInstallDir is set before the picture paths are taken, and cleared at the end.
        AppInstallDir = t.dataDir() + QStringLiteral("/..");
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        const QString source = t.dataDir() + QStringLiteral("/photo.jpg");
        QImage img(64, 48, QImage::Format_RGB32);
        img.fill(QColor(200, 40, 40));
        QVERIFY(img.save(source, "JPEG"));
        const QString recordId = w->Query.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString();
        w->PageControl1->setCurrentWidget(w->picturePage);
        QCOMPARE(w->button_edit->text(), QStringLiteral("存图片F6"));
        // The file chooser is replaced by one that returns the prepared JPEG; both choosers are
        // reset to nullptr further on.
        TEndProductForm::PictureOpenChooser() = [&] { return source; };
        g.key(Qt::Key_F6);
        QVERIFY2(QFile::exists(GoodsPicturePath(recordId)), qPrintable(rec->texts().join('|')));
        // The goods row keeps only the file's name, photo.jpg, and the picture label shows it.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_PICTURE = 'photo.jpg' AND ENDPRODUCT_RECORD_ID = " +
                         Quoted(recordId)),
                 1);
        QVERIFY(!w->picture->pixmap().isNull());
        shoot(w, QStringLiteral("picture-page"));

        const QString exported = t.dataDir() + QStringLiteral("/out.jpg");
        TEndProductForm::PictureSaveChooser() = [&](const QString&) { return exported; };
        // button_check exports the stored picture to the chooser's path and reports where it went.
        w->button_check->click();
        QVERIFY(QFile::exists(exported));
        QCOMPARE(rec->texts().last(), QStringLiteral("图片成功导出到：") + exported);

        // The delete question is answered yes. F7 on the picture page deletes only the picture:
        // the file goes, and no row keeps a picture name.
        rec->answers = {true};
        g.key(Qt::Key_F7);
        QVERIFY(!QFile::exists(GoodsPicturePath(recordId)));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_PICTURE IS NOT NULL AND ENDPRODUCT_PICTURE <> ''"), 0);
        // A deleted goods row takes its picture with it.
        g.key(Qt::Key_F6);
        QVERIFY(QFile::exists(GoodsPicturePath(recordId)));
        // Back on the goods page, F7 deletes the row itself; the locate makes sure the row with
        // the picture is the current one.
        w->PageControl1->setCurrentWidget(w->goodsPage);
        QVERIFY(w->Query.locate({QStringLiteral("ENDPRODUCT_RECORD_ID")}, {recordId}));
        rec->answers = {true};
        g.key(Qt::Key_F7);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_RECORD_ID = " + Quoted(recordId)), 0);
        QVERIFY(!QFile::exists(GoodsPicturePath(recordId)));
        TEndProductForm::PictureOpenChooser() = nullptr;
        TEndProductForm::PictureSaveChooser() = nullptr;

        // Member discount page: a top-level category gets 95 %.
        w->PageControl1->setCurrentWidget(w->discountPage);
        QTreeWidgetItem* food = childNamed(w->discountTree, w->discountTree->rootNode(), QStringLiteral("食品"));
        QVERIFY(food);
        QCOMPARE(food->childCount(), 0);  // top-level categories only
        w->discountTree->setCurrentItem(food);
        // F6 edits the category's discount and F8 saves it into CLIENT_AGIO.
        g.key(Qt::Key_F6);
        QVERIFY(w->DiscountQuery.editing());
        w->agioEdit->setFocus();
        kvtest::TypeText(w->agioEdit, QStringLiteral("95"));
        g.key(Qt::Key_F8);
        QVERIFY2(!w->DiscountQuery.editing(), qPrintable(rec->texts().join(QLatin1Char('|'))));
        QCOMPARE(t.count("SELECT CLIENT_AGIO FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_NAME = '食品'"), 95);
        // The box switches the member discount on, stored as 是 in SYS_ID_TABLE.
        w->discountBox->click();
        QCOMPARE(QueryString(DB, "SELECT AUTO_ID FROM SYS_ID_TABLE WHERE NAME_ID = '启用商品类别会员折扣'"), QStringLiteral("是"));
        shoot(w, QStringLiteral("discount-page"));
        AppInstallDir.clear();
    }

    // The purchase documents' picker adds goods with the typed name and refuses to
    // change goods that have stock; the sales screen's picker hands back the row.
    void goodsPickers() {
        TestDatabase t;
        importSample();
        RecordMessages rec;
        // The editing picker starts with the typed name, which a new row takes as its name.
        TSelectEndproductEditForm form{QString(), QString()};
        form.TypedName = QStringLiteral("新到货 咖啡");
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTreeWidgetItem* food = childNamed(form.tree, form.tree->rootNode(), QStringLiteral("食品"));
        form.tree->setCurrentItem(food);
        QTreeWidgetItem* drinks = childNamed(form.tree, food, QStringLiteral("饮料"));
        // Choosing 饮料 lists its goods, and new goods saved here go into this category.
        form.tree->setCurrentItem(drinks);
        const int before = form.Query.recordCount();
        QVERIFY(before > 0);
        // Goods with stock cannot be edited here.
        QVERIFY(form.Query.locate({QStringLiteral("ENDPRODUCT_NUMBER")}, {QVariant(24.0)}) ||
                form.Query.locate({QStringLiteral("ENDPRODUCT_NUMBER")}, {QVariant(36.0)}));
        QTest::keyClick(&form, Qt::Key_F6);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("有该商品的库存数量，不能在这里修改该商品资料，请在商品资料录入编辑窗口里修改")});
        QVERIFY(!form.Query.editing());
        QTest::keyClick(&form, Qt::Key_F5);
        QVERIFY(form.Query.state() == DataSetState::Insert);
        QCOMPARE(form.Query.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString(), QStringLiteral("新到货 咖啡"));
        // F8 saves the new goods under 饮料.
        QTest::keyClick(&form, Qt::Key_F8);
        QVERIFY2(!form.Query.editing(), qPrintable(rec->texts().join('|')));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '新到货 咖啡' AND ENDPRODUCT_TYPE_ID = " +
                         Quoted(TKVTreeView::NodeId(drinks))),
                 1);
        shoot(&form, QStringLiteral("goods-picker"));
        QVERIFY(form.Query.locate({QStringLiteral("ENDPRODUCT_NAME")}, {QStringLiteral("新到货 咖啡")}));
        // OK accepts the dialog and hands back the current row as chosenRow.
        form.button_ok->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(form.chosenRow().value(QStringLiteral("ENDPRODUCT_NAME")).toString(), QStringLiteral("新到货 咖啡"));

        QVariantHash row;
        {
            // PickEndproduct opens the plain picker modally; the script takes its first row and
            // confirms it.
            ScopedModalScript s([](QDialog& d) {
                auto* picker = qobject_cast<TSelectEndproductForm*>(&d);
                QVERIFY(picker);
                QCOMPARE(picker->windowTitle(), QStringLiteral("商品选择窗口"));
                picker->Query.first();
                picker->button_ok->click();
            });
            QVERIFY(PickEndproduct(row));
        }
        QVERIFY(!row.value(QStringLiteral("ENDPRODUCT_ID")).toString().isEmpty());
    }


    // With automatic codes the code cannot be typed and a new row gets the year and an
    // 8-digit serial; Move takes the row to another category.
    void automaticCodeAndMove() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        // Replacing the switch named after the goods program with 是 turns on automatic codes.
        QVERIFY(ExecSql(DB, QStringLiteral("DELETE FROM SYS_ID_TABLE WHERE NAME_ID = '商品资料录入编辑'")));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_ID_TABLE(NAME_ID,AUTO_ID) VALUES('商品资料录入编辑','是')")));
        // The year of AppToday, 2026, starts the code.
        AppToday = QStringLiteral("2026-12-12");
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QVERIFY(w->autoCode());
        QTreeWidgetItem* stationery = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("文具"));
        QTreeWidgetItem* pens = childNamed(w->tree, stationery, QStringLiteral("书写工具"));
        w->tree->setCurrentItem(pens);
        g.key(Qt::Key_F5);
        // The code box is read-only, and the focus starts on the name box instead.
        QVERIFY(w->codeEdit->isReadOnly());
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->nameEdit));
        kvtest::TypeText(w->nameEdit, QStringLiteral("自动编码笔"));
        g.key(Qt::Key_F8);
        QVERIFY2(!w->Query.editing(), qPrintable(rec->texts().join('|')));
        // The code is the year followed by the serial 00000001.
        QCOMPARE(QueryString(DB, "SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '自动编码笔'"),
                 QStringLiteral("202600000001"));

        // Move: the picker chooses another category; the row and its sales lines follow.
        QVERIFY(w->Query.locate({QStringLiteral("ENDPRODUCT_NAME")}, {QStringLiteral("自动编码笔")}));
        // A sales line puts the goods in its old category, so the move must carry that line too.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE(SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                           "ENDPRODUCT_TYPE_ID) VALUES('S1','202600000001','自动编码笔',%1)")
                                .arg(Quoted(TKVTreeView::NodeId(pens)))));
        QString target;
        {
            ScopedModalScript s([&](QDialog& d) {
                auto* picker = qobject_cast<TSelectTreeForm*>(&d);
                QVERIFY(picker);
                QTreeWidgetItem* st = childNamed(picker->tree(), picker->tree()->rootNode(), QStringLiteral("文具"));
                QTreeWidgetItem* books = childNamed(picker->tree(), st, QStringLiteral("本册"));
                target = TKVTreeView::NodeId(books);
                picker->tree()->setCurrentItem(books);
                picker->okButton()->click();
            });
            // Button_Other opens the category picker; the script picks 文具/本册 and confirms.
            w->Button_Other->click();
        }
        QVERIFY(!target.isEmpty());
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '自动编码笔' AND ENDPRODUCT_TYPE_ID = " +
                         Quoted(target)),
                 1);
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE WHERE ENDPRODUCT_TYPE_ID = " + Quoted(target)), 1);
        // AppToday is cleared so later tests do not keep the date.
        AppToday.clear();
    }


    // "查找F10" with the pseudo-field "库存状态": the stock-state picker gives the ready
    // condition, appended to the category filter; then the order is asked again.
    void findByStockState() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        w->tree->setCurrentItem(food);
        // Sort choice 2 orders by name. The order window is asked again after the find.
        a.sort = 2;
        a.seen.clear();
        {
            ScopedModalScript s([&](QDialog& d) {
                if (auto* f = qobject_cast<TFindForm*>(&d)) {
                    a.seen << d.windowTitle();
                    // The field is chosen by keys, as a user would: Home, then Down once for each
                    // entry up to 库存状态, then Return.
                    f->fieldBox()->setFocus();
                    const int index = f->fieldBox()->findText(QStringLiteral("库存状态"));
                    QVERIFY(index >= 0);
                    QTest::keyClick(f->fieldBox(), Qt::Key_Home);
                    for (int i = 0; i < index; ++i) QTest::keyClick(f->fieldBox(), Qt::Key_Down);
                    QTest::keyClick(f->fieldBox(), Qt::Key_Return);
                    // The relation is fixed once picked; Enter in the empty box asks the picker.
                    f->popupEdit()->setFocus();
                    QTest::keyClick(f->popupEdit(), Qt::Key_Return);
                    // Adds the condition as one line, then confirms the find.
                    QTest::mouseClick(f->addButton(), Qt::LeftButton);
                    QCOMPARE(f->lines()->count(), 1);
                    f->okButton()->click();
                } else if (auto* st = qobject_cast<TFindStatusForm*>(&d)) {
                    a.seen << d.windowTitle();
                    // Below minimum is picked; the expected count below uses a strict
                    // ENDPRODUCT_MIN_NUMBER > ENDPRODUCT_NUMBER.
                    st->belowMinimum()->setChecked(true);
                    st->okButton()->click();
                } else {
                    // Any other dialog, the sort window included, goes to the shared script.
                    script(a)(d);
                }
            });
            g.key(Qt::Key_F10);
        }
        QVERIFY2(a.seen.contains(QStringLiteral("排序选择窗口")), qPrintable(a.seen.join('|') + rec->texts().join('|')));
        QCOMPARE(w->orderClause(), QStringLiteral(" ORDER BY ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID"));
        const QString foodId = TKVTreeView::NodeId(food);
        // The filter of 食品 still applies, so only its goods two levels down whose stock is below
        // their minimum are counted.
        QCOMPARE(w->Query.recordCount(),
                 t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE G, BOM_ENDPRODUCT_TYPE_TABLE T, BOM_ENDPRODUCT_TYPE_TABLE P "
                         "WHERE G.ENDPRODUCT_TYPE_ID = T.ENDPRODUCT_TYPE_ID AND T.PRIOR_ID = P.ENDPRODUCT_TYPE_ID AND P.PRIOR_ID = " +
                         Quoted(foodId) + " AND G.ENDPRODUCT_MIN_NUMBER > G.ENDPRODUCT_NUMBER"));
        QVERIFY(w->Query.recordCount() > 0);
    }


    // Enter in the empty unit field of a new row takes the only unit and moves on to
    // the cost price; an empty unit list is said in the system's words.
    void unitPick() {
        TestDatabase t;
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        QString reason;
        // Only categories exist, with no goods and no units, so the first Enter finds nothing.
        const QString leaf = EnsureCategoryPath(QStringLiteral("食品/饮料"), &reason);
        RecordMessages rec;
        Answers a;
        GoodsWindow g(a);
        TEndProductForm* w = g.w;
        QTreeWidgetItem* food = childNamed(w->tree, w->tree->rootNode(), QStringLiteral("食品"));
        w->tree->setCurrentItem(childNamed(w->tree, food, QStringLiteral("饮料")));
        g.key(Qt::Key_F5);
        QVERIFY(w->Query.state() == DataSetState::Insert);
        w->unitEdit->setFocus();
        // Enter in the empty unit box of a new row looks the unit up.
        QTest::keyClick(w->unitEdit, Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品单位数据库中找不到符合查找条件的商品单位")});
        QVERIFY(EnsureUnit(QStringLiteral("个")));
        w->unitEdit->setFocus();
        // With one unit, 个, the lookup takes it straight away and the focus moves on to the cost
        // price.
        QTest::keyClick(w->unitEdit, Qt::Key_Return);
        QCOMPARE(w->Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString(), QStringLiteral("个"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w->costEdit));
        Q_UNUSED(leaf);
        g.key(Qt::Key_F9);
    }


    // A shop without categories is told where to enter them first.
    void emptyCatalogue() {
        TestDatabase t;
        grant(QStringLiteral("商品库房管理"), QStringLiteral("商品资料录入编辑"), true);
        RecordMessages rec;
        Answers a;
        a.sort = 0;  // closed: the list stays unsorted
        GoodsWindow g(a);
        // Left unanswered, the sort window gives no ORDER BY.
        QCOMPARE(g.w->orderClause(), QString());
        QCOMPARE(g.w->Query.recordCount(), 0);
        // Adding with no categories is refused with directions to the category window.
        g.key(Qt::Key_F5);
        QCOMPARE(rec->texts(),
                 QStringList{QStringLiteral("必须先在“基本数据录入编辑”菜单下打开“商品类别录入编辑”窗口输入商品类别资料")});
        QVERIFY(!g.w->Query.editing());
        rec->clear();
        // Move with no goods row reports that there is none.
        g.w->Button_Other->click();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有商品记录")});
    }

    void labelLayout() {
        // 12345 is not a valid EAN-13, so its label carries the message in place of bars; the two
        // valid codes draw more than 100 lines.
        const TReportLayout l = GoodsLabelLayout({"6901234567892", "12345", "4006381333931"}, false);
        QCOMPARE(l.pages.size(), size_t(1));
        int notEan = 0, lines = 0;
        for (const auto& it : l.pages[0].items) {
            notEan += it.text == QStringLiteral("不是有效的EAN-13条码");
            lines += it.kind == TReportItem::Line;
        }
        QCOMPARE(notEan, 1);
        QVERIFY(lines > 100);
        // One label more than a page holds gives two pages.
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
        // F7 on 食品, which has subcategories, is refused for them. 果汁, a leaf with goods, is then
        // refused for its goods.
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请先删除该商品类别的下级商品类别")});
        QTreeWidgetItem* leaf = childNamed(w->tree, childNamed(w->tree, food, QStringLiteral("饮料")), QStringLiteral("果汁"));
        w->tree->setCurrentItem(leaf);
        rec->clear();
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除")});

        // A new category under the leaf appears in the tree and gets order 1.
        rec->clear();
        // F5 adds a category under the current leaf 果汁. Its first child gets order 1 and appears
        // in the tree.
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

        // The printed list from the registered window: numbered names, indented by level.
        auto* printing = static_cast<TEndprouctTypeForm*>(NewEndprouctTypeForm(nullptr));
        printing->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(printing));
        Answers a;
        a.print = 1;
        a.variant = 1;
        {
            ScopedModalScript s(script(a));
            QTest::keyClick(printing, Qt::Key_F11);
        }
        TPrevForm* p = lastPreview();
        QVERIFY(p);
        QStringList texts;
        for (const auto& it : p->report().pages[0].items) texts << it.text;
        // Names are numbered among siblings and indented two spaces per level, so a third-level
        // name has four spaces.
        QVERIFY2(texts.contains(QStringLiteral("1.食品")) && texts.contains(QStringLiteral("    1.碳酸饮料")),
                 qPrintable(texts.mid(0, 12).join('|')));
        shoot(p, QStringLiteral("category-list"));
        printing->close();
    }

    void unitWindowRules() {
        TestDatabase t;
        importSample();
        grant(QStringLiteral("基本数据录入编辑"), QStringLiteral("商品单位资料录入编辑"), true);
        RecordMessages rec;
        auto* w = new TEndproductUnitForm;
        w->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // 瓶 is used by sample goods, so F7 is refused.
        QVERIFY(w->Query.locate({QStringLiteral("ENDPRODUCT_UNIT")}, {QStringLiteral("瓶")}));
        QTest::keyClick(w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除")});
        rec->clear();
        QTest::keyClick(w, Qt::Key_F5);
        kvtest::TypeText(w->unitEdit, QStringLiteral("箱"));
        w->decimalsEdit->setFocus();
        // Five decimals are refused on save, and the row stays in edit.
        kvtest::TypeText(w->decimalsEdit, QStringLiteral("5"));
        QTest::keyClick(w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("单位小数位数不能大于四")});
        QVERIFY(w->Query.editing());
        // Selecting all first makes the typed 0 replace the 5.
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
