/*
 * Runs the shop's database on a PostgreSQL server through libpq, behind the same engine interface
 * as the embedded engine. PostgresEngine owns one connection, and its calls go through live(),
 * which notices a session the server ended, reconnects outside a transaction and counts sessions
 * so statements learn when their server-side names died. PostgresStatement binds values as text or
 * bytea, runs unnamed at first and prepares itself on the server from its second run, and hands
 * the names of destroyed statements to the engine, which deallocates them in one batch before a
 * later command. Server errors become EngineError entries, or ServerLostError when the connection
 * broke.
 */
#include "data/PostgresEngine.h"

#include "data/Database.h"
#include "data/DirectorySwap.h"
#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "data/ServerProblems.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

namespace kv {
namespace {

// Type OIDs of the built-in types a result may carry.
enum : Oid {
    kBool = 16,
    kBytea = 17,
    kInt8 = 20,
    kInt2 = 21,
    kInt4 = 23,
    kOid = 26,
    kFloat4 = 700,
    kFloat8 = 701,
    kNumeric = 1700,
};

// Host and database for messages. A socket directory as host reads, for example, host /tmp with
// database shop as "local socket /tmp/shop".
QString serverName(PGconn* conn) {
    const char* host = PQhost(conn);
    const char* db = PQdb(conn);
    QString h = QString::fromUtf8(host ? host : "");
    if (h.startsWith(QLatin1Char('/'))) h = QStringLiteral("local socket ") + h;
    return QStringLiteral("%1/%2").arg(h, QString::fromUtf8(db ? db : ""));
}

// A connection string without its password, for messages.
QString withoutPassword(const QString& connection) {
    // A URI has its password cleared through QUrl. The keyword form drops its password= word, so
    // "host=h password=x dbname=d" becomes "host=h dbname=d".
    if (connection.startsWith(QLatin1String("postgres"))) {
        QUrl url(connection);
        url.setPassword({});
        return url.toString();
    }
    QStringList parts = connection.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    parts.removeIf([](const QString& p) { return p.startsWith(QLatin1String("password=")); });
    return parts.join(QLatin1Char(' '));
}

// Maps the server's SQLSTATE to the handler's codes: unique and foreign-key violations; a check
// constraint whose name starts with W_ (any case), or an over-long string, as a value too large;
// and connection, missing-database and authentication states as a failed open.
EngineErrorEntry entryFor(const char* state, const char* constraint, const QString& message) {
    EngineErrorEntry e;
    e.message = message;
    const QByteArray s(state ? state : "");
    int code = 0;
    if (s == "23505") code = EngineCode::KeyViolation;
    else if (s == "23503") code = EngineCode::ForeignKey;
    else if ((s == "23514" && QByteArray(constraint ? constraint : "").toUpper().startsWith("W_")) || s == "22001")
        code = EngineCode::ValueTooLarge;
    else if (s.startsWith("08") || s == "57P01" || s == "3D000" || s == "28000" || s == "28P01")
        code = EngineCode::OpenFailed;
    // An engine code carries its category in the high byte and its sub-code in the low byte, and
    // the entry gets both halves.
    if (code) {
        e.errorCode = code;
        e.category = code >> 8;
        e.subCode = code & 0xff;
    } else {
        // Unknown to the handler: the general SQL category, the SQLSTATE as native error.
        e.category = 0x21;
        e.subCode = 1;
        e.errorCode = (e.category << 8) | e.subCode;
        // Base 36 reads letters as digits, so a state such as 57P01 still gives a number; an empty
        // state gives 0.
        e.nativeError = int(s.toUInt(nullptr, 36));
    }
    return e;
}

// The classes of a broken connection: connection exceptions, and the server ending the
// session (shut down, crashed, starting up again).
bool connectionBroke(const QByteArray& state) {
    return state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03";
}

// Parameters go to the server as text: booleans as 1 and 0, doubles with 17 significant digits so
// they read back unchanged (0.1 goes as 0.10000000000000001), dates as yyyy-MM-dd, everything else
// in QVariant's string form.
QByteArray textOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? "1" : "0";
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate).toUtf8();
    default: return value.toString().toUtf8();
    }
}

