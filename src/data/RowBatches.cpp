/*
 * Bulk-loads rows through temporary tables. FreshTempTable gives an empty scratch table, and
 * InsertRows sends the rows as multi-row INSERT statements with numbered parameters, reusing one
 * prepared statement for every full batch.
 */
#include "data/RowBatches.h"

#include "data/Database.h"

#include <algorithm>
#include <optional>

namespace kv {

void FreshTempTable(Database& db, const QString& name, const QString& columns) {
    db.execute(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)").arg(name, columns));
    // When the table already exists, its rows go but its columns stay as they were.
    db.execute(QStringLiteral("DELETE FROM ") + name);
}

namespace {

QString insertText(const QString& table, const QStringList& columns, int rows) {
    QStringList tuples;
    int p = 0;
    for (int r = 0; r < rows; ++r) {
        QStringList marks;
        // Parameters run :P1, :P2 and on across all rows, so row r, column c is number
        // r*columns+c+1.
        for (int c = 0; c < columns.size(); ++c) marks << QStringLiteral(":P%1").arg(++p);
        tuples << QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3").arg(table, columns.join(QLatin1Char(',')), tuples.join(QLatin1Char(',')));
}

}  // namespace

void InsertRows(Database& db, const QString& table, const QStringList& columns, const QList<QVariantList>& rows) {
    if (rows.isEmpty() || columns.isEmpty()) return;
    // Well below both engines' limits on parameters, and a statement text the engine
    // parses quickly.
    const int perStatement = std::max(1, 960 / int(columns.size()));
    std::optional<Statement> full;
    for (qsizetype first = 0; first < rows.size(); first += perStatement) {
        const int n = int(std::min<qsizetype>(perStatement, rows.size() - first));
        std::optional<Statement> part;
        Statement* st = nullptr;
        if (n == perStatement) {
            if (!full) full.emplace(db.prepare(insertText(table, columns, n)));
            st = &*full;
        } else {
            part.emplace(db.prepare(insertText(table, columns, n)));
            st = &*part;
        }
        int index = 0;
        for (int r = 0; r < n; ++r)
            for (const QVariant& v : rows[first + r]) st->bind(++index, v);
        st->execute();
    }
}

}  // namespace kv
