// Another connection holding the write lock longer than the engine's former fixed
// five seconds: the till's payment waits for it and goes through, and the program's
// hook is told when the wait begins and ends. A limit makes a wait fail instead.
#include "TestDatabase.h"
#include "data/BusyWait.h"
#include "data/GoodsLookup.h"
#include "data/SqlFunctions.h"
#include "pos/PosTicketLogic.h"

#include <QtTest>
#include <atomic>
#include <sqlite3.h>
#include <thread>

using namespace kv;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);

// A second connection that takes the write lock and keeps it for a while.
class LockHolder {
public:
    LockHolder(const QString& file, int ms) {
        thread_ = std::thread([this, path = file.toUtf8(), ms] {
            sqlite3* c = nullptr;
            sqlite3_open_v2(path.constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
            ok_ = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
            taken_ = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
            released_ = true;
            sqlite3_close(c);
        });
        while (!taken_) std::this_thread::yield();
    }
    ~LockHolder() { thread_.join(); }
    bool ok() const { return ok_; }
    bool released() const { return released_; }

private:
    std::thread thread_;
    std::atomic<bool> taken_{false}, ok_{false}, released_{false};
};

struct HookRecorder {
    QList<bool> calls;
    BusyWaitHook old = SetBusyWaitHook([this](bool waiting) { calls << waiting; });
    ~HookRecorder() { SetBusyWaitHook(old); }
};
}  // namespace

class TestBusyWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void paymentWaitsForALongWriter() {
        TestDatabase t;
        kvtest::RecordMessages messages;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                           "SELL_PRICE) VALUES('C1','6901','可乐',3)")));
        PosTicket ticket;
        ticket.userName = QStringLiteral("收银员");
        ticket.today = QStringLiteral("2026-12-12");
        ticket.prepare();
        QVERIFY(ticket.start());
        QVERIFY(ticket.addGoods(LookupGoodsForSale(t.db(), QStringLiteral("6901")).first()));
        PosPayment p;
        p.boxes = ticket.totals();
        p.tendered = p.boxes.due;

        HookRecorder hook;
        {
            LockHolder holder(t.db().filePath(), 5500);
            QVERIFY(holder.ok());
            ticket.pay(p);  // throws when the wait gives up
            QVERIFY(holder.released());
        }
        QCOMPARE(messages->texts(), QStringList());
        QCOMPARE(hook.calls, (QList<bool>{true, false}));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '已结帐'")), 1);
    }

    void limitedWaitFails() {
        TestDatabase t;
        HookRecorder hook;
        ScopedBusyWaitLimit limit(1000);
        LockHolder holder(t.db().filePath(), 6000);
        QVERIFY(!ExecSql(DB, QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE(ENDPRODUCT_UNIT,DECIMAL_NUMBER) VALUES('箱',0)")));
        QVERIFY(!holder.released());  // gave up before the other connection was done
        QCOMPARE(hook.calls, (QList<bool>{true, false}));
    }
};

QTEST_GUILESS_MAIN(TestBusyWait)
#include "tst_busywait.moc"