// One SQL text with positional parameters. The result of its last run is kept, and step() walks it
// row by row.
class PostgresStatement : public EngineStatement {
public:
    PostgresStatement(PostgresEngine& engine, QByteArray sql, int parameters)
        : engine_(engine), sql_(std::move(sql)), values_(parameters), binary_(parameters, false) {}
    // Both results are freed. A name prepared in the live session is passed to the engine, which
    // deallocates it before its next command.
    ~PostgresStatement() override {
        PQclear(result_);
        PQclear(description_);
        // A statement prepared on an earlier session is gone with it.
        if (!prepared_.isEmpty() && session_ == engine_.sessionNumber()) engine_.forget(prepared_);
    }

    void bind(int index, const QVariant& value) override {
        // Binding after a run drops that result, so the next step() runs the statement again with
        // the new values.
        if (result_) reset();
        // Indexes are 1-based, and an index outside the declared count is ignored.
        if (index < 1 || index > int(values_.size())) return;
        // A QByteArray goes in binary as bytea. An invalid or null QVariant becomes SQL NULL
        // (nullopt).
        binary_[index - 1] = value.typeId() == QMetaType::QByteArray;
        if (!value.isValid() || value.isNull()) values_[index - 1].reset();
        else values_[index - 1] = binary_[index - 1] ? value.toByteArray() : textOf(value);
    }

    bool step() override {
        // The first step after a bind or reset runs the statement, and a failing run throws from
        // raise().
        if (!result_) run();
        // row_ starts at -1, so the first step lands on row 0. Past the end, row_ stays at the row
        // count, so further steps return false without running again.
        if (++row_ < PQntuples(result_)) return true;
        row_ = PQntuples(result_);
        return false;
    }

    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
    }

    // Column facts come from the last result if there is one, otherwise from a description the
    // server makes once.
    int columnCount() const override {
        ensureDescribed();
        return PQnfields(described());
    }
    QString columnName(int i) const override {
        ensureDescribed();
        return QString::fromUtf8(PQfname(described(), i)).toUpper();
    }
    QString originTable(int i) const override {
        ensureDescribed();
        const Oid table = PQftable(described(), i);
        // A column not read straight from a table, such as an expression, has no table OID and
        // gives an empty name.
        return table == InvalidOid ? QString() : engine_.tableName(table);
    }
    QString originColumn(int i) const override {
        ensureDescribed();
        const Oid table = PQftable(described(), i);
        return table == InvalidOid ? QString() : engine_.columnName(table, PQftablecol(described(), i));
    }

    QVariant value(int i) const override {
        // Gives no value before the first step, after the last row, or for SQL NULL.
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || PQgetisnull(result_, row_, i)) return QVariant();
        const char* text = PQgetvalue(result_, row_, i);
        switch (PQftype(result_, i)) {
        case kInt2:
        case kInt4:
        case kInt8:
        // Integer types and OIDs become qlonglong, float and numeric become double, and booleans
        // become 1 or 0.
        case kOid: return QVariant(qlonglong(QByteArray(text).toLongLong()));
        case kFloat4:
        case kFloat8:
        case kNumeric: return QVariant(QByteArray(text).toDouble());
        case kBool: return QVariant(qlonglong(text[0] == 't' ? 1 : 0));
        case kBytea: {
            size_t n = 0;
            // bytea arrives in the text format's escaped form. It is unescaped into a copy, and
            // the libpq buffer is freed with PQfreemem.
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
            QByteArray bytes(reinterpret_cast<const char*>(raw), qsizetype(n));
            PQfreemem(raw);
            return bytes;
        }
        // Other types keep the server's text form, read with its stored length.
        default: return QVariant(QString::fromUtf8(text, PQgetlength(result_, row_, i)));
        }
    }

    int changes() const override { return changes_; }

