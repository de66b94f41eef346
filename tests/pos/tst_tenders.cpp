// The till's ways of being paid, driven by keys on the sales screen: a payment split
// over tenders (amount, then the tender's key), a non-cash amount above the remainder
// refused, a scanned payment code, the receipt and the customer display after it, the
// last receipt printed again, a return against its original ticket, the cash count at
// a cashier change.
#include "../devices/Pty.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/TillAudit.h"
#include "data/UserRights.h"
#include "platform/Settings.h"
#include "pos/CashCountFormUnit.h"
#include "pos/OriginalReturnFormUnit.h"
#include "pos/POSPayFormUnit.h"
#include "pos/PosLineDialogs.h"
#include "pos/SellPosFormUnit.h"

#include <QLabel>
#include <QTableWidget>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);
QByteArray G(const char* text) { return ToGbk(QString::fromUtf8(text)); }

void addGoods(const QString& code, const QString& name, double price) {
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                       "ENDPRODUCT_UNIT,SELL_PRICE,COST_PRICE) VALUES('C%1','%1',%2,'瓶',%3,1)")
                            .arg(code, Quoted(name))
                            .arg(price)));
}

// One decimal on the screen; the cashier may ring up and handle money.
void grant() {
    QVERIFY(ExecSql(DB, "UPDATE KV_DECIMAL_TABLE SET DECIMAL_NUMBER = 1, SET_ABANDON = '四舍五入' WHERE FORM_NAME = '商品销售单'"));
    const int group = ProgramGroupId(QStringLiteral("商品销售管理"));
    const int program = ProgramId(QStringLiteral("商品销售管理"), group, QStringLiteral("商品销售管理"));
    QVERIFY(WriteRight(AppUserId, group, program, QStringLiteral("是"), riAdd));
    QVERIFY(WriteRight(AppUserId, group, program, QStringLiteral("是"), riCurrency));
}

void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m); }

// A key by its name in the tables below.
int keyNamed(const QString& name) {
    if (name == QLatin1String("Enter")) return Qt::Key_Return;
    if (name == QLatin1String("Del")) return Qt::Key_Delete;
    return Qt::Key_A + (name.at(0).unicode() - 'A');
}

// The receipt goes to a serial printer on COM1 (a pty), the customer display is on COM3.
struct Devices {
    kvtest::Pty printer, display;
    Devices() {
        if (!printer.valid() || !display.valid()) qFatal("no pty");
        WriteSetting("COM1", printer.slavePath());
        WriteSetting("COM3", display.slavePath());
        if (!ExecSql(DB, "INSERT INTO KV_DATA_TABLE(RECORD_ID,DATA_ID,DATA_STR2,DATA_STR3,DATA_NUMBER1,DATA_NUMBER4,DATA_NUMBER7,"
                         "DATA_NUMBER8) VALUES('A',1,'打印单据','安装在电脑串口',1,75,3,1)"))
            qFatal("settings not written");
    }
};

struct Screen {
    TSellPosForm* w = new TSellPosForm;
    Screen() {
        w->KVChild->show(90);
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~Screen() {
        if (w->Ticket.lineCount() > 0) w->Ticket.deleteTicket();
        w->close();
        delete w;
    }
    void scan(const QString& text) {
        w->entry()->setFocus();
        w->entry()->clear();
        kvtest::TypeText(w->entry(), text);
        key(Qt::Key_Return);
    }
    // F3 and the payment typed as "amount key" steps ("10 W", " Enter": Enter alone).
    QStringList pay(const QStringList& steps) {
        QStringList shown;
        ScopedModalScript dialog([&](QDialog& d) {
            auto& f = static_cast<TPosSettleForm&>(d);
            for (const QString& step : steps) {
                const QString amount = step.section(QLatin1Char(' '), 0, 0), k = step.section(QLatin1Char(' '), 1, 1);
                // A refused amount stays selected: typing replaces it, Backspace clears it.
                if (amount.isEmpty() && f.secondEdit()->hasSelectedText()) QTest::keyClick(f.secondEdit(), Qt::Key_Backspace);
                kvtest::TypeText(f.secondEdit(), amount);
                QTest::keyClick(f.secondEdit(), Qt::Key(keyNamed(k)));
                shown << f.remainderText();
            }
            if (d.isVisible() && d.result() != QDialog::Accepted) d.reject();
        });
        key(Qt::Key_F3);
        return shown;
    }
};

QString tendersStored() {
    QStringList rows;
    Statement st = Database::main().prepare(QStringLiteral(
        "SELECT TENDER_NAME, TENDERED_MONEY, TENDER_MONEY, REFERENCE FROM KV_POS_SELL_TENDER_TABLE ORDER BY SELL_RECORD_ID, TENDER_LINE"));
    while (st.next())
        rows << QStringList{st.value(0).toString(), NumberText(st.value(1).toDouble()), NumberText(st.value(2).toDouble()),
                            st.value(3).toString()}
                    .join(QLatin1Char(' '))
                    .trimmed();
    return rows.join(QStringLiteral(" | "));
}

// The first row of a query, its values joined by "|", numbers at their shortest.
QString row(const char* sql) {
    Statement st = Database::main().prepare(QString::fromUtf8(sql));
    QStringList values;
    if (!st.next()) return {};
    for (int i = 0; i < st.columnCount(); ++i) {
        const QVariant v = st.value(i);
        values << (v.typeId() == QMetaType::QString || v.isNull() ? v.toString() : NumberText(v.toDouble()));
    }
    return values.join(QLatin1Char('|'));
}

// The till's audit rows of today as "kind value".
QStringList auditToday() {
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QStringList rows;
    for (const TillAuditRow& r : ReadTillAudit(today, today)) rows << r.kind + QLatin1Char(' ') + r.newValue;
    return rows;
}

QByteArray displayFrame(const char* caption, const char* amount) {
    return QByteArray("\x0c\x1bQA") + G(caption) + amount + "\r";
}

}  // namespace

