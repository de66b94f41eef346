// The find dialogs driven by keys as a user works them: conditions for text, number,
// date and year-month fields joined with 并且 / 或者, run against real rows; the refusals
// of "增加" and "确定[F3]"; removing a line; "全部数据"; pop-up values; the simple dialog.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/CalendarFormUnit.h"
#include "controls/FindFormDialog.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/SqlFunctions.h"

#include <QCalendarWidget>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name every helper here hands to ExecSql and OpenSqlQuery; the FIND_GOODS rows are
// created in it and each built statement is run against it through names().
const QString kDb = QStringLiteral("RORareDidoZuvi");
// FindStatement is expected to return kHead, the joined conditions and kTail, for example kHead +
// "(NAME Like '%米%')" + kTail, so the tests compare whole statements against these two pieces.
const QString kHead = QStringLiteral("SELECT NAME FROM FIND_GOODS WHERE ");
const QString kTail = QStringLiteral(" ORDER BY NAME");

// Field values are the Down presses from the top of the field box, in goodsFields order; NOTE has
// no find type and is not offered, so Employee (5) is the last and the box holds six items.
// Relation values are the same for the relation box.
enum Field { Name, Price, Day, YearMonth, Unit, Employee };
enum Relation { Like, Equal, NotEqual, AtMost, AtLeast };

// Two entries share DAY: FindKind "D" compares a whole date, "Y" a year and month and shows its
// Extra label 建档年月 on the condition line. UNIT ("S") gets its value from a list filled by
// SelectSQL, EMP_ID ("ES") from the pop-up picker.
std::vector<TFieldsData> goodsFields() {
    return {
        {.FieldName = "NAME", .DisplayLabel = "商品名称", .Kind = "C", .FindKind = "T"},
        {.FieldName = "PRICE", .DisplayLabel = "商品售价", .Kind = "N", .FindKind = "T"},
        {.FieldName = "DAY", .DisplayLabel = "建档日期", .Kind = "D", .FindKind = "D"},
        {.FieldName = "DAY", .DisplayLabel = "建档日期", .Extra = "建档年月", .Kind = "D", .FindKind = "Y"},
        {.FieldName = "UNIT", .DisplayLabel = "单位", .Kind = "C", .FindKind = "S"},
        {.FieldName = "EMP_ID", .DisplayLabel = "经办人员", .Kind = "C", .FindKind = "ES"},
        {.FieldName = "NOTE", .DisplayLabel = "备注"},  // no find type: not offered
    };
}

// Four rows chosen so each condition splits them: three names contain 米, prices 1/2.5/3/5, dates
// across 1999 to 2001, units 斤/袋/盒, and a name with a doubled quote in SQL so it is stored as
// O'Brien茶.
void createGoods() {
    QVERIFY(ExecSql(kDb, "CREATE TABLE FIND_GOODS (NAME TEXT, PRICE REAL, DAY TEXT, UNIT TEXT, EMP_ID TEXT)"));
    QVERIFY(ExecSql(kDb, "INSERT INTO FIND_GOODS VALUES ('小米', 1, '2000-11-30', '斤', 'E002'), "
                         "('大米', 2.5, '2000-12-31', '袋', 'E001'), ('米粉', 3, '2001-02-01', '袋', 'E001'), "
                         "('O''Brien茶', 5, '1999-01-01', '盒', 'E003')"));
}

// Returns the NAME column of every row the statement selects, sorted so expected lists can be
// written in any order.
QStringList names(const QString& sql) {
    const auto q = OpenSqlQuery(kDb, sql);
    QStringList out;
    for (q->first(); !q->eof(); q->next()) out << q->fieldByName("NAME").asString();
    out.sort();
    return out;
}

QStringList sorted(QStringList l) {
    l.sort();
    return l;
}

// Keys go to whatever widget has focus, so each step relies on the dialog having moved focus where
// the next key is meant to land.
void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }
void enter() { key(Qt::Key_Return); }

