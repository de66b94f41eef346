/*
 * Opens a shop's database on a server engine or a file engine, holding the shop's use before
 * anything is read, checking that the users table is there and bringing an older schema up to date
 * under exclusive use. Open databases are kept in a process-wide registry by name, which
 * Database::main and Transaction use to find them. Statement wraps an engine statement and binds
 * named parameters through the list that the translation of local SQL produced. Transactions nest
 * through a depth counter: the outermost level is a real transaction and inner levels are
 * savepoints. Transaction rolls back in its destructor unless commit ran.
 */
#include "data/Database.h"

#include "data/Dialect.h"
#include "data/DirectorySwap.h"
#include "data/Engine.h"
#include "data/Errors.h"
#include "data/PostgresEngine.h"
#include "data/SafeFiles.h"
#include "data/SchemaUpgrade.h"
#include "data/SqliteEngine.h"

#include <QDir>
#include <stdexcept>
#include <QFileInfo>

namespace kv {
namespace {

// Created on first use and holding raw pointers: open inserts a database only once it has fully
// succeeded, and close removes it, which the destructor also calls.
QHash<QString, Database*>& registry() {
    static QHash<QString, Database*> open;
    return open;
}

}  // namespace

// The code packs the category above its low eight bits and the sub-code in them, e.g. 0x0203 gives
// category 2 and sub-code 3.
EngineError EngineError::known(int code, const QString& message) {
    EngineErrorEntry e;
    e.errorCode = code;
    e.category = code >> 8;
    e.subCode = code & 0xff;
    e.message = message;
    return EngineError(message, {e});
}

// ---- Statement ----

Statement::Statement(Database& db, std::unique_ptr<EngineStatement> stmt, QStringList parameters)
    : db_(&db), stmt_(std::move(stmt)), parameters_(std::move(parameters)) {}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_), stmt_(std::move(other.stmt_)), parameters_(std::move(other.parameters_)) {}

Statement::~Statement() = default;

// Names the statement does not use are ignored. The list is 0-based and engine positions are
// 1-based, so list entry 0 binds parameter 1. When a name is listed more than once, only its first
// position is bound.
void Statement::bind(const QString& name, const QVariant& value) {
    const qsizetype index = parameters_.indexOf(name);
    if (index >= 0) bind(int(index) + 1, value);
}

void Statement::reset() { stmt_->reset(); }

void Statement::bind(int index, const QVariant& value) { stmt_->bind(index, value); }

bool Statement::next() { return stmt_->step(); }

// Steps through and discards every result row, then returns the engine's count of changed rows.
int Statement::execute() {
    while (next()) {
    }
    return stmt_->changes();
}

int Statement::columnCount() const { return stmt_->columnCount(); }

QString Statement::columnName(int i) const { return stmt_->columnName(i); }

// Maps a result column back to the schema through its origin table and column. Expressions and
// tables the schema does not know give null.
const ColumnDef* Statement::columnDef(int i) const {
    const QString table = stmt_->originTable(i);
    const QString column = stmt_->originColumn(i);
    if (table.isEmpty() || column.isEmpty()) return nullptr;
    const TableDef* def = FindTable(table);
    return def ? def->column(column) : nullptr;
}

QVariant Statement::value(int i) const { return stmt_->value(i); }

// ---- Database ----

Database::Database(QString name) : name_(std::move(name)) {}

Database::~Database() { close(); }

QString Database::filePath() const { return QDir(dataDir_).filePath(QString::fromUtf8(kDatabaseFile)); }

// Every path that goes through engine() fails with OpenFailed on a closed database instead of
// dereferencing null.
Engine& Database::engine() const {
    if (!engine_) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open: ") + name_);
    return *engine_;
}

SqliteEngine* Database::sqlite() const {
    return engine_ && engine_->kind() == EngineKind::Sqlite ? static_cast<SqliteEngine*>(engine_.get()) : nullptr;
}

