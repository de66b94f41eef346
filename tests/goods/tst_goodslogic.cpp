// The goods catalogue's logic on a real database: the category filter, the save
// checks, automatic codes, Move in one transaction, the order of the category
// delete refusals, unit rules, the label list, pictures, EAN-13 and cost data.
#include "data/SqliteEngine.h"
#include "TestDatabase.h"
#include "controls/FindCondition.h"
#include "data/AppValues.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "goods/GoodsBarcode.h"
#include "goods/GoodsLogic.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Each test builds a fresh TestDatabase, seeds it through the small insert helpers below, calls
// one piece of goods logic directly and compares the returned SQL text, message or row count with
// a literal. Data-driven slots pair a _data table with a body that fetches its columns in the same
// order. names() turns any goods query into one string of names, so a result is checked for which
// rows it holds and for their order. Global values such as AppUserName, AppToday and AppInstallDir
// are set before the calls that stamp rows or place files, and some are cleared afterwards.
const QString DB = QString::fromUtf8(kDatabaseName);

// Inserts one category row under prior with the given sibling order. An empty name falls back to
// the id, so the trees here are named by their ids. A failed insert fails the test, but like any
// QVERIFY inside a helper it only returns from this function.
void category(const QString& id, const QString& prior, int order, const QString& name = {}) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE(ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,ORDER_ID) "
                                       "VALUES(%1,%2,%3,%4)")
                            .arg(Quoted(id), Quoted(name.isEmpty() ? id : name), Quoted(prior))
                            .arg(order)));
}

// Inserts one goods row with the unit fixed to 瓶, which unitInUseIsKept relies on to make that
// unit referenced. Later tests insert goods under A without creating A, so no category row is
// needed for the insert.
void goods(const QString& record, const QString& code, const QString& name, const QString& type) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                       "ENDPRODUCT_TYPE_ID,ENDPRODUCT_UNIT) VALUES(%1,%2,%3,%4,'瓶')")
                            .arg(Quoted(record), Quoted(code), Quoted(name), Quoted(type))));
}

// A(1) > A1 > A1a, A > A2, B: a small tree with a grandchild before a second child.
void smallTree() {
    // G001 is the root: both top-level nodes hang from it, and the orders put A before B and A1
    // before A2.
    category("A", "G001", 1);
    category("A1", "A", 1);
    category("A1a", "A1", 1);
    category("A2", "A", 2);
    category("B", "G001", 2);
    // One goods row per category, with codes 1 to 5 in the same order as the names 甲 to 戊. A
    // joined name list therefore shows both which categories a filter reaches and the order they
    // came in.
    goods("C1", "1", "甲", "A");
    goods("C2", "2", "乙", "A1");
    goods("C3", "3", "丙", "A1a");
    goods("C4", "4", "丁", "A2");
    goods("C5", "5", "戊", "B");
}

// Runs sql as a subquery and joins its ENDPRODUCT_NAME values with no separator, so a result
// compares as one string such as 甲乙丙丁. A query with no rows is expected to read as an empty
// string, as the "root ticked, none" row needs.
QString names(const QString& sql) {
    return QueryString(DB, QStringLiteral("SELECT group_concat(ENDPRODUCT_NAME, '') FROM (") + sql + QStringLiteral(")"));
}
}  // namespace

class TestGoodsLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Columns: the tree node, whether only that node's own goods are wanted, the exact filter text
    // expected and the names listed. With the root unticked there is no filter at all. With the
    // root ticked the filter is on G001 itself, which holds no goods.
    void categoryFilter_data() {
        QTest::addColumn<QString>("node");
        QTest::addColumn<bool>("only");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("listed");
        QTest::newRow("root, all goods") << "G001" << false << "" << "甲乙丙丁戊";
        QTest::newRow("root ticked, none") << "G001" << true << " ENDPRODUCT_TYPE_ID = 'G001' " << "";
        QTest::newRow("node ticked, own only") << "A" << true << " ENDPRODUCT_TYPE_ID = 'A' " << "甲";
        // Descendants come depth first, so the grandchild A1a comes before A1's sibling A2. The
        // spaces are compared exactly, including the double space after the first OR.
        QTest::newRow("node and descendants, depth first")
            << "A" << false
            << " (ENDPRODUCT_TYPE_ID = 'A' OR  ENDPRODUCT_TYPE_ID = 'A1' OR ENDPRODUCT_TYPE_ID = 'A1a' OR ENDPRODUCT_TYPE_ID = 'A2') "
            << "甲乙丙丁";
        QTest::newRow("leaf without children") << "A2" << false << " ENDPRODUCT_TYPE_ID = 'A2' " << "丁";
    }
    void categoryFilter() {
        QFETCH(QString, node);
        QFETCH(bool, only);
        QFETCH(QString, filter);
        QFETCH(QString, listed);
        TestDatabase t;
        smallTree();
        // Checks the text, then its effect by running it through GoodsListSql with order 1.
        QCOMPARE(GoodsCategoryFilter(node, only), filter);
        QCOMPARE(names(GoodsListSql(GoodsCategoryFilter(node, only), GoodsOrderClause(1))), listed);
    }

    // A name find matches a quote, % and _ as typed, not as wildcards.
    void findMatchesLiterally_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("found");
        QTest::newRow("percent") << "50%" << "五折50%装";
        QTest::newRow("underscore") << "A_1" << "型号A_1";
        QTest::newRow("quote") << "O'B" << "O'Brien 饼干";
        QTest::newRow("plain") << "饼干" << "O'Brien 饼干";
    }
    void findMatchesLiterally() {
        QFETCH(QString, typed);
        QFETCH(QString, found);
        TestDatabase t;
        category("A", "G001", 1);
        // Each literal match has a decoy beside it. 五折500装 would also match 50% if % were a
        // wildcard, and 型号AB1 would match A_1 if _ stood for any one character. The quote row
        // shows that a typed quote does not break the statement.
        goods("C1", "1", "五折50%装", "A");
        goods("C2", "2", "五折500装", "A");
        goods("C3", "3", "型号A_1", "A");
        goods("C4", "4", "型号AB1", "A");
        goods("C5", "5", "O'Brien 饼干", "A");
        TKVQuery q;
        // true describes the query as for a user with the currency right (compare
        // withoutCurrencyRightNoCostData). The name field's description is what FindConditionText
        // builds its condition from.
        DescribeGoodsQuery(q, true);
        const TFieldsData* name = q.fieldsDataFor(QStringLiteral("ENDPRODUCT_NAME"));
        QVERIFY(name);
        TFindValue v;
        v.text = typed;
        // The 相似 condition matches the typed text anywhere in the name, as the plain row shows. It
        // is wrapped in parentheses and appended to the find head, which for a non-empty filter
        // ends in AND.
        const QString condition = FindConditionText(*name, QStringLiteral("相似"), v);
        QCOMPARE(names(GoodsFindHead(GoodsCategoryFilter("A", false)) + "(" + condition + ")"), found);
    }

    void findHeadExtendsTheFilter() {
        // With no filter the head ends in WHERE and a space, so a condition can follow directly.
        // With a filter, the filter is kept as given and AND is added after it.
        QCOMPARE(GoodsFindHead(QString()), QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE "));
        QCOMPARE(GoodsFindHead(QStringLiteral(" ENDPRODUCT_TYPE_ID = 'A' ")),
                 QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE  ENDPRODUCT_TYPE_ID = 'A'  AND "));
        // Order 0 gives no ORDER BY at all; order 4 sorts by stock number, then by name.
        QCOMPARE(GoodsOrderClause(0), QString());
        QCOMPARE(GoodsOrderClause(4), QStringLiteral(" ORDER BY ENDPRODUCT_NUMBER,ENDPRODUCT_NAME"));
    }

    // A repeated code is asked about and may be saved; code and name together never.
    void saveChecks() {
        TestDatabase t;
        // RecordMessages collects every message text shown and hands its queued answers, in order,
        // to the questions asked.
        RecordMessages rec;
        category("A", "G001", 1);
        AppUserName = QStringLiteral("张三");
        AppToday = QStringLiteral("2026-12-12");
        // One query for every row, as in the window: a repeat allowed for one row is
        // asked about again for the next.
        TKVQuery q;
        DescribeGoodsQuery(q, true);
        q.setSql(GoodsListSql({}, GoodsOrderClause(1)));
        q.setWorkingDate(QStringLiteral("2026-12-12"), QStringLiteral("张三"));
        q.open();
        // Adds one row in category A through PrepareGoodsSave and post. A save that throws is
        // cancelled, so the shared query is out of edit state before the next call.
        const auto add = [&](const QString& code, const QString& name) {
            try {
                q.append();
                q.fieldByName("ENDPRODUCT_TYPE_ID").setValue(QStringLiteral("A"));
                q.fieldByName("ENDPRODUCT_ID").setValue(code);
                q.fieldByName("ENDPRODUCT_NAME").setValue(name);
                PrepareGoodsSave(q);
                q.post();
            } catch (const std::exception& e) {
                q.cancel();
            }
        };
        // A first code is saved without any question.
        add(QStringLiteral("6901234567892"), QStringLiteral("可乐"));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 1);
        QVERIFY(rec->texts().isEmpty());

        rec->answers = {true};
        // The spaces around the code do not hide the repeat. Afterwards two rows match the bare
        // 6901234567892, which shows the code is saved trimmed.
        add(QStringLiteral(" 6901234567892 "), QStringLiteral("雪碧"));
        QVERIFY2(rec->texts() == QStringList{QStringLiteral("已有该商品编码的商品记录，是否保存 ?")}, qPrintable(rec->texts().join("|")));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '6901234567892'"), 2);

        rec->clear();
        // Answering no to the same question leaves the table at two rows.
        rec->answers = {false};
        add(QStringLiteral("6901234567892"), QStringLiteral("芬达"));
        QVERIFY2(rec->texts() == QStringList{QStringLiteral("已有该商品编码的商品记录，是否保存 ?")}, qPrintable(rec->texts().join("|")));
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 2);

        rec->clear();
        // Same code and same name as the first row: this is refused with a different message and
        // without asking. The two queued answers go unused and still only two rows exist.
        rec->answers = {true, true};
        add(QStringLiteral("6901234567892"), QStringLiteral("可乐"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("已有该商品编码、商品名称的商品记录，记录重复不能保存")});
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE"), 2);
        // Record ids are "C" and the insertion time.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE length(ENDPRODUCT_RECORD_ID) = 13 AND "
                         "ENDPRODUCT_RECORD_ID LIKE 'C%' AND CREATE_NAME = '张三'"),
                 2);
    }

    // Only existing codes made of the year and exactly eight digits feed the serial. Y,
    // 202600000007, gives the next code 202600000008. X is thirteen characters long and would have
    // given 202600000042 had it counted.
    void automaticCodesAreYearAndEightDigits() {
        TestDatabase t;
        category("A", "G001", 1);
        goods("X", "2026000000041", "long hand-typed", "A");  // not all digits after the year: ignored
        goods("Y", "202600000007", "earlier", "A");
        AppUserName = QStringLiteral("张三");
        AppToday = QStringLiteral("2026-12-12");
        TKVQuery q;
        DescribeGoodsQuery(q, true);
        q.setSql(GoodsListSql({}, {}));
        q.setWorkingDate(QStringLiteral("2026-12-12"), QStringLiteral("张三"));
        // The audit stamping is hooked in before open. The row is then posted with no code typed
        // and no PrepareGoodsSave call, and it still gets a code whose year is taken from
        // AppToday.
        StampGoodsAudit(q, true);
        q.open();
        q.append();
        q.fieldByName("ENDPRODUCT_TYPE_ID").setValue(QStringLiteral("A"));
        q.fieldByName("ENDPRODUCT_NAME").setValue(QStringLiteral("新商品"));
        q.post();
        QCOMPARE(QueryString(DB, "SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '新商品'"),
                 QStringLiteral("202600000008"));
    }

    void moveChangesGoodsAndDocumentsTogether() {
        TestDatabase t;
        category("A", "G001", 1);
        category("B", "G001", 2);
        // Both goods share a code containing a quote, and C1's name contains one too, so every
        // statement Move builds must quote them. The document lines below double the quotes by
        // hand.
        goods("C1", "69'01", "O'Brien 饼干", "A");
        goods("C2", "69'01", "other name", "A");
        const char* lines[] = {"INSERT INTO KV_POS_SELL_DETAIL_TABLE(SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID) "
                               "VALUES('S1','69''01','O''Brien 饼干','A')",
                               "INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                               "ENDPRODUCT_TYPE_ID) VALUES('D1','S1','69''01','O''Brien 饼干','A')",
                               "INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                               "ENDPRODUCT_TYPE_ID) VALUES(1,'B1','69''01','O''Brien 饼干','A')"};
        for (const char* sql : lines) QVERIFY(ExecSql(DB, QString::fromUtf8(sql)));
        // Counts rows in category B across the goods table and the three document tables. A
        // complete move of C1 gives 4: its goods row plus one line in each document table.
        const auto inB = [&] {
            return t.count("SELECT (SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_TYPE_ID='B') + "
                           "(SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE WHERE ENDPRODUCT_TYPE_ID='B') + "
                           "(SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE WHERE ENDPRODUCT_TYPE_ID='B') + "
                           "(SELECT COUNT(*) FROM KV_STOCK_DETAIL_TABLE WHERE ENDPRODUCT_TYPE_ID='B')");
        };

        // The purchase lines refuse the change: nothing moves, not even the goods row.
        kvtest::RefuseWrites refuse(QStringLiteral("BEFORE UPDATE ON KV_STOCK_DETAIL_TABLE"));
        // The returned message names the purchase documents, the table whose update was made to
        // fail.
        QCOMPARE(MoveGoods("C1", "69'01", "O'Brien 饼干", "B"), QStringLiteral("修改该商品在商品采购单据中的商品类别发生错误"));
        QCOMPARE(inB(), 0);

        // With the refusal dropped, the same call returns an empty string for success.
        refuse.remove();
        QCOMPARE(MoveGoods("C1", "69'01", "O'Brien 饼干", "B"), QString());
        QCOMPARE(inB(), 4);
        // The other goods of the same code stays where it was.
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_RECORD_ID='C2' AND ENDPRODUCT_TYPE_ID='A'"), 1);
    }

    void categoryDeleteRefusalsInOrder() {
        TestDatabase t;
        category("A", "G001", 1);
        category("A1", "A", 1);
        category("L", "G001", 2);
        // The root, flagged by the second argument, is refused. A is refused because A1 hangs
        // below it.
        QCOMPARE(CategoryDeleteRefusal("G001", true, false), QStringLiteral("根节点不能删除"));
        QCOMPARE(CategoryDeleteRefusal("A", false, false), QStringLiteral("请先删除该商品类别的下级商品类别"));
        // References to L, one per table, in the order CategoryDeleteRefusal reports them: goods,
        // supplier goods, stock lines, sales lines, daily sales lines.
        const struct {
            const char* insert;
            const char* remove;
            const char* message;
        } refs[] = {
            {"INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID) VALUES('C','1','x','L')",
             "DELETE FROM BOM_ENDPRODUCT_TABLE", "商品数据库中有对该纪录的引用，记录不能删除"},
            {"INSERT INTO KV_PROVIDER_ENDPRODUCT_TABLE(PROVIDER_RECORD_ID,ENDPRODUCT_TYPE_ID) VALUES('P','L')",
             "DELETE FROM KV_PROVIDER_ENDPRODUCT_TABLE", "有该厂商所供商品纪录，请先删除该厂商的所供商品记录"},
            {"INSERT INTO KV_STOCK_DETAIL_TABLE(DETAIL_RECORD_ID,BILL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID) "
             "VALUES(1,'B','1','x','L')",
             "DELETE FROM KV_STOCK_DETAIL_TABLE", "商品进出库数据库中有对该纪录的引用，记录不能删除"},
            {"INSERT INTO KV_POS_SELL_DETAIL_TABLE(SELL_RECORD_ID,ENDPRODUCT_TYPE_ID) VALUES('S','L')",
             "DELETE FROM KV_POS_SELL_DETAIL_TABLE", "商品销售数据库中有对该纪录的引用，记录不能删除"},
            {"INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID) "
             "VALUES('D','S','1','x','L')",
             "DELETE FROM KV_POS_DETAIL_TABLE", "商品销售日结数据库中有对该纪录的引用，记录不能删除"},
        };
        // All five references exist at once, so a message below can only appear when every one
        // listed before it has been cleared.
        for (const auto& r : refs) QVERIFY(ExecSql(DB, QString::fromUtf8(r.insert)));
        // Each reference hides the ones after it; clearing it reveals the next.
        for (const auto& r : refs) {
            QCOMPARE(CategoryDeleteRefusal("L", false, false), QString::fromUtf8(r.message));
            QVERIFY(ExecSql(DB, QString::fromUtf8(r.remove)));
        }
        // With every reference gone the refusal is empty, so the category may be deleted.
        QCOMPARE(CategoryDeleteRefusal("L", false, false), QString());
    }

    void categoryPathsAndLevels() {
        TestDatabase t;
        QString reason;
        // Each missing level of the slash-separated path is created and the last level's id is
        // returned. On failure the id is empty and reason holds the message.
        const QString id = EnsureCategoryPath(QStringLiteral("食品/饮料/果汁"), &reason);
        QVERIFY2(!id.isEmpty(), qPrintable(reason));
        QCOMPARE(CategoryLevel(id), 3);
        QCOMPARE(EnsureCategoryPath(QStringLiteral("食品/饮料/果汁"), &reason), id);  // found, not made twice
        // Only 茶 is new, under the existing 食品/饮料, so the table ends with four categories: 食品, 饮料,
        // 果汁 and 茶.
        QCOMPARE(EnsureCategoryPath(QStringLiteral("食品/饮料/茶"), &reason).isEmpty(), false);
        QCOMPARE(t.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE"), 4);
        // A new sibling takes the next order: 果汁 is 1 under 饮料, so 茶 gets 2.
        QCOMPARE(t.count("SELECT MAX(ORDER_ID) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_NAME IN ('果汁','茶')"), 2);
        // Five levels go past the limit: no id comes back and reason carries the refusal.
        QVERIFY(EnsureCategoryPath(QStringLiteral("a/b/c/d/e"), &reason).isEmpty());
        QCOMPARE(reason, QStringLiteral("商品类别只能有四级"));

        // The printed list: depth-first, indented, numbered among siblings.
        for (int i = 0; i < 9; ++i) EnsureCategoryPath(QStringLiteral("日用/品%1").arg(i), &reason);
        // Each level indents two more spaces, and numbering restarts at 1 within each group of
        // siblings. Passing false drops the numbers but keeps the indent.
        const auto lines = CategoryListLines(QStringLiteral("G001"), true);
        QCOMPARE(lines.at(0).name, QStringLiteral("1.食品"));
        QCOMPARE(lines.at(1).name, QStringLiteral("  1.饮料"));
        QCOMPARE(lines.at(2).name, QStringLiteral("    1.果汁"));
        QCOMPARE(lines.at(3).name, QStringLiteral("    2.茶"));
        QCOMPARE(lines.at(4).name, QStringLiteral("2.日用"));
        QCOMPARE(lines.at(5).name, QStringLiteral("  1.品0"));
        QCOMPARE(CategoryListLines(QStringLiteral("G001"), false).at(5).name, QStringLiteral("  品0"));
    }

    void unitRules_data() {
        QTest::addColumn<QVariant>("decimals");
        QTest::addColumn<QString>("refusal");
        // Decimals outside 0 to 4 are refused, with a separate message for each side; both ends of
        // the range are accepted.
        QTest::newRow("-1") << QVariant(-1) << "单位小数位数不能小于零";
        QTest::newRow("0") << QVariant(0) << "";
        QTest::newRow("4") << QVariant(4) << "";
        QTest::newRow("5") << QVariant(5) << "单位小数位数不能大于四";
    }
    void unitRules() {
        QFETCH(QVariant, decimals);
        QFETCH(QString, refusal);
        QCOMPARE(UnitDecimalsRefusal(decimals), refusal);
    }

    void unitInUseIsKept() {
        TestDatabase t;
        // Ensuring a unit that already exists adds no second row.
        QVERIFY(EnsureUnit(QStringLiteral("瓶")));
        QVERIFY(EnsureUnit(QStringLiteral("瓶")));
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE"), 1);
        QVERIFY(EnsureUnit(QStringLiteral("公斤")));
        // A new unit gets a default number of decimals that depends on the unit: 3 for 公斤, 0 for
        // 瓶.
        QCOMPARE(t.count("SELECT DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = '公斤'"), 3);
        QCOMPARE(t.count("SELECT DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = '瓶'"), 0);
        QCOMPARE(UnitDeleteRefusal(QStringLiteral("瓶")), QString());
        // goods() gives the row the unit 瓶, which makes that unit referenced.
        goods("C1", "1", "x", "A");
        QCOMPARE(UnitDeleteRefusal(QStringLiteral("瓶")), QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除"));
    }

    void labelListIsEmptiedAndRefilled() {
        TestDatabase t;
        // Fills the label table with count rows of the code; an empty return means success.
        QCOMPARE(FillLabelList(QStringLiteral("6901234567892"), 3), QString());
        QCOMPARE(LabelCodes(), QStringList(3, QStringLiteral("6901234567892")));
        // ORDER_ID runs 1, 2, 3, so the sum is 6.
        QCOMPARE(t.count("SELECT SUM(ORDER_ID) FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE"), 6);
        // A second fill replaces the first: only the two new rows remain.
        QCOMPARE(FillLabelList(QStringLiteral("4006381333931"), 2), QString());
        QCOMPARE(LabelCodes(), QStringList(2, QStringLiteral("4006381333931")));
    }

    void failedPictureCopyKeepsTheOldPicture() {
        TestDatabase t;
        // AppInstallDir is set before the picture path is taken, and cleared at the end so no
        // later test inherits it.
        AppInstallDir = t.dataDir() + QStringLiteral("/..");
        const QString target = GoodsPicturePath(QStringLiteral("C1"));
        const QString first = t.dataDir() + QStringLiteral("/a.jpg");
        QFile f(first);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("old picture");
        f.close();
        QVERIFY(StoreGoodsPicture(QStringLiteral("C1"), first));
        // A copy from a missing file fails. The stored picture still holds the first file's bytes,
        // and no file named after the target plus .new is left behind.
        QVERIFY(!StoreGoodsPicture(QStringLiteral("C1"), t.dataDir() + QStringLiteral("/missing.jpg")));
        QFile stored(target);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("old picture"));
        QVERIFY(!QFile::exists(target + QStringLiteral(".new")));
        AppInstallDir.clear();
    }

    void ean13_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        // Check digit of 6901234567892: the first twelve digits weighted 1,3,1,3,… sum to 26 +
        // 3×34 = 128, and 10 − 8 = 2, the last digit. For 4006381333931 the sum is 20 + 3×23 = 89,
        // so the check digit is 1.
        QTest::newRow("valid") << "6901234567892" << true;
        QTest::newRow("valid 2") << "4006381333931" << true;
        // The same code with check digit 1 in place of 2 fails.
        QTest::newRow("wrong check digit") << "6901234567891" << false;
        QTest::newRow("twelve digits") << "690123456789" << false;
        QTest::newRow("letters") << "69012345678a2" << false;
        // An automatic code has only twelve digits, so it is not a valid EAN-13.
        QTest::newRow("automatic code") << "202600000001" << false;
    }
    void ean13() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(IsValidEan13(code), valid);
        // EncodeEan13 agrees with IsValidEan13 through its valid flag.
        const Ean13Symbol s = EncodeEan13(code);
        QCOMPARE(s.valid, valid);
        if (valid) {
            // Guards and 12 digits of two bars each: 3 guards x 2 + 12 x 2.
            QCOMPARE(s.bars.size(), 30);
            QString digits;
            // The printed digit texts may carry spaces and > marks; with those removed they spell
            // the code back.
            for (const auto& t : s.texts) digits += t.text;
            QCOMPARE(digits.remove(QLatin1Char(' ')).remove(QLatin1Char('>')), code);
        }
        // Drawn: bars for a valid code, the words for any other.
        QImage img(300, 120, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        PaintEan13(p, QRectF(0, 0, 300, 120), code);
        p.end();
        int dark = 0;
        // Counts dark pixels along the row y = 40; more than 40 of them means bars were drawn.
        for (int x = 0; x < 300; ++x) dark += qGray(img.pixel(x, 40)) < 128;
        QCOMPARE(dark > 40, valid);
    }

    void withoutCurrencyRightNoCostData() {
        TKVQuery q;
        // false describes the query for a user without the currency right. Both cost columns are
        // hidden, the export loses its COST columns and only the sales amount report is offered.
        DescribeGoodsQuery(q, false);
        for (const auto& d : q.FieldsData)
            if (d.FieldName == "COST_PRICE" || d.FieldName == "COST_MONEY_STOREROOM") QVERIFY(!d.Visible);
        for (const auto& c : GoodsExportColumns(false)) QVERIFY2(!c.field.startsWith("COST"), qPrintable(c.field));
        // With the right, the export has exactly two more columns.
        QCOMPARE(GoodsExportColumns(true).size(), GoodsExportColumns(false).size() + 2);
        QCOMPARE(GoodsReportChoices(false), QStringList{QStringLiteral("打印商品销售金额")});
        QCOMPARE(GoodsReportChoices(true).size(), 2);
    }

    void stockColours_data() {
        QTest::addColumn<QVariant>("number");
        QTest::addColumn<QVariant>("minimum");
        QTest::addColumn<QVariant>("maximum");
        QTest::addColumn<int>("colour");
        // A number equal to the lower limit is not flagged; only a number strictly below the
        // minimum is.
        QTest::newRow("equal to lower limit") << QVariant(5.0) << QVariant(5.0) << QVariant() << int(StockColour::None);
        QTest::newRow("below") << QVariant(4.0) << QVariant(5.0) << QVariant() << int(StockColour::BelowMinimum);
        QTest::newRow("above") << QVariant(11.0) << QVariant() << QVariant(10.0) << int(StockColour::AboveMaximum);
        // When a number is both above the maximum and below the minimum, the maximum's colour is
        // returned.
        QTest::newRow("both, upper wins") << QVariant(11.0) << QVariant(20.0) << QVariant(10.0) << int(StockColour::AboveMaximum);
        // Null limits mean no limit, so even a negative stock is not flagged.
        QTest::newRow("no limits") << QVariant(-3.0) << QVariant() << QVariant() << int(StockColour::None);
    }
    void stockColours() {
        QFETCH(QVariant, number);
        QFETCH(QVariant, minimum);
        QFETCH(QVariant, maximum);
        QFETCH(int, colour);
        QCOMPARE(int(GoodsStockColour(number, minimum, maximum)), colour);
    }

    void startupRemindersCountEquality() {
        TestDatabase t;
        goods("C1", "1", "x", "A");
        // Stock, minimum and maximum are all 5. The reminders count this row both at or below the
        // minimum and at or above the maximum, unlike GoodsStockColour, which gives None at
        // equality.
        QVERIFY(ExecSql(DB, "UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NUMBER = 5, ENDPRODUCT_MIN_NUMBER = 5, ENDPRODUCT_MAX_NUMBER = 5"));
        QCOMPARE(GoodsAtOrBelowMinimum(), 1);
        QCOMPARE(GoodsAtOrAboveMaximum(), 1);
    }
};

QTEST_MAIN(TestGoodsLogic)
#include "tst_goodslogic.moc"
