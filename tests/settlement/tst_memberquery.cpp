// The birthday finder: the next occurrence (also across the year end), 29 February in
// common years, both ends of the window, and void cards left out.
#include "TestDatabase.h"
#include "data/Database.h"
#include "settlement/MemberQueryLogic.h"

#include <QtTest>

using namespace kv;

class TestMemberQuery : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void within_data() {
        QTest::addColumn<QDate>("birthday");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("found");
        QTest::newRow("7 days, last day") << QDate(1980, 6, 17) << QDate(2026, 6, 10) << 7 << true;
        QTest::newRow("7 days, one too far") << QDate(1980, 6, 18) << QDate(2026, 6, 10) << 7 << false;
        QTest::newRow("today") << QDate(1990, 6, 10) << QDate(2026, 6, 10) << 0 << true;
        QTest::newRow("yesterday is next year") << QDate(1990, 6, 9) << QDate(2026, 6, 10) << 7 << false;
        QTest::newRow("across the year end") << QDate(1975, 1, 2) << QDate(2026, 12, 30) << 7 << true;
        QTest::newRow("29 Feb on 28 Feb") << QDate(2000, 2, 29) << QDate(2026, 2, 28) << 0 << true;
        QTest::newRow("29 Feb kept in a leap year") << QDate(2000, 2, 29) << QDate(2028, 2, 28) << 0 << false;
        QTest::newRow("29 Feb from late in a common year") << QDate(2000, 2, 29) << QDate(2026, 12, 31) << 60 << true;
    }
    void within() {
        QFETCH(QDate, birthday);
        QFETCH(QDate, today);
        QFETCH(int, days);
        QFETCH(bool, found);
        QCOMPARE(BirthdayWithin(birthday, today, days), found);
    }

    void findsValidCardsInOrder() {
        kvtest::TestDatabase t;
        const auto add = [&](const char* id, const char* status, const QVariant& birthday) {
            t.db().execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,STATUS,CLIENT_BIRTHDAY) VALUES (:I,:S,:B)"),
                           {{"I", QString::fromUtf8(id)}, {"S", QString::fromUtf8(status)}, {"B", birthday}});
        };
        add("C3", "卡有效", QDate(1980, 1, 2));
        add("C1", "未审核", QDate(1981, 12, 31));
        add("C2", "卡作废", QDate(1982, 1, 1));
        add("C4", "卡有效", QVariant());
        add("C5", "卡有效", QDate(1983, 3, 1));
        QCOMPARE(FindBirthdayMembers(QDate(2026, 12, 30), 7), (QStringList{"C1", "C3"}));
        QCOMPARE(BirthdayFoundText(2, 7), QStringLiteral("共找到 2 个在 7 日内过生日的会员"));
    }
};

QTEST_GUILESS_MAIN(TestMemberQuery)
#include "tst_memberquery.moc"
