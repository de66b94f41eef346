#pragma once
// The till's audit trail: what a cashier did that the owner wants to see afterwards
// (the drawer opened, lines or tickets deleted, prices changed, discounts, recalls,
// cashier changes, receipts printed again, cash counted). A row is written inside the caller's transaction, so it stands
// or falls with the change it records.

#include <QList>
#include <QString>

namespace kv {

class Database;

// The kinds, as stored in AUDIT_KIND.
inline constexpr const char* kAuditDrawer = "打开钱箱";
inline constexpr const char* kAuditDeleteLine = "删除商品";
inline constexpr const char* kAuditDeleteAll = "删除全部商品";
inline constexpr const char* kAuditDeleteTicket = "删除单据";
inline constexpr const char* kAuditPrice = "修改价格";
inline constexpr const char* kAuditDiscount = "打折";
inline constexpr const char* kAuditRecall = "取单";
inline constexpr const char* kAuditCashier = "更换收银员";
inline constexpr const char* kAuditRestore = "恢复数据";
inline constexpr const char* kAuditReprint = "重印小票";
inline constexpr const char* kAuditCashCount = "现金清点";

struct TillAuditRow {
    QString time;  // "YYYY-MM-DD HH:MM:SS", filled on write when empty
    QString kind;
    QString userId, userName;
    QString sellId, sellRecordId;
    QString goodsId, goodsName;
    QString oldValue, newValue;
    QString till;  // filled on write with this machine's till number when empty
};

// Writes one row on the main database; texts too long for a column are cut (the
// record must never refuse the change). Throws on a database error.
void WriteTillAudit(TillAuditRow row);
// The same on another open database (a shop that was just restored).
void WriteTillAudit(Database& db, TillAuditRow row);

// The SELECT of the rows from one date to another (both "YYYY-MM-DD", inclusive),
// oldest first; extra is an optional condition of the find dialog ("" for none).
QString TillAuditSql(const QString& from, const QString& to, const QString& extra = {});
QList<TillAuditRow> ReadTillAudit(const QString& from, const QString& to);
// The column names in the order of TillAuditRow, and one row as tab-separated text.
QStringList TillAuditColumns();
QString TillAuditLine(const TillAuditRow& row);

}  // namespace kv
