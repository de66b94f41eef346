// Moving a shop between a data folder and a database server with kvshop-admin migrate,
// as a shop that has been used does it: after the program's first run (its receipt
// layouts written as files, or rows on a server), a day of sales, a stock-in and a
// settlement. Every table's rows and every template body are the same on both sides
// after each move, both ways; a refused move leaves the new place as it was found, so
// the same command can simply be run again.
#include "OtherProcess.h"
#include "../pos/PosFixture.h"
#include "ShopContents.h"
#include "TestDatabase.h"
#include "app/EnrolLogic.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Engine.h"
#include "data/SqlFunctions.h"
#include "platform/EngineConfig.h"
#include "purchasing/StockVerifyLogic.h"
#include "settlement/SettlementLogic.h"

#include <QDir>
#include <memory>
#include <optional>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);

QString aliasIn(const QString& home) {
    return QSettings(home + QStringLiteral("/engine.ini"), QSettings::IniFormat).value(QStringLiteral("Aliases/KVAShopLink")).toString();
}

// The shop as a week of use leaves it: the first run, goods, tickets paid in cash and
// on credit (one to a member), one held, a verified stock-in, and the day settled.
void useTheShop() {
    RecordMessages rec;
    EnrolInput in;
    in.storeName = QStringLiteral("丰和超市");
    in.postcode = QStringLiteral("100000");
    in.phone = QStringLiteral("010-12345678");
    in.address = QStringLiteral("幸福路1号");
    in.userId = QStringLiteral("A01");
    in.userName = QStringLiteral("张三");
    in.password = in.confirmation = QStringLiteral("1234");
    QVERIFY(RunEnrol(in, {}));
    AppUserName = QStringLiteral("张三");
    const GoodsForSale cola = kvtest::SaleGoods(QStringLiteral("6901"), 3.5);
    const GoodsForSale tea = kvtest::SaleGoods(QStringLiteral("6902"), 12, 11);
    QVERIFY(ExecSql(DB, "INSERT INTO KV_CLIENT_TABLE (CLIENT_ID, CLIENT_NAME, STATUS, SUM_USE_MONEY, SUM_INTEGRAL) "
                        "VALUES ('8001', 'O''Brien 李', '卡有效', 0, 0)"));
    for (int i = 0; i < 4; ++i) {
        PosTicket t;
        kvtest::ReadyTicket(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(cola, 1 + i));
        QVERIFY(t.addGoods(tea));
        if (i == 1) QVERIFY(t.takeMember(QStringLiteral("8001"), QStringLiteral("no card")));
        PosPayment p;
        p.boxes = t.totals();
        if (i == 3) {
            p.credit = QStringLiteral("5");
            p.customer = QStringLiteral("王五");
            t.credit(p);
        } else {
            p.tendered = QStringLiteral("100");
            p.change = 100 - p.boxes.due.toDouble();
            p.tenders = {{QStringLiteral("01"), QStringLiteral("现金"), true, 100, QString()}};
            t.pay(p);
        }
    }
    QVERIFY(ExecSql(DB, "INSERT INTO KV_STOCK_MASTER_TABLE (BILL_ID, BILL_RECORD_ID, BILL_TYPE, PLAN_TYPE, STATUS, "
                        "PROVIDER_ID, PROVIDER_NAME, BILL_DATE) VALUES ('20260000001', 'R261212090000', '商品采购入库单', "
                        "'应付帐款', '未审核', 'P1', '可口可乐公司', '2026-12-12')"));
    QVERIFY(ExecSql(DB, "INSERT INTO KV_STOCK_DETAIL_TABLE (DETAIL_RECORD_ID, BILL_RECORD_ID, ENDPRODUCT_ID, "
                        "ENDPRODUCT_NAME, ENDPRODUCT_UNIT, STOCK_NUMBER, STOCK_PRICE, STOCK_COST_PRICE) VALUES "
                        "(1, 'R261212090000', '6901', '商品6901', '个', 24, 2.1, 2.1)"));
    QVERIFY(VerifyStockBill(QStringLiteral("R261212090000"), false, QStringLiteral("张三"), QDate(2026, 12, 12)).ok());
    NoProgress progress;
    const SettlementResult s = RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("张三"), QStringLiteral("第一天")}, progress);
    QCOMPARE(s.outcome, SettlementOutcome::Settled);
    // A ticket held for a customer who comes back tomorrow.
    PosTicket held;
    kvtest::ReadyTicket(held, QStringLiteral("2026-12-13"));
    QVERIFY(held.start());
    QVERIFY(held.addGoods(cola));
    held.hold();
}

kvtest::ShopContents contentsOf(const QString& location) {
    Database db(QStringLiteral("KVMoveCheck"));
    db.open(location, Database::OpenMode::ReadOnly);
    return kvtest::ReadShopContents(db);
}

}  // namespace

