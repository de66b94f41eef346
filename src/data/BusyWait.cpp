#include "data/BusyWait.h"

#include "data/Errors.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <algorithm>
#include <sqlite3.h>

namespace kv {
namespace {

// Waits shorter than this are not shown: a till's commit often waits a few ms.
constexpr qint64 kShowAfterMs = 300;

QMutex hookMutex;
BusyWaitHook& hookSlot() {
    static BusyWaitHook hook;
    return hook;
}
BusyWaitHook currentHook() {
    QMutexLocker lock(&hookMutex);
    return hookSlot();
}

thread_local int limitMs = 0;
thread_local QElapsedTimer waited;
thread_local bool shown = false;

}  // namespace

BusyWaitHook SetBusyWaitHook(BusyWaitHook hook) {
    QMutexLocker lock(&hookMutex);
    std::swap(hookSlot(), hook);
    return hook;
}

int SetBusyWaitLimit(int ms) {
    const int old = limitMs;
    limitMs = std::max(0, ms);
    return old;
}

int BusyWaitLimit() { return limitMs; }

int BusyWaitHandler(void*, int count) {
    if (count == 0) waited.start();
    const qint64 elapsed = waited.elapsed();
    if (limitMs > 0 && elapsed >= limitMs) return 0;
    if (!shown && elapsed >= kShowAfterMs) {
        shown = true;
        if (const BusyWaitHook hook = currentHook()) hook(true);
    }
    // Short steps: the lock is taken soon after the other process lets it go.
    QThread::msleep(static_cast<unsigned long>(std::min(count + 1, 10)));
    return 1;
}

bool IsBusyError(const EngineError& e) {
    return !e.entries().isEmpty() && (e.entries().first().nativeError & 0xff) == SQLITE_BUSY;
}

void BusyWaitOver() {
    if (!shown) return;
    shown = false;
    if (const BusyWaitHook hook = currentHook()) hook(false);
}

}  // namespace kv
