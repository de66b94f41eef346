#pragma once
// A forgotten password set anew from outside the program (kvshop-admin reset-password):
// the user row gets the hash of the new password and the till's audit trail a row
// saying who did it, in one transaction.

#include <QString>
#include <optional>

namespace kv {

class Database;

// The audit kind of a reset, as stored in AUDIT_KIND.
inline constexpr const char* kAuditPasswordReset = "重设口令";

struct ResetUser {
    QString name;
    bool active = true;  // false: stopped, cannot log on whatever the password
};

// The user with this id; nullopt when there is none.
std::optional<ResetUser> FindResetUser(Database& db, const QString& userId);

// Sets the password of the user with this id (blanks around it are dropped, as the
// windows drop them) and records `by` (who and where) in the audit trail. Empty when
// done, else the reason in the system's words.
QString ResetPassword(Database& db, const QString& userId, const QString& password, const QString& by);

}  // namespace kv
