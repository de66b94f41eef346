// The use of a shop on a database server: an advisory lock of the database, held by one
// session per process (shared: pg_advisory_lock_shared; exclusive: pg_advisory_lock on
// top), so that all connections of one process hold the shop once, as in a data
// directory. The server ends a session whose process died, and its locks with it. Who
// holds the shop is read from the server's session list: the lock session's
// application_name carries program, till, open till, PID and host in ASCII (the only
// characters the server keeps there).

#include "data/PostgresEngine.h"

#include "data/Errors.h"
#include "data/ServerProblems.h"

#include <QDateTime>
#include <QSysInfo>
#include <libpq-fe.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace kv {

// Holds a shop on a PostgreSQL server through advisory locks on one libpq session per connection
// string, shared by all ShopUse objects of the process. UseShopServer finds or creates a
// ServerHold, takes the shared lock when it creates one, and hands out ServerShopUse objects that
// count themselves in the hold's shared and exclusive counters. The first use to go exclusive
// takes the exclusive lock and the last to leave that mode gives it back. A process-wide recursive
// mutex guards the hold list and the counters. The session's application_name is set before
// locking, so holders() can describe each locking session from pg_stat_activity.
QList<ShopUse*>& LiveShopUses();

namespace {

// The lock's two keys: "kvsh" and "op".
constexpr int kKey1 = 0x6b767368, kKey2 = 0x6f70;

// Maps who to ASCII for application_name: one fixed name becomes the word program, spaces become
// underscores, and ';' or any non-ASCII character becomes '?', because ';' separates the fields.
// Example: "Ann Lee" gives "Ann_Lee".
QString encodeWho(const QString& who) {
    if (who == QStringLiteral("收银程序")) return QStringLiteral("program");
    QString out;
    for (const QChar c : who) out += c == QLatin1Char(' ') ? QLatin1Char('_') : c.unicode() < 0x80 && c != QLatin1Char(';') ? c : QLatin1Char('?');
    return out;
}

// Undoes encodeWho for the program word and for underscores only; characters that became '?' stay
// '?', and every underscore becomes a space.
QString decodeWho(const QString& text) {
    if (text == QLatin1String("program")) return QStringLiteral("收银程序");
    return QString(text).replace(QLatin1Char('_'), QLatin1Char(' '));
}

// Keeps printable ASCII other than space and ';', then cuts to max characters. Example: ascii("T
// 01;x", 4) drops the space and ';' and gives "T01x".
QString ascii(const QString& s, int max) {
    QString out;
    for (const QChar c : s)
        if (c.unicode() > 0x20 && c.unicode() < 0x7f && c != QLatin1Char(';')) out += c;
    return out.left(max);
}

// The parts are limited to 24, 4 and 12 characters and the whole is cut to 63 bytes, the most of
// an application name the server keeps.
QByteArray applicationName() {
    const ShopIdentity& id = ThisProcess();
    return QStringLiteral("kvshop;w=%1;t=%2;o=%3;p=%4;h=%5")
        .arg(ascii(encodeWho(id.who), 24), ascii(id.till, 4), id.tillOpen ? QStringLiteral("1") : QStringLiteral("0"))
        .arg(::getpid())
        .arg(ascii(QSysInfo::machineHostName(), 12))
        .toUtf8()
        .left(63);
}

// Reads key=value parts separated by ';'; a part without '=' (the leading kvshop tag) and unknown
// keys are skipped, a missing key leaves the ShopHolder default, and a non-numeric p gives pid 0.
ShopHolder parseApplicationName(const QString& text) {
    ShopHolder h;
    for (const QString& part : text.split(QLatin1Char(';'))) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        const QString key = part.left(eq), value = part.mid(eq + 1);
        if (key == QLatin1String("w")) h.who = decodeWho(value);
        else if (key == QLatin1String("t")) h.till = value;
        else if (key == QLatin1String("o")) h.tillOpen = value == QLatin1String("1");
        else if (key == QLatin1String("p")) h.pid = value.toLongLong();
        else if (key == QLatin1String("h")) h.host = value;
    }
    return h;
}

// True only for exactly one row whose first value starts with 't', the text form of boolean true;
// a failed statement, no row and false all give false, so a lock attempt that errors reads as
// busy.
bool query(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1 && PQgetvalue(r, 0, 0)[0] == 't';
    PQclear(r);
    return ok;
}

// The locks live as long as conn: PQfinish in the destructor ends the session and the server drops
// its advisory locks, so the last ServerShopUse releasing the shared_ptr releases the shop.
struct ServerHold {
    QString connection;
    PGconn* conn = nullptr;
    int shared = 0, exclusive = 0;
    bool locked = false;  // the session holds the locks that shared and exclusive count

