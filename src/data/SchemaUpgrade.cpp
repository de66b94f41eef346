#include "data/SchemaUpgrade.h"

#include "data/Database.h"
#include "data/Errors.h"
#include "data/GoodsLookup.h"
#include "data/PasswordHash.h"
#include "data/SafeFiles.h"
#include "data/Schema.h"
#include "data/SqliteEngine.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <sqlite3.h>

namespace kv {
namespace {

// Statements of the steps are in the local dialect, so that they run on either engine.
void exec(Database& db, const QString& sql) { db.prepare(sql, false).execute(); }

bool hasColumn(Database& db, const char* table, const char* column) {
    return db.engine().columns(QString::fromLatin1(table)).contains(QString::fromLatin1(column), Qt::CaseInsensitive);
}

// Adds a column as the current description has it, unless it is there already.
void addColumn(Database& db, const char* table, const char* column) {
    if (hasColumn(db, table, column)) return;
    exec(db, AddColumnStatement(*FindTable(QString::fromLatin1(table)), QString::fromLatin1(column), db.engine().kind()));
}

QStringList columnsOf(Database& db, const QString& table) { return db.engine().columns(table); }

// Creates a described table that is missing.
void createTable(Database& db, const char* table) {
    const TableDef& def = *FindTable(QString::fromLatin1(table));
    if (db.engine().tables().contains(QString::fromLatin1(table))) return;
    for (const QString& sql : CreateTableStatements(def, db.engine().kind())) exec(db, sql);
}

// The reference rows of one table, as a new shop gets them.
void insertReferenceRows(Database& db, const char* table) {
    for (const ReferenceRow& row : ReferenceRows()) {
        if (QLatin1String(row.table) != QLatin1String(table)) continue;
        QStringList cols, marks;
        for (const auto& [col, value] : row.values) {
            cols << QString::fromUtf8(col);
            marks << QStringLiteral(":") + QString::fromUtf8(col);
        }
        Statement st = db.prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                      .arg(QString::fromUtf8(row.table), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto& [col, value] : row.values) st.bind(QString::fromUtf8(col), value);
        st.execute();
    }
}

// Rebuilds a table as the current description has it, keeping its rows: the engine
// cannot change a column's width check in place. Nothing happens when the table is
// already as described.
void rebuildTable(Database& db, const char* table) {
    // A server database is made with the current description: only files are older.
    SqliteEngine* file = db.sqlite();
    if (!file) return;
    const TableDef& def = *FindTable(QString::fromLatin1(table));
    const QString name = QString::fromLatin1(table);
    const QStringList create = CreateTableStatements(def, EngineKind::Sqlite);
    if (file->storedCreateText(name) == create.first()) return;
    const QString old = name + QStringLiteral("_OLD_COPY");
    QStringList common;
    const QStringList had = columnsOf(db, name);
    for (const ColumnDef& c : def.columns)
        if (had.contains(QString::fromLatin1(c.name), Qt::CaseInsensitive)) common << QString::fromLatin1(c.name);
    // Triggers go with the old table; they are made again on the new one.
    QStringList triggers;
    {
        Statement st = db.prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = '%1'").arg(name), false);
        while (st.next()) triggers << st.value(0).toString();
    }
    // Legacy renaming leaves views and triggers of other tables naming the table alone.
    exec(db, QStringLiteral("PRAGMA legacy_alter_table = ON"));
    exec(db, QStringLiteral("ALTER TABLE \"%1\" RENAME TO \"%2\"").arg(name, old));
    exec(db, QStringLiteral("PRAGMA legacy_alter_table = OFF"));
    exec(db, create.first());
    exec(db, QStringLiteral("INSERT INTO \"%1\"(%2) SELECT %2 FROM \"%3\"").arg(name, common.join(QLatin1Char(',')), old));
    exec(db, QStringLiteral("DROP TABLE \"%1\"").arg(old));  // takes its indexes and triggers along
    for (qsizetype i = 1; i < create.size(); ++i) exec(db, create[i]);
    for (const QString& sql : triggers) exec(db, sql);
}

}  // namespace

int HashPlainPasswords(Database& db) {
    std::vector<std::pair<QString, QString>> plain;
    {
        Statement st = db.prepare(
            QStringLiteral("SELECT USE_ID, USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_PASSWORD IS NOT NULL"), false);
        while (st.next()) {
            const QString stored = st.value(1).toString();
            if (!IsPasswordHash(stored)) plain.emplace_back(st.value(0).toString(), stored);
        }
    }
    Statement update = db.prepare(QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = :P WHERE USE_ID = :I"));
    for (const auto& [id, password] : plain) {
        update.bind(QStringLiteral("P"), HashPassword(password));
        update.bind(QStringLiteral("I"), id);
        update.execute();
    }
    return int(plain.size());
}


void CreateGoodsReportIndexes(Database& db) {
    // Grouping columns first so the grouping needs no sort, then the category, the
    // document key the date filter tests, and every column the sums read.
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS KV_POS_DETAIL_TABLE_GOODS_SUMS ON \"KV_POS_DETAIL_TABLE\" "
                            "(ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,SELL_RECORD_ID,SELL_MONEY,"
                            "SELL_NUMBER,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,SELL_COST_PRICE,RETURN_MONEY,RETURN_NUMBER,"
                            "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE)"));
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS KV_STOCK_DETAIL_TABLE_GOODS_SUMS ON \"KV_STOCK_DETAIL_TABLE\" "
                            "(ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,BILL_RECORD_ID,STOCK_NUMBER,"
                            "STOCK_MONEY,STOCK_TAX_MONEY,STOCK_DETAIL_MONEY,STOCK_COST_PRICE,RETURN_NUMBER,RETURN_MONEY,"
                            "RETURN_TAX_MONEY,RETURN_DETAIL_MONEY,RETURN_COST_PRICE)"));
}

