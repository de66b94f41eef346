#pragma once
// "商品单位资料录入编辑窗口": the units goods are sold in, with the decimals their
// quantities carry.

#include "forms/KVDFormUnit.h"

namespace kv {

class TKVDBEdit;
class TKVNDBGrid;

class TEndproductUnitForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TEndproductUnitForm(QWidget* owner = nullptr);

    TKVNDBGrid* grid;
    TKVDBEdit* unitEdit;
    TKVDBEdit* decimalsEdit;
    TKVDBEdit* noteEdit;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
};

}  // namespace kv
