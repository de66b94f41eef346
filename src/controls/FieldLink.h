#pragma once
// Binds one control to a field of a data source's data set: the control shows the
// field's text whenever the row, the state or the value changes, and what the user
// types goes into the field while the row is being edited.

#include "controls/KVDataSource.h"
#include "data/DataSet.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace kv {


class FieldLink : private DataSetObserver {
public:
    // show puts a text into the control; the link calls it, the user never does.
    FieldLink(QWidget* control, std::function<void(const QString&)> show);
    ~FieldLink() override;
    FieldLink(const FieldLink&) = delete;
    FieldLink& operator=(const FieldLink&) = delete;

    // Registers the control with the data source (its look rules) under the field name.
    void bind(TKVDataSource* source, const QString& fieldName, ControlKind kind);
    TKVDataSource* dataSource() const { return source_; }
    TDataSet* dataSet() const;
    const QString& fieldName() const { return fieldName_; }
    TField* field() const;  // null while unbound or closed

    // The user changed the text. It reaches the field at once when it converts; a text
    // that does not (a lone "-") waits until the post, which then reports it.
    void userEdited(const QString& text);
    // Shows the field's current text again.
    void refresh();
    bool canWrite() const;

private:
    void dataSetChanged(TDataSet&) override { refresh(); }
    void recordChanged(TDataSet&, int) override;
    void scrolled(TDataSet&) override { refresh(); }
    void stateChanged(TDataSet&) override;
    void updateData(TDataSet&) override;
    void dataSetDestroyed(TDataSet&) override;

    QPointer<QWidget> control_;
    std::function<void(const QString&)> show_;
    QPointer<TKVDataSource> source_;
    TDataSet* dataSet_ = nullptr;
    QString fieldName_;
    bool writing_ = false;
    bool pending_ = false;  // the control holds text the field could not take
    QString pendingText_;
    QVariant typedValue_;  // what the user's text last put into the field
};

}  // namespace kv
