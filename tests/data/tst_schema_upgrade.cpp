// Databases made by an older schema are upgraded when opened, in one transaction and
// after a copy was kept; a database newer than the program is refused untouched.
#include "TestDatabase.h"
#include "data/Errors.h"
#include "data/PasswordHash.h"
#include "data/Engine.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"
#include "pos/TenderLogic.h"

#include <QCryptographicHash>
#include <QDir>
#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {

// Turns the fresh database into one of the first schema: the employee table without
// the department name, and no recorded version.
void makeFirstSchema(Database& db, bool withEmployees = true) {
    db.execute(QStringLiteral("DROP TABLE KV_EMPLOYEE_TABLE"));
    if (withEmployees) {
        TableDef old = *FindTable(QStringLiteral("KV_EMPLOYEE_TABLE"));
        std::erase_if(old.columns, [](const ColumnDef& c) { return QLatin1String(c.name) == QLatin1String("COMPANY_NAME"); });
        for (const QString& sql : CreateTableStatements(old)) db.execute(sql);
        db.execute(QStringLiteral("INSERT INTO KV_EMPLOYEE_TABLE(EMPLOYEE_ID,EMPLOYEE_NAME) VALUES('0001','O''Brien')"));
    }
    db.execute(QStringLiteral("PRAGMA user_version = 0"));
}

