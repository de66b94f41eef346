// The main list grid over a real query: footers, each user's saved column widths,
// and the cursor following the grid both ways.
#include "TestDatabase.h"
#include "controls/DataSetModel.h"
#include "controls/GridViewHooks.h"
#include "controls/KVNDBGridUnit.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"

#include <QHeaderView>
#include <QtTest>
#include <memory>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name every query and insert helper in this file uses.
const QString kDb = QString::fromUtf8(kDatabaseName);
// The table holding saved column widths; saveWidth and savedRows name its columns USE_ID,
// FORM_NAME, DBGRID_NAME, FIELD_NAME and FIELD_WIDTH.
const QString kLayout = QStringLiteral("SYS_POS_QUERY_TABLE");

// A sales list the way a query window declares it.
struct SalesWindow {
    TKVQuery query;
    GridViewHooks hooks;
    TKVNDBGrid grid;

    explicit SalesWindow(const QString& user) {
        query.setTableName(QStringLiteral("KV_POS_SELL_TABLE"));
        query.setSql(QStringLiteral("SELECT SELL_ID,STATUS,SELL_TOTAL_MONEY,RETURN_TOTAL_MONEY FROM KV_POS_SELL_TABLE ORDER BY SELL_ID"));
        query.useTableStatements();
        // Each footer kind appears once: a text caption, a count shown with format "0笔", a sum,
        // and a fixed "元" on a column whose SumField names another field for when its footer
        // becomes a sum.
        query.FieldsData = {
            {.FieldName = "SELL_ID", .DisplayLabel = "单据编号", .Footer = "合计:"},
            {.FieldName = "STATUS", .DisplayLabel = "状态", .Footer = "@Count", .FooterFormat = "0笔"},
            {.FieldName = "SELL_TOTAL_MONEY", .DisplayLabel = "销售金额", .Footer = "@Sum", .Kind = "N"},
            {.FieldName = "RETURN_TOTAL_MONEY", .DisplayLabel = "退货金额", .SumField = "SELL_TOTAL_MONEY",
             .Footer = "元", .Kind = "N"},
        };
        // Object name DBGrid1 and form name PosQueryForm are the values saveWidth writes, so rows
        // made by saveWidth are the ones this grid loads for its user.
        grid.setObjectName(QStringLiteral("DBGrid1"));
        grid.LayoutFormName = QStringLiteral("PosQueryForm");
        grid.LayoutTable = kLayout;
        grid.LayoutUserId = user;
        grid.setDataSet(&query);
        hooks.addGrid(&grid);
        query.view = &hooks;
        grid.resize(600, 300);
    }
    void open() { query.open(); }
    // Widths are written to the layout table here; the tests read savedRows only after close.
    void close() { hooks.saveLayouts(); }
    int column(const char* field) const { return grid.columnOf(QString::fromLatin1(field)); }
};

// money is put into the SQL unquoted, so "NULL" gives a null amount and negative or decimal text
// stays a number.
void addSale(const QString& id, const QString& status, const QString& money) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_POS_SELL_TABLE(SELL_ID,STATUS,SELL_TOTAL_MONEY) VALUES('%1','%2',%3)")
                             .arg(id, status, money)));
}

void saveWidth(const QString& user, const QString& field, int width) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_POS_QUERY_TABLE(USE_ID,FORM_NAME,DBGRID_NAME,FIELD_NAME,FIELD_WIDTH) "
                                        "VALUES('%1','PosQueryForm','DBGrid1','%2',%3)")
                             .arg(user, field)
                             .arg(width)));
}

// "FIELD=WIDTH,..." of a user's saved rows, by field name.
QString savedRows(const QString& user) {
    return QueryString(kDb, QStringLiteral("SELECT group_concat(FIELD_NAME || '=' || FIELD_WIDTH, ',') FROM "
                                           "(SELECT * FROM SYS_POS_QUERY_TABLE WHERE USE_ID = '%1' ORDER BY FIELD_NAME)")
                                .arg(user));
}

}  // namespace

class TestNDBGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Rows: 0.1 + 0.2 + 10.25 must read 10.55 without binary rounding digits; a NULL amount is
    // counted (2笔) but adds nothing; a negative total keeps its sign; 3500000 is written out in
    // full, without an exponent.
    void footers_data() {
        QTest::addColumn<QStringList>("money");  // one sale per amount
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        QTest::newRow("no rows") << QStringList{} << "0" << "0笔";
        QTest::newRow("decimals without float noise") << QStringList{"0.1", "0.2", "10.25"} << "10.55" << "3笔";
        QTest::newRow("null counts, adds nothing") << QStringList{"NULL", "5"} << "5" << "2笔";
        QTest::newRow("returns below zero") << QStringList{"-12.5", "2.5"} << "-10" << "2笔";
        QTest::newRow("large, no exponent") << QStringList{"1000000", "2500000"} << "3500000" << "2笔";
    }
    void footers() {
        QFETCH(QStringList, money);
        QFETCH(QString, sum);
        QFETCH(QString, count);
        TestDatabase t;
        for (int i = 0; i < money.size(); ++i) addSale(QStringLiteral("S%1").arg(i), QStringLiteral("正常"), money[i]);
        SalesWindow w(QStringLiteral("A"));
        w.open();
        // Columns are prepared by open() alone, with no call from the test.
        QVERIFY(w.grid.prepared());
        QCOMPARE(w.grid.footerText(w.column("SELL_TOTAL_MONEY")), sum);
        QCOMPARE(w.grid.footerText(w.column("STATUS")), count);
        QCOMPARE(w.grid.footerText(w.column("SELL_ID")), QStringLiteral("合计:"));
        QCOMPARE(w.grid.footerText(w.column("RETURN_TOTAL_MONEY")), QStringLiteral("元"));
        // Only the caption of the text column is left-aligned; the count, the sum and the literal
        // 元 on a number column are right-aligned.
        QCOMPARE(w.grid.footerAlignment(w.column("SELL_ID")), Qt::AlignLeft);  // a caption of a text column
        for (const char* right : {"STATUS", "SELL_TOTAL_MONEY", "RETURN_TOTAL_MONEY"})
            QCOMPARE(w.grid.footerAlignment(w.column(right)), Qt::AlignRight);
        QCOMPARE(w.grid.model()->headerData(w.column("SELL_TOTAL_MONEY"), Qt::Horizontal).toString(), QStringLiteral("销售金额"));
    }

    // A total is rounded as its column's values are (amounts to the cent, other numbers to
    // four decimals) and always shown whole: a narrow column widens to hold it.
    void totalsRoundedAndWhole_data() {
        QTest::addColumn<QStringList>("money");
        QTest::addColumn<QStringList>("rate");
        QTest::addColumn<QString>("moneySum");
        QTest::addColumn<QString>("rateSum");
        QTest::newRow("a year of costs") << QStringList{"13260449.993983", "0.006"} << QStringList{"1", "2"} << "13260450" << "3";
        QTest::newRow("cents and parts of a unit") << QStringList{"1.004", "2.003"} << QStringList{"0.1234567", "1"} << "3.01"
                                                   << "1.1235";
        QTest::newRow("below zero") << QStringList{"-1000000.126", "0.002"} << QStringList{"-0.00004", "0"} << "-1000000.12"
                                    << "0";
    }
    void totalsRoundedAndWhole() {
        QFETCH(QStringList, money);
        QFETCH(QStringList, rate);
        QFETCH(QString, moneySum);
        QFETCH(QString, rateSum);
        TestDatabase t;
        for (int i = 0; i < money.size(); ++i)
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_POS_SELL_TABLE(SELL_ID,SELL_TOTAL_MONEY,SELL_KICKBACK_PERCENT) "
                                                "VALUES('S%1',%2,%3)")
                                     .arg(i)
                                     .arg(money[i], rate[i])));
        TKVQuery query;
        query.setTableName(QStringLiteral("KV_POS_SELL_TABLE"));
        query.setSql(QStringLiteral("SELECT SELL_ID,SELL_TOTAL_MONEY,SELL_KICKBACK_PERCENT FROM KV_POS_SELL_TABLE ORDER BY SELL_ID"));
        // DisplayWidth 4 and 3 make both number columns too narrow for their totals, so passing
        // widths show the grid widened them.
        query.FieldsData = {{.FieldName = "SELL_ID", .DisplayLabel = "单据编号", .Footer = "合计:"},
                            {.FieldName = "SELL_TOTAL_MONEY", .DisplayLabel = "金额", .DisplayWidth = 4, .Footer = "@Sum", .Kind = "N"},
                            {.FieldName = "SELL_KICKBACK_PERCENT", .DisplayLabel = "扣率", .DisplayWidth = 3, .Footer = "@Sum",
                             .Kind = "N"}};
        GridViewHooks hooks;
        TKVNDBGrid grid;
        grid.setDataSet(&query);
        hooks.addGrid(&grid);
        query.view = &hooks;
        grid.resize(500, 200);
        query.open();
        // The grid is shown and exposed so the checked widths come from real layout.
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QFontMetrics fm(grid.font());
        const struct {
            const char* field;
            QString sum;
        } columns[] = {{"SELL_TOTAL_MONEY", moneySum}, {"SELL_KICKBACK_PERCENT", rateSum}};
        for (const auto& c : columns) {
            const int col = grid.columnOf(QString::fromLatin1(c.field));
            QCOMPARE(grid.footerText(col), c.sum);
            // The footer strip draws the text inside the cell less its margins (5 px).
            QVERIFY2(grid.columnWidth(col) >= fm.horizontalAdvance(c.sum) + 5,
                     qPrintable(QStringLiteral("%1: %2 px for %3").arg(QString::fromLatin1(c.field)).arg(grid.columnWidth(col)).arg(c.sum)));
        }
    }

    // Trace: 10 + 20 = 30; the second row edited to 21.5 gives 31.5; appending 0.5 gives 32 and a
    // count of 3笔.
    void footersFollowSavedEdits() {
        TestDatabase t;
        addSale("S1", "正常", "10");
        addSale("S2", "正常", "20");
        RecordMessages rec;
        SalesWindow w(QStringLiteral("A"));
        w.open();
        const int money = w.column("SELL_TOTAL_MONEY");
        w.query.last();
        w.query.edit();
        // The grid is disabled while a row is in edit, so the user cannot move to another row
        // before the post.
        QVERIFY(!w.grid.isEnabled());  // no row changes while editing
        w.query.fieldByName("SELL_TOTAL_MONEY").setValue(21.5);
        w.query.post();
        QVERIFY(w.grid.isEnabled());
        QCOMPARE(w.grid.footerText(money), QStringLiteral("31.5"));
        w.query.append();
        w.query.fieldByName("SELL_ID").setValue("S3");
        w.query.fieldByName("SELL_TOTAL_MONEY").setValue(0.5);
        w.query.post();
        QCOMPARE(w.grid.footerText(money), QStringLiteral("32"));
        QCOMPARE(w.grid.footerText(w.column("STATUS")), QStringLiteral("3笔"));
        // A sum over another field (SumField) follows that field.
        w.query.FieldsData[3].Footer = QStringLiteral("@Sum");
        // A changed footer takes effect only once the columns are prepared again, hence
        // clearPrepared before PrepareColumns.
        w.grid.clearPrepared();
        w.grid.PrepareColumns();
        QCOMPARE(w.grid.footerText(w.column("RETURN_TOTAL_MONEY")), QStringLiteral("32"));
        QVERIFY(rec->texts().isEmpty());
    }

    void widthsArePerUser() {
        TestDatabase t;
        addSale("S1", "正常", "10");
        {
            SalesWindow a(QStringLiteral("A"));
            a.open();
            a.grid.setColumnWidth(a.column("SELL_ID"), 200);  // the user's drag
            a.close();
        }
        const QString rowsOfA = savedRows(QStringLiteral("A"));
        QVERIFY2(rowsOfA.contains(QStringLiteral("SELL_ID=200")), qPrintable(rowsOfA));
        QVERIFY(rowsOfA.contains(QStringLiteral("STATUS=")));  // one drag records every column
        // User B has no rows yet, so B's window opens with the default widths, not A's 200.
        QCOMPARE(savedRows(QStringLiteral("B")), QString());

        SalesWindow b(QStringLiteral("B"));
        b.open();
        const int defaultWidth = b.grid.columnWidth(b.column("SELL_ID"));
        QVERIFY(defaultWidth != 200);
        b.grid.setColumnWidth(b.column("STATUS"), 150);
        b.close();
        // B's close writes only B's rows; A's rows are unchanged.
        QCOMPARE(savedRows(QStringLiteral("A")), rowsOfA);

        SalesWindow again(QStringLiteral("A"));
        again.open();
        QCOMPARE(again.grid.columnWidth(again.column("SELL_ID")), 200);
        // STATUS is shown because A's saved rows include it; a field without a row would be
        // hidden.
        QVERIFY(!again.grid.isColumnHidden(again.column("STATUS")));
        again.close();  // nothing changed: nothing written
        QCOMPARE(savedRows(QStringLiteral("A")), rowsOfA);
    }

    // Rows cover the rule for a thin saved width: up to 9 px the column is hidden and its row
    // deleted, at 10 px hidden but the row kept, at 11 px shown at 11. The sum and count columns
    // are never hidden for a thin width and are shown at width 0.
    void thinSavedWidths_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("width");  // when shown
        QTest::addColumn<bool>("rowKept");
        QTest::newRow("9 px: hidden, row deleted") << "RETURN_TOTAL_MONEY" << 9 << true << 0 << false;
        QTest::newRow("3 px: hidden, row deleted") << "RETURN_TOTAL_MONEY" << 3 << true << 0 << false;
        QTest::newRow("10 px: hidden, row kept") << "RETURN_TOTAL_MONEY" << 10 << true << 0 << true;
        QTest::newRow("11 px: shown") << "RETURN_TOTAL_MONEY" << 11 << false << 11 << true;
        QTest::newRow("sum at 5 px: shown at 0") << "SELL_TOTAL_MONEY" << 5 << false << 0 << true;
        QTest::newRow("sum at 10 px: shown at 0") << "SELL_TOTAL_MONEY" << 10 << false << 0 << true;
        QTest::newRow("count at 3 px: shown at 0") << "STATUS" << 3 << false << 0 << true;
    }
    void thinSavedWidths() {
        QFETCH(QString, field);
        QFETCH(int, saved);
        QFETCH(bool, hidden);
        QFETCH(int, width);
        QFETCH(bool, rowKept);
        TestDatabase t;
        addSale("S1", "正常", "10");
        // SELL_ID always gets 120, so its width checks the layout was loaded in every row.
        saveWidth("A", "SELL_ID", 120);
        saveWidth("A", field, saved);
        RecordMessages rec;
        SalesWindow w(QStringLiteral("A"));
        w.open();
        const int c = w.grid.columnOf(field);
        QCOMPARE(w.grid.isColumnHidden(c), hidden);
        if (!hidden) QCOMPARE(w.grid.columnWidth(c), width);
        QCOMPARE(savedRows("A").contains(field + QLatin1Char('=')), rowKept);
        // A field without a saved row is hidden once a layout exists, whatever its footer.
        for (const char* other : {"STATUS", "SELL_TOTAL_MONEY", "RETURN_TOTAL_MONEY"})
            if (field != QLatin1String(other)) QVERIFY2(w.grid.isColumnHidden(w.column(other)), other);
        QCOMPARE(w.grid.columnWidth(w.column("SELL_ID")), 120);
        QVERIFY(rec->texts().isEmpty());
    }

    // A field hidden or shown after the query opened, on screen or not yet: its column
    // follows at once; a column the saved layout hid stays hidden meanwhile.
    void visibilitySetAfterOpening_data() {
        QTest::addColumn<bool>("onScreen");
        QTest::newRow("before the grid shows") << false;
        QTest::newRow("while it shows") << true;
    }
    void visibilitySetAfterOpening() {
        QFETCH(bool, onScreen);
        TestDatabase t;
        addSale("S1", "正常", "10");
        saveWidth("A", "SELL_ID", 120);
        // RETURN_TOTAL_MONEY gets no row, so the loaded layout hides it.
        saveWidth("A", "STATUS", 80);
        saveWidth("A", "SELL_TOTAL_MONEY", 80);
        SalesWindow w(QStringLiteral("A"));
        w.open();
        if (onScreen) {
            w.grid.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
        }
        QVERIFY(w.grid.isColumnHidden(w.column("RETURN_TOTAL_MONEY")));  // no saved row
        // Setting the field's visible flag hides the column at once, with no reopen or repaint by
        // the test.
        w.query.fieldByName(QStringLiteral("SELL_TOTAL_MONEY")).visible = false;
        QVERIFY(w.grid.isColumnHidden(w.column("SELL_TOTAL_MONEY")));
        QVERIFY(!w.grid.isColumnHidden(w.column("STATUS")));
        QVERIFY(w.grid.isColumnHidden(w.column("RETURN_TOTAL_MONEY")));
        w.query.fieldByName(QStringLiteral("SELL_TOTAL_MONEY")).visible = true;
        QVERIFY(!w.grid.isColumnHidden(w.column("SELL_TOTAL_MONEY")));
        // Shown again, the column takes back its saved 80 px.
        QCOMPARE(w.grid.columnWidth(w.column("SELL_TOTAL_MONEY")), 80);
        // A plain query without descriptions: the same.
        TQuery plain;
        plain.setSql(QStringLiteral("SELECT SELL_ID,STATUS FROM KV_POS_SELL_TABLE"));
        TKVNDBGrid grid;
        grid.setDataSet(&plain);
        plain.open();
        plain.field(1)->visible = false;
        QVERIFY(grid.isColumnHidden(1));
        QVERIFY(!grid.isColumnHidden(0));
    }

    // Rows: on a wide column a drag of one character's width is not written and 100 stays; two
    // characters are; a narrow column's change is written even when the row name says the
    // character count stays the same.
    void smallChangesOnWideColumnsAreNotWritten_data() {
        QTest::addColumn<int>("saved");
        QTest::addColumn<int>("dragged");
        QTest::addColumn<int>("written");
        QTest::newRow("wide, one character") << 100 << 105 << 100;
        QTest::newRow("wide, two characters") << 100 << 110 << 110;
        QTest::newRow("narrow, one character") << 50 << 56 << 56;
        QTest::newRow("narrow, same characters") << 50 << 52 << 52;
    }
    void smallChangesOnWideColumnsAreNotWritten() {
        QFETCH(int, saved);
        QFETCH(int, dragged);
        QFETCH(int, written);
        TestDatabase t;
        addSale("S1", "正常", "10");
        saveWidth("A", "SELL_ID", saved);
        // Only SELL_ID and STATUS have rows; the others are hidden and the expected string shows
        // close writes no rows for them.
        saveWidth("A", "STATUS", 80);
        {
            SalesWindow w(QStringLiteral("A"));
            w.open();
            w.grid.setColumnWidth(w.column("SELL_ID"), dragged);
            w.close();
        }
        QCOMPARE(savedRows("A"), QStringLiteral("SELL_ID=%1,STATUS=80").arg(written));
    }

    void resetDropsTheLayoutAndWritesNothingAtClose() {
        TestDatabase t;
        addSale("S1", "正常", "10");
        saveWidth("A", "SELL_ID", 120);
        saveWidth("A", "STATUS", 80);
        saveWidth("B", "STATUS", 80);
        RecordMessages rec;
        // The recorded messages answer the reset question with yes.
        rec->answers = {true};
        {
            SalesWindow w(QStringLiteral("A"));
            w.open();
            w.grid.ResetLayout();
            w.grid.setColumnWidth(w.column("SELL_ID"), 300);
            w.close();
        }
        // The question is followed by a notice that the default layout shows after the window is
        // reopened.
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("是否恢复默认显示设置 ?"), QStringLiteral("请关闭窗口后再重新打开")}));
        // Reset removed A's rows, and the drag to 300 after it was not written at close.
        QCOMPARE(savedRows("A"), QString());
        QCOMPARE(savedRows("B"), QStringLiteral("STATUS=80"));
        SalesWindow again(QStringLiteral("A"));
        again.open();
        // With no rows, the next window uses its own default layout, so the column with no saved
        // width is shown.
        QVERIFY(!again.grid.isColumnHidden(again.column("RETURN_TOTAL_MONEY")));  // the window's own layout
    }

    void quotesInNamesAreStoredVerbatim() {
        TestDatabase t;
        addSale("S1", "正常", "10");
        {
            // savedRows puts the user into its SQL without escaping, so the check passes O''B to
            // look up the stored O'B.
            SalesWindow w(QStringLiteral("O'B"));
            w.open();
            w.grid.setColumnWidth(w.column("SELL_ID"), 90);
            w.close();
        }
        QVERIFY(savedRows(QStringLiteral("O''B")).contains(QStringLiteral("SELL_ID=90")));
    }

    void cursorFollowsBothWays() {
        TestDatabase t;
        for (const char* id : {"S1", "S2", "S3", "S4"}) addSale(id, "正常", "1");
        SalesWindow w(QStringLiteral("A"));
        // The grid is on screen before open() so clicks and the current row work on a laid-out
        // view.
        w.grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w.grid));
        w.open();
        QCOMPARE(w.grid.currentIndex().row(), 0);
        const QRect cell = w.grid.visualRect(w.grid.model()->index(2, w.column("SELL_ID")));
        QTest::mouseClick(w.grid.viewport(), Qt::LeftButton, {}, cell.center());
        // Clicking the third row moves the query to record number 2, the row with SELL_ID S3.
        QCOMPARE(w.query.recNo(), 2);
        QCOMPARE(w.query.fieldByName("SELL_ID").asString(), QStringLiteral("S3"));
        w.query.last();
        QCOMPARE(w.grid.currentIndex().row(), 3);
        QTest::keyClick(&w.grid, Qt::Key_Up);
        QCOMPARE(w.query.recNo(), 2);
        w.query.first();
        // Moving the query also moves the selection, not only the current index.
        QCOMPARE(w.grid.selectionModel()->selectedRows().value(0).row(), 0);
    }

    // Boxes are listed from the right with two decimal places: 1234.5 becomes 123450, so 0, 5, 4,
    // 3, 2, 1, then empty boxes; -12.3 puts its minus in the box after 1; 123456.00 in four boxes
    // keeps 0, 0, 6, 5, its right end.
    void digitBoxes_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("boxes");
        QTest::addColumn<QStringList>("rightToLeft");
        QTest::newRow("1234.5 in eleven") << QVariant(1234.5) << 11
                                          << QStringList{"0", "5", "4", "3", "2", "1", "", "", "", "", ""};
        QTest::newRow("null: all empty") << QVariant() << 3 << QStringList{"", "", ""};
        QTest::newRow("zero") << QVariant(0.0) << 4 << QStringList{"0", "0", "0", ""};
        QTest::newRow("negative") << QVariant(-12.3) << 6 << QStringList{"0", "3", "2", "1", "-", ""};
        QTest::newRow("too long: the right end") << QVariant(123456.0) << 4 << QStringList{"0", "0", "6", "5"};
    }
    void digitBoxes() {
        QFETCH(QVariant, value);
        QFETCH(int, boxes);
        QFETCH(QStringList, rightToLeft);
        QCOMPARE(DigitBoxTexts(value, boxes), rightToLeft);
    }

    void footerFormats_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Formats are the footer's FooterFormat text: grouping, literal text around the 0, a
        // quoted character taken literally, # decimals dropped when zero, and no leading zero
        // before the point.
        QTest::newRow("thousands") << "#,##0.00" << -1234567.891 << "-1,234,567.89";
        QTest::newRow("literal text") << "共0条" << 12.0 << "共12条";
        QTest::newRow("quoted literal") << "'#'0" << 7.0 << "#7";
        QTest::newRow("optional decimals") << "0.0#" << 2.0 << "2.0";
        QTest::newRow("no integer zero") << "#.##" << 0.5 << ".5";
    }
    void footerFormats() {
        QFETCH(QString, format);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatNumber(format, value), text);
    }

    void widthCharacters_data() {
        QTest::addColumn<int>("pixels");
        QTest::addColumn<int>("chars");
        // Pairs of pixels and characters; 0 and 3 px are both 0 characters, 100 px is 16 and 105
        // px 17.
        for (auto [px, ch] : std::initializer_list<std::pair<int, int>>{{0, 0}, {3, 0}, {9, 1}, {10, 2}, {100, 16}, {105, 17}, {625, 100}})
            QTest::addRow("%d px", px) << px << ch;
    }
    void widthCharacters() {
        QFETCH(int, pixels);
        QFETCH(int, chars);
        QCOMPARE(WidthChars(pixels), chars);
        // Converting characters to pixels and back must give the same character count.
        QVERIFY(qAbs(WidthChars(CharsWidth(chars)) - chars) == 0);
    }
};

QTEST_MAIN(TestNDBGrid)
#include "tst_ndbgrid.moc"
