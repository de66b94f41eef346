#pragma once
// TKVPackTable: packing the tables of a database. The engine packs the whole file at
// once, so packing all tables is one pass; SYS_BACK_TABLE is never counted in.

#include <QString>
#include <QStringList>

namespace kv {

class Database;

class TKVPackTable {
public:
    Database* DataBase = nullptr;  // the database whose tables are packed

    // The tables packed (every table but SYS_BACK_TABLE, in any letter case). Throws
    // DatabaseError / EngineError; nothing is half done.
    QStringList PackAllTables();
    // The table must exist ("维护数据库时表必须被打开") and nothing else may be working in
    // the database ("表必须以独占方式打开"). Throws.
    void PackTable(const QString& table);

    static bool IsSkipped(const QString& table);
};

}  // namespace kv
