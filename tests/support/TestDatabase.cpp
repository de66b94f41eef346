/*
 * Gives each test its own shop database. A temporary directory becomes KVSHOP_HOME. The shop is
 * either a file database made in that directory or, when KVSHOP_TEST_ENGINE is postgres, a new
 * database on the test server copied from a template, which the destructor drops. Other helpers
 * swap the message service for a recorder while a RecordMessages lives, make the database refuse
 * writes through a trigger while a RefuseWrites lives, and grant program rights.
 */
#include "TestDatabase.h"

#include "platform/Settings.h"

#include "data/Engine.h"
#include "data/PostgresEngine.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"
#include "platform/EngineConfig.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <stdexcept>

namespace kvtest {

// Every box is appended before it is answered, so texts() lists questions as well; a box that is
// not a question is always answered true.
bool MessageRecorder::show(kv::MessageKind kind, const QString& caption, const QString& text, QObject*) {
    messages.append({kind, caption, text});
    if (kind != kv::MessageKind::Question) return true;
    return answers.isEmpty() ? false : answers.takeFirst();
}

// Texts in the order the boxes were shown.
QStringList MessageRecorder::texts() const {
    QStringList t;
    for (const auto& m : messages) t << m.text;
    return t;
}

// The raw pointer is taken before the unique_ptr moves into the service, so recorder_ points at
// the object the service now owns; the service that was installed before is kept so it can be put
// back.
RecordMessages::RecordMessages() {
    auto r = std::make_unique<MessageRecorder>();
    recorder_ = r.get();
    previous_ = kv::InstallMessageService(std::move(r));
}

// Putting the earlier service back discards the recorder the call hands back, so recorder_ must
// not be used afterwards. Nested recorders must end in the reverse order of creation, because each
// one restores the service that was current when it began.
RecordMessages::~RecordMessages() { kv::InstallMessageService(std::move(previous_)); }

// Only the exact value "postgres" selects the server; anything else, including unset, means a file
// database.
bool OnServer() { return qEnvironmentVariable("KVSHOP_TEST_ENGINE") == QLatin1String("postgres"); }

namespace {

// KVSHOP_TEST_PGHOST is the host part (a socket folder) and the user is fixed; the function throws
// before any connection is tried when the variable is missing.
QString serverConnection(const QString& database) {
    const QString host = qEnvironmentVariable("KVSHOP_TEST_PGHOST");
    if (host.isEmpty()) throw std::runtime_error("KVSHOP_TEST_PGHOST is not set: the test server was not started");
    return QStringLiteral("host=%1 user=kvtest dbname=%2").arg(host, database);
}

// Runs one statement on the test server's maintenance database.
void onServer(const QString& sql) {
    // Connects to the maintenance database, because a database cannot be created from, or dropped
    // by, a session connected to itself.
    kv::PostgresEngine admin(serverConnection(QStringLiteral("postgres")));
    admin.exec(sql);
}

// A database name no other test of the run uses.
QString newDatabaseName() {
    // Process id, milliseconds modulo 10^8 and a per-process counter: the counter separates two
    // calls in the same millisecond, and the pid separates test processes. The result holds only
    // lowercase letters, digits and underscores, so it can be used unquoted.
    static int n = 0;
    return QStringLiteral("kvt_%1_%2_%3")
        .arg(QCoreApplication::applicationPid())
        .arg(QDateTime::currentMSecsSinceEpoch() % 100000000)
        .arg(++n);
}

}  // namespace

QString NewServerDatabase() {
    const QString name = newDatabaseName();
    // The template was made by the fixture that started the server: copying it is quick.
    onServer(QStringLiteral("CREATE DATABASE %1 TEMPLATE kvtemplate").arg(name));
    // The same server connection, with dbname set to the new database.
    return serverConnection(name);
}

// No template is given, so the server's default applies and none of the shop's tables exist.
QString NewEmptyServerDatabase() {
    const QString name = newDatabaseName();
    onServer(QStringLiteral("CREATE DATABASE %1").arg(name));
    return serverConnection(name);
}

void DropServerDatabase(const QString& connection) {
    // The name is read back from the connection string, from "dbname=" up to the next space, e.g.
    // "host=/s user=kvtest dbname=kvt_1_2_3" gives "kvt_1_2_3". WITH (FORCE) ends any sessions
    // still connected.
    const QString name = connection.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    try {
        onServer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    } catch (const std::exception&) {
        // the server goes with the run anyway
    }
}

// Throws instead of using QFAIL, so it can run in any function. KVSHOP_HOME is set before anything
// below reads or writes settings. A server shop registers the alias itself, while a file shop is
// created under the alias.
TestDatabase::TestDatabase() {
    if (!dir_.isValid()) throw std::runtime_error("no temporary directory");
    qputenv("KVSHOP_HOME", home().toUtf8());
    if (OnServer()) {
        server_ = NewServerDatabase();
        if (!kv::RegisterAlias(QString::fromUtf8(kv::kAliasName), server_)) throw std::runtime_error("cannot register the alias");
        // A till of a server shop has its number, as its first sale asks for one.
        kv::WriteSetting(QStringLiteral("KVPOSNO"), QStringLiteral("1"));
        QDir().mkpath(dataDir());
    } else {
        const QString error = kv::CreateDatabase(dataDir(), QString::fromUtf8(kv::kAliasName));
        if (!error.isEmpty()) throw std::runtime_error(error.toStdString());
    }
    db_ = std::make_unique<kv::Database>();
    db_->open(location());
}

// The connection is closed before the drop, so the forced drop does not cut this object's own
// session.
TestDatabase::~TestDatabase() {
    db_->close();
    if (!server_.isEmpty()) DropServerDatabase(server_);
}

QString TestDatabase::dataDir() const { return dir_.path() + QStringLiteral("/install/data"); }

QString TestDatabase::location() const { return server_.isEmpty() ? dataDir() : server_; }

// -1 when the query returns no row; a NULL value in the first column reads as 0.
int TestDatabase::count(const QString& sql) {
    kv::Statement st = db_->prepare(sql, false);
    return st.next() ? st.value(0).toInt() : -1;
}

// Each trigger gets a name from a per-process counter. The table is taken as the word after " ON
// ", e.g. "BEFORE UPDATE OF C ON T" gives "T"; remove() needs it for PostgreSQL.
RefuseWrites::RefuseWrites(const QString& when, const QString& condition) {
    static int n = 0;
    name_ = QStringLiteral("kvtest_refuse_%1").arg(++n);
    table_ = when.section(QStringLiteral(" ON "), 1).trimmed().section(QLatin1Char(' '), 0, 0);
    kv::Engine& e = kv::Database::main().engine();
    // PostgreSQL needs a trigger function that raises, and its WHEN needs parentheses; SQLite
    // raises inside the trigger body and takes WHEN without them.
    if (e.kind() == kv::EngineKind::Postgres) {
        e.exec(QStringLiteral("CREATE FUNCTION %1() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RAISE EXCEPTION 'refused'; END$$")
                   .arg(name_));
        e.exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW %3 EXECUTE FUNCTION %1()")
                   .arg(name_, when, condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(condition)));
    } else {
        e.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, 'refused'); END")
                   .arg(name_, when, condition.isEmpty() ? QString() : QStringLiteral("WHEN %1").arg(condition)));
    }
}

