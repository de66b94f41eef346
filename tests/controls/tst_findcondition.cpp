// The find dialogs' condition texts: every find type with the relations and data kinds,
// the checks made before a condition is added, the and / or list, and the texts run
// against real rows (a quote in a value, December against the next February).
#include "TestDatabase.h"
#include "controls/FindCondition.h"
#include "data/SqlFunctions.h"

#include <QtTest>

using namespace kv;

// Declared as metatypes so these types can be QTest data columns.
Q_DECLARE_METATYPE(kv::TFieldsData)
Q_DECLARE_METATYPE(kv::TFindValue)

namespace {

// Builds a find field. The label is always 字段, which shows up in the display-line expectations,
// and an empty prefix leaves the column unqualified.
TFieldsData field(const char* name, const char* kind, const char* findKind, const char* prefix = "",
                  const char* extra = "") {
    TFieldsData f;
    f.FieldName = QString::fromUtf8(name);
    f.DisplayLabel = QStringLiteral("字段");
    f.Kind = QString::fromUtf8(kind);
    f.FindKind = QString::fromUtf8(findKind);
    f.TablePrefix = QString::fromUtf8(prefix);
    f.Extra = QString::fromUtf8(extra);
    return f;
}

TFindValue text(const QString& t) {
    TFindValue v;
    v.text = t;
    return v;
}
TFindValue yearMonth(const char* y, const char* m) {
    TFindValue v;
    v.year = QString::fromUtf8(y);
    v.month = QString::fromUtf8(m);
    return v;
}
TFindValue date(const char* d) {
    TFindValue v;
    v.date = QString::fromUtf8(d);
    return v;
}
// The typed text defaults to the shown text. Passing a different typed text models an edit after
// picking, which DSF uses as the value and which ES refuses.
TFindValue picked(const QString& shown, const QString& value, const QString& typed = QString()) {
    TFindValue v;
    v.picked = true;
    v.pickedText = shown;
    v.pickedValue = value;
    v.text = typed.isNull() ? shown : typed;
    return v;
}

// A year-month as one integer: 2000-12 gives 200012, which sorts below 2001-02 (200102). Comparing
// months alone would put December after February.
const QString kYm = QStringLiteral("(100 * EXTRACT(YEAR FROM %1) + EXTRACT(MONTH FROM %1))");
// The full date as one integer: 2000-08-08 gives 20000808.
const QString kYmd =
    QStringLiteral("(10000 * EXTRACT(YEAR FROM %1) + 100 * EXTRACT(MONTH FROM %1)) + EXTRACT(DAY FROM %1)");

}  // namespace

class TestFindCondition : public QObject {
    Q_OBJECT
private slots:
    void relations();
    void condition_data();
    void condition();
    void check_data();
    void check();
    void offeredFields();
    void list();
    void againstRows_data();
    void againstRows();
};

void TestFindCondition::relations() {
    QStringList captions, ops;
    // The comma operator appends to both lists in one statement.
    for (const auto& r : FindRelations()) captions << r.caption, ops << r.op;
    QCOMPARE(captions, (QStringList{"相似", "等于", "不等于", "小于等于", "大于等于"}));
    QCOMPARE(ops, (QStringList{"Like", "=", "<>", "<=", ">="}));
}

