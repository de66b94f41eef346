/*
 * Observes a data set and, on each state change, gives its registered controls and buttons the
 * browse or edit look, then calls OnStateChange. Controls and buttons are held through QPointer so
 * destroyed ones are skipped. The data set clears its pointer through dataSetDestroyed, which the
 * destructor checks before unregistering.
 */
#include "controls/KVDataSource.h"

#include "controls/KVComboEdit.h"
#include "controls/Tag.h"

#include <QAbstractButton>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>

namespace kv {

TKVDataSource::TKVDataSource(TDataSet* dataSet, QWidget* owner) : QObject(owner), dataSet_(dataSet), owner_(owner) {
    // The data set must not be null here.
    dataSet_->addObserver(this);
}

TKVDataSource::~TKVDataSource() {
    if (dataSet_) dataSet_->removeObserver(this);
}

void TKVDataSource::setButton(ButtonRole role, QObject* button) { buttons_.append({role, button}); }

void TKVDataSource::addControl(QWidget* control, ControlKind kind, const QString& field) {
    // A control added again keeps its place and takes the new kind and field, so it is never
    // styled twice.
    for (Control& c : controls_)
        if (c.widget == control) {
            c.kind = kind;
            c.field = field;
            return;
        }
    controls_.append({control, kind, field});
}

QWidget* TKVDataSource::controlFor(const QString& field) const {
    for (const Control& c : controls_) {
        const int tag = Tag(c.widget);
        // Field names match regardless of case; destroyed controls are skipped.
        if (c.widget && c.field.compare(field, Qt::CaseInsensitive) == 0 &&
            (tag == 0 || tag == 2 || tag == 500 || tag == 502))
            return c.widget;
    }
    return nullptr;
}

bool TKVDataSource::editLook() const { return dataSet_ && dataSet_->editing(); }

void TKVDataSource::stateChanged(TDataSet&) {
    // With ActiveColor off the look stays as it is, but OnStateChange still runs.
    if (ActiveColor) applyLook();
    if (OnStateChange) OnStateChange();
}

void TKVDataSource::applyLook() {
    const bool edit = editLook();
    for (const Control& c : controls_) {
        QWidget* control = c.widget;
        const ControlKind kind = c.kind;
        // Controls whose tag RestyledBy rejects for the master and detail flags keep their look.
        if (!control || !RestyledBy(Tag(control), IS_MASTER_CHANGE, IS_DETAIL_CHANGE)) continue;
        const ControlLook look = LookFor(kind, Tag(control), edit);
        if (!look.touched) continue;
        // Grids are only enabled or disabled; the rest of the look is for entry controls.
        if (kind == ControlKind::Grid) {
            control->setEnabled(look.enabled);
            continue;
        }
        // The combo edit is checked first so its button state is set along with read-only.
        if (auto* b = dynamic_cast<TKVCustomComboEdit*>(control)) {
            b->setReadOnly(look.readOnly);
            b->setButtonEnabled(look.buttonEnabled);
        } else if (auto* e = qobject_cast<QLineEdit*>(control)) {
            e->setReadOnly(look.readOnly);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(control)) {
            m->setReadOnly(look.readOnly);
        } else if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractButton*>(control)) {
            // Combo boxes and buttons have no read-only state, so read-only disables them.
            control->setEnabled(!look.readOnly);
        }
        control->setFocusPolicy(look.tabStop ? Qt::StrongFocus : Qt::ClickFocus);
        SetFieldColor(control, look.editColors ? EditColor : BrowseColor);
        // The focus colour follows the edit state, not look.editColors: while browsing it is the
        // browse colour.
        if (auto* f = dynamic_cast<FocusColouring*>(control)) f->ColorOnFocus = edit ? ColorOnFocus : BrowseColor;
    }
    for (const auto& [role, button] : buttons_)
        if (button) button->setProperty("enabled", ButtonEnabled(role, edit, rights));
}

}  // namespace kv
