/*
 * A process-wide hub whose post methods emit the show, hide and close signals later, from the
 * event loop, not inside the caller. Window ids come from a counter whose first value is 1.
 */
#include "forms/FormMessages.h"

#include <QMetaObject>

namespace kv {

FormMessages& FormMessages::instance() {
    static FormMessages hub;
    return hub;
}

int FormMessages::newWindowId() {
    static int last = 0;
    return ++last;
}

void FormMessages::postShow(int id) {
    // The call is queued on the hub itself, so the signal fires only after control returns to the
    // event loop.
    QMetaObject::invokeMethod(this, [this, id] { emit TKVShowFormMessage(id); }, Qt::QueuedConnection);
}

void FormMessages::postHide(int id) {
    QMetaObject::invokeMethod(this, [this, id] { emit TKVHideFormMessage(id); }, Qt::QueuedConnection);
}

void FormMessages::postClose(int id) {
    QMetaObject::invokeMethod(this, [this, id] { emit TKVCloseFormMessage(id); }, Qt::QueuedConnection);
}

}  // namespace kv
