#pragma once
// The data selection window: one row picked from the result of a statement, with the
// columns fitted to a common total width. The look-up pickers show it.

#include "controls/KVDialog.h"
#include "data/Query.h"

#include <QStringList>

class QPushButton;

namespace kv {

class TKVNDBGrid;

class TSelectDataForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSelectDataForm(QWidget* parent = nullptr);

    // Opens the statement with one title per column; false when it found no row.
    bool openData(const QString& sql, const QStringList& titles);
    TQuery& query() { return query_; }
    TKVNDBGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    // The current row's values as text, in column order.
    QStringList currentRow() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void fitColumns();
    void choose();
    TQuery query_;
    TKVNDBGrid* grid_;
    QPushButton* ok_;
    QPushButton* close_;
    bool fitted_ = false;
};

}  // namespace kv