private:
    void run() {
        PGconn* conn = engine_.live();
        // A reconnect moved the session number on and voided the server name. The run count starts
        // over, so the statement is prepared again on its second run.
        if (session_ != engine_.sessionNumber()) {
            // Connected again since: prepared anew on the next run.
            prepared_.clear();
            runs_ = 0;
            session_ = engine_.sessionNumber();
        }
        // Names from destroyed statements are deallocated before this statement runs.
        engine_.dropForgotten();
        const int n = int(values_.size());
        std::vector<const char*> values(n);
        std::vector<int> lengths(n), formats(n);
        // Type 0 lets the server infer a text parameter's type; only binary values are declared
        // bytea.
        std::vector<Oid> types(n, 0);
        for (int k = 0; k < n; ++k) {
            values[k] = values_[k] ? values_[k]->constData() : nullptr;
            lengths[k] = values_[k] ? int(values_[k]->size()) : 0;
            formats[k] = binary_[k] ? 1 : 0;
            if (binary_[k]) types[k] = kBytea;
        }
        // Run once as an unnamed statement; a statement run again is prepared on the server.
        ++runs_;
        // For a statement stepped after three binds: run 1 goes unnamed, run 2 prepares the named
        // statement with that run's parameter types, and runs 2 and 3 execute it by name.
        if (runs_ == 2 && prepared_.isEmpty()) {
            const QByteArray name = engine_.nextStatementName();
            PGresult* p = PQprepare(conn, name.constData(), sql_.constData(), n, types.data());
            // raise() frees the result and throws, so the name is not recorded when preparing
            // fails.
            if (PQresultStatus(p) != PGRES_COMMAND_OK) engine_.raise(p, QString::fromUtf8(sql_));
            PQclear(p);
            prepared_ = name;
        }
        PGresult* r = prepared_.isEmpty()
                          ? PQexecParams(conn, sql_.constData(), n, types.data(), values.data(), lengths.data(),
                                         formats.data(), 0)
                          : PQexecPrepared(conn, prepared_.constData(), n, values.data(), lengths.data(),
                                           formats.data(), 0);
        const ExecStatusType status = PQresultStatus(r);
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) engine_.raise(r, QString::fromUtf8(sql_));
        result_ = r;
        row_ = -1;
        // The rows touched, as the server reports them; 0 when it reports no count.
        changes_ = QByteArray(PQcmdTuples(r)).toInt();
    }

    // Column facts before the statement ran: the server describes it.
    void ensureDescribed() const {
        if (result_ || description_) return;
        const_cast<PostgresStatement*>(this)->describe();
    }
    const PGresult* described() const { return result_ ? result_ : description_; }
    void describe() {
        PGconn* conn = engine_.live();
        // Uses the unnamed server statement, which the next unnamed run replaces, and leaves the
        // parameter types to the server.
        PGresult* p = PQprepare(conn, "", sql_.constData(), int(values_.size()), nullptr);
        if (PQresultStatus(p) != PGRES_COMMAND_OK) engine_.raise(p, QString::fromUtf8(sql_));
        PQclear(p);
        description_ = PQdescribePrepared(conn, "");
        // The pointer is cleared before raise() frees the result, so the destructor does not free
        // it a second time.
        if (PQresultStatus(description_) != PGRES_COMMAND_OK) {
            PGresult* d = description_;
            description_ = nullptr;
            engine_.raise(d, QString::fromUtf8(sql_));
        }
    }

    PostgresEngine& engine_;
    QByteArray sql_;
    // One slot per parameter; nullopt is SQL NULL.
    std::vector<std::optional<QByteArray>> values_;
    std::vector<bool> binary_;
    PGresult* result_ = nullptr;
    PGresult* description_ = nullptr;
    // The server statement name, empty until the second run in a session.
    QByteArray prepared_;
    int row_ = -1;
    int runs_ = 0;
    // The engine session the name belongs to, compared on each run and in the destructor.
    quint64 session_ = engine_.sessionNumber();
    int changes_ = 0;
};

}  // namespace

