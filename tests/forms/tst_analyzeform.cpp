// A statistics window on the analysis form: the selection window on first show, the
// statistic over a date range with its heading, "统计F5" again, navigation.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVComboEdit.h"
#include "controls/ModalRunner.h"
#include "controls/ReadWaitDisplay.h"
#include "data/SqlFunctions.h"
#include "data/ReadAside.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "forms/AnalyzeLogic.h"
#include "forms/AnalyzeSelectFormUnit.h"
#include "forms/KVAnalyzeFormUnit.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name that `ExecSql` and `QueryNumber` target, the same one the form reads through.
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kGroup = QStringLiteral("数据统计报表");
// Rights are found by these group and program names, so `grant` and the form must use the same
// strings.
const QString kProgram = QStringLiteral("商品采购数据统计报表");

// The purchase statistics as a derived window writes them: its selection window, the
// statement built from the choices and the heading.
class StockSumForm : public TKVAnalyzeForm {
public:
    StockSumForm() {
        RightGroupName = kGroup;
        RightProgramName = kProgram;
        // Parenting the selection window to the form ties its lifetime to the form and keeps its
        // last choices between runs.
        SelectForm = new TKVAnalyzeSelectForm(QStringLiteral("商品采购数据统计选择窗口"), this);
        // `Kind` "D" and "N" mark the date and numeric columns. "@Sum" asks for a footer total on
        // the money column.
        Query.FieldsData = {{.FieldName = "BILL_ID", .DisplayLabel = "单据编号"},
                            {.FieldName = "BILL_DATE", .DisplayLabel = "采购日期", .Kind = "D"},
                            {.FieldName = "STOCK_MONEY", .DisplayLabel = "商品金额", .Footer = "@Sum", .Kind = "N"}};
        resize(640, 420);
    }

protected:
    void statistic() override {
        const QDate from = SelectForm->fromDate();
        const QDate to = SelectForm->toDate();
        // Ordering by `BILL_ID` makes `found` list the ids in a fixed order, so whole strings can
        // be compared.
        runStatistic(QStringLiteral("SELECT BILL_ID,BILL_DATE,STOCK_MONEY FROM KV_STOCK_MASTER_TABLE WHERE ") +
                         DateRangeCondition(QStringLiteral("BILL_DATE"), from, to) + QStringLiteral(" ORDER BY BILL_ID"),
                     StatisticsHeading(from, to));
    }
};

// A statistic that would run for minutes: the window stays responsive while it runs.
class EndlessSumForm : public StockSumForm {
public:
    int paints = 0;

protected:
    void statistic() override {
        // Counting to two thousand million keeps the query busy far longer than the test waits.
        // The count is named `BILL_ID` so the result has a column that the form's field list
        // knows.
        runStatistic(QStringLiteral("WITH RECURSIVE C(X) AS (SELECT 1 UNION ALL SELECT X + 1 FROM C WHERE X < 2000000000) "
                                    "SELECT COUNT(*) AS BILL_ID FROM C"),
                     QStringLiteral("统计中"));
    }
    // Counting paints lets the long test tell whether the window still handles events while the
    // query runs.
    void paintEvent(QPaintEvent* e) override {
        ++paints;
        StockSumForm::paintEvent(e);
    }
};

// Inserts one rights row for user U1. Only `ADD_RIGHT` varies; edit, delete and browse are on, and
// print, verify and currency are off. That is why the print button stays disabled.
void grant(const QString& add) {
    const int g = ProgramGroupId(kGroup);
    const int p = ProgramId(kGroup, g, kProgram);
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                        "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES('U1',%1,%2,%3,'是','是','是','否','否','否')")
                             .arg(g)
                             .arg(p)
                             .arg(Quoted(add))));
}

void addDocuments() {
    // The dates straddle May 2024. A range of 05-01 to 05-31 finds RK2 and RK3, stretching it to
    // 06-30 adds RK4, and RK1 always stays outside.
    const char* rows[][2] = {{"RK1", "2024-04-30"}, {"RK2", "2024-05-01"}, {"RK3", "2024-05-31"}, {"RK4", "2024-06-01"}};
    for (const auto& r : rows)
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE(BILL_ID,BILL_RECORD_ID,BILL_TYPE,BILL_DATE,STOCK_MONEY) "
                                            "VALUES('%1','B%1','商品采购入库单','%2',10)")
                                 .arg(QString::fromUtf8(r[0]), QString::fromUtf8(r[1]))));
}

