#include "controls/KVDialog.h"
#include "controls/QtMessageService.h"
#include "controls/WindowKeys.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

TKVDialog::TKVDialog(QWidget* parent) : QDialog(parent) {
    // Enter must reach the dialog from inside its fields, not press a default button.
    qApp->installEventFilter(this);
}

void TKVDialog::bindKey(int key, QAbstractButton* button, std::function<void()> whenDisabled) {
    keys_.bind(key, button, std::move(whenDisabled));
    if (auto* push = qobject_cast<QPushButton*>(button)) push->setAutoDefault(false);
}

bool TKVDialog::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Show && watched == this) {
        // A small dialog under a long caption would have the window manager cut it off.
        const int caption = fontMetrics().horizontalAdvance(WindowCaptionText(windowTitle())) * 6 / 5 + 120;
        if (width() < caption) resize(caption, height());
        FitOnScreen(this);
        return false;
    }
    if (e->type() != QEvent::KeyPress) return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this || w == this) return false;
    auto* key = static_cast<QKeyEvent*>(e);
    if (SwitchPageByKey(this, w, key)) return true;
    QAbstractButton* bound = keys_.button(BoundKey(key));
    if ((bound && bound->isVisibleTo(this)) || (key->key() == Qt::Key_Escape && keys_.cancelButton())) {
        keyPressEvent(key);
        return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w))) {
        QWidget* field = qobject_cast<QComboBox*>(w->parentWidget()) ? w->parentWidget() : w;
        if (!enterPressed(field)) focusNextChild();
        return true;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    // Enter on a button presses that button, never another one the dialog holds as its
    // default (a "设计报表" beside the last field).
    if (enter && qobject_cast<QPushButton*>(w)) {
        if (w->isEnabled()) static_cast<QPushButton*>(w)->click();
        return true;
    }
    // Radio items and check boxes: the dialog may take Enter; otherwise it moves on.
    if (enter && qobject_cast<QAbstractButton*>(w)) {
        if (!enterPressed(w)) focusNextChild();
        return true;
    }
    return false;
}

bool TKVDialog::enterPressed(QWidget*) { return false; }

void TKVDialog::keyPressEvent(QKeyEvent* e) {
    // Esc is the cancel button's key; a dialog without one (a locked till) stays.
    if (keys_.press(e)) return;
    if (e->key() == Qt::Key_Escape) return;  // closing goes through the close button only
    QDialog::keyPressEvent(e);
}

}  // namespace kv
