#include "controls/ButtonKeys.h"

#include <QAbstractButton>

namespace kv {

void ButtonKeys::bind(int key, QAbstractButton* button) { keys_.insert(key, button); }

bool ButtonKeys::press(int key) const {
    if (!keys_.contains(key)) return false;
    QAbstractButton* b = keys_.value(key);
    if (b && b->isEnabled() && b->isVisibleTo(b->window())) b->click();
    return true;
}

}  // namespace kv
