#pragma once
// The code-table selection window: pick a value of a one-column code table, or
// maintain the table on the spot (add, edit, delete) before picking.

#include "controls/CodeTableLogic.h"
#include "controls/GridViewHooks.h"
#include "controls/KVDialog.h"
#include "data/KVQuery.h"

#include <optional>

class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace kv {

class TKVDataSource;
class TKVEdit;
class TKVNDBGrid;

class TSelectCodeForm : public TKVDialog, private DataSetObserver {
    Q_OBJECT
public:
    explicit TSelectCodeForm(const CodeTableInfo& info, QWidget* parent = nullptr);
    ~TSelectCodeForm() override;

    TKVQuery& query() { return query_; }
    const CodeTableInfo& info() const { return info_; }
    // The current row's value; empty on an empty list.
    QString currentValue() const;

    TKVNDBGrid* grid() const { return grid_; }
    QLabel* inputLabel() const { return label_; }
    TKVEdit* searchBox() const { return search_; }
    TKVEdit* dataBox() const { return data_; }
    QPushButton* addButton() const { return add_; }
    QPushButton* editButton() const { return edit_; }
    QPushButton* deleteButton() const { return delete_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }
    QPushButton* allButton() const { return all_; }

    void done(int r) override;

protected:
    bool enterPressed(QWidget* field) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class FocusHooks;
    void run(void (*action)(TSelectCodeForm*));
    void search();
    void showAll();
    void save();
    void confirm();
    void followState();
    void showCurrent();
    void scrolled(TDataSet&) override { showCurrent(); }
    void dataSetChanged(TDataSet&) override { showCurrent(); }

    CodeTableInfo info_;
    TKVQuery query_;
    std::unique_ptr<FocusHooks> focusHooks_;
    std::unique_ptr<GridViewHooks> hooks_;
    TKVDataSource* source_;
    TKVNDBGrid* grid_;
    QGroupBox* input_;
    QLabel* label_;
    QStackedWidget* boxes_;
    TKVEdit* search_;
    TKVEdit* data_;
    QPushButton *add_, *edit_, *delete_, *save_, *cancel_, *ok_, *close_, *all_;
};

// Shows the window for a code table; the value chosen with OK, nothing when closed.
std::optional<QString> SelectCodeValue(const CodeTableInfo& info, const QString& current = {}, QWidget* parent = nullptr);
// The same for one of the system's code tables by its value column (INVOICE_TYPE ...).
std::optional<QString> SelectCodeValue(const QString& column, const QString& current = {}, QWidget* parent = nullptr);

}  // namespace kv