// A choice in a list box by keys: Home, then Down to the item, then Enter.
void choose(QWidget* box, int index) {
    // QVERIFY in this helper only returns from choose; the failure is still recorded and the test
    // reports it.
    QVERIFY(box->hasFocus());
    // Home first, so the number of Down presses is the item's index whatever the box showed
    // before.
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < index; ++i) QTest::keyClick(box, Qt::Key_Down);
    enter();
}

// Field, relation and value by keys: the first condition's Enter adds it; a later one
// goes on to the logic word, then "增加", by Enter. The value step types into whatever
// box the field shows and leaves with its own Enter.
void addByKeys(TFindForm& f, int field, int relation, const std::function<void()>& value, bool orLogic = false) {
    // The count before decides the path: a first condition has no logic word, while later ones
    // stop on the 并且 / 或者 buttons before they are added.
    const int before = f.lines()->count();
    f.fieldBox()->setFocus();
    choose(f.fieldBox(), field);
    choose(f.relationBox(), relation);
    value();
    if (before == 0) {
        // Example: with an empty list, Enter from the value step already added the line and focus
        // is back on the field box.
        QCOMPARE(f.lines()->count(), 1);
        QCOMPARE(QApplication::focusWidget(), f.fieldBox());  // ready for the next one
        return;
    }
    // For a later condition, Enter in the value box only moves on to the logic radio buttons;
    // nothing is added yet.
    QVERIFY(qobject_cast<QRadioButton*>(QApplication::focusWidget()));
    if (orLogic) key(Qt::Key_Right);  // arrows move between the two words
    enter();                          // takes the word, goes to "增加"
    QCOMPARE(QApplication::focusWidget(), f.addButton());
    enter();
}

// Builds a value step for a plain edit box: type into the focused box, then Enter, which adds a
// first condition or goes on to the logic word.
std::function<void()> typed(const QString& text) {
    return [text] {
        kvtest::TypeText(QApplication::focusWidget(), text);
        enter();
    };
}

// Runs the modal windows of a test: the find window gets `find`, the calendar `calendar`.
struct Script {
    std::function<void(TFindForm&)> find;
    std::function<void(TCalendarForm&)> calendar;
    ScopedModalScript runner{[this](QDialog& d) {
        // Waits until the window is active so the key clicks sent to the focus widget reach it and
        // not another window.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        // qobject_cast selects the script by window type; a type without a script set is left
        // alone.
        if (auto* f = qobject_cast<TFindForm*>(&d); f && find) find(*f);
        if (auto* c = qobject_cast<TCalendarForm*>(&d); c && calendar) calendar(*c);
    }};
};

}  // namespace

class TestFindDialog : public QObject {
    Q_OBJECT
private slots:
    void keysBuildConditions_data();
    void keysBuildConditions();
    void confirmWithoutConditionsStaysOpen();
    void removingTheFirstOfThree();
    void popupValues_data();
    void popupValues();
    void allRows();
    void decemberNeverMatchesFebruary_data();
    void decemberNeverMatchesFebruary();
    void windowIsKeptAndConditionsStay();
    void simpleDialog();
    void valueByKeysAlone();
};

// Traces over the four rows, with SQL's and binding tighter than or: "and, and" up to 2000-12-31
// leaves only 大米 (米粉 is dated 2001); "and, or" up to 1999-12-31 gives 大米 and 米粉 by name and price
// plus O'Brien茶 by date; "or, or" matches every row, 小米 by name alone.
void TestFindDialog::keysBuildConditions_data() {
    QTest::addColumn<bool>("secondOr");
    QTest::addColumn<bool>("thirdOr");
    QTest::addColumn<bool>("calendar");  // the date from the calendar instead of typed
    QTest::addColumn<QString>("date");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("and, and") << false << false << false << "2000-12-31" << QStringList{"大米"};
    QTest::newRow("and, and, calendar") << false << false << true << "2000-12-31" << QStringList{"大米"};
    QTest::newRow("and, or") << false << true << false << "1999-12-31" << QStringList{"O'Brien茶", "大米", "米粉"};
    QTest::newRow("or, or") << true << true << true << "1999-01-01"
                            << QStringList{"O'Brien茶", "大米", "小米", "米粉"};
}

