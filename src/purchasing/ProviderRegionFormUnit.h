#pragma once
// "厂商区域资料录入编辑窗口": the provider-region tree, four levels below "供货厂商区域".

#include "forms/KVDFormUnit.h"

class QTreeWidgetItem;

namespace kv {

class TKVDBEdit;
class TKVNDBGrid;
class TKVTreeView;

class TProviderRegionForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TProviderRegionForm(QWidget* owner = nullptr);
    ~TProviderRegionForm() override;

    TKVTreeView* tree;
    TKVNDBGrid* grid;
    TKVDBEdit* orderEdit;
    TKVDBEdit* nameEdit;
    TKVDBEdit* noteEdit;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void cancelClick() override;
    void printClick() override;

private:
    void showNode(const QString& id);
    QTreeWidgetItem* requireNode();
    QTreeWidgetItem* addParent_ = nullptr;
};

}  // namespace kv
