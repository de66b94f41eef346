/*
 * Declares the employee form: a department tree with an only-this-department box, a grid of
 * employees, a field panel and the transfer action.
 */
#pragma once
// "门店员工资料录入编辑窗口": employees listed by department.

#include "forms/KVDFormUnit.h"

class QCheckBox;
class QTreeWidgetItem;

namespace kv {

class TFindFormDialog;
class TKVDBComboEdit;
class TKVDBEdit;
class TKVNDBGrid;
class TKVTreeView;
class TSelectDeptForm;

class TOperationManForm : public TKVDForm {
    Q_OBJECT
public:
    explicit TOperationManForm(QWidget* owner = nullptr);
    ~TOperationManForm() override;

    TKVTreeView* tree;
    QCheckBox* onlyThisDept;
    TKVNDBGrid* grid;
    TKVDBEdit* idEdit;
    TKVDBEdit* nameEdit;
    TKVDBComboEdit* postEdit;
    TKVDBEdit* handsetEdit;

    // "调动": the department picker (created once) and the move itself.
    TSelectDeptForm* deptPicker();
    void transfer();

protected:
    void firstShow() override;
    void addClick() override;
    void editClick() override;
    void deleteClick() override;
    void findClick() override;
    // The other button, labelled 调动F3, runs transfer.
    void otherClick() override { transfer(); }
    void printClick() override;

private:
    QTreeWidgetItem* requireNode();
    void listEmployees(bool force);
    void pickPost();
    // Set from the numbering switch on first show; true keeps the id edit locked.
    bool autoNumber_ = false;
    // Id last listed, which lets listEmployees skip an unchanged node.
    QString listedId_;
    TFindFormDialog* findDialog_;
    TSelectDeptForm* deptPicker_ = nullptr;
};

}  // namespace kv
