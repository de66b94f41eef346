/*
 * Gives line edits, combo boxes, masked edits and memos a background colour while focused, and
 * gives text and combo fields a per-character typing filter, optional upper case and a byte limit
 * counted in GBK bytes. FocusColouring's enter/leave pair swaps the Base palette colour only on a
 * real focus change, and holds back any recolouring until the exit. TypedEntry sends every typed
 * key and input-method commit through FilterKey in acceptTyped, while the textEdited signal runs
 * enforceLimits for pastes and drops. Each control calls enter or leave first and does its
 * input-method hand-over only when that returns true. User changes are reported through
 * textEditedByUser; the memo recognises them by a depth counter around its user-event handlers.
 */
#include "controls/KVEdit.h"

#include "data/GbkText.h"

#include <QInputMethodEvent>
#include <QKeyEvent>

namespace kv {

// ---- focus colour

void FocusColouring::paint(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

void FocusColouring::setEditColor(QWidget* w, const QColor& c) {
    // While switched, the focus colour is on screen, so the new colour is only stored here and
    // leave paints it on exit.
    if (switched_) remembered_ = c;
    else paint(w, c);
}

void SetFieldColor(QWidget* w, const QColor& c) {
    // Focus-coloured controls go through setEditColor so that their focus colour is not
    // overwritten; any other widget gets the Base colour at once.
    if (auto* f = dynamic_cast<FocusColouring*>(w)) {
        f->setEditColor(w, c);
        return;
    }
    QPalette p = w->palette();
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
}

bool FocusColouring::enter(QWidget* w) {
    // A second enter without a leave, as after a pop-up took the focus and gave it back, returns
    // false so the caller's focus-in work is not repeated.
    if (inside_) return false;
    inside_ = true;
    if (FocusColorChange || alwaysSwitch_) {
        // The current background is saved before painting, because leave restores exactly this
        // colour.
        remembered_ = w->palette().color(QPalette::Base);
        switched_ = true;
        paint(w, ColorOnFocus);
    }
    return true;
}

bool FocusColouring::leave(QWidget* w, Qt::FocusReason reason) {
    // Pop-up and window-activation focus losses keep the control entered and return false, which
    // also makes the matching focus-in a no-op.
    if (!inside_ || reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) return false;
    inside_ = false;
    if (switched_) {
        switched_ = false;
        paint(w, remembered_);
    }
    return true;
}

// ---- typing rules

QString TypedEntry::acceptTyped(const QLineEdit* edit, const QString& typed) {
    const QString text = edit->text();
    const bool selected = edit->hasSelectedText();
    const int selStart = selected ? edit->selectionStart() : -1;
    QString out;
    for (const QChar c : typed) {
        // Each character is judged against the current text plus what this batch has accepted so
        // far, so a rule such as a single decimal point also sees earlier characters of the same
        // commit. A newMaxLength of zero or more replaces the limit for the rest of the batch.
        const FilterResult r = FilterKey(EditType, c, text + out, selStart, maxBytes_);
        if (r.newMaxLength >= 0) maxBytes_ = r.newMaxLength;
        if (r.accepted) out += r.replacement;
    }
    if (upper_) out = out.toUpper();
    if (maxBytes_ > 0) {
        QString kept = text;
        // The selection is removed before measuring, because the typed text replaces it. For
        // example, with a limit of 10 and 8 ASCII characters of which 2 are selected, the room is
        // 4, so "abcdef" is cut to "abcd".
        if (selected) kept.remove(selStart, edit->selectedText().size());
        const int room = maxBytes_ - GbkLength(kept);
        out = room > 0 ? GbkLeft(out, room) : QString();
    }
    return out;
}

bool TypedEntry::typedKey(QLineEdit* edit, QKeyEvent* e) {
    const QString t = e->text();
    if (t.isEmpty() || edit->isReadOnly()) return false;
    // Shortcuts (Ctrl+C ...) and control keys (Backspace, Enter, Tab) are the line edit's.
    const Qt::KeyboardModifiers m = e->modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // Ctrl and Ctrl+Shift combinations go to QLineEdit unfiltered, so shortcuts keep working.
    if (m == Qt::ControlModifier || m == (Qt::ControlModifier | Qt::ShiftModifier)) return false;
    for (const QChar c : t)
        if (!c.isPrint()) return false;
    const QString piece = acceptTyped(edit, t);
    // If nothing was changed, QLineEdit handles the key as usual. Otherwise the accepted piece,
    // which may be empty, is inserted and the key is consumed.
    if (piece == t) return false;
    if (!piece.isEmpty()) edit->insert(piece);
    return true;  // a rejected key is swallowed without a beep
}

void TypedEntry::typedCommit(const QLineEdit* edit, QInputMethodEvent* e) {
    if (e->commitString().isEmpty() || edit->isReadOnly()) return;
    const QString piece = acceptTyped(edit, e->commitString());
    // The commit string is rewritten in place with the same replacement range, so the base handler
    // inserts only the filtered text.
    if (piece != e->commitString()) e->setCommitString(piece, e->replacementStart(), e->replacementLength());
}

void TypedEntry::enforceLimits(QLineEdit* edit) {
    QString t = edit->text();
    if (upper_) t = t.toUpper();
    // Upper-casing comes before the cut, so the byte count applies to the final text.
    if (maxBytes_ > 0 && GbkLength(t) > maxBytes_) t = GbkLeft(t, maxBytes_);
    if (t != edit->text()) {
        // The cursor is clamped because the text may have become shorter.
        const int pos = qMin(edit->cursorPosition(), int(t.size()));
        edit->setText(t);
        edit->setCursorPosition(pos);
    }
}

void TypedEntry::typedFocusIn() {
    // Float fields get 16 bytes only when no limit is set; date fields are always set to 10.
    if (EditType == TEditTypes::etFloat && maxBytes_ == 0) maxBytes_ = 16;
    if (EditType == TEditTypes::etDate) maxBytes_ = 10;
    // Only string fields take part in the input-method hand-over; for other types the remembered
    // name is cleared.
    if (EditType == TEditTypes::etString) takeLastInputMethod();
    else ImeName.clear();
}

void TypedEntry::typedFocusOut() {
    if (EditType == TEditTypes::etString) handBackInputMethod();
}

// ---- TKVEdit

TKVEdit::TKVEdit(QWidget* parent) : QLineEdit(parent) {
    // QLineEdit emits textEdited only for user changes and not for setText, so the setText inside
    // enforceLimits does not trigger this handler again.
    connect(this, &QLineEdit::textEdited, this, [this] {
        enforceLimits(this);
        textEditedByUser(text());
    });
}

void TKVEdit::setPasswordMode() {
    setEchoMode(QLineEdit::Password);
    // The style sheet sets the mask character; code 42 is '*'.
    setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

void TKVEdit::focusInEvent(QFocusEvent* e) {
    if (enter(this)) typedFocusIn();
    QLineEdit::focusInEvent(e);
}

void TKVEdit::focusOutEvent(QFocusEvent* e) {
    if (leave(this, e->reason())) typedFocusOut();
    QLineEdit::focusOutEvent(e);
}

void TKVEdit::keyPressEvent(QKeyEvent* e) {
    // A false result from typedKey means the key was not handled here, so it goes to the normal
    // QLineEdit handling.
    if (!typedKey(this, e)) QLineEdit::keyPressEvent(e);
}

void TKVEdit::inputMethodEvent(QInputMethodEvent* e) {
    // The commit is filtered before the base handler, so the base handler sees only the accepted
    // text.
    typedCommit(this, e);
    QLineEdit::inputMethodEvent(e);
}

// ---- TKVComboBox

namespace {
// The line edit of a TKVComboBox. The box forwards its keys here, and tests (or other
// code) may send keys here directly: both pass the box's rules once.
class ComboLine : public QLineEdit {
public:
    // rules_ points to the owning combo box, which outlives this child line edit.
    ComboLine(QWidget* parent, TypedEntry* rules) : QLineEdit(parent), rules_(rules) {}

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!rules_->typedKey(this, e)) QLineEdit::keyPressEvent(e);
    }
    void inputMethodEvent(QInputMethodEvent* e) override {
        rules_->typedCommit(this, e);
        QLineEdit::inputMethodEvent(e);
    }

private:
    TypedEntry* rules_;
};
}  // namespace

// Switching the box to not editable and back creates a plain line edit in Qt and loses
// the rules; the system's boxes stay editable.
TKVComboBox::TKVComboBox(QWidget* parent) : QComboBox(parent) {
    // The box passes itself as the rules, so the same limits and filter state serve both the box
    // and its line edit.
    setLineEdit(new ComboLine(this, this));
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] {
        enforceLimits(lineEdit());
        textEditedByUser(currentText());
    });
    // Picking an item from the list also counts as a user edit.
    connect(this, &QComboBox::activated, this, [this] { textEditedByUser(currentText()); });
}