void CreateLineDateColumn(Database& db) {
    addColumn(db, "KV_POS_DETAIL_TABLE", "SELL_DATE");
    exec(db, QStringLiteral("UPDATE KV_POS_DETAIL_TABLE SET SELL_DATE = (SELECT MAX(M.SELL_DATE) FROM KV_POS_MASTER_TABLE M "
                            "WHERE M.SELL_RECORD_ID = KV_POS_DETAIL_TABLE.SELL_RECORD_ID) WHERE SELL_DATE IS NULL"));
    // The goods report walks the lines in goods order and tests each line's own date;
    // the ticket key stays for lines that have no date.
    exec(db, QStringLiteral("DROP INDEX IF EXISTS KV_POS_DETAIL_TABLE_GOODS_SUMS"));
    exec(db, QStringLiteral("CREATE INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS ON \"KV_POS_DETAIL_TABLE\" "
                            "(ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,ENDPRODUCT_TYPE_ID,SELL_DATE,SELL_RECORD_ID,SELL_MONEY,"
                            "SELL_NUMBER,SELL_KICKBACK_MONEY,SELL_REAL_MONEY,SELL_COST_PRICE,RETURN_MONEY,RETURN_NUMBER,"
                            "RETURN_KICKBACK_MONEY,RETURN_REAL_MONEY,RETURN_COST_PRICE)"));
    // The charts read a few days of lines: date first, then what they sum.
    exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS KV_POS_DETAIL_TABLE_DAY_SUMS ON \"KV_POS_DETAIL_TABLE\" "
                            "(SELL_DATE,ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME,SELL_REAL_MONEY,SELL_COST_PRICE,SELL_NUMBER,"
                            "RETURN_REAL_MONEY,RETURN_COST_PRICE,RETURN_NUMBER)"));
}

namespace {

void NarrowKeptLineIndexes(Database& db) {
    // The goods-ordered covering index begins with the goods code: lines by code need no
    // index of their own. Kept by a shop made before the description left it out.
    exec(db, QStringLiteral("DROP INDEX IF EXISTS \"IX_KV_POS_DETAIL_TABLE_3\""));
    // Only a return names the line it takes back: the index keeps those lines alone.
    for (const char* t : {"KV_POS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE"}) {
        exec(db, QStringLiteral("DROP INDEX IF EXISTS %1_ORIGINAL").arg(QLatin1String(t)));
        exec(db, QStringLiteral("CREATE INDEX %1_ORIGINAL ON \"%1\" (ORIGINAL_RECORD_ID, ORIGINAL_DETAIL_ID) "
                                "WHERE ORIGINAL_RECORD_ID IS NOT NULL")
                     .arg(QLatin1String(t)));
    }
}

}  // namespace

