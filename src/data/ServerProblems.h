#pragma once
// A database server that cannot be reached, in the shop's words: which server, why (the
// usual refusals of the client library turned into what to do about them), with the
// library's own words kept below for whoever looks after the server. Passwords live in
// libpq's password file (~/.pgpass, or PGPASSFILE), never in our settings.

#include "data/Errors.h"

#include <QString>

namespace kv {

// A connection as the client library reads it, for messages.
struct ServerAddress {
    QString host;  // empty or a folder: the local socket
    QString port = QStringLiteral("5432");
    QString database, user;
    // "host/database" as a person names it ("本机/kvshop" for the local socket).
    QString name() const;
    // The password file's line for this connection, with PASSWORD where the password goes.
    QString passwordLine() const;
};
ServerAddress ParseServerAddress(const QString& connection);

// The password file libpq reads (PGPASSFILE, else ~/.pgpass).
QString PasswordFilePath();
// When that file may be read by others (libpq then ignores it, with a warning in English
// on the terminal): a path where no file is, for libpq to look at instead; else empty.
QString UnsafePasswordFileBypass();

// A connection string or URI that carries a password is refused (it would be written
// into engine.ini and shown on the screen): the refusal, saying where the password goes;
// empty when there is none.
QString ConnectionPasswordRefusal(const QString& connection);

// The shop's words for a refusal of the client library: what is wrong and what to do.
QString ServerConnectReason(const ServerAddress& address, const QString& libraryMessage);

// The server could not be reached (at start, or by a command): the open failure of the
// engine, with its server named and the reason in the shop's words.
class ServerUnreachableError : public EngineError {
public:
    ServerUnreachableError(const QString& connection, const QString& libraryMessage);
    QString className() const override { return QStringLiteral("EServerUnreachable"); }
    const QString& server() const { return server_; }
    // The library's own words.
    const QString& detail() const { return detail_; }
    // The whole text: the message, then the library's words on one line of their own.
    QString fullText() const;

private:
    ServerUnreachableError(const ServerAddress& address, const QString& detail);
    ServerUnreachableError(const QString& server, const QString& text, const QString& detail);
    QString server_, detail_;
};

}  // namespace kv