QByteArray ServerConnectionText(const QString& connection) {
    // In seconds, but tcp_user_timeout in milliseconds. A local socket ignores them.
    static const char* const limits[][2] = {{"connect_timeout", "5"},
                                            {"tcp_user_timeout", "10000"},
                                            {"keepalives_idle", "10"},
                                            {"keepalives_interval", "5"},
                                            {"keepalives_count", "3"}};
    QString text = connection.trimmed();
    const bool uri = text.startsWith(QLatin1String("postgres"));
    for (const auto& [name, value] : limits) {
        if (text.contains(QLatin1String(name))) continue;
        if (uri) text += (text.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QLatin1String(name) + QLatin1Char('=') + QLatin1String(value);
        else text += QLatin1Char(' ') + QLatin1String(name) + QLatin1Char('=') + QLatin1String(value);
    }
    // A password file others may read is of no use to libpq, which would say so in English
    // on the terminal: it is passed by, and the refusal names it in the shop's words.
    if (!text.contains(QLatin1String("passfile"))) {
        // The path is escaped for its form: percent-encoded in a URI, and in the keyword form
        // placed in quotes with backslashes and single quotes escaped.
        const QString past = UnsafePasswordFileBypass();
        if (!past.isEmpty()) {
            if (uri) text += (text.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QStringLiteral("passfile=") +
                             QString::fromLatin1(QUrl::toPercentEncoding(past));
            else text += QStringLiteral(" passfile='") + QString(past).replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'")) + QLatin1Char('\'');
        }
    }
    return text.toUtf8();
}

// Until the connection succeeds, location_ names the server without its password for messages.
PostgresEngine::PostgresEngine(const QString& connection)
    : connection_(connection), location_(withoutPassword(connection)) {
    conn_ = PQconnectdb(ServerConnectionText(connection).constData());
    if (PQstatus(conn_) != CONNECTION_OK) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        PQfinish(conn_);
        conn_ = nullptr;
        // The connection is finished before throwing, so a failed construction leaves nothing
        // open.
        throw ServerUnreachableError(connection, reason);
    }
    // Replaced by host/database as libpq resolved them.
    location_ = serverName(conn_);
    // The server's notices (a long name shortened) are no messages for the shop.
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
    // setUp runs through exec() and live(); lost_ is false here, so it uses this connection.
    setUp();
}

void PostgresEngine::setUp() {
    // Results as the embedded engine gives them: text in UTF-8, numbers in full.
    exec(QStringLiteral("SET client_encoding = 'UTF8'; SET extra_float_digits = 3; SET standard_conforming_strings = on"));
    // The cancel object belongs to one session, so it is made anew after each setUp. It is
    // replaced under the mutex that interrupt() also takes.
    QMutexLocker lock(&cancelMutex_);
    if (cancel_) PQfreeCancel(cancel_);
    cancel_ = PQgetCancel(conn_);
}

void PostgresEngine::interrupt() {
    QMutexLocker lock(&cancelMutex_);
    char why[256];
    // Asks the server to cancel the running command; the reason text of a failed request is
    // ignored.
    if (cancel_) PQcancel(cancel_, why, int(sizeof why));
}

