/*
 * Holds the point and birthday settings as globals, together with the member-card rules built on
 * them. LoadPointSwitches and LoadPointSettings fill the globals that PointsForAmount,
 * PointDecimals and BirthdayReminderText read, so they must run before points are computed.
 * UpdateMemberTotals and ChangeCardStatus each change a member row inside one transaction that is
 * committed only at the end, so an early return commits nothing. The remaining functions describe
 * the member query, clean a read card number and build the member statements.
 */
#include "members/MemberLogic.h"

#include <algorithm>
#include <limits>

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdlib>

#include <QDate>

namespace kv {

// The defaults leave points off, no reminder and a unit of 0, which PointsForAmount treats as no
// points until the settings load.
bool PointsOn = false;
bool BirthdayReminderOn = false;
int PointMoneyUnit = 0;
int PointMinAmount = 0;
QString PointKeepFraction;
int BirthdayAdvanceDays = 0;

namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);

// Only the exact text "是" keeps fractional points.
bool KeepsFraction() { return PointKeepFraction == QStringLiteral("是"); }

}  // namespace

// Worked example: 2.5 gives 2 and 3.5 gives 4. NaN gives 0, and values beyond the int range clamp
// to INT_MAX or INT_MIN.
int WholeNumber(double value) {
    if (std::isnan(value)) return 0;
    if (value >= double(INT_MAX)) return INT_MAX;
    if (value <= double(INT_MIN)) return INT_MIN;
    // The default floating-point environment rounds to nearest, ties to even.
    const int saved = std::fegetround();
    // The mode is set explicitly and restored afterwards, so a changed environment elsewhere
    // neither alters this result nor is left changed.
    std::fesetround(FE_TONEAREST);
    const double r = std::nearbyint(value);
    std::fesetround(saved);
    return int(r);
}

int PointDecimals() { return KeepsFraction() ? 2 : 0; }

QString PointsForAmount(const QString& kind, double amount) {
    // A unit below 1 would give no points or take them from a sale: no points at all.
    if (!PointsOn || PointMoneyUnit <= 0) return {};
    // Worked example: with a minimum of 50, an amount of 30 gives "0" points rather than none.
    if (double(PointMinAmount) > amount) return QStringLiteral("0");
    const bool isReturn = kind == QString::fromUtf8(kReturnKind);
    if (KeepsFraction()) {
        long double p = static_cast<long double>(amount) / PointMoneyUnit;
        if (isReturn) p = -p;
        // With fractions kept, 125 at a unit of 10 gives 12.5 points, formatted with two decimals;
        // a return negates it.
        return Fixed(2, p);
    }
    // The amount is rounded to a whole number first and then divided with integer division. So 125
    // at a unit of 10 gives 12, and 124.5 rounds to 124, which also gives 12. A return negates the
    // result.
    const qint64 whole = qint64(std::nearbyint(amount));  // ties to even, as WholeNumber
    qint64 p = whole / PointMoneyUnit;
    if (isReturn) p = -p;
    return QString::number(p);
}

void LoadPointSettings() {
    auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT BUY_MONEY_INTEGRAL,BUY_MIN_INTEGRAL,USE_DECIMAL_INTEGRAL,"
                                              "ADVANCE_BIRTHDAY_NUMBER FROM KV_SET_INTEGRAL_TABLE"));
    // With no settings row, the globals keep their previous values.
    if (!q || q->isEmpty()) return;
    q->first();
    // Each number passes through ParseMoney and then WholeNumber, so "10.5" becomes 10.
    const auto number = [&](const char* field) { return WholeNumber(ParseMoney(q->fieldByName(QString::fromLatin1(field)).asString())); };
    PointMoneyUnit = number("BUY_MONEY_INTEGRAL");
    PointMinAmount = number("BUY_MIN_INTEGRAL");
    BirthdayAdvanceDays = number("ADVANCE_BIRTHDAY_NUMBER");
    PointKeepFraction = q->fieldByName(QStringLiteral("USE_DECIMAL_INTEGRAL")).asString();
}

void LoadPointSwitches() {
    PointsOn = IsAutoNumbered(QStringLiteral("积分设置"));
    BirthdayReminderOn = IsAutoNumbered(QStringLiteral("生日提醒设置"));
}

NewMemberTotals RaisedMemberTotals(double used, double integral, double points, double amount, int moneyDecimals,
                                const QString& moneyMode) {
    // Spending rounds with the sales money settings, and points round to PointDecimals with
    // "四舍五入".
    return {RoundText(moneyDecimals, moneyMode, used + amount), RoundText(PointDecimals(), QStringLiteral("四舍五入"), integral + points)};
}