// Closing first releases any previous engine and use, so a reopen starts clean. A use already held
// in adopted_ is taken over, and then directory recovery and staging cleanup are skipped.
void Database::open(const QString& dataDir, OpenMode mode) {
    close();
    dataDir_ = dataDir;
    readOnly_ = mode == OpenMode::ReadOnly;
    upgradeDueFrom_ = 0;
    upgrade_ = {};
    const QString path = filePath();
    std::unique_ptr<ShopUse> use = std::move(adopted_);
    const bool server = IsServerLocation(dataDir);
    if (server) {
        // The shop is held before anything is read: a restore may be loading it.
        if (!use) use = UseShopServer(dataDir, mode == OpenMode::Create ? ShopUseMode::Exclusive : ShopUseMode::Shared);
        auto postgres = std::make_unique<PostgresEngine>(dataDir);
        // A broken connection is made again on the next use, the shop held again first.
        postgres->setBeforeReconnect([this] {
            if (use_) use_->renew();
        });
        engine_ = std::move(postgres);
    } else if (mode != OpenMode::Create) {
        if (!use) {
            RecoverDirectorySwap(dataDir);
            // Working folders that killed runs left beside the data directory.
            if (!readOnly_) RemoveDeadStaging(QFileInfo(RealFolder(dataDir)).absolutePath());
        }
        if (!QFileInfo(path).isFile())
            throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Cannot open database file: ") + path);
    }
    if (!server) {
        // The shop is held before its file is read: a restore may be swapping it.
        if (!use) use = UseShopDirectory(dataDir, mode == OpenMode::Create ? ShopUseMode::Exclusive : ShopUseMode::Shared);
        auto file = std::make_unique<SqliteEngine>(dataDir, mode == OpenMode::Create     ? SqliteEngine::Mode::Create
                                                            : mode == OpenMode::ReadOnly ? SqliteEngine::Mode::ReadOnly
                                                                                         : SqliteEngine::Mode::Existing);
        // Before each write the file engine calls checkInPlace, so writes stop once the file or
        // the lock has moved.
        file->setWriteGuard([this] { checkInPlace(); });
        engine_ = std::move(file);
    }
    try {
        if (mode != OpenMode::Create) {
            // A database of ours holds the users table; anything else is not ours.
            if (!engine_->tables().contains(QStringLiteral("SYS_USER_TABLE")))
                throw EngineError::known(EngineCode::OpenFailed,
                                         QStringLiteral("这不是超市的数据库: ") + (server ? engine_->location() : path));
            // Example: stored 5 and current 7 gives upgradeDueFrom_ = 5 when read-only. When
            // writable, the schema is upgraded under exclusive use, and shared use is restored if
            // it was shared before. Stored 8 against current 7 throws.
            const int stored = StoredSchemaVersion(*this), current = CurrentSchemaVersion();
            if (stored > current) throw DatabaseError(SchemaTooNewText(stored, current));
            if (stored < current) {
                if (readOnly_) {
                    upgradeDueFrom_ = stored;
                } else {
                    // Older schemas are brought up to date before anyone reads them, with
                    // nobody else in the shop.
                    const bool wasShared = use->mode() == ShopUseMode::Shared;
                    try {
                        use->makeExclusive();
                    } catch (const ShopBusyError& e) {
                        // The holders are kept, and the message gains the upgrade text in front.
                        throw ShopBusyError(SchemaUpgradeBlockedText(stored, current) + QLatin1Char('\n') + e.message(),
                                            e.holders());
                    }
                    upgrade_ = UpgradeSchema(*this);
                    if (wasShared) use->makeShared();
                }
            }
        }
    } catch (...) {
        // On any failure the engine is dropped. The local use is destroyed as the exception
        // leaves, releasing the shop, and the registry never hears of this database.
        engine_.reset();
        throw;
    }
    use_ = std::move(use);
    registry().insert(name_, this);
}

// Throws ShopMovedError naming either the database file or the lock file.
void Database::checkInPlace() const {
    if (const SqliteEngine* file = sqlite(); file && !file->inPlace())
        throw ShopMovedError(ShopMovedError::What::Database, file->filePath());
    if (use_)
        if (const QString lock = use_->moved(dataDir_); !lock.isEmpty()) throw ShopMovedError(ShopMovedError::What::LockFile, lock);
}

// use_ is moved out before close, so the shop stays held and the caller owns that hold.
std::unique_ptr<ShopUse> Database::closeKeepingUse() {
    std::unique_ptr<ShopUse> use = std::move(use_);
    close();
    return use;
}

// A second connection of the same engine kind on the same data directory, made lazily. engine() is
// called first only for its throw on a closed database.
Engine& Database::aside() {
    engine();
    if (!aside_) {
        if (engine_->kind() == EngineKind::Postgres) aside_ = std::make_unique<PostgresEngine>(dataDir_);
        else aside_ = std::make_unique<SqliteEngine>(dataDir_, readOnly_ ? SqliteEngine::Mode::ReadOnly : SqliteEngine::Mode::Existing);
    }
    return *aside_;
}

// Depth is reset to 0, so any open nesting is forgotten. The use is released last, after both
// connections are gone.
void Database::close() {
    aside_.reset();
    if (engine_) {
        registry().remove(name_);
        engine_.reset();
        depth_ = 0;
    }
    use_.reset();
}

// An engine error's message gains the local statement in brackets unless it already contains it,
// and every entry's message is replaced by that text.
Statement Database::prepare(const QString& localSql, bool parseParameters) {
    Engine& e = engine();
    const Translation tr = TranslateSql(localSql, parseParameters, e.kind());
    try {
        return Statement(*this, e.prepare(tr.sql, int(tr.parameters.size())), tr.parameters);
    } catch (const EngineError& error) {
        // The statement as the caller wrote it tells more than the engine's text.
        QList<EngineErrorEntry> entries = error.entries();
        QString message = error.message();
        if (!message.contains(localSql)) message += QStringLiteral(" [") + localSql + QLatin1Char(']');
        for (EngineErrorEntry& entry : entries) entry.message = message;
        throw EngineError(message, entries);
    }
}

