/*
 * Keeps the template catalogue rows in SYS_PRINT_NAME_TABLE and the template bodies, which live
 * either as files in a folder or as rows of a table. Catalogue calls build their SQL from Quoted
 * values, and every read goes through Entries. Each body call branches on TTemplateStore: a
 * non-empty dir means files named by PRINT_ID, otherwise the table is used. AddTemplateEntry draws
 * the PRINT_ID, and SaveTemplateBody, called separately, stores the body under that id. Body calls
 * warn in the system's words when they fail.
 */
#include "printing/PrintTemplateLogic.h"

#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Engine.h"
#include "data/MessageService.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv {

namespace {

const QString kDb = QString::fromUtf8(kDatabaseName);

// A query that fails to open gives the same empty list as a group with no rows, so callers cannot
// tell the two apart.
std::vector<TTemplateEntry> Entries(const QString& sql) {
    std::vector<TTemplateEntry> out;
    auto q = OpenSqlQuery(kDb, sql);
    if (!q) return out;
    for (q->first(); !q->eof(); q->next())
        out.push_back({q->fieldByName(QStringLiteral("PRINT_INDEX")).asString(), q->fieldByName(QStringLiteral("PRINT_NAME")).asString(),
                       q->fieldByName(QStringLiteral("PRINT_TYPE")).asString(), q->fieldByName(QStringLiteral("PRINT_ID")).asString()});
    return out;
}

// Any non-empty PRINT_ID back from the lookup counts as taken.
bool IdTaken(const QString& id) {
    return !QueryString(kDb, QStringLiteral("SELECT PRINT_ID FROM SYS_PRINT_NAME_TABLE WHERE PRINT_ID = ") + Quoted(id)).isEmpty();
}

}  // namespace

std::vector<TTemplateEntry> TemplatesOfGroup(const QString& printIndex) {
    return Entries(QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ") + Quoted(printIndex) +
                   QStringLiteral(" ORDER BY PRINT_TYPE"));
}

std::vector<TTemplateEntry> TemplatesOfGroup(const QString& printIndex, const QString& printType) {
    return Entries(QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ") + Quoted(printIndex) +
                   QStringLiteral(" AND PRINT_TYPE = ") + Quoted(printType));
}

std::optional<TTemplateEntry> FindTemplate(const QString& printIndex, const QString& printId) {
    if (printId.isEmpty()) return std::nullopt;
    const auto e = Entries(QStringLiteral("SELECT  *  FROM  SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ") + Quoted(printIndex) +
                           QStringLiteral(" AND PRINT_ID = ") + Quoted(printId));
    if (e.empty()) return std::nullopt;
    return e.front();
}

std::optional<QString> NewTemplateId() {
    // An id another machine took in the same second is made again (the next second).
    QString id = TimeStampId(QStringLiteral("BX"));
    // Redraws at most 20 times while the catalogue already has the id; each check is one query.
    for (int tries = 0; tries < 20 && IdTaken(id); ++tries) id = TimeStampId(QStringLiteral("BX"));
    // Checked once more, because the loop can end on its count with the last drawn id still taken.
    if (IdTaken(id)) {
        ShowWarning(QStringLiteral("报表模板记录编号重复"));
        return std::nullopt;
    }
    return id;
}

// The catalogue row is added first; the body is saved separately under entry.id.
bool AddTemplateEntry(TTemplateEntry& entry) {
    const auto id = NewTemplateId();
    if (!id) return false;
    if (!ExecSql(kDb, QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE(PRINT_INDEX,PRINT_NAME,PRINT_TYPE,PRINT_ID) VALUES(") +
                          Quoted(entry.index) + u',' + Quoted(entry.name) + u',' + Quoted(entry.type) + u',' + Quoted(*id) +
                          u')'))
        return false;
    // The entry's id is written only after the insert succeeds, so a failure leaves it unchanged.
    entry.id = *id;
    return true;
}

bool RenameTemplate(const QString& printIndex, const QString& printId, const QString& name) {
    return ExecSql(kDb, QStringLiteral("UPDATE SYS_PRINT_NAME_TABLE SET PRINT_NAME = ") + Quoted(name) +
                            QStringLiteral(" WHERE PRINT_INDEX = ") + Quoted(printIndex) + QStringLiteral(" AND PRINT_ID = ") +
                            Quoted(printId));
}

bool DeleteTemplateEntry(const QString& printIndex, const QString& printId) {
    return ExecSql(kDb, QStringLiteral("DELETE FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX = ") + Quoted(printIndex) +
                            QStringLiteral(" AND PRINT_ID = ") + Quoted(printId));
}

QString TemplateBodyPath(const QString& dir, const QString& printId) { return QDir(dir).filePath(printId); }

// Only an open Postgres database gives the table store. No database, a closed one or another
// engine falls back to the AppDataDir folder.
TTemplateStore ShopTemplateStore() {
    Database* db = Database::find(kDb);
    if (db && db->isOpen() && db->engine().kind() == EngineKind::Postgres) return {{}, QStringLiteral("SYS_PRINT_DATA_TABLE")};
    return {AppDataDir, {}};
}

bool TemplateBodyExists(const TTemplateStore& store, const QString& printId) {
    // A non-empty dir takes precedence over table, as it does in every body call below.
    if (!store.dir.isEmpty()) return QFileInfo::exists(TemplateBodyPath(store.dir, printId));
    return QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM ") + store.table + QStringLiteral(" WHERE PRINT_ID = ") +
                                Quoted(printId)) > 0;
}

