/*
 * Keeps one control and one named field in step as an observer of the source's data set. bind
 * switches the observation, notifications call refresh to push the field's text through show_, and
 * userEdited writes typed text into the field while editing. Text that fails to convert is held as
 * pending and written again in updateData, which throws when it still fails.
 */
#include "controls/FieldLink.h"

#include "controls/KVDataSource.h"
#include "data/Errors.h"

namespace kv {

FieldLink::FieldLink(QWidget* control, std::function<void(const QString&)> show)
    : control_(control), show_(std::move(show)) {}

FieldLink::~FieldLink() {
    if (dataSet_) dataSet_->removeObserver(this);
}

void FieldLink::bind(TKVDataSource* source, const QString& fieldName, ControlKind kind) {
    // The old data set is dropped before dataSet_ is replaced, so no stale data set keeps calling
    // this link.
    if (dataSet_) dataSet_->removeObserver(this);
    source_ = source;
    fieldName_ = fieldName;
    dataSet_ = source ? source->dataSet() : nullptr;
    if (dataSet_) dataSet_->addObserver(this);
    if (source) source->addControl(control_, kind, fieldName);
    refresh();
}

TDataSet* FieldLink::dataSet() const { return dataSet_; }

TField* FieldLink::field() const {
    if (!dataSet_ || !dataSet_->active() || fieldName_.isEmpty()) return nullptr;
    return dataSet_->findField(fieldName_);
}

bool FieldLink::canWrite() const {
    const TField* f = field();
    return f && !f->readOnly && dataSet_->editing();
}

void FieldLink::refresh() {
    // While userEdited is setting the value, any refresh reached is skipped so the control's text
    // is not overwritten mid-typing.
    if (writing_ || !show_) return;
    const TField* f = field();
    show_(f && (dataSet_->recordCount() > 0 || dataSet_->editing()) ? f->asString() : QString());
}

void FieldLink::userEdited(const QString& text) {
    TField* f = field();
    if (!f || !dataSet_->editing()) return;
    writing_ = true;
    try {
        f->setValue(text);
        pending_ = false;
        typedValue_ = f->value();
    } catch (const ConvertError&) {
        pending_ = true;
        pendingText_ = text;
    }
    writing_ = false;
}

void FieldLink::recordChanged(TDataSet& ds, int row) {
    // Another field of the row changed: keep a text the user is still typing.
    if (pending_ && ds.editing()) return;
    // Nor one that already says the field's value ("1." while 1.5 is typed).
    if (ds.editing() && control_ && control_->hasFocus() && field() && field()->value() == typedValue_) return;
    if (row == ds.recNo() || ds.editing()) refresh();
}

void FieldLink::stateChanged(TDataSet& ds) {
    if (!ds.editing()) pending_ = false;
    typedValue_ = QVariant();
    refresh();
}

void FieldLink::updateData(TDataSet&) {
    if (!pending_) return;
    TField* f = field();
    if (!f) return;
    try {
        f->setValue(pendingText_);
        pending_ = false;
    } catch (const ConvertError&) {
        // Focus goes back to the control holding the bad text before the error carrying the
        // field's label is raised.
        if (control_) control_->setFocus();
        throw ConvertError(f->displayLabel + QStringLiteral("是错误的数据"));
    }
}

void FieldLink::dataSetDestroyed(TDataSet&) {
    // The pointer is cleared so the destructor does not remove the observer from a data set that
    // is gone.
    dataSet_ = nullptr;
    pending_ = false;
}

}  // namespace kv
