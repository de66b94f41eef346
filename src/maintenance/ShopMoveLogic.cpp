/*
 * Moves a shop's rows between two databases, each either the embedded file engine or a Postgres
 * server. Template bodies are files in the data directory on the embedded engine and rows of
 * SYS_PRINT_DATA_TABLE on a server, and ReadTemplateBodies and WriteTemplateBodies bridge the two.
 * CopyShopRows empties every described table in the target and fills it with the columns both
 * sides have, inside one transaction of the target. CompareShops then checks each table by row
 * count, sums of number columns and an order-independent fingerprint. MoveShop creates the target,
 * copies and compares. On failure, a server target is left uncommitted and a folder target is
 * restored through MadeShopFolder.
 */
#include "maintenance/ShopMoveLogic.h"

#include "data/Database.h"
#include "data/DirectorySwap.h"
#include "data/Engine.h"
#include "data/EngineLocation.h"
#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "data/ServerProblems.h"
#include "data/SqlFunctions.h"
#include "platform/EngineConfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cmath>

namespace kv {
namespace {

// The table that holds template bodies as rows; it is skipped whenever the two engines keep bodies
// differently.
constexpr const char* kBodies = "SYS_PRINT_DATA_TABLE";

// Only Postgres counts as a server; any other engine kind keeps bodies as files.
bool onServer(Database& db) { return db.engine().kind() == EngineKind::Postgres; }

// The columns of a described table that a database has.
QStringList presentColumns(Database& db, const TableDef& t) {
    // Columns are kept in the described order, not the engine's, so both databases give the same
    // column order for one table.
    const QStringList have = db.engine().columns(QString::fromLatin1(t.name));
    QStringList cols;
    for (const ColumnDef& c : t.columns)
        if (have.contains(QString::fromLatin1(c.name))) cols << QString::fromLatin1(c.name);
    return cols;
}

}  // namespace

QList<std::pair<QString, QByteArray>> ReadTemplateBodies(Database& db) {
    QList<std::pair<QString, QByteArray>> bodies;
    if (onServer(db)) {
        Statement st = db.prepare(QStringLiteral("SELECT PRINT_ID, PRINT_TABLE FROM SYS_PRINT_DATA_TABLE ORDER BY PRINT_ID"));
        while (st.next()) bodies.append({st.value(0).toString(), st.value(1).toByteArray()});
        return bodies;
    }
    // On the embedded engine, each id listed in SYS_PRINT_NAME_TABLE names a file in the data
    // directory.
    Statement st = db.prepare(QStringLiteral("SELECT DISTINCT PRINT_ID FROM SYS_PRINT_NAME_TABLE ORDER BY PRINT_ID"));
    while (st.next()) {
        const QString id = st.value(0).toString();
        // Ids that are empty, contain a slash or start with a dot are skipped, so the path below
        // names a file directly in the data directory. Files that cannot be opened are skipped
        // silently.
        if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.'))) continue;
        QFile f(QDir(db.dataDir()).filePath(id));
        if (f.open(QIODevice::ReadOnly)) bodies.append({id, f.readAll()});
    }
    return bodies;
}

void WriteTemplateBodies(Database& db, const QList<std::pair<QString, QByteArray>>& bodies) {
    if (onServer(db)) {
        // Each body replaces any row with its id by a delete then an insert; both statements are
        // prepared once and rebound for each body.
        Statement drop = db.prepare(QStringLiteral("DELETE FROM SYS_PRINT_DATA_TABLE WHERE PRINT_ID = :I"));
        Statement add = db.prepare(QStringLiteral("INSERT INTO SYS_PRINT_DATA_TABLE (PRINT_ID, PRINT_TABLE) VALUES (:I, :B)"));
        for (const auto& [id, body] : bodies) {
            drop.bind(QStringLiteral("I"), id);
            drop.execute();
            add.bind(QStringLiteral("I"), id);
            add.bind(QStringLiteral("B"), body);
            add.execute();
        }
        return;
    }
    // The first file that cannot be written throws; files already written stay.
    for (const auto& [id, body] : bodies)
        if (!WriteFileAtomically(QDir(db.dataDir()).filePath(id), body))
            throw DatabaseError(QStringLiteral("不能写入文件: ") + QDir(db.dataDir()).filePath(id));
}

// Template bodies are rows of SYS_PRINT_DATA_TABLE only on a server: between engines
// that keep them differently they travel as bodies, not as rows.
static bool bodiesAsRows(Database& a, Database& b) { return onServer(a) == onServer(b); }

void CopyShopRows(Database& from, Database& to) {
    // Bodies are read from the source before the target's transaction opens.
    const QList<std::pair<QString, QByteArray>> bodies = ReadTemplateBodies(from);
    const QStringList fromTables = from.engine().tables();
    Transaction tx(to);
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        // Every described table is emptied in the target, even one the source lacks, so nothing of
        // the target's earlier rows survives.
        to.execute(QStringLiteral("DELETE FROM ") + name);
        if (!fromTables.contains(name)) continue;
        if (name == QLatin1String(kBodies) && !bodiesAsRows(from, to)) continue;
        const QStringList target = presentColumns(to, t);
        QStringList cols;
        for (const QString& c : presentColumns(from, t))
            if (target.contains(c)) cols << c;
        // A table with no column in common is left empty.
        if (cols.isEmpty()) continue;
        QStringList marks;
        for (const QString& c : cols) marks << QLatin1Char(':') + c;
        Statement read = from.prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), name));
        Statement write = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        while (read.next()) {
            // Parameters are bound by position from 1, in the same order as the SELECT's columns.
            for (int i = 0; i < cols.size(); ++i) write.bind(i + 1, read.value(i));
            write.execute();
        }
    }
    // Bodies kept as files by the embedded engine live in the server's table, and back.
    if (onServer(to)) WriteTemplateBodies(to, bodies);
    tx.commit();
    if (!onServer(to)) WriteTemplateBodies(to, bodies);
}

