#pragma once
// Commands started from buttons and keys: an error never escapes into the toolkit's
// event loop; it reaches the application's handler, which ignores the silent cancel.

#include <QObject>
#include <functional>

namespace kv {

// Runs the command; true when it ran to its end, false when it was cancelled or failed.
bool RunGuarded(QObject* owner, const std::function<void()>& command);

}  // namespace kv
