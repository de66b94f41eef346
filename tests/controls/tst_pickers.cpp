// The look-up pickers on real tables through the one generic path: the statement
// they run (quotes and % in the search text), the window's titles, what a pick, a
// close and an empty result give back; and the grid footer read by the common functions.
#include "TestDatabase.h"
#include "controls/GridFunctions.h"
#include "controls/GridViewHooks.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Drives PickFromTable over each PickerKind on a TestDatabase filled by fixed INSERT statements,
// and checks the picker window and the grid and query helpers it relies on. A ScopedModalScript
// acts as the user: when the modal TSelectDataForm opens, the script records its caption, column
// titles and last-column values, then sends keys or a double-click to its grid. The call returns 0
// for a pick and 1 for a close or no match, and rewrites the text and marker passed to it. When
// nothing matches, no window opens and RecordMessages catches one warning.
const QString DB = QString::fromUtf8(kDatabaseName);

// Runs each statement on DB in order; a failing statement is reported with its own text as the
// failure message.
void exec(const QStringList& statements) {
    for (const QString& s : statements) QVERIFY2(ExecSql(DB, s), qPrintable(s));
}

// Reads column c of every record as text, in the query's own row order; an empty query gives an
// empty list.
QStringList column(TQuery& q, int c) {
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) out << q.valueAt(r, c).toString();
    return out;
}
}  // namespace

