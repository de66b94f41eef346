/*
 * Locks the selected rows for the rest of the current transaction, by SELECT ... FOR UPDATE on the
 * server and by nothing on the embedded engine.
 */
#include "data/RowLocks.h"

#include "data/Database.h"
#include "data/Engine.h"
#include "data/Errors.h"

namespace kv {

void LockRows(Database& db, const QString& table, const QString& where, const QVariantHash& params,
              const QString& orderBy) {
    // Checked before the engine test, so a call outside a transaction throws on both engines.
    if (db.transactionDepth() == 0)
        throw EngineError::known(0, QStringLiteral("LockRows outside a transaction: ") + table);
    if (db.engine().kind() != EngineKind::Postgres) return;
    QString sql = QStringLiteral("SELECT 1 FROM ") + table + QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    Statement st = db.prepare(sql + QStringLiteral(" FOR UPDATE"));
    for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
    while (st.next()) {
    }
}

}  // namespace kv