void TestFindCondition::condition_data() {
    QTest::addColumn<TFieldsData>("f");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<TFindValue>("value");
    QTest::addColumn<QString>("expected");

    // The prefix A qualifies the column as A.NAME.
    const auto T_C = field("NAME", "C", "T", "A");
    const auto T_N = field("PRICE", "N", "T");
    const auto T_D = field("DAY", "D", "T");
    // Like wraps the value as %value%.
    QTest::newRow("T C like") << T_C << "相似" << text("米") << "A.NAME Like '%米%'";
    QTest::newRow("T C equal") << T_C << "等于" << text("大米") << "A.NAME = '大米'";
    QTest::newRow("T C not equal") << T_C << "不等于" << text("大米") << "A.NAME <> '大米'";
    QTest::newRow("T C <=") << T_C << "小于等于" << text("b") << "A.NAME <= 'b'";
    QTest::newRow("T C >=") << T_C << "大于等于" << text("b") << "A.NAME >= 'b'";
    QTest::newRow("T C quote") << T_C << "等于" << text("O'Brien") << "A.NAME = 'O''Brien'";
    QTest::newRow("T C like quote") << T_C << "相似" << text("O'B") << "A.NAME Like '%O''B%'";
    // Text that parses as a number is written unquoted.
    QTest::newRow("T N equal") << T_N << "等于" << text("12.5") << "PRICE = 12.5";
    QTest::newRow("T N >=") << T_N << "大于等于" << text("3") << "PRICE >= 3";
    QTest::newRow("T N like") << T_N << "相似" << text("12") << "PRICE Like '%12%'";
    // Text that is not a number compares the column cast to text against a quoted literal, with
    // each quote doubled.
    QTest::newRow("T N not a number") << T_N << "等于" << text("1' OR '1") << "CAST(PRICE AS TEXT) = '1'' OR ''1'";
    // "inf" does not count as a number, so it takes the quoted text form.
    QTest::newRow("T N inf is no number") << T_N << "等于" << text("inf") << "CAST(PRICE AS TEXT) = 'inf'";
    QTest::newRow("T N negative decimal") << T_N << "小于等于" << text("-.5") << "PRICE <= -.5";
    QTest::newRow("T D equal") << T_D << "等于" << text("2000-08-08") << "DAY = '2000-08-08'";
    // The field name is a subquery head, and the relation and value close it with ") ", including
    // a trailing space.
    QTest::newRow("LS") << field("ID IN (SELECT ID FROM B WHERE NAME", "C", "LS") << "等于" << text("x")
                        << "ID IN (SELECT ID FROM B WHERE NAME = 'x') ";
    QTest::newRow("B") << field("STATUS", "C", "B", "", "已审核;未审核") << "等于" << text("已审核")
                       << "STATUS = '已审核'";
    QTest::newRow("BLS like") << field("X IN (SELECT X FROM B WHERE S", "C", "BLS") << "相似" << text("审")
                              << "X IN (SELECT X FROM B WHERE S Like '%审%') ";
    QTest::newRow("S") << field("UNIT", "C", "S") << "不等于" << text("斤") << "UNIT <> '斤'";

    // On a text field, year and month are compared as the text 2000年08月.
    const auto Y_C = field("MONTH_NAME", "C", "Y", "", "月份");
    const auto Y_D = field("DAY", "D", "Y", "A", "年月");
    QTest::newRow("Y C equal") << Y_C << "等于" << yearMonth("2000", "08") << "MONTH_NAME = '2000年08月'";
    QTest::newRow("Y C like") << Y_C << "相似" << yearMonth("2000", "08") << "MONTH_NAME Like '%2000年08月%'";
    // On a date field, the prefixed column goes into the year-month integer, compared with an
    // unquoted number.
    QTest::newRow("Y D <=") << Y_D << "小于等于" << yearMonth("2000", "12") << kYm.arg("A.DAY") + " <= 200012";
    QTest::newRow("Y D equal") << Y_D << "等于" << yearMonth("2001", "02") << kYm.arg("A.DAY") + " = 200102";

    const auto D_D = field("DAY", "D", "D", "A");
    QTest::newRow("D D >=") << D_D << "大于等于" << date("2000-08-08") << kYmd.arg("A.DAY") + " >= 20000808";
    // Like on the date integer quotes the digits and wraps them in %.
    QTest::newRow("D D like") << D_D << "相似" << date("2000-08-08") << kYmd.arg("A.DAY") + " Like '%20000808%'";
    QTest::newRow("D C equal") << field("DAY_TEXT", "C", "D") << "等于" << date("2000-08-08")
                               << "DAY_TEXT = '2000-08-08'";
    // On a number field, the date becomes its digits without dashes.
    QTest::newRow("D N equal") << field("DAY_KEY", "N", "D") << "等于" << date("2000-08-08") << "DAY_KEY = 20000808";
    // Extra names the date column inside the subquery. The prefix P does not appear in the result.
    QTest::newRow("DLS") << field("ID IN (SELECT ID FROM B WHERE", "D", "DLS", "P", "B.BILL_DATE") << "小于等于"
                         << date("2000-08-08")
                         << "ID IN (SELECT ID FROM B WHERE " + kYmd.arg("B.BILL_DATE") + " <= 20000808)";

    // The typed text is matched against LookupSearch in the lookup table, and the field is tested
    // for membership in the keys found.
    auto DS = field("PROVIDER_ID", "C", "DS", "A");
    DS.LookupTable = "KV_PROVIDER_TABLE", DS.LookupKey = "PROVIDER_ID", DS.LookupSearch = "PROVIDER_NAME";
    QTest::newRow("DS like") << DS << "相似" << text("O'K")
                             << "A.PROVIDER_ID IN (SELECT PROVIDER_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_NAME "
                                "Like '%O''K%')";
    QTest::newRow("DS equal") << DS << "等于" << text("甲")
                              << "A.PROVIDER_ID IN (SELECT PROVIDER_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_NAME = "
                                 "'甲')";

    QTest::newRow("DSF picked value") << field("ID", "C", "DSF") << "等于" << picked("大米", "0001")
                                      << "ID = '0001'";
    // Text typed after a pick replaces the picked value.
    QTest::newRow("DSF typed after pick") << field("ID", "C", "DSF") << "等于" << picked("大米", "0001", "0002")
                                          << "ID = '0002'";
    QTest::newRow("DT number") << field("QTY", "N", "DT") << "大于等于" << text("5") << "QTY >= 5";
    QTest::newRow("LDT") << field("X IN (SELECT X FROM B WHERE Y", "C", "LDT") << "等于" << text("a")
                         << "X IN (SELECT X FROM B WHERE Y = 'a')";
    // The picked value, not the shown name, is compared, and quoted even for a number field.
    QTest::newRow("ES") << field("NAME", "C", "ES", "A") << "等于" << picked("张三", "O'Neil") << "A.NAME = 'O''Neil'";
    QTest::newRow("ESB number kind quoted") << field("CODE", "N", "ESB") << "不等于" << picked("一", "1")
                                            << "CODE <> '1'";
    QTest::newRow("ELS like") << field("X IN (SELECT X FROM B WHERE Y", "C", "ELS") << "相似" << picked("a", "b")
                              << "X IN (SELECT X FROM B WHERE Y Like '%b%')";
    // A birthday pick is already a full condition and is returned as it is.
    QTest::newRow("BS unchanged") << field("BIRTHDAY", "D", "BS") << "相似"
                                  << picked("2000/08/08", " (EXTRACT(MONTH FROM C) =08 AND EXTRACT(DAY FROM C) = 08) ")
                                  << " (EXTRACT(MONTH FROM C) =08 AND EXTRACT(DAY FROM C) = 08) ";
    QTest::newRow("LBS") << field("ID IN (SELECT ID FROM T WHERE", "C", "LBS") << "等于" << picked("x", " K = 'x'")
                         << "ID IN (SELECT ID FROM T WHERE K = 'x')";
    // Always LIKE with % around the value, whatever relation is chosen.
    QTest::newRow("BT ignores relation") << field("NAME", "C", "BT", "A") << "等于" << text("O'B")
                                         << "A.NAME LIKE '%O''B%'";
    // The * in the picked template is replaced by the prefixed field, the relation and the quoted
    // shown text.
    QTest::newRow("BF star") << field("TYPE_NAME", "C", "BF", "A") << "等于"
                             << picked("饮料", "A.TYPE_ID IN (SELECT TYPE_ID FROM T WHERE *)")
                             << "A.TYPE_ID IN (SELECT TYPE_ID FROM T WHERE A.TYPE_NAME = '饮料')";
    QTest::newRow("BF star like") << field("TYPE_NAME", "C", "BF") << "相似" << picked("饮'料", "(*)")
                                  << "(TYPE_NAME Like '%饮''料%')";
    // Without a star, the template is used as it is.
    QTest::newRow("BF no star") << field("X", "C", "BF") << "相似" << picked("a", " Y = 1 ") << " Y = 1 ";
    // Text ending in @ is used without the @.
    QTest::newRow("BF at-sign") << field("X", "N", "BF") << "相似"
                                << picked("库存下限", " ENDPRODUCT_MIN_NUMBER > ENDPRODUCT_NUMBER @")
                                << " ENDPRODUCT_MIN_NUMBER > ENDPRODUCT_NUMBER ";
    // With @, the relation becomes "=" and everything after the @ is dropped: "(*)@ tail" gives
    // "(X = 'v')".
    QTest::newRow("BF at-sign fixes relation") << field("X", "C", "BF") << "相似" << picked("v", "(*)@ tail")
                                               << "(X = 'v')";
}

