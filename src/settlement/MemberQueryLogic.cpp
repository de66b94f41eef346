/*
 * Checks typed periods, builds the SQL text of the member windows and reads a member's totals and
 * birthdays from the main database. CheckPeriod turns the two typed dates into a PeriodCheck; its
 * from and to then feed PeriodCondition, which every statement builder here uses as its date
 * filter. CardCondition adds the card and kind to it. QueryMemberTotals runs its statement at
 * once, and so does FindBirthdayMembers, which tests each card through NextBirthday and
 * BirthdayWithin. The other builders return text for the windows to run. The birthday look-ahead
 * is kept in a setting, written as typed and read back as a rounded number.
 */
#include "settlement/MemberQueryLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/SqlText.h"
#include "forms/AnalyzeLogic.h"
#include "platform/Settings.h"

#include <cmath>

namespace kv {

namespace {
// Only 29 February can make the date invalid for a valid birthday; it falls back to 28 February.
QDate InYear(const QDate& birthday, int year) {
    const QDate d(year, birthday.month(), birthday.day());
    return d.isValid() ? d : QDate(year, 2, 28);  // 29 February in a common year
}
}  // namespace

QDate NextBirthday(const QDate& birthday, const QDate& today) {
    // An unreadable birthday yields an invalid date, which BirthdayWithin and FindBirthdayMembers
    // treat as no match.
    if (!birthday.isValid() || !today.isValid()) return {};
    const QDate thisYear = InYear(birthday, today.year());
    // Example: born 2 January, today 30 December. This year's 2 January lies before today, so next
    // year's is taken. A birthday today counts as this year's.
    return thisYear >= today ? thisYear : InYear(birthday, today.year() + 1);
}

bool BirthdayWithin(const QDate& birthday, const QDate& today, int days) {
    const QDate next = NextBirthday(birthday, today);
    // The next occurrence is never before today, so daysTo is 0 or more; days 0 matches only a
    // birthday today.
    return next.isValid() && today.daysTo(next) <= days;
}

QStringList FindBirthdayMembers(const QDate& today, int days) {
    QStringList found;
    Statement st = Database::main().prepare(
        QStringLiteral("SELECT CLIENT_ID, CLIENT_BIRTHDAY FROM KV_CLIENT_TABLE WHERE STATUS <> '卡作废' ORDER BY CLIENT_ID"));
    while (st.next()) {
        // The first ten characters hold the date part when the stored value carries a time after
        // it; anything unparsable is skipped.
        const QDate birthday = QDate::fromString(st.value(1).toString().left(10), Qt::ISODate);
        if (BirthdayWithin(birthday, today, days)) found << st.value(0).toString();
    }
    return found;
}

QString BirthdayFoundText(int count, int days) {
    return QStringLiteral("共找到 %1 个在 %2 日内过生日的会员").arg(count).arg(days);
}

namespace {

QString S(const char* text) { return QString::fromUtf8(text); }

QDate ParseDate(const QString& text) {
    const QString t = text.trimmed();
    // Formats are tried in order; the single-letter ones also accept one-digit months and days,
    // such as "2000-1-5".
    for (const char* f : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QString::fromLatin1(f));
        if (d.isValid()) return d;
    }
    return {};
}

// Only called when a kind is chosen; anything but Returns maps to the sales type.
QString KindName(TicketKinds k) { return k == TicketKinds::Returns ? S("客户退货") : S("商品销售"); }

QString CardCondition(const QString& card, TicketKinds kinds) {
    // Appended after PeriodCondition, so it starts with AND.
    QString c = S("  AND  CLIENT_ID = ") + Quoted(card);
    if (kinds != TicketKinds::All) c += S(" AND  SELL_TYPE = ") + Quoted(KindName(kinds));
    return c;
}

}  // namespace

PeriodCheck CheckPeriod(const QString& fromText, const QString& toText) {
    const QString badDate = S("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日");
    PeriodCheck c;
    // Each refusal names the field the focus goes to: 0 for the start, 1 for the end. An end
    // before the start is put on the start field.
    if (fromText.trimmed().isEmpty()) return {S("必须有统计起始日期"), 0};
    c.from = ParseDate(fromText);
    if (!c.from.isValid()) return {badDate, 0};
    if (toText.trimmed().isEmpty()) return {S("必须有统计终止日期"), 1};
    c.to = ParseDate(toText);
    if (!c.to.isValid()) return {badDate, 1};
    // Equal dates pass, so a single day is a valid period.
    if (c.to < c.from) return {S("起始日期必须小于终止日期"), 0};
    return c;
}

