// What a cashier sees in every selection window of the till, and in every picker: the
// column titles of each list on screen, nothing more (no cost price, no internal ids),
// and a goods code shown whole.
#include "PosFixture.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/PickerLogic.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "pos/SellPosFormUnit.h"

#include <QHeaderView>
#include <QTableView>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);
// A 13-digit goods code is long enough that a narrow code column would cut it, which cutCells then
// reports.
const QString kLongCode = QStringLiteral("6943747912345");

// Per list on screen, the titles of the columns a user sees, joined by ",".
QStringList seenColumns(QWidget& window) {
    QStringList lists;
    QList<QTableView*> views = window.findChildren<QTableView*>();
    // Views are sorted by their height in the window, so the lists come out top to bottom to match
    // the expected order.
    std::sort(views.begin(), views.end(),
              [&](QWidget* a, QWidget* b) { return a->mapTo(&window, QPoint()).y() < b->mapTo(&window, QPoint()).y(); });
    for (QTableView* v : views) {
        // Views hidden in the window or without a model add no entry, not even an empty one.
        if (!v->isVisibleTo(&window) || !v->model()) continue;
        QStringList titles;
        for (int visual = 0; visual < v->model()->columnCount(); ++visual) {
            // Walking the visual positions through logicalIndex gives the titles in the order they
            // appear on screen, even after columns are moved.
            const int c = v->horizontalHeader()->logicalIndex(visual);
            // Hidden columns and columns of zero width are not seen, so their titles are left out.
            if (!v->isColumnHidden(c) && v->columnWidth(c) > 0)
                titles << v->model()->headerData(c, Qt::Horizontal).toString();
        }
        lists << titles.join(QLatin1Char(','));
    }
    return lists;
}

// Whether every shown cell of the first row holds its text whole.
QStringList cutCells(QWidget& window) {
    QStringList cut;
    for (QTableView* v : window.findChildren<QTableView*>()) {
        // Only views with at least one row are checked, and only their first row.
        if (!v->isVisibleTo(&window) || !v->model() || v->model()->rowCount() == 0) continue;
        for (int c = 0; c < v->model()->columnCount(); ++c) {
            const QString text = v->model()->index(0, c).data().toString();
            if (v->isColumnHidden(c) || text.isEmpty()) continue;
            // A cell counts as cut when its text plus 8 pixels is wider than its column; the cut
            // text is returned so a failure names it.
            if (v->fontMetrics().horizontalAdvance(text) + 8 > v->columnWidth(c)) cut << text;
        }
    }
    return cut;
}

}  // namespace

