#pragma once
// The server engine: a PostgreSQL database that several tills and the back office share,
// reached through libpq with a connection string or postgresql:// URI. Passwords come from
// libpq's own places (~/.pgpass, PGPASSFILE, peer authentication), never from our files.
// Names are folded to lower case on the server and reported in upper case here, as the
// embedded engine reports them.

#include "data/Engine.h"
#include "data/EngineLocation.h"

#include <QHash>
#include <QMutex>
#include <functional>

struct pg_cancel;
struct pg_conn;
struct pg_result;

namespace kv {

// The connection string as libpq is given it: limits on how long a server that cannot be
// reached over the network keeps a till waiting (to connect, for an answer to what was
// sent, while waiting for a result), unless the string sets them itself.
QByteArray ServerConnectionText(const QString& connection);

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
    void interrupt() override;

    // The server-side functions and extensions a shop's schema needs (made once, at creation).
    void prepareServer();

    pg_conn* handle() const { return conn_; }
    // The connection to send a command on: connected again first when it broke (the
    // shop's use taken again before anything is read); ServerLostError while the server
    // cannot be reached, and after a break inside a transaction until it is rolled back.
    pg_conn* live();
    // Counts the sessions this engine had: a new one after each reconnection, so that
    // statements prepared on an old session are prepared again.
    quint64 sessionNumber() const { return session_; }
    quint64 session() override {
        live();
        return session_;
    }
    // Runs before each reconnection (the database renews the shop's use there).
    void setBeforeReconnect(std::function<void()> f) { beforeReconnect_ = std::move(f); }
    // Raises the engine error of a failed result (and clears it); ServerLostError when
    // the connection broke.
    [[noreturn]] void raise(pg_result* result, const QString& context = {});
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
    pg_cancel* cancel_ = nullptr;  // what stops the running statement from another thread
    QMutex cancelMutex_;
    int statements_ = 0;
    QList<QByteArray> forgotten_;
    QHash<unsigned, QString> tableNames_;
    QHash<quint64, QString> columnNames_;
    bool inTransaction_ = false;
    bool lost_ = false;             // the connection broke; the next use connects again
    bool transactionLost_ = false;  // it broke inside a transaction not yet rolled back
    quint64 session_ = 1;
    std::function<void()> beforeReconnect_;

    void setUp();
    bool endedWhileIdle();
    [[noreturn]] void lose(const QString& detail);
};

}  // namespace kv