// A session the server ended while we were idle (it restarted, or an administrator ended
// it) has its farewell and the end of the stream waiting on the socket; nothing of ours
// was sent on it.
bool PostgresEngine::endedWhileIdle() {
    // Polls with a zero timeout, and nothing waiting means the session is taken as alive. It reads
    // up to twice: one read may take the server's error message, the next the end of the stream,
    // which makes PQconsumeInput fail.
    for (int i = 0; i < 2; ++i) {
        pollfd p{PQsocket(conn_), POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        if (!PQconsumeInput(conn_)) return true;
    }
    // After two reads, the session counts as ended only if libpq marked the connection bad.
    return PQstatus(conn_) == CONNECTION_BAD;
}

PGconn* PostgresEngine::live() {
    // A transaction that broke earlier keeps every call failing until rollback() clears the flag.
    if (transactionLost_)
        throw ServerLostError(QStringLiteral("the connection broke inside a transaction; its work was not saved"));
    if (!lost_ && endedWhileIdle()) {
        const QString reason = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
        // Inside a transaction its work is gone; outside one nothing is lost: connect again.
        if (inTransaction_) lose(reason);
        lost_ = true;
    }
    if (!lost_) return conn_;
    // The shop is held again before anything is read: a restore may have taken it meanwhile.
    if (beforeReconnect_) beforeReconnect_();
    // PQreset connects again with the same parameters on the same PGconn.
    PQreset(conn_);
    if (PQstatus(conn_) != CONNECTION_OK)
        throw ServerLostError(location_ + QStringLiteral(": ") + QString::fromUtf8(PQerrorMessage(conn_)).trimmed());
    lost_ = false;
    // Statements compare this number to learn that their prepared names are gone.
    ++session_;
    // Prepared statements of the old session went with it.
    forgotten_.clear();
    setUp();
    return conn_;
}

// Marks the connection for reconnecting on the next live(). A transaction under way is marked lost
// rather than open, so live() refuses until rollback().
void PostgresEngine::lose(const QString& detail) {
    lost_ = true;
    if (inTransaction_) {
        transactionLost_ = true;
        inTransaction_ = false;
    }
    throw ServerLostError(detail);
}

PostgresEngine::~PostgresEngine() {
    if (cancel_) PQfreeCancel(cancel_);
    if (conn_) PQfinish(conn_);
}

// Takes the message, SQLSTATE and constraint name from the result. With no result or no message,
// it falls back to the connection's error text.
void PostgresEngine::raise(PGresult* result, const QString& context) {
    QString message;
    const char* state = nullptr;
    QByteArray constraint;
    if (result) {
        message = QString::fromUtf8(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
        constraint = PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME);
    }
    if (message.isEmpty()) message = QString::fromUtf8(PQerrorMessage(conn_)).trimmed();
    // A bad connection with no SQLSTATE reads as 08006, so it counts as broken.
    const QByteArray stateCopy(state ? state : (PQstatus(conn_) == CONNECTION_BAD ? "08006" : ""));
    // The result is freed here; callers do not clear it after raise().
    PQclear(result);
    if (!context.isEmpty()) message += QStringLiteral(" [") + context + QLatin1Char(']');
    // A broken connection throws ServerLostError through lose(); any other failure throws an
    // EngineError with one entry.
    if (connectionBroke(stateCopy) || PQstatus(conn_) == CONNECTION_BAD) lose(message);
    const EngineErrorEntry e = entryFor(stateCopy.constData(), constraint.constData(), message);
    throw EngineError(message, {e});
}

// Serves the engine's own catalog queries: parameters go as text with server-inferred types. The
// caller owns the result and must PQclear it.
PGresult* PostgresEngine::run(const QString& sql, const QStringList& parameters) {
    live();
    dropForgotten();
    std::vector<QByteArray> bytes;
    std::vector<const char*> values;
    for (const QString& p : parameters) bytes.push_back(p.toUtf8());
    for (const QByteArray& b : bytes) values.push_back(b.constData());
    PGresult* r = PQexecParams(conn_, sql.toUtf8().constData(), int(values.size()), nullptr, values.data(), nullptr,
                               nullptr, 0);
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) raise(r, sql);
    return r;
}

void PostgresEngine::dropForgotten() {
    // Skipped while the connection is lost, since the names died with it and a reconnect clears
    // the list. Also skipped in a failed transaction, where the server rejects commands until
    // rollback; the names then wait for a later call.
    if (forgotten_.isEmpty() || lost_ || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
    QByteArray sql;
    for (const QByteArray& name : forgotten_) sql += "DEALLOCATE " + name + ";";
    forgotten_.clear();
    // All names go in one command. The list is emptied beforehand, and the command's result is
    // discarded.
    PQclear(PQexec(conn_, sql.constData()));
}

std::unique_ptr<EngineStatement> PostgresEngine::prepare(const QString& sql, int parameters) {
    // The statement does nothing on the server until it is stepped or asked about its columns.
    return std::make_unique<PostgresStatement>(*this, sql.toUtf8(), parameters);
}

void PostgresEngine::exec(const QString& sql) {
    live();
    dropForgotten();
    // PQexec accepts several statements separated by semicolons, as setUp and setSchemaVersion
    // send.
    PGresult* r = PQexec(conn_, sql.toUtf8().constData());
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) raise(r, sql);
    PQclear(r);
}

// The flag is set only after BEGIN succeeded; this engine does not use the argument.
void PostgresEngine::begin(bool) {
    exec(QStringLiteral("BEGIN"));
    inTransaction_ = true;
}

