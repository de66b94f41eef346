/*
 * Turns the table definitions gathered into AllTables into DDL for either engine: column types,
 * named width checks and numbered indexes. Names are quoted for the embedded engine and left bare
 * for the server. FindTable looks a name up through an index built once on first use, and column
 * look-ups compare case-insensitively.
 */
#include "data/Schema.h"

#include <QHash>

namespace kv {

// Filled by SchemaSystemTables.cpp and SchemaDocumentTables.cpp.
void AppendSystemTables(std::vector<TableDef>& tables);
void AppendDocumentTables(std::vector<TableDef>& tables);

namespace {

// Table and column names: quoted as written in the file; bare on the server, which
// folds them to lower case (every statement names them bare as well).
QString quoted(const char* identifier, EngineKind engine) {
    // For example, GOODS becomes "GOODS" on the embedded engine and stays GOODS on the server.
    if (engine == EngineKind::Postgres) return QString::fromLatin1(identifier);
    return QLatin1Char('"') + QString::fromLatin1(identifier) + QLatin1Char('"');
}

QString sqlType(ColumnType type, EngineKind engine) {
    const bool server = engine == EngineKind::Postgres;
    switch (type) {
    case ColumnType::Text:
    case ColumnType::Memo:
    case ColumnType::Date:
    case ColumnType::Time:
    // Dates and times are stored as text on both engines, and Boolean shares the integer type.
    case ColumnType::DateTime: return QStringLiteral("TEXT");
    case ColumnType::Integer:
    case ColumnType::Boolean: return server ? QStringLiteral("BIGINT") : QStringLiteral("INTEGER");
    case ColumnType::Float:
    case ColumnType::Bcd: return server ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    case ColumnType::Blob: return server ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    }
    // Only reached for a value outside the listed enumerators.
    return QStringLiteral("TEXT");
}

QString indexStatement(const TableDef& table, int number, const std::vector<const char*>& columns,
                       bool unique, EngineKind engine) {
    QStringList cols;
    for (const char* c : columns) cols << quoted(c, engine);
    // For example, unique key index 1 of GOODS on ID gives CREATE UNIQUE INDEX "IX_GOODS_1" ON
    // "GOODS" ("ID") on the embedded engine; the index name stays quoted on the server too.
    return QStringLiteral("CREATE %1INDEX \"IX_%2_%3\" ON %4 (%5)")
        .arg(unique ? QStringLiteral("UNIQUE ") : QString(), QString::fromLatin1(table.name))
        .arg(number)
        .arg(quoted(table.name, engine), cols.join(QStringLiteral(", ")));
}

// Upper-case name without ".DB" -> position in AllTables(); built once, read on every column look-up.
const QHash<QString, int>& tableIndex() {
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const auto& tables = AllTables();
        // A later duplicate name replaces the earlier one's position.
        for (int i = 0; i < int(tables.size()); ++i) h.insert(QString::fromLatin1(tables[i].name), i);
        return h;
    }();
    return index;
}

}  // namespace

const ColumnDef* TableDef::column(const QString& name) const {
    for (const ColumnDef& c : columns)
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

QStringList TableDef::keyColumns() const {
    QStringList keys;
    for (const ColumnDef& c : columns)
        if (c.key) keys << QString::fromLatin1(c.name);
    return keys;
}

const std::vector<TableDef>& AllTables() {
    // System tables come first, then document tables; positions in this vector are what tableIndex
    // stores.
    static const std::vector<TableDef> tables = [] {
        std::vector<TableDef> t;
        AppendSystemTables(t);
        AppendDocumentTables(t);
        return t;
    }();
    return tables;
}

const TableDef* FindTable(const QString& name) {
    QString key = name.trimmed().toUpper();
    // For example, " goods.db " is trimmed and upper-cased to GOODS.DB, then looked up as GOODS.
    if (key.endsWith(QLatin1String(".DB"))) key.chop(3);
    const auto it = tableIndex().constFind(key);
    return it == tableIndex().constEnd() ? nullptr : &AllTables()[*it];
}

namespace {
// Named checks so that a failure tells which column was too long (the engine reads "W_").
QString widthCheck(const ColumnDef& c, EngineKind engine) {
    // A text's GBK length never exceeds its UTF-8 length: on the server the cheap test
    // spares the function call for nearly every value.
    if (engine == EngineKind::Postgres)
        return QStringLiteral("CONSTRAINT \"W_%1\" CHECK (octet_length(%2) <= %3 OR gbk_len(%2) <= %3)")
            .arg(QString::fromLatin1(c.name), quoted(c.name, engine))
            .arg(c.width);
    // For example, NAME with width 40 gives CONSTRAINT "W_NAME" CHECK (gbk_len("NAME") <= 40); the
    // server version tries octet_length first, which alone passes most values.
    return QStringLiteral("CONSTRAINT \"W_%1\" CHECK (gbk_len(%2) <= %3)")
        .arg(QString::fromLatin1(c.name), quoted(c.name, engine))
        .arg(c.width);
}
// Only text columns with a positive width get a check; memo columns and width 0 get none.
bool hasWidthCheck(const ColumnDef& c) { return c.type == ColumnType::Text && c.width > 0; }
}  // namespace

QString AddColumnStatement(const TableDef& table, const QString& column, EngineKind engine) {
    const ColumnDef* c = table.column(column);
    // Empty when the definition has no such column.
    if (!c) return {};
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3%4")
        .arg(quoted(table.name, engine), quoted(c->name, engine), sqlType(c->type, engine),
             hasWidthCheck(*c) ? QLatin1Char(' ') + widthCheck(*c, engine) : QString());
}

QStringList CreateTableStatements(const TableDef& table, EngineKind engine) {
    QStringList parts;
    for (const ColumnDef& c : table.columns) parts << quoted(c.name, engine) + QLatin1Char(' ') + sqlType(c.type, engine);
    for (const ColumnDef& c : table.columns)
        if (hasWidthCheck(c)) parts << widthCheck(c, engine);

    QStringList statements;
    // Columns come first, then one width check per checked column, all inside one CREATE TABLE.
    statements << QStringLiteral("CREATE TABLE %1 (\n  %2\n)")
                      .arg(quoted(table.name, engine), parts.join(QStringLiteral(",\n  ")));

    int number = 0;
    std::vector<const char*> keys;
    for (const ColumnDef& c : table.columns)
        if (c.key) keys.push_back(c.name);
    // Key columns form index 1, unique only when the table says so; declared indexes follow as 2,
    // 3 and on, or start from 1 when there are no key columns.
    if (!keys.empty()) statements << indexStatement(table, ++number, keys, table.uniqueKey, engine);
    for (const IndexDef& index : table.indexes)
        statements << indexStatement(table, ++number, index.columns, index.unique, engine);
    return statements;
}

}  // namespace kv
