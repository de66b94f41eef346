/*
 * Wraps the engine's whole-file work (snapshot, pack, integrity and schema checks, rebuild) as
 * free functions over a Database. Snapshot, pack and table checks go through the generic engine,
 * while the file-shape check and the rebuild need the SQLite engine, found through db.sqlite().
 * The rebuild creates every schema table in a fresh database inside one transaction. It then
 * copies each table's shared columns row by row from the damaged file's raw handle, counting
 * copied and refused rows per table. It finishes with the schema steps and version before the
 * commit.
 */
#include "data/TableUtility.h"

#include "data/GoodsLookup.h"
#include "data/SchemaUpgrade.h"

#include "data/Errors.h"
#include "data/SqliteEngine.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace kv {
namespace {

// Double quotes make SQLite read the name as an identifier, so a table or column named like a
// keyword still works in the built SELECT and INSERT.
QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

// The rebuild works on raw SQLite handles. A database whose engine is not SQLite (db.sqlite()
// null) is refused with a DatabaseError before anything is read or created.
SqliteEngine& fileEngine(Database& db) {
    SqliteEngine* file = db.sqlite();
    if (!file) throw DatabaseError(QStringLiteral("数据库服务器的数据由服务器维护,不能这样修复"));
    return *file;
}

// A returned statement is always prepared and the caller must finalize it. On failure the
// half-made statement is finalized and raise(), which never returns, throws with the extended code
// and the SQL as context.
sqlite3_stmt* prepareRaw(SqliteEngine& db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        db.raise(sqlite3_extended_errcode(db.handle()), sql);
    }
    return st;
}

}  // namespace

void TUSnapshot(Database& db, const QString& targetFile) {
    // A closed database is refused with an OpenFailed EngineError before the engine is touched.
    if (!db.isOpen()) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
    db.engine().snapshot(targetFile);
}

void TUPack(Database& db) {
    // The same open check as the snapshot, before packing.
    if (!db.isOpen()) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
    db.engine().pack();
    // Packing may renumber the goods rows the name index points at: then it is filled
    // again, and the file packed once more.
    if (!GoodsNameIndexIsSound(db)) {
        RebuildGoodsNameIndex(db);
        db.engine().pack();
    }
}

QStringList TUVerifyTable(Database& db, const QString& table) {
    try {
        // Every ".DB" is removed regardless of case, so "GOODS.db" checks GOODS. A failure of the
        // check itself comes back as one finding instead of an exception, so it reads as unsound.
        return db.engine().integrityCheck(QString(table).remove(QStringLiteral(".DB"), Qt::CaseInsensitive));
    } catch (const Exception& e) {
        return {e.message()};
    }
}

QStringList TUVerifyFileShape(Database& db) {
    const SqliteEngine* file = db.sqlite();
    // Only an SQLite file has a header to compare against; other engines give an empty list.
    return file ? file->fileShape() : QStringList();
}

QStringList TUVerifyFile(const QString& file) { return SqliteEngine::checkFile(file); }

QStringList TUVerifySchema(Database& db) {
    QStringList problems;
    const QStringList tables = db.engine().tables();
    // A schema table that the file lacks, or whose column list comes back empty, gives one
    // "missing table" finding and its columns are skipped. Otherwise each schema column absent
    // from the file gives one finding. Extra columns in the file are not reported.
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        const QStringList have = tables.contains(name) ? db.engine().columns(name) : QStringList();
        if (have.isEmpty()) {
            problems << QStringLiteral("缺少数据表 ") + name;
            continue;
        }
        for (const ColumnDef& c : t.columns)
            if (!have.contains(QString::fromLatin1(c.name)))
                problems << QStringLiteral("数据表 %1 缺少字段 %2").arg(name, QString::fromLatin1(c.name));
    }
    return problems;
}

// With the default empty table name this runs the whole-file check, then appends the schema
// findings.
QStringList TUVerifyDatabase(Database& db) { return TUVerifyTable(db) + TUVerifySchema(db); }

