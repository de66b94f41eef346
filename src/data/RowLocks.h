#pragma once
// Row locks for a read followed by a write of a value computed from it (a moving-average
// cost, a rounded running total): locked first, the rows cannot change between the read
// and the write, so no other process's change is overwritten.

#include <QString>
#include <QVariantHash>

namespace kv {

class Database;

// Locks the rows of `table` that `where` selects until the current transaction ends;
// a row another writer holds is waited for. On the server this is SELECT ... FOR UPDATE,
// in the order `orderBy` gives (writers that lock several rows lock them in one order,
// so two of them never deadlock). On the embedded engine it is nothing: its write
// transaction already keeps every other writer out. Outside a transaction it throws:
// a lock would end with the statement.
void LockRows(Database& db, const QString& table, const QString& where, const QVariantHash& params = {},
              const QString& orderBy = {});

}  // namespace kv