class TestShopMove : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppToday = QStringLiteral("2026-12-12");
        AppUserId = QStringLiteral("A01");
    }

    // Both ways: a shop that began in a folder (its first run wrote the receipt layouts
    // as files) goes to a folder and to a server, and one that began on a server goes to
    // a folder; each time every row and body is the same on both sides, the alias names
    // the new place, and the old place is left as it was.
    void everyRowArrives_data() {
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("toServer");
        QTest::newRow("folder to folder") << false << false;
        QTest::newRow("folder to server") << false << true;
        QTest::newRow("server to folder") << true << false;
    }
    void everyRowArrives() {
        QFETCH(bool, fromServer);
        QFETCH(bool, toServer);
        if ((fromServer || toServer) && !kvtest::OnServer()) QSKIP("no database server in this run (the _pg run has one)");
        // The shop on the run's server, or in a folder of its own.
        std::optional<TestDatabase> onServer;
        QTemporaryDir own;
        std::unique_ptr<Database> inFolder;
        QString source, home;
        if (fromServer) {
            onServer.emplace();
            source = onServer->location();
            home = onServer->home();
            AppDataDir = onServer->dataDir();
        } else {
            home = own.filePath(QStringLiteral("home"));
            qputenv("KVSHOP_HOME", home.toUtf8());
            source = own.filePath(QStringLiteral("shop/data"));
            QCOMPARE(CreateDatabase(source, QString::fromUtf8(kAliasName)), QString());
            inFolder = std::make_unique<Database>(DB);
            inFolder->open(source);
            AppDataDir = source;
        }
        Database& db = fromServer ? onServer->db() : *inFolder;
        useTheShop();
        if (QTest::currentTestFailed()) return;
        const kvtest::ShopContents before = kvtest::ReadShopContents(db);
        QVERIFY(before.bodies.size() >= 5);  // the receipt layouts of the first run
        QCOMPARE(before.tables.value(QStringLiteral("KV_POS_MASTER_TABLE")).size(), 4);
        db.close();

        QTemporaryDir place;
        const QString target = toServer ? kvtest::NewEmptyServerDatabase() : place.filePath(QStringLiteral("shop/data"));
        const auto drop = qScopeGuard([&] {
            if (toServer) kvtest::DropServerDatabase(target);
        });
        const kvtest::AdminRun r = kvtest::RunAdmin(home, {QStringLiteral("migrate"), QStringLiteral("--to"), target});
        QVERIFY2(r.code == 0, qPrintable(r.out + r.err));
        QCOMPARE(aliasIn(home), target);
        QStringList differences = kvtest::ShopDifferences(before, contentsOf(target));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
        differences = kvtest::ShopDifferences(before, contentsOf(source));
        QVERIFY2(differences.isEmpty(), qPrintable(differences.join(QLatin1Char('\n'))));
    }

    // A move that is refused (the copy found different, here through a fault point)
    // leaves the new place as it was found and the alias where it was; the same command
    // then goes through.
    void aRefusedMoveLeavesNothing_data() {
        QTest::addColumn<bool>("toServer");
        QTest::newRow("to a folder") << false;
        QTest::newRow("to a server") << true;
    }
    void aRefusedMoveLeavesNothing() {
        QFETCH(bool, toServer);
        if (toServer && !kvtest::OnServer()) QSKIP("no database server in this run (the _pg run has one)");
        TestDatabase t;
        AppDataDir = t.dataDir();
        QVERIFY(ExecSql(DB, "INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', 'O''Brien 苹果')"));
        const QString source = t.location();
        t.db().close();
        QTemporaryDir place;
        QString target = place.filePath(QStringLiteral("new/data"));
        if (toServer) target = kvtest::NewEmptyServerDatabase();
        const auto drop = qScopeGuard([&] {
            if (toServer) kvtest::DropServerDatabase(target);
        });
        QProcessEnvironment fault;
        fault.insert(QStringLiteral("KVSHOP_FAULT"), QStringLiteral("shop-move-differs"));
        const kvtest::AdminRun refused = kvtest::RunAdmin(t.home(), {QStringLiteral("migrate"), QStringLiteral("--to"), target}, fault);
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("没有迁移")), qPrintable(refused.err));
        QCOMPARE(aliasIn(t.home()), source);
        if (toServer) {
            Database empty(QStringLiteral("KVMoveCheck"));
            empty.open(target, Database::OpenMode::Create);
            QCOMPARE(empty.engine().tables(), QStringList());
        } else {
            QVERIFY(!QFileInfo::exists(target));
            QVERIFY(!QFileInfo::exists(place.filePath(QStringLiteral("new"))));
        }
        const kvtest::AdminRun again = kvtest::RunAdmin(t.home(), {QStringLiteral("migrate"), QStringLiteral("--to"), target});
        QVERIFY2(again.code == 0, qPrintable(again.out + again.err));
        QCOMPARE(aliasIn(t.home()), target);
    }
};

QTEST_MAIN(TestShopMove)
#include "tst_shopmove.moc"