QString PeriodCondition(const QDate& from, const QDate& to, TicketKinds kinds, const QString& column) {
    QString c = QStringLiteral(" ");
    // With a kind, the SELL_TYPE test comes first and is joined to the dates by AND.
    if (kinds != TicketKinds::All) c += S("SELL_TYPE = ") + Quoted(KindName(kinds)) + S(" AND ");
    return c + column + S(" <=") + DateLiteral(to) + S("  AND ") + column + S(" >=") + DateLiteral(from);
}

// The period is filtered without a kind; CardCondition adds both the card and the kind.
std::optional<MemberTotals> QueryMemberTotals(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds) {
    Statement st = Database::main().prepare(
        S("SELECT SUM(RETURN_TOTAL_REAL_MONEY) AS RETURN_TOTAL_REAL_MONEY,SUM(SELL_TOTAL_REAL_MONEY) AS "
          "SELL_TOTAL_REAL_MONEY,SUM(SELL_INTEGRAL) AS SELL_INTEGRAL,COUNT(*) AS TICKETS FROM KV_POS_MASTER_TABLE  WHERE  ") +
        PeriodCondition(from, to) + CardCondition(card, kinds));
    // No ticket in the period is no row: the aggregate row of an empty set is not a total.
    if (!st.next() || st.value(3).toInt() == 0) return std::nullopt;
    // A null sum gives an empty text. Otherwise the sum is rounded to four places and trailing
    // zeros are dropped: 12.5000 becomes 12.5 and 8.0000 becomes 8.
    const auto text = [&st](int i) {
        if (st.value(i).isNull()) return QString();
        QString t = RoundText(4, S("四舍五入"), st.value(i).toDouble());
        if (t.contains(QLatin1Char('.'))) {
            while (t.endsWith(QLatin1Char('0'))) t.chop(1);
            if (t.endsWith(QLatin1Char('.'))) t.chop(1);
        }
        return t;
    };
    // Columns by index: 1 is sales, 0 is returns, 2 is points, in MemberTotals' field order.
    return MemberTotals{text(1), text(0), text(2)};
}

QString NoMemberTicketsText(const QString& card, TicketKinds kinds) {
    const char* tail = kinds == TicketKinds::All       ? "没有该卡号的会员的销售或退货纪录"
                       : kinds == TicketKinds::Sales ? "没有该卡号的会员的销售纪录"
                                                     : "没有该卡号的会员的退货纪录";
    return S("会员卡号：") + card + QLatin1Char('\n') + S(tail);
}

QString MemberTicketsSql(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds) {
    return S("SELECT * FROM KV_POS_MASTER_TABLE  WHERE  ") + PeriodCondition(from, to, kinds) + S("  AND CLIENT_ID = ") +
           Quoted(card) + S(" ORDER BY SELL_DATE,SELL_ID");
}

QString MemberGoodsSql(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds, int order) {
    // Indexed by order. qBound clamps any other value to 0..2, so 5 sorts by goods code and -1 by
    // quantity.
    static const char* orders[] = {" ORDER BY SELL_NUMBER,ENDPRODUCT_ID,ENDPRODUCT_NAME",
                                   " ORDER BY SELL_REAL_MONEY,ENDPRODUCT_ID,ENDPRODUCT_NAME",
                                   " ORDER BY ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER"};
    // The member, period and kind filter the master tickets in the subquery; lines are then summed
    // per goods.
    return S("SELECT ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,SUM(RETURN_NUMBER) AS RETURN_NUMBER,SUM(RETURN_MONEY) AS "
             "RETURN_MONEY,SUM(RETURN_KICKBACK_MONEY) AS RETURN_KICKBACK_MONEY,SUM(RETURN_REAL_MONEY) AS RETURN_REAL_MONEY,"
             "SUM(SELL_NUMBER) AS SELL_NUMBER,SUM(SELL_MONEY) AS SELL_MONEY,SUM(SELL_KICKBACK_MONEY) AS SELL_KICKBACK_MONEY,"
             "SUM(SELL_REAL_MONEY) AS SELL_REAL_MONEY FROM KV_POS_DETAIL_TABLE WHERE SELL_RECORD_ID IN(SELECT SELL_RECORD_ID "
             "FROM KV_POS_MASTER_TABLE WHERE ") +
           PeriodCondition(from, to) + CardCondition(card, kinds) +
           S(") GROUP BY ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT ") + S(orders[qBound(0, order, 2)]);
}

