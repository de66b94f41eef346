#pragma once
// A long read (a year's statistic) runs on the database's second connection in a thread
// of its own, so the program stays responsive: it shows that it is busy and the user
// may stop it. Without a wait hook (a tool, a test without windows) the caller waits.

#include "data/Schema.h"

#include <QList>
#include <QStringList>
#include <QVariantHash>
#include <QVector>
#include <functional>

namespace kv {

class Database;

struct RowsRead {
    QStringList names;                 // result columns
    QList<const ColumnDef*> columns;   // the schema column of each, null for expressions
    QList<QVector<QVariant>> rows;
};

// Reads every row of a statement of the local dialect. Throws Abort when the user
// stopped it, EngineError when the engine refused it.
RowsRead ReadAside(Database& db, const QString& localSql, bool parseParameters, const QVariantHash& params);

// How the program waits: `done` tells whether the read has ended, `stop` stops it. The
// hook returns once `done` says so (having called `stop` or not).
using ReadWaitHook = std::function<void(const std::function<bool()>& done, const std::function<void()>& stop)>;
ReadWaitHook SetReadWaitHook(ReadWaitHook hook);  // returns the previous hook

}  // namespace kv
