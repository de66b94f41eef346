#pragma once
// The user list without widgets: the user window's query and its rules, the
// protection of administrators, the clean-up of the grid layout tables after users
// are deleted, and what the printed list shows.

#include "data/KVQuery.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

// What a new user logs on with until they change it.
inline constexpr const char* kInitialPassword = "changeme";

// "SELECT  *  FROM  SYS_USER_TABLE" with its statements, field descriptions, the
// uniqueness of id and name, new-row and edit values; a deleted user's rights go with
// the user row in one transaction.
void DescribeUserQuery(TKVQuery& users);
// The audit values follow the logged-on user and the working date; call before add and edit.
void StampUserAudit(TKVQuery& users);

bool IsAdministratorRow(const TDataSet& users);
// Before the save: id and name without blanks around (before the uniqueness checks, so
// " A1" cannot pass as a new id), and an administrator is never stopped (warns, puts
// the status back to "有效" and cancels silently).
void PrepareUserSave(TKVQuery& users);
QString NewUserMessage();
// Refuses an administrator; otherwise the query's delete with its question.
void DeleteUser(TKVQuery& users);

// The statements of "查找F10".
inline constexpr const char* kUserFindHead = "SELECT * FROM SYS_USER_TABLE WHERE ";
inline constexpr const char* kUserFindTail = " ORDER BY USE_ID";
QString UserAllRowsSql();

// The grid layout tables, in the order they are cleaned.
const QStringList& LayoutTables();
// Rows of users who no longer exist leave every layout table; failures are ignored.
void RemoveLayoutsOfDeletedUsers();

// The printed list: title and columns (field, caption).
struct TListReportColumn {
    QString field;
    QString caption;
};
struct TListReport {
    QString title;
    std::vector<TListReportColumn> columns;
};
TListReport UserListReport();

}  // namespace kv
