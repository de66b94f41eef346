/*
 * Holds the query setup and SQL shared by the department and employee forms. It gives field
 * descriptions, duplicate checks and insert/edit stamps for SYS_COMPANY_TABLE and
 * KV_EMPLOYEE_TABLE, and builds statements. It also decides whether a department may be deleted,
 * and walks the PRIOR_ID hierarchy for printing and for department paths. Callers restamp before
 * each add or edit, because the stamps take AppUserName and AppToday when called.
 */
#include "organisation/OrganisationLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

namespace kv {

namespace {
const QString Db = QString::fromUtf8(kDatabaseName);
}

void DescribeDeptQuery(TKVQuery& q) {
    q.setTableName(QStringLiteral("SYS_COMPANY_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "ORDER_ID", .DisplayLabel = "序号", .DisplayWidth = 6, .Kind = "N", .Required = true},
        {.FieldName = "COMPANY_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14, .Required = true},
        {.FieldName = "COMPANY_NAME", .DisplayLabel = "商店名称", .DisplayWidth = 20, .Required = true},
        {.FieldName = "COMPANY_ADDRESS", .DisplayLabel = "商店地址", .DisplayWidth = 24},
        {.FieldName = "COMPANY_POSTCODE", .DisplayLabel = "邮编", .DisplayWidth = 8},
        {.FieldName = "COMPANY_PHONE", .DisplayLabel = "电话", .DisplayWidth = 14},
        {.FieldName = "COMPANY_FAX", .DisplayLabel = "传真", .DisplayWidth = 14},
        {.FieldName = "COMPANY_EMAIL", .DisplayLabel = "E_MAIL", .DisplayWidth = 16},
        {.FieldName = "ACCOUNT_NUMBER", .DisplayLabel = "银行账号", .DisplayWidth = 16},
        {.FieldName = "COMPANY_BANK", .DisplayLabel = "开户银行", .DisplayWidth = 16},
        {.FieldName = "PRIOR_ID", .DisplayLabel = "PRIOR_ID", .Required = true, .Visible = false},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
    };
    const QString head = QStringLiteral("SELECT COMPANY_ID FROM SYS_COMPANY_TABLE WHERE ");
    // ORDER_ID must be unique among rows with the same PRIOR_ID, and COMPANY_ID unique overall.
    // TDeptForm sets the focus control of the first check, so the order of the checks matters.
    q.CheckData = {
        {.Fields = {{.FieldName = "PRIOR_ID", .ColumnName = "PRIOR_ID"}, {.FieldName = "ORDER_ID", .ColumnName = "ORDER_ID", .Kind = "N"}},
         .Message = "序号重复", .KeyField = "ORDER_ID", .SqlHead = head, .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "COMPANY_ID", .ColumnName = "COMPANY_ID"}}, .Message = "纪录编号重复", .KeyField = "COMPANY_ID",
         .SqlHead = head, .IsDuplicateCheck = true},
    };
    // The starting stamps place new rows directly under the store.
    StampDeptAudit(q, QString::fromLatin1(kStoreId));
}

// Insert stamps for a new department under priorId: creator and date, PRIOR_ID set to the parent,
// COMPANY_ID of kind T, and ORDER_ID of kind C limited by its extra condition to rows with the
// same PRIOR_ID.
void StampDeptAudit(TKVQuery& q, const QString& priorId) {
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "PRIOR_ID", .Label = "PRIOR_ID", .Value = priorId, .Kind = "A"},
        {.FieldName = "COMPANY_ID", .Label = "纪录编号", .Kind = "T"},
        {.FieldName = "ORDER_ID", .Label = "序号", .ExtraCondition = " PRIOR_ID = " + Quoted(priorId), .Kind = "C"},
    };
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

