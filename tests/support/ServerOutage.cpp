/*
 * Takes one test database out of service and puts it back through a second connection to the
 * server's postgres database. The constructor splits the database name out of the shop's
 * connection string. begin() refuses new connections and ends every other session on that
 * database, end() allows connections again, and the destructor calls end() and swallows any
 * exception. shopLocks() counts the granted advisory locks in the database.
 */
#include "ServerOutage.h"

#include "data/PostgresEngine.h"

namespace kvtest {

ServerOutage::ServerOutage(QString connection) {
    // "host=h dbname=shop1 user=u" gives database_ "shop1" and admin_ "host=h dbname=postgres
    // user=u".
    database_ = connection.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    admin_ = QString(connection).replace(QStringLiteral("dbname=") + database_, QStringLiteral("dbname=postgres"));
}

ServerOutage::~ServerOutage() {
    try {
        end();
    } catch (const std::exception&) {
        // the database goes with the test
    }
}

void ServerOutage::begin() {
    kv::PostgresEngine admin(admin_);
    // Connections are refused before the sessions end, so none can come back in between.
    admin.exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS false").arg(database_));
    // Waits until each session is gone, as after a server's shut-down.
    auto st = admin.prepare(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity WHERE datname = $1 "
                                           "AND pid <> pg_backend_pid()"),
                            1);
    st->bind(1, database_);
    while (st->step()) {
    }
    // down_ is set only after both steps succeed, so if begin() throws, end() does nothing.
    down_ = true;
}

void ServerOutage::end() {
    if (!down_) return;
    kv::PostgresEngine admin(admin_);
    admin.exec(QStringLiteral("ALTER DATABASE %1 WITH ALLOW_CONNECTIONS true").arg(database_));
    down_ = false;
}

int ServerOutage::shopLocks() {
    kv::PostgresEngine admin(admin_);
    auto st = admin.prepare(QStringLiteral("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND granted AND "
                                           "database = (SELECT oid FROM pg_database WHERE datname = $1)"),
                            1);
    st->bind(1, database_);
    // -1 when the query gives no row.
    return st->step() ? st->value(0).toInt() : -1;
}

}  // namespace kvtest
