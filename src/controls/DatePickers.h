#pragma once
// The calendar pickers: a date for a field, and a birthday condition for the find dialog.

#include <QDate>
#include <QString>
#include <optional>

namespace kv {

// The calendar on the initial text (its time part cut off), or on the default text when
// the initial one is empty or no date; the chosen day as "YYYY/MM/DD", empty when closed.
QString PickDate(const QString& initialText, const QString& defaultText);

struct TBirthdayCondition {
    QString date;       // "YYYY/MM/DD"
    QString condition;  // month and day of the column, any year
};
// The calendar on the working day; nothing when closed.
std::optional<TBirthdayCondition> PickBirthdayCondition(const QString& column);

// ---- the parts without a window

// A time part ("... 12:30:00") goes: everything from three characters before the colon.
QString CutTimePart(const QString& text);
// "YYYY-MM-DD" or "YYYY/MM/DD" (one-digit month and day too), a time part allowed;
// invalid otherwise.
QDate DateFromText(const QString& text);
// " (EXTRACT(MONTH FROM c) =MM AND EXTRACT(DAY FROM c) = DD) "
QString BirthdayConditionText(const QString& column, const QDate& date);

}  // namespace kv
