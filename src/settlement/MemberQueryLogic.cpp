#include "settlement/MemberQueryLogic.h"

#include "data/Database.h"

namespace kv {

namespace {
QDate InYear(const QDate& birthday, int year) {
    const QDate d(year, birthday.month(), birthday.day());
    return d.isValid() ? d : QDate(year, 2, 28);  // 29 February in a common year
}
}  // namespace

QDate NextBirthday(const QDate& birthday, const QDate& today) {
    if (!birthday.isValid() || !today.isValid()) return {};
    const QDate thisYear = InYear(birthday, today.year());
    return thisYear >= today ? thisYear : InYear(birthday, today.year() + 1);
}

bool BirthdayWithin(const QDate& birthday, const QDate& today, int days) {
    const QDate next = NextBirthday(birthday, today);
    return next.isValid() && today.daysTo(next) <= days;
}

QStringList FindBirthdayMembers(const QDate& today, int days) {
    QStringList found;
    Statement st = Database::main().prepare(
        QStringLiteral("SELECT CLIENT_ID, CLIENT_BIRTHDAY FROM KV_CLIENT_TABLE WHERE STATUS <> '卡作废' ORDER BY CLIENT_ID"));
    while (st.next()) {
        const QDate birthday = QDate::fromString(st.value(1).toString().left(10), Qt::ISODate);
        if (BirthdayWithin(birthday, today, days)) found << st.value(0).toString();
    }
    return found;
}

QString BirthdayFoundText(int count, int days) {
    return QStringLiteral("共找到 %1 个在 %2 日内过生日的会员").arg(count).arg(days);
}

}  // namespace kv
