/*
 * A framed bar of text tool buttons placed left to right before a trailing stretch. A ButtonKeys
 * table maps key codes to buttons, so the window can forward its key presses through pressKey.
 */
#include "forms/CommandBar.h"

#include "controls/CommandGuard.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QToolButton>

namespace kv {

CommandBar::CommandBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(4, 3, 4, 3);
    layout_->setSpacing(2);
    // The stretch stays the last layout item: buttons go before it and trailing widgets after it,
    // at the right end.
    layout_->addStretch(1);
}

void CommandBar::addTrailingWidget(QWidget* w) { layout_->addWidget(w); }

QToolButton* CommandBar::addCommand(const QString& caption, int key, QObject* context,
                                    const std::function<void()>& handler) {
    auto* b = new QToolButton(this);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoRaise(false);
    b->setMinimumWidth(64);
    // The handler runs in the given context through RunGuarded, and the connection ends when that
    // context is destroyed.
    connect(b, &QToolButton::clicked, context, [context, handler] { RunGuarded(context, handler); });
    // Before the stretch, and before "关闭" once the bar has it.
    int at = layout_->count() - 1;
    // Example: after New, Statistic and Close the count is 4 (three buttons plus the stretch), so
    // the next button goes to min(3, 2) = 2, just before Close.
    if (QAbstractButton* close = keys_.button(Qt::Key_F12)) at = std::min(at, layout_->indexOf(close));
    layout_->insertWidget(at, b);
    if (key) keys_.bind(key, b);
    return b;
}

void CommandBar::bindKey(int key, QAbstractButton* button) { keys_.bind(key, button); }

bool CommandBar::pressKey(int key) { return keys_.press(key); }

// Escape is never pressed through the bar; the call returns false, so the key stays with the
// caller.
bool CommandBar::pressKey(const QKeyEvent* key) { return key->key() != Qt::Key_Escape && keys_.press(key); }

}  // namespace kv
