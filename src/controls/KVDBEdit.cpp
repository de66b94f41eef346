/*
 * Each data-bound control gives FieldLink a callback that shows a field value, and sends the
 * user's edits back through link_.userEdited. Binding registers the control with the data source
 * under a control kind, which chooses its look rules. The show callbacks compare before setting,
 * so a refresh with the same value leaves the control untouched. Text limits are taken from the
 * column at binding and again at focus-in.
 */
#include "controls/KVDBEdit.h"

#include "controls/KVDataSource.h"

namespace kv {

namespace {
// A text column's width limits what can be typed; numbers and dates have their own rules.
void LimitToColumn(TypedEntry& entry, const FieldLink& link) {
    const TField* f = link.field();
    // A limit is set only when none is set yet and the field is a text column of positive size; a
    // Text column of size 20 caps the entry at 20 bytes, while a limit the window gave is kept.
    if (entry.maxBytes() == 0 && f && f->dataType() == ColumnType::Text && f->size() > 0) entry.setMaxBytes(f->size());
}
}  // namespace

TKVDBEdit::TKVDBEdit(QWidget* parent)
    : TKVEdit(parent), DataBound(this, [this](const QString& t) {
          if (text() != t) setText(t);
      }) {}

void TKVDBEdit::setDataBinding(TKVDataSource* source, const QString& field) {
    link_.bind(source, field, ControlKind::DataEdit);
    // The data set may not be open yet, so the field can be null here; focus-in tries again.
    LimitToColumn(*this, link_);
}

// A window binds its fields before its query opens: the column is known by now.
void TKVDBEdit::focusInEvent(QFocusEvent* e) {
    LimitToColumn(*this, link_);
    TKVEdit::focusInEvent(e);
}

TKVDBComboBox::TKVDBComboBox(QWidget* parent)
    : TKVComboBox(parent), DataBound(this, [this](const QString& t) {
          // The item too, not only the text: the arrow keys move on from the field's value.
          if (currentText() == t) return;
          const int item = findText(t);
          if (item >= 0) setCurrentIndex(item);
          else setEditText(t);
      }) {}

void TKVDBComboBox::setDataBinding(TKVDataSource* source, const QString& field) {
    link_.bind(source, field, ControlKind::ComboBox);
    LimitToColumn(*this, link_);
}

void TKVDBComboBox::focusInEvent(QFocusEvent* e) {
    LimitToColumn(*this, link_);
    TKVComboBox::focusInEvent(e);
}

TKVDBMemo::TKVDBMemo(QWidget* parent)
    : TKVMemo(parent), DataBound(this, [this](const QString& t) {
          if (toPlainText() != t) setPlainText(t);
      }) {}

void TKVDBMemo::setDataBinding(TKVDataSource* source, const QString& field) { link_.bind(source, field, ControlKind::Memo); }

TKVDBComboEdit::TKVDBComboEdit(QWidget* parent)
    : TKVCustomComboEdit(parent), DataBound(this, [this](const QString& t) {
          if (text() != t) setText(t);
      }) {}

void TKVDBComboEdit::setDataBinding(TKVDataSource* source, const QString& field) {
    link_.bind(source, field, ControlKind::ComboEdit);
    LimitToColumn(*this, link_);
}

TKVLDBComboEdit::TKVLDBComboEdit(QWidget* parent)
    : TKVLCustomComboEdit(parent), DataBound(this, [this](const QString& t) {
          if (text() != t) setText(t);
      }) {}

void TKVLDBComboEdit::setDataBinding(TKVDataSource* source, const QString& field) {
    link_.bind(source, field, ControlKind::ComboEdit);
    LimitToColumn(*this, link_);
}

// ---- look-up drop-down

TKVDBLookupComboBox::TKVDBLookupComboBox(QWidget* parent)
    : QComboBox(parent), DataBound(this, [this](const QString& key) { showKey(key); }) {
    // activated comes only from the user's choice, not from setCurrentIndex, so showing a value
    // never writes it back; the item's data holds the key.
    connect(this, &QComboBox::activated, this, [this](int i) { link_.userEdited(itemData(i).toString()); });
}

void TKVDBLookupComboBox::setDataBinding(TKVDataSource* source, const QString& field) {
    link_.bind(source, field, ControlKind::LookupList);
}

void TKVDBLookupComboBox::setLookup(TDataSet* list, const QString& keyField, const QString& listField) {
    clear();
    if (list && list->active()) {
        // The list's current row is remembered and restored after walking every row, so filling
        // the items leaves the list's cursor where it was; a negative row is not restored.
        const int row = list->recNo();
        TField& key = list->fieldByName(keyField);
        TField& text = list->fieldByName(listField);
        for (list->first(); !list->eof(); list->next()) addItem(text.asString(), key.asString());
        if (row >= 0) list->setRecNo(row);
    }
    // Re-shows the field's key now that the items exist, since findData found nothing while the
    // list was empty.
    link_.refresh();
}

// An empty key clears the choice; a key not among the items also gives -1 from findData, so
// nothing is shown.
void TKVDBLookupComboBox::showKey(const QString& key) { setCurrentIndex(key.isEmpty() ? -1 : findData(key)); }

void TKVDBLookupComboBox::focusInEvent(QFocusEvent* e) {
    enter(this);
    QComboBox::focusInEvent(e);
}

void TKVDBLookupComboBox::focusOutEvent(QFocusEvent* e) {
    leave(this, e->reason());
    QComboBox::focusOutEvent(e);
}

// ---- check box

TKVDBCheckBox::TKVDBCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), DataBound(this, [this](const QString& t) { setChecked(t == QStringLiteral("是")); }) {
    // clicked comes only from the user, so setChecked from the field never writes back; any field
    // value other than "是" shows unchecked.
    connect(this, &QCheckBox::clicked, this, [this](bool on) { link_.userEdited(on ? QStringLiteral("是") : QStringLiteral("否")); });
}

void TKVDBCheckBox::setDataBinding(TKVDataSource* source, const QString& field) {
    // Bound with the ComboBox kind, so it follows the combo box look rules, and applyLook disables
    // it when read-only.
    link_.bind(source, field, ControlKind::ComboBox);
}

}  // namespace kv