class TestTenders : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("收银员");
        AppToday = QStringLiteral("2026-12-12");
        AppScreenWidth = 1280;
        AppStoreName = QStringLiteral("丰和超市");
    }

    // 矿泉水 2 and "3*6902" (three 可乐 at 3.5): 12.5 to pay.
    void splitPayment_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("remainders");  // "未付金额" after each step
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("stored");          // name, handed over, paid of the ticket, code
        QTest::addColumn<QString>("change");
        QTest::addColumn<QByteArrayList>("printed");  // lines of the receipt
        QTest::newRow("微信 then cash with change")
            << QStringList{"10 W", "5 Enter"} << QStringList{"2.5", "2.5"} << QStringList{}
            << "微信 10 10 | 现金 5 2.5" << "2.5"
            << QByteArrayList{G("微信：10.00\n") + G("现金：5.00\n") + G("预收金额：15.00") + QByteArray(7, ' ') + G("找零金额: 2.50\n")};
        QTest::newRow("non-cash above the remainder refused")
            << QStringList{"20 W", "5 X", "8 Z", " Y", " Enter"} << QStringList{"12.5", "7.5", "7.5", "0.0", "0.0"}
            << QStringList{"微信收款金额不能大于未付金额12.5,只有现金可以找零", "支付宝收款金额不能大于未付金额7.5,只有现金可以找零"}
            << "现金 5 5 | 银行卡 7.5 7.5" << "0.0"
            << QByteArrayList{G("现金：5.00\n") + G("银行卡：7.50\n") + G("预收金额：12.50") + QByteArray(7, ' ') + G("找零金额: 0.00\n")};
        QTest::newRow("a scanned 微信 code takes the remainder")
            << QStringList{"2.5 X", "134567890123456789 Enter", " Enter"} << QStringList{"10.0", "0.0", "0.0"} << QStringList{}
            << "现金 2.5 2.5 | 微信 10 10 134567890123456789" << "0.0"
            << QByteArrayList{G("现金：2.50\n") + G("微信：10.00 尾号6789\n")};
        QTest::newRow("a taken tender taken back")
            << QStringList{"10 Z", " Del", "20 Enter"} << QStringList{"2.5", "12.5", "12.5"} << QStringList{}
            << "现金 20 12.5" << "7.5"
            << QByteArrayList{G("预收金额：20.00") + QByteArray(7, ' ') + G("找零金额: 7.50\n")};
    }
    void splitPayment() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, remainders);
        QFETCH(QStringList, messages);
        QFETCH(QString, stored);
        QFETCH(QString, change);
        QFETCH(QByteArrayList, printed);
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        Devices dev;
        RecordMessages rec;
        Screen s;
        s.scan("6901");
        s.scan("3*6902");
        QCOMPARE(s.w->grid()->cell(4, 1), QStringLiteral("3"));
        QCOMPARE(s.w->totalText(3), QStringLiteral("12.5"));
        QCOMPARE(s.w->bigDue(), QStringLiteral("12.5"));
        dev.printer.read();
        dev.display.read();
        QCOMPARE(s.pay(steps), remainders);
        QCOMPARE(rec->texts(), messages);
        QCOMPARE(QueryString(DB, "SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("已结帐"));
        QCOMPARE(tendersStored(), stored);
        // The ticket's own fields keep their meaning: the amount due is what it took.
        QCOMPARE(QueryString(DB, "SELECT SELL_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("12.5"));
        QCOMPARE(s.w->bigDue(), QStringLiteral("12.5"));
        QCOMPARE(s.w->bigChange(), change);
        QCOMPARE(s.w->lastSettled(2), change);
        const QByteArray receipt = dev.printer.read();
        for (const QByteArray& part : printed) QVERIFY2(receipt.contains(part), receipt.constData());
        // A receipt of one cash tender reads as it always did.
        QCOMPARE(receipt.contains(G("现金：")), stored.contains(QLatin1Char('|')));
        QVERIFY(dev.display.read().endsWith(displayFrame("找零: ", qPrintable(QString::number(change.toDouble(), 'f', 2)))));
    }

    void quantityBeforeTheCodeRefused_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("zero") << "0*6901" << "数量输入错误:0";
        QTest::newRow("not a number") << "x*6901" << "数量输入错误:x";
        QTest::newRow("negative") << "-2*6901" << "数量输入错误:-2";
    }
    void quantityBeforeTheCodeRefused() {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        RecordMessages rec;
        Screen s;
        s.scan(typed);
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(s.w->Ticket.lineCount(), 0);
        s.scan("2.5*6901");
        QCOMPARE(s.w->grid()->cell(4, 1), QStringLiteral("2.5"));
        QCOMPARE(s.w->totalText(3), QStringLiteral("5.0"));
    }

    // Ctrl+P prints the last paid receipt again, marked "重印", and the trail records it.
    void reprintIsMarkedAndAudited() {
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        Devices dev;
        RecordMessages rec;
        Screen s;
        key(Qt::Key_P, Qt::ControlModifier);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有可以重印的小票")});
        QCOMPARE(dev.printer.read(), QByteArray());
        rec->clear();
        s.scan("6901");
        s.pay({"5 W"});
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("微信收款金额不能大于未付金额2.0,只有现金可以找零")});
        rec->clear();
        s.scan("6901");  // the refused dialog was closed: the ticket is still open
        s.pay({" W", " Enter"});
        const QByteArray first = dev.printer.read();
        QVERIFY(!first.contains(G("重印")));
        QVERIFY(auditToday().isEmpty());
        key(Qt::Key_P, Qt::ControlModifier);
        const QByteArray again = dev.printer.read();
        QVERIFY2(again.contains(G("重印：") + QDate::currentDate().toString(Qt::ISODate).toLatin1()), again.constData());
        QVERIFY(again.contains(G("微信：4.00\n")));
        QVERIFY(again.contains(G("记录编号：") + QueryString(DB, "SELECT SELL_ID FROM KV_POS_SELL_MASTER_TABLE").toLatin1()));
        QCOMPARE(auditToday(), QStringList{QStringLiteral("重印小票 4.00")});
        QCOMPARE(QueryString(DB, "SELECT SELL_ID FROM SYS_TILL_AUDIT_TABLE"), QueryString(DB, "SELECT SELL_ID FROM KV_POS_SELL_MASTER_TABLE"));
        QCOMPARE(rec->texts(), QStringList());
    }

    // Ctrl+R: the original ticket's number, then the quantities taken back of its lines,
    // never more than was sold and not yet returned, at no more than was paid a unit.
    void returnCappedByTheOriginalTicket() {
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        RecordMessages rec;
        Screen s;
        s.scan("6901");
        s.scan("3*6902");
        s.pay({"20 Enter"});
        const QString sellId = QueryString(DB, "SELECT SELL_ID FROM KV_POS_SELL_MASTER_TABLE");
        const auto returnBack = [&](const QStringList& quantities) {
            ScopedModalScript dialog([&](QDialog& d) {
                auto* f = qobject_cast<TPosOriginalReturnForm*>(&d);
                if (!f) return;
                kvtest::TypeText(f->ticketEdit(), sellId);
                QTest::keyClick(f->ticketEdit(), Qt::Key_Return);
                for (const QString& q : quantities) {
                    f->quantityEdit()->selectAll();
                    if (q == QLatin1String("Down")) {
                        QTest::keyClick(f->quantityEdit(), Qt::Key_Down);
                        continue;
                    }
                    kvtest::TypeText(f->quantityEdit(), q);
                    QTest::keyClick(f->quantityEdit(), Qt::Key_Return);
                }
                QTest::keyClick(f->quantityEdit(), Qt::Key_F3);
            });
            key(Qt::Key_R, Qt::ControlModifier);
        };
        // The lines in the order sold: 矿泉水 first. 5 可乐 is refused, 2 taken.
        returnBack({"Down", "5", "2"});
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("退货数量不能大于原单可退数量3")});
        rec->clear();
        QCOMPARE(s.w->Ticket.sellType, QStringLiteral("客户退货"));
        QCOMPARE(s.w->Ticket.lineCount(), 1);
        QCOMPARE(s.w->grid()->cell(2, 1), QStringLiteral("可乐"));
        QCOMPARE(s.w->totalText(3), QStringLiteral("7.0"));
        // F5 cannot raise it above what is left of the sale, nor F6 the price above what was paid.
        {
            ScopedModalScript change([](QDialog& d) {
                auto& f = static_cast<TPosChangeForm&>(d);
                QTest::keyClick(f.edit(), Qt::Key_A, Qt::ControlModifier);
                kvtest::TypeText(f.edit(), f.windowTitle() == QStringLiteral("商品数量修改窗口") ? "4" : "3.6");
                QTest::keyClick(f.edit(), Qt::Key_Return);
            });
            key(Qt::Key_F5);
            key(Qt::Key_F6);
        }
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("退货数量不能大于原单可退数量3"), QStringLiteral("退货单价不能大于原单实售单价3.5")}));
        rec->clear();
        QCOMPARE(s.w->grid()->cell(4, 1), QStringLiteral("2"));
        s.pay({" X", " Enter"});
        QCOMPARE(row("SELECT ORIGINAL_SELL_ID, RETURN_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_TYPE = '客户退货'"),
                 sellId + QStringLiteral("|7"));
        // The screen sells again; a second return finds one 可乐 left.
        QCOMPARE(s.w->Ticket.sellType, QStringLiteral("商品销售"));
        returnBack({"Down", "2", "1"});
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("退货数量不能大于原单可退数量1")});
        QCOMPARE(s.w->grid()->cell(4, 1), QStringLiteral("1"));
    }

    // Ctrl+R with one receipt's lines shown: a second receipt's number scanned or typed
    // where the focus is (the quantity) brings that receipt up, not a quantity.
    void secondReceiptNumberLoadsThatReceipt() {
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        RecordMessages rec;
        Screen s;
        s.scan("6901");
        s.pay({"5 Enter"});
        s.scan("6902");
        s.pay({"5 Enter"});
        const QString first = QueryString(DB, "SELECT MIN(SELL_ID) FROM KV_POS_SELL_MASTER_TABLE");
        const QString second = QueryString(DB, "SELECT MAX(SELL_ID) FROM KV_POS_SELL_MASTER_TABLE");
        QVERIFY(first != second);
        QStringList shown;
        {
            ScopedModalScript dialog([&](QDialog& d) {
                auto* f = qobject_cast<TPosOriginalReturnForm*>(&d);
                QVERIFY(f);
                QApplication::setActiveWindow(&d);
                kvtest::TypeText(d.focusWidget(), first);
                key(Qt::Key_Return);
                QCOMPARE(d.focusWidget(), f->quantityEdit());
                kvtest::TypeText(d.focusWidget(), second);
                key(Qt::Key_Return);
                for (QTableWidget* lines : d.findChildren<QTableWidget*>())
                    for (int r = 0; r < lines->rowCount(); ++r) shown << lines->item(r, 1)->text();
                key(Qt::Key_F5);
                key(Qt::Key_F3);
            });
            key(Qt::Key_R, Qt::ControlModifier);
            QCOMPARE(dialog.runs(), 1);
        }
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(shown, QStringList{QStringLiteral("可乐")});
        QCOMPARE(s.w->grid()->cell(2, 1), QStringLiteral("可乐"));
        QCOMPARE(s.w->Ticket.sellType, QStringLiteral("客户退货"));
    }

    // End: the cashier who leaves counts the drawer; the difference is shown and stored
    // with the trail. The cash is what the tickets took less the change, not the 微信.
    void cashCountAtCashierChange() {
        TestDatabase t;
        grant();
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        RecordMessages rec;
        Screen s;
        s.scan("3*6902");
        s.pay({"20 Enter"});  // 10.5 in cash
        s.scan("6901");
        s.pay({" W", " Enter"});  // 2 by 微信
        QString shownExpected, shownDifference;
        {
            ScopedModalScript count([&](QDialog& d) {
                auto* f = qobject_cast<TCashCountForm*>(&d);
                if (!f) return;
                for (QLabel* l : f->findChildren<QLabel*>())
                    if (l->text() == QStringLiteral("10.50")) shownExpected = l->text();
                kvtest::TypeText(f->countedEdit(), "10");
                shownDifference = f->differenceText();
                QTest::keyClick(f->countedEdit(), Qt::Key_F3);
            });
            key(Qt::Key_End);
        }
        QCOMPARE(shownExpected, QStringLiteral("10.50"));
        QCOMPARE(shownDifference, QStringLiteral("-0.50"));
        QCOMPARE(row("SELECT COUNT_KIND, USE_NAME, EXPECTED_MONEY, COUNTED_MONEY, DIFFERENCE_MONEY FROM KV_CASH_COUNT_TABLE"),
                 QStringLiteral("交班|收银员|10.5|10|-0.5"));
        QCOMPARE(auditToday(), QStringList{QStringLiteral("现金清点 实点 10.00 差额 -0.50")});
        QCOMPARE(rec->texts(), QStringList());
    }
};

QTEST_MAIN(TestTenders)
#include "tst_tenders.moc"
