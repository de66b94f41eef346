/*
 * Checks a shop's database and, when anything is wrong, rebuilds it into a fresh folder and swaps
 * that folder in. The database is opened if needed and held for exclusive use, then each table,
 * the whole file and the schema are verified, and a clean result returns at once. Otherwise the
 * rebuild goes into a staging folder beside the data directory and is reported table by table. The
 * rebuilt copy is then reopened read-only and verified, and it replaces the data directory only if
 * that check passes. Every finding goes into RepairResult.lines as a message followed by a dashed
 * separator.
 */
#include "maintenance/RepairLogic.h"

#include "data/Database.h"
#include "data/DirectorySwap.h"
#include "data/Errors.h"
#include "data/TableUtility.h"
#include "data/SafeFiles.h"
#include "maintenance/BackupLogic.h"

#include <QDir>
#include <QFileInfo>
#include <optional>

namespace kv {

namespace {

const QString kDash = QStringLiteral("---------------------------------------------------");

// Each message is paired with kDash, so lines always alternates message, separator.
void add(RepairResult& r, const QString& line) { r.lines << line << kDash; }

}  // namespace

// A missing trailing slash is added, so "D:/shop" and "D:/shop/" give the same name. The time
// keeps only hours and minutes, so two copies made in the same minute get the same name.
QString RepairCopyName(const QString& folder, const QDateTime& now) {
    QString f = folder;
    if (!f.endsWith(QLatin1Char('/'))) f += QLatin1Char('/');
    return f + QStringLiteral("vevuvovi数据修复前") + now.toString(QStringLiteral("yyyy-MM-dd hh.mm")) + QStringLiteral("备份文件");
}

RepairResult RepairDatabase(Database& db, const QString& dataDir, const std::function<void(int, int)>& progress) {
    RepairResult r;
    // Remembered so that the database is closed again only if this call opened it.
    const bool wasOpen = db.isOpen();
    try {
        if (!wasOpen) db.open(dataDir);
    } catch (const Exception& e) {
        add(r, QStringLiteral("数据库文件不能打开,不能修复: ") + e.message());
        return r;
    }
    // A repair may replace the whole file: nobody else may have the shop open.
    struct CloseWhenDone {
        Database& db;
        bool close;
        ~CloseWhenDone() {
            if (close) db.close();
        }
    } closeWhenDone{db, !wasOpen};
    // Held in an optional so it can be handed over and released before the swap; a ShopBusyError
    // here ends the repair with only its message.
    std::optional<ExclusiveUse> exclusive;
    try {
        exclusive.emplace(db);
    } catch (const ShopBusyError& e) {
        add(r, e.message());
        return r;
    }
    // Every table by itself, then what belongs to no table and what the schema lacks.
    const QStringList tables = db.tableNames(true);
    QStringList damaged;
    for (int i = 0; i < tables.size(); ++i) {
        const QStringList problems = TUVerifyTable(db, tables[i]);
        if (!problems.isEmpty()) {
            damaged << tables[i];
            // At most the first three problems of a table are quoted.
            add(r, tables[i] + QStringLiteral(" 数据文件损坏: ") + problems.mid(0, 3).join(QStringLiteral("; ")));
        }
        // i is zero-based and reported after the table, so the last call is (count-1, count).
        if (progress) progress(i, tables.size());
    }
    const QStringList whole = TUVerifyTable(db);
    const QStringList schema = TUVerifySchema(db);
    for (const QString& p : schema) add(r, p);
    // Whole-file problems are quoted only when nothing table-specific or schema-related was found,
    // but they still lead to a rebuild below.
    if (damaged.isEmpty() && schema.isEmpty() && !whole.isEmpty())
        add(r, QStringLiteral("数据库文件损坏: ") + whole.mid(0, 3).join(QStringLiteral("; ")));
    if (whole.isEmpty() && schema.isEmpty() && damaged.isEmpty()) {
        r.ok = true;
        return r;
    }

    // Rebuild beside the data directory, check, swap.
    const QString parent = QFileInfo(RealFolder(dataDir)).absolutePath();
    RemoveDeadStaging(parent);
    StagingDir staging(parent, QStringLiteral("repair"));
    if (!staging.isValid()) {
        add(r, QStringLiteral("不能建立修复用的临时目录: ") + staging.errorString());
        return r;
    }
    std::vector<RebuildResult> rebuilt;
    try {
        rebuilt = TURebuildDatabase(db, staging.path());
    } catch (const Exception& e) {
        add(r, QStringLiteral("数据库文件修复失败！") + e.message());
        return r;
    }
    bool complete = true;
    for (const RebuildResult& t : rebuilt) {
        const QString name = t.table + QStringLiteral(".DB");
        // `damaged` holds names as tableNames(true) gave them, matched here against the rebuilt
        // table's name plus ".DB". Fully rebuilt tables that were never reported damaged add no
        // line.
        const bool mentioned = damaged.contains(name) || !t.complete();
        if (!t.complete()) {
            complete = false;
            // For example, 120 rows copied and 3 refused gives "X.DB 数据文件修复失败！ 读出 120 条记录, 3
            // 条记录重复不能保存".
            QString line = name + QStringLiteral(" 数据文件修复失败！ 读出 %1 条记录").arg(t.rowsCopied);
            if (t.rowsRefused) line += QStringLiteral(", %1 条记录重复不能保存").arg(t.rowsRefused);
            if (!t.error.isEmpty()) line += QStringLiteral(", ") + t.error;
            add(r, line);
        } else if (mentioned) {
            add(r, name + QStringLiteral(" 数据文件已修复, 保存了 %1 条记录").arg(t.rowsCopied));
        }
    }
    {
        // A separate connection name keeps this check apart from `db`; the block ends its lifetime
        // before the swap.
        Database check(QStringLiteral("KVRepairCheck"));
        try {
            check.open(staging.path(), Database::OpenMode::ReadOnly);
            const QStringList problems = TUVerifyDatabase(check);
            if (!problems.isEmpty()) {
                // Returning here happens before any swap, so the data directory is left as it was.
                add(r, QStringLiteral("重建的数据库文件检查失败: ") + problems.mid(0, 3).join(QStringLiteral("; ")));
                return r;
            }
        } catch (const Exception& e) {
            add(r, QStringLiteral("重建的数据库文件检查失败: ") + e.message());
            return r;
        }
    }
    // The swap hands the exclusive use over to the new folder (shared again once open).
    exclusive->handOver();
    exclusive.reset();
    const QString swap = SwapDataDirectory(db, staging.path(), dataDir);
    // Runs whether or not the swap succeeded, whenever the database ends up open with shop use.
    if (db.isOpen() && db.shopUse()) db.shopUse()->makeShared();
    if (!swap.isEmpty()) {
        add(r, QStringLiteral("数据库文件修复失败！") + swap);
        return r;
    }
    // The staging folder is kept only after a successful swap.
    staging.keep();
    r.rebuilt = true;
    // `rebuilt` is true even when some tables were incomplete; ok needs every table complete.
    r.ok = complete;
    return r;
}

}  // namespace kv
