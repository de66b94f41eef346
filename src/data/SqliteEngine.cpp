#include "data/SqliteEngine.h"

#include "data/BusyWait.h"
#include "data/Errors.h"
#include "data/GbkText.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <sys/stat.h>

namespace kv {
namespace {

constexpr const char* kFileName = "kvshop.sqlite";

// gbk_len(text): GBK bytes of a UTF-8 text, for the width checks of text columns.
void gbkLenFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    const int bytes = sqlite3_value_bytes(argv[0]);
    bool ascii = true;
    for (int i = 0; i < bytes && ascii; ++i) ascii = static_cast<unsigned char>(text[i]) < 0x80;
    sqlite3_result_int(ctx, ascii ? bytes : GbkLength(QString::fromUtf8(text, bytes)));
}

// A file name as an SQLite URI.
QByteArray uri(const QString& path) { return QByteArray("file:") + QFile::encodeName(path).toPercentEncoding("/"); }

class SqliteStatement : public EngineStatement {
public:
    SqliteStatement(const SqliteEngine& engine, sqlite3_stmt* stmt) : engine_(engine), stmt_(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bind(int index, const QVariant& value) override {
        if (stepped_) reset();
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(stmt_, index);
        } else {
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong: rc = sqlite3_bind_int64(stmt_, index, value.toLongLong()); break;
            case QMetaType::Double:
            case QMetaType::Float: rc = sqlite3_bind_double(stmt_, index, value.toDouble()); break;
            case QMetaType::QDate: {
                const QByteArray t = value.toDate().toString(Qt::ISODate).toUtf8();
                rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QByteArray: {
                const QByteArray b = value.toByteArray();
                rc = sqlite3_bind_blob(stmt_, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray t = value.toString().toUtf8();
                rc = sqlite3_bind_text(stmt_, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            }
            }
        }
        if (rc != SQLITE_OK) engine_.raise(rc);
    }

    bool step() override {
        // A write outside a transaction commits at once: the same guard as a commit.
        if (!stepped_ && !sqlite3_stmt_readonly(stmt_) && sqlite3_get_autocommit(engine_.handle())) engine_.guardWrite();
        stepped_ = true;
        const int rc = sqlite3_step(stmt_);
        BusyWaitOver();
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) {
            changes_ = sqlite3_changes(engine_.handle());
            return false;
        }
        engine_.raise(sqlite3_extended_errcode(engine_.handle()));
    }

    void reset() override {
        sqlite3_reset(stmt_);
        stepped_ = false;
    }

    int columnCount() const override { return sqlite3_column_count(stmt_); }
    QString columnName(int i) const override { return QString::fromUtf8(sqlite3_column_name(stmt_, i)); }
    QString originTable(int i) const override { return QString::fromUtf8(sqlite3_column_table_name(stmt_, i)); }
    QString originColumn(int i) const override { return QString::fromUtf8(sqlite3_column_origin_name(stmt_, i)); }

    QVariant value(int i) const override {
        switch (sqlite3_column_type(stmt_, i)) {
        case SQLITE_INTEGER: return QVariant(qlonglong(sqlite3_column_int64(stmt_, i)));
        case SQLITE_FLOAT: return QVariant(sqlite3_column_double(stmt_, i));
        case SQLITE_TEXT:
            return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i)),
                                              sqlite3_column_bytes(stmt_, i)));
        case SQLITE_BLOB:
            return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt_, i)), sqlite3_column_bytes(stmt_, i)));
        default: return QVariant();
        }
    }

    int changes() const override { return changes_; }

private:
    const SqliteEngine& engine_;
    sqlite3_stmt* stmt_;
    bool stepped_ = false;
    int changes_ = 0;
};

// The engine's default: a commit that finds this many pages in the log copies them back.
constexpr int kWalAutoCheckpointPages = 1000;

}  // namespace

