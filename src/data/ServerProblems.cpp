/*
 * Turns a connection string and a refusal from libpq into messages in the shop's words.
 * ParseServerAddress reads the connection with libpq's own parser and fills libpq's defaults.
 * ServerAddress then names the server and builds the password file line that the messages quote.
 * ServerConnectReason matches the library's English text against the usual refusals in a fixed
 * order. ServerUnreachableError chains its constructors so that the parsed address, the reason and
 * the library's trimmed words end up in one EngineError of the open-failure kind.
 */
#include "data/ServerProblems.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>
#include <libpq-fe.h>
#include <sys/stat.h>

namespace kv {

namespace {

// Returns the first capture group of pattern, or empty when it does not match. A match with empty
// quotes also gives empty, so callers treat that as no match.
QString quotedName(const QString& message, const char* pattern) {
    const QRegularExpressionMatch m = QRegularExpression(QString::fromLatin1(pattern)).match(message);
    return m.hasMatch() ? m.captured(1) : QString();
}

// An empty host or an absolute folder means libpq connects over a Unix-domain socket on this
// machine.
bool localSocket(const QString& host) { return host.isEmpty() || host.startsWith(QLatin1Char('/')); }

}  // namespace

QString ServerAddress::name() const {
    return (localSocket(host) ? QStringLiteral("本机") : host) + QLatin1Char('/') + database;
}

QString ServerAddress::passwordLine() const {
    // libpq matches a local socket connection against "localhost".
    return QStringLiteral("%1:%2:%3:%4:口令")
        .arg(localSocket(host) ? QStringLiteral("localhost") : host, port, database.isEmpty() ? QStringLiteral("*") : database,
             user.isEmpty() ? QStringLiteral("*") : user);
}

// When libpq cannot parse the string, the address keeps only its default port, and no environment
// defaults are applied.
ServerAddress ParseServerAddress(const QString& connection) {
    ServerAddress a;
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(connection.trimmed().toUtf8().constData(), &error);
    if (error) PQfreemem(error);
    if (!options) return a;
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        // Keywords with no value or an empty one are skipped, so those fields keep their defaults
        // below.
        if (!o->val || !*o->val) continue;
        const QString key = QString::fromLatin1(o->keyword), value = QString::fromUtf8(o->val);
        if (key == QLatin1String("host")) a.host = value;
        else if (key == QLatin1String("port")) a.port = value;
        else if (key == QLatin1String("dbname")) a.database = value;
        else if (key == QLatin1String("user")) a.user = value;
    }
    PQconninfoFree(options);
    // libpq's defaults: the database is named like the user, the user like the login.
    if (a.user.isEmpty()) a.user = qEnvironmentVariable("PGUSER", qEnvironmentVariable("USER"));
    if (a.database.isEmpty()) a.database = qEnvironmentVariable("PGDATABASE", a.user);
    return a;
}

// PGPASSFILE when it is set and not empty, else .pgpass in the home folder.
QString PasswordFilePath() {
    const QString set = qEnvironmentVariable("PGPASSFILE");
    return set.isEmpty() ? QDir::homePath() + QStringLiteral("/.pgpass") : set;
}