void TestFindDialog::keysBuildConditions() {
    QFETCH(bool, secondOr);
    QFETCH(bool, thirdOr);
    QFETCH(bool, calendar);
    QFETCH(QString, date);
    QFETCH(QStringList, found);
    TestDatabase db;
    RecordMessages rec;
    createGoods();

    TFindFormDialog dialog;
    dialog.Caption = QStringLiteral("商品资料");
    dialog.setFields(goodsFields());
    QStringList shown;
    Script script;
    script.find = [&](TFindForm& f) {
        QCOMPARE(f.windowTitle(), QStringLiteral("商品资料查找窗口"));
        QVERIFY(f.fieldBox()->hasFocus());
        addByKeys(f, Name, Like, typed(QStringLiteral("米")));
        addByKeys(f, Price, AtLeast, typed(QStringLiteral("2.5")), secondOr);
        // Enter in an empty date box opens the calendar; a typed date just moves on.
        addByKeys(f, Day, AtMost, calendar ? std::function<void()>(enter) : typed(date), thirdOr);
        // The line texts are read before F3, while the window is still open.
        for (int i = 0; i < f.lines()->count(); ++i) shown << f.lines()->item(i)->text();
        key(Qt::Key_F3);
    };
    script.calendar = [&](TCalendarForm& c) {
        QCOMPARE(c.windowTitle(), QStringLiteral("日期选择窗口"));
        // The date is set in code and only Enter is pressed, so the row checks that Enter on a day
        // accepts it and moves on.
        c.setDate(QDate::fromString(date, Qt::ISODate));
        QTest::keyClick(c.calendar()->findChild<QTableView*>(), Qt::Key_Return);  // Enter on a day chooses
    };

    const std::optional<QString> sql = FindStatement(dialog, kHead, kTail);
    // A successful search leaves no message behind.
    QCOMPARE(rec->texts(), QStringList());
    QVERIFY(sql);
    // Example: 2000-12-31 becomes 20001231, the same number the SQL expression builds from year,
    // month and day.
    const QString dayNumber = QDate::fromString(date, Qt::ISODate).toString(QStringLiteral("yyyyMMdd"));
    QCOMPARE(*sql, kHead + "(NAME Like '%米%'" + (secondOr ? " or " : " and ") + "PRICE >= 2.5" +
                       (thirdOr ? " or " : " and ") +
                       "(10000 * EXTRACT(YEAR FROM DAY) + 100 * EXTRACT(MONTH FROM DAY)) + EXTRACT(DAY FROM DAY) <= " +
                       dayNumber + ")" + kTail);
    // Each line starts with a space; later lines begin with their logic word, and the date is
    // shown in ISO form as typed or chosen.
    QCOMPARE(shown, (QStringList{" 商品名称 相似 米", (secondOr ? " 或着 " : " 并且 ") + QString(" 商品售价 大于等于 2.5"),
                                 (thirdOr ? " 或着 " : " 并且 ") + QString(" 建档日期 小于等于 ") + date}));
    QCOMPARE(names(*sql), sorted(found));
}

