/*
 * Builds a manifest describing a shop snapshot, reads it back, and checks an unpacked copy against
 * it. The manifest records the database file and the other files with their size and SHA-256,
 * along with the schema version, the store name and per-table row counts. DescribeSnapshot hashes
 * the files before opening the database read-only for its facts. CheckUnpackedShop compares the
 * files first, and opens the database only when they match (or when there is no manifest). Both
 * functions delete the lock files that opening leaves in the directory.
 */
#include "maintenance/ArchiveManifest.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/Errors.h"
#include "data/SchemaUpgrade.h"
#include "data/TableUtility.h"
#include "platform/Home.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSysInfo>

namespace kv {

namespace {

QJsonObject fileObject(const ArchiveManifest::File& f) {
    return {{QStringLiteral("name"), f.name}, {QStringLiteral("bytes"), f.bytes}, {QStringLiteral("sha256"), f.sha256}};
}

ArchiveManifest::File fileFrom(const QJsonObject& o) {
    // JSON numbers are read as doubles and truncated. A missing field becomes an empty string or
    // 0.
    return {o.value(QStringLiteral("name")).toString(), qint64(o.value(QStringLiteral("bytes")).toDouble()),
            o.value(QStringLiteral("sha256")).toString()};
}

ArchiveManifest::File describeFile(const QString& path, const QString& name) {
    return {name, QFileInfo(path).size(), FileSha256(path)};
}

// A snapshot opened only to be read: its lock files are not part of it.
void removeUseFiles(const QString& dir) {
    // Removes the single lock file and the whole users folder that an open creates in the
    // directory.
    QFile::remove(dir + QStringLiteral("/kvshop.lock"));
    QDir(dir + QStringLiteral("/kvshop.users")).removeRecursively();
}

}  // namespace

QString FileSha256(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Hashes the file as a stream. A failed open or read gives an empty string, otherwise 64
    // lowercase hex digits.
    if (!h.addData(&f)) return {};
    return QString::fromLatin1(h.result().toHex());
}

QByteArray ArchiveManifest::toJson() const {
    QJsonObject rowsObject;
    for (auto it = rows.cbegin(); it != rows.cend(); ++it) rowsObject.insert(it.key(), it.value());
    QJsonArray fileArray;
    for (const File& f : files) fileArray.append(fileObject(f));
    const QJsonObject o{{QStringLiteral("kvshop-archive"), format},
                        {QStringLiteral("store"), store},
                        {QStringLiteral("schemaVersion"), schemaVersion},
                        {QStringLiteral("engine"), engine},
                        {QStringLiteral("source"), source},
                        {QStringLiteral("made"), made.toString(Qt::ISODate)},
                        {QStringLiteral("madeBy"), madeBy},
                        {QStringLiteral("user"), user},
                        {QStringLiteral("host"), host},
                        {QStringLiteral("pid"), pid},
                        {QStringLiteral("program"), program},
                        {QStringLiteral("database"), fileObject(database)},
                        {QStringLiteral("files"), fileArray},
                        {QStringLiteral("rows"), rowsObject}};
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

std::optional<ArchiveManifest> ArchiveManifest::fromJson(const QByteArray& json) {
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    // Only the format key is required. Any other missing field is left at its default, such as 0,
    // an empty string or an invalid date.
    if (!o.contains(QStringLiteral("kvshop-archive"))) return std::nullopt;
    ArchiveManifest m;
    m.format = o.value(QStringLiteral("kvshop-archive")).toInt();
    m.store = o.value(QStringLiteral("store")).toString();
    m.schemaVersion = o.value(QStringLiteral("schemaVersion")).toInt();
    m.engine = o.value(QStringLiteral("engine")).toString();
    m.source = o.value(QStringLiteral("source")).toString();
    m.made = QDateTime::fromString(o.value(QStringLiteral("made")).toString(), Qt::ISODate);
    m.madeBy = o.value(QStringLiteral("madeBy")).toString();
    m.user = o.value(QStringLiteral("user")).toString();
    m.host = o.value(QStringLiteral("host")).toString();
    m.pid = qint64(o.value(QStringLiteral("pid")).toDouble());
    m.program = o.value(QStringLiteral("program")).toString();
    m.database = fileFrom(o.value(QStringLiteral("database")).toObject());
    for (const QJsonValue& v : o.value(QStringLiteral("files")).toArray()) m.files << fileFrom(v.toObject());
    const QJsonObject r = o.value(QStringLiteral("rows")).toObject();
    for (auto it = r.begin(); it != r.end(); ++it) m.rows.insert(it.key(), qint64(it.value().toDouble()));
    return m;
}

QStringList ArchiveManifest::describe() const {
    qint64 total = 0;
    // The total is the sum of every table's row count, shown next to the number of tables.
    for (qint64 n : rows) total += n;
    return {QStringLiteral("超市: ") + store,
            QStringLiteral("备份时间: ") + made.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
            QStringLiteral("备份程序: %1 (PID %2, 用户 %3, 主机 %4, %5)").arg(madeBy).arg(pid).arg(user, host, program),
            QStringLiteral("数据来源: %1 (%2)").arg(source, engine),
            QStringLiteral("数据库结构版本: %1").arg(schemaVersion),
            QStringLiteral("数据表: %1 个, 共 %2 行; 其它文件: %3 个").arg(rows.size()).arg(total).arg(files.size())};
}

ArchiveManifest DescribeSnapshot(const QString& snapshotDir, const QList<std::pair<QString, QString>>& otherFiles,
                                 Database& source) {
    ArchiveManifest m;
    m.engine = source.engine().kind() == EngineKind::Postgres ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
    m.source = source.engine().location();
    m.made = QDateTime::currentDateTime();
    const ShopIdentity& me = ThisProcess();
    m.madeBy = me.who;
    // Falls back to the login name when the process identity has no user.
    m.user = me.user.isEmpty() ? LoginName() : me.user;
    m.host = QSysInfo::machineHostName();
    m.pid = QCoreApplication::applicationPid();
    m.program = QStringLiteral("kvshop ") +
                (QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("1.0") : QCoreApplication::applicationVersion());
    const QString dbFile = QDir(snapshotDir).filePath(QString::fromUtf8(kDatabaseFile));
    // The hash is of the file as written, before anything opened it.
    m.database = describeFile(dbFile, QString::fromUtf8(kDatabaseFile));
    for (const auto& [path, name] : otherFiles) m.files << describeFile(path, name);
    {
        // The scope ends snap's life before removeUseFiles deletes what its open created.
        Database snap(QStringLiteral("KVManifestSnapshot"));
        snap.open(snapshotDir, Database::OpenMode::ReadOnly);
        m.schemaVersion = StoredSchemaVersion(snap);
        Statement store = snap.prepare(QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = 'G001'"), false);
        // When no company row is found, store stays empty.
        if (store.next()) m.store = store.value(0).toString();
        for (const QString& table : snap.tableNames(false)) {
            Statement st = snap.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + table, false);
            // A count query that yields no row is recorded as 0.
            m.rows.insert(table, st.next() ? st.value(0).toLongLong() : 0);
        }
    }
    removeUseFiles(snapshotDir);
    return m;
}

QStringList CheckUnpackedShop(const QString& dir, const std::optional<ArchiveManifest>& manifest, UnpackCheck how) {
    QStringList problems;
    const QString dbFile = QDir(dir).filePath(QString::fromUtf8(kDatabaseFile));
    // Without the database file there is nothing else to check, so this one problem is returned
    // alone.
    if (!QFileInfo(dbFile).isFile()) return {QStringLiteral("备份文件中没有数据库文件")};
    if (manifest) {
        const auto same = [&](const ArchiveManifest::File& f, const QString& path) {
            if (!QFileInfo(path).isFile()) {
                problems << QStringLiteral("备份文件中缺少文件: ") + f.name;
                return;
            }
            // Size is compared first, and a file is hashed only when its size matches.
            if (QFileInfo(path).size() != f.bytes || FileSha256(path) != f.sha256)
                problems << QStringLiteral("文件与备份时不一致(校验值不符): ") + f.name;
        };
        same(manifest->database, dbFile);
        for (const ArchiveManifest::File& f : manifest->files) same(f, QDir(dir).filePath(f.name));
        // A database that is not what was written is not opened for its counts.
        if (!problems.isEmpty() || how == UnpackCheck::Files) return problems;
    }
    {
        // This is also reached with no manifest, for any mode, so Files mode without a manifest
        // still opens and verifies the database.
        Database check(QStringLiteral("KVUnpackedCheck"));
        try {
            check.open(dir, Database::OpenMode::ReadOnly);
        } catch (const Exception& e) {
            // The open may already have left lock files, so they are removed before returning.
            removeUseFiles(dir);
            return {QStringLiteral("备份文件中的数据库文件不能打开: ") + e.message()};
        }
        QStringList damage = TUVerifyTable(check);
        // Schema verification runs only in Schema mode, and only when the stored schema needs no
        // upgrade.
        if (how == UnpackCheck::Schema && !check.upgradeDueFrom()) damage += TUVerifySchema(check);
        if (!damage.isEmpty()) {
            // At most the first 20 damage lines are appended after the heading line.
            problems << QStringLiteral("备份文件中的数据库文件已损坏:") << damage.mid(0, 20);
        } else if (manifest) {
            if (StoredSchemaVersion(check) != manifest->schemaVersion)
                problems << QStringLiteral("数据库结构版本与清单不符: %1, 清单 %2").arg(StoredSchemaVersion(check)).arg(manifest->schemaVersion);
            const QStringList tables = check.tableNames(false);
            for (auto it = manifest->rows.cbegin(); it != manifest->rows.cend(); ++it) {
                // A table named in the manifest but absent is reported, and its count is skipped.
                // Tables that are present but not in the manifest are not reported.
                if (!tables.contains(it.key())) {
                    problems << QStringLiteral("缺少数据表 ") + it.key();
                    continue;
                }
                Statement st = check.prepare(QStringLiteral("SELECT COUNT(*) FROM ") + it.key(), false);
                // A query that yields no row gives -1, which never equals a recorded count, so it
                // is always reported.
                const qint64 n = st.next() ? st.value(0).toLongLong() : -1;
                if (n != it.value()) problems << QStringLiteral("%1: %2 行, 清单 %3 行").arg(it.key()).arg(n).arg(it.value());
            }
        }
    }
    removeUseFiles(dir);
    return problems;
}

}  // namespace kv
