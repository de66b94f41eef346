/*
 * Provides the provider logic that needs no widgets. It builds SQL text for the region-filtered
 * list and for find, the field, check and insert descriptions that TKVQuery uses for the provider,
 * region and side tables, the delete refusal checks, and the file store for provider documents.
 * The Describe functions set the table, columns, duplicate checks and InsertData. The Stamp
 * functions rebuild InsertData and EditData, so user and date are current at each add or edit.
 * Statements run on kDb through QueryNumber, QueryString and ExecSql, with values wrapped by
 * Quoted, and documents are kept as files named by their record id.
 */
#include "purchasing/ProviderLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/KVQuery.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/SubtreeCondition.h"
#include "data/Switches.h"
#include "goods/GoodsLogic.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }
// When AppToday is set it overrides the system date, so every stamp and default date uses that one
// value; otherwise the current date in yyyy-MM-dd ISO form.
QString Today() { return AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday; }

// Replaces EditData with the editor name and date. Each description and stamp function except
// those for the note table calls it last, after InsertData is built.
void Audit(TKVQuery& q) {
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = Today()}};
}
// Rebuilt on each call, so Today() and AppUserName are read when the query is stamped and not when
// it was first described.
std::vector<TInsertData> Created() {
    return {{.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
            {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = Today(), .Kind = "A"}};
}
// Names the master dataset and its PROVIDER_RECORD_ID field as the source of the new row's
// PROVIDER_RECORD_ID, which ties side rows to the current provider.
TInsertData FromMaster(TKVQuery* master) {
    return {.FieldName = "PROVIDER_RECORD_ID", .Value = "PROVIDER_RECORD_ID", .SourceDataSet = master, .Kind = "B"};
}
// Shared grid columns for the four audit fields, appended to each table description below except
// the note table's.
const TFieldsData AuditFields[] = {
    {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 8},
    {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
    {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 8},
    {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
};
}  // namespace

bool IsAutoProviderCode() { return IsAutoNumbered(QString::fromUtf8(kAutoProviderCode)); }

// Traces: an empty id or the root id with only gives rows filed directly under the root, and
// without only gives an empty string, meaning no condition. Any other id with only gives "
// PROVIDER_REGION_ID = 'x' ". Without only, SubtreeCondition fills below with the condition for
// the regions under x, and the result is " (PROVIDER_REGION_ID = 'x' OR …) ". If below comes back
// empty, the region alone is used. The spaces at both ends let the text be spliced into a WHERE
// clause as it is.
QString ProviderRegionFilter(const QString& id, bool only) {
    const QString root = QString::fromLatin1(kRegionRoot);
    if (id.isEmpty() || id == root) return only ? QStringLiteral(" PROVIDER_REGION_ID = ") + Quoted(root) + QLatin1Char(' ') : QString();
    const QString own = QStringLiteral(" PROVIDER_REGION_ID = ") + Quoted(id);
    if (only) return own + QLatin1Char(' ');
    QString below;
    SubtreeCondition(TreeTable::ProviderRegion, id, below, QString());
    if (below.isEmpty()) return own + QLatin1Char(' ');
    return QStringLiteral(" (PROVIDER_REGION_ID = ") + Quoted(id) + QStringLiteral(" OR ") + below + QStringLiteral(") ");
}

// An empty filter lists every provider. Otherwise filter is placed right after WHERE, so it must
// be a complete condition, such as the one ProviderRegionFilter returns.
QString ProviderListSql(const QString& filter) {
    if (filter.isEmpty()) return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE   ORDER BY PROVIDER_ID");
    return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE  WHERE ") + filter + QStringLiteral(" ORDER BY PROVIDER_ID");
}

// The result always ends in "WHERE " or " AND ", so the caller must append at least one condition
// to get valid SQL.
QString ProviderFindHead(const QString& filter) {
    if (filter.isEmpty()) return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE  WHERE ");
    return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE  WHERE ") + filter + QStringLiteral(" AND ");
}

// The order of FieldsData is the grid column order, and the code column carries the @Count footer.
// A duplicate code or record id is rejected, while a duplicate name only asks (AskInstead) whether
// to save anyway.
void DescribeProviderQuery(TKVQuery& q, bool autoCode) {
    q.setTableName(QStringLiteral("KV_PROVIDER_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 14, .Footer = "@Count", .FindKind = "T", .Required = true},
        {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 24, .FindKind = "T", .Required = true},
        {.FieldName = "PROVIDER_ADD", .DisplayLabel = "厂商地址", .DisplayWidth = 24, .FindKind = "T"},
        {.FieldName = "PROVIDER_POSTCODE", .DisplayLabel = "厂商邮编", .DisplayWidth = 8, .FindKind = "T"},
        {.FieldName = "PROVIDER_PHONE", .DisplayLabel = "厂商电话", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "PROVIDER_FAX", .DisplayLabel = "厂商传真", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "PROVIDER_HOME", .DisplayLabel = "厂商主页", .DisplayWidth = 16, .FindKind = "T"},
        {.FieldName = "PROVIDER_EMAIL", .DisplayLabel = "电子邮箱", .DisplayWidth = 16, .FindKind = "T"},
        {.FieldName = "PROVIDER_ACCOUNT_NUMBER", .DisplayLabel = "开户帐号", .DisplayWidth = 16, .FindKind = "T"},
        {.FieldName = "PROVIDER_BANK", .DisplayLabel = "银行名称", .DisplayWidth = 16, .FindKind = "T"},
        {.FieldName = "PROVIDER_KIND_NAME", .DisplayLabel = "厂商类别", .DisplayWidth = 10, .FindKind = "BF"},
        {.FieldName = "PROVIDER_STATUS", .DisplayLabel = "厂商状态", .DisplayWidth = 10, .FindKind = "BF"},
        {.FieldName = "TRUCK_DATE", .DisplayLabel = "往来日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "主管员工", .DisplayWidth = 8, .FindKind = "BF"},
        {.FieldName = "EMPLOYEE_ID", .DisplayLabel = "员工编号", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"},
        AuditFields[0], AuditFields[1], AuditFields[2], AuditFields[3],
        {.FieldName = "PROVIDER_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
        {.FieldName = "PROVIDER_REGION_ID", .Visible = false},
    };
    // All three checks share this head, which ends in WHERE, so each check's column conditions
    // follow it.
    const QString head = QStringLiteral("SELECT PROVIDER_ID FROM KV_PROVIDER_TABLE WHERE ");
    q.CheckData = {
        {.Fields = {{.FieldName = "PROVIDER_ID", .ColumnName = "PROVIDER_ID"}}, .Message = "厂商编号重复",
         .KeyField = "PROVIDER_ID", .SqlHead = head, .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "PROVIDER_NAME", .ColumnName = "PROVIDER_NAME"}},
         .Message = "已有该名称的厂商资料，厂商名称重复,是否保存", .KeyField = "PROVIDER_NAME", .SqlHead = head,
         .IsDuplicateCheck = true, .AskInstead = true},
        {.Fields = {{.FieldName = "PROVIDER_RECORD_ID", .ColumnName = "PROVIDER_RECORD_ID"}}, .Message = "纪录编号重复",
         .KeyField = "PROVIDER_RECORD_ID", .SqlHead = head, .IsDuplicateCheck = true},
    };
    // Stamping comes last, so InsertData and EditData carry the current user and date.
    StampProviderAudit(q, autoCode);
}

// Builds InsertData in this order: creator stamps, a record id with prefix "A", then the provider
// code only when autoCode is set, then the editor stamps. It can be called again to refresh the
// dates without touching FieldsData or CheckData.
void StampProviderAudit(TKVQuery& q, bool autoCode) {
    q.InsertData = Created();
    q.InsertData.push_back({.FieldName = "PROVIDER_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "A"});
    // The year and a 10-digit serial.
    if (autoCode) q.InsertData.push_back({.FieldName = "PROVIDER_ID", .Label = "厂商编号", .Width = 14, .Kind = "Y"});
    Audit(q);
}

// Chooses by q.tableName(), so q must already be described. Note rows get no creator or editor
// stamps and keep only the master link, which matches DescribeNoteQuery. File rows also get a
// record id with prefix "Z" and a save date, and dealings get a record id with prefix "A".
void StampSideAudit(TKVQuery& q, TKVQuery* master) {
    const QString table = q.tableName();
    q.InsertData = Created();
    // The note table keeps only the master link added next, so the creator stamps are dropped.
    if (table == QLatin1String("KV_PROVIDER_NOTE_TABLE")) q.InsertData.clear();
    q.InsertData.push_back(FromMaster(master));
    if (table == QLatin1String("KV_PROVIDER_FILE_TABLE")) {
        q.InsertData.push_back({.FieldName = "FILE_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "Z"});
        q.InsertData.push_back({.FieldName = "SAVE_DATE", .Label = "保存日期", .Value = Today(), .Kind = "A"});
    } else if (table == QLatin1String("KV_PROVIDER_TRUCK_TABLE")) {
        q.InsertData.push_back({.FieldName = "TRUCK_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "A"});
    }
    if (table != QLatin1String("KV_PROVIDER_NOTE_TABLE")) Audit(q);
}

// The first check pairs PRIOR_ID with the numeric ORDER_ID, so an order number must be unique
// among siblings, while regions under different parents may share one.
void DescribeRegionQuery(TKVQuery& q, const QString& priorId) {
    q.setTableName(QStringLiteral("KV_PROVIDER_REGION_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "ORDER_ID", .DisplayLabel = "序号", .DisplayWidth = 6, .Kind = "N", .Required = true},
        {.FieldName = "PROVIDER_REGION_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
        {.FieldName = "PROVIDER_REGION_NAME", .DisplayLabel = "区域名称", .DisplayWidth = 16, .Required = true},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24},
        AuditFields[0], AuditFields[1], AuditFields[2], AuditFields[3],
        {.FieldName = "PRIOR_ID", .Visible = false},
    };
    const QString head = QStringLiteral("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_REGION_TABLE WHERE ");
    q.CheckData = {
        {.Fields = {{.FieldName = "PRIOR_ID", .ColumnName = "PRIOR_ID"}, {.FieldName = "ORDER_ID", .ColumnName = "ORDER_ID", .Kind = "N"}},
         .Message = "序号重复", .KeyField = "ORDER_ID", .SqlHead = head, .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "PROVIDER_REGION_ID", .ColumnName = "PROVIDER_REGION_ID"}}, .Message = "纪录编号重复",
         .KeyField = "PROVIDER_REGION_ID", .SqlHead = head, .IsDuplicateCheck = true},
    };
    StampRegionAudit(q, priorId);
}

// priorId becomes the new region's parent, and the ORDER_ID entry carries the condition PRIOR_ID =
// parent, which scopes its numbering to siblings. Because the parent is built into both entries,
// call this again whenever the selected parent changes.
void StampRegionAudit(TKVQuery& q, const QString& priorId) {
    q.InsertData = Created();
    q.InsertData.push_back({.FieldName = "PRIOR_ID", .Label = "上级区域", .Value = priorId, .Kind = "A"});
    q.InsertData.push_back({.FieldName = "PROVIDER_REGION_ID", .Label = "纪录编号", .Kind = "T"});
    q.InsertData.push_back({.FieldName = "ORDER_ID", .Label = "序号", .ExtraCondition = "PRIOR_ID = " + Quoted(priorId), .Kind = "C"});
    Audit(q);
}

// The :PROVIDER_RECORD_ID parameter is bound from master, so the list follows the selected
// provider. The duplicate check pairs provider and contact name: one provider cannot have two
// contacts with the same name, while two providers can.
void DescribeContactQuery(TKVQuery& q, TKVQuery* master) {
    q.setTableName(QStringLiteral("KV_PROVIDER_RELATION_MAN_TABLE"));
    q.useTableStatements();
    q.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_RELATION_MAN_TABLE WHERE PROVIDER_RECORD_ID = :PROVIDER_RECORD_ID ORDER BY ORDER_ID"));
    q.setMaster(master);
    q.FieldsData = {
        {.FieldName = "ORDER_ID", .DisplayLabel = "序号", .DisplayWidth = 4, .Kind = "N"},
        {.FieldName = "RELATION_MAN_NAME", .DisplayLabel = "联系人", .DisplayWidth = 10, .Required = true},
        {.FieldName = "RELATION_MAN_SEX", .DisplayLabel = "性别", .DisplayWidth = 4},
        {.FieldName = "RELATION_MAN_BIRTHDAY", .DisplayLabel = "出生日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "RELATION_MAN_POST", .DisplayLabel = "职务", .DisplayWidth = 10},
        {.FieldName = "RELATION_MAN_DEPT", .DisplayLabel = "任职部门", .DisplayWidth = 12},
        {.FieldName = "RELATION_MAN_WORK_PHONE", .DisplayLabel = "工作电话", .DisplayWidth = 14},
        {.FieldName = "RELATION_MAN_PHONE", .DisplayLabel = "家庭电话", .DisplayWidth = 14},
        {.FieldName = "RELATION_MAN_HANDSET", .DisplayLabel = "手机", .DisplayWidth = 13},
        {.FieldName = "RELATION_MAN_FAX", .DisplayLabel = "传真", .DisplayWidth = 13},
        {.FieldName = "RELATION_MAN_E_MAIL", .DisplayLabel = "电子邮箱", .DisplayWidth = 16},
        {.FieldName = "RELATION_MAN_WORK_ADD", .DisplayLabel = "工作地址", .DisplayWidth = 20},
        {.FieldName = "RELATION_MAN_FAMILY_ADD", .DisplayLabel = "家庭地址", .DisplayWidth = 20},
        {.FieldName = "RELATION_MAN_CHARACTER", .DisplayLabel = "性格", .DisplayWidth = 8},
        {.FieldName = "RELATION_MAN_LIKE", .DisplayLabel = "爱好", .DisplayWidth = 8},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20},
        AuditFields[0], AuditFields[1], AuditFields[2], AuditFields[3],
        {.FieldName = "PROVIDER_RECORD_ID", .Visible = false},
    };
    q.CheckData = {{.Fields = {{.FieldName = "PROVIDER_RECORD_ID", .ColumnName = "PROVIDER_RECORD_ID"},
                               {.FieldName = "RELATION_MAN_NAME", .ColumnName = "RELATION_MAN_NAME"}},
                    .Message = "联系人名称重复", .KeyField = "RELATION_MAN_NAME",
                    .SqlHead = "SELECT RELATION_MAN_NAME FROM KV_PROVIDER_RELATION_MAN_TABLE WHERE ", .IsDuplicateCheck = true}};
    q.InsertData = Created();
    q.InsertData.push_back(FromMaster(master));
    Audit(q);
    // A new contact defaults to 男 and takes the next order number for its provider. For example,
    // existing numbers 1, 2 and 5 give MAX 5, so the new row gets 6. Without an active master row
    // the query runs with an empty id.
    q.OnNewRecord = [master](TDataSet& row) {
        row.fieldByName(QStringLiteral("RELATION_MAN_SEX")).setValue(S("男"));
        const QString id = master && master->active() && !master->isEmpty()
                               ? master->fieldByName(QStringLiteral("PROVIDER_RECORD_ID")).asString()
                               : QString();
        const double last = QueryNumber(kDb, QStringLiteral("SELECT MAX(ORDER_ID) FROM KV_PROVIDER_RELATION_MAN_TABLE WHERE "
                                                            "PROVIDER_RECORD_ID = ") + Quoted(id));
        row.fieldByName(QStringLiteral("ORDER_ID")).setValue(static_cast<int>(last) + 1);
    };
}

// Holds one note text per provider, with no audit columns and no checks; InsertData holds only the
// master link.
void DescribeNoteQuery(TKVQuery& q, TKVQuery* master) {
    q.setTableName(QStringLiteral("KV_PROVIDER_NOTE_TABLE"));
    q.useTableStatements();
    q.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_NOTE_TABLE WHERE PROVIDER_RECORD_ID = :PROVIDER_RECORD_ID"));
    q.setMaster(master);
    q.FieldsData = {{.FieldName = "PROVIDER_NOTE", .DisplayLabel = "厂商备注"}, {.FieldName = "PROVIDER_RECORD_ID", .Visible = false}};
    q.InsertData = {FromMaster(master)};
}

// Rows are listed by SAVE_DATE. FILE_RECORD_ID, with prefix "Z", is also the name of the stored
// file under ProviderFilePath.
void DescribeFileQuery(TKVQuery& q, TKVQuery* master) {
    q.setTableName(QStringLiteral("KV_PROVIDER_FILE_TABLE"));
    q.useTableStatements();
    q.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_FILE_TABLE WHERE PROVIDER_RECORD_ID = :PROVIDER_RECORD_ID ORDER BY SAVE_DATE"));
    q.setMaster(master);
    q.FieldsData = {
        {.FieldName = "FILE_RECORD_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
        {.FieldName = "FILE_TITLE_NAME", .DisplayLabel = "文档题目", .DisplayWidth = 24, .Required = true},
        {.FieldName = "FILE_SAVE_NAME", .DisplayLabel = "文档名称", .DisplayWidth = 20},
        {.FieldName = "SAVE_DATE", .DisplayLabel = "保存日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24},
        AuditFields[0], AuditFields[1], AuditFields[2], AuditFields[3],
        {.FieldName = "PROVIDER_RECORD_ID", .Visible = false},
    };
    q.CheckData = {{.Fields = {{.FieldName = "FILE_RECORD_ID", .ColumnName = "FILE_RECORD_ID"}}, .Message = "纪录编号重复",
                    .KeyField = "FILE_RECORD_ID", .SqlHead = "SELECT FILE_RECORD_ID FROM KV_PROVIDER_FILE_TABLE WHERE ",
                    .IsDuplicateCheck = true}};
    q.InsertData = Created();
    q.InsertData.push_back(FromMaster(master));
    q.InsertData.push_back({.FieldName = "FILE_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "Z"});
    q.InsertData.push_back({.FieldName = "SAVE_DATE", .Label = "保存日期", .Value = Today(), .Kind = "A"});
    Audit(q);
}

// Dealings are listed by date, and a new row's date defaults to Today().
void DescribeTruckQuery(TKVQuery& q, TKVQuery* master) {
    q.setTableName(QStringLiteral("KV_PROVIDER_TRUCK_TABLE"));
    q.useTableStatements();
    q.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_TRUCK_TABLE WHERE PROVIDER_RECORD_ID = :PROVIDER_RECORD_ID ORDER BY TRUCK_DATE"));
    q.setMaster(master);
    q.FieldsData = {
        {.FieldName = "TRUCK_DATE", .DisplayLabel = "往来日期", .DisplayWidth = 11, .Kind = "D", .Required = true},
        {.FieldName = "TRUCK_CAUSE", .DisplayLabel = "往来事由", .DisplayWidth = 16},
        {.FieldName = "TRUCK_NOTE", .DisplayLabel = "简要说明", .DisplayWidth = 40},
        AuditFields[0], AuditFields[1], AuditFields[2], AuditFields[3],
        {.FieldName = "TRUCK_RECORD_ID", .Visible = false},
        {.FieldName = "PROVIDER_RECORD_ID", .Visible = false},
    };
    q.InsertData = Created();
    q.InsertData.push_back(FromMaster(master));
    q.InsertData.push_back({.FieldName = "TRUCK_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "A"});
    Audit(q);
    q.OnNewRecord = [](TDataSet& row) { row.fieldByName(QStringLiteral("TRUCK_DATE")).setValue(Today()); };
}

// Checks documents, then contacts, then dealings, and returns the message of the first table that
// still has rows for id. An empty string means the delete may go ahead.
QString ProviderDeleteRefusal(const QString& id) {
    const struct {
        const char* table;
        const char* message;
    } refs[] = {
        {"KV_PROVIDER_FILE_TABLE", "有该厂商的相关文档纪录，请先删除该厂商的相关文档纪录"},
        {"KV_PROVIDER_RELATION_MAN_TABLE", "有该厂商的联系人员纪录，请先删除该厂商的联系人员纪录"},
        {"KV_PROVIDER_TRUCK_TABLE", "有与该厂商的往来纪录，请先删除该厂商的往来纪录"},
    };
    for (const auto& r : refs) {
        const QString sql = QStringLiteral("SELECT Count(PROVIDER_RECORD_ID) FROM ") + QLatin1String(r.table) +
                            QStringLiteral(" WHERE PROVIDER_RECORD_ID =") + Quoted(id);
        if (QueryNumber(kDb, sql) > 0) return S(r.message);
    }
    return {};
}

// Checks in order: the root (by flag or by id); child regions (by the caller's flag, or else a
// count of rows whose PRIOR_ID is id); then any provider filed directly in the region. A true
// hasChildren skips the count query, and an empty result allows the delete.
QString RegionDeleteRefusal(const QString& id, bool isRoot, bool hasChildren) {
    if (isRoot || id == QLatin1String(kRegionRoot)) return S("根节点不能删除");
    if (hasChildren || QueryNumber(kDb, QStringLiteral("SELECT COUNT(PROVIDER_REGION_ID) FROM KV_PROVIDER_REGION_TABLE WHERE PRIOR_ID = ") +
                                            Quoted(id)) > 0)
        return S("请先删除该供货厂商区域的下级供货厂商区域");
    // QueryString returns the first matching region id, so any non-empty text means at least one
    // provider is filed here.
    if (!QueryString(kDb, QStringLiteral("SELECT PROVIDER_REGION_ID FROM KV_PROVIDER_TABLE WHERE PROVIDER_REGION_ID =") + Quoted(id)).isEmpty())
        return S("在厂商资料管理窗口该厂商区域下有厂商资料，该厂商区域不能被删除");
    return {};
}

bool HasProviderRegions() { return QueryNumber(kDb, QStringLiteral("SELECT COUNT(PROVIDER_REGION_ID) FROM KV_PROVIDER_REGION_TABLE")) > 0; }

// Changes only the provider row's region. The result is ExecSql's success flag.
bool MoveProvider(const QString& recordId, const QString& regionId) {
    return ExecSql(kDb, QStringLiteral("UPDATE KV_PROVIDER_TABLE SET PROVIDER_REGION_ID = ") + Quoted(regionId) +
                            QStringLiteral(" WHERE PROVIDER_RECORD_ID = ") + Quoted(recordId));
}

// The root id is answered with a fixed caption and no query.
QString RegionName(const QString& id) {
    if (id == QLatin1String(kRegionRoot)) return S("厂商区域");
    return QueryString(kDb, QStringLiteral("SELECT PROVIDER_REGION_NAME FROM KV_PROVIDER_REGION_TABLE WHERE PROVIDER_REGION_ID = ") + Quoted(id));
}

// left(10) compares only the yyyy-MM-dd part, so a stored date with a time still matches today.
// Either condition alone is enough.
bool ProviderChangeableFromPicker(const QString& createName, const QString& createDate, const QString& user, const QString& today) {
    return createName == user || createDate.left(10) == today;
}

QString ProviderFilePath(const QString& fileRecordId) { return GoodsPictureDir() + QLatin1Char('/') + fileRecordId; }

bool StoreProviderFile(const QString& fileRecordId, const QString& sourceFile) {
    // The goods pictures' store already copies first and replaces in one rename.
    return StoreGoodsPicture(fileRecordId, sourceFile);
}

bool RemoveProviderFile(const QString& fileRecordId) {
    // Counts as success when there is nothing to remove: an empty id or a missing file returns
    // true without deleting anything.
    return fileRecordId.isEmpty() || !QFile::exists(ProviderFilePath(fileRecordId)) || QFile::remove(ProviderFilePath(fileRecordId));
}

// Returns false for an empty id or a missing stored file. Exporting onto the stored file's own
// path returns true without copying.
bool ExportProviderFile(const QString& fileRecordId, const QString& target) {
    const QString stored = ProviderFilePath(fileRecordId);
    if (fileRecordId.isEmpty() || !QFile::exists(stored)) return false;
    if (QFileInfo(target).absoluteFilePath() == QFileInfo(stored).absoluteFilePath()) return true;
    const QString temporary = target + QStringLiteral(".part");
    // QFile::copy does not overwrite, so a .part left by an earlier failed export would make the
    // copy fail.
    QFile::remove(temporary);
    if (!QFile::copy(stored, temporary)) return false;
    // QFile::rename also refuses to overwrite, so the old target is removed only after the copy
    // has succeeded.
    QFile::remove(target);
    return QFile::rename(temporary, target);
}

// Only the file-name part of saveName is used; for example, "docs/a.pdf" becomes <temp>/a.pdf.
// With no saved name the record id is used, so that copy has no extension.
QString ProviderFileViewCopy(const QString& fileRecordId, const QString& saveName) {
    const QString name = QFileInfo(saveName).fileName().isEmpty() ? fileRecordId : QFileInfo(saveName).fileName();
    const QString target = QDir::tempPath() + QLatin1Char('/') + name;
    return ExportProviderFile(fileRecordId, target) ? target : QString();
}

}  // namespace kv
