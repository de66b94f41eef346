#include "data/TableUtility.h"

#include "data/GoodsLookup.h"
#include "data/SchemaUpgrade.h"

#include "data/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <sqlite3.h>

namespace kv {
namespace {

QString quoted(const QString& name) { return QLatin1Char('"') + name + QLatin1Char('"'); }

sqlite3_stmt* prepareRaw(Database& db, const QString& sql) {
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(db.handle(), text.constData(), int(text.size()), &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        db.raise(sqlite3_extended_errcode(db.handle()), sql);
    }
    return st;
}

void execRaw(Database& db, const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db.handle(), sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        sqlite3_free(err);
        db.raise(sqlite3_extended_errcode(db.handle()), sql);
    }
}

// The file's own columns of a table; empty when the table is missing or unreadable.
QStringList fileColumns(Database& db, const QString& table) {
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = ("PRAGMA table_info(" + quoted(table) + ")").toUtf8();
    if (sqlite3_prepare_v2(db.handle(), sql.constData(), -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))).toUpper();
    sqlite3_finalize(st);
    return cols;
}

}  // namespace

void TUSnapshot(Database& db, const QString& targetFile) {
    if (!db.isOpen()) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
    QFile::remove(targetFile);
    // A connection of its own sees only committed work, never the caller's open transaction.
    sqlite3* source = nullptr;
    sqlite3* target = nullptr;
    QString msg;
    // In a folder we may not write, the engine cannot make its shared-memory file: the
    // file is read as it is (nobody who may write it is about, or we could not open it).
    QByteArray sourceName = "file:" + QFile::encodeName(db.filePath()).toPercentEncoding("/");
    if (!QFileInfo(db.dataDir()).isWritable()) sourceName += "?immutable=1";
    int rc = sqlite3_open_v2(sourceName.constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(source, 5000);
        rc = sqlite3_open_v2(targetFile.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    }
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(target, "main", source, "main");
        if (!b) {
            rc = sqlite3_errcode(target);
        } else {
            // One step copies every page under one read transaction, so the copy is a
            // single state of the database; pages stream through, memory stays flat.
            rc = sqlite3_backup_step(b, -1);
            const int finish = sqlite3_backup_finish(b);
            rc = rc == SQLITE_DONE ? finish : rc;
        }
        // The copy is a plain single file: no journal beside it.
        if (rc == SQLITE_OK) rc = sqlite3_exec(target, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    }
    if (rc != SQLITE_OK)
        msg = QString::fromUtf8(target ? sqlite3_errmsg(target) : source ? sqlite3_errmsg(source) : sqlite3_errstr(rc));
    sqlite3_close(target);
    sqlite3_close(source);
    if (rc != SQLITE_OK) {
        QFile::remove(targetFile);
        throw EngineError::known(EngineCode::OpenFailed, msg + QStringLiteral(": ") + targetFile);
    }
}

void TUPack(Database& db) {
    if (!db.isOpen()) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
    execRaw(db, QStringLiteral("VACUUM"));
    // Packing may renumber the goods rows the name index points at: then it is filled
    // again, and the file packed once more.
    if (!GoodsNameIndexIsSound(db)) {
        RebuildGoodsNameIndex(db);
        execRaw(db, QStringLiteral("VACUUM"));
    }
}

QStringList TUVerifyTable(Database& db, const QString& table) {
    QStringList problems;
    QString sql = QStringLiteral("PRAGMA integrity_check");
    if (!table.isEmpty()) sql += QLatin1Char('(') + quoted(QString(table).remove(QStringLiteral(".DB"), Qt::CaseInsensitive)) + QLatin1Char(')');
    sqlite3_stmt* st = nullptr;
    const QByteArray text = sql.toUtf8();
    int rc = sqlite3_prepare_v2(db.handle(), text.constData(), -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok")) problems << line;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db.handle()));
    sqlite3_finalize(st);
    return problems;
}

QStringList TUVerifyFile(const QString& file) {
    QStringList problems;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok")) problems << line;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE)
        problems << QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    sqlite3_finalize(st);
    sqlite3_close(db);
    return problems;
}

QStringList TUVerifySchema(Database& db) {
    QStringList problems;
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        const QStringList have = fileColumns(db, name);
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

QStringList TUVerifyDatabase(Database& db) { return TUVerifyTable(db) + TUVerifySchema(db); }

std::vector<RebuildResult> TURebuildDatabase(Database& damaged, const QString& newDataDir) {
    Database fresh(QStringLiteral("KVRebuild"));
    fresh.open(newDataDir, Database::OpenMode::Create);
    std::vector<RebuildResult> results;
    execRaw(fresh, QStringLiteral("BEGIN"));
    try {
        for (const TableDef& t : AllTables())
            for (const QString& sql : CreateTableStatements(t)) execRaw(fresh, sql);
        for (const TableDef& t : AllTables()) {
            RebuildResult r;
            r.table = QString::fromLatin1(t.name);
            const QStringList have = fileColumns(damaged, r.table);
            QStringList cols, marks;
            for (const ColumnDef& c : t.columns)
                if (have.contains(QString::fromLatin1(c.name))) {
                    cols << quoted(QString::fromLatin1(c.name));
                    marks << QStringLiteral("?");
                }
            if (cols.isEmpty()) {
                r.error = have.isEmpty() ? QStringLiteral("数据表不能读取") : QStringLiteral("数据表没有可用的字段");
                results.push_back(r);
                continue;
            }
            sqlite3_stmt* read = nullptr;
            const QByteArray select = ("SELECT " + cols.join(',') + " FROM " + quoted(r.table)).toUtf8();
            int rc = sqlite3_prepare_v2(damaged.handle(), select.constData(), -1, &read, nullptr);
            if (rc != SQLITE_OK) {
                r.error = QString::fromUtf8(sqlite3_errmsg(damaged.handle()));
                sqlite3_finalize(read);
                results.push_back(r);
                continue;
            }
            sqlite3_stmt* write = prepareRaw(fresh, "INSERT INTO " + quoted(r.table) + " (" + cols.join(',') +
                                                        ") VALUES (" + marks.join(',') + ")");
            while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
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
            if (rc != SQLITE_DONE) r.error = QString::fromUtf8(sqlite3_errmsg(damaged.handle()));
            sqlite3_finalize(write);
            sqlite3_finalize(read);
            results.push_back(r);
        }
        // The look-up indexes and the schema version come with the rows.
        RunSchemaSteps(fresh);
        SetStoredSchemaVersion(fresh, CurrentSchemaVersion());
        execRaw(fresh, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(fresh.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    fresh.close();
    return results;
}

}  // namespace kv
