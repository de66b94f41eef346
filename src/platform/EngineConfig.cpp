#include "platform/EngineConfig.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/EngineLocation.h"
#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "data/ServerProblems.h"
#include "data/SqlFunctions.h"
#include "platform/Home.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace kv {

QString EngineConfigFile() { return KvshopHome() + QStringLiteral("/engine.ini"); }

std::optional<QString> AliasDirectory(const QString& alias) {
    QSettings ini(EngineConfigFile(), QSettings::IniFormat);
    const QString dir = ini.value(QStringLiteral("Aliases/") + alias).toString();
    if (dir.isEmpty()) return std::nullopt;
    return dir;
}

bool RegisterAlias(const QString& alias, const QString& directory) {
    if (IsServerLocation(directory) && !ConnectionPasswordRefusal(directory).isEmpty()) return false;
    MakePrivateDir(KvshopHome());
    QSettings ini(EngineConfigFile(), QSettings::IniFormat);
    // A server is named by its connection string, kept as written (without a password:
    // libpq takes it from ~/.pgpass); a folder by its absolute path.
    ini.setValue(QStringLiteral("Aliases/") + alias,
                 IsServerLocation(directory) ? directory.trimmed() : QDir(directory).absolutePath());
    ini.sync();
    MakePrivateFile(EngineConfigFile());
    return ini.status() == QSettings::NoError;
}

namespace {

// A shop on a server: the database exists (made by its administrator) and holds none of
// our tables yet.
QString createOnServer(const QString& connection) {
    if (const QString refusal = ConnectionPasswordRefusal(connection); !refusal.isEmpty()) return refusal;
    try {
        Database db(QStringLiteral("create"));
        db.open(connection, Database::OpenMode::Create);
        if (db.engine().tables().contains(QStringLiteral("SYS_USER_TABLE")))
            return QStringLiteral("数据库服务器上已经有超市的数据库: ") + db.engine().location();
        db.createSchema();
        db.close();
    } catch (const ServerUnreachableError& e) {
        return e.fullText();
    } catch (const Exception& e) {
        return QStringLiteral("数据库建立错误: ") + e.message();
    }
    return {};
}

}  // namespace

QString CreateDatabase(const QString& location, const QString& alias) {
    const QString error = CreateShopDatabase(location);
    if (!error.isEmpty()) return error;
    if (!RegisterAlias(alias, location)) return QStringLiteral("不能写入数据库连接参数: ") + EngineConfigFile();
    return {};
}

QString CreateShopDatabase(const QString& directory) {
    if (IsServerLocation(directory)) return createOnServer(directory);
    QDir dir(directory);
    if (dir.exists() && !dir.isEmpty())
        return QStringLiteral("数据目录不是空目录: ") + dir.absolutePath();
    if (QFileInfo(directory).exists() && !QFileInfo(directory).isDir())
        return QStringLiteral("数据目录不是目录: ") + directory;
    // The parent becomes our installation folder only when it is new or empty: start-up
    // clean-up deletes table files there, so a shared folder (a home, /tmp) is never marked.
    const QDir parent = QFileInfo(dir.absolutePath()).dir();
    const bool parentIsOurs = !parent.exists() || parent.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    // The shop's data (password hashes, members' phones) are for its user alone.
    if (!MakePrivateDir(directory)) return QStringLiteral("不能建立数据目录: ") + directory;
    try {
        Database db(QStringLiteral("create"));
        db.open(directory, Database::OpenMode::Create);
        db.createSchema();
        db.close();
    } catch (const Exception& e) {
        QDir(directory).removeRecursively();
        return QStringLiteral("数据库建立错误: ") + e.message();
    }
    QFile marker(parent.filePath(QString::fromUtf8(kInstallMarker)));
    if (parentIsOurs && !marker.exists() && marker.open(QIODevice::WriteOnly)) marker.write("kvshop\n");
    return {};
}

}  // namespace kv
