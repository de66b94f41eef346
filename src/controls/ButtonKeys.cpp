/*
 * Keeps, per key, the buttons bound to it and an optional explanation to run when the key reaches
 * a disabled button. A press resolves to the first shown button on that key. A test probe, when
 * set, takes the press instead of a click. The keys also travel on each button as a dynamic
 * property, so other code can read them back.
 */
#include "controls/ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QVariant>

namespace kv {

namespace {
const char* const kKeysProperty = "kvKeys";
ButtonKeys::Probe& probe() {
    static ButtonKeys::Probe p;
    return p;
}
bool Shown(const QAbstractButton* b) { return b && b->isVisibleTo(b->window()); }
}  // namespace

int BoundKey(const QKeyEvent* e) {
    // Only Ctrl alone makes a combined key; Ctrl+Shift+Home, say, gives plain Key_Home here.
    const Qt::KeyboardModifiers held = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    return held == Qt::ControlModifier ? QKeyCombination(Qt::ControlModifier, Qt::Key(e->key())).toCombined() : e->key();
}

void ButtonKeys::bind(int key, QAbstractButton* button, std::function<void()> whenDisabled) {
    if (!button) return;
    QList<QPointer<QAbstractButton>>& bound = keys_[key];
    // Binding the same button twice to a key keeps one entry, and a later non-empty whenDisabled
    // replaces the key's earlier one.
    if (!bound.contains(button)) bound.append(button);
    if (whenDisabled) whenDisabled_.insert(key, std::move(whenDisabled));
    QList<int> keys = keysOf(button);
    if (!keys.contains(key)) keys << key;
    button->setProperty(kKeysProperty, QVariant::fromValue(keys));
}

QAbstractButton* ButtonKeys::button(int key) const {
    const QList<QPointer<QAbstractButton>> bound = keys_.value(key);
    for (const QPointer<QAbstractButton>& b : bound)
        if (Shown(b)) return b;
    // With no button shown, the first bound one is returned, and press then refuses it as hidden.
    return bound.isEmpty() ? nullptr : bound.first().data();
}

QList<int> ButtonKeys::keysOf(const QAbstractButton* button) {
    return button ? button->property(kKeysProperty).value<QList<int>>() : QList<int>();
}

ButtonKeys::Probe ButtonKeys::setProbe(Probe p) {
    Probe previous = std::move(probe());
    probe() = std::move(p);
    return previous;
}

int ButtonKeys::cancelKey() const {
    // F12 wins over F4 when both have a shown button.
    for (int key : {int(Qt::Key_F12), int(Qt::Key_F4)})
        if (Shown(button(key))) return key;
    return 0;
}

QAbstractButton* ButtonKeys::cancelButton() const {
    const int key = cancelKey();
    return key ? button(key) : nullptr;
}

// Of the buttons on a key (one per page, say) the one shown takes it; a key whose
// buttons are all hidden goes on to the focused control.
bool ButtonKeys::press(int key) const {
    QAbstractButton* b = button(key);
    if (!Shown(b)) return false;
    if (probe()) {
        probe()(b, key);
        return true;
    }
    if (b->isEnabled()) b->click();
    else if (const auto explain = whenDisabled_.value(key)) explain();
    return true;
}

bool ButtonKeys::press(const QKeyEvent* e) const {
    const Qt::KeyboardModifiers held = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
    if (held == Qt::ControlModifier) return press(BoundKey(e));
    // Alt, or Ctrl with another modifier, is never bound, so those keys pass to the focused
    // control; Shift alone falls through to the plain key.
    if (held & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // A bound Esc is pressed like any key; otherwise it stands for the cancel button.
    if (e->key() == Qt::Key_Escape && !keys_.contains(Qt::Key_Escape)) {
        const int cancel = cancelKey();
        return cancel != 0 && press(cancel);
    }
    return press(e->key());
}

}  // namespace kv
