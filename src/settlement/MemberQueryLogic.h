#pragma once
// The member queries without widgets: the period checks and conditions, the member's
// totals over settled tickets, the statements of the member windows, and the birthday
// finder (which valid cards have a birthday within the next days).

#include <QDate>
#include <QStringList>
#include <optional>

namespace kv {

// The birthday's next occurrence on or after today: this year's when it has not passed,
// else next year's (so 30 December finds 2 January); 29 February falls on 28 February
// in years without it.
QDate NextBirthday(const QDate& birthday, const QDate& today);
// True when the next occurrence lies 0 to days days after today (both ends included).
bool BirthdayWithin(const QDate& birthday, const QDate& today, int days);
// The card ids (cards not void, in card order) whose birthday falls within the days.
QStringList FindBirthdayMembers(const QDate& today, int days);
// "共找到 " + count + " 个在 " + days + " 日内过生日的会员"
QString BirthdayFoundText(int count, int days);

// ---- periods ----

// The checks of a typed period, in order: an empty or malformed start, an empty or
// malformed end, an end before the start (equal dates pass). `field` is 0 for the
// start and 1 for the end, where the focus goes.
struct PeriodCheck {
    QString message;  // empty when the period is good
    int field = 0;
    QDate from, to;
    bool ok() const { return message.isEmpty(); }
};
PeriodCheck CheckPeriod(const QString& fromText, const QString& toText);

// Which tickets count: all, sales only or returns only.
enum class TicketKinds { All, Sales, Returns };
// " SELL_DATE <='MM/DD/YYYY'  AND SELL_DATE >='MM/DD/YYYY'", both ends included; with
// a kind the SELL_TYPE comes first. `column` may carry a table prefix ("B.SELL_DATE").
QString PeriodCondition(const QDate& from, const QDate& to, TicketKinds kinds = TicketKinds::All,
                        const QString& column = QStringLiteral("SELL_DATE"));

// ---- one member ----

struct MemberTotals {
    QString sales, returns, points;  // as the engine returns them; empty when null
};
// The member's settled totals in the period; nothing when no ticket counts.
std::optional<MemberTotals> QueryMemberTotals(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds);
// "会员卡号：" + card + line break + the "no tickets" sentence of the kind.
QString NoMemberTicketsText(const QString& card, TicketKinds kinds);
// The member's tickets, by date and number.
QString MemberTicketsSql(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds);

// The goods one member bought; order 0 by quantity, 1 by amount, 2 by goods code.
QString MemberGoodsSql(const QString& card, const QDate& from, const QDate& to, TicketKinds kinds, int order);
// The members who bought one goods, with their profits.
QString GoodsMembersSql(const QString& goodsId, const QDate& from, const QDate& to);

// Every member's totals in the period, ranked by sales (or by returns).
QString MemberRankingSql(const QDate& from, const QDate& to, bool byReturns);

// ---- birthdays ----

// The finder's typed number of days: a refusal, or the days (empty counts 0).
struct BirthdayDays {
    QString message;
    int days = 0;
};
BirthdayDays CheckBirthdayDays(const QString& text);
// N + "天内", or today as "YYYY年MM月DD日" when N is 0.
QString BirthdayHeading(int days, const QDate& today);
// The look-ahead days kept per machine ("KVClientBirthdayNumber"); `fallback` when unset.
int ReadBirthdayNumber(int fallback);
void WriteBirthdayNumber(const QString& typed);
// The card ids as a condition of KV_CLIENT_TABLE (" CLIENT_ID IN ('a','b')", or one
// that matches nothing).
QString CardListCondition(const QStringList& ids);

}  // namespace kv