int Database::execute(const QString& localSql, const QVariantHash& params) {
    Statement st = prepare(localSql);
    for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
    return st.execute();
}

// Engine tables the schema does not know are skipped. Names come from the schema definition,
// optionally with ".DB" appended, and are sorted.
QStringList Database::tableNames(bool withExtension) const {
    QStringList names;
    if (!engine_) return names;
    for (const QString& n : engine_->tables()) {
        const TableDef* def = FindTable(n);
        if (!def) continue;  // look-up indexes of the engine are no tables of the shop
        const QString name = QString::fromLatin1(def->name);
        names << (withExtension ? name + QStringLiteral(".DB") : name);
    }
    names.sort();
    return names;
}

// The server is prepared before any table is made. The schema steps run after all tables exist,
// and the version is stored last.
void CreateEmptySchema(Database& db) {
    if (auto* server = dynamic_cast<PostgresEngine*>(&db.engine())) server->prepareServer();
    for (const TableDef& table : AllTables())
        for (const QString& sql : CreateTableStatements(table, db.engine().kind())) db.engine().exec(sql);
    RunSchemaSteps(db);
    SetStoredSchemaVersion(db, CurrentSchemaVersion());
}

// All tables and reference rows go in one transaction; if any insert throws, the Transaction
// destructor rolls everything back.
void Database::createSchema() {
    Transaction tx(*this);
    CreateEmptySchema(*this);
    for (const ReferenceRow& row : ReferenceRows()) {
        QStringList cols, marks;
        for (const auto& [col, value] : row.values) {
            cols << QString::fromUtf8(col);
            marks << QStringLiteral(":") + QString::fromUtf8(col);
        }
        Statement st = prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(QString::fromUtf8(row.table), cols.join(QLatin1Char(',')),
                                        marks.join(QLatin1Char(','))));
        // Positions are 1-based and follow the same iteration order as the column list built
        // above.
        int i = 1;
        for (const auto& [col, value] : row.values) st.bind(i++, value);
        st.execute();
    }
    tx.commit();
}

Database* Database::find(const QString& name) { return registry().value(name, nullptr); }

Database& Database::main() {
    Database* db = find(QString::fromUtf8(kDatabaseName));
    if (!db) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open"));
    return *db;
}

// Example: begin, begin gives a real transaction, then SAVEPOINT kv_1 with depth 2. The first
// commit releases kv_1 and the second commits the transaction.
void Database::begin() {
    if (depth_ == 0) engine().begin(!readOnly_);
    else engine().exec(QStringLiteral("SAVEPOINT kv_%1").arg(depth_));
    ++depth_;
}

// Needs an open transaction, because the engine's serialization holds only within one.
void Database::serialize(const QString& key) {
    if (depth_ == 0) throw std::logic_error("serialize outside a transaction");
    engine().serialize(key);
}

void Database::commit() {
    if (depth_ == 1) engine().commit();
    else engine().exec(QStringLiteral("RELEASE SAVEPOINT kv_%1").arg(depth_ - 1));
    --depth_;
}

// Depth is decremented first, so going from 2 to 1 rolls back to kv_1, the name begin used. On a
// closed database only the count changes.
void Database::rollback() {
    --depth_;
    if (!engine_) return;
    try {
        if (depth_ == 0) engine_->rollback();
        else engine_->exec(QStringLiteral("ROLLBACK TO SAVEPOINT kv_%1; RELEASE SAVEPOINT kv_%1").arg(depth_));
    } catch (const std::exception&) {
        // Rolling back runs during unwinding: the failure that caused it is what counts.
    }
}

// ---- Transaction ----

Transaction::Transaction(Database& db) : db_(db) { db_.begin(); }

// An empty name means the main database; an unknown name throws OpenFailed.
Transaction::Transaction(const QString& databaseName)
    : Transaction(databaseName.isEmpty() ? Database::main() : *[&] {
          Database* d = Database::find(databaseName);
          if (!d) throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Database not open: ") + databaseName);
          return d;
      }()) {}

Transaction::~Transaction() {
    if (!done_) db_.rollback();
}

// done_ is set only after a successful commit; if commit throws, the destructor still rolls back.
void Transaction::commit() {
    db_.commit();
    done_ = true;
}

// active_ is set only when the setting was applied, so the destructor undoes only what this object
// changed.
FastCommits::FastCommits(Database& db) : db_(db) {
    // Outside a transaction only: the setting belongs to the whole connection.
    if (db_.isOpen() && db_.transactionDepth() == 0) {
        db_.engine().setFastCommits(true);
        active_ = true;
    }
}

FastCommits::~FastCommits() {
    if (active_ && db_.isOpen()) db_.engine().setFastCommits(false);
}

}  // namespace kv
