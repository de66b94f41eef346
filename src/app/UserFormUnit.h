#pragma once
// "用户管理": the users and their rights, for administrators. Page "用户列表" keeps
// the users; page "用户权限" grants each user's rights per program.

#include "app/UserLogic.h"
#include "forms/KVDFormUnit.h"

#include <functional>

namespace kv {

class TFindSimpleFormDialog;
class TKVDBComboBox;
class TKVDBEdit;
class TKVNDBGrid;
class TKVPageControl;
class UserRightsPage;

class TUserForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TUserForm(QWidget* owner = nullptr);

    TKVPageControl* PageControl1;
    TKVNDBGrid* grid;
    TKVDBEdit* idEdit;
    TKVDBEdit* nameEdit;
    TKVDBComboBox* statusBox;
    TKVDBEdit* noteEdit;
    UserRightsPage* rightsPage;
    TFindSimpleFormDialog* findDialog;

    // "打印F11" hands the list and its layout to this; it opens the print preview of
    // the list (a test may put its own in place).
    std::function<void(const TListReport&, TDataSet&)> OnPrint;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void saveClick() override;
    void findClick() override;
    void printClick() override;
    void formDestroy() override;

private:
    void pageChanged();
    void stateChanged();
};

}  // namespace kv
