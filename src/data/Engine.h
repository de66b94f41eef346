#pragma once
// What an engine gives the database: prepared statements with positional parameters,
// transactions, the table catalogue and the whole-database work. The embedded engine
// (one SQLite file in a data directory) and the server engine (PostgreSQL) implement
// it; nothing outside src/data sees either. Statements reach an engine already
// translated from the local dialect for it (Dialect.h).

#include "data/Schema.h"
#include "data/ShopUse.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace kv {

class EngineStatement {
public:
    virtual ~EngineStatement() = default;
    // 1-based; a null QVariant binds NULL.
    virtual void bind(int index, const QVariant& value) = 0;
    // The next row; false at the end. Throws EngineError.
    virtual bool step() = 0;
    // Ready to run again; bindings are kept.
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int i) const = 0;
    // The table and column a result column reads, empty for an expression.
    virtual QString originTable(int i) const = 0;
    virtual QString originColumn(int i) const = 0;
    virtual QVariant value(int i) const = 0;
    // Rows changed by the last run.
    virtual int changes() const = 0;
};

class Engine {
public:
    virtual ~Engine() = default;
    virtual EngineKind kind() const = 0;
    // Where the data are, as the user knows it (a folder, a server and database).
    virtual QString location() const = 0;
    // parameters: how many positional parameters the text has ($1 .. $n).
    virtual std::unique_ptr<EngineStatement> prepare(const QString& engineSql, int parameters) = 0;
    // Statements that return no rows, possibly several separated by ";".
    virtual void exec(const QString& engineSql) = 0;
    // The outermost transaction; write takes the write lock at once where the engine
    // has one. Nested work uses savepoints (plain SQL on both engines).
    virtual void begin(bool write) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    // Inside a write transaction: until it ends, no other process gets past the same
    // key (numbering, a settlement). The embedded engine's write transaction already
    // excludes every other writer.
    virtual void serialize(const QString& key) { Q_UNUSED(key); }

    // Catalogue: the shop's tables as the engine has them (upper case), and a table's columns.
    virtual QStringList tables() = 0;
    virtual QStringList columns(const QString& table) = 0;
    virtual int schemaVersion() = 0;
    virtual void setSchemaVersion(int version) = 0;

    // Whole-database work.
    virtual void snapshot(const QString& sqliteFile) = 0;          // one state, as one SQLite file
    virtual QStringList integrityCheck(const QString& table) = 0;  // empty table: all
    virtual void pack() = 0;

    // The number of the connection: a server engine whose connection broke connects
    // again here first (ServerLostError while it cannot) and counts on, so that work
    // whose answer was lost can be read back. The embedded engine has one for good.
    virtual quint64 session() { return 1; }

    // While on, commits need not each reach the disk (the next synced one carries them).
    virtual void setFastCommits(bool on) { Q_UNUSED(on); }

    // Stops the statement this connection is running; called from another thread. The
    // statement fails with an engine error.
    virtual void interrupt() {}

    // The shop's sharing protocol as this engine keeps it.
    virtual std::unique_ptr<ShopUse> useShop(ShopUseMode mode) = 0;
};

}  // namespace kv
