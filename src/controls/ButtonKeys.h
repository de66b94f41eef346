#pragma once
// Keys bound to buttons: a key clicks its button only while the button is enabled and
// visible, so a refused or hidden command never runs from the keyboard. A key is a
// plain key (Qt::Key_F3) or one held with Ctrl (Qt::CTRL | Qt::Key_Home). Each bound
// button carries its keys, so whoever looks at a window can tell which key reaches
// which button. Esc is the key of the cancel button: the one on F12, else on F4.

#include <QAbstractButton>
#include <QHash>
#include <QList>
#include <QPointer>
#include <functional>

class QKeyEvent;

namespace kv {

class ButtonKeys {
public:
    // whenDisabled: what the key does while the button is disabled (it tells why nothing
    // happens); nothing when empty.
    void bind(int key, QAbstractButton* button, std::function<void()> whenDisabled = {});
    // Several buttons may share a key (each on its own page): the one shown is the key's.
    QAbstractButton* button(int key) const;
    // True when a shown button has the key (whether or not it could be clicked).
    bool press(int key) const;
    // The event's key with its Ctrl, else the plain key when nothing is held; Esc
    // presses the cancel button. True when bound.
    bool press(const QKeyEvent* e) const;
    // The button Esc presses; null when the window has none (it cannot be cancelled).
    QAbstractButton* cancelButton() const;

    // The keys bound to a button anywhere (empty for none).
    static QList<int> keysOf(const QAbstractButton* button);

    // For tests that walk every window: while set, a key that reaches its button is
    // handed here instead of clicking it, so no command runs. Returns the previous one.
    using Probe = std::function<void(QAbstractButton*, int key)>;
    static Probe setProbe(Probe probe);

private:
    int cancelKey() const;  // 0 for none
    QHash<int, QList<QPointer<QAbstractButton>>> keys_;
    QHash<int, std::function<void()>> whenDisabled_;
};

// The key of an event as ButtonKeys binds it: the key with Ctrl when Ctrl is held.
int BoundKey(const QKeyEvent* e);

}  // namespace kv