std::optional<TPrintTemplate> LoadTemplateBody(const TTemplateStore& store, const QString& printId) {
    QByteArray body;
    if (!store.dir.isEmpty()) {
        const QString path = TemplateBodyPath(store.dir, printId);
        QFile f(path);
        // An empty id, a missing file and a file that cannot be opened all give the same warning
        // and no template.
        if (printId.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly)) {
            ShowWarning(QStringLiteral("报表模版文件:") + QDir::toNativeSeparators(path) + QStringLiteral("\r\n没有找到报表模版文件"));
            return std::nullopt;
        }
        body = f.readAll();
    } else {
        auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT * FROM ") + store.table + QStringLiteral(" WHERE PRINT_ID = ") +
                                       Quoted(printId));
        if (!q || q->isEmpty()) {
            ShowWarning(QStringLiteral("数据库里没有找到报表模版文件"));
            return std::nullopt;
        }
        // PRINT_TABLE is read as raw bytes and parsed like a file body, so both stores share the
        // fromJson check below.
        body = q->fieldByName(QStringLiteral("PRINT_TABLE")).value().toByteArray();
    }
    auto t = TPrintTemplate::fromJson(body);
    // A body that was found but does not parse warns differently from one that is missing.
    if (!t) ShowWarning(QStringLiteral("报表模版文件格式错误,不能打开报表模版"));
    return t;
}

bool SaveTemplateBody(const TTemplateStore& store, const QString& printId, const TPrintTemplate& body) {
    if (printId.isEmpty()) {
        ShowWarning(QStringLiteral("没有报表模板记录编号,报表模板不能保存"));
        return false;
    }
    if (store.dir.isEmpty() && store.table.isEmpty()) {
        ShowWarning(QStringLiteral("没有保存模板文件的路经或数据表,不能保存报表模板文件"));
        return false;
    }
    if (!store.dir.isEmpty()) {
        // Creates the folder on first save; a failure to create it surfaces as the open failing
        // below.
        QDir().mkpath(store.dir);
        QSaveFile f(TemplateBodyPath(store.dir, printId));
        // Shop data: readable by its owner only, as the database beside it.
        if (f.open(QIODevice::WriteOnly) && f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
            f.write(body.toJson()) >= 0 && f.commit())
            return true;
        ShowWarning(QStringLiteral("报表模板保存过程发生错误"));
        return false;
    }
    // The old row is deleted and the new one inserted, with commit reached only after both. An
    // exception from either statement skips the commit.
    Transaction tx(kDb);
    TQuery q(kDb);
    // The id and the body are bound as parameters; only the table name is joined into the text.
    q.setSql(QStringLiteral("DELETE FROM ") + store.table + QStringLiteral(" WHERE PRINT_ID = :PRINT_ID"));
    q.setParam(QStringLiteral("PRINT_ID"), printId);
    try {
        q.execSql();
        q.setSql(QStringLiteral("INSERT INTO ") + store.table + QStringLiteral("(PRINT_ID,PRINT_TABLE) VALUES(:PRINT_ID,:PRINT_TABLE)"));
        q.setParam(QStringLiteral("PRINT_ID"), printId);
        q.setParam(QStringLiteral("PRINT_TABLE"), body.toJson());
        q.execSql();
        tx.commit();
        return true;
    } catch (const std::exception&) {
        ShowWarning(QStringLiteral("报表模板保存过程发生错误"));
        return false;
    }
}

bool DeleteTemplateBody(const TTemplateStore& store, const QString& printId) {
    bool ok = true;
    if (!store.dir.isEmpty()) {
        const QString path = TemplateBodyPath(store.dir, printId);
        // An empty id or an already missing file counts as deleted; only a failed remove is an
        // error.
        ok = printId.isEmpty() || !QFile::exists(path) || QFile::remove(path);
    } else if (!store.table.isEmpty()) {
        ok = ExecSql(kDb, QStringLiteral("DELETE FROM ") + store.table + QStringLiteral(" WHERE PRINT_ID = ") + Quoted(printId));
    }
    // A store with neither dir nor table does nothing and reports success.
    if (!ok) ShowWarning(QStringLiteral("报表模板删除过程发生错误"));
    return ok;
}

}  // namespace kv