void TestFindCondition::condition() {
    QFETCH(TFieldsData, f);
    QFETCH(QString, relation);
    QFETCH(TFindValue, value);
    QFETCH(QString, expected);
    // Every valid row must pass the check before its text is built.
    QCOMPARE(FindCheck(&f, relation, value), QString());
    QCOMPARE(FindConditionText(f, relation, value), expected);
}

void TestFindCondition::check_data() {
    QTest::addColumn<TFieldsData>("f");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<TFindValue>("value");
    QTest::addColumn<QString>("warning");
    const auto T = field("N", "C", "T"), Y = field("M", "D", "Y"), D = field("D", "D", "D");
    const auto ES = field("E", "C", "ES"), BF = field("B", "C", "BF"), DSF = field("S", "C", "DSF");
    QTest::newRow("no relation") << T << "" << text("a") << "必须有一个查找关系";
    QTest::newRow("no value") << T << "等于" << text(" ") << "必须有一个查找的值";
    QTest::newRow("no year") << Y << "等于" << yearMonth("", "08") << "必须有一个查找的年份";
    // The year must be exactly four digits.
    QTest::newRow("short year") << Y << "等于" << yearMonth("200", "08") << "错误的年份,正确的年份如2000年是:“2000”";
    QTest::newRow("year not digits") << Y << "等于" << yearMonth("20a0", "08") << "错误的年份,正确的年份如2000年是:“2000”";
    QTest::newRow("no month") << Y << "等于" << yearMonth("2000", "") << "必须有一个查找的月份";
    // The month must be two digits from 01 to 12.
    QTest::newRow("month of one") << Y << "等于" << yearMonth("2000", "8") << "错误的月份,正确的月份如8月是:“08”";
    QTest::newRow("month 13") << Y << "等于" << yearMonth("2000", "13") << "错误的月份,正确的月份如8月是:“08”";
    QTest::newRow("month 00") << Y << "等于" << yearMonth("2000", "00") << "错误的月份,正确的月份如8月是:“08”";
    QTest::newRow("no date") << D << "等于" << date("") << "必须有一个查找的日期";
    // The date must be in yyyy-MM-dd form and be a real day.
    QTest::newRow("short date") << D << "等于" << date("2000-8-8") << "错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”";
    QTest::newRow("no such date") << D << "等于" << date("2000-02-30") << "错误的日期格式,正确的日期格式如2000年8月8日是:“2000-08-08”";
    QTest::newRow("nothing picked") << ES << "等于" << text("typed") << "必须从弹出的窗口里选择一个值";
    QTest::newRow("pick edited") << ES << "等于" << picked("张三", "1", "张三丰") << "选择出来的值不能改变";
    // A BF pick whose text was changed is refused like an edited ES pick.
    QTest::newRow("template edited") << BF << "等于" << picked("饮料", "*", "饮") << "选择出来的值不能改变";
    QTest::newRow("typed pop-up value") << DSF << "等于" << text("") << "必须有一个查找的值";
    // An @ template needs no relation, so the check passes with none.
    QTest::newRow("at-sign needs no relation") << BF << "" << picked("库存上限", " A > B @") << "";
}

