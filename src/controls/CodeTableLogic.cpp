/*
 * Describes the one-column code tables and configures a query to maintain one of them. Each
 * table's single value column is both its content and its key, so the list, search, update and
 * delete statements all address rows by that column. SetUpCodeTableQuery fills the query's
 * statements, field rules, duplicate check and audit columns from one CodeTableInfo.
 */
#include "controls/CodeTableLogic.h"

#include "controls/PickerLogic.h"
#include "data/KVQuery.h"

namespace kv {

TFieldsData FieldRule(const QString& field, const QString& label, const QString& kind) {
    TFieldsData d;
    d.FieldName = field;
    d.DisplayLabel = label;
    d.Kind = kind;
    return d;
}

const std::vector<CodeTableInfo>& CodeTables() {
    // Built once on first use. The two tables captioned 职务 differ only by column and table name,
    // so a caption alone does not identify a table.
    static const std::vector<CodeTableInfo> tables = {
        {"INVOICE_TYPE", "发票类别", "KV_INVOICE_TYPE_TABLE"},
        {"BILL_TYPE", "帐款名称", "KV_STOCK_BILL_TYPE_TABLE"},
        {"PAY_MODE", "付款方式", "KV_STOCK_PAY_MODE_TABLE"},
        {"EMPLOYEE_POST", "职务", "KV_EMPLOYEE_POST_TABLE"},
        {"EMPLOYEE_NAME", "经办人员", "KV_EMPLOYEE_NAME_TABLE"},
        {"PROVIDER_KIND_NAME", "厂商类别", "KV_PROVIDER_KIND_TABLE"},
        {"PROVIDER_STATUS", "厂商状态", "KV_PROVIDER_STATUS_TABLE"},
        {"TRUCK_CAUSE", "往来事由", "KV_PROVIDER_TRUCK_CAUSE_TABLE"},
        {"RELATION_MAN_POST", "职务", "KV_RELATION_MAN_POST_TABLE"},
        {"RELATION_MAN_CHARACTER", "性格", "KV_RELATION_MAN_CHARACTER_TABLE"},
        {"RELATION_MAN_DEPT", "任职部门", "KV_RELATION_MAN_DEPT_TABLE"},
        {"RELATION_MAN_LIKE", "爱好", "KV_RELATION_MAN_LIKE_TABLE"},
        {"CLIENT_CARD_TYPE", "证件类别", "KV_CLIENT_CARD_TYPE_TABLE"},
        {"GIFT_NAME", "礼品名称", "KV_GIFT_NAME_TABLE"},
    };
    return tables;
}

const CodeTableInfo* FindCodeTable(const QString& column) {
    // Matches case-insensitively and returns the first entry; the pointer stays valid for the
    // program's life because it points into the static list.
    for (const CodeTableInfo& s : CodeTables())
        if (s.column.compare(column, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
}

QString CodeTableListSql(const CodeTableInfo& info) {
    return QStringLiteral("SELECT *  FROM ") + info.table + QStringLiteral(" ORDER BY ") + info.column;
}

QString CodeTableSearchSql(const CodeTableInfo& info, const QString& text) {
    // For PAY_MODE this gives SELECT * FROM KV_STOCK_PAY_MODE_TABLE WHERE PAY_MODE, then
    // LikeContains's condition on the trimmed text, then ORDER BY PAY_MODE.
    return QStringLiteral("SELECT * FROM ") + info.table + QStringLiteral(" WHERE ") + info.column +
           LikeContains(text.trimmed()) + QStringLiteral(" ORDER BY ") + info.column;
}

void SetUpCodeTableQuery(TKVQuery& query, const CodeTableInfo& info) {
    const QString& c = info.column;
    const QString& t = info.table;
    query.setTableName(t);
    query.setSql(CodeTableListSql(info));
    // The value itself can be edited, so update and delete find the row by its previous value in
    // :OLD_<column>; for PAY_MODE the update ends WHERE PAY_MODE = :OLD_PAY_MODE.
    query.modifySql = QStringLiteral("UPDATE ") + t + QStringLiteral(" SET ") + c + QStringLiteral(" = :") + c +
                      QStringLiteral(", EDIT_NAME = :EDIT_NAME, EDIT_DATE = :EDIT_DATE, CREATE_NAME = :CREATE_NAME, "
                                     "CREATE_DATE = :CREATE_DATE WHERE ") +
                      c + QStringLiteral(" = :OLD_") + c;
    query.insertSql = QStringLiteral("INSERT INTO ") + t + QStringLiteral(" (") + c +
                      QStringLiteral(", EDIT_NAME, EDIT_DATE, CREATE_NAME, CREATE_DATE) VALUES (:") + c +
                      QStringLiteral(", :EDIT_NAME, :EDIT_DATE, :CREATE_NAME, :CREATE_DATE)");
    query.deleteSql = QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") + c + QStringLiteral(" = :OLD_") + c;
    // An empty value would make a row nobody can pick or find again: it is required.
    query.FieldsData = {FieldRule(c, info.caption), FieldRule("CREATE_NAME", "建档人员"), FieldRule("CREATE_DATE", "建档日期", "D"),
                        FieldRule("EDIT_NAME", "修改人员"), FieldRule("EDIT_DATE", "修改日期", "D")};
    // front() is the value column, the first rule listed above.
    query.FieldsData.front().DisplayWidth = 60;
    query.FieldsData.front().Required = true;
    // A date needs a little more than its ten characters in the screen font.
    for (TFieldsData& d : query.FieldsData)
        if (d.Kind == QLatin1String("D")) d.DisplayWidth = 12;

    // A duplicate check keyed on the value column; its message is the table's caption with 重复
    // appended, for example 付款方式重复.
    TCheckData duplicate;
    duplicate.Fields.push_back(TCheckFieldsData{c, c, {}, {}, QStringLiteral("C")});
    duplicate.Message = info.caption + QStringLiteral("重复");
    duplicate.KeyField = c;
    duplicate.SqlHead = QStringLiteral("SELECT ") + c + QStringLiteral(" FROM ") + t + QStringLiteral(" WHERE ");
    duplicate.IsDuplicateCheck = true;
    query.CheckData = {duplicate};

    const auto fixed = [](const char* field, const char* label, const QString& value) {
        TInsertData e;
        e.FieldName = QString::fromUtf8(field);
        e.Label = QString::fromUtf8(label);
        e.Value = value;
        e.Kind = QStringLiteral("A");
        return e;
    };
    // New rows take the query's OperatorName and OperateDate as creator and creation date, and
    // edits write the same two values into EDIT_NAME and EDIT_DATE.
    query.InsertData = {fixed("CREATE_NAME", "建档人员", query.OperatorName), fixed("CREATE_DATE", "建档日期", query.OperateDate)};
    query.EditData = {TEditData{QStringLiteral("EDIT_NAME"), QStringLiteral("修改人员"), query.OperatorName},
                      TEditData{QStringLiteral("EDIT_DATE"), QStringLiteral("修改日期"), query.OperateDate}};
}

}  // namespace kv
