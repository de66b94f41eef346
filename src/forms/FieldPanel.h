#pragma once
// The entry panel of a window: labelled fields bound to one data source, laid out in
// columns, so a window only says which fields it shows and how.

#include "controls/KVDBEdit.h"

#include <QStringList>
#include <QWidget>

class QGridLayout;

namespace kv {

class TKVDataSource;

class FieldPanel : public QWidget {
    Q_OBJECT
public:
    // columns: pairs of label and field side by side.
    FieldPanel(TKVDataSource* source, QWidget* parent = nullptr, int columns = 2);

    TKVDBEdit* edit(const QString& label, const QString& field, TEditTypes type = TEditTypes::etString);
    TKVDBComboBox* combo(const QString& label, const QString& field, const QStringList& items);
    TKVDBComboEdit* buttonEdit(const QString& label, const QString& field, const std::function<void()>& onClick);
    TKVDBMemo* memo(const QString& label, const QString& field, int lines = 3);  // a whole row
    TKVDBCheckBox* check(const QString& caption, const QString& field);
    // Any control in the next place; span in field places.
    void add(const QString& label, QWidget* control, int span = 1);
    // The next field starts a new row.
    void newRow();

    TKVDataSource* source() const { return source_; }

private:
    void place(const QString& label, QWidget* control, int span);
    TKVDataSource* source_;
    QGridLayout* grid_;
    int columns_;
    int row_ = 0;
    int column_ = 0;
};

}  // namespace kv
