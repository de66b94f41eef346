#pragma once
// The one-column code tables (invoice kinds, pay modes, posts ...) and how the code
// table window's query reads, checks and writes them.

#include <QString>
#include <vector>

namespace kv {

class TKVQuery;
struct TFieldsData;

// A field description with a label and kind ("C", "N", "D"), everything else default.
TFieldsData FieldRule(const QString& field, const QString& label, const QString& kind = QStringLiteral("C"));

struct CodeTableInfo {
    QString column;   // the value column, which is also the row's key
    QString caption;
    QString table;
};

// The code tables the window serves, in the order of the system's list.
const std::vector<CodeTableInfo>& CodeTables();
// The entry of a value column, null when the column is no code table's.
const CodeTableInfo* FindCodeTable(const QString& column);

QString CodeTableListSql(const CodeTableInfo& info);
// The rows whose value contains the trimmed text, found as typed.
QString CodeTableSearchSql(const CodeTableInfo& info, const QString& text);

// Field rules, duplicate check, audit values and update statements of the table.
void SetUpCodeTableQuery(TKVQuery& query, const CodeTableInfo& info);

}  // namespace kv