EngineErrorEntry SqliteErrorEntry(int rc, const QString& message) {
    EngineErrorEntry e;
    e.message = message;
    int code = 0;
    switch (rc) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: code = EngineCode::KeyViolation; break;
    case SQLITE_CONSTRAINT_FOREIGNKEY: code = EngineCode::ForeignKey; break;
    case SQLITE_CONSTRAINT_CHECK:
        if (message.contains(QLatin1String("W_"))) code = EngineCode::ValueTooLarge;
        break;
    case SQLITE_TOOBIG: code = EngineCode::ValueTooLarge; break;
    default:
        switch (rc & 0xff) {
        case SQLITE_CANTOPEN:
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
        case SQLITE_PERM: code = EngineCode::OpenFailed; break;
        default: break;
        }
    }
    if (code) {
        e.errorCode = code;
        e.category = code >> 8;
        e.subCode = code & 0xff;
    } else {
        // Unknown to the handler: general SQL category, the SQLite code as native error.
        e.category = 0x21;
        e.subCode = rc & 0xff;
        e.errorCode = (e.category << 8) | e.subCode;
        e.nativeError = rc;
    }
    return e;
}

SqliteEngine::SqliteEngine(const QString& dataDir, Mode mode) : dataDir_(dataDir), readOnly_(mode == Mode::ReadOnly) {
    const QString path = filePath();
    int flags = SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_URI;
    QByteArray name = uri(path);
    if (readOnly_) {
        flags |= SQLITE_OPEN_READONLY;
        // In a folder nobody may write, nobody else writes the file either; the engine
        // then needs no shared-memory file beside it.
        if (!QFileInfo(dataDir).isWritable()) name += "?immutable=1";
    } else {
        flags |= SQLITE_OPEN_READWRITE;
    }
    if (mode == Mode::Create) {
        flags |= SQLITE_OPEN_CREATE;
        // The file holds password hashes and members' data: private from the start
        // (the engine gives its journals the same mode).
        QFile f(path);
        if (!f.exists() && f.open(QIODevice::WriteOnly)) f.close();
        MakePrivateFile(path);
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        EngineErrorEntry e = SqliteErrorEntry(SQLITE_CANTOPEN, msg + QStringLiteral(": ") + path);
        throw EngineError(e.message, {e});
    }
    db_ = db;
    // The file this engine has open: the shop holds it, so nobody replaced it meanwhile.
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) == 0) {
        fileDev_ = st.st_dev;
        fileIno_ = st.st_ino;
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another process's write is waited for (shown to the user), never a failure after a
    // fixed time: a payment must not fail because the back office is busy.
    sqlite3_busy_handler(db_, BusyWaitHandler, nullptr);
    sqlite3_create_function_v2(db_, "gbk_len", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               gbkLenFunction, nullptr, nullptr, nullptr);
    // A completed sale must survive a power cut. A read-only open changes no journal mode.
    try {
        if (!readOnly_) exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        exec(QStringLiteral("PRAGMA synchronous = FULL; PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = OFF"));
    } catch (...) {
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteEngine::~SqliteEngine() { sqlite3_close_v2(db_); }

void SqliteEngine::interrupt() { sqlite3_interrupt(db_); }

QString SqliteEngine::filePath() const { return QDir(dataDir_).filePath(QString::fromLatin1(kFileName)); }

bool SqliteEngine::inPlace() const {
    struct stat st {};
    return ::stat(QFile::encodeName(filePath()).constData(), &st) == 0 && quint64(st.st_dev) == fileDev_ &&
           quint64(st.st_ino) == fileIno_;
}

void SqliteEngine::raise(int rc, const QString& context) const {
    QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(rc));
    if (!context.isEmpty()) msg += QStringLiteral(" [") + context + QLatin1Char(']');
    EngineErrorEntry e = SqliteErrorEntry(rc, msg);
    throw EngineError(msg, {e});
}

std::unique_ptr<EngineStatement> SqliteEngine::prepare(const QString& sql, int) {
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(stmt);
        raise(sqlite3_extended_errcode(db_), sql);
    }
    if (!stmt) throw EngineError::known(0, QStringLiteral("Empty statement"));
    return std::make_unique<SqliteStatement>(*this, stmt);
}

void SqliteEngine::exec(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const int rc = sqlite3_extended_errcode(db_);
        QString msg = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        msg += QStringLiteral(" [") + sql + QLatin1Char(']');
        EngineErrorEntry e = SqliteErrorEntry(rc, msg);
        throw EngineError(msg, {e});
    }
}

