// Points rules, the settlement's member update, card status with the reject date, card
// reader cleaning, and gift verification against a member's totals.
#include "TestDatabase.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "members/GiftLogic.h"
#include "members/MemberLogic.h"
#include "members/MemberReports.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Every insert and read in this file goes through this connection name, so it reaches the database
// that each test's TestDatabase has open.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Inserts one member card with a fixed CLIENT_DATE. The id and status pass through Quoted, so ids
// with an apostrophe such as C'1 survive. An empty rejectDate writes SQL NULL; otherwise it goes
// through DateLiteral. A failed QVERIFY here returns only from this helper.
void addCard(const QString& id, const QString& status, double integral, double guerdon, double used = 0,
             const QString& rejectDate = {}) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,STATUS,SUM_INTEGRAL,"
                                        "SUM_GUERDON_MONEY,SUM_USE_MONEY,REJECT_DATE) VALUES(%1,'01/02/2026',%2,%3,%4,%5,%6)")
                             .arg(Quoted(id), Quoted(status), QString::number(integral), QString::number(guerdon),
                                  QString::number(used), rejectDate.isEmpty() ? QStringLiteral("NULL") : DateLiteral(rejectDate))));
}

// Reads one card column as text. The column name is pasted in unquoted, so it must be a real
// column. The tests compare cleared columns such as REJECT_DATE with QString(), so they rely on
// NULL reading back as empty.
QString cardValue(const QString& id, const QString& column) {
    return QueryString(kDb, QStringLiteral("SELECT %1 FROM KV_CLIENT_TABLE WHERE CLIENT_ID = %2").arg(column, Quoted(id)));
}

// Adds a gift order with a fixed date, name and a count of 1. The money goes to GIFT_MONEY and the
// points to DEC_INTEGRAL. The card is not checked here, which giftUnknownCard relies on.
void addGift(const QString& order, const QString& card, double money, double points, const QString& status = "未审核") {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_CLIENT_GIFT_TABLE(GIFT_ORDER_ID,GIFT_DATE,CLIENT_ID,GIFT_NAME,"
                                        "GIFT_NUMBER,GIFT_MONEY,DEC_INTEGRAL,STATUS) VALUES(%1,'03/04/2026',%2,'毛巾',1,%3,%4,%5)")
                             .arg(Quoted(order), Quoted(card), QString::number(money), QString::number(points), Quoted(status))));
}

// Prepares q as the card window's query: its description, cached updates, the status edit value
// and the working date and user for stamps, all set before open(). It then loads the single card.
void openCard(TKVQuery& q, const QString& id) {
    DescribeClientQuery(q);
    q.cachedUpdates = true;
    q.addStatusEditValue(QStringLiteral("未审核"));
    q.setWorkingDate(AppToday, AppUserName);
    q.setSql(ClientByCardSql(id));
    q.open();
}

void openGift(TKVQuery& q, const QString& order) {
    DescribeGiftQuery(q, false);
    q.cachedUpdates = true;
    q.setWorkingDate(AppToday, AppUserName);
    // The condition is appended straight after kGiftFindHead, so that head must end where a WHERE
    // condition can follow.
    q.setSql(QString::fromLatin1(kGiftFindHead) + QStringLiteral("GIFT_ORDER_ID = ") + Quoted(order));
    q.open();
}

// PointsForAmount and the gift and total code read these globals, not arguments. init() turns
// points off before each test so settings cannot leak between tests.
void setRules(bool on, int unit, int minimum, const QString& keep) {
    PointsOn = on;
    PointMoneyUnit = unit;
    PointMinAmount = minimum;
    PointKeepFraction = keep;
}

}  // namespace

class TestMemberLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test. The user name here is what later appears in VERIFY_NAME, and the
    // date is what appears as the report's print date.
    void init() {
        AppUserName = QStringLiteral("张三");
        AppToday = QStringLiteral("2026-12-12");
        setRules(false, 0, 0, QString());
    }

    // With unit 10, the amount is first rounded to whole money half to even (149.5→150, 148.5→148,
    // 150.5→150) and then divided by the unit, dropping the fraction: 148/10 gives 14. Only "是"
    // keeps fractions (25/10 = 2.50), and a return makes the result negative. A unit of zero or
    // less, or points turned off, gives an empty string rather than "0".
    void pointsForAmount_data() {
        QTest::addColumn<bool>("on");
        QTest::addColumn<int>("unit");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<QString>("keep");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("points");
        const QString sale = QStringLiteral("商品销售"), back = QStringLiteral("客户退货");
        QTest::newRow("149.5 rounds up to 150") << true << 10 << 0 << "否" << sale << 149.5 << "15";
        QTest::newRow("148.5 rounds down to 148") << true << 10 << 0 << "否" << sale << 148.5 << "14";
        QTest::newRow("150.5 rounds down to 150") << true << 10 << 0 << "否" << sale << 150.5 << "15";
        QTest::newRow("9.49 earns none") << true << 10 << 0 << "否" << sale << 9.49 << "0";
        QTest::newRow("below the minimum") << true << 10 << 100 << "否" << sale << 99.99 << "0";
        QTest::newRow("at the minimum") << true << 10 << 100 << "否" << sale << 100.0 << "10";
        QTest::newRow("fractions kept") << true << 10 << 0 << "是" << sale << 25.0 << "2.50";
        QTest::newRow("fractions kept, return") << true << 10 << 0 << "是" << back << 25.0 << "-2.50";
        QTest::newRow("whole points, return") << true << 10 << 0 << "否" << back << 149.5 << "-15";
        QTest::newRow("other text keeps no fraction") << true << 10 << 0 << "yes" << sale << 25.0 << "2";
        QTest::newRow("unit 0") << true << 0 << 0 << "是" << sale << 500.0 << "";
        QTest::newRow("negative unit") << true << -10 << 0 << "否" << sale << 500.0 << "";
        QTest::newRow("points off") << false << 10 << 0 << "否" << sale << 500.0 << "";
    }
    void pointsForAmount() {
        QFETCH(bool, on);
        QFETCH(int, unit);
        QFETCH(int, minimum);
        QFETCH(QString, keep);
        QFETCH(QString, kind);
        QFETCH(double, amount);
        QFETCH(QString, points);
        // The row's rules must be in the globals before the call, because PointsForAmount takes
        // only the kind and the amount.
        setRules(on, unit, minimum, keep);
        QCOMPARE(PointsForAmount(kind, amount), points);
    }

    // The settings row rounds half to even; no row keeps the values; text that is no
    // number gives no unit, so no points.
    void loadPointSettings() {
        TestDatabase t;
        // With no settings row yet, these values must come through LoadPointSettings unchanged.
        setRules(true, 7, 3, QStringLiteral("x"));
        BirthdayAdvanceDays = 4;
        LoadPointSettings();
        QCOMPARE(PointMoneyUnit, 7);
        QCOMPARE(BirthdayAdvanceDays, 4);

        // The row is rounded half to even: 2.5→2, 3.5→4 and 0.5→0. The text "是" is copied as it
        // stands.
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_SET_INTEGRAL_TABLE(SET_ID,BUY_MONEY_INTEGRAL,BUY_MIN_INTEGRAL,"
                                            "USE_DECIMAL_INTEGRAL,ADVANCE_BIRTHDAY_NUMBER) VALUES('T1',2.5,3.5,'是',0.5)")));
        LoadPointSettings();
        QCOMPARE(PointMoneyUnit, 2);
        QCOMPARE(PointMinAmount, 4);
        QCOMPARE(BirthdayAdvanceDays, 0);
        QCOMPARE(PointKeepFraction, QStringLiteral("是"));

        QVERIFY(ExecSql(kDb, QStringLiteral("UPDATE KV_SET_INTEGRAL_TABLE SET BUY_MONEY_INTEGRAL = NULL")));
        LoadPointSettings();
        QCOMPARE(PointMoneyUnit, 0);
        // Points are switched on explicitly, so the empty result can come only from the zero unit.
        PointsOn = true;
        QCOMPARE(PointsForAmount(QStringLiteral("商品销售"), 100), QString());
    }

    void updateMemberTotals() {
        TestDatabase t;
        // Starts with 10 points and 100.25 spent.
        addCard(QStringLiteral("C'1"), QStringLiteral("卡有效"), 10, 0, 100.25);
        // An unknown card reports NoSuchCard, and the count below shows no card row is created for
        // it.
        QCOMPARE(UpdateMemberTotals(QStringLiteral("C2"), 2, QStringLiteral("四舍五入"), 5, 50), MemberTotalsResult::NoSuchCard);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_CLIENT_TABLE")), 1);

        PointKeepFraction = QStringLiteral("否");
        // Spending 100.25+49.754=150.004 rounds to 150 at two decimals. With fractions off,
        // 10+4.6=14.6 becomes 15 points.
        QCOMPARE(UpdateMemberTotals(QStringLiteral("C'1"), 2, QStringLiteral("四舍五入"), 4.6, 49.754),
                 MemberTotalsResult::Done);
        QCOMPARE(cardValue("C'1", "SUM_USE_MONEY"), QStringLiteral("150"));   // 150.004 to two decimals
        QCOMPARE(cardValue("C'1", "SUM_INTEGRAL"), QStringLiteral("15"));     // 14.6 to a whole point
        PointKeepFraction = QStringLiteral("是");
        // One decimal: 150−0.04=149.96 rounds to 150.0 and reads back as 150. With fractions kept,
        // 15−2.5 stays 12.5.
        QCOMPARE(UpdateMemberTotals(QStringLiteral("C'1"), 1, QStringLiteral("四舍五入"), -2.5, -0.04),
                 MemberTotalsResult::Done);
        QCOMPARE(cardValue("C'1", "SUM_USE_MONEY"), QStringLiteral("150"));
        QCOMPARE(cardValue("C'1", "SUM_INTEGRAL"), QStringLiteral("12.5"));
    }

    // Reader framing (";" and "?", in half or full width) is stripped. Only the first track is
    // kept, and blanks inside the framing and repeated leading semicolons are dropped. Quotes and
    // percent signs are ordinary characters, and framing alone leaves an empty number.
    void cleanCardNumber_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("clean");
        QTest::newRow("bare") << "123" << "123";
        QTest::newRow("reader framing") << ";123?" << "123";
        QTest::newRow("full-width framing") << "；123？" << "123";
        QTest::newRow("full-width, then more") << "；123？45" << "123";
        QTest::newRow("two tracks") << ";123?;456?" << "123";
        QTest::newRow("blanks inside the framing") << "; 123 ?" << "123";
        QTest::newRow("three semicolons") << ";;;77" << "77";
        QTest::newRow("quote and percent kept") << "A'1%" << "A'1%";
        QTest::newRow("only framing") << ";?" << "";
    }
    void cleanCardNumber() {
        QFETCH(QString, typed);
        QFETCH(QString, clean);
        QCOMPARE(CleanCardNumber(typed), clean);
    }

    // The reminder window runs from days before to days after the birthday in today's year,
    // wrapping across the new year both ways. A 29 February birthday falls on 28 February in other
    // years. Slash dates are accepted, and 2026-02-20 is 8 days before 28 February, beyond 5.
    void birthdayReminder_data() {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("today");
        QTest::addColumn<int>("days");
        QTest::addColumn<bool>("reminded");
        QTest::newRow("today") << "1980-12-12" << "2026-12-12" << 0 << true;
        QTest::newRow("in three days") << "1980-12-15" << "2026-12-12" << 3 << true;
        QTest::newRow("in four days") << "1980-12-16" << "2026-12-12" << 3 << false;
        QTest::newRow("three days ago") << "1980/12/9" << "2026-12-12" << 3 << true;
        QTest::newRow("29 February, leap year") << "1980-02-29" << "2028-02-28" << 1 << true;
        QTest::newRow("29 February, other year: 28 February") << "1980-02-29" << "2026-02-28" << 0 << true;
        QTest::newRow("29 February, other year, too far") << "1980-02-29" << "2026-02-20" << 5 << false;
        QTest::newRow("over the new year") << "1980-01-02" << "2026-12-30" << 3 << true;
        QTest::newRow("just past the new year") << "1980-12-30" << "2027-01-02" << 3 << true;
        QTest::newRow("no birthday") << "" << "2026-12-12" << 9 << false;
    }
    void birthdayReminder() {
        QFETCH(QString, birthday);
        QFETCH(QString, today);
        QFETCH(int, days);
        QFETCH(bool, reminded);
        const QString text = BirthdayReminderText(birthday, today, days);
        QCOMPARE(!text.isEmpty(), reminded);
        // The text must carry the birth year, not the current year.
        if (reminded) QVERIFY(text.startsWith(QStringLiteral("该会员的生日是：1980年")));
    }

    // Every change of status: voiding asks for the date (also the first time), a closed
    // question changes nothing, a valid card loses its date, the same status does nothing.
    void cardStatus() {
        TestDatabase t;
        RecordMessages rec;
        addCard(QStringLiteral("V'1"), QStringLiteral("未审核"), 0, 0);
        TKVQuery q;
        openCard(q, QStringLiteral("V'1"));
        int asked = 0;
        std::optional<QString> answer;
        // Counts each time the reject date is asked for. An empty optional stands for a closed
        // question.
        const AskRejectDate ask = [&] {
            ++asked;
            return answer;
        };

        QVERIFY(!ChangeCardStatus(q, QStringLiteral("卡作废"), ask));  // closed: nothing
        QCOMPARE(asked, 1);
        QCOMPARE(cardValue("V'1", "STATUS"), QStringLiteral("未审核"));

        // The slash date is stored in dashed form, and the verifier is stamped from AppUserName.
        answer = QStringLiteral("2026/11/30");
        QVERIFY(ChangeCardStatus(q, QStringLiteral("卡作废"), ask));
        QCOMPARE(asked, 2);
        QCOMPARE(cardValue("V'1", "STATUS"), QStringLiteral("卡作废"));
        QCOMPARE(cardValue("V'1", "REJECT_DATE"), QStringLiteral("2026-11-30"));
        QCOMPARE(cardValue("V'1", "VERIFY_NAME"), QStringLiteral("张三"));
        QCOMPARE(cardValue("V'1", "EDIT_NAME"), QString());  // no edit stamp from the status command

        // The status is unchanged, so ChangeCardStatus returns false without asking again.
        QVERIFY(!ChangeCardStatus(q, QStringLiteral("卡作废"), ask));  // the same status
        QCOMPARE(asked, 2);

        // Making the card valid asks nothing and clears REJECT_DATE.
        QVERIFY(ChangeCardStatus(q, QStringLiteral("卡有效"), ask));
        QCOMPARE(asked, 2);
        QCOMPARE(cardValue("V'1", "STATUS"), QStringLiteral("卡有效"));
        QCOMPARE(cardValue("V'1", "REJECT_DATE"), QString());
        QVERIFY(rec->messages.isEmpty());
    }

    // The 350/100 member: a gift of 50 for 200 points and its reset; the button turns over.
    void giftVerifyAndReset() {
        TestDatabase t;
        RecordMessages rec;
        PointKeepFraction = QStringLiteral("否");
        // The card starts with 350 points and 100 of gift money. Verifying a gift of 50 for 200
        // points gives 150 and 150, and resetting restores 350 and 100.
        addCard(QStringLiteral("M'1"), QStringLiteral("卡有效"), 350, 100);
        addGift(QStringLiteral("G1"), QStringLiteral("M'1"), 50, 200);
        TKVQuery q;
        openGift(q, QStringLiteral("G1"));
        // Gift money is rounded to two decimals, half up.
        const Rounding money{2, QStringLiteral("四舍五入")};

        QCOMPARE(GiftButtonCaption(q), QStringLiteral("审核"));
        QVERIFY(ToggleGiftVerification(q, money));
        QCOMPARE(cardValue("M'1", "SUM_INTEGRAL"), QStringLiteral("150"));
        QCOMPARE(cardValue("M'1", "SUM_GUERDON_MONEY"), QStringLiteral("150"));
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("已审核"));
        QCOMPARE(QueryString(kDb, "SELECT VERIFY_NAME FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("张三"));
        QCOMPARE(GiftButtonCaption(q), QStringLiteral("重置"));

        QVERIFY(ToggleGiftVerification(q, money));
        QCOMPARE(cardValue("M'1", "SUM_INTEGRAL"), QStringLiteral("350"));
        QCOMPARE(cardValue("M'1", "SUM_GUERDON_MONEY"), QStringLiteral("100"));
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("未审核"));
        QCOMPARE(GiftButtonCaption(q), QStringLiteral("审核"));

        // Fractions kept: 12.5 points come off exactly.
        PointKeepFraction = QStringLiteral("是");
        QVERIFY(ExecSql(kDb, "UPDATE KV_CLIENT_GIFT_TABLE SET DEC_INTEGRAL = 12.5"));
        // The row was changed behind the query, so it must be reopened before the new 12.5 is
        // seen. 350−12.5=337.5 stays exact only because fractions are kept.
        ReopenQuery(q, q.sql());
        QVERIFY(ToggleGiftVerification(q, money));
        QCOMPARE(cardValue("M'1", "SUM_INTEGRAL"), QStringLiteral("337.5"));
        QVERIFY(rec->messages.isEmpty());
    }

    // An unknown card: No leaves everything; Yes verifies without touching any member.
    void giftUnknownCard() {
        TestDatabase t;
        RecordMessages rec;
        addCard(QStringLiteral("M1"), QStringLiteral("卡有效"), 350, 100);
        addGift(QStringLiteral("G1"), QStringLiteral("X'9"), 50, 200);
        TKVQuery q;
        openGift(q, QStringLiteral("G1"));
        const Rounding money{2, QStringLiteral("四舍五入")};

        // With no recorded answers the question is taken as No, so the gift stays unverified.
        QVERIFY(!ToggleGiftVerification(q, money));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员卡号：X'9\n会员卡资料数据库中没有该卡号的会员卡记录,是否审核 ?")});
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("未审核"));

        rec->clear();
        rec->answers = {true};
        // Yes verifies the gift, yet card M1 keeps its 350 points, since the gift names a
        // different card.
        QVERIFY(ToggleGiftVerification(q, money));
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("已审核"));
        QCOMPARE(cardValue("M1", "SUM_INTEGRAL"), QStringLiteral("350"));

        rec->clear();
        // Resetting a gift on an unknown card asks its own question, worded for reset.
        QVERIFY(!ToggleGiftVerification(q, money));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员卡号：X'9\n会员卡资料数据库中没有该卡号的会员卡记录,是否重置 ?")});
    }

    // The status save fails after the member update: the member keeps its totals.
    void giftVerifyIsOneTransaction() {
        TestDatabase t;
        RecordMessages rec;
        addCard(QStringLiteral("M1"), QStringLiteral("卡有效"), 350, 100);
        addGift(QStringLiteral("G1"), QStringLiteral("M1"), 50, 200);
        TKVQuery q;
        openGift(q, QStringLiteral("G1"));
        // The record went away behind the window's back: saving its status fails.
        QVERIFY(ExecSql(kDb, "DELETE FROM KV_CLIENT_GIFT_TABLE"));
        bool changed = true;
        try {
            // The failing save may either throw or return false. Both count as no change, and the
            // member's unchanged totals show the earlier update was undone.
            changed = ToggleGiftVerification(q, Rounding{2, QStringLiteral("四舍五入")});
        } catch (const std::exception&) {
            changed = false;
        }
        QVERIFY(!changed);
        QCOMPARE(cardValue("M1", "SUM_INTEGRAL"), QStringLiteral("350"));
        QCOMPARE(cardValue("M1", "SUM_GUERDON_MONEY"), QStringLiteral("100"));
        QVERIFY(!rec->messages.isEmpty());
    }
    // The member list: the closing line's sums start from zero at each printing, money
    // with the currency sign, points without; the preview's export has the totals.
    void memberListReport() {
        TestDatabase t;
        AppStoreName = QStringLiteral("丰和超市");
        // The totals worked out: spent 1234.5+100=1334.5, points 10.5+4=14.5 and gift money
        // 20+0.25=20.25. The voided card is counted too.
        addCard(QStringLiteral("C'1"), QStringLiteral("卡有效"), 10.5, 20, 1234.5);
        addCard(QStringLiteral("C2"), QStringLiteral("卡作废"), 4, 0.25, 100);
        TKVQuery q;
        openCard(q, QStringLiteral("C2"));
        // openCard gives the query the card description, and reopening with the all-rows SQL
        // widens it to every member.
        ReopenQuery(q, ClientAllRowsSql());
        const QString line = QStringLiteral("合计：消费累计 ￥1,334.5    积分累计 14.5    赠送累计 ￥20.25");
        // Printing twice must give the same line, which shows the sums start again from zero at
        // each printing.
        for (int printing = 0; printing < 2; ++printing) {
            const TListPrint p = MemberListPrint(q);
            QCOMPARE(p.report.summaryLines, QStringList{line});
            QCOMPARE(p.excel.Footer.size(), size_t(3));
            QCOMPARE(p.excel.Footer[0].Name, QStringLiteral("￥1,334.5"));
            QCOMPARE(p.excel.Footer[1].Caption, QStringLiteral("积分累计合计"));
            QCOMPARE(p.excel.Fields.size(), size_t(14));
        }
        // The laid-out page must hold the title, the store name from AppStoreName, a card id, the
        // summary line and a print date taken from AppToday.
        const TReportLayout layout = LayoutReport(MemberListPrint(q).report, q);
        QCOMPARE(layout.pageCount(), 1);
        QStringList texts;
        for (const TReportItem& i : layout.pages[0].items) texts << i.text;
        for (const QString& expected : {QStringLiteral("会员卡资料报表"), QStringLiteral("丰和超市"), QStringLiteral("C'1"), line,
                                        QStringLiteral("打印日期:2026-12-12")})
            QVERIFY2(texts.contains(expected), qPrintable(expected));
    }
};

QTEST_MAIN(TestMemberLogic)
#include "tst_memberlogic.moc"
