/*
 * Holds the user window's rules without widgets. DescribeUserQuery sets up the query once: its
 * fields, the duplicate checks on id and name, the rights rows that go with a user, and a first
 * audit stamp. StampUserAudit is called again before each add and edit, so the stamped name and
 * date stay current. PrepareUserSave and DeleteUser protect rows whose SYS_USER is "是".
 * RemoveLayoutsOfDeletedUsers deletes, from the eighteen layout tables, rows whose USE_ID is no
 * longer in the user table.
 */
#include "app/UserLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"

namespace kv {

namespace {
const QString Yes = QStringLiteral("是");
const QString Active = QStringLiteral("有效");
}  // namespace

void DescribeUserQuery(TKVQuery& q) {
    q.setTableName(QStringLiteral("SYS_USER_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "USE_ID", .DisplayLabel = "用户编号", .DisplayWidth = 8, .FindKind = "T", .Required = true},
        {.FieldName = "USE_NAME", .DisplayLabel = "用户姓名", .DisplayWidth = 14, .FindKind = "T", .Required = true},
        {.FieldName = "STOP_RIGHT", .DisplayLabel = "用户状态", .DisplayWidth = 8, .Extra = "有效;停用", .FindKind = "B"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24, .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 12, .Kind = "D", .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 12, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 12, .Kind = "D", .FindKind = "D"},
        {.FieldName = "CREATE_ID", .DisplayLabel = "建档人员编号"},
        {.FieldName = "EDIT_ID", .DisplayLabel = "修改人员编号"},
        {.FieldName = "SYS_USER", .DisplayLabel = "是否系统用户", .Visible = false},
        {.FieldName = "USE_PASSWORD", .DisplayLabel = "用户口令", .Visible = false},
    };
    // Both duplicate checks use this head and differ only in the column. A second user with the
    // same id, or with the same name, is refused with that check's own message.
    const QString head = QStringLiteral("SELECT USE_ID FROM SYS_USER_TABLE WHERE ");
    q.CheckData = {
        {.Fields = {{.FieldName = "USE_ID", .ColumnName = "USE_ID"}}, .Message = "用户编号重复", .KeyField = "USE_ID",
         .SqlHead = head, .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "USE_NAME", .ColumnName = "USE_NAME"}}, .Message = "用户姓名重复", .KeyField = "USE_NAME",
         .SqlHead = head, .IsDuplicateCheck = true},
    };
    // Rights rows belong to the user: deleted after the user row, in its transaction.
    q.DetailTable = QStringLiteral("SYS_RIGHT_TABLE");
    // The rights rows of SYS_RIGHT_TABLE are tied to their user by USE_ID.
    q.KeyValue = QStringLiteral("USE_ID");
    q.DetailDError = QStringLiteral("用户权限");
    // This sets the first values only; addClick and editClick stamp again.
    StampUserAudit(q);
}

