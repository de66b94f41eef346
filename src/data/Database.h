#pragma once
// The database engine: one SQLite file in the data directory, reached by the
// database name every query gives. Statements are in the local dialect.

#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "data/ShopUse.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kv {

inline constexpr const char* kDatabaseName = "RORareDidoZuvi";
inline constexpr const char* kAliasName = "KVAShopLink";
inline constexpr const char* kDatabaseFile = "kvshop.sqlite";

class Database;
class Engine;
class EngineStatement;
class SqliteEngine;

// One prepared statement; rows are read with next().
class Statement {
public:
    Statement(Database& db, std::unique_ptr<EngineStatement> stmt, QStringList parameters);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;
    ~Statement();

    const QStringList& parameters() const { return parameters_; }
    void bind(const QString& name, const QVariant& value);  // name without colon; unknown names are ignored
    void bind(int index, const QVariant& value);            // 1-based; after a run, starts a new one
    void reset();
    bool next();       // throws EngineError
    int execute();     // runs to the end; rows changed

    int columnCount() const;
    QString columnName(int i) const;
    // The schema column the result column comes from, null for expressions.
    const ColumnDef* columnDef(int i) const;
    QVariant value(int i) const;

private:
    Database* db_;
    std::unique_ptr<EngineStatement> stmt_;
    QStringList parameters_;
};

class Database {
public:
    explicit Database(QString name = QString::fromUtf8(kDatabaseName));
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Existing never creates anything: a missing directory or file, or a file that is
    // no database of ours, is an EngineError; an older schema is upgraded (that needs
    // the shop in exclusive use). ReadOnly changes nothing, not even an old schema.
    enum class OpenMode { Existing, Create, ReadOnly };
    // Opens the data directory's file, holding the shop in shared use (exclusive while
    // it creates or upgrades). ShopBusyError when another process stands in the way.
    void open(const QString& dataDir, OpenMode mode = OpenMode::Existing);
    void close();
    bool isOpen() const { return engine_ != nullptr; }
    bool readOnly() const { return readOnly_; }
    // What the last open did to bring an older schema up to date.
    const SchemaUpgradeResult& lastUpgrade() const { return upgrade_; }
    // A read-only open of an older schema: the version it has, 0 when it is current.
    int upgradeDueFrom() const { return upgradeDueFrom_; }

    // ShopMovedError when the database file this process has open, or the lock file of
    // its use, is no longer the one at its path: whatever were written now would be lost.
    // Every write of the embedded engine is checked so before it commits.
    void checkInPlace() const;

    // This process's use of the shop while the database is open.
    ShopUse* shopUse() const { return use_.get(); }
    // The next open keeps this use instead of taking one (a restore hands over the
    // exclusive use it swapped the data directory under).
    void adoptUse(std::unique_ptr<ShopUse> use) { adopted_ = std::move(use); }
    // Closes the database but keeps its use of the shop: the caller holds it on.
    std::unique_ptr<ShopUse> closeKeepingUse();

    const QString& name() const { return name_; }
    const QString& dataDir() const { return dataDir_; }
    QString filePath() const;

    Statement prepare(const QString& localSql, bool parseParameters = true);
    // Runs one statement with optional named parameters; returns rows changed.
    int execute(const QString& localSql, const QVariantHash& params = {});

    // Names of all tables, with ".DB" when asked, sorted.
    QStringList tableNames(bool withExtension = true) const;

    // Creates every table, index and reference row (on an empty database).
    void createSchema();

    // The engine, for the whole-database work of src/data and for engine-specific tests.
    Engine& engine() const;
    // A second connection to the same shop, made when first asked for, for reading
    // beside the program's own (a long statistic read in another thread, ReadAside.h).
    Engine& aside();
    // The embedded engine when this database is one, else null.
    SqliteEngine* sqlite() const;

    // The open database registered under its name (every query names one).
    static Database* find(const QString& name);
    static Database& main();  // RORareDidoZuvi; throws when not open

    // Transactions nest as savepoints; use Transaction, not these.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }
    // Within a transaction: other processes that serialize on the same key wait until
    // it ends (two tills numbering a ticket, two settlements).
    void serialize(const QString& key);

private:
    QString name_;
    QString dataDir_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Engine> aside_;
    int depth_ = 0;
    bool readOnly_ = false;
    int upgradeDueFrom_ = 0;
    SchemaUpgradeResult upgrade_;
    std::unique_ptr<ShopUse> use_, adopted_;
};

// For its lifetime, commits on this connection are ordered but not each synced to disk
// (the next synced commit carries them): the lines of an open ticket, whose payment is
// then written with a full sync. Nothing is ever half-written either way.
class FastCommits {
public:
    explicit FastCommits(Database& db);
    ~FastCommits();
    FastCommits(const FastCommits&) = delete;
    FastCommits& operator=(const FastCommits&) = delete;

private:
    Database& db_;
    bool active_ = false;
};

// The only way to change several tables at once: rolls back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    explicit Transaction(const QString& databaseName);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    Database& db_;
    bool done_ = false;
};

}  // namespace kv