void TestFindDialog::confirmWithoutConditionsStaysOpen() {
    TestDatabase db;
    RecordMessages rec;
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    Script script;
    script.find = [&](TFindForm& f) {
        // OK is disabled while the list is empty, yet F3 still reaches the window and gets the
        // explanation below.
        QVERIFY(!f.okButton()->isEnabled());  // the button follows the list; the key explains
        key(Qt::Key_F3);
        // It says how to give one, and how to have everything instead.
        QCOMPARE(rec->texts(), QStringList{"没有查找表达式：请选择查找字段和查找关系，输入查找值后按“增加[F5]”；"
                                           "要列出全部数据请按“全部数据[F10]”"});
        QVERIFY(f.isVisible());
        // F12 closes the window without a result.
        key(Qt::Key_F12);
        QVERIFY(!f.isVisible());
    };
    // A closed window gives no statement; runs() of 1 shows the window opened once and was not
    // opened again after the refusal.
    QVERIFY(!FindStatement(dialog, kHead, kTail));
    QCOMPARE(script.runner.runs(), 1);
}

void TestFindDialog::removingTheFirstOfThree() {
    TestDatabase db;
    RecordMessages rec;
    createGoods();
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    // The list of the UNIT field is filled from this query; sorted, it reads 斤, 盒, 袋, so index 0
    // is 斤.
    dialog.SelectSQL = [](const TFieldsData&) { return QStringLiteral("SELECT DISTINCT UNIT FROM FIND_GOODS ORDER BY UNIT"); };
    Script script;
    script.find = [&](TFindForm& f) {
        addByKeys(f, Name, Equal, typed(QStringLiteral("小米")));
        addByKeys(f, Unit, Equal, [] { choose(QApplication::focusWidget(), 0); }, true);  // 斤, 盒, 袋
        addByKeys(f, Price, AtLeast, typed(QStringLiteral("3")), true);
        // Remove stays disabled until a line is selected.
        QVERIFY(!f.removeButton()->isEnabled());
        QTest::mouseClick(f.lines()->viewport(), Qt::LeftButton, {},
                          f.lines()->visualItemRect(f.lines()->item(0)).center());
        QVERIFY(f.removeButton()->isEnabled());
        QTest::mouseClick(f.removeButton(), Qt::LeftButton);
        // After the first line goes, the old second line leads and loses its 或者 prefix.
        QCOMPARE(f.lines()->count(), 2);
        QCOMPARE(f.lines()->item(0)->text(), QStringLiteral(" 单位 等于 斤"));
        key(Qt::Key_F3);
    };
    const std::optional<QString> sql = FindStatement(dialog, kHead, kTail);
    QVERIFY(sql);
    // The or between the remaining two is kept: 小米 by unit, 米粉 and O'Brien茶 by price of at least
    // 3.
    QCOMPARE(*sql, kHead + "(UNIT = '斤' or PRICE >= 3)" + kTail);
    QCOMPARE(names(*sql), (QStringList{"O'Brien茶", "小米", "米粉"}));
    QCOMPARE(rec->texts(), QStringList());
}

// Rows: a picked value kept as is, a picked value edited afterwards, and text typed with nothing
// picked; the last two must each be refused with their message.
void TestFindDialog::popupValues_data() {
    QTest::addColumn<bool>("pick");
    QTest::addColumn<QString>("typedAfter");
    QTest::addColumn<QString>("warning");
    QTest::newRow("picked") << true << "" << "";
    QTest::newRow("picked, then edited") << true << "丰" << "选择出来的值不能改变";
    QTest::newRow("typed, nothing picked") << false << "张三" << "必须从弹出的窗口里选择一个值";
}