namespace {

// A row's fingerprint: every value in a form both engines give alike (numbers as
// numbers, whatever the engine stores), so that a row reads the same on either side.
quint64 rowDigest(const Statement& st, const QList<ColumnType>& types) {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    for (int i = 0; i < types.size(); ++i) {
        const QVariant v = st.value(i);
        QByteArray text;
        // Nulls hash as their own fixed text, whatever the column type.
        if (v.isNull() || !v.isValid()) {
            text = QByteArrayLiteral("\0null");
        } else {
            switch (types[i]) {
            case ColumnType::Integer:
            // A boolean true and an integer 1 both give "1", whichever way an engine stores them.
            case ColumnType::Boolean: text = QByteArray::number(v.toLongLong()); break;
            case ColumnType::Float:
            // 17 significant digits give different text for different doubles; Bcd is read as a
            // double too.
            case ColumnType::Bcd: text = QByteArray::number(v.toDouble(), 'g', 17); break;
            case ColumnType::Blob: text = v.toByteArray(); break;
            default: text = v.toString().toUtf8();
            }
        }
        // The length prefix keeps values apart: ("ab","c") hashes "2:ab1:c" and ("a","bc") hashes
        // "1:a2:bc".
        hash.addData(QByteArray::number(text.size()) + ':' + text);
    }
    const QByteArray d = hash.result();
    quint64 n = 0;
    // The first 8 bytes of the SHA-1, most significant first, form the fingerprint.
    for (int i = 0; i < 8; ++i) n = (n << 8) | quint8(d[i]);
    return n;
}

// Count, money sums and the sum of the rows' fingerprints (the same whatever the order).
struct TableFigures {
    qint64 rows = 0;
    QList<double> sums;
    quint64 digest = 0;
};

TableFigures tableFigures(Database& db, const QString& table, const QStringList& cols, const QList<ColumnType>& types,
                          const QStringList& numbers) {
    TableFigures f;
    f.sums = QList<double>(numbers.size(), 0.0);
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), table));
    while (st.next()) {
        ++f.rows;
        // Fingerprints are summed with unsigned wraparound, so rows A,B and B,A give the same
        // digest.
        f.digest += rowDigest(st, types);
        // `numbers` is a subset of `cols` by construction, so indexOf always finds its column.
        for (int i = 0; i < numbers.size(); ++i) f.sums[i] += st.value(int(cols.indexOf(numbers[i]))).toDouble();
    }
    return f;
}

}  // namespace

QStringList CompareShops(Database& a, Database& b) {
    QStringList differences;
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        if (name == QLatin1String(kBodies) && !bodiesAsRows(a, b)) continue;
        const QStringList other = presentColumns(b, t);
        QStringList cols, numbers;
        QList<ColumnType> types;
        for (const QString& c : presentColumns(a, t)) {
            if (!other.contains(c)) continue;
            // `c` comes from t's own columns, so the definition is always found.
            const ColumnDef* def = t.column(c);
            cols << c;
            types << def->type;
            // Only Float and Integer columns are summed; Bcd columns count only in the
            // fingerprint.
            if (def->type == ColumnType::Float || def->type == ColumnType::Integer) numbers << c;
        }
        if (cols.isEmpty()) continue;
        const TableFigures x = tableFigures(a, name, cols, types, numbers), y = tableFigures(b, name, cols, types, numbers);
        // A count difference is reported alone; sums and content are not compared for that table.
        if (x.rows != y.rows) {
            differences << QStringLiteral("%1: %2 行 / %3 行").arg(name).arg(x.rows).arg(y.rows);
            continue;
        }
        bool sumsDiffer = false;
        for (int i = 0; i < numbers.size(); ++i) {
            // Tolerance is 0.005 plus a relative 1e-12. For example, 1000.00 against 1000.004
            // passes, but 1000.00 against 1000.01 is reported.
            if (std::fabs(x.sums[i] - y.sums[i]) <= 0.005 + std::fabs(x.sums[i]) * 1e-12) continue;
            sumsDiffer = true;
            differences << QStringLiteral("%1.%2: 合计 %3 / %4").arg(name, numbers[i]).arg(x.sums[i], 0, 'f', 2).arg(y.sums[i], 0, 'f', 2);
        }
        // The content line appears only when the sums agreed, so each table gives either sum lines
        // or one content line.
        if (!sumsDiffer && x.digest != y.digest) differences << QStringLiteral("%1: 行的内容不一致").arg(name);
    }
    // The template bodies, as each side keeps them.
    const auto sorted = [](QList<std::pair<QString, QByteArray>> bodies) {
        std::sort(bodies.begin(), bodies.end());
        return bodies;
    };
    if (sorted(ReadTemplateBodies(a)) != sorted(ReadTemplateBodies(b))) differences << QStringLiteral("打印模板的内容不一致");
    return differences;
}

