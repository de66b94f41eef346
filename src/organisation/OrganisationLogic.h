#pragma once
// The store's departments and employees without widgets: the query rules of both
// windows, the delete refusals, the printed department list and the department path.

#include <QString>
#include <vector>

namespace kv {

class TKVQuery;

inline constexpr const char* kStoreId = "G001";
inline constexpr const char* kStoreParentId = "G002";
inline constexpr const char* kEmployeeNumbering = "员工编号";

// SYS_COMPANY_TABLE: fields, duplicate checks, and the stamps of a new row under priorId.
void DescribeDeptQuery(TKVQuery& departments);
void StampDeptAudit(TKVQuery& departments, const QString& priorId);
// An edit only stamps who and when: no number is drawn again for a changed row.
void StampDeptEdit(TKVQuery& departments);
QString DeptRowSql(const QString& id);
// Empty when the department may go; hasChildren counts nodes not yet read.
QString DeptDeleteRefusal(const QString& id, bool isRoot, bool hasChildren);

// One printed line of the department list.
struct DeptLine {
    QString id;
    QString name;  // indented, numbered when asked
    QString phone;
    QString note;
};
// For a department its own row first, then every level below it depth first, two
// blanks more per level; numbered names carry "n." and blanks that line them up.
std::vector<DeptLine> DeptPrintLines(const QString& nodeId, bool numbered);
// "1." with the blanks that line up positions of a list of `count` siblings.
QString SiblingNumber(int position, int count);

// store "--" department "--" sub-department.
QString DepartmentPath(const QString& id);

// KV_EMPLOYEE_TABLE: fields, the duplicate check and the stamps (automatic numbers
// of width 10 when the switch is on).
void DescribeEmployeeQuery(TKVQuery& employees, bool autoNumber);
// The stamps again with today's date and the user, before each add or edit.
void StampEmployeeAudit(TKVQuery& employees, bool autoNumber);
// The find dialog's statements for a department (none at the store).
QString EmployeeFindHead(const QString& departmentId, bool isRoot);
QString EmployeeShowAllSql(const QString& departmentId, bool isRoot);

}  // namespace kv