void TestFindDialog::popupValues() {
    QFETCH(bool, pick);
    QFETCH(QString, typedAfter);
    QFETCH(QString, warning);
    TestDatabase db;
    RecordMessages rec;
    createGoods();
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    QStringList asked;
    // The picker records the field and the text it was asked with and always offers display text
    // 张三 with key E001.
    dialog.PopupWindow = [&](const TFieldsData& field, const QString& text) -> std::optional<TFindPick> {
        asked << field.FieldName + ":" + text;
        return TFindPick{QStringLiteral("张三"), QStringLiteral("E001")};
    };
    Script script;
    script.find = [&](TFindForm& f) {
        f.fieldBox()->setFocus();
        choose(f.fieldBox(), Employee);
        choose(f.relationBox(), Equal);
        // For an "ES" field the relation's Enter puts focus in the pop-up edit instead of a plain
        // value box.
        QCOMPARE(QApplication::focusWidget(), f.popupEdit());
        if (pick) {
            enter();  // Enter in an empty pop-up box asks the window's picker
            QCOMPARE(f.popupEdit()->text(), QStringLiteral("张三"));
            f.popupEdit()->setFocus();
        }
        // End first, so typed text is appended to a picked value instead of replacing it.
        QTest::keyClick(f.popupEdit(), Qt::Key_End);
        kvtest::TypeText(f.popupEdit(), typedAfter);
        QTest::mouseClick(f.addButton(), Qt::LeftButton);
        QCOMPARE(rec->texts(), warning.isEmpty() ? QStringList() : QStringList{warning});
        // A refused value adds no line; the window then gets F12 so no statement is returned.
        QCOMPARE(f.lines()->count(), warning.isEmpty() ? 1 : 0);
        key(warning.isEmpty() ? Qt::Key_F3 : Qt::Key_F12);
    };
    const std::optional<QString> sql = FindStatement(dialog, kHead, kTail);
    // The picker is asked only when Enter is pressed in the empty box, and with that empty text,
    // hence "EMP_ID:".
    QCOMPARE(asked, pick ? QStringList{"EMP_ID:"} : QStringList());
    QCOMPARE(bool(sql), warning.isEmpty());
    // The rows are those with EMP_ID E001, so the statement uses the picked key, not the shown
    // name 张三.
    if (sql) QCOMPARE(names(*sql), (QStringList{"大米", "米粉"}));
}

void TestFindDialog::allRows() {
    TestDatabase db;
    RecordMessages rec;
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    Script script;
    // Without AllRowsSql the 全部数据 button is hidden; F12 makes execute() return false.
    script.find = [&](TFindForm& f) { QVERIFY(f.allButton()->isHidden()); key(Qt::Key_F12); };
    QVERIFY(!dialog.execute());

    dialog.AllRowsSql = QStringLiteral("SELECT NAME FROM FIND_GOODS  ORDER BY NAME");
    script.find = [&](TFindForm& f) {
        QVERIFY(f.allButton()->isVisible());
        addByKeys(f, Name, Like, typed(QStringLiteral("米")));
        // 全部数据 wins over a condition already in the list: the result is AllRowsSql exactly as
        // given, and conditions() is empty.
        QTest::mouseClick(f.allButton(), Qt::LeftButton);
    };
    QCOMPARE(FindStatement(dialog, kHead, kTail), std::optional<QString>(dialog.AllRowsSql));
    QVERIFY(dialog.allRows());
    QCOMPARE(dialog.conditions(), QStringList());

    // The flag belongs to one run: the next OK with a condition clears it.
    script.find = [&](TFindForm& f) {
        addByKeys(f, Name, Like, typed(QStringLiteral("米")));
        key(Qt::Key_F3);
    };
    QVERIFY(dialog.execute());
    QVERIFY(!dialog.allRows());
    QCOMPARE(dialog.conditions(), QStringList{"NAME Like '%米%'"});
}

// Year-month traces: up to 2000-12 includes 2000-12-31, so the comparison is on year and month and
// not on a day count; only 大米 falls in December 2000; not-equal keeps the other three; from
// 2001-02 keeps 米粉.
void TestFindDialog::decemberNeverMatchesFebruary_data() {
    QTest::addColumn<int>("relation");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("month");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("up to December") << int(AtMost) << "2000" << "12" << QStringList{"O'Brien茶", "大米", "小米"};
    QTest::newRow("December") << int(Equal) << "2000" << "12" << QStringList{"大米"};
    QTest::newRow("not December") << int(NotEqual) << "2000" << "12" << QStringList{"O'Brien茶", "小米", "米粉"};
    QTest::newRow("from February") << int(AtLeast) << "2001" << "02" << QStringList{"米粉"};
}