// Records what already existed, so takeAway removes only what was absent here. It must be built
// before anything is created.
MadeShopFolder::MadeShopFolder(const QString& location) {
    dir_ = QDir::cleanPath(QDir(location).absolutePath());
    parent_ = QFileInfo(dir_).absolutePath();
    marker_ = QDir(parent_).filePath(QString::fromUtf8(kInstallMarker));
    dirExisted_ = QFileInfo(dir_).isDir();
    parentExisted_ = QFileInfo(parent_).isDir();
    markerExisted_ = QFileInfo::exists(marker_);
}

void MadeShopFolder::takeAway() const {
    if (dirExisted_) {
        QDir d(dir_);
        // A folder that existed is emptied but kept; subfolders are removed recursively, and
        // symlinks to folders are removed as entries only.
        for (const QFileInfo& f : d.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            f.isDir() && !f.isSymLink() ? QDir(f.absoluteFilePath()).removeRecursively() : QFile::remove(f.absoluteFilePath());
    } else {
        // A folder that did not exist is removed entirely.
        QDir(dir_).removeRecursively();
    }
    if (!markerExisted_) QFile::remove(marker_);
    // rmdir removes the parent only if it is empty.
    if (!parentExisted_) QDir().rmdir(parent_);
}

namespace {

QStringList comparedAfterMove(Database& from, Database& to) {
    QStringList differences = CompareShops(from, to);
    // For tests: the two sides disagree, as a copy that went wrong would leave them.
    if (FaultArmed("shop-move-differs")) differences << QStringLiteral("KVSHOP_FAULT: shop-move-differs");
    return differences;
}

// Into a server's empty database: its tables, their rows and the comparison are one
// transaction, so a refusal leaves the database as its administrator made it.
ShopMoveResult moveToServer(Database& from, const QString& target) {
    ShopMoveResult r;
    // A refusal found here ends the move before any connection is made.
    r.error = ConnectionPasswordRefusal(target);
    if (!r.error.isEmpty()) return r;
    try {
        Database to(QStringLiteral("KVMigrateTarget"));
        to.open(target, Database::OpenMode::Create);
        // An existing SYS_USER_TABLE is taken as an existing shop, and nothing is created.
        if (to.engine().tables().contains(QStringLiteral("SYS_USER_TABLE"))) {
            r.error = QStringLiteral("数据库服务器上已经有超市的数据库: ") + to.engine().location();
            return r;
        }
        // The transaction spans schema creation, the copy and the comparison.
        Transaction tx(to);
        to.createSchema();
        CopyShopRows(from, to);
        r.differences = comparedAfterMove(from, to);
        // Returning here skips the commit, and location and tables stay unset.
        if (!r.differences.isEmpty()) return r;
        tx.commit();
        r.location = to.engine().location();
        r.tables = int(to.tableNames().size());
    } catch (const ServerUnreachableError& e) {
        // An unreachable server's full text is reported as is; other failures get the creation
        // prefix.
        r.error = e.fullText();
    } catch (const Exception& e) {
        r.error = QStringLiteral("数据库建立错误: ") + e.message();
    }
    return r;
}

}  // namespace

ShopMoveResult MoveShop(Database& from, const QString& target) {
    // Server targets never use MadeShopFolder; their undo is the uncommitted transaction.
    if (IsServerLocation(target)) return moveToServer(from, target);
    ShopMoveResult r;
    // Built before CreateShopDatabase, so it records the disk as it was found.
    const MadeShopFolder made(target);
    r.error = CreateShopDatabase(target);
    if (!r.error.isEmpty()) return r;
    try {
        Database to(QStringLiteral("KVMigrateTarget"));
        to.open(target);
        CopyShopRows(from, to);
        r.differences = comparedAfterMove(from, to);
        r.location = to.engine().location();
        r.tables = int(to.tableNames().size());
    } catch (const Exception& e) {
        r.error = QStringLiteral("数据库建立错误: ") + e.message();
    }
    // Location and tables may already be filled in when only differences were found; the folder is
    // restored all the same.
    if (!r.error.isEmpty() || !r.differences.isEmpty()) made.takeAway();
    return r;
}

}  // namespace kv