QString found(TDataSet& q) {
    QStringList ids;
    // The ids come from the query's rows in result order, joined with commas, for example
    // "RK2,RK3".
    for (int i = 0; i < q.recordCount(); ++i) ids << q.valueAt(i, q.fieldByName(QStringLiteral("BILL_ID")).index()).toString();
    return ids.join(QLatin1Char(','));
}

// A key to the window once it is active again after a selection window.
void key(QWidget* w, Qt::Key k) {
    // After a modal selection window closes, activation can lag, so the key waits until the form
    // is the active window.
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w, k);
}

void typeDate(TKVComboEdit* e, const QString& date) {
    e->setFocus();
    // Selecting all first makes the typed date replace the old one instead of being appended to
    // it.
    e->selectAll();
    kvtest::TypeText(e, date);
}

}  // namespace

class TestAnalyzeForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Must match the user that `grant` writes rights for, or the form would find no rights at all.
    void init() { AppUserId = QStringLiteral("U1"); }

    // A user who may browse but not add: the first statistic runs at once, and "统计F5"
    // is on afterwards and shows the selection window with the last choices.
    void statisticByDateRange() {
        TestDatabase t;
        grant(QStringLiteral("否"));
        addDocuments();
        RecordMessages rec;
        auto* w = new StockSumForm;
        QStringList seen;
        ScopedModalScript script([&](QDialog& d) {
            auto* s = qobject_cast<TKVAnalyzeSelectForm*>(&d);
            QVERIFY(s);
            seen << s->EditFromDate->text() + QLatin1Char('~') + s->EditToDate->text();
            if (seen.size() == 1) {
                // On the first show the selection window opens before the statistic has run, and
                // "统计F5" is still off at that point.
                QVERIFY(!w->button_analyze->isEnabled());
                typeDate(s->EditFromDate, QStringLiteral("2024-05-01"));
                typeDate(s->EditToDate, QStringLiteral("2024-05-31"));
            } else {
                typeDate(s->EditToDate, QStringLiteral("2024-06-30"));
            }
            // F3 accepts the selection window. A wrong or empty date keeps it open instead, as
            // `wrongDateAndCancel` shows.
            QTest::keyClick(s->EditToDate, Qt::Key_F3);
        });
        w->show();
        QTRY_COMPARE(script.runs(), 1);
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("统计范围：2024年05月01日 --- 2024年05月31日"));
        QCOMPARE(found(w->Query), QStringLiteral("RK2,RK3"));
        QVERIFY(w->button_analyze->isEnabled());
        QVERIFY(!w->button_print->isEnabled());

        key(w, Qt::Key_F5);
        QCOMPARE(script.runs(), 2);
        // The second opening shows the range chosen the first time, so only the end date needs to
        // be typed again.
        QCOMPARE(seen.last(), QStringLiteral("2024-05-01~2024-05-31"));
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("统计范围：2024年05月01日 --- 2024年06月30日"));
        QCOMPARE(found(w->Query), QStringLiteral("RK2,RK3,RK4"));
        // A browse-only user gets no message from either run.
        QVERIFY(rec->texts().isEmpty());
        QVERIFY(w->close());
    }

    // A statistic that takes long never freezes the window: it keeps painting, a box
    // says the program is busy, and Esc stops the statistic, leaving the list empty and
    // "统计F5" to try again, without a message.
    void longStatisticShowsBusyAndEscStops() {
        TestDatabase t;
        grant(QStringLiteral("是"));
        RecordMessages rec;
        // Installs the busy display that the long query is expected to show.
        InstallReadWaitDisplay();
        auto* w = new EndlessSumForm;
        ScopedModalScript script([&](QDialog& d) {
            auto* s = qobject_cast<TKVAnalyzeSelectForm*>(&d);
            QVERIFY(s);
            QTest::keyClick(s->EditToDate, Qt::Key_F3);
        });
        bool boxSeen = false, repainted = false, pressed = false;
        // Fires 400 ms after the box is due, so by then it should be visible. The short wait after
        // `update` lets the event loop paint, which is what proves the window is still responsive
        // mid-query.
        QTimer::singleShot(kReadWaitBoxAfterMs + 400, w, [&] {
            QWidget* box = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == QLatin1String("ReadWaitBox") && top->isVisible()) box = top;
            boxSeen = box != nullptr;
            const int before = w->paints;
            w->update();
            QTest::qWait(50);
            repainted = w->paints > before;
            QWidget* focused = QApplication::focusWidget();
            // Esc goes to whatever has focus, else to the busy box, else to the form, so it
            // reaches whichever one handles it.
            QTest::keyClick(focused ? focused : (box ? box : static_cast<QWidget*>(w)), Qt::Key_Escape);
            pressed = true;
        });
        w->show();
        // Waits up to 20 seconds for the stop. The selection window must have run exactly once, so
        // Esc must not have reopened it.
        QTRY_VERIFY_WITH_TIMEOUT(pressed && !w->Query.active() && script.runs() == 1, 20000);
        // Gives the busy box a moment to hide before the checks that no busy box is left showing.
        QTest::qWait(50);
        QVERIFY(boxSeen);
        QVERIFY(repainted);
        QVERIFY(!w->Query.active());
        QCOMPARE(w->LabelHeading->text(), QString());
        QVERIFY(w->button_analyze->isEnabled());
        QVERIFY(w->isVisible());
        for (QWidget* top : QApplication::topLevelWidgets()) QVERIFY(!(top->objectName() == QLatin1String("ReadWaitBox") && top->isVisible()));
        QCOMPARE(rec->texts(), QStringList());
        // Removes the read-wait hook so later tests in the same process run without it.
        SetReadWaitHook({});
        QVERIFY(w->close());
    }

    // A wrong date keeps the selection window open; closing it runs nothing but leaves
    // "统计F5" to try again.
    void wrongDateAndCancel() {
        TestDatabase t;
        grant(QStringLiteral("是"));
        RecordMessages rec;
        StockSumForm w;
        // The window lives on the stack, so delete-on-close is turned off to keep closing from
        // deleting it.
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        bool stayedOpen = false;
        ScopedModalScript script([&](QDialog& d) {
            auto& s = static_cast<TKVAnalyzeSelectForm&>(d);
            // Month 13 is refused with the first message. Then a valid start date with an empty
            // end date is refused with the second. `stayedOpen` is taken before F4 closes the
            // window.
            typeDate(s.EditFromDate, QStringLiteral("2024-13-01"));
            QTest::keyClick(s.EditFromDate, Qt::Key_F3);
            typeDate(s.EditFromDate, QStringLiteral("2024-05-01"));
            s.EditToDate->clear();
            QTest::keyClick(s.EditFromDate, Qt::Key_F3);
            stayedOpen = s.isVisible() && s.result() != QDialog::Accepted;
            QTest::keyClick(s.EditFromDate, Qt::Key_F4);
        });
        w.show();
        QTRY_COMPARE(script.runs(), 1);
        QVERIFY(stayedOpen);
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("错误的起始日期,正确的起始日期格式是:\"2000-09-18\" "),
                                            QStringLiteral("终止日期必须有一个值")}));
        // Closing the selection window ran no statement, so the query stays inactive and the
        // heading stays empty.
        QVERIFY(!w.Query.active());
        QVERIFY(w.LabelHeading->text().isEmpty());
        QVERIFY(w.button_analyze->isEnabled());
    }

    // Navigation: nothing at all on an empty result; at the ends only prior and next speak.
    void navigation() {
        TestDatabase t;
        grant(QStringLiteral("是"));
        addDocuments();
        RecordMessages rec;
        StockSumForm w;
        w.setAttribute(Qt::WA_DeleteOnClose, false);
        // A range set before the first show is used by the first run. January 2023 holds no
        // documents, so the result is an active but empty query.
        w.SelectForm->setRange(QDate(2023, 1, 1), QDate(2023, 1, 31));
        ScopedModalScript script([](QDialog& d) { static_cast<TKVAnalyzeSelectForm&>(d).ButtonOK->click(); });
        w.show();
        QTRY_COMPARE(script.runs(), 1);
        QVERIFY(w.Query.active() && w.Query.isEmpty());
        // On an empty result every navigation button must stay silent, the end-of-list messages
        // included.
        for (QToolButton* b : {w.button_First, w.button_Prior, w.button_next, w.button_Last}) b->click();
        QVERIFY(rec->texts().isEmpty());

        // The range ends on 06-01, the day of RK4, so the end date counts as inside and three
        // documents are found.
        w.SelectForm->setRange(QDate(2024, 5, 1), QDate(2024, 6, 1));
        key(&w, Qt::Key_F5);
        QCOMPARE(found(w.Query), QStringLiteral("RK2,RK3,RK4"));
        w.button_Last->click();
        w.button_next->click();
        w.button_First->click();
        w.button_Prior->click();
        w.button_next->click();
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("已到最后一个纪录"), QStringLiteral("已到第一个纪录")}));
        // `recNo` counts from zero here: after First, Prior at the start, then one step of next,
        // the current record is the second one, at index 1.
        QCOMPARE(w.Query.recNo(), 1);
    }
};

QTEST_MAIN(TestAnalyzeForm)
#include "tst_analyzeform.moc"