void TestFindDialog::decemberNeverMatchesFebruary() {
    QFETCH(int, relation);
    QFETCH(QString, year);
    QFETCH(QString, month);
    QFETCH(QStringList, found);
    TestDatabase db;
    RecordMessages rec;
    createGoods();
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    Script script;
    script.find = [&](TFindForm& f) {
        // A "Y" field shows a year box and a month box; Enter in the year moves to the month, and
        // Enter in the month ends the value step.
        addByKeys(f, YearMonth, relation, [&] {
            QCOMPARE(QApplication::focusWidget(), f.yearEdit());
            kvtest::TypeText(f.yearEdit(), year);
            enter();
            QCOMPARE(QApplication::focusWidget(), f.monthEdit());
            kvtest::TypeText(f.monthEdit(), month);
            enter();
        });
        // The relation label is read from the relation box, so the expected line follows its item
        // texts; the month is shown as typed, "02" with its zero.
        QCOMPARE(f.lines()->item(0)->text(), " 建档年月 " + f.relationBox()->itemText(relation) + " " + year + "年" +
                                                 month + "月");
        key(Qt::Key_F3);
    };
    const std::optional<QString> sql = FindStatement(dialog, kHead, kTail);
    QVERIFY(sql);
    QCOMPARE(names(*sql), sorted(found));
    QCOMPARE(rec->texts(), QStringList());
}

void TestFindDialog::windowIsKeptAndConditionsStay() {
    TestDatabase db;
    RecordMessages rec;
    TFindFormDialog dialog;
    dialog.setFields(goodsFields());
    // Field and relation set before the run are preselected, which is why focus starts in the
    // value box.
    dialog.FieldIndex = Price;
    dialog.ConnectionIndex = AtMost;
    TFindForm* window = dialog.form();
    Script script;
    script.find = [&](TFindForm& f) {
        // The window form() returned before execute() is the one each run shows.
        QCOMPARE(&f, window);
        // Field and relation preselected: typing starts in the value box, with the
        // number filter of a number field.
        QCOMPARE(QApplication::focusWidget(), f.valueEdit());
        kvtest::TypeText(f.valueEdit(), QStringLiteral("1x2"));
        // A number field's value box drops the letter: "1x2" becomes "12".
        QCOMPARE(f.valueEdit()->text(), QStringLiteral("12"));
        enter();
        enter();
        enter();
        key(Qt::Key_F3);
    };
    QVERIFY(dialog.execute());
    QCOMPARE(dialog.conditions(), QStringList{"PRICE <= 12"});

    script.find = [&](TFindForm& f) {
        // A second run opens on the same list, and F3 alone returns the same condition.
        QCOMPARE(f.lines()->count(), 1);  // the previous conditions stay
        key(Qt::Key_F3);
    };
    QVERIFY(dialog.execute());
    QCOMPARE(dialog.conditions(), QStringList{"PRICE <= 12"});

    // setFields empties the conditions but keeps the same window, now holding the six offered
    // fields.
    dialog.setFields(goodsFields());  // new fields clear the dialog
    QCOMPARE(dialog.conditions(), QStringList());
    QCOMPARE(dialog.form(), window);
    QCOMPARE(window->fieldBox()->count(), 6);
}

