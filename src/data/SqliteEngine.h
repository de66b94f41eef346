#pragma once
// The embedded engine: one SQLite file, kvshop.sqlite, in a data directory. Besides the
// engine interface it offers what only a file has: a copy made before an upgrade, a
// rebuild of a damaged file, the raw handle for the few file tools in src/data.

#include "data/Engine.h"

#include <functional>

struct sqlite3;

namespace kv {

class SqliteEngine : public Engine {
public:
    enum class Mode { Existing, Create, ReadOnly };
    // Opens dataDir/kvshop.sqlite; EngineError when it cannot be opened.
    SqliteEngine(const QString& dataDir, Mode mode);
    ~SqliteEngine() override;

    EngineKind kind() const override { return EngineKind::Sqlite; }
    QString location() const override { return dataDir_; }
    std::unique_ptr<EngineStatement> prepare(const QString& sql, int parameters = 0) override;
    void exec(const QString& sql) override;
    void begin(bool write) override;
    void commit() override;
    void rollback() override;
    QStringList tables() override;
    QStringList columns(const QString& table) override;
    int schemaVersion() override;
    void setSchemaVersion(int version) override;
    void snapshot(const QString& sqliteFile) override;
    QStringList integrityCheck(const QString& table) override;
    void pack() override;
    void setFastCommits(bool on) override;
    std::unique_ptr<ShopUse> useShop(ShopUseMode mode) override;

    QString filePath() const;
    // False once the file at filePath() is no longer the one this engine has open.
    bool inPlace() const;
    // Called before every write that could reach the disk (a write transaction's begin
    // and commit, a write outside a transaction); it throws to refuse the write.
    void setWriteGuard(std::function<void()> guard) { writeGuard_ = std::move(guard); }
    void guardWrite() const {
        if (writeGuard_) writeGuard_();
    }
    // The CREATE text the file keeps for a table (empty when it has none).
    QString storedCreateText(const QString& table);
    [[noreturn]] void raise(int rc, const QString& context = {}) const;
    sqlite3* handle() const { return db_; }

    // The file against its own header (its length, its page count, its free pages): the
    // cheap part of integrityCheck(). Empty when sound.
    QStringList fileShape() const;
    // The integrity check of a file that is not open (a snapshot); empty when sound.
    static QStringList checkFile(const QString& file);
    // A consistent copy of an open database file through the engine's online backup.
    static void copyFile(sqlite3* from, const QString& to);

private:
    QString dataDir_;
    sqlite3* db_ = nullptr;
public:
    void interrupt() override;
private:
    bool readOnly_ = false;
    quint64 fileDev_ = 0, fileIno_ = 0;
    std::function<void()> writeGuard_;
};

// The engine's error entry for an SQLite result code (one mapping table).
struct EngineErrorEntry;
EngineErrorEntry SqliteErrorEntry(int rc, const QString& message);

}  // namespace kv