// Transaction-level advisory locks in a key space of their own (the shop's use lock is
// a session lock with two other keys).
void PostgresEngine::serialize(const QString& key) {
    QString text = QStringLiteral("kvshop:") + key;
    // Single quotes are doubled for the SQL literal, so key a'b locks hashtext('kvshop:a''b'). The
    // server releases the lock at commit or rollback.
    exec(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('%1'))").arg(text.replace(QLatin1Char('\''), QStringLiteral("''"))));
}

void PostgresEngine::commit() {
    // A break while the COMMIT is under way leaves it unknown whether it was done.
    exec(QStringLiteral("COMMIT"));
    // Cleared only after COMMIT returned. If the connection breaks during it, raise() still finds
    // the flag set, and lose() marks the transaction lost.
    inTransaction_ = false;
    if (FaultArmed("server-lost-after-commit")) {
        // For tests: done on the server, but the answer never reaches us.
        ::shutdown(PQsocket(conn_), SHUT_RDWR);
        lose(QStringLiteral("server closed the connection unexpectedly (after COMMIT)"));
    }
}

void PostgresEngine::rollback() {
    // The flags are cleared first, so live() works again after this call.
    inTransaction_ = false;
    transactionLost_ = false;
    // A broken connection rolled the transaction back on the server already.
    if (lost_) return;
    // The ROLLBACK's result is ignored. A connection found bad is marked lost, so the next live()
    // reconnects.
    PQclear(PQexec(conn_, "ROLLBACK"));
    if (PQstatus(conn_) == CONNECTION_BAD) lost_ = true;
}

QStringList PostgresEngine::tables() {
    // Upper-cased names from the current schema only, sorted.
    PGresult* r = run(QStringLiteral("SELECT upper(tablename) FROM pg_tables WHERE schemaname = current_schema() ORDER BY 1"));
    QStringList names;
    for (int i = 0; i < PQntuples(r); ++i) names << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return names;
}

QStringList PostgresEngine::columns(const QString& table) {
    // lower($1) matches names the server stores folded to lower case, so ORDERS and orders both
    // find table orders.
    PGresult* r = run(QStringLiteral("SELECT upper(column_name) FROM information_schema.columns WHERE table_schema = "
                                     "current_schema() AND table_name = lower($1) ORDER BY ordinal_position"),
                      {table});
    QStringList names;
    for (int i = 0; i < PQntuples(r); ++i) names << QString::fromUtf8(PQgetvalue(r, i, 0));
    PQclear(r);
    return names;
}

QString PostgresEngine::tableName(unsigned oid) {
    // Cached per OID for the engine's life, including an empty name for an OID that has no table.
    auto it = tableNames_.constFind(oid);
    if (it != tableNames_.constEnd()) return *it;
    PGresult* r = run(QStringLiteral("SELECT upper(relname) FROM pg_class WHERE oid = $1"), {QString::number(oid)});
    const QString name = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    tableNames_.insert(oid, name);
    return name;
}

QString PostgresEngine::columnName(unsigned oid, int number) {
    // The table OID goes in the upper bits and the column number in the low 16, so OID 16384 with
    // column 3 gives 16384 × 65536 + 3 = 1073741827.
    const quint64 key = (quint64(oid) << 16) | quint64(number & 0xffff);
    auto it = columnNames_.constFind(key);
    if (it != columnNames_.constEnd()) return *it;
    PGresult* r = run(QStringLiteral("SELECT upper(attname) FROM pg_attribute WHERE attrelid = $1 AND attnum = $2"),
                      {QString::number(oid), QString::number(number)});
    const QString name = PQntuples(r) ? QString::fromUtf8(PQgetvalue(r, 0, 0)) : QString();
    PQclear(r);
    columnNames_.insert(key, name);
    return name;
}

int PostgresEngine::schemaVersion() {
    // to_regclass gives NULL rather than an error for a missing table, so a new database reads as
    // version 0.
    PGresult* r = run(QStringLiteral("SELECT to_regclass('kvshop_schema') IS NOT NULL"));
    const bool has = PQntuples(r) && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    if (!has) return 0;
    r = run(QStringLiteral("SELECT version FROM kvshop_schema"));
    // An empty version table also reads as 0.
    const int v = PQntuples(r) ? QByteArray(PQgetvalue(r, 0, 0)).toInt() : 0;
    PQclear(r);
    return v;
}

