/*
 * Wraps the find window as a component that has no window of its own. form() makes the window on
 * first use. The component keeps the field descriptions in fields_, so a window made later still
 * receives them. execute() copies every setting onto the window before each modal run. The results
 * are read from that same window afterwards through allRows(), conditions() or condition().
 * FindStatement combines these steps and builds the final statement.
 */
#include "controls/FindFormDialog.h"

#include "controls/ModalRunner.h"

namespace kv {

TFindDialogBase::TFindDialogBase(bool simple, QObject* owner) : QObject(owner), simple_(simple) {}

// The window belongs to the owner's window when there is one; without, to us.
TFindDialogBase::~TFindDialogBase() { delete form_.data(); }

TFindForm* TFindDialogBase::form() {
    if (!form_) {
        // The cast gives null when the owner is not a widget, and the window then has no parent;
        // the guarded pointer becomes null if a parent window deletes it first.
        form_ = new TFindForm(simple_, qobject_cast<QWidget*>(parent()));
        form_->setFields(fields_);
    }
    return form_;
}

void TFindDialogBase::setFields(const std::vector<TFieldsData>& fields) {
    fields_ = fields;
    // Only an existing window is updated; otherwise form() passes fields_ on when it makes the
    // window.
    if (form_) form_->setFields(fields_);
}

bool TFindDialogBase::execute() {
    TFindForm* f = form();
    f->setWindowTitle(Caption + QStringLiteral("查找窗口"));
    f->setColors(Color, ColorOnFocus, ColorNotOnFocus);
    f->setLanguage(Language);
    f->setImeName(ImeName);
    f->setAllRowsShown(!AllRowsSql.isEmpty());
    f->PopupWindow = PopupWindow;
    f->SelectSQL = SelectSQL;
    f->preselect(FieldIndex, ConnectionIndex);
    f->prepare();
    // Accepted covers both OK and "全部数据"; allRows() tells the two apart afterwards.
    return RunModal(*f) == QDialog::Accepted;
}

// This is false while no window has been made, so a component that was never executed reports no
// all-rows choice.
bool TFindDialogBase::allRows() const { return form_ && form_->allRows(); }

void TFindDialogBase::clear() {
    if (form_) form_->clearConditions();
}

QStringList TFindFormDialog::conditions() { return form()->conditions().finished(); }

QString TFindSimpleFormDialog::condition() { return form()->condition(); }

std::optional<QString> FindStatement(TFindFormDialog& dialog, const QString& head, const QString& tail) {
    if (!dialog.execute()) return std::nullopt;
    if (dialog.allRows()) return dialog.AllRowsSql;
    // The lines are joined with nothing between them: lines A and B give head + "(" + A + B + ")"
    // + tail.
    return head + QLatin1Char('(') + dialog.conditions().join(QString()) + QLatin1Char(')') + tail;
}

std::optional<QString> FindStatement(TFindSimpleFormDialog& dialog, const QString& head, const QString& tail) {
    if (!dialog.execute()) return std::nullopt;
    if (dialog.allRows()) return dialog.AllRowsSql;
    return head + dialog.condition() + tail;
}

}  // namespace kv
