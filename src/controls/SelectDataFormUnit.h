#pragma once
// The data selection window: one row picked from the result of a statement, with the
// columns fitted to a common total width. The look-up pickers show it. A list too long
// to read at once is shown from a paged source instead: at once whatever its length,
// with the number of rows found, and narrowed by typing.

#include "controls/KVDialog.h"
#include "controls/PagedRowsModel.h"
#include "data/Query.h"

#include <QStringList>
#include <vector>

class QLabel;
class QPushButton;
class QTableView;

namespace kv {

class TKVEdit;
class TKVNDBGrid;

class TSelectDataForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TSelectDataForm(QWidget* parent = nullptr);

    // Opens the statement with one title per column; false when it found no row.
    bool openData(const QString& sql, const QStringList& titles);
    // Shows rows of the source: one title and display width (characters) per shown
    // column, the numbers' columns right-aligned. False when it has no row.
    bool openRows(PagedRows source, const QStringList& titles, const std::vector<int>& widths, const QList<int>& numbers);
    TQuery& query() { return query_; }
    TKVNDBGrid* grid() const { return grid_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    // The paged list and its parts (null until openRows).
    QTableView* rowsView() const { return rowsView_; }
    PagedRowsModel* rowsModel() const { return rows_; }
    QLabel* foundLabel() const { return found_; }
    TKVEdit* narrowEdit() const { return narrow_; }
    // The current row's values as text, in column order (hidden columns included).
    QStringList currentRow() const;

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fitColumns();
    void fitRowColumns();
    void narrowed();
    bool hasRows() const;
    void choose();
    TQuery query_;
    TKVNDBGrid* grid_;
    QPushButton* ok_;
    QPushButton* close_;
    bool fitted_ = false;
    PagedRowsModel* rows_ = nullptr;
    QTableView* rowsView_ = nullptr;
    QLabel* found_ = nullptr;
    TKVEdit* narrow_ = nullptr;
    std::vector<int> rowWidths_;
};

}  // namespace kv
