/*
 * Reads a whole shop as text so that two shops, on either engine, can be compared. For every
 * schema table that the shop has, each row becomes "COLUMN=value|..." with the values formatted by
 * the schema's column type, and the rows of each table are sorted. Template bodies are gathered by
 * id: from SYS_PRINT_DATA_TABLE on a Postgres server, otherwise from files in the data directory
 * named after SYS_PRINT_NAME_TABLE's ids. ShopDifferences compares two such readings table by
 * table and lists a sample of the rows that differ.
 */
#include "ShopContents.h"

#include "data/Engine.h"
#include "data/Schema.h"

#include <QDir>
#include <QFile>

namespace kvtest {

namespace {

// Goes by the schema's type, not by the QVariant's, so the same value reads alike from both
// engines: integers and booleans as whole numbers, Float and Bcd with 17 significant digits, blobs
// as hex.
QString valueText(const QVariant& v, kv::ColumnType type) {
    if (!v.isValid() || v.isNull()) return QStringLiteral("<null>");
    switch (type) {
    case kv::ColumnType::Integer:
    case kv::ColumnType::Boolean: return QString::number(v.toLongLong());
    case kv::ColumnType::Float:
    case kv::ColumnType::Bcd: return QString::number(v.toDouble(), 'g', 17);
    case kv::ColumnType::Blob: return QString::fromLatin1(v.toByteArray().toHex());
    default: return v.toString();
    }
}

}  // namespace

// Rows of all tables together; template bodies are not counted.
int ShopContents::rows() const {
    int n = 0;
    for (const QStringList& t : tables) n += int(t.size());
    return n;
}

ShopContents ReadShopContents(kv::Database& db) {
    ShopContents c;
    const bool server = db.engine().kind() == kv::EngineKind::Postgres;
    const QStringList present = db.engine().tables();
    for (const kv::TableDef& t : kv::AllTables()) {
        const QString name = QString::fromLatin1(t.name);
        // Only tables and columns that both the schema and this shop have are read.
        if (!present.contains(name)) continue;
        const QStringList have = db.engine().columns(name);
        QStringList cols;
        QList<kv::ColumnType> types;
        for (const kv::ColumnDef& col : t.columns)
            if (have.contains(QString::fromLatin1(col.name))) {
                cols << QString::fromLatin1(col.name);
                types << col.type;
            }
        kv::Statement st = db.prepare(QStringLiteral("SELECT %1 FROM %2").arg(cols.join(QLatin1Char(',')), name));
        // On a server this table's rows become bodies; on a file shop its rows are read and
        // dropped, and the bodies come from files below.
        if (name == QLatin1String("SYS_PRINT_DATA_TABLE")) {
            const int id = int(cols.indexOf(QStringLiteral("PRINT_ID"))), body = int(cols.indexOf(QStringLiteral("PRINT_TABLE")));
            while (st.next())
                if (server) c.bodies.insert(st.value(id).toString(), st.value(body).toByteArray());
            continue;
        }
        QStringList rows;
        while (st.next()) {
            QStringList values;
            for (int i = 0; i < cols.size(); ++i) values << cols[i] + QLatin1Char('=') + valueText(st.value(i), types[i]);
            rows << values.join(QLatin1Char('|'));
        }
        // Sorted, so the order in which an engine returns rows does not matter.
        rows.sort();
        c.tables.insert(name, rows);
    }
    if (!server) {
        kv::Statement ids = db.prepare(QStringLiteral("SELECT DISTINCT PRINT_ID FROM SYS_PRINT_NAME_TABLE"));
        while (ids.next()) {
            // An id whose file cannot be opened gets no body.
            QFile f(QDir(db.dataDir()).filePath(ids.value(0).toString()));
            if (f.open(QIODevice::ReadOnly)) c.bodies.insert(ids.value(0).toString(), f.readAll());
        }
    }
    return c;
}

QStringList ShopDifferences(const ShopContents& a, const ShopContents& b) {
    QStringList out;
    QStringList names = a.tables.keys();
    for (const QString& n : b.tables.keys())
        if (!names.contains(n)) names << n;
    // The union of both sides' table names; a table missing on one side reads there as an empty
    // list.
    for (const QString& name : names) {
        const QStringList x = a.tables.value(name), y = b.tables.value(name);
        if (x == y) continue;
        int shown = 0;
        // shown counts every differing row, listed or not: at most 3 come from the first shop, and
        // the second adds rows only while the count is under 6, so ten differing rows in the first
        // leave none listed from the second.
        for (const QString& row : x)
            if (!y.contains(row) && shown++ < 3) out << name + QStringLiteral(" only in the first: ") + row;
        for (const QString& row : y)
            if (!x.contains(row) && shown++ < 6) out << name + QStringLiteral(" only in the second: ") + row;
        // The lists differ but no row is missing from either side: the same rows occur with other
        // multiplicities, since contains() ignores counts.
        if (shown == 0) out << name + QStringLiteral(": the same rows, other counts");
    }
    // Bodies are compared whole; the message names only the ids on each side.
    if (a.bodies != b.bodies)
        out << QStringLiteral("template bodies: %1 / %2").arg(QStringList(a.bodies.keys()).join(QLatin1Char(',')),
                                                               QStringList(b.bodies.keys()).join(QLatin1Char(',')));
    return out;
}

}  // namespace kvtest
