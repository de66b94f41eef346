#pragma once
// What the main window reads when it starts, and the reminders it gives after a logon:
// goods at or past their stock limits and members whose birthday is today. Widget-free;
// the main window shows the texts.

#include <QString>
#include <QStringList>

namespace kv {

// The store's name (empty when the store row is missing).
QString ReadStoreName();

// The stock-limit warnings, in order (minimum, then maximum), for the switches that are
// on; none when the user may not open the goods window.
QStringList StockLimitWarnings(bool mayOpenGoods);

struct BirthdayReminder {
    int count = 0;
    QString condition;  // the member list's condition for today
    QString question;   // "今天日期：..." asked before the list opens
    QString heading;    // "有 n 个今天过生日的会员"
};
// Today's birthdays when the switch "会员生日提醒" is on; count 0 otherwise.
BirthdayReminder TodaysBirthdays(const QString& today);

}  // namespace kv
