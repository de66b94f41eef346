/*
 * Packs a database's tables for TKVPackTable. checked rejects a missing, closed or in-transaction
 * database, and IsSkipped keeps SYS_BACK_TABLE out. Both public methods end in one TUPack call on
 * the whole database under ExclusiveUse.
 */
#include "maintenance/PackTableLogic.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/TableUtility.h"

namespace kv {

namespace {

Database& checked(Database* db) {
    if (!db || !db->isOpen()) throw DatabaseError(QStringLiteral("维护数据库时表必须被打开"));
    // Packing rewrites the file: not inside another piece of work.
    if (db->transactionDepth() > 0) throw DatabaseError(QStringLiteral("表必须以独占方式打开"));
    return *db;
}

}  // namespace

bool TKVPackTable::IsSkipped(const QString& table) {
    const QString upper = table.toUpper();
    // Case-insensitive, with or without the suffix: "sys_back_table.db" is skipped too.
    return upper == QLatin1String("SYS_BACK_TABLE") || upper == QLatin1String("SYS_BACK_TABLE.DB");
}

QStringList TKVPackTable::PackAllTables() {
    Database& db = checked(DataBase);
    QStringList packed;
    for (const QString& t : db.tableNames(true))
        if (!IsSkipped(t)) packed << t;
    // When no table is left after the skip, no pack runs and an empty list is returned.
    if (!packed.isEmpty()) {
        // Packing rewrites the whole file: nobody else may have the shop open.
        ExclusiveUse exclusive(db);
        TUPack(db);
    }
    return packed;
}

void TKVPackTable::PackTable(const QString& table) {
    Database& db = checked(DataBase);
    QString bare = table;
    // "Goods.db" becomes "Goods", which is then looked up case-insensitively among the table
    // names.
    if (bare.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive)) bare.chop(3);
    if (!db.tableNames(false).contains(bare, Qt::CaseInsensitive)) throw DatabaseError(QStringLiteral("维护数据库时表必须被打开"));
    if (IsSkipped(bare)) return;
    ExclusiveUse exclusive(db);
    TUPack(db);
}

}  // namespace kv