std::vector<RebuildResult> TURebuildDatabase(Database& damagedDb, const QString& newDataDir) {
    // The damaged database is checked first, so a non-SQLite source throws before the fresh
    // directory is opened.
    SqliteEngine& damaged = fileEngine(damagedDb);
    Database freshDb(QStringLiteral("KVRebuild"));
    freshDb.open(newDataDir, Database::OpenMode::Create);
    SqliteEngine& fresh = fileEngine(freshDb);
    std::vector<RebuildResult> results;
    // One transaction around all creates and inserts: any throw below rolls it back, so the new
    // file keeps none of the half-built tables or rows.
    fresh.exec(QStringLiteral("BEGIN"));
    try {
        for (const TableDef& t : AllTables())
            for (const QString& sql : CreateTableStatements(t)) fresh.exec(sql);
        for (const TableDef& t : AllTables()) {
            RebuildResult r;
            r.table = QString::fromLatin1(t.name);
            QStringList have;
            // A table whose columns cannot be listed is left with an empty list, and below it is
            // reported as unreadable.
            try {
                have = damaged.columns(r.table);
            } catch (const Exception&) {
            }
            QStringList cols, marks;
            // Only columns present in both the schema and the damaged file are copied, in schema
            // order, so select column i binds to placeholder i+1.
            for (const ColumnDef& c : t.columns)
                if (have.contains(QString::fromLatin1(c.name))) {
                    cols << quoted(QString::fromLatin1(c.name));
                    marks << QStringLiteral("?");
                }
            if (cols.isEmpty()) {
                // No column list at all means the table could not be read. A list with no schema
                // column in it means there is nothing to copy.
                r.error = have.isEmpty() ? QStringLiteral("数据表不能读取") : QStringLiteral("数据表没有可用的字段");
                results.push_back(r);
                continue;
            }
            sqlite3_stmt* read = nullptr;
            const QByteArray select = ("SELECT " + cols.join(',') + " FROM " + quoted(r.table)).toUtf8();
            // A prepare failure on the damaged file is only recorded for this table; the rebuild
            // goes on with the next one.
            int rc = sqlite3_prepare_v2(damaged.handle(), select.constData(), -1, &read, nullptr);
            if (rc != SQLITE_OK) {
                r.error = QString::fromUtf8(sqlite3_errmsg(damaged.handle()));
                sqlite3_finalize(read);
                results.push_back(r);
                continue;
            }
            // A failure to prepare the insert on the fresh file throws and aborts the whole
            // rebuild through the catch below.
            sqlite3_stmt* write = prepareRaw(fresh, "INSERT INTO " + quoted(r.table) + " (" + cols.join(',') +
                                                        ") VALUES (" + marks.join(',') + ")");
            while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
                // Values are bound straight from the read row so each keeps its stored type. The
                // reset after every step lets the same insert run for the next row, whose bindings
                // overwrite these.
                for (int i = 0; i < cols.size(); ++i) sqlite3_bind_value(write, i + 1, sqlite3_column_value(read, i));
                const int wrc = sqlite3_step(write);
                sqlite3_reset(write);
                if (wrc == SQLITE_DONE) ++r.rowsCopied;
                else if ((wrc & 0xff) == SQLITE_CONSTRAINT) ++r.rowsRefused;
                else {
                    sqlite3_finalize(write);
                    sqlite3_finalize(read);
                    fresh.raise(sqlite3_extended_errcode(fresh.handle()), r.table);
                }
            }
            // A read that stops before SQLITE_DONE, such as on a damaged page, keeps the rows
            // already copied and records where it stopped as the table's error.
            if (rc != SQLITE_DONE) r.error = QString::fromUtf8(sqlite3_errmsg(damaged.handle()));
            sqlite3_finalize(write);
            sqlite3_finalize(read);
            results.push_back(r);
        }
        // The look-up indexes and the schema version come with the rows.
        RunSchemaSteps(freshDb);
        SetStoredSchemaVersion(freshDb, CurrentSchemaVersion());
        fresh.exec(QStringLiteral("COMMIT"));
    } catch (...) {
        // The rollback is on the fresh file only; the damaged file was only read. The exception
        // then goes to the caller.
        fresh.rollback();
        throw;
    }
    freshDb.close();
    return results;
}

}  // namespace kv
