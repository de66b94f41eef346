/*
 * Checks a password change step by step and writes the new hash. Each refusal goes through
 * refuse(), which shows the warning and returns the box to focus, so the caller only acts on the
 * result.
 */
#include "app/PasswordChangeLogic.h"

#include "data/Database.h"
#include "data/MessageService.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

namespace kv {

namespace {
PasswordChangeResult refuse(const char* message, PasswordBox focus) {
    ShowWarning(QString::fromUtf8(message));
    return {false, focus};
}
}  // namespace

PasswordChangeResult ChangePassword(const QString& userId, const QString& oldText, const QString& newText,
                                    const QString& confirmText) {
    const QString db = QString::fromUtf8(kDatabaseName);
    const QString old = oldText.trimmed();
    const QString fresh = newText.trimmed();
    const QString confirm = confirmText.trimmed();
    // Checked on the trimmed text before any database read, so blanks alone count as empty.
    if (old.isEmpty()) return refuse("必须输入新口令", PasswordBox::New);
    // The stored hash is read and checked here: the password never enters the SQL text.
    const QString stored = QueryString(db, QStringLiteral("SELECT USE_PASSWORD from SYS_USER_TABLE where USE_ID = ") +
                                               Quoted(userId));
    // The old password is verified before the new texts are looked at, so a wrong old password is
    // reported even when both new boxes are blank.
    const bool found = VerifyPassword(old, stored);
    if (!found) return refuse("错误的老口令", PasswordBox::Old);
    if (fresh.isEmpty()) return refuse("必须输入新口令", PasswordBox::New);
    if (confirm.isEmpty()) return refuse("必须输入新口令", PasswordBox::Confirm);
    if (fresh != confirm) return refuse("新口令与确认的新口令不一致", PasswordBox::New);
    // Only the hash of the trimmed new text is written; a false from ExecSql is reported with
    // focus on the new box.
    if (!ExecSql(db, QStringLiteral("Update SYS_USER_TABLE set USE_PASSWORD  = ") + Quoted(HashPassword(fresh)) +
                         QStringLiteral(" where  USE_ID  = ") + Quoted(userId)))
        return refuse("口令改变过程发生错误", PasswordBox::New);
    ShowWarning(QStringLiteral("口令改变成功"));
    return {true, PasswordBox::New};
}

}  // namespace kv
