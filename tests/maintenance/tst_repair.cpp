// Repair on real files: a sound database is only verified; one with a damaged index
// page is rebuilt with every row and reported per table; one that is no database at
// all is a failure, never "done".
#include "data/SqliteEngine.h"
#include "TestDatabase.h"

#include "data/TableUtility.h"
#include "maintenance/RepairLogic.h"

#include <QFile>
#include <QtTest>
#include <sqlite3.h>

using namespace kv;

namespace {

// Runs one statement and returns the first column of its first row as an int, or -1 when no row
// comes back; used here for an index's root page and for the page size.
int pageOf(Database& db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.sqlite()->handle(), sql, -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

void fillGoods(Database& db, int n) {
    // One transaction around all inserts; IDs are zero-padded to five digits, so i = 1999 gives
    // G01999, the row damagedIndexIsRebuilt looks up after the rebuild.
    Transaction tx(db);
    for (int i = 0; i < n; ++i)
        db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES (:ID, '货品')"),
                   {{QStringLiteral("ID"), QStringLiteral("G%1").arg(i, 5, 10, QLatin1Char('0'))}});
    tx.commit();
}

}  // namespace

class TestRepair : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void soundDatabaseIsOnlyVerified() {
        kvtest::TestDatabase t;
        fillGoods(t.db(), 10);
        QList<int> steps;
        // The callback records each step index; a sound database gets one call per table.
        const RepairResult r = RepairDatabase(t.db(), t.dataDir(), [&](int i, int) { steps << i; });
        QVERIFY(r.ok);
        QVERIFY(!r.rebuilt);
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(steps.size(), t.db().tableNames().size());
        // RepairCopyName puts the copy in the given folder and writes the time with a dot, so 5:06
        // becomes 05.06.
        QCOMPARE(RepairCopyName(QStringLiteral("/b"), QDateTime(QDate(2026, 3, 4), QTime(5, 6))),
                 QStringLiteral("/b/vevuvovi数据修复前2026-03-04 05.06备份文件"));
    }

    void damagedIndexIsRebuilt() {
        kvtest::TestDatabase t;
        fillGoods(t.db(), 2000);
        // Counted before the damage, to show afterwards that a rebuild of one table keeps the rows
        // of the others.
        const int switches = t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE"));
        QVERIFY(switches > 0);
        const int page = pageOf(t.db(), "SELECT rootpage FROM sqlite_master WHERE type = 'index' AND "
                                        "tbl_name = 'BOM_ENDPRODUCT_TABLE' ORDER BY rootpage LIMIT 1");
        const int pageSize = pageOf(t.db(), "PRAGMA page_size");
        QVERIFY(page > 1);
        const QString file = t.db().filePath();
        t.db().close();  // checkpoints the journal into the file
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Pages are numbered from 1, so page p starts at (p-1)*pageSize; page 3 with 4096-byte
            // pages starts at 8192, and the write begins at 8200.
            f.seek(qint64(page - 1) * pageSize + 8);
            f.write(QByteArray(300, '\x7f'));  // cell pointers of the index's root page
        }
        // Reopened so that verification reads the damaged file.
        t.db().open(t.dataDir());
        // The damage must be seen before the repair, or the checks below would prove nothing.
        QVERIFY(!TUVerifyTable(t.db(), QStringLiteral("BOM_ENDPRODUCT_TABLE.DB")).isEmpty());

        const RepairResult r = RepairDatabase(t.db(), t.dataDir());
        QVERIFY2(r.ok, qPrintable(r.lines.join('\n')));
        QVERIFY(r.rebuilt);
        QVERIFY(r.lines.first().startsWith(QStringLiteral("BOM_ENDPRODUCT_TABLE.DB 数据文件损坏: ")));
        QVERIFY(r.lines.contains(QStringLiteral("BOM_ENDPRODUCT_TABLE.DB 数据文件已修复, 保存了 2000 条记录")));
        // The line after the damage report is a rule of 51 dashes.
        QCOMPARE(r.lines[1], QString(51, QLatin1Char('-')));
        QVERIFY(t.db().isOpen());
        QVERIFY(TUVerifyDatabase(t.db()).isEmpty());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = 'G01999'")), 1);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE")), switches);  // other tables came along
    }

    void unreadableFileIsAFailure() {
        kvtest::TestDatabase t;
        const QString file = t.db().filePath();
        t.db().close();
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Bytes with no database header, so the file cannot be opened at all.
        f.write(QByteArray(8192, 'x'));
        f.close();
        const RepairResult r = RepairDatabase(t.db(), t.dataDir());
        QVERIFY(!r.ok);
        QVERIFY(r.lines.first().startsWith(QStringLiteral("数据库文件不能打开,不能修复")));
        QCOMPARE(QFile(file).size(), 8192);  // left as it was
    }
};

// Runs the test slots without a GUI application.
QTEST_GUILESS_MAIN(TestRepair)
#include "tst_repair.moc"
