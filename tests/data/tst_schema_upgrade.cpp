// Databases made by an older schema are upgraded when opened, in one transaction and
// after a copy was kept; a database newer than the program is refused untouched.
#include "TestDatabase.h"
#include "data/Errors.h"
#include "data/Schema.h"
#include "data/SchemaUpgrade.h"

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
        QCOMPARE(t.db().lastUpgrade().done.size(), int(SchemaSteps().size()));  // version numbers may leave gaps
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