class TestPickers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row gives the picker, the rows to insert and the search text, then what should come
    // back: the code, the text and marker after the call, and the single warning, if any. An empty
    // titles list means no window is expected, so keys is empty in those rows.
    void pick_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("rows");     // statements run first
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("keys");         // "F3", "Down F3", "Return", "double", "F12"
        QTest::addColumn<QStringList>("titles");   // the window's column titles
        QTest::addColumn<QStringList>("listed");   // names offered
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("marker");
        QTest::addColumn<QString>("warning");

        const QStringList users{"INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U1','张三')",
                                "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U2','李四')",
                                "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME) VALUES('U3','张小三')"};
        // Searching 张 lists the two names containing it and leaves 李四 out; F3 takes the current
        // row, which is the first.
        QTest::newRow("user name: first match, marker G")
            << int(PickerKind::UserName) << users << "张" << "F3" << QStringList{"用户姓名"}
            << QStringList{"张三", "张小三"} << 0 << "张三" << "G" << "";
        // Down moves from 张三 to 张小三 before Return, so the pick follows the current row, not the
        // first one.
        QTest::newRow("user name: Enter chooses the row moved to")
            << int(PickerKind::UserName) << users << "三" << "Down Return" << QStringList{"用户姓名"}
            << QStringList{"张三", "张小三"} << 0 << "张小三" << "G" << "";

        // The name holds a quote, doubled in the INSERT; the search O'B must still reach the
        // statement intact and match it.
        const QStringList goods{
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME) VALUES('0001','T','O''Brien 饼干')",
            "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME) VALUES('0002','T','可乐')"};
        QTest::newRow("goods: a quote in the search text, the code as marker")
            << int(PickerKind::GoodsByName) << goods << "O'B" << "double" << QStringList{"商品编码", "商品名称"}
            << QStringList{"O'Brien 饼干"} << 0 << "O'Brien 饼干" << "0001" << "";

        const QStringList providers{
            "INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME) VALUES('P2','A2','乙公司')",
            "INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME) VALUES('P1','A1','甲公司')"};
        // An empty search lists both providers in the query's order, so Down lands on 甲公司 and F3
        // gives its code P1.
        QTest::newRow("provider: empty text lists all, the code as marker")
            << int(PickerKind::Provider) << providers << "" << "Down F3" << QStringList{"厂商编号", "厂商名称"}
            << QStringList{"乙公司", "甲公司"} << 0 << "甲公司" << "P1" << "";
        // F12 closes the window: code 1, the text keeps the search and the marker keeps its start
        // value.
        QTest::newRow("provider: closed") << int(PickerKind::Provider) << providers << "公司" << "F12"
                                          << QStringList{"厂商编号", "厂商名称"} << QStringList{"乙公司", "甲公司"} << 1
                                          << "公司" << "before" << "";

        // These names tell wildcards from literal characters: as wildcards, 50% would also match
        // 500元券, and 5_ would match all three.
        const QStringList gifts{"INSERT INTO KV_GIFT_NAME_TABLE(GIFT_NAME) VALUES('50%折扣券')",
                                "INSERT INTO KV_GIFT_NAME_TABLE(GIFT_NAME) VALUES('500元券')",
                                "INSERT INTO KV_GIFT_NAME_TABLE(GIFT_NAME) VALUES('5_0券')"};
        QTest::newRow("gift: a typed % is a percent sign, the name as marker")
            << int(PickerKind::GiftName) << gifts << "50%" << "F3" << QStringList{"礼品名称"}
            << QStringList{"50%折扣券"} << 0 << "50%折扣券" << "50%折扣券" << "";
        QTest::newRow("gift: a typed _ is an underscore")
            << int(PickerKind::GiftName) << gifts << "5_" << "F3" << QStringList{"礼品名称"} << QStringList{"5_0券"}
            << 0 << "5_0券" << "5_0券" << "";

        // No row matches 护照, so no window opens, the code is 1, text and marker stay as given, and
        // the kind's own warning is recorded word for word.
        QTest::newRow("card type: not found")
            << int(PickerKind::CardType) << QStringList{"INSERT INTO KV_CLIENT_CARD_TYPE_TABLE(CLIENT_CARD_TYPE) VALUES('身份证')"}
            << "护照" << "" << QStringList{} << QStringList{} << 1 << "护照" << "before"
            << "证件类别数据库中找不到符合查找条件的证件类别资料";
        QTest::newRow("provider kind: not found in an empty table")
            << int(PickerKind::ProviderKind) << QStringList{} << "" << "" << QStringList{} << QStringList{} << 1 << ""
            << "before" << "厂商类别数据库中不能找到符合查找条件的厂商类别";

        const QStringList moneyNames{"INSERT INTO KV_STOCK_MONEY_NAME_TABLE(MONEY_NAME) VALUES('预付款')",
                                     "INSERT INTO KV_STOCK_MONEY_NAME_TABLE(MONEY_NAME) VALUES('货款')"};
        // The text 无关 matches neither name yet both are listed, so this kind ignores the search
        // text; the listed order is not the insert order.
        QTest::newRow("money name: every row whatever the text")
            << int(PickerKind::MoneyName) << moneyNames << "无关" << "F3" << QStringList{"帐款名称"}
            << QStringList{"货款", "预付款"} << 0 << "货款" << "G" << "";
        QTest::newRow("money name: an empty table")
            << int(PickerKind::MoneyName) << QStringList{} << "" << "" << QStringList{} << QStringList{} << 1 << ""
            << "before" << "商品采购收付款的帐款名称数据库中找不到帐款名称资料";

        QTest::newRow("invoice type: marker G")
            << int(PickerKind::InvoiceType) << QStringList{"INSERT INTO KV_INVOICE_TYPE_TABLE(INVOICE_TYPE) VALUES('增值税发票')"}
            << "增值" << "F3" << QStringList{"发票类别"} << QStringList{"增值税发票"} << 0 << "增值税发票" << "G" << "";
        QTest::newRow("pay mode: not found")
            << int(PickerKind::PayMode) << QStringList{} << "现金" << "" << QStringList{} << QStringList{} << 1 << "现金"
            << "before" << "付款方式数据库中找不到符合查找条件的付款方式";
        // Bill types are shown under the same title as money names.
        QTest::newRow("bill type: title 帐款名称")
            << int(PickerKind::BillType) << QStringList{"INSERT INTO KV_STOCK_BILL_TYPE_TABLE(BILL_TYPE) VALUES('采购款')"}
            << "" << "F3" << QStringList{"帐款名称"} << QStringList{"采购款"} << 0 << "采购款" << "G" << "";
        QTest::newRow("employee post: marker G")
            << int(PickerKind::EmployeePost) << QStringList{"INSERT INTO KV_EMPLOYEE_POST_TABLE(EMPLOYEE_POST) VALUES('店长')"}
            << "店" << "F3" << QStringList{"职务"} << QStringList{"店长"} << 0 << "店长" << "G" << "";
        QTest::newRow("provider status: not found")
            << int(PickerKind::ProviderStatus) << QStringList{} << "停" << "" << QStringList{} << QStringList{} << 1 << "停"
            << "before" << "厂商状态数据库找不到符合条件的厂商状态";
    }
    // Inserts the row's data, runs the picker with the script answering its window, then compares
    // the code, the rewritten text and marker, the warnings and what the window showed.
    void pick() {
        QFETCH(int, kind);
        QFETCH(QStringList, rows);
        QFETCH(QString, search);
        QFETCH(QString, keys);
        QFETCH(QStringList, titles);
        QFETCH(QStringList, listed);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(QString, marker);
        QFETCH(QString, warning);
        TestDatabase t;
        exec(rows);
        RecordMessages rec;
        QStringList shownTitles, shownNames;
        QString caption;
        // Caption, titles and names are captured before any key is sent, since a pick or a close
        // ends the window.
        ScopedModalScript script([&](QDialog& d) {
            auto& form = dynamic_cast<TSelectDataForm&>(d);
            caption = form.windowTitle();
            TQuery& q = form.query();
            for (int i = 0; i < q.fieldCount(); ++i)
                shownTitles << form.grid()->model()->headerData(i, Qt::Horizontal).toString();
            // The offered names are in the last column, whatever the kind's column count.
            shownNames = column(q, q.fieldCount() - 1);
            for (const QString& k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // A plain click on the first row's last cell comes before the double-click, which
                // then picks that row.
                if (k == QLatin1String("double")) {
                    QWidget* vp = form.grid()->viewport();
                    const QRect cell = form.grid()->visualRect(form.grid()->model()->index(0, q.fieldCount() - 1));
                    QTest::mouseClick(vp, Qt::LeftButton, {}, cell.center());
                    QTest::mouseDClick(vp, Qt::LeftButton, {}, cell.center());
                } else {
                    // Any word other than F3, F12 or Down is sent as Return.
                    const int key = k == QLatin1String("F3") ? Qt::Key_F3
                                  : k == QLatin1String("F12") ? Qt::Key_F12
                                  : k == QLatin1String("Down") ? Qt::Key_Down
                                                               : Qt::Key_Return;
                    QTest::keyClick(form.grid(), Qt::Key(key));
                }
            }
        });
        // On a close or no match these come back untouched, which the distinct start value before
        // makes visible.
        QString gotText = search;
        QString gotMarker = QStringLiteral("before");
        QCOMPARE(PickFromTable(PickerKind(kind), gotText, gotMarker), code);
        QCOMPARE(gotText, text);
        QCOMPARE(gotMarker, marker);
        QCOMPARE(rec->texts(), warning.isEmpty() ? QStringList{} : QStringList{warning});
        // The window opens once when rows are listed and not at all when nothing matched.
        QCOMPARE(script.runs(), titles.isEmpty() ? 0 : 1);
        if (!titles.isEmpty()) {
            QCOMPARE(caption, QStringLiteral("数据选择窗口"));
            QCOMPARE(shownTitles, titles);
            QCOMPARE(shownNames, listed);
        }
    }

    // The columns are fitted to 102 characters when the window shows.
    void columnsFittedOnShow() {
        TestDatabase t;
        exec({"INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME) VALUES('1','T','茶')"});
        TSelectDataForm form;
        // Opens the goods statement built for an empty search, with two titles, the way the picker
        // does.
        QVERIFY(form.openData(PickerSql(PickerInfoFor(PickerKind::GoodsByName), QString()), {"商品编码", "商品名称"}));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // code 16 and name 50 characters: each grows by 17
        QCOMPARE(form.query().field(0)->displayWidth, 33);
        QCOMPARE(form.query().field(1)->displayWidth, 67);
        // The grid's pixel width follows the field's display width through CharsWidth, so the fit
        // reaches the view as well as the fields.
        QCOMPARE(form.grid()->columnWidth(1), CharsWidth(67));
        // The button captions carry the F3 and F12 keys that pick drives.
        QCOMPARE(form.okButton()->text(), QStringLiteral("确认[F3]"));
        QCOMPARE(form.closeButton()->text(), QStringLiteral("关闭[F12]"));
    }

    // Footers come from each field's Footer in FieldsData: plain text is returned as given, and
    // @Sum on the Kind N field totals the column, 1+2=3 here.
    void gridFooterValue() {
        TestDatabase t;
        exec({"INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('个',1)",
              "INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('箱',2)"});
        TKVQuery q;
        q.setSql(QStringLiteral("SELECT ENDPRODUCT_UNIT,DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE"));
        TFieldsData unit, decimals;
        unit.FieldName = QStringLiteral("ENDPRODUCT_UNIT");
        unit.Footer = QStringLiteral("合计:");
        decimals.FieldName = QStringLiteral("DECIMAL_NUMBER");
        decimals.Footer = QStringLiteral("@Sum");
        decimals.Kind = QStringLiteral("N");
        q.FieldsData = {unit, decimals};
        TKVNDBGrid grid;
        grid.setDataSet(&q);
        GridViewHooks hooks;
        hooks.addGrid(&grid);
        q.view = &hooks;
        q.open();
        QCOMPARE(GridFooterValue(&grid, QStringLiteral("DECIMAL_NUMBER")), QStringLiteral("3"));
        QCOMPARE(GridFooterValue(&grid, QStringLiteral("ENDPRODUCT_UNIT")), QStringLiteral("合计:"));
        // An unknown field name gives an empty string.
        QCOMPARE(GridFooterValue(&grid, QStringLiteral("NO_SUCH_FIELD")), QString());
        // Cleared because hooks is destroyed before q at the end of the scope, so q must not keep
        // a pointer to it.
        q.view = nullptr;

        // Without FieldsData or a view the grid has no footer to read, so even an existing field
        // gives an empty string.
        TKVQuery one;
        one.setSql(QStringLiteral("SELECT DECIMAL_NUMBER FROM KV_ENDPRODUCT_UNIT_TABLE"));
        TKVNDBGrid single;
        single.setDataSet(&one);
        one.open();
        QCOMPARE(GridFooterValue(&single, QStringLiteral("DECIMAL_NUMBER")), QString());
    }

    // OpenSqlQueryFocus returns the opened query for a good statement and lets DatabaseError out
    // for a bad one.
    void openSqlQueryFocusPassesErrorsOn() {
        TestDatabase t;
        QWidget w;
        // The users table is empty in a fresh TestDatabase, so the count is 0.
        QCOMPARE(OpenSqlQueryFocus(DB, QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE"), &w)->field(0)->asInteger(), 0);
        QVERIFY_THROWS_EXCEPTION(DatabaseError, OpenSqlQueryFocus(DB, QStringLiteral("SELECT * FROM NO_SUCH_TABLE"), &w));
    }
};

QTEST_MAIN(TestPickers)
#include "tst_pickers.moc"
