/*
 * Looks up a user, then writes a new password hash for them together with an audit row naming who
 * did the reset.
 */
#include "data/PasswordReset.h"

#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/TillAudit.h"

namespace kv {

std::optional<ResetUser> FindResetUser(Database& db, const QString& userId) {
    Statement find = db.prepare(QStringLiteral("SELECT USE_NAME, STOP_RIGHT FROM SYS_USER_TABLE WHERE USE_ID = :ID"));
    find.bind(QStringLiteral("ID"), userId);
    if (!find.next()) return std::nullopt;
    // Active only when STOP_RIGHT holds exactly the active text; any other value, null included,
    // counts as stopped.
    return ResetUser{find.value(0).toString(), find.value(1).toString() == QStringLiteral("有效")};
}

QString ResetPassword(Database& db, const QString& userId, const QString& password, const QString& by) {
    const QString fresh = password.trimmed();
    // These checks run before anything is read or written, and each failure returns its message
    // instead of throwing.
    if (fresh.isEmpty()) return QStringLiteral("必须输入新口令");
    if (fresh.size() > kPasswordMaxChars) return QStringLiteral("口令不能超过%1个字符").arg(kPasswordMaxChars);
    const auto user = FindResetUser(db, userId);
    if (!user) return QStringLiteral("没有找到用户: ") + userId;
    // Hashed before the transaction opens, so the slow hash does not run inside it.
    const QString hash = HashPassword(fresh);
    Transaction tx(db);
    db.execute(QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = :P WHERE USE_ID = :ID"),
               {{QStringLiteral("P"), hash}, {QStringLiteral("ID"), userId}});
    TillAuditRow audit;
    audit.kind = QString::fromUtf8(kAuditPasswordReset);
    audit.userId = userId;
    audit.userName = user->name;
    audit.newValue = by;
    WriteTillAudit(audit);
    // Committed only after the audit row has been written.
    tx.commit();
    return {};
}

}  // namespace kv
