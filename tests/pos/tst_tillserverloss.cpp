// A till whose database server goes away: it says so at once, keeps the open ticket,
// loses no line that was saved, goes on when the server is back, and pays a ticket once
// even when the answer to its payment was lost.
#include "ServerOutage.h"
#include "PosFixture.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "data/Amounts.h"
#include "controls/ModalRunner.h"
#include "controls/QtMessageService.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/SqlFunctions.h"
#include "data/UserRights.h"
#include "platform/Settings.h"
#include "pos/POSPayFormUnit.h"
#include "pos/PosSettings.h"
#include "pos/PosTicketLogic.h"
#include "pos/SellPosFormUnit.h"
#include "settlement/SettlementLogic.h"

#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::ServerOutage;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);
const QString kLost = QStringLiteral("与数据库服务器的连接已经中断");

GoodsForSale goods(const QString& code, double price) { return kvtest::SaleGoods(code, price); }

void setUp(PosTicket& t) { kvtest::ReadyTicket(t); }

PosPayment cash(PosTicket& t, double tendered) {
    PosPayment p;
    p.boxes = t.totals();
    p.tendered = QString::number(tendered);
    p.change = tendered - ParseMoney(p.boxes.due);
    p.tenders = {{QStringLiteral("01"), QStringLiteral("现金"), true, tendered, QString()}};
    return p;
}

PosPayment onCredit(PosTicket& t) {
    PosPayment p;
    p.boxes = t.totals();
    p.credit = p.boxes.due;
    p.customer = QStringLiteral("李四");
    return p;
}

QString stored(const QString& sql) { return QueryString(DB, sql); }

// What the shop holds of its tickets: "status lines tenders total" per ticket.
QStringList ticketsStored() {
    QStringList out;
    auto q = OpenSqlQuery(DB, QStringLiteral(
                                  "SELECT M.STATUS, (SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE D WHERE D.SELL_RECORD_ID = "
                                  "M.SELL_RECORD_ID), (SELECT COUNT(*) FROM KV_POS_SELL_TENDER_TABLE T WHERE T.SELL_RECORD_ID = "
                                  "M.SELL_RECORD_ID), M.SELL_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE M"));
    for (q->first(); !q->eof(); q->next())
        out << QStringLiteral("%1 %2 %3 %4")
                   .arg(q->field(0)->asString(), q->field(1)->asString(), q->field(2)->asString())
                   .arg(q->field(3)->asFloat());
    return out;
}

// The message boxes of the real message service, each read and answered with Enter as a
// person answers it.
class AnswerBoxes {
public:
    AnswerBoxes() : previous_(InstallMessageService(std::make_unique<QtMessageService>())) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            texts << box->text();
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        timer_.start(20);
    }
    ~AnswerBoxes() { InstallMessageService(std::move(previous_)); }
    QStringList texts;

private:
    std::unique_ptr<MessageService> previous_;
    QTimer timer_;
};

void key(int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); }

// After a box the window manager gives the focus back to the window below it (the
// offscreen platform has none that does).
void backTo(QWidget* w) {
    if (QApplication::activeWindow() != w) QApplication::setActiveWindow(w);
    QVERIFY(QTest::qWaitForWindowActive(w));
    QVERIFY(QApplication::focusWidget());
}

// The goods and the cashier's rights of the window tests; one decimal.
void sellingShop() {
    QVERIFY(ExecSql(DB, "UPDATE KV_DECIMAL_TABLE SET DECIMAL_NUMBER = 1, SET_ABANDON = '四舍五入' WHERE FORM_NAME = '商品销售单'"));
    const int group = ProgramGroupId(QStringLiteral("商品销售管理"));
    const int program = ProgramId(QStringLiteral("商品销售管理"), group, QStringLiteral("商品销售管理"));
    QVERIFY(WriteRight(AppUserId, group, program, QStringLiteral("是"), riAdd));
    QVERIFY(WriteRight(AppUserId, group, program, QStringLiteral("是"), riCurrency));
    goods("6901", 2);
    goods("6902", 3.5);
    goods("6903", 1);
}

void show(TSellPosForm* w) {
    w->KVChild->show(90);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    w->entry()->setFocus();
}

void scan(TSellPosForm* w, const QString& code) {
    kvtest::TypeText(QApplication::focusWidget(), code);
    key(Qt::Key_Return);
    QCOMPARE(w->entry()->text(), QString());
}

