#pragma once
// The organisation windows by factory, for the window catalogue.

class QWidget;

namespace kv {

class TKVBaseForm;

TKVBaseForm* NewDeptForm(QWidget* owner);         // "门店部门资料录入编辑"
TKVBaseForm* NewOperationManForm(QWidget* owner); // "门店员工资料录入编辑"

}  // namespace kv