void SqliteEngine::begin(bool write) {
    // A transaction that only read first could not write later if another process wrote
    // in between: writers take the write lock at once.
    if (write && !readOnly_) guardWrite();
    exec(write && !readOnly_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

void SqliteEngine::commit() {
    // Checked at the last moment: what is committed is in the shop's file, or refused.
    if (!readOnly_ && !sqlite3_get_autocommit(db_)) guardWrite();
    exec(QStringLiteral("COMMIT"));
}

void SqliteEngine::rollback() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }

QStringList SqliteEngine::tables() {
    QStringList names;
    auto st = prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"));
    while (st->step()) names << st->value(0).toString().toUpper();
    return names;
}

QStringList SqliteEngine::columns(const QString& table) {
    QStringList cols;
    auto st = prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1)"));
    st->bind(1, table);
    while (st->step()) cols << st->value(0).toString().toUpper();
    return cols;
}

QString SqliteEngine::storedCreateText(const QString& table) {
    auto st = prepare(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"));
    st->bind(1, table);
    return st->step() ? st->value(0).toString() : QString();
}

int SqliteEngine::schemaVersion() {
    auto st = prepare(QStringLiteral("PRAGMA user_version"));
    return st->step() ? st->value(0).toInt() : 0;
}

void SqliteEngine::setSchemaVersion(int version) { exec(QStringLiteral("PRAGMA user_version = %1").arg(version)); }

void SqliteEngine::copyFile(sqlite3* from, const QString& targetFile) {
    QFile::remove(targetFile);
    sqlite3* target = nullptr;
    int rc = sqlite3_open_v2(targetFile.toUtf8().constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_backup* b = sqlite3_backup_init(target, "main", from, "main");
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
    const QString msg = QString::fromUtf8(target ? sqlite3_errmsg(target) : sqlite3_errstr(rc));
    sqlite3_close(target);
    MakePrivateFile(targetFile);
    if (rc != SQLITE_OK) {
        QFile::remove(targetFile);
        throw EngineError::known(EngineCode::OpenFailed, msg + QStringLiteral(": ") + targetFile);
    }
}

void SqliteEngine::snapshot(const QString& targetFile) {
    // A connection of its own sees only committed work, never the caller's open transaction.
    // In a folder we may not write, the engine cannot make its shared-memory file: the
    // file is read as it is (nobody who may write it is about, or we could not open it).
    QByteArray sourceName = uri(filePath());
    if (!QFileInfo(dataDir_).isWritable()) sourceName += "?immutable=1";
    sqlite3* source = nullptr;
    const int rc = sqlite3_open_v2(sourceName.constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(source ? sqlite3_errmsg(source) : sqlite3_errstr(rc));
        sqlite3_close(source);
        throw EngineError::known(EngineCode::OpenFailed, msg + QStringLiteral(": ") + filePath());
    }
    sqlite3_busy_handler(source, BusyWaitHandler, nullptr);
    try {
        copyFile(source, targetFile);
    } catch (...) {
        sqlite3_close(source);
        throw;
    }
    sqlite3_close(source);
}

namespace {
QStringList integrityOf(sqlite3* db, const QByteArray& sql) {
    QStringList problems;
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
    while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const QString line = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (line != QLatin1String("ok")) problems << line;
        rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK && rc != SQLITE_DONE) problems << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(st);
    return problems;
}

quint32 bigEndian32(const unsigned char* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// What the engine's integrity check does not look at: a file shorter than its header
// says (the engine reads the missing pages as zeros and copies them so into a backup).
// Read through the engine's own open file, so no lock of this process is dropped.
QStringList fileShapeOf(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) return {};
    QStringList problems;
    // A checkpoint of another process may be writing the file meanwhile (page 1 first,
    // the pages that make it longer after): what stays wrong for half a second is damage.
    for (int attempt = 0; attempt < 10; ++attempt) {
        problems.clear();
        sqlite3_int64 size = 0;
        unsigned char h[100] = {};
        if (file->pMethods->xFileSize(file, &size) != SQLITE_OK || size == 0) return {};
        if (size < 100 || file->pMethods->xRead(file, h, 100, 0) != SQLITE_OK) return {QStringLiteral("数据库文件头不能读取")};
        const int pageSize = h[16] == 0 && h[17] == 1 ? 65536 : h[16] << 8 | h[17];
        const quint32 pages = bigEndian32(h + 28);
        // The header's page count counts only when the file's change counter vouches for it.
        const bool pagesValid = pages > 0 && bigEndian32(h + 24) == bigEndian32(h + 92);
        if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) {
            problems << QStringLiteral("数据库文件头中的页长无效: %1").arg(pageSize);
        } else {
            if (size % pageSize != 0)
                problems << QStringLiteral("数据库文件的长度 %1 字节不是页长 %2 的整数倍(文件不完整)").arg(size).arg(pageSize);
            if (pagesValid && size < sqlite3_int64(pages) * pageSize)
                problems << QStringLiteral("数据库文件只有 %1 字节, 文件头记录的是 %2 页共 %3 字节(文件不完整)")
                                .arg(size)
                                .arg(pages)
                                .arg(sqlite3_int64(pages) * pageSize);
            const quint32 freePages = bigEndian32(h + 36), firstFree = bigEndian32(h + 32);
            if (pagesValid && (freePages >= pages || firstFree > pages || (freePages > 0) != (firstFree > 0)))
                problems << QStringLiteral("数据库文件头中的空闲页记录无效: %1 页, 第一页 %2, 共 %3 页").arg(freePages).arg(firstFree).arg(pages);
        }
        if (problems.isEmpty()) break;
        sqlite3_sleep(50);
    }
    return problems;
}

// Every row of every table read to its end, every value with it (long ones live on
// pages of their own).
QStringList rowsReadable(sqlite3* db) {
    QStringList tables, problems;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW) tables << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    for (const QString& table : tables) {
        const QByteArray sql = "SELECT * FROM \"" + QString(table).replace(QLatin1Char('"'), QStringLiteral("\"\"")).toUtf8() + '"';
        int rc = sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr);
        qint64 rows = 0;
        while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(st); ++i) sqlite3_column_bytes(st, i);
            ++rows;
            rc = SQLITE_OK;
        }
        if (rc != SQLITE_DONE)
            problems << QStringLiteral("数据表 %1 只能读到第 %2 行: %3").arg(table).arg(rows).arg(QString::fromUtf8(sqlite3_errmsg(db)));
        sqlite3_finalize(st);
    }
    return problems;
}

