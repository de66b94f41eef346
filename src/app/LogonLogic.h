#pragma once
// Who may log on, and the four-attempt rule of the logon window.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace kv {

struct LogonUser {
    QString id;
    QString name;
    bool isAdmin = false;
};

int CountAdministrators();
QStringList ActiveUserNames();
// By id or by name; blanks around both texts are ignored; only active users.
std::optional<LogonUser> FindLogonUser(const QString& user, const QString& password);
// The shared user values: AppUserId, AppUserName and AppIsAdmin.
void SetCurrentUser(const LogonUser& user);
// The user values and the input method of this machine (the program's logon).
void ApplyLogon(const LogonUser& user);

// The operator change at the front desk admits only a user who may work the sales
// window (its add right); otherwise it warns and the window stays open.
bool AdmitOperator(const LogonUser& user, const QString& group, const QString& program);

class LogonAttempts {
public:
    enum class Outcome { LoggedOn, TryAgain, Refused, NotAdmitted };
    // Asked about a user who was found, before anything is set; false keeps the window
    // open without counting a failure (the check tells the user why). Unset admits all.
    std::function<bool(const LogonUser&)> Admit;
    // What logging on sets.
    std::function<void(const LogonUser&)> Apply = ApplyLogon;

    // Shows the warnings of a failed attempt; the fourth failure refuses.
    Outcome attempt(const QString& user, const QString& password);
    int failures() const { return failures_; }

private:
    int failures_ = 0;
};

}  // namespace kv
