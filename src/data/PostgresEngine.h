#pragma once
// The server engine: a PostgreSQL database that several tills and the back office share,
// reached through libpq with a connection string or postgresql:// URI. Passwords come from
// libpq's own places (~/.pgpass, PGPASSFILE, peer authentication), never from our files.
// Names are folded to lower case on the server and reported in upper case here, as the
// embedded engine reports them.

#include "data/Engine.h"

#include <QHash>

struct pg_conn;
struct pg_result;

namespace kv {

// True when an alias names a server (a connection string or URI) rather than a folder.
bool IsServerLocation(const QString& location);

class PostgresEngine : public Engine {
public:
    // Connects; EngineError (OpenFailed) naming the server and its reason when it cannot.
    explicit PostgresEngine(const QString& connection);
    ~PostgresEngine() override;

    EngineKind kind() const override { return EngineKind::Postgres; }
    QString location() const override { return location_; }
    std::unique_ptr<EngineStatement> prepare(const QString& sql, int parameters) override;
    void exec(const QString& sql) override;
    void begin(bool write) override;
    void serialize(const QString& key) override;
    void commit() override;
    void rollback() override;
    QStringList tables() override;
    QStringList columns(const QString& table) override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void snapshot(const QString& sqliteFile) override;
    QStringList integrityCheck(const QString& table) override;
    void pack() override;
    std::unique_ptr<ShopUse> useShop(ShopUseMode mode) override;

    // The server-side functions and extensions a shop's schema needs (made once, at creation).
    void prepareServer();

    pg_conn* handle() const { return conn_; }
    // Raises the engine error of a failed result (and clears it).
    [[noreturn]] void raise(pg_result* result, const QString& context = {}) const;
    // Runs a command with text parameters; the result must be cleared by the caller.
    pg_result* run(const QString& sql, const QStringList& parameters = {});
    // The name a table OID and a column number have (cached).
    QString tableName(unsigned oid);
    QString columnName(unsigned oid, int number);
    // Prepared statements of finished Statements, deallocated with the next command.
    void forget(const QByteArray& preparedName) { forgotten_ << preparedName; }
    QByteArray nextStatementName() { return "kv_s" + QByteArray::number(++statements_); }
    void dropForgotten();
    bool inTransaction() const { return inTransaction_; }

private:
    QString connection_;
    QString location_;
    pg_conn* conn_ = nullptr;
    int statements_ = 0;
    QList<QByteArray> forgotten_;
    QHash<unsigned, QString> tableNames_;
    QHash<quint64, QString> columnNames_;
    bool inTransaction_ = false;
};

}  // namespace kv
