#pragma once
// Function keys bound to buttons: a key clicks its button only while the button is
// enabled and visible, so a refused or hidden command never runs from the keyboard.

#include <QAbstractButton>
#include <QHash>
#include <QPointer>


namespace kv {

class ButtonKeys {
public:
    void bind(int key, QAbstractButton* button);
    QAbstractButton* button(int key) const { return keys_.value(key); }
    // True when the key is bound (whether or not its button could be clicked).
    bool press(int key) const;

private:
    QHash<int, QPointer<QAbstractButton>> keys_;
};

}  // namespace kv
