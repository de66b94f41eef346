#pragma once
// "会员卡资料管理窗口": member cards with their particulars and totals, the status
// command, the birthday reminder switch and the printed member list.

#include "forms/KVDFormUnit.h"

#include <memory>

class QLabel;

namespace kv {

class TFindFormDialog;
class TKVDBComboBox;
class TKVDBComboEdit;
class TKVDBEdit;
class TKVEdit;
class TKVNDBGrid;

class TClientForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TClientForm(QWidget* owner = nullptr);
    ~TClientForm() override;

    QLabel* cardLabel;
    TKVEdit* cardBox;  // "会员卡号", not bound: the card number is typed here
    TKVNDBGrid* grid;
    TKVDBEdit* statusEdit;
    TKVDBComboEdit* dateEdit;
    TKVDBEdit* nameEdit;
    TKVDBComboBox* sexBox;
    TKVDBComboEdit* birthdayEdit;
    TKVDBComboEdit* cardTypeEdit;
    TKVDBEdit* cardIdEdit;
    TKVDBEdit* phoneEdit;
    TKVDBComboEdit* rejectDateEdit;
    TKVDBEdit* usedEdit;
    TKVDBEdit* integralEdit;
    TKVDBEdit* guerdonEdit;
    TKVDBEdit* addressEdit;
    TKVDBEdit* noteEdit;
    TFindFormDialog* findDialog;

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void saveClick() override;
    void cancelClick() override;
    void findClick() override;
    void checkClick() override;
    void otherClick() override;
    void printClick() override;

private:
    class Watch;
    void showCard();
    void cardEntered(bool& handled);
    void stateChanged();
    // The find dialog; false when it was closed.
    bool runFind();
    std::unique_ptr<Watch> watch_;
};

}  // namespace kv
