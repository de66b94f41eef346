#pragma once
// Waiting for another process that is writing the shop. A statement that finds the
// database locked waits until the lock is free (by default without limit: a payment
// never fails because the back office is busy), and the program shows that it waits
// through a hook it installs (a wait cursor and a status text).

#include <functional>

namespace kv {

class EngineError;

// The status text while a wait lasts.
inline constexpr const char* kBusyWaitText = "其它程序正在写入数据库，请稍候……";

// Called with true once a wait has lasted a moment (quick waits show nothing) and with
// false when the statement goes on. Called on the thread that waits.
using BusyWaitHook = std::function<void(bool waiting)>;
BusyWaitHook SetBusyWaitHook(BusyWaitHook hook);  // returns the previous hook

// Longest wait in milliseconds before a statement fails as busy; 0 waits as long as it
// takes. Per thread.
int SetBusyWaitLimit(int ms);  // returns the previous limit
int BusyWaitLimit();

// A limit for one piece of work, the previous one back afterwards.
class ScopedBusyWaitLimit {
public:
    explicit ScopedBusyWaitLimit(int ms) : old_(SetBusyWaitLimit(ms)) {}
    ~ScopedBusyWaitLimit() { SetBusyWaitLimit(old_); }
    ScopedBusyWaitLimit(const ScopedBusyWaitLimit&) = delete;
    ScopedBusyWaitLimit& operator=(const ScopedBusyWaitLimit&) = delete;

private:
    int old_;
};

// The error of a statement that gave up waiting.
bool IsBusyError(const EngineError& e);

// The engine's side: the busy handler of every connection, and the call after each
// statement step that ends a wait that was shown.
int BusyWaitHandler(void* unused, int count);
void BusyWaitOver();

}  // namespace kv