void TKVComboBox::focusInEvent(QFocusEvent* e) {
    if (enter(this)) typedFocusIn();
    QComboBox::focusInEvent(e);
}

void TKVComboBox::focusOutEvent(QFocusEvent* e) {
    if (leave(this, e->reason())) typedFocusOut();
    QComboBox::focusOutEvent(e);
}

// ---- TKVMEdit

// Masked fields hold codes and dates: they leave the input-method hand-over alone.
TKVMEdit::TKVMEdit(QWidget* parent) : QLineEdit(parent) {
    // Masked edits switch the colour whether or not FocusColorChange is set.
    alwaysSwitch_ = true;
    connect(this, &QLineEdit::textEdited, this, [this] { textEditedByUser(text()); });
}

void TKVMEdit::focusInEvent(QFocusEvent* e) {
    // There are no typing rules, so the results of enter and leave are not used.
    enter(this);
    QLineEdit::focusInEvent(e);
}

void TKVMEdit::focusOutEvent(QFocusEvent* e) {
    leave(this, e->reason());
    QLineEdit::focusOutEvent(e);
}

// ---- TKVMemo

namespace {
struct Depth {
    // The constructor increments the counter and the destructor decrements it, so the depth is
    // also restored when the base handler throws.
    explicit Depth(int& d) : d_(d) { ++d_; }
    ~Depth() { --d_; }
    int& d_;
};
}  // namespace