// Used before editing an existing row: the insert stamps are dropped and only the editor's name
// and date remain.
void StampDeptEdit(TKVQuery& q) {
    q.InsertData.clear();
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

QString DeptRowSql(const QString& id) {
    return QStringLiteral("SELECT  *  FROM  SYS_COMPANY_TABLE WHERE COMPANY_ID = ") + Quoted(id) + QStringLiteral(" ORDER BY ORDER_ID");
}

// Returns the refusal text, or an empty string when the delete may go on. The checks run in order:
// the root or store id, then children in the tree item or any row whose PRIOR_ID is this id, then
// employees whose COMPANY_ID is this id.
QString DeptDeleteRefusal(const QString& id, bool isRoot, bool hasChildren) {
    if (isRoot || id == QLatin1String(kStoreId)) return QStringLiteral("根节点不能删除");
    if (hasChildren ||
        QueryNumber(Db, QStringLiteral("SELECT Count(COMPANY_ID) FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = ") + Quoted(id)) > 0)
        return QStringLiteral("请先删除该部门的下级部门");
    if (QueryNumber(Db, QStringLiteral("SELECT COUNT(COMPANY_ID) FROM KV_EMPLOYEE_TABLE WHERE COMPANY_ID =") + Quoted(id)) > 0)
        return QStringLiteral("员工数据库中有对该记录的引用,记录不能删除");
    return {};
}

// Numbers a sibling and pads it so names line up by the digit count of count. With count 12,
// position 3 gives "3. ". With count 150, position 7 gives "7.  ", 42 gives "42. " and 123 gives
// "123.". A count below 10 adds no padding.
QString SiblingNumber(int position, int count) {
    const int digits = QString::number(count).size();
    QString s = QString::number(position) + QLatin1Char('.');
    if (digits == 2 && position < 10) s += QLatin1Char(' ');
    if (digits >= 3) s += QString(position < 10 ? 2 : position < 100 ? 1 : 0, QLatin1Char(' '));
    return s;
}

namespace {
// Depth first: it reads all children of parent ordered by ORDER_ID, then for each appends its line
// and recurses into it before the next sibling, so a subtree follows its parent's line. guard
// counts the levels below the first call.
void collect(const QString& parent, int depth, bool numbered, std::vector<DeptLine>& out, int guard) {
    if (guard > 32) return;  // a damaged chain that loops ends here
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME,COMPANY_PHONE,NOTE FROM SYS_COMPANY_TABLE WHERE PRIOR_ID = ") +
                                  Quoted(parent) + QStringLiteral(" ORDER BY ORDER_ID"));
    std::vector<DeptLine> rows;
    for (q->first(); !q->eof(); q->next())
        rows.push_back({q->field(0)->asString(), q->field(1)->asString(), q->field(2)->asString(), q->field(3)->asString()});
    for (size_t i = 0; i < rows.size(); ++i) {
        DeptLine line = rows[i];
        // Two blanks per depth come before the number. For example, depth 1, second of three
        // siblings, numbered, gives two blanks, "2." and the name.
        line.name = QString(depth * 2, QLatin1Char(' ')) + (numbered ? SiblingNumber(int(i) + 1, int(rows.size())) : QString()) + line.name;
        out.push_back(line);
        collect(rows[i].id, depth + 1, numbered, out, guard + 1);
    }
}
}  // namespace

// An empty id or the store id lists the whole tree from depth 0, with no line for the store
// itself. Any other id gives its own row unindented and unnumbered, then its subtree from depth 1.
// An id with no row gives an empty list.
std::vector<DeptLine> DeptPrintLines(const QString& nodeId, bool numbered) {
    std::vector<DeptLine> out;
    if (nodeId.isEmpty() || nodeId == QLatin1String(kStoreId)) {
        collect(QString::fromLatin1(kStoreId), 0, numbered, out, 0);
        return out;
    }
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT COMPANY_ID,COMPANY_NAME,COMPANY_PHONE,NOTE FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ") +
                                  Quoted(nodeId));
    if (q->isEmpty()) return out;
    out.push_back({q->field(0)->asString(), q->field(1)->asString(), q->field(2)->asString(), q->field(3)->asString()});
    collect(nodeId, 1, numbered, out, 0);
    return out;
}

