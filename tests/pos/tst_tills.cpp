// Tills of one shop: each has its number, its held tickets come back at it (at another
// till only on request, and never one that is on an open till's screen), and numbers a
// back office filled in while another took them are taken again at the save.
#include "OtherProcess.h"
#include "PosFixture.h"
#include "TestDatabase.h"
#include "controls/KVEdit.h"
#include "data/GbkText.h"
#include "data/KVQuery.h"
#include "data/SqlText.h"
#include "data/ShopUse.h"
#include "platform/Settings.h"
#include "pos/POSPayDefaultFormUnit.h"
#include "pos/PosSettings.h"
#include "pos/PosTicketLogic.h"
#include "pos/ReceiptBody.h"
#include "pos/ReceiptTicket.h"
#include "pos/SelectStopSellEndproductFormUnit.h"
#include "pos/TillIdentity.h"
#include "settlement/SettlementLogic.h"

#include <QCheckBox>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace kv;
using namespace kvtest;

namespace {

// A ticket left unpaid by a till: on its screen, or held ("是").
void unpaidTicket(const QString& recordId, const QVariant& till, const QVariant& held) {
    Database::main().execute(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID, SELL_RECORD_ID, SELL_TYPE, "
                                            "SELL_DATE, STATUS, TILL_ID, HELD) VALUES (:R, :R, '商品销售', :D, '未结帐', :T, :H)"),
                             {{QStringLiteral("R"), recordId},
                              {QStringLiteral("D"), QDate(2026, 12, 13)},
                              {QStringLiteral("T"), till},
                              {QStringLiteral("H"), held}});
}

QStringList listed(bool allTills) {
    QStringList ids;
    Statement st = Database::main().prepare(HeldTicketsSql(allTills, QStringLiteral("A-ON-SCREEN")), false);
    while (st.next()) ids << st.value(1).toString();
    ids.sort();
    return ids;
}

void fourTickets() {
    SetProcessTill(QStringLiteral("1"));
    unpaidTicket(QStringLiteral("A-ON-SCREEN"), QStringLiteral("1"), {});
    unpaidTicket(QStringLiteral("MINE-HELD"), QStringLiteral("1"), QStringLiteral("是"));
    unpaidTicket(QStringLiteral("NO-TILL"), {}, {});
    unpaidTicket(QStringLiteral("T2-HELD"), QStringLiteral("2"), QStringLiteral("是"));
    unpaidTicket(QStringLiteral("T2-SCREEN"), QStringLiteral("2"), {});
}

}  // namespace

class TestTills : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void heldTicketsComeBackAtTheirTill() {
        TestDatabase db;
        fourTickets();
        QCOMPARE(listed(false), (QStringList{"MINE-HELD", "NO-TILL"}));
        // Till 2 is closed: what it left is anyone's.
        QCOMPARE(listed(true), (QStringList{"MINE-HELD", "NO-TILL", "T2-HELD", "T2-SCREEN"}));

        ShopHolderProcess till2(db.location(), {QStringLiteral("收银程序"), QStringLiteral("2"), true, false});
        QVERIFY2(till2.holding(), qPrintable(till2.error()));
        QCOMPARE(listed(true), (QStringList{"MINE-HELD", "NO-TILL", "T2-HELD"}));

