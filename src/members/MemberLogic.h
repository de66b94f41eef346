#pragma once
// Member cards and points without widgets: the points rules the till reads, the
// settlement's update of a member's totals, the card status and reject date, the
// cleaning of what a card reader types, and the member window's query.

#include "data/KVQuery.h"

#include <QString>
#include <functional>
#include <optional>

namespace kv {

// The points rules of the till (process-wide; all start as 0, false or empty).
extern bool PointsOn;            // switch "积分设置"
extern bool BirthdayReminderOn;  // switch "生日提醒设置"
extern int PointMoneyUnit;       // money per point
extern int PointMinAmount;       // least amount due that earns points
extern QString PointKeepFraction;  // "是" keeps fractions of a point
extern int BirthdayAdvanceDays;

inline constexpr const char* kCardNew = "未审核";
inline constexpr const char* kCardValid = "卡有效";
inline constexpr const char* kCardVoid = "卡作废";
inline constexpr const char* kReturnKind = "客户退货";

// Round half to even to a whole number (2.5 gives 2, 3.5 gives 4); values beyond the
// int range are clamped, NaN gives 0.
int WholeNumber(double value);

// Points a ticket of the kind earns for its amount due: empty when points are off or
// there is no money unit, "0" below the minimum, negative for a return, two decimals
// when fractions are kept.
QString PointsForAmount(const QString& kind, double amount);

// Reads the settings row into the values above; without a row they keep what they held.
void LoadPointSettings();
// The two switches of the points settings window, into PointsOn and BirthdayReminderOn.
void LoadPointSwitches();

enum class MemberTotalsResult { Done = 0, NoSuchCard = 1, UpdateFailed = 2 };
// A card's totals once a settled day's points and spending are added: the spending in
// the money decimals and mode, the points in the points' decimals, as written.
struct NewMemberTotals {
    QString spending, points;
};
NewMemberTotals RaisedMemberTotals(double used, double integral, double points, double amount, int moneyDecimals,
                                const QString& moneyMode);
// Adds a settled day's points and spending to the card, in one transaction.
MemberTotalsResult UpdateMemberTotals(const QString& cardId, int moneyDecimals, const QString& moneyMode,
                                      double points, double amount);

// Decimals of a points balance: 2 when fractions are kept, else 0.
int PointDecimals();

// The reject date for a card being voided, asked by the window ("YYYY/MM/DD" or
// "YYYY-MM-DD"); nothing when the user closed the question.
using AskRejectDate = std::function<std::optional<QString>()>;
// "卡有效" empties REJECT_DATE; any other status asks for the date and writes it. The row
// is saved without status rules or edit stamps. True when the row was changed.
bool SetCardRejectDate(const QString& status, TKVQuery& clients, const AskRejectDate& ask);

// The status command once a status was chosen: nothing when it equals the card's;
// otherwise the reject date (asked whenever the card is voided, emptied when it becomes
// valid again), then the status with the verify stamp. False when nothing was written.
bool ChangeCardStatus(TKVQuery& clients, const QString& status, const AskRejectDate& ask);

// The till's reminder for a member put on a ticket: "该会员的生日是：YYYY年MM月DD日" when
// the birthday, moved into today's year, is at most `advanceDays` days from today either
// way; empty otherwise, and for 29 February in a year without it.
QString BirthdayReminderText(const QString& birthday, const QString& today, int advanceDays);

// What a card reader types around the number (";123?", "；123？") taken away.
QString CleanCardNumber(const QString& text);

// The member window's query: statements, field descriptions, the duplicate card check,
// the audit values (call StampClientAudit again before add and edit).
void DescribeClientQuery(TKVQuery& clients);
void StampClientAudit(TKVQuery& clients);

inline constexpr const char* kClientFindHead = "SELECT * FROM KV_CLIENT_TABLE WHERE ";
inline constexpr const char* kClientOrder = " ORDER BY CLIENT_ID";
QString ClientAllRowsSql();
QString ClientEmptyListSql();
QString ClientByCardSql(const QString& cardId);

}  // namespace kv
