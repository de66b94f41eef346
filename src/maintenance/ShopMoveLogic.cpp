#include "maintenance/ShopMoveLogic.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/Errors.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>

namespace kv {
namespace {

constexpr const char* kBodies = "SYS_PRINT_DATA_TABLE";

bool onServer(Database& db) { return db.engine().kind() == EngineKind::Postgres; }

// The columns of a described table that a database has.
QStringList presentColumns(Database& db, const TableDef& t) {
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
    Statement st = db.prepare(QStringLiteral("SELECT DISTINCT PRINT_ID FROM SYS_PRINT_NAME_TABLE ORDER BY PRINT_ID"));
    while (st.next()) {
        const QString id = st.value(0).toString();
        if (id.isEmpty() || id.contains(QLatin1Char('/')) || id.startsWith(QLatin1Char('.'))) continue;
        QFile f(QDir(db.dataDir()).filePath(id));
        if (f.open(QIODevice::ReadOnly)) bodies.append({id, f.readAll()});
    }
    return bodies;
}

void WriteTemplateBodies(Database& db, const QList<std::pair<QString, QByteArray>>& bodies) {
    if (onServer(db)) {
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
    for (const auto& [id, body] : bodies)
        if (!WriteFileAtomically(QDir(db.dataDir()).filePath(id), body))
            throw DatabaseError(QStringLiteral("不能写入文件: ") + QDir(db.dataDir()).filePath(id));
}

void CopyShopRows(Database& from, Database& to) {
    const QList<std::pair<QString, QByteArray>> bodies = ReadTemplateBodies(from);
    const QStringList fromTables = from.engine().tables();
    Transaction tx(to);
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        to.execute(QStringLiteral("DELETE FROM ") + name);
        if (!fromTables.contains(name)) continue;
        const QStringList target = presentColumns(to, t);
        QStringList cols;
        for (const QString& c : presentColumns(from, t))
            if (target.contains(c)) cols << c;
        if (cols.isEmpty()) continue;
        QStringList marks;
        for (const QString& c : cols) marks << QLatin1Char(':') + c;
        Statement read = from.prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), name));
        Statement write = to.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                         .arg(name, cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        while (read.next()) {
            for (int i = 0; i < cols.size(); ++i) write.bind(i + 1, read.value(i));
            write.execute();
        }
    }
    // Bodies kept as files by the embedded engine live in the server's table, and back.
    if (onServer(to)) WriteTemplateBodies(to, bodies);
    tx.commit();
    if (!onServer(to)) WriteTemplateBodies(to, bodies);
}

QStringList CompareShops(Database& a, Database& b) {
    QStringList differences;
    for (const TableDef& t : AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        QStringList sums{QStringLiteral("COUNT(*)")};
        const QStringList have = presentColumns(a, t);
        const QStringList other = presentColumns(b, t);
        QStringList numbers;
        for (const ColumnDef& c : t.columns)
            if ((c.type == ColumnType::Float || c.type == ColumnType::Integer) && have.contains(QString::fromLatin1(c.name)) &&
                other.contains(QString::fromLatin1(c.name)))
                numbers << QString::fromLatin1(c.name);
        for (const QString& c : numbers) sums << QStringLiteral("SUM(%1) AS S_%1").arg(c);
        const QString sql = QStringLiteral("SELECT %1 FROM %2").arg(sums.join(QLatin1Char(',')), name);
        Statement sa = a.prepare(sql), sb = b.prepare(sql);
        sa.next();
        sb.next();
        if (sa.value(0).toLongLong() != sb.value(0).toLongLong()) {
            differences << QStringLiteral("%1: %2 行 / %3 行").arg(name).arg(sa.value(0).toLongLong()).arg(sb.value(0).toLongLong());
            continue;
        }
        for (int i = 0; i < numbers.size(); ++i) {
            const double x = sa.value(i + 1).toDouble(), y = sb.value(i + 1).toDouble();
            if (std::fabs(x - y) > 0.005 + std::fabs(x) * 1e-12)
                differences << QStringLiteral("%1.%2: 合计 %3 / %4").arg(name, numbers[i]).arg(x, 0, 'f', 2).arg(y, 0, 'f', 2);
        }
    }
    return differences;
}

}  // namespace kv