// Walks up through PRIOR_ID, prepending each name, until an empty parent, a missing row or 32
// steps. The names run from the topmost row found down to id, joined by "--". An id with no row
// gives an empty string.
QString DepartmentPath(const QString& id) {
    QStringList names;
    QString current = id;
    for (int guard = 0; guard < 32 && !current.isEmpty(); ++guard) {
        auto q = OpenSqlQuery(Db, QStringLiteral("SELECT COMPANY_NAME,PRIOR_ID FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ") + Quoted(current));
        if (q->isEmpty()) break;
        names.prepend(q->field(0)->asString());
        current = q->field(1)->asString();
    }
    return names.join(QStringLiteral("--"));
}

// Field descriptions for the employee grid, find dialog and panel; FindKind marks the searchable
// fields, with the post as "DT" and the plain text fields as "T".
void DescribeEmployeeQuery(TKVQuery& q, bool autoNumber) {
    q.setTableName(QStringLiteral("KV_EMPLOYEE_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "EMPLOYEE_ID", .DisplayLabel = "员工编号", .DisplayWidth = 10, .FindKind = "T", .Required = true},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 10, .FindKind = "T", .Required = true},
        {.FieldName = "EMPLOYEE_POST", .DisplayLabel = "职务", .DisplayWidth = 10, .FindKind = "DT", .Required = true},
        {.FieldName = "EMPLOYEE_PHONE", .DisplayLabel = "联系电话", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "EMPLOYEE_HANDSET", .DisplayLabel = "手机", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "EMPLOYEE_CARD", .DisplayLabel = "身份证", .DisplayWidth = 18, .FindKind = "T"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "COMPANY_ID", .DisplayLabel = "COMPANY_ID", .Required = true, .Visible = false},
        {.FieldName = "COMPANY_NAME", .DisplayLabel = "任职部门", .DisplayWidth = 16},
    };
    // EMPLOYEE_ID must be unique across the whole table, not per department.
    q.CheckData = {{.Fields = {{.FieldName = "EMPLOYEE_ID", .ColumnName = "EMPLOYEE_ID"}}, .Message = "员工编号重复",
                    .KeyField = "EMPLOYEE_ID", .SqlHead = "SELECT EMPLOYEE_ID FROM KV_EMPLOYEE_TABLE WHERE ", .IsDuplicateCheck = true}};
    StampEmployeeAudit(q, autoNumber);
}

// Creator and date are stamped on insert; with autoNumber an EMPLOYEE_ID entry of kind Y and width
// 10 is added. The edit stamps are the same either way.
void StampEmployeeAudit(TKVQuery& q, bool autoNumber) {
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
    };
    if (autoNumber) q.InsertData.push_back({.FieldName = "EMPLOYEE_ID", .Label = "员工编号", .Width = 10, .Kind = "Y"});
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

// The head ends in WHERE or AND so the find conditions can follow it directly. A non-root node
// limits the search to rows with its own COMPANY_ID, not those of its sub-departments.
QString EmployeeFindHead(const QString& departmentId, bool isRoot) {
    if (isRoot) return QStringLiteral("SELECT * FROM KV_EMPLOYEE_TABLE  WHERE ");
    return QStringLiteral("SELECT * FROM KV_EMPLOYEE_TABLE  ") + QStringLiteral(" WHERE COMPANY_ID = ") + Quoted(departmentId) +
           QStringLiteral(" AND ");
}

// The show-all statement carries the same department limit as the find head, ordered by employee
// id.
QString EmployeeShowAllSql(const QString& departmentId, bool isRoot) {
    if (isRoot) return QStringLiteral("SELECT * FROM KV_EMPLOYEE_TABLE   ORDER BY EMPLOYEE_ID");
    return QStringLiteral("SELECT * FROM KV_EMPLOYEE_TABLE  ") + QStringLiteral(" WHERE COMPANY_ID = ") + Quoted(departmentId) +
           QStringLiteral(" ORDER BY EMPLOYEE_ID");
}

}  // namespace kv