void TestFindDialog::simpleDialog() {
    TestDatabase db;
    RecordMessages rec;
    createGoods();
    // The simple dialog builds one condition with no list, logic words or 增加.
    TFindSimpleFormDialog dialog;
    dialog.Caption = QStringLiteral("用户资料");
    dialog.setFields(goodsFields());
    QStringList selectFor;
    dialog.SelectSQL = [&](const TFieldsData& f) {
        selectFor << f.FieldName;
        return QStringLiteral("SELECT DISTINCT UNIT FROM FIND_GOODS ORDER BY UNIT");
    };
    Script script;
    script.find = [&](TFindForm& f) {
        QVERIFY(!f.lines()->isVisible());
        QVERIFY(!f.andButton()->isVisible());
        QVERIFY(!f.addButton()->isVisible());
        f.fieldBox()->setFocus();
        choose(f.fieldBox(), Unit);
        choose(f.relationBox(), Equal);
        // For an "S" field the relation's Enter moves focus into the value list.
        QCOMPARE(QApplication::focusWidget(), f.valueList());
        key(Qt::Key_F3);  // no value yet
        // F3 with no value chosen gives this message and leaves the window open.
        QCOMPARE(rec->texts(), QStringList{"必须有一个查找的值"});
        QVERIFY(f.isVisible());
        choose(f.valueList(), 2);  // 斤, 盒, 袋
        key(Qt::Key_F3);
    };
    const std::optional<QString> sql = FindStatement(dialog, kHead, kTail);
    // SelectSQL was asked once, for the only list field chosen.
    QCOMPARE(selectFor, QStringList{"UNIT"});
    QVERIFY(sql);
    // A single condition comes without the parentheses of the full dialog's statement.
    QCOMPARE(*sql, kHead + "UNIT = '袋'" + kTail);
    QCOMPARE(names(*sql), (QStringList{"大米", "米粉"}));
}

// The keys alone: Enter in 查找值 adds the condition; F3 finds what was typed without
// "增加"; F5 is "增加" and F10 (the window's find key again) "全部数据".
void TestFindDialog::valueByKeysAlone() {
    TestDatabase db;
    RecordMessages rec;
    createGoods();
    TFindFormDialog dialog;
    dialog.AllRowsSql = QStringLiteral("SELECT NAME FROM FIND_GOODS  ORDER BY NAME");
    dialog.setFields(goodsFields());
    Script script;
    const auto nameLike = [](TFindForm& f, const QString& text) {
        f.fieldBox()->setFocus();
        choose(f.fieldBox(), Name);
        choose(f.relationBox(), Like);
        kvtest::TypeText(QApplication::focusWidget(), text);
    };
    int lines = -1;
    script.find = [&](TFindForm& f) {
        nameLike(f, QStringLiteral("米"));
        // Enter in the value box is the first condition's Enter and adds the line, so lines is 1
        // before F3.
        enter();
        lines = f.lines()->count();
        key(Qt::Key_F3);
    };
    QCOMPARE(FindStatement(dialog, kHead, kTail), std::optional<QString>(kHead + "(NAME Like '%米%')" + kTail));
    QCOMPARE(lines, 1);
    // A dialog without conditions yet (they stay from one run to the next).
    TFindFormDialog fresh;
    fresh.setFields(goodsFields());
    script.find = [&](TFindForm& f) {
        nameLike(f, QStringLiteral("粉"));
        key(Qt::Key_F3);
    };
    // F3 with a typed but never added value still finds by it.
    QCOMPARE(FindStatement(fresh, kHead, kTail), std::optional<QString>(kHead + "(NAME Like '%粉%')" + kTail));
    TFindFormDialog third;
    third.AllRowsSql = dialog.AllRowsSql;
    third.setFields(goodsFields());
    script.find = [&](TFindForm& f) {
        nameLike(f, QStringLiteral("茶"));
        // F5 adds the typed condition; F10 then takes all rows, so the statement is AllRowsSql
        // although a line exists.
        key(Qt::Key_F5);
        lines = f.lines()->count();
        key(Qt::Key_F10);
    };
    QCOMPARE(FindStatement(third, kHead, kTail), std::optional<QString>(third.AllRowsSql));
    QCOMPARE(lines, 1);
    // None of the three runs left a message.
    QCOMPARE(rec->texts(), QStringList());
}

// QTEST_MAIN provides main() with the test application these widgets need.
QTEST_MAIN(TestFindDialog)
#include "tst_finddialog.moc"