void PostgresEngine::setSchemaVersion(int version) {
    // Leaves a single row holding the version.
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS kvshop_schema (version INTEGER NOT NULL); DELETE FROM kvshop_schema; "
                        "INSERT INTO kvshop_schema VALUES (%1)")
             .arg(version));
}

// Installs server-side functions and operators so that SQL written for the embedded engine gives
// the same results; each object is replaced or dropped first, so this can run again. gbk_len
// counts an ASCII-only text by its bytes and any other text by its GBK bytes, so 'a中' gives 3. If
// the whole text fails to convert, each character is converted alone, and one that GBK lacks
// counts 1.
void PostgresEngine::prepareServer() {
    // The width checks count GBK bytes as the embedded engine does; a character GBK lacks
    // counts one byte (it is stored and printed as "?").
    exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION gbk_len(t text) RETURNS integer LANGUAGE plpgsql IMMUTABLE STRICT AS $$\n"
        "DECLARE n integer := 0; c text;\n"
        "BEGIN\n"
        "  IF t !~ '[^\\x01-\\x7f]' THEN RETURN octet_length(t); END IF;\n"
        "  RETURN octet_length(convert_to(t, 'GBK'));\n"
        "EXCEPTION WHEN others THEN\n"
        "  FOREACH c IN ARRAY regexp_split_to_array(t, '') LOOP\n"
        "    BEGIN n := n + octet_length(convert_to(c, 'GBK'));\n"
        "    EXCEPTION WHEN others THEN n := n + 1; END;\n"
        "  END LOOP;\n"
        "  RETURN n;\n"
        "END $$"));
    // A number joined to text reads as the embedded engine writes it ("5.0", not "5"):
    // reports and stored notes built with || read the same on both engines.
    exec(QStringLiteral(
        "CREATE OR REPLACE FUNCTION kv_real_text(x double precision) RETURNS text LANGUAGE sql IMMUTABLE STRICT AS $$\n"
        "  SELECT CASE WHEN x = trunc(x) AND abs(x) < 1e15 THEN trunc(x)::bigint::text || '.0' ELSE x::text END $$"));
    // kv_real_text writes whole doubles below 1e15 with a trailing .0, so 5 gives 5.0 and 2.5
    // stays 2.5. kv_text_real applies it to the right operand of text || double.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_text_real(a text, b double precision) RETURNS text "
                        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT a || kv_real_text(b) $$"));
    // An overload of the same name, for double || text.
    exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_real_text(a double precision, b text) RETURNS text "
                        "LANGUAGE sql IMMUTABLE STRICT AS $$ SELECT kv_real_text(a) || b $$"));
    // Operators have no OR REPLACE, so each is dropped before being created again.
    exec(QStringLiteral("DROP OPERATOR IF EXISTS || (text, double precision)"));
    exec(QStringLiteral("DROP OPERATOR IF EXISTS || (double precision, text)"));
    exec(QStringLiteral("CREATE OPERATOR || (LEFTARG = text, RIGHTARG = double precision, FUNCTION = kv_text_real)"));
    exec(QStringLiteral("CREATE OPERATOR || (LEFTARG = double precision, RIGHTARG = text, FUNCTION = kv_real_text)"));
    // Whole numbers keep their own form: without these the server would widen them to
    // double precision to reach the operators above.
    for (const char* type : {"bigint", "integer", "numeric"}) {
        // With these, 'No.' || 5 gives No.5 for integer 5, while 'No.' || 5::float8 gives No.5.0.
        const QString t = QString::fromLatin1(type);
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_text_cat(a text, b %1) RETURNS text LANGUAGE sql "
                            "IMMUTABLE STRICT AS $$ SELECT a || b::text $$").arg(t));
        exec(QStringLiteral("CREATE OR REPLACE FUNCTION kv_text_cat(a %1, b text) RETURNS text LANGUAGE sql "
                            "IMMUTABLE STRICT AS $$ SELECT a::text || b $$").arg(t));
        exec(QStringLiteral("DROP OPERATOR IF EXISTS || (text, %1)").arg(t));
        exec(QStringLiteral("DROP OPERATOR IF EXISTS || (%1, text)").arg(t));
        exec(QStringLiteral("CREATE OPERATOR || (LEFTARG = text, RIGHTARG = %1, FUNCTION = kv_text_cat)").arg(t));
        exec(QStringLiteral("CREATE OPERATOR || (LEFTARG = %1, RIGHTARG = text, FUNCTION = kv_text_cat)").arg(t));
    }
    // Enables the pg_trgm extension in this database if it is not there yet.
    exec(QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"));
}

