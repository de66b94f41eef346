#pragma once
// Sharing a shop between processes. Every process that has a shop open holds it in
// shared use and says who it is; whatever replaces or rewrites the whole database
// (restore, repair, pack, schema upgrade, old-data deletion, a new database over an
// old one) needs exclusive use and is refused at once, naming who holds the shop.
// Each engine keeps the uses with its own locks (see README.md in this folder); a
// use ends when its process dies, so a killed process never leaves a stale lock.

#include "data/Errors.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <memory>

namespace kv {

enum class ShopUseMode { Shared, Exclusive };

// One process's use of a shop, as the others see it.
struct ShopHolder {
    QString who;            // "收银程序", "kvshop-admin backup", ...
    QString till;           // the till number, empty when the process is no till
    bool tillOpen = false;  // its sales screen is open: its unpaid tickets are in use
    QString user, host;
    qint64 pid = 0;
    QDateTime since;
    bool exclusive = false;
    bool self = false;      // this very use

    // "收银程序 (PID 1234, 收银机 1, 用户 张三, 主机 shop-pc, 2026-12-13 09:12 起)"
    QString describe() const;
};

// Who this process says it is; the program and the tool set it at start, the
// sales screen marks its till open while it is shown. Changes reach every use the
// process holds at once.
struct ShopIdentity {
    QString who;
    QString till;
    QString user;
    bool tillOpen = false;
};
const ShopIdentity& ThisProcess();
void SetProcessName(const QString& who);
void SetProcessTill(const QString& till);
void SetProcessUser(const QString& user);

// While one lives, this process's till is open (a sales screen, or a till's ticket logic).
class OpenTill {
public:
    OpenTill();
    ~OpenTill();
    OpenTill(const OpenTill&) = delete;
    OpenTill& operator=(const OpenTill&) = delete;
};

// The refusal of a use that another process stands in the way of. Its message names
// them in the shop's words and is what the user sees.
class ShopBusyError : public DatabaseError {
public:
    ShopBusyError(QString message, QList<ShopHolder> holders)
        : DatabaseError(std::move(message)), holders_(std::move(holders)) {}
    QString className() const override { return QStringLiteral("EShopBusy"); }
    const QList<ShopHolder>& holders() const { return holders_; }

private:
    QList<ShopHolder> holders_;
};

// "<holder> 正在使用数据库,请先关闭", one line per holder: exclusive use refused.
QString InUseText(const QList<ShopHolder>& others);
// "<holder> 正在独占使用数据库(恢复、修复或升级),请稍后再试": any use refused.
QString ExclusiveHolderText(const QList<ShopHolder>& holders);

class ShopUse {
public:
    virtual ~ShopUse() = default;
    virtual ShopUseMode mode() const = 0;
    // Exclusive from here on, or ShopBusyError naming the others; the shared use is
    // kept when refused.
    virtual void makeExclusive() = 0;
    virtual void makeShared() = 0;
    // Every live use of the shop, this one included (marked self).
    virtual QList<ShopHolder> holders() const = 0;
    // Says again who this process is (after a change of ThisProcess()).
    virtual void publish() = 0;
    // After the connection to a database server broke: the use taken again on a new
    // session (ShopBusyError when another process took the shop exclusively meanwhile).
    // Nothing to do where the use cannot be lost.
    virtual void renew() {}
    // The path of the lock file of the shop at location when it is no longer the file
    // this use holds (deleted or replaced); empty while it is, and where nothing can
    // take it away.
    virtual QString moved(const QString& location) const {
        Q_UNUSED(location);
        return {};
    }

    // The till numbers whose sales screen is open anywhere.
    QStringList openTills() const;
    // The other processes that hold the shop.
    QList<ShopHolder> others() const;
};

// The use of a shop kept in a data directory (the embedded engine): an OS lock on the
// file kvshop.lock beside the database and one small file per user in kvshop.users/.
// Throws ShopBusyError when the mode cannot be had now. A directory that cannot be
// written (a read-only copy) gives a use that only says who is there when asked.
std::unique_ptr<ShopUse> UseShopDirectory(const QString& dataDir, ShopUseMode mode);

// The use of a shop on a database server (an advisory lock held by one session per
// process); the connection string names the server and database.
std::unique_ptr<ShopUse> UseShopServer(const QString& connection, ShopUseMode mode);

// The names of those files, which belong to no backup.
bool IsShopUseFile(const QString& fileName);

// While it lives, the database's shop is in exclusive use (converted back to shared
// use when it ends). Throws ShopBusyError naming who is in the way.
class Database;
class ExclusiveUse {
public:
    explicit ExclusiveUse(Database& db);
    ~ExclusiveUse();
    ExclusiveUse(const ExclusiveUse&) = delete;
    ExclusiveUse& operator=(const ExclusiveUse&) = delete;
    // The use stays exclusive after this guard: whoever takes it over makes it shared.
    void handOver() { converted_ = false; }

private:
    ShopUse* use_ = nullptr;
    bool converted_ = false;
};

}  // namespace kv