    ~ServerHold() {
        if (conn) PQfinish(conn);
    }
    // Escaped with PQescapeLiteral because the name carries user and host text; any failure is
    // ignored and leaves the previous name.
    void publish() const {
        if (!conn) return;
        const QByteArray name = applicationName();
        char* escaped = PQescapeLiteral(conn, name.constData(), size_t(name.size()));
        if (!escaped) return;
        PQclear(PQexec(conn, QByteArray("SET application_name = ").append(escaped).constData()));
        PQfreemem(escaped);
    }
    // One row per session granted this shop's lock in this database, oldest session first;
    // exclusive is true when any of its granted locks is ExclusiveLock, self marks this process's
    // lock session, and since is parsed from the first 19 characters of backend_start. A failed
    // query gives an empty list.
    QList<ShopHolder> holders() const {
        QList<ShopHolder> list;
        PGresult* r = PQexec(conn, QStringLiteral(
                                       "SELECT a.application_name, a.backend_start, bool_or(l.mode = 'ExclusiveLock'), "
                                       "a.pid = pg_backend_pid(), COALESCE(host(a.client_addr), '') FROM pg_locks l JOIN "
                                       "pg_stat_activity a ON a.pid = l.pid WHERE l.locktype = 'advisory' AND l.granted AND "
                                       "l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) AND "
                                       "l.classid = %1 AND l.objid = %2 GROUP BY a.pid, a.application_name, a.backend_start, "
                                       "a.client_addr ORDER BY a.backend_start")
                                       .arg(kKey1)
                                       .arg(kKey2)
                                       .toUtf8()
                                       .constData());
        if (PQresultStatus(r) == PGRES_TUPLES_OK)
            for (int i = 0; i < PQntuples(r); ++i) {
                ShopHolder h = parseApplicationName(QString::fromUtf8(PQgetvalue(r, i, 0)));
                h.since = QDateTime::fromString(QString::fromUtf8(PQgetvalue(r, i, 1)).left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
                h.exclusive = PQgetvalue(r, i, 2)[0] == 't';
                h.self = PQgetvalue(r, i, 3)[0] == 't';
                const QString address = QString::fromUtf8(PQgetvalue(r, i, 4));
                // A name without an h part shows the client address instead.
                if (h.host.isEmpty()) h.host = address;
                list << h;
            }
        PQclear(r);
        return list;
    }
    QList<ShopHolder> others() const {
        QList<ShopHolder> list;
        for (const ShopHolder& h : holders())
            if (!h.self) list << h;
        return list;
    }
    bool alive() const {
        PGresult* r = PQexec(conn, "SELECT 1");
        const bool ok = PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        return ok;
    }
    // The session broke with the server, and its locks with it: a new session takes the
    // shop again as this process held it, unless another took it exclusively meanwhile.
    void renew() {
        // An intact session still holding the locks needs nothing; otherwise the locks count as
        // gone before reconnecting.
        if (locked && alive()) return;
        locked = false;
        // PQreset opens a new session with the same parameters; it starts without our
        // application_name, so publish runs again before locking.
        PQreset(conn);
        if (PQstatus(conn) != CONNECTION_OK) throw ServerLostError(QString::fromUtf8(PQerrorMessage(conn)).trimmed());
        publish();
        // A refused shared lock means another session holds the shop exclusively.
        if (!query(conn, QStringLiteral("SELECT pg_try_advisory_lock_shared(%1, %2)").arg(kKey1).arg(kKey2).toUtf8().constData())) {
            const QList<ShopHolder> all = holders();
            throw ShopBusyError(ExclusiveHolderText(all), others());
        }
        if (exclusive > 0 &&
            !query(conn, QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(kKey1).arg(kKey2).toUtf8().constData())) {
            // The shared lock just taken is given back so the process does not hold the shop
            // halfway; locked stays false, so the next renew tries again.
            PQclear(PQexec(conn, QStringLiteral("SELECT pg_advisory_unlock_shared(%1, %2)").arg(kKey1).arg(kKey2).toUtf8().constData()));
            const QList<ShopHolder> o = others();
            throw ShopBusyError(InUseText(o), o);
        }
        locked = true;
    }
};

// Recursive because a ServerShopUse destroyed while UseShopServer holds the mutex (when
// makeExclusiveLocked throws and the unique_ptr unwinds) locks it again in its destructor.
std::recursive_mutex& holdMutex() {
    static std::recursive_mutex m;
    return m;
}

// Weak pointers, so a hold dies with its last use; expired entries are pruned in UseShopServer.
QList<std::weak_ptr<ServerHold>>& serverHolds() {
    static QList<std::weak_ptr<ServerHold>> list;
    return list;
}

class ServerShopUse : public ShopUse {
public:
    // Starts shared; the caller has already counted it in hold->shared.
    ServerShopUse(std::shared_ptr<ServerHold> hold, ShopUseMode mode) : hold_(std::move(hold)), mode_(mode) {
        LiveShopUses().append(this);
    }
    ~ServerShopUse() override {
        LiveShopUses().removeOne(this);
        std::lock_guard lock(holdMutex());
        // Exclusive uses give back their exclusive count first, then the shared count.
        if (mode_ == ShopUseMode::Exclusive) releaseExclusive();
        --hold_->shared;
    }
    ShopUseMode mode() const override { return mode_; }
    void makeExclusive() override {
        std::lock_guard lock(holdMutex());
        makeExclusiveLocked();
    }
    // The caller holds holdMutex. Only the first exclusive use on a hold asks the server; later
    // ones only count. On refusal ShopBusyError carries the other holders, and the use and
    // counters stay as they were.
    void makeExclusiveLocked() {
        if (mode_ == ShopUseMode::Exclusive) return;
        if (hold_->exclusive == 0) {
            const QByteArray sql = QStringLiteral("SELECT pg_try_advisory_lock(%1, %2)").arg(kKey1).arg(kKey2).toUtf8();
            if (!query(hold_->conn, sql.constData())) {
                const QList<ShopHolder> others = hold_->others();
                throw ShopBusyError(InUseText(others), others);
            }
        }
        ++hold_->exclusive;
        mode_ = ShopUseMode::Exclusive;
    }
    void makeShared() override {
        if (mode_ == ShopUseMode::Shared) return;
        std::lock_guard lock(holdMutex());
        releaseExclusive();
        mode_ = ShopUseMode::Shared;
    }
    QList<ShopHolder> holders() const override {
        std::lock_guard lock(holdMutex());
        return hold_->holders();
    }
    void publish() override {
        std::lock_guard lock(holdMutex());
        hold_->publish();
    }
    void renew() override {
        std::lock_guard lock(holdMutex());
        hold_->renew();
    }

private:
    void releaseExclusive() {
        // The server's exclusive lock goes back only when the last exclusive use of the process
        // leaves; the shared lock stays.
        if (--hold_->exclusive == 0)
            PQclear(PQexec(hold_->conn, QStringLiteral("SELECT pg_advisory_unlock(%1, %2)").arg(kKey1).arg(kKey2).toUtf8().constData()));
    }
    std::shared_ptr<ServerHold> hold_;
    ShopUseMode mode_;
};

}  // namespace

