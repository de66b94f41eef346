/*
 * Answers a query's questions through the window's controls. It keeps the window's data sources,
 * finds and focuses the control bound to a field, reads a control's text, and collects grids for
 * the base hooks.
 */
#include "forms/FormQueryHooks.h"

#include "controls/KVDataSource.h"
#include "controls/KVNDBGridUnit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace kv {

void FormQueryHooks::addDataSource(TKVDataSource* source) {
    // Null and repeated sources are ignored; the list holds guarded pointers, so a deleted source
    // later reads as null.
    if (source && !sources_.contains(source)) sources_ << source;
}

void FormQueryHooks::collectGrids(QWidget* window) {
    for (TKVNDBGrid* g : window->findChildren<TKVNDBGrid*>()) addGrid(g);
}

void FormQueryHooks::focusControl(QObject* control) {
    auto* w = qobject_cast<QWidget*>(control);
    // Focus goes only to an enabled, visible widget; otherwise nothing changes.
    if (w && w->isEnabled() && w->isVisible()) w->setFocus(Qt::OtherFocusReason);
}

void FormQueryHooks::focusField(TKVQuery& query, const QString& field) {
    // Uses the first live source bound to this query that has a control for the field, then stops.
    for (const auto& s : sources_)
        if (s && s->dataSet() == &query)
            if (QWidget* w = s->controlFor(field)) {
                focusControl(w);
                return;
            }
}

QString FormQueryHooks::controlText(QObject* control) const {
    if (auto* e = qobject_cast<QLineEdit*>(control)) return e->text();
    if (auto* c = qobject_cast<QComboBox*>(control)) return c->currentText();
    if (auto* m = qobject_cast<QPlainTextEdit*>(control)) return m->toPlainText();
    // Any other control class falls back to the base hooks.
    return QueryViewHooks::controlText(control);
}

}  // namespace kv