void TestFindCondition::check() {
    QFETCH(TFieldsData, f);
    QFETCH(QString, relation);
    QFETCH(TFindValue, value);
    QFETCH(QString, warning);
    QCOMPARE(FindCheck(&f, relation, value), warning);
    // A missing field is reported before any other fault in the same input.
    QCOMPARE(FindCheck(nullptr, relation, value), QStringLiteral("必须有一个查找字段"));
}

void TestFindCondition::offeredFields() {
    auto noCaption = field("A", "C", "T");
    noCaption.DisplayLabel.clear();
    // A field is offered only if it has both a label and a find kind.
    QVERIFY(!FindOffered(noCaption));
    QVERIFY(!FindOffered(field("A", "C", "")));
    QVERIFY(FindOffered(field("A", "C", "T")));
    // For year-month fields, Extra supplies the caption.
    QCOMPARE(FindFieldCaption(field("A", "D", "Y", "", "建档年月")), QStringLiteral("建档年月"));
    QCOMPARE(FindListValues(field("A", "C", "B", "", "已审核;未审核")), (QStringList{"已审核", "未审核"}));
    QCOMPARE(FindDisplayLine(field("A", "D", "Y", "", "建档年月"), "等于", yearMonth("2000", "08")),
             QStringLiteral(" 建档年月 等于 2000年08月"));
    // An @ template displays as 等于 even when 相似 was chosen.
    QCOMPARE(FindDisplayLine(field("A", "C", "BF"), "相似", picked("库存下限", "X @")),
             QStringLiteral(" 字段 等于 库存下限"));
}