RefuseWrites::~RefuseWrites() { remove(); }

// Clearing name_ makes a second call, such as the destructor after an explicit remove, do nothing.
// When the main database is gone or closed there is nothing to drop, and no statement is sent.
void RefuseWrites::remove() {
    if (name_.isEmpty()) return;
    kv::Database* db = kv::Database::find(QString::fromUtf8(kv::kDatabaseName));
    if (db && db->isOpen()) {
        kv::Engine& e = db->engine();
        if (e.kind() == kv::EngineKind::Postgres) {
            e.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2; DROP FUNCTION IF EXISTS %1()").arg(name_, table_));
        } else {
            e.exec(QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(name_));
        }
    }
    name_.clear();
}

// The group id is looked up first, because the program is looked up within the group; an id of 0
// or less from either lookup returns false without writing. Only the money right varies; the six
// others are always the same literal.
bool GrantProgram(const QString& user, const QString& group, const QString& program, bool currency) {
    const int g = kv::ProgramGroupId(group);
    const int p = kv::ProgramId(group, g, program);
    if (g <= 0 || p <= 0) return false;
    return kv::ExecSql(QString::fromUtf8(kv::kDatabaseName),
                       QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,"
                                      "BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES(%1,%2,%3,'是','是','是','是','是',"
                                      "'是',%4)")
                           .arg(kv::Quoted(user))
                           .arg(g)
                           .arg(p)
                           .arg(currency ? QStringLiteral("'是'") : QStringLiteral("'否'")));
}

}  // namespace kvtest
