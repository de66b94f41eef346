/*
 * Answers the logon window's questions from the user table: how many administrators exist, which
 * users are active, and which active user matches a name or id and a password. It then sets the
 * shared user values for the logged-on user. LogonAttempts joins the lookup to the optional Admit
 * and Apply hooks and counts the failures that lead to refusal.
 */
#include "app/LogonLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "platform/Settings.h"

namespace kv {
namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
}

int CountAdministrators() {
    // Only rows whose SYS_USER column holds '是' count. The numeric result is truncated to int.
    return int(QueryNumber(DB, QStringLiteral("SELECT  COUNT(USE_ID) from SYS_USER_TABLE WHERE  SYS_USER ='是'")));
}

QStringList ActiveUserNames() {
    auto q = OpenSqlQuery(DB, QStringLiteral("SELECT  USE_NAME from SYS_USER_TABLE WHERE STOP_RIGHT ='有效'"));
    QStringList names;
    // Names come in the query's row order. With no active user the list is empty and the logon box
    // offers nothing to choose.
    for (q->first(); !q->eof(); q->next()) names << q->field(0)->asString();
    return names;
}

std::optional<LogonUser> FindLogonUser(const QString& userText, const QString& passwordText) {
    // The rows are found by id or name; the password is checked against each stored hash
    // here, so it never enters the SQL text. The first matching row counts, as before.
    const QString user = Quoted(userText.trimmed());
    const QString password = passwordText.trimmed();
    auto q = OpenSqlQuery(DB, QStringLiteral("SELECT  USE_ID,USE_NAME,SYS_USER,STOP_RIGHT,USE_PASSWORD from SYS_USER_TABLE "
                                             "where ((USE_ID = ") +
                                  user + QStringLiteral(") OR (USE_NAME = ") + user +
                                  QStringLiteral("))  and STOP_RIGHT ='有效'"));
    for (q->first(); !q->eof(); q->next()) {
        // Rows whose stored hash does not verify are skipped. If no row verifies, the result is
        // nullopt, the same as for an unknown user.
        if (!VerifyPassword(password, q->fieldByName(QStringLiteral("USE_PASSWORD")).asString())) continue;
        return LogonUser{q->fieldByName(QStringLiteral("USE_ID")).asString(),
                         q->fieldByName(QStringLiteral("USE_NAME")).asString(),
                         q->fieldByName(QStringLiteral("SYS_USER")).asString() == QStringLiteral("是")};
    }
    return std::nullopt;
}

void SetCurrentUser(const LogonUser& user) {
    AppUserName = user.name;
    AppUserId = user.id;
    AppIsAdmin = user.isAdmin;
    // Also names the user for other processes that look at this one.
    SetProcessUser(user.name);
}

void ApplyLogon(const LogonUser& user) {
    SetCurrentUser(user);
    // Only the program's logon reads this machine's input method; SetCurrentUser alone leaves it
    // unchanged.
    AppImeName = ReadSetting(QStringLiteral("ZOZuviImes"));
}

bool AdmitOperator(const LogonUser& user, const QString& group, const QString& program) {
    // Only the add right of the given group and program admits the user; every other right is
    // ignored.
    if (LoadRights(group, program, user.id).add()) return true;
    ShowWarning(QStringLiteral("您没有操作《门店商品销售管理窗口》的权限，请您与系统管理员联系，给您授权"));
    return false;
}

LogonAttempts::Outcome LogonAttempts::attempt(const QString& user, const QString& password) {
    if (const auto found = FindLogonUser(user, password)) {
        // A user who is found but not admitted returns before Apply and does not add to the
        // failure count.
        if (Admit && !Admit(*found)) return Outcome::NotAdmitted;
        if (Apply) Apply(*found);
        return Outcome::LoggedOn;
    }
    // Failures 0, 1 and 2 become 1, 2 and 3, each with a warning and TryAgain. At 3 the next
    // failure refuses without counting further. That is four attempts in all. A later success does
    // not reset the count.
    if (failures_ < 3) {
        ++failures_;
        ShowWarning(QStringLiteral("错误的用户编号或错误的口令"));
        return Outcome::TryAgain;
    }
    ShowWarning(QStringLiteral("您可能是非法的用户,不能登陆系统"));
    return Outcome::Refused;
}

}  // namespace kv