void TestFindCondition::list() {
    TFindConditionList l;
    QCOMPARE(l.add("A = 1", " a 等于 1", TFindLogic::None), QString());
    // After the first line, each line needs an and or an or.
    QCOMPARE(l.add("B = 2", " b 等于 2", TFindLogic::None), QStringLiteral("必须有一个查找逻辑"));
    QCOMPARE(l.add("B = 2", " b 等于 2", TFindLogic::And), QString());
    QCOMPARE(l.add("C = 3", " c 等于 3", TFindLogic::Or), QString());
    // The first line has no logic word, and later lines start with " and " or " or ".
    QCOMPARE(l.lines(), (QStringList{"A = 1", " and B = 2", " or C = 3"}));
    QCOMPARE(l.displayLines(), (QStringList{" a 等于 1", " 并且  b 等于 2", " 或着  c 等于 3"}));
    // joined wraps the whole list in one pair of parentheses.
    QCOMPARE(l.joined(), QStringLiteral("(A = 1 and B = 2 or C = 3)"));

    l.remove(0);  // the new first line loses its logic word
    QCOMPARE(l.lines(), (QStringList{"B = 2", " or C = 3"}));
    QCOMPARE(l.displayLines(), (QStringList{" b 等于 2", " 或着  c 等于 3"}));
    QCOMPARE(l.joined(), QStringLiteral("(B = 2 or C = 3)"));
    l.remove(1);
    // An index past the end is ignored.
    l.remove(5);  // out of range: nothing
    QCOMPARE(l.finished(), QStringList{"B = 2"});
    l.clear();
    QVERIFY(l.isEmpty());
}

// The texts as the engine runs them, over rows that tell the cases apart.
void TestFindCondition::againstRows_data() {
    QTest::addColumn<TFieldsData>("f");
    QTest::addColumn<QString>("relation");
    QTest::addColumn<TFindValue>("value");
    QTest::addColumn<QString>("names");
    // Prefix F matches the table alias F in the query.
    const auto day = field("DAY", "D", "Y", "F", "年月");
    // nov (200011), dec (200012) and O'Brien (199901) are at or below 200012. feb (200102) is not.
    QTest::newRow("up to December") << day << "小于等于" << yearMonth("2000", "12") << "dec,nov,O'Brien";
    QTest::newRow("from February") << day << "大于等于" << yearMonth("2001", "02") << "feb";
    QTest::newRow("December only") << day << "等于" << yearMonth("2000", "12") << "dec";
    // 20001231 and above matches dec (20001231) and feb (20010201).
    QTest::newRow("date number") << field("DAY", "D", "D") << "大于等于" << date("2000-12-31") << "dec,feb";
    QTest::newRow("date like") << field("DAY", "D", "D") << "相似" << date("2001-02-01") << "feb";
    QTest::newRow("quote equal") << field("NAME", "C", "T") << "等于" << text("O'Brien") << "O'Brien";
    QTest::newRow("quote like") << field("NAME", "C", "T", "F") << "相似" << text("'B") << "O'Brien";
    QTest::newRow("number") << field("AMOUNT", "N", "T") << "大于等于" << text("2.5") << "dec,feb";
    // The quoted text form runs without error and matches no amount.
    QTest::newRow("number text quoted") << field("AMOUNT", "N", "T") << "等于" << text("x'") << "";
    QTest::newRow("inf runs and finds nothing") << field("AMOUNT", "N", "T") << "等于" << text("inf") << "";
}

void TestFindCondition::againstRows() {
    QFETCH(TFieldsData, f);
    QFETCH(QString, relation);
    QFETCH(TFindValue, value);
    QFETCH(QString, names);
    kvtest::TestDatabase db;
    const QString database = QStringLiteral("RORareDidoZuvi");
    QVERIFY(ExecSql(database, "CREATE TABLE FIND_ROWS (NAME TEXT, AMOUNT REAL, DAY TEXT)"));
    QVERIFY(ExecSql(database, "INSERT INTO FIND_ROWS VALUES ('nov', 1, '2000-11-30'), ('dec', 2.5, '2000-12-31'), "
                              "('feb', 3, '2001-02-01'), ('O''Brien', 0, '1999-01-01')"));
    QCOMPARE(FindCheck(&f, relation, value), QString());
    // The ORDER BY has no effect on the comparison, since both lists are sorted below.
    const auto q = OpenSqlQuery(database, "SELECT NAME FROM FIND_ROWS F WHERE " + FindConditionText(f, relation, value) +
                                              " ORDER BY AMOUNT DESC");
    QStringList found;
    for (q->first(); !q->eof(); q->next()) found << q->fieldByName("NAME").asString();
    std::sort(found.begin(), found.end());
    // SkipEmptyParts makes an empty names cell mean no rows expected.
    QStringList want = names.split(',', Qt::SkipEmptyParts);
    std::sort(want.begin(), want.end());
    QCOMPARE(found, want);
}

// No widgets are built here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestFindCondition)
#include "tst_findcondition.moc"
