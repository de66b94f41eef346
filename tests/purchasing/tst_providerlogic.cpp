// The provider list's region conditions, and stored documents replaced only once the
// new copy is complete.
#include "TestDatabase.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "purchasing/ProviderLogic.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);
// Empty on a missing file, so a failed store compares unequal to the expected bytes.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace

class TestProviderLogic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Regions: 东 > 沪'A > 浦东, 东 > 苏, 南. Providers: one in each.
    void regionLists_data() {
        // One row per region id: whether only that region counts, and the provider codes expected
        // in list order.
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("only");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("root, all") << "G001" << false << QStringList{"P1", "P2", "P3", "P4", "P5"};
        // No provider sits directly on the root, so only-own finds none.
        QTest::newRow("root, own only") << "G001" << true << QStringList{};
        // R3 is two levels under R1, so sub-regions at every depth are included.
        QTest::newRow("region with sub-regions") << "R1" << false << QStringList{"P1", "P2", "P3", "P4"};
        QTest::newRow("region alone") << "R1" << true << QStringList{"P1"};
        // The apostrophe in R'2 is carried through the filter and still matches.
        QTest::newRow("quoted id, one level down") << "R'2" << false << QStringList{"P2", "P3"};
        QTest::newRow("leaf") << "R5" << false << QStringList{"P5"};
    }
    void regionLists() {
        QFETCH(QString, region);
        QFETCH(bool, only);
        QFETCH(QStringList, codes);
        TestDatabase t;
        // ORDER_ID rises with array position, giving 1 to 5.
        const char* regions[][3] = {{"R1", "G001", "东"}, {"R'2", "R1", "沪'A"}, {"R3", "R'2", "浦东"}, {"R4", "R1", "苏"}, {"R5", "G001", "南"}};
        int order = 0;
        for (const auto& r : regions)
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_REGION_TABLE(PROVIDER_REGION_ID,PRIOR_ID,PROVIDER_REGION_NAME,ORDER_ID) "
                                               "VALUES(%1,%2,%3,%4)")
                                    .arg(Quoted(QString::fromUtf8(r[0])), Quoted(QString::fromUtf8(r[1])), Quoted(QString::fromUtf8(r[2])))
                                    .arg(++order)));
        // The repeated %1 makes each provider code its record id and name as well.
        const char* providers[][2] = {{"P1", "R1"}, {"P2", "R'2"}, {"P3", "R3"}, {"P4", "R4"}, {"P5", "R5"}};
        for (const auto& p : providers)
            QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_PROVIDER_TABLE(PROVIDER_ID,PROVIDER_RECORD_ID,PROVIDER_NAME,PROVIDER_REGION_ID) "
                                               "VALUES(%1,%1,%1,%2)")
                                    .arg(Quoted(QString::fromUtf8(p[0])), Quoted(QString::fromUtf8(p[1])))));
        // The filter from region id and flag is wrapped into the list query; comparing lists
        // checks the order as well as the codes.
        auto q = OpenSqlQuery(DB, ProviderListSql(ProviderRegionFilter(region, only)));
        QStringList got;
        for (q->first(); !q->eof(); q->next()) got << q->fieldByName(QStringLiteral("PROVIDER_ID")).asString();
        QCOMPARE(got, codes);
        QCOMPARE(RegionName(QStringLiteral("R'2")), QStringLiteral("沪'A"));
    }

    // A second file replaces the first; a copy that cannot be made leaves the first.
    void storedFileReplacedOnlyWhenCopied() {
        QTemporaryDir dir;
        // AppInstallDir is a global, pointed at the temporary directory for the storing calls and
        // cleared at the end.
        AppInstallDir = dir.path();
        const QString first = dir.path() + QStringLiteral("/a.txt"), second = dir.path() + QStringLiteral("/b.txt");
        // Each QFile closes at the end of its loop pass, so both sources are complete before
        // anything is stored.
        for (const auto& [path, body] : {std::pair{first, QByteArray("one")}, std::pair{second, QByteArray("two")}}) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(body);
        }
        QVERIFY(StoreProviderFile(QStringLiteral("Z1"), first));
        QCOMPARE(readFile(ProviderFilePath(QStringLiteral("Z1"))), QByteArray("one"));
        // Storing from a missing source fails and the earlier stored copy is untouched.
        QVERIFY(!StoreProviderFile(QStringLiteral("Z1"), dir.path() + QStringLiteral("/missing.txt")));
        QCOMPARE(readFile(ProviderFilePath(QStringLiteral("Z1"))), QByteArray("one"));
        QVERIFY(StoreProviderFile(QStringLiteral("Z1"), second));
        QCOMPARE(readFile(ProviderFilePath(QStringLiteral("Z1"))), QByteArray("two"));
        // The view copy is named by the display name and holds the stored contents; the test
        // removes it afterwards.
        const QString viewed = ProviderFileViewCopy(QStringLiteral("Z1"), QStringLiteral("合同.txt"));
        QVERIFY(viewed.endsWith(QStringLiteral("/合同.txt")));
        QCOMPARE(readFile(viewed), QByteArray("two"));
        QFile::remove(viewed);
        QVERIFY(RemoveProviderFile(QStringLiteral("Z1")));
        // After removal there is nothing stored, so export fails.
        QVERIFY(!ExportProviderFile(QStringLiteral("Z1"), dir.path() + QStringLiteral("/out.txt")));
        AppInstallDir.clear();
    }
};

// No windows here, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestProviderLogic)
#include "tst_providerlogic.moc"
