#pragma once
// A window's row of command buttons: each button carries its caption with its key, and
// the key clicks it only while it is enabled and visible. "关闭" (F12) stays the last
// button, whatever a window adds after it.

#include "controls/ButtonKeys.h"

#include <QFrame>
#include <functional>

class QHBoxLayout;
class QKeyEvent;

class QToolButton;

namespace kv {

// The keys of the buttons that move between rows ("头一条" ...): the list's keys with Ctrl.
inline constexpr int kFirstKey = (Qt::CTRL | Qt::Key_Home).toCombined();
inline constexpr int kPriorKey = (Qt::CTRL | Qt::Key_Up).toCombined();
inline constexpr int kNextKey = (Qt::CTRL | Qt::Key_Down).toCombined();
inline constexpr int kLastKey = (Qt::CTRL | Qt::Key_End).toCombined();

class CommandBar : public QFrame {
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);
    // A text button; key 0 for none, Qt::CTRL | key for one held with Ctrl. The handler
    // runs guarded (errors reach the handler).
    QToolButton* addCommand(const QString& caption, int key, QObject* context, const std::function<void()>& handler);
    // Binds another key to a button of the bar.
    void bindKey(int key, QAbstractButton* button);
    // Clicks the button bound to the key when it is enabled and visible; true when bound.
    bool pressKey(int key);
    bool pressKey(const QKeyEvent* key);

    // Room for a window's own controls at the right end (the analysis windows' panel).
    void addTrailingWidget(QWidget* w);

private:
    QHBoxLayout* layout_;
    ButtonKeys keys_;
};

}  // namespace kv
