// Backup and restore of a real shop database: the round trip, a snapshot that holds
// only committed work, and restores that must not harm the live data when the archive
// is truncated, damaged or holds no database of ours.
#include "data/SqliteEngine.h"
#include "TestDatabase.h"

#include "data/Errors.h"
#include "data/TableUtility.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/KVBackupFile.h"
#include "maintenance/PackTableLogic.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>

using namespace kv;

namespace {

// QVERIFY fails the current test and returns from this void helper when the file can't be opened;
// WriteOnly truncates an existing file, so afterwards it holds exactly the given bytes.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A missing or unreadable file gives an empty QByteArray, so a comparison against expected
// contents fails instead of stopping the run.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Named bind parameters carry the values, so a name with an apostrophe such as O'Brien or with CJK
// text goes in without any quoting.
void addGoods(Database& db, const QString& id, const QString& name) {
    db.execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES (:ID, :NAME)"),
               {{QStringLiteral("ID"), id}, {QStringLiteral("NAME"), name}});
}

// Ordering by ID lets callers compare the result to a literal list whatever order the rows were
// inserted in.
QStringList goods(kvtest::TestDatabase& t) {
    QStringList ids;
    Statement st = t.db().prepare(QStringLiteral("SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID"), false);
    while (st.next()) ids << st.value(0).toString();
    return ids;
}

// Lists the temporary entries that backup and restore create beside a directory. QDir::Hidden is
// needed because their names start with a dot. Every test expects the list to be empty once an
// operation has finished, whether it succeeded or was refused.
QStringList leftovers(const QString& parent) {
    return QDir(parent).entryList({QStringLiteral(".kvshop-restore-*"), QStringLiteral(".kvshop-old-*"),
                                   QStringLiteral(".kvshop-backup-*")},
                                  QDir::AllEntries | QDir::Hidden);
}

int freePages(Database& db) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db.sqlite()->handle(), "PRAGMA freelist_count", -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

}  // namespace

