// The calendar window behind PickDate and PickBirthdayCondition: where it starts, how a
// day is chosen by keys, what comes back, and the birthday condition run on real rows.
#include "TestDatabase.h"
#include "controls/CalendarFormUnit.h"
#include "controls/DatePickers.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace kv;

namespace {

// Drives the calendar: checks the day it starts on, then presses the keys.
struct CalendarScript {
    // The script fills this field and caption when the calendar opens; the test compares them
    // after the picker returns.
    QDate startedOn;
    QString caption;
    QList<int> keys;
    // Declared after keys, so it is built last. Its lambda reads keys only when the calendar runs,
    // so keys can be set after construction but before the picker is called.
    ScopedModalScript runner{[this](QDialog& d) {
        auto* c = qobject_cast<TCalendarForm*>(&d);
        QVERIFY(c);
        QVERIFY(QTest::qWaitForWindowActive(c));
        caption = c->windowTitle();
        startedOn = c->date();
        // Keys go to the calendar's internal day table, the first QTableView child found, where
        // arrows move the selected day.
        auto* days = c->calendar()->findChild<QTableView*>();
        for (int k : keys) QTest::keyClick(days, Qt::Key(k));
    }};
};

}  // namespace

class TestDatePickers : public QObject {
    Q_OBJECT
private slots:
    void pickDate_data();
    void pickDate();
    void birthdayCondition();
};

void TestDatePickers::pickDate_data() {
    QTest::addColumn<QString>("initial");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("result");
    const QList<int> enter{Qt::Key_Return};
    // Expected results are always written as yyyy/MM/dd, whatever form the input takes.
    QTest::newRow("time part cut off") << "2024-05-06 12:30:00" << "2000-01-01" << enter << QDate(2024, 5, 6)
                                       << "2024/05/06";
    // An empty or unparsable initial value starts the calendar on the fallback.
    QTest::newRow("empty: the default") << "" << "2023-01-02" << enter << QDate(2023, 1, 2) << "2023/01/02";
    QTest::newRow("no date: the default") << "abc" << "2023-01-02" << enter << QDate(2023, 1, 2) << "2023/01/02";
    QTest::newRow("slashes") << "2024/5/6" << "" << enter << QDate(2024, 5, 6) << "2024/05/06";
    // 2024 is a leap year, so Right from 28 February lands on the 29th.
    QTest::newRow("next day by keys") << "2024-02-28" << "" << QList<int>{Qt::Key_Right, Qt::Key_Return}
                                      << QDate(2024, 2, 28) << "2024/02/29";
    // Down moves one week: 28 Feb + 7 days = 6 March in a leap year. F3 accepts the day like
    // Return.
    QTest::newRow("next week, F3") << "2024-02-28" << "" << QList<int>{Qt::Key_Down, Qt::Key_F3} << QDate(2024, 2, 28)
                                   << "2024/03/06";
    // Closing with F12 returns an empty string, even after the day was moved.
    QTest::newRow("closed with F12") << "2024-02-28" << "" << QList<int>{Qt::Key_Right, Qt::Key_F12}
                                     << QDate(2024, 2, 28) << "";
}

void TestDatePickers::pickDate() {
    QFETCH(QString, initial);
    QFETCH(QString, fallback);
    QFETCH(QList<int>, keys);
    QFETCH(QDate, start);
    QFETCH(QString, result);
    CalendarScript script;
    script.keys = keys;
    // PickDate runs the calendar modally, so by the time it returns the script has stored the
    // caption and start day.
    QCOMPARE(PickDate(initial, fallback), result);
    QCOMPARE(script.caption, QStringLiteral("日期选择窗口"));
    QCOMPARE(script.startedOn, start);
}

void TestDatePickers::birthdayCondition() {
    kvtest::TestDatabase db;
    // The birthday rows live in a separately named database, and the table is created only there.
    const QString database = QStringLiteral("RORareDidoZuvi");
    QVERIFY(ExecSql(database, "CREATE TABLE BIRTHDAYS (NAME TEXT, CLIENT_BIRTHDAY TEXT)"));
    QVERIFY(ExecSql(database, "INSERT INTO BIRTHDAYS VALUES ('a', '1990-08-08'), ('b', '2001-08-08'), "
                              "('c', '1990-08-09'), ('d', '1990-09-08'), ('e', NULL)"));
    // AppToday sets the day the birthday calendar starts on. It is cleared at the end so later
    // tests do not inherit it.
    AppToday = QStringLiteral("2024-08-06");
    CalendarScript script;
    // Two Rights from 6 August select 8 August.
    script.keys = {Qt::Key_Right, Qt::Key_Right, Qt::Key_Return};
    const std::optional<TBirthdayCondition> picked = PickBirthdayCondition(QStringLiteral("CLIENT_BIRTHDAY"));
    QCOMPARE(script.startedOn, QDate(2024, 8, 6));  // the working day
    QVERIFY(picked);
    QCOMPARE(picked->date, QStringLiteral("2024/08/08"));
    // Only month and day are compared, so a (1990) and b (2001) match. c has the wrong day, d the
    // wrong month, and e is NULL.
    QCOMPARE(picked->condition,
             QStringLiteral(" (EXTRACT(MONTH FROM CLIENT_BIRTHDAY) =08 AND EXTRACT(DAY FROM CLIENT_BIRTHDAY) = 08) "));
    // The condition carries its own leading and trailing spaces, so it joins the SQL without extra
    // ones.
    const auto q = OpenSqlQuery(database, "SELECT NAME FROM BIRTHDAYS WHERE" + picked->condition + "ORDER BY NAME");
    QStringList found;
    for (q->first(); !q->eof(); q->next()) found << q->fieldByName("NAME").asString();
    QCOMPARE(found, (QStringList{"a", "b"}));

    // The same script answers the second call; F12 closes it, so no condition comes back.
    script.keys = {Qt::Key_F12};
    QVERIFY(!PickBirthdayCondition(QStringLiteral("CLIENT_BIRTHDAY")));
    AppToday.clear();
}

QTEST_MAIN(TestDatePickers)
#include "tst_datepickers.moc"