// Writes the server's data into a new embedded database file at sqliteFile, replacing any file
// already there.
void PostgresEngine::snapshot(const QString& sqliteFile) {
    // One state of the whole shop, whatever the tills write meanwhile.
    exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    try {
        // The work directory sits beside the target, so the finished file is renamed into place
        // within one directory. QTemporaryDir removes the directory on leaving scope, whether or
        // not the copy succeeded.
        QTemporaryDir work(QFileInfo(sqliteFile).absolutePath() + QStringLiteral("/.kvshop-snapshot-XXXXXX"));
        if (!work.isValid()) throw EngineError::known(EngineCode::OpenFailed, work.errorString());
        {
            Database file(QStringLiteral("KVSnapshot"));
            file.open(work.path(), Database::OpenMode::Create);
            // The file gets the full empty schema and the server's schema version before any rows
            // are copied.
            CreateEmptySchema(file);
            SetStoredSchemaVersion(file, schemaVersion());
            Transaction tx(file);
            const QStringList here = tables();
            // Copies only tables that the program knows and the server has. Columns are those the
            // server has, named in the INSERT and bound by position from 1.
            for (const TableDef& t : AllTables()) {
                const QString name = QString::fromLatin1(t.name);
                if (!here.contains(name)) continue;
                const QStringList cols = columns(name);
                QStringList marks;
                for (const QString& c : cols) marks << QLatin1Char(':') + c;
                // Server values pass through value(), so integers, doubles, text and bytes keep
                // their kind in the file.
                auto read = prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), name), 0);
                Statement write = file.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                                   .arg(name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
                while (read->step()) {
                    for (int i = 0; i < cols.size(); ++i) write.bind(i + 1, read->value(i));
                    write.execute();
                }
            }
            tx.commit();
            // The inner block ends the Database before its file is moved.
            file.close();
        }
        // The old file is removed first, because QFile::rename does not replace an existing file.
        QFile::remove(sqliteFile);
        if (!QFile::rename(work.filePath(QString::fromUtf8(kDatabaseFile)), sqliteFile))
            throw EngineError::known(EngineCode::OpenFailed, QStringLiteral("Cannot write: ") + sqliteFile);
        MakePrivateFile(sqliteFile);
    } catch (...) {
        // Any failure ends the read-only transaction, and the error is thrown on.
        rollback();
        throw;
    }
    // Ends the read-only transaction once the file is in place.
    exec(QStringLiteral("COMMIT"));
}

QStringList PostgresEngine::integrityCheck(const QString& table) {
    // The server keeps its own files sound; what can be checked from here is that every
    // table can be read to its end.
    QStringList problems;
    // An empty table name checks every table on the server. Names are upper-cased, and tables
    // FindTable does not know are skipped.
    const QStringList names = table.isEmpty() ? tables() : QStringList{table.toUpper()};
    for (const QString& name : names) {
        if (!FindTable(name)) continue;
        try {
            PQclear(run(QStringLiteral("SELECT count(*) FROM %1").arg(name)));
        } catch (const EngineError& e) {
            // A table that fails to read is reported, and the check goes on with the next one.
            problems << name + QStringLiteral(": ") + e.message();
        }
    }
    return problems;
}

// Passes the full connection text, password included, not location_.
std::unique_ptr<ShopUse> PostgresEngine::useShop(ShopUseMode mode) { return UseShopServer(connection_, mode); }

void PostgresEngine::pack() {
    // Outside a transaction only, as VACUUM must run.
    exec(QStringLiteral("VACUUM ANALYZE"));
}

}  // namespace kv
