/*
 * Reads date texts into QDate values and writes them back for the calendar pickers. DateFromText
 * cuts any time part and tries four formats, and both pickers start RunCalendar on that day. The
 * chosen day is written as "yyyy/MM/dd", and a closed calendar gives an empty text or no
 * condition.
 */
#include "controls/DatePickers.h"

#include "controls/CalendarFormUnit.h"
#include "data/AppValues.h"

#include <QStringList>

namespace kv {

QString CutTimePart(const QString& text) {
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon < 0) return text;
    // With "2000/08/08 12:30" the colon is at 13, so the first 10 characters, the date alone, are
    // kept; qMax keeps a colon near the start from giving a negative length.
    return text.left(qMax(0, colon - 3));
}

QDate DateFromText(const QString& text) {
    const QString t = CutTimePart(text).trimmed();
    // The first format giving a valid date wins.
    for (const char* format : {"yyyy-MM-dd", "yyyy/MM/dd", "yyyy-M-d", "yyyy/M/d"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        if (d.isValid()) return d;
    }
    return {};
}

QString BirthdayConditionText(const QString& column, const QDate& date) {
    return QStringLiteral(" (EXTRACT(MONTH FROM ") + column + QStringLiteral(") =") + date.toString(QStringLiteral("MM")) +
           QStringLiteral(" AND EXTRACT(DAY FROM ") + column + QStringLiteral(") = ") +
           date.toString(QStringLiteral("dd")) + QStringLiteral(") ");
}

QString PickDate(const QString& initialText, const QString& defaultText) {
    // An initial text that is no date starts on the default as an empty one does.
    QDate start = DateFromText(initialText);
    if (!start.isValid()) start = DateFromText(defaultText);
    const QDate chosen = RunCalendar(start);
    return chosen.isValid() ? chosen.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

std::optional<TBirthdayCondition> PickBirthdayCondition(const QString& column) {
    const QDate chosen = RunCalendar(DateFromText(AppToday));
    if (!chosen.isValid()) return std::nullopt;
    return TBirthdayCondition{chosen.toString(QStringLiteral("yyyy/MM/dd")), BirthdayConditionText(column, chosen)};
}

}  // namespace kv