class TestSelectionColumns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // init runs before each test function, so every test starts with the same user, date and
    // screen width.
    void init() {
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("收银员");
        AppToday = QStringLiteral("2026-12-12");
        AppScreenWidth = 1280;
    }

    // The till's lists, opened by the keys a cashier presses.
    void tillWindows_data() {
        QTest::addColumn<QString>("typed");  // into the entry line before the key
        QTest::addColumn<int>("press");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        // Typing "可乐" and pressing Return opens the search window; cost price is stored for each
        // good below but must not be listed.
        QTest::newRow("name search") << "可乐" << int(Qt::Key_Return) << "数据选择窗口"
                                     << QStringList{"商品编码,商品名称,单位,商品售价,会员售价"};
        // Return with nothing typed opens the goods picker, whose list carries more columns but
        // still no cost price.
        QTest::newRow("goods picker")
            << "" << int(Qt::Key_Return) << "商品选择窗口"
            << QStringList{"商品类别,商品编码,商品名称,单位,商品售价,会员售价,现存数量,库存下限,库存上限,备注,建档人员,建档日期,"
                           "修改人员,修改日期,售价金额"};
        // Alt opens the held-ticket window with two lists, tickets above and their lines below.
        QTest::newRow("held tickets") << "" << int(Qt::Key_Alt) << "挂单的客户消费单据选择窗口"
                                      << QStringList{"单据编号,日期时间,应付金额,单据类别,会员卡号,收银机",
                                                     "商品编码,商品名称,单位,数量,单价,金额,折扣金额,实售金额"};
    }
    void tillWindows() {
        QFETCH(QString, typed);
        QFETCH(int, press);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        TestDatabase t;
        // The cashier is granted the sales program before the till is opened.
        QVERIFY(kvtest::GrantProgram(AppUserId, QStringLiteral("商品销售管理"), QStringLiteral("商品销售管理"), false));
        // %1 fills both ENDPRODUCT_RECORD_ID and ENDPRODUCT_ID, so the long code is the id shown;
        // the COST_PRICE of 1.25 gives the columns check something to leave out.
        for (const auto& [code, name] : {std::pair{kLongCode, "可口可乐"}, std::pair{QStringLiteral("6901"), "百事可乐"}})
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                               "ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,SELL_PRICE,CLIENT_SELL_PRICE,COST_PRICE) "
                                               "VALUES(%1,%1,%2,'瓶','G001',3.5,3,1.25)")
                                    .arg(Quoted(code), Quoted(QString::fromUtf8(name)))));
        // A ticket with status 未结帐 gives the held-ticket window a row to show.
        kvtest::TicketRow held;
        held.status = QStringLiteral("未结帐");
        QVERIFY(kvtest::InsertTicket(held));
        QVERIFY(kvtest::InsertLine(held.recordId, "1", QStringLiteral("可口可乐"), held.kind, "2", "3.5", "0", "7"));
        // rec collects the messages raised during the test; none may appear.
        RecordMessages rec;
        TSellPosForm till;
        till.KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(&till));
        QString seenCaption;
        QStringList seen, cut;
        // The script reads the dialog's caption, columns and cut cells while the dialog is open.
        ScopedModalScript look([&](QDialog& d) {
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            seenCaption = d.windowTitle();
            seen = seenColumns(d);
            cut = cutCells(d);
        });
        till.entry()->setFocus();
        kvtest::TypeText(till.entry(), typed);
        // The key goes to whichever widget has focus after typing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(press));
        // Exactly one dialog must open for the key.
        QCOMPARE(look.runs(), 1);
        QCOMPARE(seenCaption, caption);
        // Joining with "|" puts every list into one message when the comparison fails.
        QCOMPARE(seen.join(QLatin1Char('|')), columns.join(QLatin1Char('|')));
        QCOMPARE(cut, QStringList());
        QCOMPARE(rec->texts(), QStringList());
        till.close();
    }

    // Every picker a window opens from a field: the titles it names, nothing else.
    void pickers_data() {
        QTest::addColumn<int>("kind");
        // One row per picker, named after its table and carrying its kind as an int.
        for (const PickerInfo& info : AllPickerInfos()) QTest::newRow(qPrintable(info.table)) << int(info.kind);
    }
    void pickers() {
        QFETCH(int, kind);
        const PickerInfo& info = PickerInfoFor(PickerKind(kind));
        TestDatabase t;
        // A table without an id column gets only a name; otherwise the id column gets the long
        // code, so the cut check sees it.
        const QString columns = info.idColumn.isEmpty() ? info.nameColumn : info.idColumn + QLatin1Char(',') + info.nameColumn;
        const QString values = info.idColumn.isEmpty() ? QStringLiteral("'甲'") : Quoted(kLongCode) + QStringLiteral(",'甲'");
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)").arg(info.table, columns, values)));
        QStringList seen, cut;
        ScopedModalScript look([&](QDialog& d) {
            QVERIFY(QTest::qWaitForWindowExposed(&d));
            seen = seenColumns(d);
            cut = cutCells(d);
            // The reading is taken before F12 goes to the dialog's focused widget.
            QTest::keyClick(d.focusWidget(), Qt::Key_F12);
        });
        QString text = QStringLiteral("甲"), marker;
        // The text "甲" matches the name inserted above.
        PickFromTable(info.kind, text, marker);
        // The picker must show exactly one list whose titles are those in its PickerInfo, in the
        // same order.
        QCOMPARE(seen, QStringList{info.titles.join(QLatin1Char(','))});
        QCOMPARE(cut, QStringList());
    }
};

QTEST_MAIN(TestSelectionColumns)
#include "tst_selectioncolumns.moc"
