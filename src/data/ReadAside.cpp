/*
 * Runs a local-dialect statement on a database's second connection in a worker thread, while the
 * caller waits through a replaceable hook that can stop it. The rows, a stop and any engine error
 * reach the caller only after the worker is joined.
 */
#include "data/ReadAside.h"

#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Engine.h"
#include "data/Errors.h"

#include <QMutex>
#include <atomic>
#include <exception>
#include <thread>

namespace kv {

namespace {

ReadWaitHook& waitHook() {
    static ReadWaitHook hook;
    return hook;
}

// One read at a time on a database's second connection.
QMutex& asideMutex() {
    static QMutex m;
    return m;
}

}  // namespace

ReadWaitHook SetReadWaitHook(ReadWaitHook hook) {
    ReadWaitHook previous = std::move(waitHook());
    waitHook() = std::move(hook);
    return previous;
}

RowsRead ReadAside(Database& db, const QString& localSql, bool parseParameters, const QVariantHash& params) {
    QMutexLocker lock(&asideMutex());
    Engine& engine = db.aside();
    const Translation tr = TranslateSql(localSql, parseParameters, engine.kind());
    RowsRead out;
    std::exception_ptr failure;
    std::atomic<bool> done{false}, stopped{false};
    std::thread reader([&] {
        try {
            auto st = engine.prepare(tr.sql, int(tr.parameters.size()));
            for (int i = 0; i < tr.parameters.size(); ++i) st->bind(i + 1, params.value(tr.parameters[i]));
            const int columns = st->columnCount();
            for (int i = 0; i < columns; ++i) {
                out.names << st->columnName(i);
                const QString table = st->originTable(i), column = st->originColumn(i);
                // Expression columns have no origin table or column, so they get a null schema
                // column.
                const TableDef* def = table.isEmpty() || column.isEmpty() ? nullptr : FindTable(table);
                out.columns << (def ? def->column(column) : nullptr);
            }
            // Checked before each step, so a stop ends the loop after the current row.
            while (!stopped && st->step()) {
                QVector<QVariant> row(columns);
                for (int i = 0; i < columns; ++i) row[i] = st->value(i);
                out.rows.append(std::move(row));
            }
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    const auto stop = [&] {
        stopped = true;
        engine.interrupt();
    };
    // Without a hook, the join below simply waits for the whole read.
    if (waitHook()) waitHook()([&] { return done.load(); }, stop);
    reader.join();
    // Tested before the failure: a stop may also make the interrupted statement fail, and it is
    // the stop that gets reported rather than that error.
    if (stopped) AbortAction();
    if (failure) std::rethrow_exception(failure);
    return out;
}

}  // namespace kv