MemberTotalsResult UpdateMemberTotals(const QString& cardId, int moneyDecimals, const QString& moneyMode, double points,
                                      double amount) {
    try {
        // Read and write in one transaction, so nothing can come between them.
        Transaction tx(kDb);
        LockRows(Database::main(), QStringLiteral("KV_CLIENT_TABLE"), QStringLiteral("CLIENT_ID = :C"),
                 {{QStringLiteral("C"), cardId}});
        auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT SUM_USE_MONEY,SUM_INTEGRAL FROM KV_CLIENT_TABLE WHERE CLIENT_ID = ") +
                                       Quoted(cardId));
        // No such card: nothing is written and the transaction is left uncommitted.
        if (!q || q->isEmpty()) return MemberTotalsResult::NoSuchCard;
        q->first();
        const double used = ParseMoney(q->fieldByName(QStringLiteral("SUM_USE_MONEY")).asString());
        const double integral = ParseMoney(q->fieldByName(QStringLiteral("SUM_INTEGRAL")).asString());
        q.reset();
        const NewMemberTotals t = RaisedMemberTotals(used, integral, points, amount, moneyDecimals, moneyMode);
        if (!ExecSql(kDb, QStringLiteral("UPDATE KV_CLIENT_TABLE SET SUM_USE_MONEY = ") + t.spending +
                              QStringLiteral(",SUM_INTEGRAL = ") + t.points + QStringLiteral("  WHERE CLIENT_ID = ") +
                              Quoted(cardId)))
            return MemberTotalsResult::UpdateFailed;
        tx.commit();
        return MemberTotalsResult::Done;
    } catch (const std::exception&) {
        return MemberTotalsResult::UpdateFailed;
    }
}

bool SetCardRejectDate(const QString& status, TKVQuery& clients, const AskRejectDate& ask) {
    QString date;
    // Only a status other than "卡有效" needs a date; "卡有效" clears it. A missing callback or an empty
    // answer stops before anything is edited.
    if (status != QString::fromUtf8(kCardValid)) {
        const std::optional<QString> chosen = ask ? ask() : std::nullopt;
        if (!chosen || chosen->isEmpty()) return false;
        date = *chosen;
    }
    // The previous SilentChange value is restored on both the success path and the failure path.
    const bool silent = clients.SilentChange;
    clients.SilentChange = true;
    try {
        clients.edit();
        TField& f = clients.fieldByName(QStringLiteral("REJECT_DATE"));
        if (date.isEmpty()) f.clear();
        else f.setValue(date);
        clients.post();
    } catch (...) {
        // A failed edit or post cancels the open edit, so the set is not left in edit mode.
        if (clients.editing()) clients.cancel();
        clients.SilentChange = silent;
        return false;
    }
    clients.SilentChange = silent;
    return true;
}

bool ChangeCardStatus(TKVQuery& clients, const QString& status, const AskRejectDate& ask) {
    if (!clients.active() || clients.isEmpty()) return false;
    const QString current = clients.fieldByName(QStringLiteral("STATUS")).asString();
    // Setting the current status again changes nothing and reports false.
    if (status == current) return false;
    const bool hasRejectDate = !clients.fieldByName(QStringLiteral("REJECT_DATE")).asString().isEmpty();
    // A card voided for the first time needs its date too, not only one voided again.
    const bool voiding = status == QString::fromUtf8(kCardVoid);
    // Returning to "卡有效" clears the reject date only when one is set. Any other change, such as to
    // "未审核", writes the status alone.
    const bool clearing = status == QString::fromUtf8(kCardValid) && hasRejectDate;
    std::optional<QString> date;
    if (voiding) {
        date = ask ? ask() : std::nullopt;  // asked before anything is written
        if (!date || date->isEmpty()) return false;
    }
    // The date and the status are written together or not at all.
    Transaction tx(clients.databaseName);
    // The callback hands back the date already asked for, so the user is asked at most once.
    if ((voiding || clearing) && !SetCardRejectDate(status, clients, [&date] { return date; })) return false;
    clients.SetStatus(status);
    tx.commit();
    return true;
}

namespace {
// Accepts an ISO date, possibly followed by more text, or a slash form such as 2024/3/5; anything
// else is invalid.
QDate DateOf(const QString& text) {
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid()) d = QDate::fromString(t, QStringLiteral("yyyy/M/d"));
    return d;
}
}  // namespace

QString BirthdayReminderText(const QString& birthday, const QString& today, int advanceDays) {
    const QDate born = DateOf(birthday);
    const QDate now = DateOf(today);
    // An unreadable birthday or working date gives no reminder.
    if (!born.isValid() || !now.isValid()) return {};
    // The nearest occurrence, last year, this year or next: on 30 December a birthday on
    // 2 January is three days away. 29 February falls on 28 February in other years.
    qint64 nearest = std::numeric_limits<qint64>::max();
    for (int year = now.year() - 1; year <= now.year() + 1; ++year) {
        QDate day(year, born.month(), born.day());
        if (!day.isValid()) day = QDate(year, born.month(), 28);
        nearest = std::min(nearest, std::abs(now.daysTo(day)));
    }
    // Worked example: today 1 March and a birthday on 4 March are 3 days apart, so the reminder
    // shows with an advance of 3 or more. The distance counts days both before and after the
    // birthday.
    if (nearest > advanceDays) return {};
    return QStringLiteral("该会员的生日是：") + born.toString(QStringLiteral("yyyy年MM月dd日"));
}

