#pragma once
// "会员积分设置窗口": the points rules and the till's birthday reminder. The settings row
// is edited from the moment the window shows (with the add right) and saved on closing.

#include "controls/ButtonKeys.h"
#include "data/KVQuery.h"
#include "forms/KVBaseFormUnit.h"

class QCheckBox;
class QPushButton;

namespace kv {

class TKVDataSource;
class TKVDBComboBox;
class TKVDBEdit;

class TSetClientDataForm : public TKVBaseForm {
    Q_OBJECT
public:
    explicit TSetClientDataForm(QWidget* owner = nullptr);

    TKVQuery Query;
    TKVDataSource* DS;
    QCheckBox* pointsOnBox;     // "启用该项积分方式"
    QCheckBox* birthdayOnBox;   // "启用会员生日提醒"
    TKVDBEdit* unitEdit;
    TKVDBEdit* minimumEdit;
    TKVDBComboBox* fractionBox;
    TKVDBEdit* advanceEdit;
    TKVDBEdit* noteEdit;
    QPushButton* button_close;

protected:
    void firstShow() override;
    bool formCloseQuery() override;
    bool formKeyDown(QKeyEvent* key) override;

private:
    ButtonKeys keys_;
};

}  // namespace kv
