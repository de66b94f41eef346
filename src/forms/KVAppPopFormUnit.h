#pragma once
// The pop-up that lists rows and maintains them itself: add, edit, delete, save,
// cancel, find, print and close, plus "确定[F3]" to take the current row.

#include "forms/KVPopFormBase.h"

namespace kv {

class TKVAppPopForm : public TKVPopFormBase {
    Q_OBJECT
public:
    explicit TKVAppPopForm(QWidget* parent = nullptr);

    QPushButton* button_add;     // "新增[F5]"
    QPushButton* button_edit;    // "编辑[F6]"
    QPushButton* button_delete;  // "删除[F7]"
    QPushButton* button_save;    // "保存[F8]"
    QPushButton* button_cancel;  // "取消[F9]"
    QPushButton* button_find;    // "查找[F10]"
    QPushButton* button_print;   // "打印[F11]"
    QPushButton* button_close;   // "关闭[F12]"
    QPushButton* button_ok;      // "确定[F3]"

    // The rights come from the user's row for the group and program when both are set;
    // otherwise only the add right is given.
    QString RightGroupName;
    QString RightProgramName;
    TFormRights FormRights;
    // Rights the opener withholds whatever the user's row gives (a pop-up opened from a
    // report page neither adds nor prints).
    bool WithholdAdd = false;
    bool WithholdPrint = false;

protected:
    virtual void addClick();
    virtual void editClick();
    virtual void deleteClick();
    virtual void saveClick();
    virtual void cancelClick();
    virtual void findClick() {}
    virtual void printClick() {}

    void showEvent(QShowEvent* e) override;
};

}  // namespace kv