QString CleanCardNumber(const QString& text) {
    QString t = text;
    const auto cutAt = [&t](QChar c) {
        const int i = t.indexOf(c);
        if (i >= 0) t = t.left(i);
    };
    const auto keepAfter = [&t](QChar c) {
        const int i = t.indexOf(c);
        if (i >= 0) t = t.mid(i + 1).trimmed();
    };
    // Worked example: ";88001234?" is cut at "?" to ";88001234", and then the text after ";" is
    // kept, giving "88001234". The full-width marks are handled the same way first.
    cutAt(QChar(0xFF1F));  // ？
    for (int i = 0; i < 2; ++i) keepAfter(QChar(0xFF1B));  // ；
    cutAt(QLatin1Char('?'));
    for (int i = 0; i < 3; ++i) keepAfter(QLatin1Char(';'));
    return t;
}

void DescribeClientQuery(TKVQuery& q) {
    q.setTableName(QStringLiteral("KV_CLIENT_TABLE"));
    q.setSql(QStringLiteral("SELECT  *  FROM  KV_CLIENT_TABLE"));
    q.useTableStatements();
    q.ActiveStatus = true;
    q.FieldsData = {
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Footer = "合计:", .Extra = "未审核;卡有效;卡作废",
         .FindKind = "B", .Required = true},
        {.FieldName = "CLIENT_ID", .DisplayLabel = "会员卡号", .DisplayWidth = 14, .Footer = "@Count", .FindKind = "T",
         .Required = true},
        {.FieldName = "CLIENT_DATE", .DisplayLabel = "办卡日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D",
         .Required = true},
        {.FieldName = "CLIENT_NAME", .DisplayLabel = "会员名称", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "CLIENT_SEX", .DisplayLabel = "性别", .DisplayWidth = 4, .Extra = "男;女", .FindKind = "B"},
        {.FieldName = "CLIENT_BIRTHDAY", .DisplayLabel = "出生日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "BIRTHDAY", .DisplayLabel = "会员生日", .Kind = "D", .FindKind = "BS", .Visible = false},
        {.FieldName = "CLIENT_CARD_TYPE", .DisplayLabel = "证件类别", .DisplayWidth = 10, .FindKind = "DT"},
        {.FieldName = "CLIENT_CARD_ID", .DisplayLabel = "证件编号", .DisplayWidth = 18, .FindKind = "T"},
        {.FieldName = "CLIENT_ADD", .DisplayLabel = "会员地址", .DisplayWidth = 24, .FindKind = "T"},
        {.FieldName = "CLIENT_PHONE", .DisplayLabel = "联系电话", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "REJECT_DATE", .DisplayLabel = "作废日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "SUM_USE_MONEY", .DisplayLabel = "消费累计", .DisplayWidth = 19, .Footer = "@Sum", .Kind = "N",
         .FindKind = "N"},
        {.FieldName = "SUM_INTEGRAL", .DisplayLabel = "积分累计", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N",
         .FindKind = "T"},
        {.FieldName = "SUM_GUERDON_MONEY", .DisplayLabel = "赠送累计", .DisplayWidth = 19, .Footer = "@Sum", .Kind = "N",
         .FindKind = "T"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24, .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "VERIFY_NAME", .DisplayLabel = "审核人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "VERIFY_DATE", .DisplayLabel = "审核日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
    };
    // Only a duplicate card number is refused on save.
    q.CheckData = {
        {.Fields = {{.FieldName = "CLIENT_ID", .ColumnName = "CLIENT_ID"}},
         .Message = "已有此编号的会员卡号,会员卡号重复",
         .KeyField = "CLIENT_ID",
         .SqlHead = "SELECT CLIENT_ID FROM KV_CLIENT_TABLE WHERE ",
         .IsDuplicateCheck = true},
    };
    // Stamps the user and date that are current at this call.
    StampClientAudit(q);
}

void StampClientAudit(TKVQuery& q) {
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = QString::fromUtf8(kCardNew), .Kind = "A"},
    };
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

QString ClientAllRowsSql() { return QStringLiteral("SELECT * FROM KV_CLIENT_TABLE ") + QString::fromLatin1(kClientOrder); }

// Opened when no search is wanted, in the same way as the gift list's empty statement.
QString ClientEmptyListSql() { return QString::fromUtf8(kClientFindHead) + QStringLiteral(" CLIENT_ID ='0'"); }

QString ClientByCardSql(const QString& cardId) {
    return QStringLiteral("SELECT  * FROM KV_CLIENT_TABLE WHERE CLIENT_ID = ") + Quoted(cardId) + QStringLiteral("  ") +
           QString::fromLatin1(kClientOrder);
}

}  // namespace kv