// The engine's check, then what it does not see.
QStringList wholeFileProblems(sqlite3* db) {
    QStringList problems = fileShapeOf(db);
    problems += integrityOf(db, "PRAGMA integrity_check");
    if (problems.isEmpty()) problems += rowsReadable(db);
    return problems;
}

}  // namespace

QStringList SqliteEngine::fileShape() const { return fileShapeOf(db_); }

QStringList SqliteEngine::integrityCheck(const QString& table) {
    if (table.isEmpty()) return wholeFileProblems(db_);
    return integrityOf(db_, "PRAGMA integrity_check(\"" + table.toUtf8() + "\")");
}

QStringList SqliteEngine::checkFile(const QString& file) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QStringList problems = rc == SQLITE_OK ? wholeFileProblems(db)
                                           : QStringList{QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc))};
    sqlite3_close(db);
    return problems;
}

void SqliteEngine::pack() { exec(QStringLiteral("VACUUM")); }

void SqliteEngine::setFastCommits(bool on) {
    if (readOnly_) return;
    sqlite3_exec(db_, on ? "PRAGMA synchronous = NORMAL" : "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
    // Copying the log back into the file is left to the next synced commit (the payment),
    // so a scanned line never waits for it.
    sqlite3_wal_autocheckpoint(db_, on ? 0 : kWalAutoCheckpointPages);
}

std::unique_ptr<ShopUse> SqliteEngine::useShop(ShopUseMode mode) { return UseShopDirectory(dataDir_, mode); }

}  // namespace kv