QByteArray fileHash(const QString& path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QStringList copies(const QString& dataDir) {
    return QDir(dataDir + QStringLiteral("/upgrade-copies")).entryList(QDir::Files);
}

}  // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newDatabaseRecordsTheCurrentVersion() {
        TestDatabase t;
        QCOMPARE(StoredSchemaVersion(t.db()), CurrentSchemaVersion());
        QVERIFY(CurrentSchemaVersion() >= 2);
        QVERIFY(t.db().lastUpgrade().copyPath.isEmpty());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM pragma_table_info('KV_EMPLOYEE_TABLE') WHERE name = 'COMPANY_NAME'")), 1);
    }

    void olderDatabaseIsUpgradedOnOpen() {
        TestDatabase t;
        makeFirstSchema(t.db());
        t.db().close();
        t.db().open(t.dataDir());
        QCOMPARE(StoredSchemaVersion(t.db()), CurrentSchemaVersion());
        QCOMPARE(t.db().lastUpgrade().from, 1);
        QCOMPARE(t.db().lastUpgrade().done.size(), qsizetype(SchemaSteps().size()));
        // The new column takes values with its width check, and the old rows stay.
        t.db().execute(QStringLiteral("UPDATE KV_EMPLOYEE_TABLE SET COMPANY_NAME = '收银部' WHERE EMPLOYEE_NAME = 'O''Brien'"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_EMPLOYEE_TABLE WHERE COMPANY_NAME = '收银部'")), 1);
        QVERIFY_THROWS_EXCEPTION(EngineError, t.db().execute(QStringLiteral("UPDATE KV_EMPLOYEE_TABLE SET COMPANY_NAME = '%1'")
                                                                 .arg(QString(21, QChar(0x90E8)))));
        // The copy kept beside it is the database as it was.
        const QStringList kept = copies(t.dataDir());
        QCOMPARE(kept.size(), 1);
        Database copy(QStringLiteral("copy"));
        QDir(t.dataDir()).mkpath(QStringLiteral("../copy"));
        QFile::copy(t.dataDir() + QStringLiteral("/upgrade-copies/") + kept.first(),
                    t.dataDir() + QStringLiteral("/../copy/") + QString::fromUtf8(kDatabaseFile));
        copy.open(t.dataDir() + QStringLiteral("/../copy"));  // upgrades the copy of the copy, not the kept file
        QCOMPARE(copy.lastUpgrade().from, 1);
        copy.close();
        // Opening again does nothing more.
        t.db().close();
        t.db().open(t.dataDir());
        QVERIFY(t.db().lastUpgrade().done.isEmpty());
        QCOMPARE(copies(t.dataDir()).size(), 1);
    }

    // A shop from before tenders: its tables and the return's columns are added, the four
    // tenders of a new shop with them, and its tickets count as paid in cash.
    void tendersAddedToAnOlderShop() {
        TestDatabase t;
        Database& db = t.db();
        for (const char* table : {"KV_TENDER_TABLE", "KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE", "KV_SUM_POS_TENDER_TABLE",
                                  "KV_CASH_COUNT_TABLE"})
            db.execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
        // The ticket tables as they were: without the ORIGINAL_ columns.
        for (const char* table : {"KV_POS_SELL_MASTER_TABLE", "KV_TPOS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE", "KV_POS_SELL_DETAIL_TABLE",
                                  "KV_TPOS_SELL_DETAIL_TABLE", "KV_POS_DETAIL_TABLE"}) {
            TableDef old = *FindTable(QString::fromLatin1(table));
            std::erase_if(old.columns, [](const ColumnDef& c) { return QLatin1String(c.name).startsWith(QLatin1String("ORIGINAL_")); });
            db.execute(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table)));
            for (const QString& sql : CreateTableStatements(old, db.engine().kind())) db.execute(sql);
        }
        db.execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID, SELL_RECORD_ID, SELL_TYPE, STATUS, VERIFY_NAME, "
                                  "SELL_TOTAL_REAL_MONEY, SELL_TOTAL_OWE_MONEY) VALUES ('202612120001', 'R1', '商品销售', '已结帐', "
                                  "'张三', 12.5, 0)"));
        SetStoredSchemaVersion(db, 14);
        db.close();
        db.open(t.location());
        QCOMPARE(db.lastUpgrade().from, 14);
        QCOMPARE(StoredSchemaVersion(db), CurrentSchemaVersion());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_TENDER_TABLE")), 4);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_TENDER_TABLE WHERE CASH_TENDER = '是' AND TENDER_NAME = '现金'")), 1);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE ORIGINAL_SELL_ID IS NULL")), 1);
        for (const char* table : {"KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE", "KV_SUM_POS_TENDER_TABLE", "KV_CASH_COUNT_TABLE"})
            QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))), 0);
        const QList<TenderTotal> totals = TenderTotals(QStringLiteral("KV_POS_SELL_MASTER_TABLE"), QStringLiteral("KV_POS_SELL_TENDER_TABLE"),
                                                       QString(), {});
        QCOMPARE(CashNet(totals), 12.5);
        QVERIFY(!AnyNonCash(totals));
        // Opening again adds no second set of tenders.
        db.close();
        db.open(t.location());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_TENDER_TABLE")), 4);
    }

    // Settlements made before their 现金合计 was the cash tender's stored what every tender
    // took: the upgrade puts the cash tender's figure there; a day of cash alone keeps its own.
    void settlementCashIsTheCashTenders() {
        TestDatabase t;
        Database& db = t.db();
        db.execute(QStringLiteral("INSERT INTO KV_SUM_POS_MASTER_TABLE (SUM_RECORD_ID, SUM_DATE, SELL_SUM_REAL_MONEY, "
                                  "SELL_TOTAL_CASH_MONEY) VALUES ('2026000001', '2026-12-11', 100.5, 100.5), "
                                  "('2026000002', '2026-12-12', 50, 50)"));
        db.execute(QStringLiteral("INSERT INTO KV_SUM_POS_TENDER_TABLE (SUM_RECORD_ID, TENDER_ID, TENDER_NAME, CASH_TENDER, "
                                  "SELL_MONEY, RETURN_MONEY, TOTAL_MONEY) VALUES ('2026000001', '01', '现金', '是', 80.5, 0, 80.5), "
                                  "('2026000001', '02', '微信', '否', 20, 0, 20), ('2026000002', '01', '现金', '是', 50, 0, 50)"));
        SetStoredSchemaVersion(db, 17);
        db.close();
        db.open(t.location());
        QCOMPARE(db.lastUpgrade().from, 17);
        const auto cash = [&](const char* id) {
            Statement st = db.prepare(QStringLiteral("SELECT SELL_TOTAL_CASH_MONEY FROM KV_SUM_POS_MASTER_TABLE WHERE SUM_RECORD_ID = '%1'")
                                          .arg(QLatin1String(id)));
            return st.next() ? st.value(0).toDouble() : -1;
        };
        QCOMPARE(cash("2026000001"), 80.5);
        QCOMPARE(cash("2026000002"), 50.0);
    }

    // An older shop keeps passwords in clear in a ten-byte column: the upgrade widens the
    // column, hashes each password once, and its users log on with the same passwords.
    void plainPasswordsAreHashedOnce() {
        TestDatabase t;
        const QString longest = QStringLiteral("口令'%").repeated(16);  // 64 characters
        const QString kept = HashPassword(QStringLiteral("already"));
        {
            TableDef old = *FindTable(QStringLiteral("SYS_USER_TABLE"));
            for (ColumnDef& c : old.columns)
                if (QLatin1String(c.name) == QLatin1String("USE_PASSWORD")) c.width = 10;
            t.db().execute(QStringLiteral("DROP TABLE SYS_USER_TABLE"));
            for (const QString& sql : CreateTableStatements(old)) t.db().execute(sql);
            t.db().execute(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,NOTE) VALUES"
                                          "('A1','O''Brien','p''1%','备注'),('B2','张三','口令五个字',NULL),"
                                          "('C3','王五',NULL,NULL)"));
            QVERIFY_THROWS_EXCEPTION(EngineError, t.db().execute(QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = "
                                                                                "'%1' WHERE USE_ID = 'A1'").arg(kept)));
            t.db().execute(QStringLiteral("CREATE TRIGGER USER_NOTE AFTER INSERT ON SYS_USER_TABLE BEGIN "
                                          "UPDATE SYS_USER_TABLE SET NOTE = 'new' WHERE USE_ID = NEW.USE_ID; END"));
            t.db().execute(QStringLiteral("DROP TABLE SYS_TILL_AUDIT_TABLE"));
            t.db().execute(QStringLiteral("PRAGMA user_version = 4"));
        }
        t.db().close();
        t.db().open(t.dataDir());
        QCOMPARE(t.db().lastUpgrade().from, 4);
        auto stored = [&](const char* id) {
            Statement st = t.db().prepare(QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = '%1'")
                                              .arg(QLatin1String(id)), false);
            return st.next() ? st.value(0) : QVariant();
        };
        QVERIFY(VerifyPassword(QStringLiteral("p'1%"), stored("A1").toString()));
        QVERIFY(VerifyPassword(QStringLiteral("口令五个字"), stored("B2").toString()));
        QVERIFY(!VerifyPassword(QStringLiteral("p'1"), stored("A1").toString()));
        QVERIFY(stored("C3").isNull());
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE NOTE = '备注' AND USE_NAME = 'O''Brien'")), 1);
        // The rebuilt table has its key index and its trigger back, and takes a hash.
        QVERIFY_THROWS_EXCEPTION(EngineError, t.db().execute(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID) VALUES('A1')")));
        t.db().execute(QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID) VALUES('D4')"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID = 'D4' AND NOTE = 'new'")), 1);
        t.db().execute(QStringLiteral("DELETE FROM SYS_USER_TABLE WHERE USE_ID = 'D4'"));
        t.db().execute(QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = '%1' WHERE USE_ID = 'C3'").arg(kept));
        t.db().execute(QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = '%1' WHERE USE_ID = 'B2'")
                           .arg(HashPassword(longest)));
        QVERIFY(VerifyPassword(longest, stored("B2").toString()));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_TILL_AUDIT_TABLE")), 0);

        // The copy kept beside shows no password either, and still upgrades as before.
        const QString copyPath = t.db().lastUpgrade().copyPath;
        QVERIFY(QFileInfo(copyPath).isFile());
        {
            QFile f(copyPath);
            QVERIFY(f.open(QIODevice::ReadOnly));
            const QByteArray bytes = f.readAll();
            QVERIFY(!bytes.contains(QStringLiteral("口令五个字").toUtf8()));
            QVERIFY(!bytes.contains("p'1%"));
        }
        {
            Database restored(QStringLiteral("restored"));
            const QString dir = t.dataDir() + QStringLiteral("/../restored");
            QDir().mkpath(dir);
            QVERIFY(QFile::copy(copyPath, dir + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile)));
            restored.open(dir);
            QCOMPARE(restored.lastUpgrade().from, 4);
            Statement st = restored.prepare(QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = 'B2'"), false);
            QVERIFY(st.next());
            QVERIFY(VerifyPassword(QStringLiteral("口令五个字"), st.value(0).toString()));
        }

        // Again: nothing is hashed twice and the table is not rebuilt.
        const QVariant a1 = stored("A1"), b2 = stored("B2");
        RunSchemaSteps(t.db());
        QCOMPARE(stored("A1"), a1);
        QCOMPARE(stored("B2"), b2);
        QCOMPARE(stored("C3").toString(), kept);
        QCOMPARE(HashPlainPasswords(t.db()), 0);
    }

    // A shop of the schema before the kept lines had dates and before the stock takes:
    // its old lines get their tickets' dates, the new tables are made, and the new
    // programs are added and granted to the system users only.
    void keptLinesGetDatesAndNewProgramsTheirRights() {
        TestDatabase t;
        Database& db = t.db();
        for (const char* sql : {"DROP INDEX KV_POS_DETAIL_TABLE_GOODS_SUMS", "DROP INDEX KV_POS_DETAIL_TABLE_DAY_SUMS",
                                "ALTER TABLE KV_POS_DETAIL_TABLE DROP COLUMN SELL_DATE", "DROP TABLE KV_CHECK_MASTER_TABLE",
                                "DROP TABLE KV_CHECK_DETAIL_TABLE", "DROP TABLE KV_PRICE_CHANGE_TABLE",
                                "DELETE FROM SYS_PROGRAM_TABLE WHERE PROGRAM_NAME IN ('商品订货建议','商品库存盘点管理','商品售价调整管理',"
                                "'经营数据图表分析','应付帐款帐龄分析报表')",
                                "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,SYS_USER) VALUES('U9','店长','是')",
                                "INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,SYS_USER) VALUES('U8','收银员','否')",
                                "INSERT INTO KV_POS_MASTER_TABLE(SELL_ID,SELL_RECORD_ID,SELL_DATE) VALUES('T1','T1','2026-03-04')",
                                "INSERT INTO KV_POS_DETAIL_TABLE(DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME) "
                                "VALUES('L1','T1','G1','可乐')",
                                "PRAGMA user_version = 12"})
            db.execute(QString::fromUtf8(sql));
        db.close();
        db.open(t.dataDir());
        QCOMPARE(db.lastUpgrade().from, 12);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_DETAIL_TABLE WHERE SELL_DATE = '2026-03-04'")), 1);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('KV_POS_DETAIL_TABLE_GOODS_SUMS',"
                                        "'KV_POS_DETAIL_TABLE_DAY_SUMS','KV_CHECK_MASTER_TABLE','KV_CHECK_DETAIL_TABLE','KV_PRICE_CHANGE_TABLE')")),
                 5);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_PROGRAM_TABLE")), 36);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE R, SYS_PROGRAM_TABLE P WHERE R.USE_ID = 'U9' AND "
                                        "R.COMPOSE_ID = P.COMPOSE_ID AND R.PROGRAM_ID = P.PROGRAM_ID AND P.PROGRAM_NAME IN ('商品订货建议',"
                                        "'商品库存盘点管理','商品售价调整管理','经营数据图表分析','应付帐款帐龄分析报表') AND R.CURRENCY_RIGHT = '是'")),
                 5);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'U8'")), 0);
    }

    void failingStepChangesNothing() {
        TestDatabase t;
        makeFirstSchema(t.db(), false);  // the step's table is missing: the step fails
        t.db().close();
        QVERIFY_THROWS_EXCEPTION(DatabaseError, t.db().open(t.dataDir()));
        QVERIFY(!t.db().isOpen());
        Database raw(QStringLiteral("raw"));
        // Still the first schema: the version was not moved on by a half upgrade.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, raw.open(t.dataDir()));
    }

    void newerDatabaseIsRefusedUntouched() {
        TestDatabase t;
        t.db().execute(QStringLiteral("PRAGMA user_version = %1").arg(CurrentSchemaVersion() + 1));
        t.db().close();
        const QString file = t.dataDir() + QLatin1Char('/') + QString::fromUtf8(kDatabaseFile);
        const QByteArray before = fileHash(file);
        try {
            t.db().open(t.dataDir());
            QFAIL("a newer database was opened");
        } catch (const DatabaseError& e) {
            QCOMPARE(e.message(), SchemaTooNewText(CurrentSchemaVersion() + 1, CurrentSchemaVersion()));
        }
        QVERIFY(!t.db().isOpen());
        QCOMPARE(fileHash(file), before);
        QVERIFY(copies(t.dataDir()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSchemaUpgrade)
#include "tst_schema_upgrade.moc"