class TestBackupRestore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void roundTrip() {
        kvtest::TestDatabase t;
        // The apostrophe and the CJK characters in the name check that quoting and text encoding
        // survive the round trip.
        addGoods(t.db(), QStringLiteral("G1"), QStringLiteral("O'Brien 苹果"));
        // A template whose body is a file of the data directory: part of the shop.
        t.db().execute(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                                      "VALUES ('1Form', '模板', '1', 'T0001')"));
        writeFile(t.dataDir() + QStringLiteral("/T0001"), "模板 body");
        QTemporaryDir out;
        // The name is the folder, the shop name, the fixed word, the time as yyyy-MM-dd HH.mm and
        // the fixed suffix; 9:05 on 2 January 2026 becomes "2026-01-02 09.05".
        const QString archive = BackupArchiveName(out.path(), QStringLiteral("丰和"), QDateTime(QDate(2026, 1, 2), QTime(9, 5)));
        QCOMPARE(archive, out.path() + QStringLiteral("/丰和divuzur2026-01-02 09.05备份文件"));
        // BackupShopData and RestoreShopData return an empty string on success and an error text
        // otherwise.
        QCOMPARE(BackupShopData(t.db(), {archive}), QString());
        QVERIFY(leftovers(out.path()).isEmpty());  // the snapshot went away

        // The archive holds the database under its own name and the template, no journals.
        TKVBackupFile peek;
        // Unpacking into a separate folder shows what the archive stores and leaves the live data
        // directory untouched.
        QVERIFY(peek.Restore(archive, out.filePath(QStringLiteral("peek"))));
        QStringList names;
        for (const QString& f : peek.RestoredFiles()) names << QFileInfo(f).fileName();
        names.sort();
        QCOMPARE(names, (QStringList{QStringLiteral("T0001"), QString::fromLatin1(kManifestName), QStringLiteral("kvshop.sqlite")}));

        // Three changes after the backup: a new row, a template whose body was rewritten, and a
        // file the archive never held.
        addGoods(t.db(), QStringLiteral("G2"), QStringLiteral("later"));
        writeFile(t.dataDir() + QStringLiteral("/T0001"), "changed");
        writeFile(t.dataDir() + QStringLiteral("/T0002"), "not in the archive");
        // The request names the archive and the data directory to restore into; the two remaining
        // fields stay empty here.
        QCOMPARE(RestoreShopData(t.db(), {archive, t.dataDir(), {}, {}}), QString());
        QVERIFY(t.db().isOpen());
        // G2 is gone and T0001 holds its archived body again, but T0002 stays, so the restore
        // replaces only what the archive holds.
        QCOMPARE(goods(t), QStringList{QStringLiteral("G1")});
        QCOMPARE(readFile(t.dataDir() + QStringLiteral("/T0001")), QByteArray("模板 body"));
        QCOMPARE(readFile(t.dataDir() + QStringLiteral("/T0002")), QByteArray("not in the archive"));
        // The staging entries are looked for in the parent of the data directory, where restore
        // creates them.
        QVERIFY(leftovers(QFileInfo(t.dataDir()).absolutePath()).isEmpty());
        QVERIFY(TUVerifyDatabase(t.db()).isEmpty());
    }

    // Work not committed when the backup runs is not in it.
    void snapshotHoldsCommittedWorkOnly() {
        kvtest::TestDatabase t;
        addGoods(t.db(), QStringLiteral("G1"), QStringLiteral("kept"));
        QTemporaryDir out;
        {
            // The block ends without commit(), so G9 only ever exists inside this open transaction
            // while the backup runs.
            Transaction tx(t.db());
            addGoods(t.db(), QStringLiteral("G9"), QStringLiteral("never committed"));
            QCOMPARE(BackupShopData(t.db(), {out.filePath(QStringLiteral("a"))}), QString());
        }
        addGoods(t.db(), QStringLiteral("G5"), QStringLiteral("after"));
        QCOMPARE(RestoreShopData(t.db(), {out.filePath(QStringLiteral("a")), t.dataDir(), {}, {}}), QString());
        // G9 was not committed when the snapshot was taken, and G5 was added after it, so only G1
        // comes back.
        QCOMPARE(goods(t), QStringList{QStringLiteral("G1")});
    }

    // Each row gives a kind of damage and the reason expected after the fixed first line of the
    // error. An empty reason makes startsWith check only that first line.
    void refusedRestoreLeavesLiveDataAlone_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("reason");
        QTest::newRow("truncated") << "truncate" << TKVBackupFile::ErrorText(TKVBackupFile::erReadArchive);
        QTest::newRow("flipped byte") << "flip" << QString();  // the reason depends on where it hit
        QTest::newRow("not a database") << "text" << QStringLiteral("备份文件中的数据库文件不能打开");
        QTest::newRow("no database") << "none" << QStringLiteral("备份文件中没有数据库文件");
        QTest::newRow("missing file") << "missing" << TKVBackupFile::ErrorText(TKVBackupFile::erReadArchive);
    }
    void refusedRestoreLeavesLiveDataAlone() {
        QFETCH(QString, damage);
        QFETCH(QString, reason);
        kvtest::TestDatabase t;
        {
            Transaction tx(t.db());
            // 300 rows in one transaction give the database, and with it the archive, more than a
            // few pages of content to damage.
            for (int i = 0; i < 300; ++i) addGoods(t.db(), QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("货品%1").arg(i));
            tx.commit();
        }
        writeFile(t.dataDir() + QStringLiteral("/T0001"), "template");
        QTemporaryDir out;
        const QString archive = out.filePath(QStringLiteral("shop.bak"));
        // For "text" and "none" the archive is made by hand from a plain text file. "text" stores
        // it as kvshop.sqlite, so the database name holds no database. "none" stores it as x.txt,
        // so no database is stored at all.
        if (damage == QLatin1String("text") || damage == QLatin1String("none")) {
            writeFile(out.filePath(QStringLiteral("kvshop.sqlite")), "just some text, no database");
            TKVBackupFile f;
            const QString stored = damage == QLatin1String("text") ? QStringLiteral("kvshop.sqlite") : QStringLiteral("x.txt");
            QVERIFY(f.BackupFiles({{out.filePath(QStringLiteral("kvshop.sqlite")), stored}}, archive));
        } else if (damage != QLatin1String("missing")) {
            QCOMPARE(BackupShopData(t.db(), {archive}), QString());
            QByteArray a = readFile(archive);
            // Cutting to two thirds, for example 9000 bytes down to 6000, loses the end of the
            // archive.
            if (damage == QLatin1String("truncate")) a.truncate(a.size() * 2 / 3);
            // Inside the first block, which is compressed (the database's first page): raw
            // blocks carry no check of their own in this format, so a flip there can pass.
            else a[200] = char(a[200] ^ 0x01);
            writeFile(archive, a);
        }
        // ZZ is added after the backup, so a restore that went through would drop it. The captured
        // list includes it.
        addGoods(t.db(), QStringLiteral("ZZ"), QStringLiteral("after the backup"));
        const QStringList before = goods(t);
        const QStringList filesBefore = QDir(t.dataDir()).entryList(QDir::Files);

        const QString error = RestoreShopData(t.db(), {archive, t.dataDir(), {}, {}});
        // The error must begin with the fixed line saying that restoring the backed-up database
        // failed, then the reason.
        QVERIFY2(error.startsWith(QStringLiteral("备份的数据库文件恢复失败\n") + reason), qPrintable(error));
        // A refused restore leaves the database open with the same rows, the same template body,
        // the same files and no staging entries.
        QVERIFY(t.db().isOpen());
        QCOMPARE(goods(t), before);
        QCOMPARE(readFile(t.dataDir() + QStringLiteral("/T0001")), QByteArray("template"));
        QCOMPARE(QDir(t.dataDir()).entryList(QDir::Files), filesBefore);
        QVERIFY(leftovers(QFileInfo(t.dataDir()).absolutePath()).isEmpty());
        QVERIFY(TUVerifyDatabase(t.db()).isEmpty());
    }

    // A database whose tables lack what the schema needs is refused too.
    void restoredDatabaseMustMatchTheSchema() {
        kvtest::TestDatabase t;
        QTemporaryDir out;
        // "good" is taken while the schema is complete and "old" after a table is dropped, so the
        // two archives differ only by that table.
        QCOMPARE(BackupShopData(t.db(), {out.filePath(QStringLiteral("good"))}), QString());
        t.db().execute(QStringLiteral("DROP TABLE KV_CLIENT_GIFT_TABLE"));
        QCOMPARE(BackupShopData(t.db(), {out.filePath(QStringLiteral("old"))}), QString());
        const QString error = RestoreShopData(t.db(), {out.filePath(QStringLiteral("old")), t.dataDir(), {}, {}});
        QVERIFY2(error.contains(QStringLiteral("缺少数据表 KV_CLIENT_GIFT_TABLE")), qPrintable(error));
        // Restoring the complete archive brings the dropped table back, which TUVerifySchema then
        // confirms.
        QCOMPARE(RestoreShopData(t.db(), {out.filePath(QStringLiteral("good")), t.dataDir(), {}, {}}), QString());
        QVERIFY(TUVerifySchema(t.db()).isEmpty());
    }

    // A new machine: no data directory yet, the database not open.
    void restoreOntoANewMachine() {
        kvtest::TestDatabase t;
        addGoods(t.db(), QStringLiteral("G1"), QStringLiteral("apple"));
        QTemporaryDir out;
        QCOMPARE(BackupShopData(t.db(), {out.filePath(QStringLiteral("a"))}), QString());
        // This Database object is never opened, and its target directory, several levels deep,
        // does not exist yet.
        Database fresh(QStringLiteral("KVFresh"));
        const QString dir = out.filePath(QStringLiteral("new/install/data"));
        QCOMPARE(RestoreShopData(fresh, {out.filePath(QStringLiteral("a")), dir, {}, {}}), QString());
        // Restore leaves a database that was closed still closed; opening it afterwards finds the
        // restored rows.
        QVERIFY(!fresh.isOpen());
        fresh.open(dir);
        Statement st = fresh.prepare(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE"), false);
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toString(), QStringLiteral("apple"));
    }

    void backupTargets() {
        kvtest::TestDatabase t;
        const QDateTime now(QDate(2026, 5, 6), QTime(7, 8));
        QString error;
        // With neither a chosen place nor a saved DUDivuRove setting, no target is given and the
        // error asks the user to choose a place.
        QCOMPARE(BackupTarget({}, t.dataDir(), QStringLiteral("店"), now, &error), QString());
        QCOMPARE(error, QStringLiteral("必须选择数据备份保存位置"));
        QTemporaryDir out;
        WriteSetting(QStringLiteral("DUDivuRove"), out.path());
        // Once the setting is saved, its folder is used with the generated archive name.
        QCOMPARE(BackupTarget({}, t.dataDir(), QStringLiteral("店"), now, &error), out.path() + QStringLiteral("/店divuzur2026-05-06 07.08备份文件"));
        // The data directory itself is never the place: its parent is.
        QCOMPARE(BackupTarget(t.dataDir(), t.dataDir(), QStringLiteral("店"), now, &error),
                 QFileInfo(t.dataDir()).absolutePath() + QStringLiteral("/店divuzur2026-05-06 07.08备份文件"));
        // A chosen file path is taken as it is, even with an empty shop name.
        QCOMPARE(BackupTarget(out.filePath(QStringLiteral("my.bak")), t.dataDir(), {}, now, &error), out.filePath(QStringLiteral("my.bak")));
        // A path in a folder that doesn't exist gives no target, and the error begins by quoting
        // that path.
        QCOMPARE(BackupTarget(QStringLiteral("/no/such/dir/x.bak"), t.dataDir(), {}, now, &error), QString());
        QVERIFY(error.startsWith(QStringLiteral("指定保存数据备份文件的路径是:/no/such/dir/x.bak\n")));
    }

    void packing() {
        kvtest::TestDatabase t;
        {
            Transaction tx(t.db());
            // 2000 rows of 40 characters, all deleted again, leave more than ten free pages to
            // reclaim.
            for (int i = 0; i < 2000; ++i) addGoods(t.db(), QStringLiteral("G%1").arg(i), QString(40, QLatin1Char('x')));
            tx.commit();
        }
        t.db().execute(QStringLiteral("DELETE FROM BOM_ENDPRODUCT_TABLE"));
        QVERIFY(freePages(t.db()) > 10);
        TKVPackTable pack;
        pack.DataBase = &t.db();
        const QStringList packed = pack.PackAllTables();
        // PackAllTables reports table names with a .DB suffix, and SYS_BACK_TABLE is left out.
        QVERIFY(packed.contains(QStringLiteral("BOM_ENDPRODUCT_TABLE.DB")));
        QVERIFY(!packed.contains(QStringLiteral("SYS_BACK_TABLE.DB")));
        QCOMPARE(freePages(t.db()), 0);
        // IsSkipped ignores letter case and the .DB suffix but matches the whole name, so
        // SYS_BACK_TABLE_X is packed.
        for (const QString& name : {QStringLiteral("SYS_BACK_TABLE"), QStringLiteral("sys_back_table.db"), QStringLiteral("Sys_Back_Table.DB")})
            QVERIFY(TKVPackTable::IsSkipped(name));
        QVERIFY(!TKVPackTable::IsSkipped(QStringLiteral("SYS_BACK_TABLE_X")));

        // An unknown table name throws DatabaseError.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, pack.PackTable(QStringLiteral("NO_SUCH_TABLE")));
        // Inside an open transaction PackTable refuses with the message that the table must be
        // opened exclusively.
        Transaction tx(t.db());
        try {
            pack.PackTable(QStringLiteral("BOM_ENDPRODUCT_TABLE.DB"));
            QFAIL("packed inside a transaction");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), QStringLiteral("表必须以独占方式打开"));
        }
    }
};

QTEST_GUILESS_MAIN(TestBackupRestore)
#include "tst_backuprestore.moc"