void AddMissingPrograms(Database& db) {
    // A new database gets its rows after the steps: only groups already stored gain programs.
    Statement has = db.prepare(QStringLiteral("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE WHERE COMPOSE_ID = :C AND PROGRAM_ID = :P"));
    Statement group = db.prepare(QStringLiteral("SELECT COUNT(*) FROM SYS_COMPOSE_TABLE WHERE COMPOSE_ID = :C"));
    for (const ReferenceRow& row : ReferenceRows()) {
        if (QLatin1String(row.table) != QLatin1String("SYS_PROGRAM_TABLE")) continue;
        QVariantHash v;
        for (const auto& [col, value] : row.values) v.insert(QString::fromLatin1(col), value);
        group.bind(QStringLiteral("C"), v.value(QStringLiteral("COMPOSE_ID")));
        group.next();
        const bool groupStored = group.value(0).toInt() > 0;
        group.reset();
        if (!groupStored) continue;
        has.bind(QStringLiteral("C"), v.value(QStringLiteral("COMPOSE_ID")));
        has.bind(QStringLiteral("P"), v.value(QStringLiteral("PROGRAM_ID")));
        has.next();
        const bool stored = has.value(0).toInt() > 0;
        has.reset();
        if (stored) continue;
        QStringList cols, marks;
        for (const auto& [col, value] : row.values) {
            cols << QString::fromLatin1(col);
            marks << QStringLiteral(":") + QString::fromLatin1(col);
        }
        Statement insert = db.prepare(QStringLiteral("INSERT INTO SYS_PROGRAM_TABLE (%1) VALUES (%2)")
                                          .arg(cols.join(QLatin1Char(',')), marks.join(QLatin1Char(','))));
        for (const auto& [col, value] : row.values) insert.bind(QString::fromLatin1(col), value);
        insert.execute();
        // The system users may open the new window at once, as after a first run.
        Statement grant = db.prepare(
            QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,DELETE_RIGHT,BROWSE_RIGHT,"
                           "PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) SELECT USE_ID,:C,:P,'是','是','是','是','是','是','是' FROM "
                           "SYS_USER_TABLE WHERE SYS_USER = '是'"));
        grant.bind(QStringLiteral("C"), v.value(QStringLiteral("COMPOSE_ID")));
        grant.bind(QStringLiteral("P"), v.value(QStringLiteral("PROGRAM_ID")));
        grant.execute();
    }
}

void RunSchemaSteps(Database& db) {
    for (const SchemaStep& step : SchemaSteps()) step.run(db);
}

