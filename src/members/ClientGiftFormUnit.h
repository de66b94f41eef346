#pragma once
// "会员礼品赠送管理窗口": gift records against members' points, verified ("审核") and
// reset ("重置") with the verification button.

#include "data/GoodsStock.h"
#include "forms/KVDFormUnit.h"

#include <memory>

namespace kv {

class GiftFields;
class TFindFormDialog;
class TKVNDBGrid;

class TClientGiftForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TClientGiftForm(QWidget* owner = nullptr);
    ~TClientGiftForm() override;

    TKVNDBGrid* grid;
    GiftFields* fields;
    TFindFormDialog* findDialog;
    Rounding money;          // the sales decimals ("商品销售单")
    QString orderTail;       // the current sort

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void findClick() override;
    void checkClick() override;
    void printClick() override;

private:
    class Watch;
    void showCaption();
    bool runFind();
    bool autoNumber_;
    std::unique_ptr<Watch> watch_;
};

}  // namespace kv
