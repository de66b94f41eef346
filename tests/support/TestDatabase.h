#pragma once
// A fresh database in a temporary directory, its own KVSHOP_HOME, opened as the main
// database; and a message recorder that keeps every box and answers from a script.

#include "data/Database.h"
#include "data/MessageService.h"

#include <QList>
#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace kvtest {

struct RecordedMessage {
    kv::MessageKind kind;
    QString caption;
    QString text;
};

class MessageRecorder : public kv::MessageService {
public:
    bool show(kv::MessageKind kind, const QString& caption, const QString& text, QObject* owner) override;
    QList<RecordedMessage> messages;
    QList<bool> answers;  // taken in order by questions; No when empty
    QStringList texts() const;
    void clear() { messages.clear(); }
};

// Installs a recorder for the lifetime of the object.
class RecordMessages {
public:
    RecordMessages();
    ~RecordMessages();
    MessageRecorder& operator*() { return *recorder_; }
    MessageRecorder* operator->() { return recorder_; }

private:
    MessageRecorder* recorder_;
    std::unique_ptr<kv::MessageService> previous_;
};

// The engine the tests run on: KVSHOP_TEST_ENGINE=postgres runs them on the private
// server that ctest started (its socket folder in KVSHOP_TEST_PGHOST), else on a file.
bool OnServer();
// A new empty shop database on the test server, made from the shop template; its
// connection string. Throws when the server cannot be reached.
QString NewServerDatabase();
// A new database on the test server without any table, as a server's administrator
// makes one for a shop; its connection string.
QString NewEmptyServerDatabase();
// Drops a database made by NewServerDatabase or NewEmptyServerDatabase.
void DropServerDatabase(const QString& connection);

// A test of what only a database file has (its log, its folder): skipped, saying so, on the server.
#define KVTEST_FILE_ONLY(why)                                                  \
    do {                                                                       \
        if (kvtest::OnServer()) QSKIP("only the database file has this: " why); \
    } while (0)

// A test of what only a database server has (a connection that can break): skipped,
// saying so, on a file.
#define KVTEST_SERVER_ONLY(why)                                                 \
    do {                                                                        \
        if (!kvtest::OnServer()) QSKIP("only a database server has this: " why); \
    } while (0)

class TestDatabase {
public:
    TestDatabase();  // creates and opens; QFAIL-free: throws on failure
    ~TestDatabase();
    kv::Database& db() { return *db_; }
    // What the alias names: the data directory of a file shop, the connection string of
    // a server shop.
    QString location() const;
    // A folder of the shop's own on this machine: the data directory of a file shop, an
    // empty folder beside the test's home for a server shop (files a test writes).
    QString dataDir() const;
    QString home() const { return dir_.path() + QStringLiteral("/home"); }
    int count(const QString& sql);  // first column of the first row as an integer

private:
    QTemporaryDir dir_;
    QString server_;
    std::unique_ptr<kv::Database> db_;
};

// A write the database refuses while the object lives (a trigger standing in for a full
// disk or a failing server), on either engine. `when` is "BEFORE DELETE ON T", "BEFORE
// UPDATE OF C ON T", ...; `condition` an optional row condition with OLD. / NEW.
class RefuseWrites {
public:
    explicit RefuseWrites(const QString& when, const QString& condition = {});
    ~RefuseWrites();
    void remove();  // the fault is gone

private:
    QString name_, table_;
};

// Every right of one program for a user, the money right as given; false when the group
// or program is unknown or the row cannot be written.
bool GrantProgram(const QString& user, const QString& group, const QString& program, bool currency = true);

}  // namespace kvtest