namespace {

// A consistent copy of the file through the engine's online backup (the live file may
// have a log beside it). A server database needs none: its upgrade is one transaction
// of DDL, all or nothing.
QString keepCopy(Database& db, int from) {
    SqliteEngine* file = db.sqlite();
    if (!file) return {};
    const QString folder = QDir(db.dataDir()).filePath(QStringLiteral("upgrade-copies"));
    if (!MakePrivateDir(folder)) throw DatabaseError(QStringLiteral("不能建立数据库升级前的备份文件夹: ") + folder);
    const QString path = QDir(folder).filePath(QStringLiteral("kvshop-v%1-%2.sqlite")
                                                   .arg(from)
                                                   .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    try {
        SqliteEngine::copyFile(file->handle(), path);
    } catch (const Exception&) {
        throw DatabaseError(QStringLiteral("数据库升级前的备份文件不能建立: ") + path);
    }
    return path;
}

// The copy kept before the passwords were hashed would hand the old plain passwords to
// anyone who copies the data folder: they are hashed there too. The copy keeps its old
// table (its width check is set aside for this one write; the old bytes are overwritten), so putting it back and opening
// it upgrades it as before, and a hash is never hashed twice.
bool hashPasswordsInCopy(const QString& path) {
    sqlite3* copy = nullptr;
    bool ok = sqlite3_open_v2(path.toUtf8().constData(), &copy, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
              sqlite3_exec(copy, "PRAGMA ignore_check_constraints = ON; PRAGMA secure_delete = ON; BEGIN IMMEDIATE", nullptr, nullptr, nullptr) ==
                  SQLITE_OK;
    std::vector<std::pair<QString, QString>> plain;
    sqlite3_stmt* st = nullptr;
    if (ok && sqlite3_prepare_v2(copy, "SELECT USE_ID, USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_PASSWORD IS NOT NULL",
                                 -1, &st, nullptr) == SQLITE_OK) {
        while (sqlite3_step(st) == SQLITE_ROW) {
            const QString stored = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            if (!IsPasswordHash(stored))
                plain.emplace_back(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))), stored);
        }
    } else {
        ok = false;
    }
    sqlite3_finalize(st);
    st = nullptr;
    if (ok && sqlite3_prepare_v2(copy, "UPDATE SYS_USER_TABLE SET USE_PASSWORD = ? WHERE USE_ID = ?", -1, &st, nullptr) ==
                  SQLITE_OK) {
        for (const auto& [id, password] : plain) {
            const QByteArray hash = HashPassword(password).toUtf8(), key = id.toUtf8();
            sqlite3_bind_text(st, 1, hash.constData(), int(hash.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
            ok = ok && sqlite3_step(st) == SQLITE_DONE;
            sqlite3_reset(st);
        }
    } else {
        ok = false;
    }
    sqlite3_finalize(st);
    if (copy) ok = ok && sqlite3_exec(copy, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(copy);
    return ok;
}

// The first version whose passwords are hashes.
constexpr int kHashedPasswordsVersion = 5;

}  // namespace

const std::vector<SchemaStep>& SchemaSteps() {
    static const std::vector<SchemaStep> steps = {
        {2, "KV_EMPLOYEE_TABLE gains COMPANY_NAME, the department name the employee window writes",
         [](Database& db) { addColumn(db, "KV_EMPLOYEE_TABLE", "COMPANY_NAME"); }},
        {3, "the cashier's goods look-up finds names through a trigram index kept by triggers",
         [](Database& db) { CreateGoodsNameIndex(db); }},
        {kHashedPasswordsVersion, "SYS_USER_TABLE keeps passwords as salted hashes in a wider USE_PASSWORD",
         [](Database& db) {
             rebuildTable(db, "SYS_USER_TABLE");
             HashPlainPasswords(db);
         }},
        {6, "SYS_TILL_AUDIT_TABLE records drawer openings, deletions, price changes and cashier changes",
         [](Database& db) { createTable(db, "SYS_TILL_AUDIT_TABLE"); }},
        {8, "settled ticket lines are found by goods name through an index",
         [](Database& db) {
             exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS KV_POS_DETAIL_TABLE_GOODS_NAME ON "
                                     "\"KV_POS_DETAIL_TABLE\" (ENDPRODUCT_NAME)"));
         }},
        {10, "the sales and purchase goods reports read their sums from covering indexes in goods order",
         [](Database& db) { CreateGoodsReportIndexes(db); }},
        {11, "tickets record the till that rang them up (TILL_ID)",
         [](Database& db) {
             for (const char* t : {"KV_POS_SELL_MASTER_TABLE", "KV_TPOS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE"})
                 addColumn(db, t, "TILL_ID");
         }},
        {13, "kept ticket lines carry their ticket's date (SELL_DATE) for the date-range sums and the charts",
         [](Database& db) { CreateLineDateColumn(db); }},
        {14, "stock takes, selling-price history and the rights of the new back-office windows",
         [](Database& db) {
             for (const char* t : {"KV_CHECK_MASTER_TABLE", "KV_CHECK_DETAIL_TABLE", "KV_PRICE_CHANGE_TABLE"}) createTable(db, t);
             AddMissingPrograms(db);
         }},
        {15, "tickets are paid by several tenders (KV_TENDER_TABLE, the tenders of open, kept and settled tickets) "
             "and cash is counted at a cashier change and at the settlement (KV_CASH_COUNT_TABLE)",
         [](Database& db) {
             // A shop that had no tenders gets the default ones; its earlier tickets count as
             // paid in cash.
             const bool had = db.engine().tables().contains(QStringLiteral("KV_TENDER_TABLE"));
             for (const char* t : {"KV_TENDER_TABLE", "KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE",
                                   "KV_SUM_POS_TENDER_TABLE", "KV_CASH_COUNT_TABLE"})
                 createTable(db, t);
             if (!had) insertReferenceRows(db, "KV_TENDER_TABLE");
         }},
        {16, "a return records the ticket and the lines it takes goods back from (ORIGINAL_ columns)",
         [](Database& db) {
             for (const char* t : {"KV_POS_SELL_MASTER_TABLE", "KV_TPOS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE"})
                 for (const char* c : {"ORIGINAL_SELL_ID", "ORIGINAL_RECORD_ID"}) addColumn(db, t, c);
             for (const char* t : {"KV_POS_SELL_DETAIL_TABLE", "KV_TPOS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE"})
                 for (const char* c : {"ORIGINAL_RECORD_ID", "ORIGINAL_DETAIL_ID"}) addColumn(db, t, c);
             // What was returned of a line is summed over the returns that name it.
             for (const char* t : {"KV_POS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE"})
                 exec(db, QStringLiteral("CREATE INDEX IF NOT EXISTS %1_ORIGINAL ON \"%1\" (ORIGINAL_RECORD_ID, ORIGINAL_DETAIL_ID)")
                              .arg(QLatin1String(t)));
         }},
        {17, "the till audit records the till of each row (TILL_ID); a held ticket is marked (HELD)",
         [](Database& db) {
             addColumn(db, "SYS_TILL_AUDIT_TABLE", "TILL_ID");
             for (const char* t : {"KV_POS_SELL_MASTER_TABLE", "KV_TPOS_SELL_MASTER_TABLE"}) addColumn(db, t, "HELD");
         }},
        {18, "a settlement's 现金合计 (SELL_TOTAL_CASH_MONEY) is what its cash tender took, not every tender's",
         [](Database& db) {
             // Settlements paid by other tenders stored the net of all tenders; their cash
             // tender row holds the cash.
             exec(db, QStringLiteral(
                          "UPDATE KV_SUM_POS_MASTER_TABLE SET SELL_TOTAL_CASH_MONEY = (SELECT MAX(c.TOTAL_MONEY) FROM "
                          "KV_SUM_POS_TENDER_TABLE c WHERE c.SUM_RECORD_ID = KV_SUM_POS_MASTER_TABLE.SUM_RECORD_ID AND "
                          "c.CASH_TENDER = '是') WHERE EXISTS (SELECT 1 FROM KV_SUM_POS_TENDER_TABLE o WHERE o.SUM_RECORD_ID = "
                          "KV_SUM_POS_MASTER_TABLE.SUM_RECORD_ID AND o.CASH_TENDER <> '是') AND EXISTS (SELECT 1 FROM "
                          "KV_SUM_POS_TENDER_TABLE c WHERE c.SUM_RECORD_ID = KV_SUM_POS_MASTER_TABLE.SUM_RECORD_ID AND "
                          "c.CASH_TENDER = '是')"));
         }},
        {19, "kept ticket lines drop the goods-code index (the goods reports' index serves it); the index of returned "
             "lines holds returns only",
         [](Database& db) { NarrowKeptLineIndexes(db); }},
    };
    return steps;
}

