#pragma once
// One transaction that writes many rows (an import): for its lifetime the connection
// keeps the pages it touches in memory, so the engine does not spill them to the log
// and read them back while the write lock is held.

namespace kv {

class Database;

class BulkWrite {
public:
    explicit BulkWrite(Database& db);
    ~BulkWrite();
    BulkWrite(const BulkWrite&) = delete;
    BulkWrite& operator=(const BulkWrite&) = delete;

private:
    Database& db_;
    int oldCacheSize_ = 0;
};

}  // namespace kv
