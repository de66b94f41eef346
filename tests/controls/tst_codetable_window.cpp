// The code-table selection window on real code tables: add, edit with the duplicate
// refusal, delete, search, the refusals while a row is being changed, and choosing.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectCodeFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// Every helper and check in this file queries the same database by this name.
const QString DB = QString::fromUtf8(kDatabaseName);

// Returns the column's values sorted and comma-joined. Table and column go straight into the SQL
// through arg, with %1 as the table and %2 as the column.
QString values(const QString& table, const QString& column) {
    return QueryString(DB, QStringLiteral("SELECT group_concat(%2, ',') FROM (SELECT %2 FROM %1 ORDER BY %2)").arg(table, column));
}

// Reads the code column of every record by row index with valueAt, rather than by scrolling the
// query.
QStringList listed(TSelectCodeForm& w) {
    QStringList out;
    TKVQuery& q = w.query();
    const int c = q.fieldByName(w.info().column).index();
    for (int r = 0; r < q.recordCount(); ++r) out << q.valueAt(r, c).toString();
    return out;
}

// Select all plus Delete clears the box through key events before typing, so the box sees the
// whole change as user input.
void typeInto(TKVEdit* box, const QString& text) {
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    kvtest::TypeText(box, text);
}

// Dereferences the lookup result directly, so INVOICE_TYPE must be a registered code table.
const CodeTableInfo& invoiceTypes() { return *FindCodeTable(QStringLiteral("INVOICE_TYPE")); }

// QVERIFY here returns only from this helper, so a failed insert is reported but the calling test
// still runs on.
void seedInvoiceTypes() {
    for (const char* v : {"普通发票", "增值税发票", "收据"})
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_INVOICE_TYPE_TABLE(INVOICE_TYPE) VALUES('%1')").arg(QString::fromUtf8(v))));
}
}  // namespace