int CurrentSchemaVersion() { return SchemaSteps().empty() ? 1 : SchemaSteps().back().to; }

int StoredSchemaVersion(Database& db) {
    const int v = db.engine().schemaVersion();
    return v <= 0 ? 1 : v;
}

void SetStoredSchemaVersion(Database& db, int version) { db.engine().setSchemaVersion(version); }

QString SchemaTooNewText(int stored, int current) {
    return QStringLiteral("数据库的结构版本(%1)比本程序的版本(%2)新,请使用新版本的程序打开这个数据库").arg(stored).arg(current);
}

QString SchemaUpgradeBlockedText(int stored, int current) {
    return QStringLiteral("数据库的结构需要从版本%1升级到版本%2,升级时不能有其它程序使用数据库:").arg(stored).arg(current);
}

SchemaUpgradeResult UpgradeSchema(Database& db) {
    SchemaUpgradeResult result;
    result.from = StoredSchemaVersion(db);
    result.to = CurrentSchemaVersion();
    if (result.from > result.to) throw DatabaseError(SchemaTooNewText(result.from, result.to));
    if (result.from == result.to) return result;
    result.copyPath = keepCopy(db, result.from);
    Transaction tx(db);
    for (const SchemaStep& step : SchemaSteps()) {
        if (step.to <= result.from) continue;
        try {
            step.run(db);
        } catch (const std::exception& e) {
            throw DatabaseError(QStringLiteral("数据库升级到版本%1时发生错误: ").arg(step.to) + QString::fromUtf8(e.what()));
        }
        result.done << QString::fromUtf8(step.what);
    }
    SetStoredSchemaVersion(db, result.to);
    tx.commit();
    if (!result.copyPath.isEmpty() && result.from < kHashedPasswordsVersion && !hashPasswordsInCopy(result.copyPath)) {
        // A copy that still shows the passwords is worse than none.
        QFile::remove(result.copyPath);
        result.copyPath.clear();
    }
    return result;
}

}  // namespace kv
