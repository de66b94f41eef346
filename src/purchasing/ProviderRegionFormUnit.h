#pragma once
// "厂商区域资料录入编辑窗口": the provider-region tree, four levels below "供货厂商区域".

#include "forms/KVTreeCodeFormUnit.h"

namespace kv {

class TProviderRegionForm : public TKVTreeCodeForm {
    Q_OBJECT
public:
    explicit TProviderRegionForm(QWidget* owner = nullptr);

protected:
    void printClick() override;
};

}  // namespace kv
