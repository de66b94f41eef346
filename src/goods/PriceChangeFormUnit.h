#pragma once
// "商品售价调整管理": the goods of a category (F10 chooses it, every goods at first),
// how to change (by percentage or by amount) and by how much; F5 changes the selected
// goods or the whole list; below, the history of changes with old and new prices, who
// and when. F11 prints the shelf labels of the change under the history's cursor.

#include "data/KVQuery.h"
#include "forms/KVAppUnit.h"

class QComboBox;
class QLabel;

namespace kv {

class TKVEdit;
class TKVNDBGrid;
class TSelectEndproductTypeForm;
class TPrevForm;

class TPriceChangeForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TPriceChangeForm(QWidget* owner = nullptr);

    QLabel* LabelScope;
    QComboBox* ComboMode;  // 0 by percentage, 1 by amount
    TKVEdit* EditValue;
    TKVNDBGrid* GoodsGrid;
    TKVNDBGrid* HistoryGrid;
    TKVQuery Goods, History;
    QString lastChange() const { return lastChange_; }
    TPrevForm* lastPreview() const { return preview_; }

protected:
    void firstShow() override;
    void addClick() override;    // F5: change the prices
    void findClick() override;   // F10: the category
    void printClick() override;  // F11: shelf labels

private:
    void openGoods();
    QString condition_;
    QString lastChange_;
    TSelectEndproductTypeForm* typePicker_ = nullptr;
    TPrevForm* preview_ = nullptr;
};

TKVBaseForm* NewPriceChangeForm(QWidget* owner);

}  // namespace kv
