#pragma once
// The data-bound entry controls: each shows one field of a data source's data set and
// writes what the user types into it. Binding also hands the control to the data
// source, whose look rules then make it read-only while browsing.

#include "controls/FieldLink.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"

#include <QCheckBox>
#include <QComboBox>

namespace kv {

class TKVDataSource;

// What every data-bound control offers a window.
class DataBound {
public:
    virtual ~DataBound() = default;
    FieldLink& link() { return link_; }
    const FieldLink& link() const { return link_; }
    QString DataField() const { return link_.fieldName(); }
    TKVDataSource* DataSource() const { return link_.dataSource(); }

protected:
    DataBound(QWidget* control, std::function<void(const QString&)> show) : link_(control, std::move(show)) {}
    FieldLink link_;
};

class TKVDBEdit : public TKVEdit, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBEdit(QWidget* parent = nullptr);
    // A text field without its own limit takes the column's GBK width, once its data set
    // is open (at the latest when the field takes the focus).
    void setDataBinding(TKVDataSource* source, const QString& field);

protected:
    void textEditedByUser(const QString& text) override { link_.userEdited(text); }
    void focusInEvent(QFocusEvent* e) override;
};

class TKVDBComboBox : public TKVComboBox, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBComboBox(QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);

protected:
    void focusInEvent(QFocusEvent* e) override;
    void textEditedByUser(const QString& text) override { link_.userEdited(text); }
};

class TKVDBMemo : public TKVMemo, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBMemo(QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);

protected:
    void textEditedByUser(const QString& text) override { link_.userEdited(text); }
};

class TKVDBComboEdit : public TKVCustomComboEdit, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBComboEdit(QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);

protected:
    void textEditedByUser(const QString& text) override { link_.userEdited(text); }
};

class TKVLDBComboEdit : public TKVLCustomComboEdit, public DataBound {
    Q_OBJECT
public:
    explicit TKVLDBComboEdit(QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);

protected:
    void textEditedByUser(const QString& text) override { link_.userEdited(text); }
};

// A drop-down whose items come from a list data set: it shows the list text of the row
// whose key equals the field, and choosing an item writes that row's key.
class TKVDBLookupComboBox : public QComboBox, public FocusColouring, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBLookupComboBox(QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);
    // Reads the items from the list data set now (call again after reopening it).
    void setLookup(TDataSet* list, const QString& keyField, const QString& listField);
    void setColor(const QColor& c) { setEditColor(this, c); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;

private:
    void showKey(const QString& key);
};

// A yes/no field stored as "是" / "否".
class TKVDBCheckBox : public QCheckBox, public DataBound {
    Q_OBJECT
public:
    explicit TKVDBCheckBox(const QString& caption, QWidget* parent = nullptr);
    void setDataBinding(TKVDataSource* source, const QString& field);
};

}  // namespace kv
