/*
 * Derives per-user locations as plain strings, creating no folder. Settings go under KVSHOP_HOME
 * or ~/.config/kvshop. Data and backups go in a kvshop folder under XDG_DATA_HOME, or
 * ~/.local/share when that is unset. The login name comes from the password database.
 */
#include "platform/Home.h"

#include <QDir>
#include <QStandardPaths>
#include <pwd.h>
#include <unistd.h>

namespace kv {

QString KvshopHome() {
    const QString env = qEnvironmentVariable("KVSHOP_HOME");
    if (!env.isEmpty()) return env;
    return QDir::homePath() + QStringLiteral("/.config/kvshop");
}

namespace {
QString userDataFolder() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    const QString base = xdg.isEmpty() ? QDir::homePath() + QStringLiteral("/.local/share") : xdg;
    return base + QStringLiteral("/kvshop");
}
}  // namespace

QString DefaultDataDir() { return userDataFolder() + QStringLiteral("/data"); }

QString DefaultBackupDir() { return userDataFolder() + QStringLiteral("/backups"); }

QString LoginName() {
    // The password entry of the real user id comes first; USER is used only when that lookup finds
    // no entry.
    if (const passwd* pw = ::getpwuid(::getuid())) return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

}  // namespace kv
