#include "data/BulkWrite.h"

#include "data/Database.h"

#include "data/SqliteEngine.h"

#include <sqlite3.h>

namespace kv {
namespace {

// Pages in memory for a bulk write: 256 MiB at most, taken only as pages are touched.
constexpr int kBulkCacheKiB = 256 * 1024;

int cacheSize(sqlite3* db) {
    sqlite3_stmt* st = nullptr;
    int size = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA cache_size", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        size = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return size;
}

void setCacheSize(sqlite3* db, int size) {
    sqlite3_exec(db, ("PRAGMA cache_size = " + QByteArray::number(size)).constData(), nullptr, nullptr, nullptr);
}

}  // namespace

BulkWrite::BulkWrite(Database& db) : db_(db) {
    if (!db_.isOpen()) return;
    SqliteEngine* file = db_.sqlite();
    if (!file) return;  // the server keeps its own caches
    oldCacheSize_ = cacheSize(file->handle());
    setCacheSize(file->handle(), -kBulkCacheKiB);
}

BulkWrite::~BulkWrite() {
    if (db_.isOpen() && db_.sqlite() && oldCacheSize_ != 0) setCacheSize(db_.sqlite()->handle(), oldCacheSize_);
}

}  // namespace kv