// Reuses a live hold whose connection text matches exactly, so all uses in the process share one
// lock session; otherwise connects a new session with ServerConnectionText's time limits, names it
// and takes the shared lock. A failure throws before the hold is listed, and its destructor closes
// the connection.
std::unique_ptr<ShopUse> UseShopServer(const QString& connection, ShopUseMode mode) {
    std::lock_guard lock(holdMutex());
    serverHolds().removeIf([](const std::weak_ptr<ServerHold>& w) { return w.expired(); });
    for (const auto& weak : serverHolds())
        if (auto hold = weak.lock(); hold && hold->connection == connection) {
            // Counted before the use exists; the use's destructor takes it back, also when
            // makeExclusiveLocked throws.
            ++hold->shared;
            auto use = std::make_unique<ServerShopUse>(hold, ShopUseMode::Shared);
            if (mode == ShopUseMode::Exclusive) use->makeExclusiveLocked();
            return use;
        }
    auto hold = std::make_shared<ServerHold>();
    hold->connection = connection;
    hold->conn = PQconnectdb(ServerConnectionText(connection).constData());
    if (PQstatus(hold->conn) != CONNECTION_OK) {
        throw ServerUnreachableError(connection, QString::fromUtf8(PQerrorMessage(hold->conn)));
    }
    hold->publish();
    const QByteArray shared = QStringLiteral("SELECT pg_try_advisory_lock_shared(%1, %2)").arg(kKey1).arg(kKey2).toUtf8();
    // Refused means an exclusive holder exists, which ExclusiveHolderText names from the full
    // holder list.
    if (!query(hold->conn, shared.constData())) {
        const QList<ShopHolder> all = hold->holders();
        throw ShopBusyError(ExclusiveHolderText(all), hold->others());
    }
    hold->shared = 1;
    hold->locked = true;
    serverHolds().append(hold);
    auto use = std::make_unique<ServerShopUse>(hold, ShopUseMode::Shared);
    if (mode == ShopUseMode::Exclusive) use->makeExclusiveLocked();
    return use;
}

}  // namespace kv
