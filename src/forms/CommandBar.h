#pragma once
// A window's row of command buttons: each button carries its caption with its key, and
// the key clicks it only while it is enabled and visible.

#include "controls/ButtonKeys.h"

#include <QFrame>
#include <functional>

class QHBoxLayout;

class QToolButton;

namespace kv {

class CommandBar : public QFrame {
    Q_OBJECT
public:
    explicit CommandBar(QWidget* parent = nullptr);
    // A text button; key 0 for none. The handler runs guarded (errors reach the handler).
    QToolButton* addCommand(const QString& caption, int key, QObject* context, const std::function<void()>& handler);
    // Clicks the button bound to the key when it is enabled and visible; true when bound.
    bool pressKey(int key);

    // Room for a window's own controls at the right end (the analysis windows' panel).
    void addTrailingWidget(QWidget* w);

private:
    QHBoxLayout* layout_;
    ButtonKeys keys_;
};

}  // namespace kv
