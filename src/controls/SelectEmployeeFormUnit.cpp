/*
 * Lists the employees of the department chosen in the inherited tree, in a grid beside it, and
 * returns the chosen employee's id and name. Each change of node or of the check box calls
 * listEmployees, which builds the statement from the current node, whether that node is the root,
 * and the box. The query is reopened only when that statement changed. OK takes an employee row
 * rather than a tree node: confirm is replaced, so any node, the root included, passes as long as
 * the list has a current row.
 */
#include "controls/SelectEmployeeFormUnit.h"

#include "controls/CodeTableLogic.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/ErrorHandler.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

namespace kv {

TSelectEmployeeForm::TSelectEmployeeForm(QWidget* parent)
    : TSelectTreeForm(DepartmentTree(), QStringLiteral("人员选择窗口"), AppStoreName, parent) {
    query_.FieldsData = {FieldRule("EMPLOYEE_ID", "员工编号"), FieldRule("EMPLOYEE_NAME", "经办人员"),
                         FieldRule("EMPLOYEE_POST", "职务"), FieldRule("EMPLOYEE_PHONE", "联系电话"),
                         FieldRule("EMPLOYEE_HANDSET", "手机")};
    grid_ = new TKVNDBGrid(this);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    grid_->setDataSet(&query_);
    grid_->setMinimumWidth(480);
    mainRow()->addWidget(grid_, 1);
    // A double click clicks OK, so it passes through confirm just as the button does.
    connect(grid_, &QAbstractItemView::doubleClicked, okButton(), &QPushButton::click);
    QCheckBox* box = addCheckBox(QStringLiteral("不显示下级部门人员记录"));
    connect(box, &QCheckBox::toggled, this, [this] {
        try {
            listEmployees();
        } catch (...) {
            HandleCurrentException(this);
        }
    });
    resize(820, 460);
    // Called here because a node change fired while the base was being built reached only the
    // base's empty nodeChanged; it does nothing when the tree has no current node.
    listEmployees();
}

void TSelectEmployeeForm::nodeChanged(QTreeWidgetItem*) { listEmployees(); }

void TSelectEmployeeForm::listEmployees() {
    QTreeWidgetItem* node = tree()->currentItem();
    if (!node) return;
    // checkBox is null until addCheckBox has run, so it is tested before it is read.
    const bool only = checkBox() && checkBox()->isChecked();
    const QString sql = EmployeeListSql(TKVTreeView::NodeId(node), node == tree()->rootNode(), only);
    // The same statement on an open query is not read again, so choosing the same node again keeps
    // the list and its current row.
    if (sql == listedSql_ && query_.active()) return;
    listedSql_ = sql;
    ReopenQuery(query_, sql);
}

QString TSelectEmployeeForm::employeeId() const {
    // Empty when the list is closed or has no rows.
    return query_.active() && !query_.isEmpty() ? query_.fieldByName(QStringLiteral("EMPLOYEE_ID")).asString() : QString();
}

QString TSelectEmployeeForm::employeeName() const {
    return query_.active() && !query_.isEmpty() ? query_.fieldByName(QStringLiteral("EMPLOYEE_NAME")).asString() : QString();
}

void TSelectEmployeeForm::confirm() {
    if (!query_.active() || query_.isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择一个记录"));
        return;
    }
    accept();
}

bool PickEmployee(QString& id, QString& name, QWidget* parent) {
    TSelectEmployeeForm form(parent);
    if (RunModal(form) != QDialog::Accepted) return false;
    id = form.employeeId();
    name = form.employeeName();
    return true;
}

}  // namespace kv
