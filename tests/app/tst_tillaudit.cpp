// A day at the till leaves its audit rows: drawer, price, discount, deletions, recall
// and cashier change, each with the ticket and goods; a change whose record cannot be
// written is not made, and a record never outlives a change that failed.
#include "../pos/PosFixture.h"
#include "TestDatabase.h"
#include "data/Database.h"
#include "data/GoodsLookup.h"
#include "data/SqlFunctions.h"
#include "data/TillAudit.h"
#include "pos/PosTicketLogic.h"

#include <QDate>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// The database name every direct SQL call in these tests uses; `noChangeWithoutItsRecord` drops
// the audit table through it.
const QString DB = QString::fromUtf8(kDatabaseName);

// All goods share the name prefix `商品'`. The price row is expected to read `商品'6902`, so the
// apostrophe must survive both the audit write and the read back.
GoodsForSale goods(const QString& code, double price) { return kvtest::SaleGoods(code, price, 0, {}, QStringLiteral("商品'")); }

// The ticket is readied with today's date, so every row it writes falls inside the today-to-today
// range read back below.
void setUp(PosTicket& t) { kvtest::ReadyTicket(t, QDate::currentDate().toString(Qt::ISODate)); }

// Only the kinds are kept, in the order read, so one comparison checks both which events were
// logged and their sequence.
QStringList kinds(const QList<TillAuditRow>& rows) {
    QStringList k;
    for (const TillAuditRow& r : rows) k << r.kind;
    return k;
}

}  // namespace

class TestTillAudit : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDayAtTheTill() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        // This is audited before `start()`. It must still come back first, with `F8` as its new
        // value.
        t.auditDrawer(QStringLiteral("F8"));
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        QVERIFY(t.addGoods(goods("6902", 3)));
        const QString sellId = t.sellId();
        // `lineAt(0)` is the goods added last. The expected price row names 6902, old value 3 and
        // new value 2.5, and `lineAt(1)` is 6901.
        t.changePrice(t.lineAt(0).key, QStringLiteral("2.5"));
        // Only the first two arguments reach the record: the expected new value is `80% 2`.
        t.applyDiscount(t.lineAt(0).key, QStringLiteral("80"), QStringLiteral("0.5"), QStringLiteral("2"));
        // The deleted line is recorded as quantity × price, `1 × 2`.
        t.deleteLine(t.lineAt(1).key);  // 6901
        // The record id is taken before `hold()` so the recall can be matched to it in the `取单`
        // row.
        const QString record = t.recordId();
        t.hold();
        QVERIFY(t.recall(record));
        // After the recall only 6902 is left. The delete-all row therefore keeps the ticket's sell
        // id and an old value starting with one line.
        QVERIFY(t.deleteAllLines());
        // An empty ticket removed when the screen closes is no deletion.
        t.start();
        // No row is expected here. The kinds list holds seven events and none of them follows from
        // closing an empty ticket.
        QVERIFY(t.mayClose());
        const QString oldId = t.userId, oldName = t.userName;
        t.userId = QStringLiteral("0002");
        t.userName = QStringLiteral("李'四");
        // The cashier change records each side as "id name". The new name keeps its quote.
        t.auditCashierChange(oldId, oldName);

        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QList<TillAuditRow> rows = ReadTillAudit(today, today);
        QCOMPARE(kinds(rows), (QStringList{"打开钱箱", "修改价格", "打折", "删除商品", "取单", "删除全部商品", "更换收银员"}));
        QCOMPARE(rows[0].newValue, QStringLiteral("F8"));
        const TillAuditRow& price = rows[1];
        QCOMPARE((QStringList{price.userId, price.userName, price.sellId, price.goodsId, price.goodsName, price.oldValue,
                              price.newValue}),
                 (QStringList{"0001", "张三", sellId, "6902", "商品'6902", "3", "2.5"}));
        QCOMPARE(rows[2].newValue, QStringLiteral("80% 2"));
        QCOMPARE(rows[3].goodsId, QStringLiteral("6901"));
        QCOMPARE(rows[3].oldValue, QStringLiteral("1 × 2"));
        QCOMPARE(rows[4].sellRecordId, record);
        QCOMPARE(rows[5].sellId, sellId);
        QVERIFY(rows[5].oldValue.startsWith(QStringLiteral("1 行")));
        QCOMPARE(rows[6].oldValue, QStringLiteral("0001 张三"));
        QCOMPARE(rows[6].newValue, QStringLiteral("0002 李'四"));
        // The stored time must parse to seconds. Without that, the day range filter and the form's
        // oldest-first order cannot rely on it.
        QVERIFY(QDateTime::fromString(rows[0].time, QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
        // Another day's range shows none of them; the line for the admin tool has every column.
        QVERIFY(ReadTillAudit(QStringLiteral("2001-01-01"), QStringLiteral("2001-12-31")).isEmpty());
        // Each tab-separated field of the line lines up with one entry of `TillAuditColumns()`.
        QCOMPARE(TillAuditLine(price).split(QLatin1Char('\t')).size(), TillAuditColumns().size());
    }

    // With the audit table gone, every record write fails. The price change and the delete-all
    // must throw before touching the ticket: the stored price stays 2 and one detail row remains.
    void noChangeWithoutItsRecord() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        const QString key = t.lineAt(0).key;
        QVERIFY(ExecSql(DB, QStringLiteral("DROP TABLE SYS_TILL_AUDIT_TABLE")));
        QVERIFY_THROWS_EXCEPTION(std::exception, t.changePrice(key, QStringLiteral("9")));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT SELL_PRICE FROM KV_POS_SELL_DETAIL_TABLE")), QStringLiteral("2"));
        QVERIFY_THROWS_EXCEPTION(std::exception, t.deleteAllLines());
        QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE")), 1);
        // The drawer still opens: the failure is shown, not thrown.
        RecordMessages rec;
        // The drawer's record failure is reported through the message service, not thrown, so
        // exactly one message is recorded.
        t.auditDrawer(QStringLiteral("F8"));
        QCOMPARE(rec->texts().size(), 1);
    }

    void failedDeletionLeavesNoRecord() {
        TestDatabase db;
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        // The trigger makes the detail delete fail after the audit could already have been
        // written. Zero audit rows proves the record is undone with the change.
        kvtest::RefuseWrites kept(QStringLiteral("BEFORE DELETE ON KV_POS_SELL_DETAIL_TABLE"));
        RecordMessages rec;
        QVERIFY(!t.deleteAllLines());
        QCOMPARE(db.count(QStringLiteral("SELECT COUNT(*) FROM SYS_TILL_AUDIT_TABLE")), 0);
    }

    void longTextsAreCut() {
        TestDatabase db;
        TillAuditRow r;
        r.kind = QString::fromUtf8(kAuditPrice);
        // The stored name comes back as 25 characters, which is 50 bytes at the two bytes per
        // character this count uses.
        r.goodsName = QString(60, QChar(0x5546));  // 120 bytes into 50
        r.oldValue = QStringLiteral("it's 100%");
        WriteTillAudit(r);
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QList<TillAuditRow> rows = ReadTillAudit(today, today);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].goodsName, QString(25, QChar(0x5546)));
        // The quote and the percent sign are stored as written, not escaped or cut.
        QCOMPARE(rows[0].oldValue, QStringLiteral("it's 100%"));
    }
};

QTEST_MAIN(TestTillAudit)
#include "tst_tillaudit.moc"