class TestCodeTableWindow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void addEditDeleteWithChecks() {
        TestDatabase t;
        seedInvoiceTypes();
        RecordMessages rec;
        TSelectCodeForm w(invoiceTypes());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("发票类别数据选择编辑窗口"));
        QCOMPARE(w.grid()->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("发票类别"));
        QCOMPARE(w.inputLabel()->text(), QStringLiteral("按回车键进行查找"));
        // The search box starts on the value of the first row in sorted order.
        QCOMPARE(w.searchBox()->text(), QStringLiteral("增值税发票"));  // the first row by value
        QVERIFY(w.okButton()->isEnabled() && !w.saveButton()->isEnabled());

        // Add a value with a quote in it.
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.query().state(), DataSetState::Insert);
        QCOMPARE(w.inputLabel()->text(), QStringLiteral("发票类别"));
        QVERIFY(!w.dataBox()->isReadOnly() && w.dataBox()->isVisible());
        QVERIFY(!w.okButton()->isEnabled());
        // F3 and F12 must not act while a row is being added. The window stays open and the
        // message list is checked.
        QTest::keyClick(&w, Qt::Key_F3);  // no choosing while a row is being added
        QTest::keyClick(&w, Qt::Key_F12);  // nor closing
        QVERIFY(w.isVisible());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须保存或取消新增、修改的数据")});
        rec->clear();
        // A value with a quote checks that saving quotes the text correctly.
        kvtest::TypeText(w.dataBox(), QStringLiteral("O'K票"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.query().state(), DataSetState::Browse);
        QCOMPARE(values("KV_INVOICE_TYPE_TABLE", "INVOICE_TYPE"), QStringLiteral("O'K票,增值税发票,收据,普通发票"));
        // Saving an added row fills the creator's name and date from AppUserName and the query's
        // OperateDate. The literal doubles the quote to match O'K票.
        QCOMPARE(QueryString(DB, "SELECT CREATE_NAME || '/' || CREATE_DATE FROM KV_INVOICE_TYPE_TABLE WHERE INVOICE_TYPE = 'O''K票'"),
                 AppUserName + QLatin1Char('/') + w.query().OperateDate);
        // After the save, the search box follows the saved row.
        QCOMPARE(w.searchBox()->text(), QStringLiteral("O'K票"));

        // Editing to a value that exists is refused and stays in edit.
        QVERIFY(w.query().locate({"INVOICE_TYPE"}, {QStringLiteral("收据")}));
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(w.dataBox()->text(), QStringLiteral("收据"));
        typeInto(w.dataBox(), QStringLiteral("普通发票"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("发票类别重复")});
        // A refused edit keeps the query in Edit and puts focus back on the data box.
        QCOMPARE(w.query().state(), DataSetState::Edit);
        QVERIFY(w.dataBox()->hasFocus());
        rec->clear();

        // Another value saves, with the editor's name and date.
        typeInto(w.dataBox(), QStringLiteral("收款收据"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{});
        QCOMPARE(values("KV_INVOICE_TYPE_TABLE", "INVOICE_TYPE"), QStringLiteral("O'K票,增值税发票,收款收据,普通发票"));
        // An edited row records the editor's name in EDIT_NAME.
        QCOMPARE(QueryString(DB, "SELECT EDIT_NAME FROM KV_INVOICE_TYPE_TABLE WHERE INVOICE_TYPE = '收款收据'"), AppUserName);

        // An empty value is refused.
        QTest::keyClick(&w, Qt::Key_F5);
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("发票类别必须有一个值")});
        QTest::keyClick(&w, Qt::Key_F9);  // cancel
        QCOMPARE(w.query().state(), DataSetState::Browse);
        rec->clear();

        // Delete after the question.
        QVERIFY(w.query().locate({"INVOICE_TYPE"}, {QStringLiteral("O'K票")}));
        // The confirmation is answered yes. The question text is the only message expected.
        rec->answers = {true};
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("请确认是否删除 ?")});
        QCOMPARE(values("KV_INVOICE_TYPE_TABLE", "INVOICE_TYPE"), QStringLiteral("增值税发票,收款收据,普通发票"));
    }

    void searchAndAllRows() {
        TestDatabase t;
        seedInvoiceTypes();
        // A value holding % shows that a search for "%" matches it literally instead of matching
        // every row.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_INVOICE_TYPE_TABLE(INVOICE_TYPE) VALUES('100%票')")));
        RecordMessages rec;
        TSelectCodeForm w(invoiceTypes());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Surrounding spaces are trimmed, and only rows containing 发票 are listed.
        typeInto(w.searchBox(), QStringLiteral(" 发票 "));  // trimmed
        QTest::keyClick(w.searchBox(), Qt::Key_Return);
        QCOMPARE(listed(w), (QStringList{"增值税发票", "普通发票"}));
        QCOMPARE(w.searchBox()->text(), QStringLiteral("增值税发票"));
        typeInto(w.searchBox(), QStringLiteral("%"));
        QTest::keyClick(w.searchBox(), Qt::Key_Return);
        QCOMPARE(listed(w), QStringList{"100%票"});
        typeInto(w.searchBox(), QStringLiteral("没有"));
        QTest::keyClick(w.searchBox(), Qt::Key_Return);
        // With nothing listed, edit and delete are off, and F3 refuses with a message while the
        // window stays open.
        QCOMPARE(listed(w), QStringList{});
        QVERIFY(!w.editButton()->isEnabled() && !w.deleteButton()->isEnabled());
        QTest::keyClick(&w, Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须选择一个记录")});
        QVERIFY(w.isVisible());
        // The all button brings back every row and re-enables edit.
        QTest::mouseClick(w.allButton(), Qt::LeftButton);
        QCOMPARE(listed(w), (QStringList{"100%票", "增值税发票", "收据", "普通发票"}));
        QVERIFY(w.editButton()->isEnabled());
    }

    // Each row gives the caller's current value and space-separated key names. The chosen column
    // holds the expected result, or "-" when nothing comes back.
    void choose_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("chosen");  // "-" for nothing
        QTest::newRow("OK on the caller's value") << "收据" << "F3" << "收据";
        // From the first row, 增值税发票, Down moves to 收据, and Return chooses it.
        QTest::newRow("Enter in the list after moving") << "" << "Down Return" << "收据";
        QTest::newRow("closed") << "收据" << "F12" << "-";
    }
    void choose() {
        QFETCH(QString, current);
        QFETCH(QString, keys);
        QFETCH(QString, chosen);
        TestDatabase t;
        seedInvoiceTypes();
        // The script receives the dialog that SelectCodeValue opens and types the keys into its
        // grid. keys is captured by reference.
        ScopedModalScript script([&](QDialog& d) {
            auto& w = dynamic_cast<TSelectCodeForm&>(d);
            w.grid()->setFocus();
            // F3, F12 and Down map to their keys, and any other name is sent as Return.
            for (const QString& k : keys.split(QLatin1Char(' ')))
                QTest::keyClick(w.grid(), k == QLatin1String("F3")    ? Qt::Key_F3
                                          : k == QLatin1String("F12") ? Qt::Key_F12
                                          : k == QLatin1String("Down") ? Qt::Key_Down
                                                                      : Qt::Key_Return);
        });
        // An empty optional means the window was closed without a choice.
        const std::optional<QString> got = SelectCodeValue(QStringLiteral("INVOICE_TYPE"), current);
        QCOMPARE(got.value_or(QStringLiteral("-")), chosen);
    }

    // Every code table the window serves takes a value through it.
    void everyCodeTable_data() {
        QTest::addColumn<QString>("column");
        // One row per registered code table, named after the table. The column is used to find the
        // same table again in the test.
        for (const CodeTableInfo& s : CodeTables()) QTest::newRow(qPrintable(s.table)) << s.column;
    }
    void everyCodeTable() {
        QFETCH(QString, column);
        TestDatabase t;
        RecordMessages rec;
        const CodeTableInfo& info = *FindCodeTable(column);
        TSelectCodeForm w(info);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), info.caption + QStringLiteral("数据选择编辑窗口"));
        QTest::keyClick(&w, Qt::Key_F5);
        kvtest::TypeText(w.dataBox(), QStringLiteral("甲'乙"));
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{});
        // Each table starts empty here, so after the save the one value is the only one.
        QCOMPARE(values(info.table, info.column), QStringLiteral("甲'乙"));
        QCOMPARE(w.currentValue(), QStringLiteral("甲'乙"));
    }
};

QTEST_MAIN(TestCodeTableWindow)
#include "tst_codetable_window.moc"