void StampUserAudit(TKVQuery& q) {
    // The values are copied at the call. A new row gets the hashed initial password, the current
    // user and date as its creator, the status "有效" and SYS_USER "否", so no user added here is an
    // administrator.
    q.InsertData = {
        {.FieldName = "USE_PASSWORD", .Label = "用户口令", .Value = HashPassword(QString::fromLatin1(kInitialPassword)), .Kind = "A"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "STOP_RIGHT", .Label = "用户状态", .Value = Active, .Kind = "A"},
        {.FieldName = "SYS_USER", .Label = "是否系统用户", .Value = QStringLiteral("否"), .Kind = "A"},
    };
    // An edit records who changed the row and on which working date.
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

bool IsAdministratorRow(const TDataSet& users) {
    // Returns false when there are no rows or no SYS_USER field; only the current row is judged.
    if (!users.active() || users.isEmpty()) return false;
    const TField* f = users.findField(QStringLiteral("SYS_USER"));
    return f && f->asString() == Yes;
}

void PrepareUserSave(TKVQuery& q) {
    if (!q.editing()) return;
    // Trimming runs before the save's duplicate checks, so " A1 " is checked and stored as "A1". A
    // field that is already trimmed is not written again.
    for (const char* name : {"USE_ID", "USE_NAME"}) {
        TField& f = q.fieldByName(QString::fromLatin1(name));
        const QString trimmed = f.asString().trimmed();
        if (trimmed != f.asString()) f.setValue(trimmed);
    }
    TField& status = q.fieldByName(QStringLiteral("STOP_RIGHT"));
    // An administrator row set to "停用" is put back to "有效" before the save stops, so the form
    // shows the active status again.
    if (IsAdministratorRow(q) && status.asString() == QStringLiteral("停用")) {
        ShowWarning(QStringLiteral("该用户是系统管理员,不能被停用"));
        status.setValue(Active);
        AbortAction();
    }
}

QString NewUserMessage() {
    // The initial password in plain text, followed by a space.
    return QStringLiteral("新用户的口令是: ") + QString::fromLatin1(kInitialPassword) + QLatin1Char(' ');
}

void DeleteUser(TKVQuery& q) {
    // An empty or closed list stops the command before any question is asked.
    if (!q.active() || q.isEmpty()) AbortAction();
    if (IsAdministratorRow(q)) {
        ShowWarning(QStringLiteral("该用户是系统管理员，不能被删除"));
        AbortAction();
    }
    q.deleteRecord();
}

QString UserAllRowsSql() {
    // Uses the same tail as the find, so all rows come in USE_ID order.
    return QStringLiteral("SELECT * FROM SYS_USER_TABLE   ") + QString::fromLatin1(kUserFindTail);
}

// Eighteen tables, each with a USE_ID column that the clean-up compares with the user table.
const QStringList& LayoutTables() {
    static const QStringList tables = {
        "SYS_STOCK_PLAN_RETURN_TABLE",   "SYS_STOCK_PAY_RETURN_TABLE",    "SYS_SUM_STOCK_ENDPRODUCT_TABLE",
        "SYS_SUM_SELL_ENDPRODUCT_TABLE", "SYS_SUM_POS_QUERY_TABLE",       "SYS_SUM_POS_TABLE",
        "SYS_STOCK_PLAN_TABLE",          "SYS_STOCK_RETURN_TABLE",        "SYS_STOCK_PAY_TABLE",
        "SYS_STOCK_INTO_TABLE",          "SYS_POS_QUERY_TABLE",           "SYS_OPERATION_TABLE",
        "SYS_CLIENT_SELL_ANALYZE_TABLE", "SYS_CLIENT_SELL_QUERY_TABLE",   "SYS_CLIENT_GIFT_TABLE",
        "SYS_CLIENT_ENDPRODUCT_TABLE",   "SYS_CLIENT_TABLE",              "SYS_ENDPRODUCT_NAME_TABLE"};
    return tables;
}

void RemoveLayoutsOfDeletedUsers() {
    const QString db = QString::fromUtf8(kDatabaseName);
    // All the deletes share one transaction and are committed together after the last table.
    Transaction tx(db);
    // For each table, every row whose USE_ID is not in SYS_USER_TABLE is deleted; rows of existing
    // users stay.
    for (const QString& table : LayoutTables())
        ExecSql(db, QStringLiteral("DELETE FROM ") + table +
                        QStringLiteral(" WHERE NOT (USE_ID IN(SELECT USE_ID FROM SYS_USER_TABLE))"));
    tx.commit();
}

TListReport UserListReport() {
    // Five columns; here the creation date is captioned "注册日期" rather than with its field label.
    return {QStringLiteral("用户列表"),
            {{"USE_ID", "用户编号"}, {"USE_NAME", "用户姓名"}, {"STOP_RIGHT", "用户状态"}, {"CREATE_DATE", "注册日期"}, {"NOTE", "备注"}}};
}

}  // namespace kv
