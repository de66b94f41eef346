#pragma once
// The error classes that reach the application-wide handler. className() gives the
// name shown in detailed error boxes.

#include <QList>
#include <QString>
#include <exception>

namespace kv {

class Exception : public std::exception {
public:
    explicit Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    virtual QString className() const { return QStringLiteral("Exception"); }
    const QString& message() const { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

class DatabaseError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EDatabaseError"); }
};

// One entry of an engine error: the code is category * 256 + subcode.
struct EngineErrorEntry {
    int errorCode = 0;
    int category = 0;
    int subCode = 0;
    int nativeError = 0;
    QString message;
};

// The engine entries that the handler turns into the system's own messages.
namespace EngineCode {
inline constexpr int ForeignKey = 9734;      // 38, 6
inline constexpr int OpenFailed = 10770;     // 42, 18
inline constexpr int KeyViolation = 9729;    // 38, 1
inline constexpr int RecordChanged = 10763;  // 42, 11
inline constexpr int ValueTooLarge = 10029;  // 39, 45
inline constexpr int OpenTables = 10243;     // 40, 3
}  // namespace EngineCode

class EngineError : public DatabaseError {
public:
    EngineError(QString message, QList<EngineErrorEntry> entries)
        : DatabaseError(std::move(message)), entries_(std::move(entries)) {}
    // A known entry: code split into category and subcode, native error 0.
    static EngineError known(int code, const QString& message);
    QString className() const override { return QStringLiteral("EDBEngineError"); }
    const QList<EngineErrorEntry>& entries() const { return entries_; }
    int firstCode() const { return entries_.isEmpty() ? 0 : entries_.first().errorCode; }

private:
    QList<EngineErrorEntry> entries_;
};

// The shop cannot be reached through this process's database any more; its message
// says why and what to do. Handlers that turn database failures into their own refusal
// let it through: the user is told that, not that the data were wrong.
class ShopLostError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// The connection to the database server broke: the server stopped or restarted, or the
// session was ended. The next use connects again by itself; work of a transaction that
// was open is gone (the server rolled it back), and a commit that broke off may or may
// not have been done.
class ServerLostError : public ShopLostError {
public:
    explicit ServerLostError(QString detail)
        : ShopLostError(QStringLiteral("与数据库服务器的连接已经中断")), detail_(std::move(detail)) {}
    QString className() const override { return QStringLiteral("EServerLost"); }
    // The server's or the client library's own words.
    const QString& detail() const { return detail_; }

private:
    QString detail_;
};

// The shop was taken from under this process: the database file it has open, or the
// lock file that holds its use, is no longer the one at its path (a restore that ran
// after someone deleted kvshop.lock, a file copied over the database). Nothing more
// may be saved: it would go into a file nobody reads again.
class ShopMovedError : public ShopLostError {
public:
    enum class What { Database, LockFile };
    ShopMovedError(What what, const QString& path);
    QString className() const override { return QStringLiteral("EShopMoved"); }
};

inline void RethrowIfShopLost(const std::exception& e) {
    if (const auto* lost = dynamic_cast<const ServerLostError*>(&e)) throw *lost;
    if (const auto* moved = dynamic_cast<const ShopMovedError*>(&e)) throw *moved;
}

class ConvertError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("EConvertError"); }
};

class RangeError : public Exception {
public:
    using Exception::Exception;
    QString className() const override { return QStringLiteral("ERangeError"); }
};

// The silent cancel: stops an action; the application handler shows nothing.
class Abort : public Exception {
public:
    Abort() : Exception(QStringLiteral("Operation aborted")) {}
    QString className() const override { return QStringLiteral("EAbort"); }
};

[[noreturn]] inline void AbortAction() { throw Abort(); }

}  // namespace kv
