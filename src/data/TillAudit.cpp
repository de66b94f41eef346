/*
 * Writes and reads the till's audit rows in SYS_TILL_AUDIT_TABLE. TillAuditColumns and texts()
 * list the same eleven fields in the same order, and every function pairs them by position. The
 * writer binds column i to field i, the reader assigns fields by column index, and TillAuditLine
 * emits them in that order. Writing goes through whichever Database is given, while reading and
 * the SQL's row order use the main database.
 */
#include "data/TillAudit.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/GbkText.h"
#include "data/Schema.h"
#include "data/ShopUse.h"
#include "data/SqlText.h"

#include <QDateTime>

namespace kv {
namespace {

const char* const kTable = "SYS_TILL_AUDIT_TABLE";

// The value is cut to the column's schema width as GbkLeft measures it. A column with no width, or
// width 0, keeps the value whole.
QString fit(const QString& column, const QString& value) {
    const ColumnDef* c = FindTable(QString::fromLatin1(kTable))->column(column);
    return c && c->width > 0 ? GbkLeft(value, c->width) : value;
}

QStringList texts(const TillAuditRow& r) {
    return {r.time,    r.kind,      r.userId,   r.userName, r.sellId, r.sellRecordId,
            r.goodsId, r.goodsName, r.oldValue, r.newValue, r.till};
}

}  // namespace

QStringList TillAuditColumns() {
    return {QStringLiteral("AUDIT_TIME"),     QStringLiteral("AUDIT_KIND"),     QStringLiteral("USE_ID"),
            QStringLiteral("USE_NAME"),       QStringLiteral("SELL_ID"),        QStringLiteral("SELL_RECORD_ID"),
            QStringLiteral("ENDPRODUCT_ID"),  QStringLiteral("ENDPRODUCT_NAME"), QStringLiteral("OLD_VALUE"),
            QStringLiteral("NEW_VALUE"),      QStringLiteral("TILL_ID")};
}

void WriteTillAudit(TillAuditRow row) { WriteTillAudit(Database::main(), std::move(row)); }

void WriteTillAudit(Database& db, TillAuditRow row) {
    // The default time has second precision and the same text form that TillAuditSql compares
    // against.
    if (row.time.isEmpty()) row.time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (row.till.isEmpty()) row.till = ThisProcess().till;
    const QStringList columns = TillAuditColumns();
    const QStringList values = texts(row);
    QStringList names;
    QVariantHash params;
    for (qsizetype i = 0; i < columns.size(); ++i) {
        // Each column is bound as a named parameter :COLUMN. Empty text is stored as NULL rather
        // than as an empty string, and non-empty text is cut to fit.
        names << QLatin1Char(':') + columns[i];
        params.insert(columns[i], values[i].isEmpty() ? QVariant() : QVariant(fit(columns[i], values[i])));
    }
    // Only the fixed table and column names are spliced into the SQL; every value goes as a
    // parameter.
    db.execute(QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                   .arg(QString::fromLatin1(kTable), columns.join(QLatin1Char(',')), names.join(QLatin1Char(','))),
               params);
}

QString TillAuditSql(const QString& from, const QString& to, const QString& extra) {
    // AUDIT_TIME is compared as text. The bare from date sorts before any time on that day, and "
    // 23:59:59" after the to date takes in the whole last day, so both ends are inclusive.
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE AUDIT_TIME >= %2 AND AUDIT_TIME <= %3")
                      .arg(QString::fromLatin1(kTable), Quoted(from), Quoted(to + QStringLiteral(" 23:59:59")));
    // The extra condition is wrapped in parentheses so an OR inside it cannot escape the AND of
    // the date range.
    if (!extra.trimmed().isEmpty()) sql += QStringLiteral(" AND (") + extra + QLatin1Char(')');
    // Rows of one second in the order they were written (the row's place in the table).
    return sql + QStringLiteral(" ORDER BY AUDIT_TIME, ") +
           (Database::main().engine().kind() == EngineKind::Postgres ? QStringLiteral("ctid") : QStringLiteral("rowid"));
}

QList<TillAuditRow> ReadTillAudit(const QString& from, const QString& to) {
    Statement st = Database::main().prepare(TillAuditSql(from, to), false);
    QList<TillAuditRow> rows;
    while (st.next()) {
        auto v = [&](int i) { return st.value(i).toString(); };
        TillAuditRow r;
        r.time = v(0), r.kind = v(1), r.userId = v(2), r.userName = v(3), r.sellId = v(4), r.sellRecordId = v(5);
        r.goodsId = v(6), r.goodsName = v(7), r.oldValue = v(8), r.newValue = v(9);
        // Fields are read by position under SELECT *. A table with only ten columns gives no till,
        // and the field stays empty.
        r.till = st.columnCount() > 10 ? v(10) : QString();
        rows << r;
    }
    return rows;
}

QString TillAuditLine(const TillAuditRow& row) {
    QStringList t = texts(row);
    // Tabs and newlines inside a field become blanks, so the line stays one line with exactly
    // eleven tab-separated fields.
    for (QString& s : t) s.replace(QLatin1Char('\t'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return t.join(QLatin1Char('\t'));
}

}  // namespace kv
