#include "maintenance/NewMachineLogic.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/EngineLocation.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/ShopMoveLogic.h"
#include "platform/EngineConfig.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <optional>

namespace kv {

namespace {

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
    std::optional<MadeShopFolder> made;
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