namespace {
// Group or others may read or write it: libpq will not use it.
bool passwordFileUnsafe(const QString& file, mode_t* mode = nullptr) {
    struct stat st {};
    // A missing file, or one that is not a regular file, counts as not unsafe, and mode is then
    // left untouched.
    if (::stat(file.toLocal8Bit().constData(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (mode) *mode = st.st_mode;
    // Any group or other permission bit makes it unsafe: 0600 passes, 0640 does not.
    return (st.st_mode & (S_IRWXG | S_IRWXO)) != 0;
}
}  // namespace

// The returned path is the real one with a suffix added, a name where no file is expected.
QString UnsafePasswordFileBypass() {
    const QString file = PasswordFilePath();
    return passwordFileUnsafe(file) ? file + QStringLiteral(".kvshop-not-used") : QString();
}

QString ConnectionPasswordRefusal(const QString& connection) {
    const QString c = connection.trimmed();
    bool password = false;
    // Anything starting with "postgres" is read as a URI. A password in its user part, or a
    // password= anywhere in it, counts.
    if (c.startsWith(QLatin1String("postgres"))) {
        password = !QUrl(c).password().isEmpty() || c.contains(QStringLiteral("password="), Qt::CaseInsensitive);
    } else {
        // In keyword form, password must stand at the start or after whitespace, so a keyword that
        // merely ends in password does not match.
        password = QRegularExpression(QStringLiteral("(^|\\s)password\\s*="), QRegularExpression::CaseInsensitiveOption)
                       .match(c)
                       .hasMatch();
    }
    if (!password) return {};
    ServerAddress a = ParseServerAddress(c);
    if (c.startsWith(QLatin1String("postgres"))) {
        const QUrl url(c);
        a.host = url.host();
        if (url.port() > 0) a.port = QString::number(url.port());
        a.database = url.path().mid(1);
        a.user = url.userName();
    }
    return QStringLiteral("连接参数里不能有口令(它会被写进 engine.ini 并显示出来),连接参数没有使用\n"
                          "口令放在本机的口令文件 %1 里(只有自己能读写: chmod 600 %1),一行:\n%2")
        .arg(PasswordFilePath(), a.passwordLine());
}

// The checks run in this order and the first match wins; anything unknown falls through to the
// plain refusal at the end.
QString ServerConnectReason(const ServerAddress& a, const QString& m) {
    const QString file = PasswordFilePath();
    // When no password was sent, the password file tells the cases apart: it is missing, readable
    // by others, or lacks this database's line.
    if (m.contains(QLatin1String("no password supplied"))) {
        const QFileInfo info(file);
        if (!info.exists())
            return QStringLiteral("数据库服务器要口令,本机没有口令文件 %1。请建立它,只让自己读写(chmod 600 %1),写一行:\n%2")
                .arg(file, a.passwordLine());
        mode_t mode = 0;
        // The mode is shown in octal with four digits: 0644 gives "0644".
        if (passwordFileUnsafe(file, &mode))
            return QStringLiteral("口令文件 %1 别人也能读写(权限 %2),所以不使用它。请执行: chmod 600 %1")
                .arg(file, QString::number(mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
        return QStringLiteral("口令文件 %1 里没有这个数据库的口令。请加一行:\n%2").arg(file, a.passwordLine());
    }
    if (m.contains(QLatin1String("password authentication failed")))
        return QStringLiteral("数据库服务器不接受用户 %1 的口令: 请改正口令文件 %2 里的这一行:\n%3").arg(a.user, file, a.passwordLine());
    // Peer and ident checks apply only to the local socket, so the suggested line names localhost
    // instead of the parsed host.
    if (m.contains(QLatin1String("Peer authentication failed")) || m.contains(QLatin1String("Ident authentication failed")))
        return QStringLiteral("数据库服务器只让同名的本机登录用户从本机的 socket 连接用户 %1。请在连接参数里用 host=localhost "
                              "(用口令连接),口令文件 %2 里写一行:\n%3")
            .arg(a.user, file, ServerAddress{QStringLiteral("localhost"), a.port, a.database, a.user}.passwordLine());
    if (const QString db = quotedName(m, "database \"([^\"]*)\" does not exist"); !db.isEmpty())
        return QStringLiteral("数据库服务器上没有数据库 %1: 请先在服务器上建立它(createdb),或者改正连接参数里的 dbname").arg(db);
    if (const QString role = quotedName(m, "role \"([^\"]*)\" does not exist"); !role.isEmpty())
        return QStringLiteral("数据库服务器上没有用户 %1: 请先在服务器上建立它(createuser),或者改正连接参数里的 user").arg(role);
    if (m.contains(QLatin1String("no pg_hba.conf entry")))
        return QStringLiteral("数据库服务器不接受这台电脑的连接: 请在服务器的 pg_hba.conf 里加上这台电脑的网络地址");
    if (m.contains(QLatin1String("could not translate host name")))
        return QStringLiteral("找不到数据库服务器 %1: 主机名不对,或者网络不通").arg(a.host);
    if (m.contains(QLatin1String("timeout expired")))
        return QStringLiteral("连接数据库服务器超时: 服务器没有开机,或者网络不通");
    if (m.contains(QLatin1String("starting up")) || m.contains(QLatin1String("shutting down")) ||
        m.contains(QLatin1String("too many")))
        return QStringLiteral("数据库服务器正在启动、关闭或者太忙,请稍后再试");
    if (m.contains(QLatin1String("Connection refused")) || m.contains(QLatin1String("No such file or directory")) ||
        m.contains(QLatin1String("Is the server running")) || m.contains(QLatin1String("No route to host")) ||
        m.contains(QLatin1String("Network is unreachable")))
        return QStringLiteral("数据库服务器没有运行,或者网络不通");
    if (m.contains(QLatin1String("terminating connection")) || m.contains(QLatin1String("not currently accepting")))
        return QStringLiteral("数据库服务器拒绝了连接,请稍后再试");
    return QStringLiteral("数据库服务器拒绝了连接");
}

// The library's message is trimmed before it is matched, and it is kept as the detail.
ServerUnreachableError::ServerUnreachableError(const QString& connection, const QString& libraryMessage)
    : ServerUnreachableError(ParseServerAddress(connection), libraryMessage.trimmed()) {}

ServerUnreachableError::ServerUnreachableError(const ServerAddress& a, const QString& detail)
    : ServerUnreachableError(a.name(), QStringLiteral("不能连接数据库服务器 %1:\n%2").arg(a.name(), ServerConnectReason(a, detail)),
                             detail) {}

// The error's entries come from the known open-failure error built from the same text.
ServerUnreachableError::ServerUnreachableError(const QString& server, const QString& text, const QString& detail)
    : EngineError(text, EngineError::known(EngineCode::OpenFailed, text).entries()), server_(server), detail_(detail) {}

// The library breaks and indents its words for a terminal; in a message box they are one line.
QString ServerUnreachableError::fullText() const { return message() + QLatin1Char('\n') + detail_.simplified(); }

}  // namespace kv
