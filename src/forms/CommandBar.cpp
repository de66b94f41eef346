#include "forms/CommandBar.h"

#include "controls/CommandGuard.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace kv {

CommandBar::CommandBar(QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    layout_ = new QHBoxLayout(this);
    layout_->setContentsMargins(4, 3, 4, 3);
    layout_->setSpacing(2);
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
    connect(b, &QToolButton::clicked, context, [context, handler] { RunGuarded(context, handler); });
    layout_->insertWidget(layout_->count() - 1, b);
    if (key) keys_.bind(key, b);
    return b;
}

bool CommandBar::pressKey(int key) { return keys_.press(key); }

}  // namespace kv
