#pragma once
// A modal dialog with the system's keys: Enter moves to the next field and presses the
// focused button, function keys click the button that carries them, Esc the cancel
// button (on F12 or F4), and Ctrl+Tab / Ctrl+PgDn change its tab pages. It never
// opens larger than the screen.

#include <QDialog>
#include "controls/ButtonKeys.h"

#include <functional>

class QAbstractButton;

namespace kv {

class TKVDialog : public QDialog {
    Q_OBJECT
public:
    explicit TKVDialog(QWidget* parent = nullptr);
    // The button clicked by the key (e.g. Qt::Key_F3, or Qt::CTRL | Qt::Key_Home), when
    // enabled and visible.
    // whenDisabled: what the key does while the button is disabled (tells why).
    void bindKey(int key, QAbstractButton* button, std::function<void()> whenDisabled = {});

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Enter in a field (an edit, a combo box, a radio item or check box): true when the
    // dialog handled it.
    virtual bool enterPressed(QWidget* field);

private:
    ButtonKeys keys_;
};

}  // namespace kv
