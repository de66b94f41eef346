#pragma once
// "人员选择窗口": the department tree and the employees of the chosen department
// (and of the departments below it unless the box says otherwise); OK takes an employee.

#include "controls/SelectTreeFormUnit.h"
#include "data/KVQuery.h"

namespace kv {

class TKVNDBGrid;

class TSelectEmployeeForm : public TSelectTreeForm {
    Q_OBJECT
public:
    explicit TSelectEmployeeForm(QWidget* parent = nullptr);

    TKVQuery& query() { return query_; }
    TKVNDBGrid* grid() const { return grid_; }
    QString employeeId() const;
    QString employeeName() const;
    // Lists the employees of the current node again.
    void listEmployees();

protected:
    void confirm() override;
    void nodeChanged(QTreeWidgetItem* node) override;

private:
    TKVQuery query_;
    TKVNDBGrid* grid_;
    QString listedSql_;
};

// The chosen employee's id and name; false when the window was closed.
bool PickEmployee(QString& id, QString& name, QWidget* parent = nullptr);

}  // namespace kv
