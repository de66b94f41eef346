#pragma once
// "付款方式设置窗口": the shop's tenders. Add one (its name, the letter that takes it in
// the payment dialog, the beginnings of its payment codes), rename it, retire it
// ("停用": no longer offered, still in the day's figures). Cash stays: renamed perhaps,
// never retired. Opened by administrators.

#include "forms/KVDFormUnit.h"

namespace kv {

class TKVDBComboBox;
class TKVDBEdit;
class TKVNDBGrid;

class TTenderForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TTenderForm(QWidget* owner = nullptr);

    TKVNDBGrid* grid;
    TKVDBEdit* nameEdit;
    TKVDBEdit* keyEdit;
    TKVDBEdit* prefixEdit;
    TKVDBComboBox* statusBox;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;

private:
    void stamp();
};

TKVBaseForm* NewTenderForm(QWidget* owner);

}  // namespace kv
