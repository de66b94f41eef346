#pragma once
// A user changes their own password: the old one must match, the new one is typed twice.

#include <QString>

namespace kv {

enum class PasswordBox { Old, New, Confirm };

struct PasswordChangeResult {
    bool changed = false;
    PasswordBox focus = PasswordBox::Old;  // where the user goes on after a refusal
};

// The checks in order, each with its warning; on success "口令改变成功". Blanks around
// the texts are ignored; quotes are stored as typed.
PasswordChangeResult ChangePassword(const QString& userId, const QString& oldText, const QString& newText,
                                    const QString& confirmText);

}  // namespace kv
