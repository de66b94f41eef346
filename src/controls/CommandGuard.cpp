/*
 * Runs a command and sends any exception it throws to the application's handler.
 */
#include "controls/CommandGuard.h"

#include "data/ErrorHandler.h"

namespace kv {

bool RunGuarded(QObject* owner, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (...) {
        HandleCurrentException(owner);
        return false;
    }
}

}  // namespace kv
