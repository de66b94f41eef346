// The member queries: the period checks, a member's totals over settled tickets only
// (one-day periods, sales or returns only), the goods and ranking statements, and the
// birthday finder: the next occurrence (also across the year end), 29 February in
// common years, both ends of the window, void cards left out, the days it keeps.
#include "TestDatabase.h"
#include "data/Database.h"
#include "platform/Settings.h"
#include "settlement/MemberQueryLogic.h"

#include <QtTest>

using namespace kv;

// Tests the member-query logic without windows. Each function that touches data gets its own fresh
// test database. BirthdayWithin is table-driven on day arithmetic alone, and FindBirthdayMembers
// runs over inserted card rows. CheckPeriod is fed raw field texts. The totals and SQL builders
// are run over tickets inserted straight into the settled tables, along with one ticket in the
// working table that must never count. The last function covers the day-count checks and the
// stored day count that the settings keep between reads.
class TestMemberQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void within_data() {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("found");
        // The window includes its last day: a birthday 7 days on is found and 8 days on is not.
        QTest::newRow("7 days, last day") << QDate(1980, 6, 17) << QDate(2026, 6, 10) << 7 << true;
        QTest::newRow("7 days, one too far") << QDate(1980, 6, 18) << QDate(2026, 6, 10) << 7 << false;
        // With 0 days only today counts.
        QTest::newRow("today") << QDate(1990, 6, 10) << QDate(2026, 6, 10) << 0 << true;
        // A birthday one day past lies a year ahead, not behind.
        QTest::newRow("yesterday is next year") << QDate(1990, 6, 9) << QDate(2026, 6, 10) << 7 << false;
        // The next occurrence is counted into the following year, 3 days on.
        QTest::newRow("across the year end") << QDate(1975, 1, 2) << QDate(2026, 12, 30) << 7 << true;
        // In a common year a birthday on the 29th of February falls on the 28th.
        QTest::newRow("29 Feb on 28 Feb") << QDate(2000, 2, 29) << QDate(2026, 2, 28) << 0 << true;
        // In a leap year the 29th exists, so the 28th does not match with 0 days.
        QTest::newRow("29 Feb kept in a leap year") << QDate(2000, 2, 29) << QDate(2028, 2, 28) << 0 << false;
        // From the year's last day, the next common year's 28th of February is 59 days on, which
        // is inside 60.
        QTest::newRow("29 Feb from late in a common year") << QDate(2000, 2, 29) << QDate(2026, 12, 31) << 60 << true;
    }
    void within() {
        QFETCH(QDate, birthday);
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(bool, found);
        // Each row compares the function's answer with the expected found flag.
        QCOMPARE(BirthdayWithin(birthday, today, days), found);
    }

    void findsValidCardsInOrder() {
        kvtest::TestDatabase t;
        const auto add = [&](const char* id, const char* status, const QVariant& birthday) {
            t.db().execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,STATUS,CLIENT_BIRTHDAY) VALUES (:I,:S,:B)"),
                           {{"I", QString::fromUtf8(id)}, {"S", QString::fromUtf8(status)}, {"B", birthday}});
        };
        add("C3", "卡有效", QDate(1980, 1, 2));
        // Of five cards, C1 (1 day on, not yet reviewed) and C3 (3 days on) are found. The void
        // C2, C4 with no birthday, and C5 months away are left out. C1 comes before C3.
        add("C1", "未审核", QDate(1981, 12, 31));
        add("C2", "卡作废", QDate(1982, 1, 1));
        add("C4", "卡有效", QVariant());
        add("C5", "卡有效", QDate(1983, 3, 1));
        QCOMPARE(FindBirthdayMembers(QDate(2026, 12, 30), 7), (QStringList{"C1", "C3"}));
        QCOMPARE(BirthdayFoundText(2, 7), QStringLiteral("共找到 2 个在 7 日内过生日的会员"));
    }

    void period_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("field");
        const QString bad = QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");
        // field marks which input the message refers to, 0 for the start and 1 for the end. A
        // start of only a space counts as missing.
        QTest::newRow("no start") << " " << "2026-12-01" << "必须有统计起始日期" << 0;
        // Month 13 and the 30th of February are both rejected with the same format message.
        QTest::newRow("bad start") << "2026-13-01" << "2026-12-01" << bad << 0;
        QTest::newRow("no end") << "2026-12-01" << "" << "必须有统计终止日期" << 1;
        QTest::newRow("bad end") << "2026-12-01" << "2026-02-30" << bad << 1;
        // End before start is reported against the start field.
        QTest::newRow("end before start") << "2026-12-02" << "2026-12-01" << "起始日期必须小于终止日期" << 0;
        // Equal ends are accepted, with an empty message.
        QTest::newRow("one day") << "2026-12-01" << "2026-12-01" << "" << 0;
    }
    void period() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, message);
        QFETCH(int, field);
        const PeriodCheck c = CheckPeriod(from, to);
        QCOMPARE(c.message, message);
        QCOMPARE(c.field, field);
    }

    // Only settled tickets count; a one-day period holds that day; a member who only
    // returned goods has no sales.
    void memberTotals_data() {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("kinds");
        QTest::addColumn<QString>("totals");  // sales/returns/points, or the message
        // Ticket 3 lies a day before the period, so the month holds 100 in sales and 30 in
        // returns, with points 10 − 3 = 7.
        QTest::newRow("all of the month") << "C1" << "2026-12-01" << "2026-12-31" << 0 << "100/30/7";
        QTest::newRow("one day") << "C1" << "2026-12-05" << "2026-12-05" << 0 << "0/30/-3";
        // kinds 1 keeps sales only and 2 keeps returns only; points follow the kept tickets.
        QTest::newRow("sales only") << "C1" << "2026-12-01" << "2026-12-31" << 1 << "100/0/10";
        QTest::newRow("returns only") << "C1" << "2026-12-01" << "2026-12-31" << 2 << "0/30/-3";
        // O'Neil only returned goods, so asking for sales finds nothing. The apostrophe also
        // exercises quoting of the card.
        QTest::newRow("only returned, sales asked") << "O'Neil" << "2026-12-01" << "2026-12-31" << 1
                                                    << "会员卡号：O'Neil\n没有该卡号的会员的销售纪录";
        QTest::newRow("working ticket not counted") << "C9" << "2026-12-01" << "2026-12-31" << 0
                                                    << "会员卡号：C9\n没有该卡号的会员的销售或退货纪录";
    }
    void memberTotals() {
        QFETCH(QString, card);
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, kinds);
        QFETCH(QString, totals);
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,CLIENT_ID,SELL_TOTAL_REAL_MONEY,"
            "RETURN_TOTAL_REAL_MONEY,SELL_INTEGRAL) VALUES ('1','1','商品销售','2026-12-01','C1',100,0,10),"
            "('2','2','客户退货','2026-12-05','C1',0,30,-3),('3','3','商品销售','2026-11-30','C1',500,0,50),"
            "('4','4','客户退货','2026-12-02','O''Neil',0,8,0)"));
        // C9's ticket exists only in the working table, which the queries must not read.
        t.db().execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,"
                                      "CLIENT_ID,SELL_TOTAL_REAL_MONEY) VALUES ('5','5','商品销售','2026-12-03','C9',40)"));
        const PeriodCheck p = CheckPeriod(from, to);
        const auto k = TicketKinds(kinds);
        const auto got = QueryMemberTotals(card, p.from, p.to, k);
        // When no totals come back, the text compared is the kind-specific message instead.
        const QString text = got ? got->sales + QLatin1Char('/') + got->returns + QLatin1Char('/') + got->points
                                 : NoMemberTicketsText(card, k);
        QCOMPARE(text, totals);
        // The list shows the same tickets.
        if (got) {
            // Wrapping the list SQL in a COUNT subquery checks that it runs and lists at least one
            // ticket.
            Statement st = t.db().prepare(QStringLiteral("SELECT COUNT(*) FROM (") + MemberTicketsSql(card, p.from, p.to, k) + ")");
            QVERIFY(st.next());
            QVERIFY(st.value(0).toInt() >= 1);
        }
    }

    // The goods of a member by amount, the members of a goods with their profits, and
    // the ranking of every member.
    void goodsAndRanking() {
        kvtest::TestDatabase t;
        Database& db = t.db();
        db.execute(QStringLiteral(
            "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,CLIENT_ID,CLIENT_NAME,"
            "SELL_TOTAL_REAL_MONEY,RETURN_TOTAL_REAL_MONEY,SELL_INTEGRAL) VALUES "
            "('1','1','商品销售','2026-12-01','C1','甲',100,0,10),('2','2','客户退货','2026-12-02','C1','甲',0,30,-3),"
            "('3','3','商品销售','2026-12-03','C2','乙',300,0,30),('4','4','商品销售','2026-12-03','',NULL,999,0,0)"));
        db.execute(QStringLiteral(
            "INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER,"
            "SELL_REAL_MONEY,SELL_COST_PRICE,RETURN_NUMBER,RETURN_REAL_MONEY,RETURN_COST_PRICE) VALUES "
            "('1','1','G1','苹果',2,20,6,0,0,0),('2','1','G2','梨',1,80,50,0,0,0),('3','2','G1','苹果',0,0,0,3,30,6),"
            "('4','3','G1','苹果',10,100,6,0,0,0),('5','4','G1','苹果',1,10,6,0,0,0)"));
        const QDate from(2026, 12, 1), to(2026, 12, 31);
        QStringList rows;
        Statement goods = db.prepare(MemberGoodsSql(QStringLiteral("C1"), from, to, TicketKinds::All, 1));
        while (goods.next()) rows << goods.value(0).toString() + QLatin1Char(':') + goods.value(10).toString();
        // Column 10 holds C1's G1 and G2 amounts, 20 and 80; ticket 2 holds only returned units.
        QCOMPARE(rows, QStringList({"G1:20", "G2:80"}));

        rows.clear();
        Statement members = db.prepare(GoodsMembersSql(QStringLiteral("G1"), from, to));
        while (members.next())
            rows << members.value(0).toString() + QLatin1Char(':') + QString::number(members.value(7).toDouble()) +
                        QLatin1Char('/') + QString::number(members.value(13).toDouble());
        // C1 sold 2 units for 20 at cost 6, giving 20 − 12 = 8. C1 returned 3 units worth 30,
        // giving −(30 − 18) = −12. C2 made 100 − 60 = 40.
        QCOMPARE(rows, QStringList({"C1:8/-12", "C2:40/0"}));  // the ticket without a member is left out

        rows.clear();
        for (bool byReturns : {false, true}) {
            Statement rank = db.prepare(MemberRankingSql(from, to, byReturns));
            QStringList ids;
            while (rank.next()) ids << rank.value(0).toString();
            rows << ids.join(QLatin1Char(','));
        }
        // By sales, C2's 300 outranks C1's 100. By returns, C1's 30 outranks C2's 0. The 999 with
        // no member appears in neither order.
        QCOMPARE(rows, QStringList({"C2,C1", "C1,C2"}));
    }

    void birthdayDays() {
        kvtest::TestDatabase t;
        // Negative and over-31 counts are refused with a message, while empty text gives 0.
        QCOMPARE(CheckBirthdayDays(QStringLiteral("-1")).message, QStringLiteral("必须输入指定的天数"));
        QCOMPARE(CheckBirthdayDays(QStringLiteral("32")).message, QStringLiteral("必须输入指定的天数不能大于31天"));
        QCOMPARE(CheckBirthdayDays(QString()).days, 0);
        QCOMPARE(CheckBirthdayDays(QStringLiteral("31")).days, 31);
        // A count of 0 heads the list with the given day, and any other count with the number of
        // days.
        QCOMPARE(BirthdayHeading(0, QDate(2026, 6, 10)), QStringLiteral("2026年06月10日"));
        QCOMPARE(BirthdayHeading(7, QDate(2026, 6, 10)), QStringLiteral("7天内"));
        QCOMPARE(ReadBirthdayNumber(5), 5);
        // Before any write, the read returns its argument. After the write, the stored text 10 is
        // read back as a number.
        WriteBirthdayNumber(QStringLiteral("10"));
        QCOMPARE(ReadSetting(QStringLiteral("KVClientBirthdayNumber")), QStringLiteral("10"));
        QCOMPARE(ReadBirthdayNumber(5), 10);
    }
};

QTEST_GUILESS_MAIN(TestMemberQuery)
#include "tst_memberquery.moc"
