#include "maintenance/NewMachineLogic.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/Errors.h"
#include "data/PostgresEngine.h"
#include "data/SqlFunctions.h"
#include "maintenance/BackupLogic.h"
#include "platform/EngineConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace kv {

namespace {

// What a new shop in a folder adds to the disk, so that a failure can take it away.
struct MadeFolders {
    QString dir, parent, marker;
    bool dirExisted = false, parentExisted = false, markerExisted = false;

    explicit MadeFolders(const QString& location) {
        dir = QDir::cleanPath(QDir(location).absolutePath());
        parent = QFileInfo(dir).absolutePath();
        marker = QDir(parent).filePath(QString::fromUtf8(kInstallMarker));
        dirExisted = QFileInfo(dir).isDir();
        parentExisted = QFileInfo(parent).isDir();
        markerExisted = QFileInfo::exists(marker);
    }
    void takeAway() const {
        if (dirExisted) {
            QDir d(dir);
            for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                f.isDir() && !f.isSymLink() ? QDir(f.absoluteFilePath()).removeRecursively() : QFile::remove(f.absoluteFilePath());
        } else {
            QDir(dir).removeRecursively();
        }
        if (!markerExisted) QFile::remove(marker);
        if (!parentExisted) QDir().rmdir(parent);
    }
};

// The tables a new shop on a server was given, dropped again: the database is as its
// administrator made it.
void dropShopTables(const QString& connection) {
    try {
        Database db(QStringLiteral("KVNewShopUndo"));
        db.open(connection);
        for (const QString& t : db.tableNames(false)) db.execute(QStringLiteral("DROP TABLE ") + t);
    } catch (const Exception&) {
        // the reason of the failure is what the user needs; the tables stay
    }
}

}  // namespace

QString RestoreAsNewShop(const QString& archive, const QString& location, const QString& alias) {
    if (!QFileInfo(archive).isFile()) return QStringLiteral("备份的数据库文件恢复失败\n备份文件不存在: ") + archive;
    const bool server = IsServerLocation(location);
    std::optional<MadeFolders> made;
    if (!server) made.emplace(location);
    const QString created = CreateShopDatabase(location);
    if (!created.isEmpty()) return created;
    const auto undo = [&] { server ? dropShopTables(location) : made->takeAway(); };
    Database db(QStringLiteral("KVNewShop"));  // not opened: the restore takes the shop whole
    QString error = RestoreShopData(db, {archive, location, {}, {}});
    if (error.isEmpty() && !RegisterAlias(alias, location))
        error = QStringLiteral("不能写入数据库连接参数: ") + EngineConfigFile();
    if (!error.isEmpty()) undo();
    return error;
}

}  // namespace kv
