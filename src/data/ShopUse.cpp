/*
 * Keeps this process's identity in one static record and pushes every change of it to each shop
 * use in LiveShopUses, so what others read stays current. OpenTill counts nested guards, so the
 * till is marked open from the first guard to the last. The remaining functions turn holders into
 * the messages users see. ExclusiveUse switches a database's use to exclusive for a scope, and
 * switches it back only when it made that change itself.
 */
#include "data/ShopUse.h"

#include "data/Database.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <QList>
#include <QStringList>

namespace kv {
namespace {

ShopIdentity& identity() {
    static ShopIdentity id;
    return id;
}

}  // namespace

// Every use this process holds, so that a change of identity reaches them all.
QList<ShopUse*>& LiveShopUses() {
    static QList<ShopUse*> uses;
    return uses;
}

const ShopIdentity& ThisProcess() {
    ShopIdentity& id = identity();
    // who falls back to the application name whenever it is empty, including after SetProcessName
    // with an empty name.
    if (id.who.isEmpty()) id.who = QCoreApplication::applicationName();
    return id;
}

namespace {
// Each registered use publishes the whole identity again, whichever field changed.
void publishAll() {
    for (ShopUse* use : LiveShopUses()) use->publish();
}
}  // namespace

void SetProcessName(const QString& who) {
    identity().who = who;
    publishAll();
}

void SetProcessTill(const QString& till) {
    identity().till = till;
    publishAll();
}

void SetProcessUser(const QString& user) {
    identity().user = user;
    publishAll();
}

namespace {
int& openTills() {
    static int n = 0;
    return n;
}
}  // namespace

OpenTill::OpenTill() {
    // Among nested guards, only the first marks the till open and publishes; the others just
    // count.
    if (openTills()++ == 0) {
        identity().tillOpen = true;
        publishAll();
    }
}

OpenTill::~OpenTill() {
    // Only the last guard to end marks the till closed and publishes.
    if (--openTills() == 0) {
        identity().tillOpen = false;
        publishAll();
    }
}

QString ShopHolder::describe() const {
    QStringList parts;
    parts << QStringLiteral("PID %1").arg(pid);
    if (!till.isEmpty()) parts << QStringLiteral("收银机 ") + till;
    if (!user.isEmpty()) parts << QStringLiteral("用户 ") + user;
    // The host is named only when it differs from this machine's name.
    if (!host.isEmpty() && host != QSysInfo::machineHostName()) parts << QStringLiteral("主机 ") + host;
    if (since.isValid()) parts << since.toString(QStringLiteral("yyyy-MM-dd hh:mm")) + QStringLiteral(" 起");
    // A holder that gave no name is called another program.
    const QString name = who.isEmpty() ? QStringLiteral("其它程序") : who;
    return name + QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

ShopMovedError::ShopMovedError(What what, const QString& path)
    : ShopLostError((what == What::Database ? QStringLiteral("数据库文件已被替换或删除: ")
                                            : QStringLiteral("数据库的锁定文件已被删除或替换: ")) +
                    path + QLatin1Char('\n') +
                    QStringLiteral("(也许有人删除了锁定文件,或者在本程序打开时恢复了备份)") + QLatin1Char('\n') +
                    QStringLiteral("这次的数据没有保存,本程序不能再保存任何数据。请关闭本程序,然后重新打开。")) {}

QString InUseText(const QList<ShopHolder>& others) {
    // With nobody known to name, a generic line stands in.
    if (others.isEmpty()) return QStringLiteral("其它程序正在使用数据库,请先关闭");
    QStringList lines;
    for (const ShopHolder& h : others) lines << h.describe() + QStringLiteral(" 正在使用数据库,请先关闭");
    return lines.join(QLatin1Char('\n'));
}

QString ExclusiveHolderText(const QList<ShopHolder>& holders) {
    QStringList lines;
    for (const ShopHolder& h : holders)
        if (h.exclusive && !h.self) lines << h.describe() + QStringLiteral(" 正在独占使用数据库(恢复、修复或升级),请稍后再试");
    if (lines.isEmpty()) return QStringLiteral("其它程序正在独占使用数据库(恢复、修复或升级),请稍后再试");
    return lines.join(QLatin1Char('\n'));
}

QStringList ShopUse::openTills() const {
    QStringList tills;
    for (const ShopHolder& h : holders())
        if (h.tillOpen && !h.till.isEmpty() && !tills.contains(h.till)) tills << h.till;
    return tills;
}

QList<ShopHolder> ShopUse::others() const {
    QList<ShopHolder> list;
    for (const ShopHolder& h : holders())
        if (!h.self) list << h;
    return list;
}

// A use that is already exclusive stays exclusive when the guard ends. A refused makeExclusive
// throws from here, so the destructor never runs.
ExclusiveUse::ExclusiveUse(Database& db) : use_(db.shopUse()) {
    if (!use_) throw DatabaseError(QStringLiteral("数据库没有打开"));
    if (use_->mode() == ShopUseMode::Exclusive) return;
    use_->makeExclusive();
    converted_ = true;
}

ExclusiveUse::~ExclusiveUse() {
    // The use becomes shared again only when this guard made it exclusive and handOver was not
    // called.
    if (converted_) use_->makeShared();
}

}  // namespace kv