QString GoodsMembersSql(const QString& goodsId, const QDate& from, const QDate& to) {
    // Sale gain is real money minus cost times quantity; return gain is cost times quantity minus
    // real money. Tickets without a member are left out.
    return S("SELECT B.CLIENT_ID,B.CLIENT_NAME,SUM(A.SELL_MONEY) AS SELL_MONEY,SUM(A.SELL_NUMBER) AS SELL_NUMBER,"
             "SUM(A.SELL_KICKBACK_MONEY) AS SELL_KICKBACK_MONEY,SUM(A.SELL_REAL_MONEY) AS SELL_REAL_MONEY,"
             "SUM(A.SELL_COST_PRICE * A.SELL_NUMBER) AS SELL_COST_MONEY,SUM(A.SELL_REAL_MONEY - A.SELL_COST_PRICE * "
             "A.SELL_NUMBER) AS SELL_GAIN_MONEY, SUM(A.RETURN_MONEY) AS RETURN_MONEY,SUM(A.RETURN_NUMBER) AS RETURN_NUMBER,"
             "SUM(A.RETURN_KICKBACK_MONEY) AS RETURN_KICKBACK_MONEY,SUM(A.RETURN_REAL_MONEY) AS RETURN_REAL_MONEY,"
             "SUM(A.RETURN_COST_PRICE * A.RETURN_NUMBER) AS RETURN_COST_MONEY, SUM(A.RETURN_COST_PRICE * A.RETURN_NUMBER - "
             "A.RETURN_REAL_MONEY) AS RETURN_GAIN_MONEY FROM KV_POS_DETAIL_TABLE A,KV_POS_MASTER_TABLE B WHERE  "
             "A.SELL_RECORD_ID = B.SELL_RECORD_ID AND B.CLIENT_ID <> '' AND ") +
           PeriodCondition(from, to, TicketKinds::All, S("B.SELL_DATE")) + S(" AND A.ENDPRODUCT_ID = ") + Quoted(goodsId) +
           S(" GROUP BY B.CLIENT_ID,B.CLIENT_NAME ORDER BY B.CLIENT_ID,B.CLIENT_NAME");
}

QString MemberRankingSql(const QDate& from, const QDate& to, bool byReturns) {
    // Kinds are not filtered; the ordering column is the summed total, highest first.
    return S("SELECT A.CLIENT_ID,SUM(A.RETURN_TOTAL_REAL_MONEY) As RETURN_TOTAL_REAL_MONEY,SUM(A.SELL_TOTAL_REAL_MONEY) As "
             "SELL_TOTAL_REAL_MONEY,SUM(A.SELL_INTEGRAL) AS SELL_INTEGRAL FROM KV_POS_MASTER_TABLE A WHERE (A.CLIENT_ID <> '') "
             "AND ") +
           PeriodCondition(from, to, TicketKinds::All, S("A.SELL_DATE")) + S(" GROUP BY A.CLIENT_ID ") +
           (byReturns ? S(" ORDER BY RETURN_TOTAL_REAL_MONEY DESC") : S(" ORDER BY SELL_TOTAL_REAL_MONEY DESC"));
}

BirthdayDays CheckBirthdayDays(const QString& text) {
    const double n = ParseMoney(text);
    // The day count must lie from 0 to 31; a parsed 3.6 becomes 4 days.
    if (n < 0) return {S("必须输入指定的天数"), 0};
    if (n > 31) return {S("必须输入指定的天数不能大于31天"), 0};
    return {{}, int(std::lround(n))};
}

QString BirthdayHeading(int days, const QDate& today) {
    return days == 0 ? ChineseDateText(today) : QString::number(days) + S("天内");
}

// An unset or non-numeric setting gives fallback; "7.5" reads as 8, since lround rounds halves
// away from zero.
int ReadBirthdayNumber(int fallback) {
    bool ok = false;
    const double n = ReadSetting(S("KVClientBirthdayNumber")).trimmed().toDouble(&ok);
    return ok ? int(std::lround(n)) : fallback;
}

// The text is stored exactly as typed; ReadBirthdayNumber does the parsing.
void WriteBirthdayNumber(const QString& typed) { WriteSetting(S("KVClientBirthdayNumber"), typed); }

QString CardListCondition(const QStringList& ids) {
    // A condition that no row can satisfy, so an empty list shows no members instead of all of
    // them.
    if (ids.isEmpty()) return S(" CLIENT_ID = '0' AND CLIENT_ID <> '0' ");
    QStringList quoted;
    for (const QString& id : ids) quoted << Quoted(id);
    return S(" CLIENT_ID IN (") + quoted.join(QLatin1Char(',')) + S(") ");
}

}  // namespace kv
