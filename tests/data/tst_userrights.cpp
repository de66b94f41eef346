// Rights per user, group and program: opening a window, loading the seven rights,
// and writing one right from the user window.
#include "TestDatabase.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/UserRights.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// The SQL helpers reach the test database by this connection name.
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kGroup = QStringLiteral("商品采购管理");
const QString kProgram = QStringLiteral("商品采购入库单管理");  // group 3, program 2

// Inserts one rights row for program 2 of group 3, the ids the two names above stand for; values
// gives the seven rights in column order add, edit, delete, browse, print, verify, currency, and
// Quoted keeps a name such as O'B one literal.
void grant(const QString& user, const QString& values) {
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                        "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) VALUES(%1,3,2,%2)")
                             .arg(Quoted(user), values)));
}
}  // namespace

class TestUserRights : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void openAndLoad_data() {
        QTest::addColumn<QString>("row");  // empty: no row
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("add");
        QTest::addColumn<bool>("print");
        QTest::newRow("all") << "'是','是','是','是','是','是','是'" << true << true << true;
        QTest::newRow("browse only") << "'否','否','否','是','否','否','否'" << true << false << false;
        // Opening depends on browse alone: without it the window stays shut even though add and
        // print load as yes.
        QTest::newRow("everything but browse") << "'是','是','是','否','是','是','是'" << false << true << true;
        QTest::newRow("nulls read as no") << "NULL,NULL,NULL,'是',NULL,NULL,NULL" << true << false << false;
        QTest::newRow("no row") << "" << false << false << false;
    }
    void openAndLoad() {
        QFETCH(QString, row);
        QFETCH(bool, opens);
        QFETCH(bool, add);
        QFETCH(bool, print);
        TestDatabase t;
        RecordMessages rec;
        if (!row.isEmpty()) grant(QStringLiteral("O'B"), row);
        QCOMPARE(OpenRight(kGroup, kProgram, QStringLiteral("O'B")), opens);
        const TFormRights r = LoadRights(kGroup, kProgram, QStringLiteral("O'B"));
        QCOMPARE(r.add(), add);
        QCOMPARE(r.print(), print);
        QCOMPARE(r.browse(), opens);
        // A name written like an SQL condition matches no row, as the name is compared as a whole
        // value.
        QVERIFY(!OpenRight(kGroup, kProgram, QStringLiteral("' OR '1'='1")));
        QVERIFY(rec->texts().isEmpty());  // a missing row says nothing
    }

    void unknownNamesWarn() {
        TestDatabase t;
        RecordMessages rec;
        QVERIFY(!OpenRight(QStringLiteral("没有的组"), kProgram, QStringLiteral("A")));
        QVERIFY(!LoadRights(kGroup, QStringLiteral("没有的程序"), QStringLiteral("A")).browse());
        // The unknown group is named in its message; the unknown program's message names the group
        // instead of the program, and both calls answer no.
        QCOMPARE(rec->texts(), (QStringList{"没有的组程序组找不到", "商品采购管理程序找不到"}));
    }

    void readAndWriteOneRight() {
        TestDatabase t;
        // With no row, a right reads as 否.
        QCOMPARE(ReadRight(QStringLiteral("U1"), 3, 2, riPrint), QStringLiteral("否"));
        QVERIFY(WriteRight(QStringLiteral("U1"), 3, 2, QStringLiteral("是"), riPrint));  // adds the row
        QCOMPARE(ReadRight(QStringLiteral("U1"), 3, 2, riPrint), QStringLiteral("是"));
        QCOMPARE(ReadRight(QStringLiteral("U1"), 3, 2, riBrowse), QStringLiteral("否"));  // the others stay null
        QVERIFY(WriteRight(QStringLiteral("U1"), 3, 2, QStringLiteral("是"), riBrowse));
        QVERIFY(WriteRight(QStringLiteral("U1"), 3, 2, QStringLiteral("否"), riPrint));
        // Three writes leave one row: the first inserts it, the later ones update it in place.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID = 'U1'")), 1);
        // Browse set to 是 lets the window open, and print, set back to 否, loads as no.
        QVERIFY(OpenRight(kGroup, kProgram, QStringLiteral("U1")));
        QVERIFY(!LoadRights(kGroup, kProgram, QStringLiteral("U1")).print());
        // A failing statement is reported to the caller, not swallowed.
        QVERIFY(ExecSql(kDb, QStringLiteral("DROP TABLE SYS_RIGHT_TABLE")));
        QVERIFY(!WriteRight(QStringLiteral("U1"), 3, 2, QStringLiteral("是"), riPrint));
    }
};

QTEST_GUILESS_MAIN(TestUserRights)
#include "tst_userrights.moc"
