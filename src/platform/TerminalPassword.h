#pragma once
// A password typed on the controlling terminal without echo, as passwd(1) asks it:
// the prompt goes to the terminal, never into a redirected output.

#include <QString>
#include <optional>

namespace kv {

// One line typed after the prompt, without its line end; nullopt with the reason in
// *error when there is no terminal or the input ended.
std::optional<QString> ReadTerminalPassword(const QString& prompt, QString* error);

}  // namespace kv
