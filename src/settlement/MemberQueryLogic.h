#pragma once
// The member birthday finder without widgets: which valid cards have a birthday within
// the next days.

#include <QDate>
#include <QStringList>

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

}  // namespace kv