TKVMemo::TKVMemo(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // Only changes made inside one of the user handlers below are reported; setPlainText and
        // other programmatic changes are not.
        if (userEditing_ > 0) textEditedByUser(toPlainText());
    });
}

void TKVMemo::focusInEvent(QFocusEvent* e) {
    // The memo takes part in the hand-over like a string field, but it has no typing filter.
    if (enter(this)) takeLastInputMethod();
    QPlainTextEdit::focusInEvent(e);
}

void TKVMemo::focusOutEvent(QFocusEvent* e) {
    if (leave(this, e->reason())) handBackInputMethod();
    QPlainTextEdit::focusOutEvent(e);
}

void TKVMemo::keyPressEvent(QKeyEvent* e) {
    Depth d(userEditing_);
    QPlainTextEdit::keyPressEvent(e);
}

void TKVMemo::inputMethodEvent(QInputMethodEvent* e) {
    Depth d(userEditing_);
    QPlainTextEdit::inputMethodEvent(e);
}

void TKVMemo::insertFromMimeData(const QMimeData* source) {
    Depth d(userEditing_);
    QPlainTextEdit::insertFromMimeData(source);
}

void TKVMemo::contextMenuEvent(QContextMenuEvent* e) {
    Depth d(userEditing_);  // the menu runs its own loop: cut, delete and undo happen inside
    QPlainTextEdit::contextMenuEvent(e);
}

}  // namespace kv