// F3, the amount tendered typed into the payment window, Enter.
void payWithKeys(const char* tendered) {
    ScopedModalScript pay([tendered](QDialog& d) {
        auto& f = static_cast<TPosSettleForm&>(d);
        kvtest::TypeText(f.secondEdit(), tendered);
        QTest::keyClick(f.secondEdit(), Qt::Key_Return);
    });
    key(Qt::Key_F3);
    QCOMPARE(pay.runs(), 1);
}

}  // namespace

class TestTillServerLoss : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("收银员");
        AppToday = QStringLiteral("2026-12-12");
        AppScreenWidth = 1280;
    }

    // The payment was done on the server but its answer was lost with the connection: the
    // till tries again, and the ticket is paid once, as the first try paid it.
    void aPaymentWhoseAnswerIsLostIsPaidOnce_data() {
        QTest::addColumn<bool>("retryOnCredit");
        QTest::addColumn<bool>("settledBefore");  // the day was settled before the retry
        QTest::newRow("paid again") << false << false;
        QTest::newRow("tried again on credit") << true << false;
        QTest::newRow("settled before the retry") << false << true;
    }
    void aPaymentWhoseAnswerIsLostIsPaidOnce() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        QFETCH(bool, retryOnCredit);
        QFETCH(bool, settledBefore);
        TestDatabase db;
        RecordMessages rec;
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        QVERIFY(t.addGoods(goods("6902", 3.5)));
        {
            qputenv("KVSHOP_FAULT", "server-lost-after-commit");
            const auto clear = qScopeGuard([] { qunsetenv("KVSHOP_FAULT"); });
            QVERIFY_THROWS_EXCEPTION(ServerLostError, t.pay(cash(t, 20)));
        }
        QCOMPARE(rec->messages.size(), 1);
        QVERIFY(rec->texts().first().startsWith(kLost));
        // The till cannot know: the ticket is open on its screen.
        QCOMPARE(t.status(), QStringLiteral("未结帐"));
        QCOMPARE(t.lineCount(), 2);

        if (settledBefore) {
            NoProgress none;
            QCOMPARE(int(RunSettlement({QStringLiteral("2026-12-12"), QStringLiteral("老王"), {}}, none).outcome),
                     int(SettlementOutcome::Settled));
        }
        if (retryOnCredit) t.credit(onCredit(t));
        else t.pay(cash(t, 20));
        QCOMPARE(t.status(), QStringLiteral("已结帐"));
        QCOMPARE(rec->messages.size(), 1);
        if (settledBefore) {
            // Settled once, and nothing written again into the emptied working tables.
            QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE"), 1);
            QCOMPARE(ticketsStored(), QStringList());
            QCOMPARE(db.count("SELECT COUNT(*) FROM KV_POS_SELL_TENDER_TABLE"), 0);
            return;
        }
        QCOMPARE(ticketsStored(), QStringList{"已结帐 2 1 5.5"});
        QCOMPARE(stored("SELECT TENDERED_MONEY FROM KV_POS_SELL_TENDER_TABLE").toDouble(), 20.0);
    }

    // A line saved on the server whose answer was lost is not on the screen at first; the
    // next command reads the ticket back, and it is paid with every line it holds.
    void aLineWhoseAnswerIsLostIsReadBack() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase db;
        RecordMessages rec;
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        const GoodsForSale cola = goods("6902", 3.5);
        {
            qputenv("KVSHOP_FAULT", "server-lost-after-commit");
            const auto clear = qScopeGuard([] { qunsetenv("KVSHOP_FAULT"); });
            QVERIFY_THROWS_EXCEPTION(ServerLostError, t.addGoods(cola));
        }
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.catchUp(), PosCatchUp::ReadBack);
        QCOMPARE(t.lineCount(), 2);
        QCOMPARE(t.lineAt(0).code, QStringLiteral("6902"));
        QCOMPARE(t.totals().due, QStringLiteral("5.5"));
        QCOMPARE(t.catchUp(), PosCatchUp::InStep);
        t.pay(cash(t, 10));
        QCOMPARE(ticketsStored(), QStringList{"已结帐 2 1 5.5"});
    }

    // While the server is away every command is refused in the system's words and the
    // ticket stays as it was (a hold with a member too); back, the ticket goes on.
    void theTicketWaitsForTheServer() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase db;
        QVERIFY(ExecSql(DB, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,STATUS,SUM_INTEGRAL) VALUES('8001','王五','卡有效',0)"));
        RecordMessages rec;
        ServerOutage outage(db.location());
        PosTicket t;
        setUp(t);
        QVERIFY(t.start());
        QVERIFY(t.addGoods(goods("6901", 2)));
        QVERIFY(t.takeMember(QStringLiteral("8001"), QString()));
        const GoodsForSale cola = goods("6902", 3.5);
        outage.begin();
        QVERIFY_THROWS_EXCEPTION(ServerLostError, t.addGoods(cola));
        QVERIFY_THROWS_EXCEPTION(ServerLostError, t.catchUp());
        QVERIFY_THROWS_EXCEPTION(ServerLostError, t.hold());
        QVERIFY_THROWS_EXCEPTION(ServerLostError, t.pay(cash(t, 10)));
        QCOMPARE(t.lineCount(), 1);
        QCOMPARE(t.status(), QStringLiteral("未结帐"));
        QCOMPARE(t.memberId, QStringLiteral("8001"));
        outage.end();
        QCOMPARE(t.catchUp(), PosCatchUp::ReadBack);
        QCOMPARE(t.lineCount(), 1);
        QVERIFY(t.addGoods(cola));
        t.hold();
        QCOMPARE(stored("SELECT CLIENT_ID FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'"), QStringLiteral("8001"));
        QCOMPARE(ticketsStored(), QStringList{"未结帐 2 0 0"});
    }

    // The cashier's keys: two lines rung up, the server goes away, the next key says so,
    // the lines stay on the screen; the server is back, the same key again and payment.
    void theCashierGoesOnWhenTheServerIsBack() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        TestDatabase db;
        sellingShop();
        ServerOutage outage(db.location());
        AnswerBoxes boxes;
        auto* w = new TSellPosForm;
        const auto close = qScopeGuard([w] {
            w->close();
            delete w;
        });
        show(w);
        scan(w, "6901");
        scan(w, "6902");
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("6902"));
        QCOMPARE(w->totalText(3), QStringLiteral("5.5"));

        outage.begin();
        kvtest::TypeText(QApplication::focusWidget(), "6903");
        key(Qt::Key_Return);
        QCOMPARE(boxes.texts.size(), 1);
        QVERIFY2(boxes.texts.last().startsWith(kLost), qPrintable(boxes.texts.last()));
        // The ticket is on the screen as it was, the code still in the entry line.
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("6902"));
        QCOMPARE(w->grid()->cell(1, 2), QStringLiteral("6901"));
        QCOMPARE(w->totalText(3), QStringLiteral("5.5"));
        QCOMPARE(w->entry()->text(), QStringLiteral("6903"));
        backTo(w);
        // Payment is refused too before its window opens.
        {
            ScopedModalScript none([](QDialog&) { QFAIL("the payment window opened while the server was away"); });
            key(Qt::Key_F3);
        }
        QCOMPARE(boxes.texts.size(), 2);
        QVERIFY(boxes.texts.last().startsWith(kLost));

        outage.end();
        backTo(w);
        key(Qt::Key_Return);  // the code waiting in the entry line
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("6903"));
        QCOMPARE(w->totalText(3), QStringLiteral("6.5"));
        payWithKeys("10");
        QCOMPARE(boxes.texts.size(), 2);
        QCOMPARE(w->Ticket.lineCount(), 0);
        QCOMPARE(ticketsStored(), QStringList{"已结帐 3 1 6.5"});
    }

    // The answer to the payment is lost: the cashier tries again in the payment window,
    // or closes it and presses the next key; either way the ticket is finished once, as
    // paid, and the next customer's ticket starts.
    void aPaymentWhoseAnswerIsLostIsFinishedOnTheScreen_data() {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("tried again in the payment window") << false;
        QTest::newRow("payment window closed, next key") << true;
    }
    void aPaymentWhoseAnswerIsLostIsFinishedOnTheScreen() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        QFETCH(bool, closeFirst);
        TestDatabase db;
        sellingShop();
        AnswerBoxes boxes;
        auto* w = new TSellPosForm;
        const auto close = qScopeGuard([w] {
            w->close();
            delete w;
        });
        show(w);
        scan(w, "6901");
        scan(w, "6902");
        {
            ScopedModalScript pay([&](QDialog& d) {
                auto& f = static_cast<TPosSettleForm&>(d);
                kvtest::TypeText(f.secondEdit(), "20");
                {
                    qputenv("KVSHOP_FAULT", "server-lost-after-commit");
                    const auto clear = qScopeGuard([] { qunsetenv("KVSHOP_FAULT"); });
                    QTest::keyClick(f.secondEdit(), Qt::Key_Return);
                }
                QCOMPARE(boxes.texts.size(), 1);
                QVERIFY(boxes.texts.last().startsWith(kLost));
                backTo(&f);
                QTest::keyClick(QApplication::focusWidget(), closeFirst ? Qt::Key_Escape : Qt::Key_Return);
            });
            key(Qt::Key_F3);
        }
        if (closeFirst) {
            backTo(w);
            QCOMPARE(w->Ticket.lineCount(), 2);
            key(Qt::Key_F3);
            QCOMPARE(boxes.texts.size(), 2);
            QCOMPARE(boxes.texts.last(), QStringLiteral("单据") + stored("SELECT SELL_ID FROM KV_POS_SELL_MASTER_TABLE") +
                                             QStringLiteral("已经结帐"));
        } else {
            QCOMPARE(boxes.texts.size(), 1);
        }
        QCOMPARE(w->Ticket.lineCount(), 0);
        QCOMPARE(w->lastSettled(0), QStringLiteral("5.5"));
        QCOMPARE(w->lastSettled(1), QStringLiteral("20.0"));
        QCOMPARE(w->lastSettled(2), QStringLiteral("14.5"));
        QCOMPARE(ticketsStored(), QStringList{"已结帐 2 1 5.5"});
    }

    // With 选择打印 the payment is saved and then "是否打印小票" asks; the server goes while
    // the question is up. Whether the cashier answers while it is away or once it is back,
    // and whether the receipt is wanted, the till goes on with the next customer as soon
    // as the server is back: no scan is refused, and both tickets are paid once.
    void theTillGoesOnAfterAnOutageAtTheReceiptQuestion_data() {
        QTest::addColumn<bool>("answeredWhileAway");
        QTest::addColumn<bool>("print");
        QTest::newRow("answered while away, no receipt") << true << false;
        QTest::newRow("answered while away, receipt") << true << true;
        QTest::newRow("answered once back, no receipt") << false << false;
        QTest::newRow("answered once back, receipt") << false << true;
    }
    void theTillGoesOnAfterAnOutageAtTheReceiptQuestion() {
        KVTEST_SERVER_ONLY("a connection that breaks");
        QFETCH(bool, answeredWhileAway);
        QFETCH(bool, print);
        TestDatabase db;
        sellingShop();
        const QString lpt = db.dataDir() + QStringLiteral("/lp0");
        QFile(lpt).open(QIODevice::WriteOnly);
        QVERIFY(WriteSetting(QStringLiteral("LPT1"), lpt));
        PosSettingsData device;
        device.PrintMode = QString::fromUtf8(pos::kAskPrint);
        device.PrinterPortKind = QString::fromUtf8(pos::kPortParallel);
        device.PrinterPortNo = QStringLiteral("1");
        device.DrawerOpenMode = QString::fromUtf8(pos::kDrawerManual);
        QVERIFY(SavePosSettings(QStringLiteral("A"), device, QString::fromUtf8(pos::kSelling)));
        ServerOutage outage(db.location());
        // The boxes as a person answers them; at the question the server goes first.
        QStringList texts;
        QTimer answer;
        QPointer<QMessageBox> answered;
        bool wentAway = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == answered) return;
            answered = box;
            texts << box->text();
            if (box->text().startsWith(QStringLiteral("是否打印小票"))) {
                if (!wentAway) {
                    wentAway = true;
                    outage.begin();
                    if (!answeredWhileAway) outage.end();
                }
                QTest::keyClick(box, print ? Qt::Key_Y : Qt::Key_N);
            } else {
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            }
        });
        answer.start(20);
        auto previous = InstallMessageService(std::make_unique<QtMessageService>());
        const auto restore = qScopeGuard([&] { InstallMessageService(std::move(previous)); });
        auto* w = new TSellPosForm;
        const auto close = qScopeGuard([w] {
            w->close();
            delete w;
        });
        show(w);
        scan(w, "6901");
        payWithKeys("10");
        QCOMPARE(texts.value(0), QStringLiteral("是否打印小票 ?"));
        outage.end();
        backTo(w);
        QVERIFY2(w->Ticket.lineCount() == 0, qPrintable(texts.join(QLatin1Char('|'))));
        texts.clear();
        kvtest::TypeText(QApplication::focusWidget(), "6902");
        key(Qt::Key_Return);
        QVERIFY2(w->entry()->text().isEmpty(), qPrintable(texts.join(QLatin1Char('|'))));
        QCOMPARE(w->grid()->cell(1, 1), QStringLiteral("6902"));
        scan(w, "6903");
        payWithKeys("10");
        for (const QString& t : texts) QVERIFY2(t.startsWith(QStringLiteral("是否打印小票")), qPrintable(texts.join(QLatin1Char('|'))));
        QStringList stored = ticketsStored();
        stored.sort();
        QCOMPARE(stored, (QStringList{"已结帐 1 1 2", "已结帐 2 1 4.5"}));
    }
};

QTEST_MAIN(TestTillServerLoss)
#include "tst_tillserverloss.moc"
