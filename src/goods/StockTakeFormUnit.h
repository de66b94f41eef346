#pragma once
// "商品库存盘点管理": a stock take chosen from the list at the top, its goods with book
// stock, count and difference, and a scan row where a code and a count are typed
// (Enter records, repeated scans add up). F3 a new count (all goods or a category),
// F5 one more category, F6 verify, F7 reset, F11 the count sheet or the report (its
// preview exports to a workbook).

#include "data/KVQuery.h"
#include "forms/KVAppUnit.h"

class QComboBox;
class QLabel;
class QToolButton;

namespace kv {

class TKVEdit;
class TKVNDBGrid;
class TSelectEndproductTypeForm;
class TPrevForm;

class TStockTakeForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TStockTakeForm(QWidget* owner = nullptr);

    QComboBox* ComboChecks;  // the stock takes, newest first
    QLabel* LabelTotals;
    TKVNDBGrid* Grid;
    TKVEdit* EditCode;
    TKVEdit* EditCount;
    QToolButton* button_new;
    QToolButton* button_verify;
    QToolButton* button_reset;
    TKVQuery Lines;

    QString currentRecord() const;
    TPrevForm* lastPreview() const { return preview_; }

protected:
    void firstShow() override;
    void addClick() override;    // F5: one more category
    void printClick() override;  // F11
    void newClick();             // F3
    void verifyClick();          // F6
    void resetClick();           // F7

private:
    void loadChecks(const QString& select);
    void showCheck();
    void recordCount();
    bool pickCategory(QString& name, QString& condition);
    TSelectEndproductTypeForm* typePicker_ = nullptr;
    TPrevForm* preview_ = nullptr;
};

TKVBaseForm* NewStockTakeForm(QWidget* owner);

}  // namespace kv
