/*
 * Hands freed heap memory back to the system through glibc's malloc_trim; elsewhere the call does
 * nothing. The deferred form merges requests through a static flag and a zero-delay timer on the
 * application object.
 */
#include "platform/FreeMemory.h"

#include <QCoreApplication>
#include <QTimer>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

void ReleaseFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void ReleaseFreeMemorySoon() {
    // Several windows closing together are given back once.
    static bool pending = false;
    // Without an application object there is no event loop to wait for, so nothing happens.
    if (pending || !QCoreApplication::instance()) return;
    pending = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        pending = false;
        ReleaseFreeMemory();
    });
}

}  // namespace kv
