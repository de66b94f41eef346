#include "forms/KVChildUnit.h"

#include "controls/KVEdit.h"
#include "controls/Tag.h"
#include "controls/WindowKeys.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "forms/FormLook.h"
#include "forms/FormMessages.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QWidget>
#include <cmath>

namespace kv {

namespace {
bool IsMemo(const QWidget* w) { return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w); }
bool IsGrid(const QWidget* w) { return qobject_cast<const QAbstractItemView*>(w); }
// A line of text of its own (not the editor inside a combo or spin box): its Enter
// means something to the field (returnPressed, a button edit's enterPressed).
bool OwnLineEdit(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QComboBox*>(w->parentWidget()) &&
           !qobject_cast<const QAbstractSpinBox*>(w->parentWidget());
}
bool PopupOpen(const QWidget* w) {
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* c = qobject_cast<const QComboBox*>(p)) return c->view() && c->view()->isVisible();
    return false;
}
// The next or previous control in the window's tab order that can take the focus.
void MoveFocus(QWidget* window, QWidget* from, bool forward) {
    QWidget* w = from ? from : window;
    for (int guard = 0; guard < 10000; ++guard) {
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from) return;
        if (from && from->isAncestorOf(w)) continue;  // the line edit inside a combo box
        if (w->window() == window && w != window && !w->focusProxy() && (w->focusPolicy() & Qt::TabFocus) &&
            w->isVisibleTo(window) && w->isEnabled()) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}
}  // namespace

TKVChild::TKVChild(QWidget* form) : QObject(form), form_(form) {
    for (TKVChild* other : form->findChildren<TKVChild*>(Qt::FindDirectChildrenOnly))
        if (other != this) throw Exception(QStringLiteral("TKVChild控件只能有一个"));
    DataBaseName = QString::fromUtf8("RORareDidoZuvi");
    qApp->installEventFilter(this);
}

TKVChild::~TKVChild() = default;

std::optional<int> TKVChild::show(int mode) {
    if (!form_) return std::nullopt;
    if (windowId_ < 0) windowId_ = FormMessages::newWindowId();
    const int id = windowId_;
    try {
        const QWidget* main = form_->parentWidget() ? form_->parentWidget()->window() : nullptr;
        const QRect area = main ? main->geometry()
                                : (QApplication::primaryScreen() ? QApplication::primaryScreen()->availableGeometry() : QRect());
        // No window is larger than the screen.
        FitOnScreen(form_);
        const QSize size = form_->frameGeometry().size();
        const int top = std::min(90, int(std::lround((area.height() - size.height()) / 2.0 + 5)));
        const int left = std::max(2, int(std::lround((area.width() - size.width()) / 2.0 - 1)));
        form_->move(area.left() + left, area.top() + std::max(0, top));
        FormMessages::instance().postShow(id);
        if (!form_->isVisible()) {
            if (mode != 1 && !NotTopShow && !(form_->windowFlags() & Qt::WindowStaysOnTopHint))
                form_->setWindowFlag(Qt::WindowStaysOnTopHint, true);
            if (Tag(form_) == 10) form_->showMaximized();
            else form_->show();
            FitOnScreen(form_);  // now with the frame the window manager gave it
        }
        return id;
    } catch (...) {
        FormMessages::instance().postClose(id);
        windowId_ = -1;
        return std::nullopt;
    }
}

void TKVChild::applyLook() {
    if (!form_) return;
    if (!SqlKind) {
        ShowWarning(QStringLiteral("没有FSqlType"));
        return;
    }
    ApplyFormLook(form_, {Color, LabelColor, EditColor, ColorOnFocus}, Language);
}

TFormRights TKVChild::loadRights(const QString& group, const QString& program, const QString& userId) const {
    return LoadRights(group, program, userId);
}

QString TKVChild::readRight(const QString& userId, int groupId, int programId, int index) const {
    return ReadRight(userId, groupId, programId, index);
}

bool TKVChild::writeRight(const QString& userId, int groupId, int programId, const QString& value, int index) const {
    if (DataBaseName.isEmpty()) {
        ShowWarning(QStringLiteral("DataBaseName必须有一个值"));
        return false;
    }
    return WriteRight(userId, groupId, programId, value, index);
}

// Keys reach the component before the focused control, as a form that previews its keys.
bool TKVChild::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && form_) {
        auto* w = qobject_cast<QWidget*>(watched);
        // Propagation to the parents passes the filter again: the focused control counts,
        // and the window itself for keys no control took.
        QWidget* focused = QApplication::focusWidget();
        if (w && w->window() == form_ && (w == focused || w == form_))
            return handleKey(w, static_cast<QKeyEvent*>(e));
    } else if (e->type() == QEvent::WindowStateChange && watched == form_) {
        const auto* change = static_cast<QWindowStateChangeEvent*>(e);
        const bool wasMin = change->oldState() & Qt::WindowMinimized;
        const bool isMin = form_->windowState() & Qt::WindowMinimized;
        if (windowId_ > 0 && !wasMin && isMin) FormMessages::instance().postHide(windowId_);
        if (windowId_ > 0 && wasMin && !isMin) FormMessages::instance().postShow(windowId_);
    }
    return false;
}

// The field's own Enter action runs first: its select handler, or else (for Enter, not
// the arrow) the key itself for a line edit, so what is connected to its Enter runs.
// The focus then moves on, unless the handler kept it (handled) or the action put it
// somewhere itself.
bool TKVChild::selectOrMove(QWidget* focused, QKeyEvent* enter, bool forward) {
    const QPointer<QWidget> field = focused;
    auto* s = dynamic_cast<Selectable*>(focused);
    if (s && s->OnSelect) {
        if (s->runSelect()) return true;
    } else if (enter && OwnLineEdit(focused)) {
        QKeyEvent own(QEvent::KeyPress, enter->key(), enter->modifiers(), enter->text(), enter->isAutoRepeat(), enter->count());
        static_cast<QObject*>(focused)->event(&own);  // the field alone: not the filters, not its parents
    }
    if (!form_ || !field || (field != form_ && QApplication::focusWidget() != field)) return true;
    MoveFocus(form_, field, forward);
    return true;
}

bool TKVChild::handleKey(QWidget* focused, QKeyEvent* key) {
    const int k = key->key();
    const bool plain = !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (SwitchPageByKey(form_, focused, key)) return true;
    bool used = false;
    if (plain && (k == Qt::Key_Return || k == Qt::Key_Enter) && (Options & moEnter) && EnterMove) {
        // A focused button is pressed; open lists choose and memos break the line.
        auto* button = qobject_cast<QAbstractButton*>(focused);
        if (button && !button->isCheckable()) {  // check boxes move on like fields
            if (button->isEnabled()) button->click();
            used = true;
        } else if (!IsMemo(focused) && !PopupOpen(focused)) {
            used = selectOrMove(focused, key, true);
        }
    } else if (plain && k == Qt::Key_Down && (Options & moUpDn)) {
        if (!IsGrid(focused) && !IsMemo(focused) && !PopupOpen(focused)) used = selectOrMove(focused, nullptr, true);
    } else if (plain && k == Qt::Key_Up && (Options & moUpDn)) {
        if (!IsGrid(focused) && !IsMemo(focused) && !PopupOpen(focused)) {
            MoveFocus(form_, focused, false);
            used = true;
        }
    }
    if (OnKeyDown && OnKeyDown(key)) used = true;
    return used;
}

}  // namespace kv