        RecordMessages rec;
        PosTicket t;
        t.userName = QStringLiteral("张三");
        t.today = QStringLiteral("2026-12-13");
        t.prepare();
        // The basket on till 2's screen stays there.
        QVERIFY(!t.recall(QStringLiteral("T2-SCREEN")));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该单据已经被其它收银机取走")});
        QCOMPARE(QueryString(kDb, "SELECT TILL_ID FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID = 'T2-SCREEN'"), QStringLiteral("2"));
        // Its held one moves here, and is no longer held.
        QVERIFY(t.recall(QStringLiteral("T2-HELD")));
        QCOMPARE(QueryString(kDb, "SELECT TILL_ID || '|' || COALESCE(HELD, '') FROM KV_POS_SELL_MASTER_TABLE WHERE "
                                  "SELL_RECORD_ID = 'T2-HELD'"),
                 QStringLiteral("1|"));
        QCOMPARE(t.recordId(), QStringLiteral("T2-HELD"));
        // Held again, it is this till's held ticket.
        t.hold();
        QCOMPARE(listed(false), (QStringList{"MINE-HELD", "NO-TILL", "T2-HELD"}));
    }

    void theHeldTicketWindowShowsAllTillsOnF5() {
        TestDatabase db;
        fourTickets();
        TSelectStopSellEndproductForm pick(Rounding{2, QStringLiteral("四舍五入")}, nullptr, QStringLiteral("A-ON-SCREEN"));
        pick.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pick));
        QCOMPARE(pick.Query.recordCount(), 2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QVERIFY(pick.allTillsBox()->isChecked());
        QCOMPARE(pick.Query.recordCount(), 4);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(pick.Query.recordCount(), 2);
    }

    void tillNumberRefusals_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        QTest::newRow("one") << "1" << false;
        QTest::newRow("99") << "99" << false;
        QTest::newRow("zero") << "0" << true;
        QTest::newRow("100") << "100" << true;
        QTest::newRow("letters") << "a1" << true;
    }
    void tillNumberRefusals() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        QCOMPARE(TillNumberRefusal(typed), refused ? QStringLiteral("收银机号必须是1到99的数字") : QString());
    }

    // A server shop sells only with a till number, and one number is open at one place.
    void aTillNeedsANumberOfItsOwn() {
        TestDatabase db;
        RecordMessages rec;
        WriteSetting(QStringLiteral("KVPOSNO"), QString());
        SetProcessTill(TillNumber());
        PosTicket t;
        t.userName = QStringLiteral("张三");
        t.today = QStringLiteral("2026-12-13");
        t.prepare();
        t.tillRefusal = TillRefusal();
        if (OnServer()) {
            QCOMPARE(t.tillRefusal, QStringLiteral("本机还没有收银机号,请按F7在系统设置窗口里输入收银机号"));
            QVERIFY(!t.start());
            QCOMPARE(rec->texts(), QStringList{t.tillRefusal});
            QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE"), 0);
        } else {
            QCOMPARE(t.tillRefusal, QString());  // a shop file serves one till
        }
        QVERIFY(SetTillNumber(QStringLiteral("3")));
        QCOMPARE(ThisProcess().till, QStringLiteral("3"));
        ShopHolderProcess other(db.location(), {QStringLiteral("收银程序"), QStringLiteral("3"), true, false});
        QVERIFY2(other.holding(), qPrintable(other.error()));
        QVERIFY2(TillRefusal().startsWith(QStringLiteral("收银机 3 已经在使用:收银程序 (PID %1").arg(other.pid())), qPrintable(TillRefusal()));
        QVERIFY(TillRefusal().endsWith(QStringLiteral(",请按F7在系统设置窗口里换一个收银机号")));
        QVERIFY(SetTillNumber(QStringLiteral("4")));
        QCOMPARE(TillRefusal(), QString());
    }

    // The number is typed into the settings window; a number open elsewhere is refused there.
    void theSettingsWindowTakesTheTillNumber() {
        TestDatabase db;
        RecordMessages rec;
        PosSettings = PosSettingsData();
        PosSettings.PrintMode = QStringLiteral("不打印单据");
        SetTillNumber(QString());
        ShopHolderProcess other(db.location(), {QStringLiteral("收银程序"), QStringLiteral("7"), true, false});
        QVERIFY2(other.holding(), qPrintable(other.error()));
        PosSettingsData first;
        first.PrintMode = QStringLiteral("打印单据");
        QVERIFY(SavePosSettings(QStringLiteral("A"), first, QStringLiteral("商品销售")));
        TPOSPayDefaultForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::mouseClick(form.tillBox(), Qt::LeftButton);
        QTest::keyClicks(form.tillBox(), "7");
        QTest::keyClick(form.tillBox(), Qt::Key_F3);
        QVERIFY(form.isVisible());
        QVERIFY(rec->texts().value(0).startsWith(QStringLiteral("收银机 7 已经在使用:收银程序")));
        QTest::keyClick(form.tillBox(), Qt::Key_Backspace);
        QTest::keyClicks(form.tillBox(), "2");
        QTest::keyClick(form.tillBox(), Qt::Key_F3);
        QVERIFY(!form.isVisible());
        QCOMPARE(ReadSetting(QStringLiteral("KVPOSNO")), QStringLiteral("2"));
        QCOMPARE(ThisProcess().till, QStringLiteral("2"));
        // Till 2's printer is its own: the first till's row is left as it was.
        QCOMPARE(QueryString(kDb, "SELECT RECORD_ID || ':' || DATA_STR2 FROM KV_DATA_TABLE ORDER BY RECORD_ID"),
                 QStringLiteral("A:打印单据"));
        QCOMPARE(QueryString(kDb, "SELECT DATA_STR2 FROM KV_DATA_TABLE WHERE RECORD_ID = 'A2'"), QStringLiteral("不打印单据"));

        // The receipt of a numbered till says which it was.
        TicketRow row;
        InsertTicket(row);
        ExecSql(kDb, QStringLiteral("UPDATE KV_POS_SELL_MASTER_TABLE SET TILL_ID = '2'"));
        const std::optional<ReceiptTicket> r = LoadReceiptTicket(row.recordId, QStringLiteral("商品销售"));
        QVERIFY(r);
        QCOMPARE(r->TillId, QStringLiteral("2"));
        QVERIFY(BuildReceiptBody(*r, PosSettings, true, 7, 0, QStringLiteral("张三")).B1.contains(ToGbk(QStringLiteral("收银机：2"))));
    }

    // A back office began a goods record with the next code; another took that code
    // before the save: the save takes the one after.
    void aNumberTakenMeanwhileIsTakenAgain() {
        TestDatabase db;
        TKVQuery q;
        q.setTableName(QStringLiteral("BOM_ENDPRODUCT_TABLE"));
        q.useTableStatements();
        q.setWorkingDate(QStringLiteral("2026-12-13"), QStringLiteral("张三"));
        q.InsertData = {{.FieldName = "ENDPRODUCT_ID", .Label = "商品编码", .Width = 12, .Kind = "Y"},
                        {.FieldName = "ENDPRODUCT_RECORD_ID", .Kind = "T", .Prefix = "G"}};
        q.openForAppend();
        q.append();
        const QString first = q.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        QCOMPARE(first, QStringLiteral("202600000001"));
        ExecSql(kDb, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_RECORD_ID, ENDPRODUCT_ID, ENDPRODUCT_NAME) "
                                    "VALUES ('OTHER', '202600000001', '别人的商品')"));
        q.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).setValue(QStringLiteral("我的商品"));
        q.post();
        QCOMPARE(QueryString(kDb, "SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_NAME = '我的商品'"),
                 QStringLiteral("202600000002"));
        QCOMPARE(db.count("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = '202600000001'"), 1);
    }

    // Two back offices begin the same kind of document in the same second: the other
    // one's row (same number, same record id) is saved between our check of the number
    // and our write. Ours is saved all the same, with the next number and a record id of
    // its own, and nothing is shown.
    void twoBackOfficesInTheSameSecond() {
        TestDatabase db;
        RecordMessages rec;
        TKVQuery q;
        q.setTableName(QStringLiteral("KV_STOCK_MASTER_TABLE"));
        q.useTableStatements();
        q.setWorkingDate(QStringLiteral("2026-12-13"), QStringLiteral("张三"));
        q.InsertData = {{.FieldName = "BILL_ID", .Label = "单据编号", .Width = 11, .Kind = "Y"},
                        {.FieldName = "BILL_RECORD_ID", .Kind = "T", .Prefix = "R"},
                        {.FieldName = "BILL_TYPE", .Label = "单据类别", .Value = "商品采购入库单", .Kind = "A"}};
        q.openForAppend();
        q.append();
        const QString number = q.fieldByName(QStringLiteral("BILL_ID")).asString();
        const QString record = q.fieldByName(QStringLiteral("BILL_RECORD_ID")).asString();
        QCOMPARE(number, QStringLiteral("20260000001"));
        q.BeforePost = [&](TDataSet&) {
            QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO KV_STOCK_MASTER_TABLE (BILL_ID, BILL_RECORD_ID, BILL_TYPE, NOTE) "
                                                "VALUES (%1, %2, '商品采购入库单', '另一台后台')")
                                     .arg(Quoted(number), Quoted(record))));
        };
        q.post();
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(q.state(), DataSetState::Browse);
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_STOCK_MASTER_TABLE"), 2);
        QCOMPARE(QueryString(kDb, "SELECT BILL_ID FROM KV_STOCK_MASTER_TABLE WHERE NOTE IS NULL"), QStringLiteral("20260000002"));
        const QString mine = QueryString(kDb, "SELECT BILL_RECORD_ID FROM KV_STOCK_MASTER_TABLE WHERE NOTE IS NULL");
        QVERIFY(mine != record);
        // The readable form stays: the letter, then a time.
        QCOMPARE(mine.size(), record.size());
        QVERIFY(mine.startsWith(QLatin1Char('R')));
        QVERIFY(QDateTime::fromString(QStringLiteral("20") + mine.mid(1), QStringLiteral("yyyyMMddHHmmss")).isValid());
    }

    // A till without a number is no till 1: two such tills do not refuse each other,
    // and every refusal says what the holder is and on which machine.
    void aTillWithoutANumberIsNoTillOne() {
        TestDatabase db;
        WriteSetting(QStringLiteral("KVPOSNO"), QString());
        SetProcessTill(TillNumber());
        QCOMPARE(ThisProcess().till, QString());
        QTemporaryDir otherMachine;
        ShopHolderProcess other(db.location(), {.who = QStringLiteral("收银程序"), .tillOpen = true, .programHome = otherMachine.path()});
        QVERIFY2(other.holding(), qPrintable(other.error()));
        QCOMPARE(TillRefusal(), OnServer() ? QStringLiteral("本机还没有收银机号,请按F7在系统设置窗口里输入收银机号") : QString());
        ShopHolderProcess backOffice(db.location(), {.who = QStringLiteral("收银程序"), .programHome = otherMachine.path()});
        QVERIFY2(backOffice.holding(), qPrintable(backOffice.error()));
        const QString host = QSysInfo::machineHostName();
        QStringList seen;
        for (const ShopHolder& h : db.db().shopUse()->others()) seen << h.describe().section(QStringLiteral(", 20"), 0, 0);
        seen.sort();
        QStringList expected{QStringLiteral("收银程序 (PID %1, 收银机, 主机 %2").arg(other.pid()).arg(host),
                             QStringLiteral("收银程序 (PID %1, 后台, 主机 %2").arg(backOffice.pid()).arg(host)};
        expected.sort();
        QCOMPARE(seen, expected);
        // Its unpaid ticket, written without a number, is its own: a settlement leaves it.
        TicketRow held;
        held.recordId = QStringLiteral("1261212103001");
        held.sellId = QStringLiteral("202612120002");
        held.status = QStringLiteral("未结帐");
        QVERIFY(InsertTicket(held));
        QVERIFY(InsertTicket(TicketRow()));
        // The question says so before: the ticket stays, none is deleted.
        const TicketsToSettle asked = CountTicketsToSettle();
        QCOMPARE(QList<int>({asked.paid, asked.unpaid, asked.kept}), QList<int>({1, 0, 1}));
        NoProgress progress;
        const SettlementResult settled = RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("张三"), {}}, progress);
        QCOMPARE(settled.outcome, SettlementOutcome::Settled);
        QCOMPARE(settled.leftNotes, QStringList{QStringLiteral("收银机 正在收银,它的 1 张未结帐单据没有删除,留到下次日结")});
        QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'"), 1);
        // What a pack refusal names: the machine and the back office, no till.
        other.leave();
        db.db().close();
        const AdminRun pack = RunAdmin(db.home(), {QStringLiteral("pack")});
        QCOMPARE(pack.code, 1);
        QVERIFY2(pack.err.contains(QStringLiteral("收银程序 (PID %1, 后台, 主机 %2, ").arg(backOffice.pid()).arg(host)), qPrintable(pack.err));
    }

    // What a holder is, in every refusal.
    void holdersAreNamedByMachineAndKind_data() {
        QTest::addColumn<QString>("who");
        QTest::addColumn<QString>("till");
        QTest::addColumn<bool>("tillOpen");
        QTest::addColumn<QString>("says");
        QTest::newRow("numbered till") << "收银程序" << "3" << true << "收银程序 (PID 42, 收银机 3, 主机 shop-pc, 用户 张三, 2026-12-13 09:12 起)";
        QTest::newRow("numbered, in the back office") << "收银程序" << "3" << false << "收银程序 (PID 42, 收银机 3, 主机 shop-pc, 用户 张三, 2026-12-13 09:12 起)";
        QTest::newRow("open till, no number") << "收银程序" << "" << true << "收银程序 (PID 42, 收银机, 主机 shop-pc, 用户 张三, 2026-12-13 09:12 起)";
        QTest::newRow("back office") << "收银程序" << "" << false << "收银程序 (PID 42, 后台, 主机 shop-pc, 用户 张三, 2026-12-13 09:12 起)";
        QTest::newRow("the tool") << "kvshop-admin backup" << "" << false << "kvshop-admin backup (PID 42, 维护工具, 主机 shop-pc, 用户 张三, 2026-12-13 09:12 起)";
    }
    void holdersAreNamedByMachineAndKind() {
        QFETCH(QString, who);
        QFETCH(QString, till);
        QFETCH(bool, tillOpen);
        QFETCH(QString, says);
        ShopHolder h;
        h.who = who;
        h.till = till;
        h.tillOpen = tillOpen;
        h.user = QStringLiteral("张三");
        h.host = QStringLiteral("shop-pc");
        h.pid = 42;
        h.since = QDateTime(QDate(2026, 12, 13), QTime(9, 12));
        QCOMPARE(h.describe(), says);
    }
};

QTEST_MAIN(TestTills)
#include "tst_tills.moc"
