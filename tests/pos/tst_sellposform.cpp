// The sales screen driven by keys as a cashier does: scanning, a name with several
// matches, quantity change, payment with change, refusals without the money right,
// closing with lines, hold and recall with a member.
#include "../devices/Pty.h"
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVEdit.h"
#include "controls/KVPanel.h"
#include "controls/ModalRunner.h"
#include "controls/SelectDataFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/TableUtility.h"
#include "data/TillAudit.h"
#include "data/UserRights.h"
#include "platform/Settings.h"
#include "pos/POSPayFormUnit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "pos/PosLineDialogs.h"
#include "pos/SelectStopSellEndproductFormUnit.h"
#include "pos/SellPosFormUnit.h"

#include <QLabel>
#include <QTableView>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Name of the shop database as a QString; every ExecSql and QueryString below runs against it, so
// each test writes into the fresh database its own TestDatabase provides.
const QString DB = QString::fromUtf8(kDatabaseName);

// Adds one sellable item: the record id is "C" plus the code, the code becomes ENDPRODUCT_ID, the
// unit is fixed and the cost is 1. For example, addGoods("6902", "可乐", 3.5) inserts
// 'C6902','6902', the quoted name, '瓶', 3.5, 1.
void addGoods(const QString& code, const QString& name, double price) {
    // The first arg() fills %1 and %2, and the second fills %3 with the price. %2 has no quotes in
    // the SQL, so Quoted must supply them around the name.
    QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,"
                                       "ENDPRODUCT_UNIT,SELL_PRICE,COST_PRICE) VALUES('C%1','%1',%2,'瓶',%3,1)")
                            .arg(code, Quoted(name))
                            .arg(price)));
}

// One decimal, as the examples of the screen are written.
void grant(bool money) {
    // One decimal with rounding for the sales document is why the totals in these tests read "2.0"
    // and "12.5". moneyAndCodesAsShown raises this to 2 after calling grant.
    QVERIFY(ExecSql(DB, "UPDATE KV_DECIMAL_TABLE SET DECIMAL_NUMBER = 1, SET_ABANDON = '四舍五入' WHERE FORM_NAME = '商品销售单'"));
    // The group id is looked up first because ProgramId needs it to find the program.
    const int group = ProgramGroupId(QStringLiteral("商品销售管理"));
    const int program = ProgramId(QStringLiteral("商品销售管理"), group, QStringLiteral("商品销售管理"));
    // The add right is always granted. Only the currency right depends on money, and
    // refusalsKeepTheTicket passes false to get the refusals of F6, F4 and F10.
    QVERIFY(WriteRight(AppUserId, group, program, QStringLiteral("是"), riAdd));
    QVERIFY(WriteRight(AppUserId, group, program, money ? QStringLiteral("是") : QStringLiteral("否"), riCurrency));
}

// Sends the key to whatever widget has focus at that moment, so the same call drives the entry
// line, the grid or the screen itself.
void key(int k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), m); }

// Focusing and clearing the entry first keeps leftover text from an earlier scan from joining the
// new code. Return then submits the code as a scanner ending its code would.
void scan(TSellPosForm* w, const QString& text) {
    w->entry()->setFocus();
    w->entry()->clear();
    kvtest::TypeText(w->entry(), text);
    key(Qt::Key_Return);
}

// Creates the sales screen, shows it and waits for it. Each test declares its Screen after its
// TestDatabase, so the Screen is destroyed first and its cleanup still reaches that database.
struct Screen {
    TSellPosForm* w = new TSellPosForm;
    Screen() {
        w->KVChild->show(90);
        // If the window is not exposed, every later key would go to no window, so the whole run
        // stops here.
        if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~Screen() {
        try {
            // An unpaid ticket that still has lines is deleted before the screen closes, so
            // closing is not refused with the "收款 or 删除" message.
            if (w->Ticket.lineCount() > 0) w->Ticket.deleteTicket();
        } catch (const std::exception&) {
            // A shop taken from under the screen keeps its ticket: nothing is written any more.
        }
        w->close();
        delete w;
    }
};

// Column first, then row. Row 1 is the newest line. In these tests row 0 counts as no line
// selected, being the entry line.
QString cell(TSellPosForm* w, int col, int row) { return w->grid()->cell(col, row); }

// The till's audit rows of today as "kind value".
QStringList auditToday() {
    // The audit is read for the system clock's date, not for AppToday, since the trail is written
    // with the real day.
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    QStringList rows;
    // Each row reads as kind, a space and the new value, for example "打开钱箱 F8" after the drawer
    // key.
    for (const TillAuditRow& r : ReadTillAudit(today, today)) rows << r.kind + QLatin1Char(' ') + r.newValue;
    return rows;
}

}  // namespace

// Each slot drives the real sales screen with key presses and scripted answers to its modal
// dialogs. It then checks the grid, the totals, the recorded messages and the rows written to the
// database.
class TestSellPosForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt runs init before every test function and every data row. moneyAndCodesAsShown changes
    // AppScreenWidth, so the globals are reset here each time.
    void init() {
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("收银员");
        AppToday = QStringLiteral("2026-12-12");
        AppScreenWidth = 1280;
    }

    // Traces a full sale: 6901 at 2.0, then 可乐 picked from two matches, then raised to quantity 3.
    // The due amount is 12.5; paying 20 leaves 7.5 change.
    void ringUpAndPayWithChange() {
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        addGoods("6903", "百事可乐", 3);
        // Captures every message box the screen shows. An empty list at the end means the sale
        // went through without any warning.
        RecordMessages rec;
        Screen s;
        scan(s.w, "6901");
        QCOMPARE(cell(s.w, 1, 1), QStringLiteral("6901"));
        // One line at price 2 with one decimal reads "2.0".
        QCOMPARE(s.w->totalText(3), QStringLiteral("2.0"));
        {
            // Two names hold the text: the cashier picks the first, "可乐".
            ScopedModalScript pick([](QDialog& d) {
                QVERIFY(qobject_cast<TSelectDataForm*>(&d));
                // The text 可乐 matches both 可乐 and 百事可乐, so the list has two rows. 矿泉水 does not
                // match.
                QCOMPARE(static_cast<TSelectDataForm&>(d).rowsModel()->rowCount(), 2);
                d.accept();
            });
            // The script lives only inside these braces, so later dialogs are not answered by it.
            // runs() counts how many dialogs it handled.
            scan(s.w, "可乐");
            QCOMPARE(pick.runs(), 1);
        }
        QCOMPARE(cell(s.w, 2, 1), QStringLiteral("可乐"));  // newest line first
        QCOMPARE(cell(s.w, 2, 2), QStringLiteral("矿泉水"));
        {
            ScopedModalScript quantity([](QDialog& d) {
                auto& f = static_cast<TPosChangeForm&>(d);
                QCOMPARE(f.windowTitle(), QStringLiteral("商品数量修改窗口"));
                f.edit()->setText("3");
                // Return in the quantity edit confirms the new quantity for the selected line,
                // which is the newest one, 可乐.
                QTest::keyClick(f.edit(), Qt::Key_Return);
            });
            key(Qt::Key_F5);
        }
        QCOMPARE(cell(s.w, 4, 1), QStringLiteral("3"));
        // 3 × 3.5 = 10.5 for the 可乐 line.
        QCOMPARE(cell(s.w, 8, 1), QStringLiteral("10.5"));
        // The amount due is 10.5 + 2.0 = 12.5.
        QCOMPARE(s.w->totalText(0), QStringLiteral("12.5"));
        QVERIFY(s.w->statusLine().contains(QStringLiteral("可乐")));
        {
            ScopedModalScript pay([&](QDialog& d) {
                auto& f = static_cast<TPosSettleForm&>(d);
                // Short of the amount due: what is still owed, never a negative change.
                kvtest::TypeText(f.secondEdit(), "1");
                QCOMPARE(f.resultCaption(), QStringLiteral("还差金额"));
                // 12.5 − 1 = 11.5 is still owed.
                QCOMPARE(f.resultText(), QStringLiteral("11.5"));
                // Backspace removes the "1" so the next typing gives "20" and not "120".
                QTest::keyClick(f.secondEdit(), Qt::Key_Backspace);
                kvtest::TypeText(f.secondEdit(), "20");
                QCOMPARE(f.resultCaption(), QStringLiteral("找零金额"));
                // 20 − 12.5 = 7.5 is given back.
                QCOMPARE(f.resultText(), QStringLiteral("7.5"));
                QTest::keyClick(f.secondEdit(), Qt::Key_Return);
            });
            key(Qt::Key_F3);
        }
        // The master row is marked paid and holds the real amount 12.5.
        QCOMPARE(QueryString(DB, "SELECT STATUS || '|' || SELL_TOTAL_REAL_MONEY FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("已结帐|12.5"));
        QCOMPARE(s.w->lastSettled(0), QStringLiteral("12.5"));
        QCOMPARE(s.w->lastSettled(1), QStringLiteral("20.0"));  // money with the document's decimals
        QCOMPARE(s.w->lastSettled(2), QStringLiteral("7.5"));
        // After payment the grid and the totals are empty, ready for the next customer.
        QCOMPARE(cell(s.w, 1, 1), QString());
        QCOMPARE(s.w->totalText(3), QString());
        QCOMPARE(rec->texts(), QStringList());
    }

    // The shop taken from under the open screen (its lock file deleted, or its database
    // replaced by a restore nothing stopped): the payment is refused in the shop's words
    // before the money is taken (at the payment key, or at 结帐 when it happened while
    // the payment window was open), the ticket stays on the screen unpaid, and nothing
    // more is sold.
    void shopTakenAwayStopsTheSale_data() {
        // how chooses between removing the lock file and swapping the database file. whilePaying
        // chooses whether that happens before F3 or inside the open payment window. said is the
        // start of the expected error text.
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("whilePaying");
        QTest::addColumn<QString>("said");
        QTest::newRow("lock file deleted") << "lock" << false << "数据库的锁定文件已被删除或替换: ";
        QTest::newRow("database replaced") << "database" << false << "数据库文件已被替换或删除: ";
        QTest::newRow("lock file deleted while paying") << "lock" << true << "数据库的锁定文件已被删除或替换: ";
        QTest::newRow("database replaced while paying") << "database" << true << "数据库文件已被替换或删除: ";
    }
    void shopTakenAwayStopsTheSale() {
        QFETCH(QString, how);
        QFETCH(bool, whilePaying);
        QFETCH(QString, said);
        KVTEST_FILE_ONLY("a server's shop has no files to take away");
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        RecordMessages rec;
        Screen s;
        scan(s.w, "6901");
        QCOMPARE(rec->texts(), QStringList());
        const QString dir = t.dataDir();
        // Both ways leave a file at the shop's path that is not the one the screen opened.
        const auto takeAway = [&] {
            if (how == QLatin1String("lock")) {
                QVERIFY(QFile::remove(dir + QStringLiteral("/kvshop.lock")));
                return;
            }
            // The snapshot is taken after the 6901 scan, so the file renamed into place holds the
            // same unpaid ticket.
            TUSnapshot(t.db(), dir + QStringLiteral("/restored.sqlite"));
            QVERIFY(QFile::remove(dir + QStringLiteral("/kvshop.sqlite")));
            QVERIFY(QFile::rename(dir + QStringLiteral("/restored.sqlite"), dir + QStringLiteral("/kvshop.sqlite")));
        };
        // Done before F3, the payment key itself is refused, so the payment window never opens
        // (runs() stays 0).
        if (!whilePaying) takeAway();
        bool stayed = false;
        {
            ScopedModalScript pay([&](QDialog& d) {
                // Done inside the window, the refusal comes at Return (结帐), and the window stays
                // open with the ticket.
                if (whilePaying) takeAway();
                auto& f = static_cast<TPosSettleForm&>(d);
                kvtest::TypeText(f.secondEdit(), "20");
                QTest::keyClick(f.secondEdit(), Qt::Key_Return);
                // Visibility is recorded before reject() closes the window; without reject(),
                // key(Qt::Key_F3) would not return.
                stayed = d.isVisible();
                d.reject();
            });
            key(Qt::Key_F3);
            QCOMPARE(pay.runs(), whilePaying ? 1 : 0);
        }
        QCOMPARE(stayed, whilePaying);
        // Exactly one message, of kind Error, must appear. It starts with the shop's words and
        // says that this time's data was not saved.
        QCOMPARE(rec->texts().size(), 1);
        QVERIFY2(rec->texts().first().startsWith(said) && rec->texts().first().contains(QStringLiteral("这次的数据没有保存")),
                 qPrintable(rec->texts().first()));
        QCOMPARE(rec->messages.first().kind, MessageKind::Error);
        // Not paid: the screen keeps the ticket, and the shop at its path has no paid one.
        QCOMPARE(cell(s.w, 1, 1), QStringLiteral("6901"));
        QCOMPARE(s.w->lastSettled(0), QString());
        {
            // A second, read-only connection looks at whatever file is now at the path. It must
            // find no ticket in any status other than 未结帐.
            Database there(QStringLiteral("KVThere"));
            there.open(dir, Database::OpenMode::ReadOnly);
            Statement st = there.prepare(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS <> '未结帐'"), false);
            QVERIFY(st.next());
            QCOMPARE(st.value(0).toInt(), 0);
        }
        // Nothing more is sold on this screen.
        rec->clear();
        // A further scan is refused with the same words, and the old line stays the only one.
        scan(s.w, "6902");
        QVERIFY2(!rec->texts().isEmpty() && rec->texts().first().startsWith(said), qPrintable(rec->texts().join('\n')));
        QCOMPARE(cell(s.w, 1, 1), QStringLiteral("6901"));
    }

    // Without the currency right, price change (F6), discount (F4) and credit (F10) are each
    // refused. Closing with lines and tendering too little are refused as well.
    void refusalsKeepTheTicket() {
        TestDatabase t;
        grant(false);
        addGoods("6901", "矿泉水", 2);
        RecordMessages rec;
        Screen s;
        scan(s.w, "9999");
        // An unknown code adds nothing and produces a single not-found message.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中找不到符合查找条件的商品")});
        scan(s.w, "6901");
        rec->clear();
        key(Qt::Key_F6);
        key(Qt::Key_F4);
        key(Qt::Key_F10);
        // The three refusals come in the order the keys were pressed.
        QCOMPARE(rec->texts(), (QStringList{QStringLiteral("您没有金额权限,不能修改商品价格"), QStringLiteral("您没有金额权限,不能打折销售商品"),
                                            QStringLiteral("您没有金额权限,不能赊账销售商品")}));
        rec->clear();
        s.w->close();
        // close() returns, but the window is still there because the ticket has a line.
        QVERIFY(s.w->isVisible());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须进行“收款”或“删除”操作后，才能关闭窗口")});
        // Tendering too little is refused and nothing is saved.
        rec->clear();
        {
            ScopedModalScript pay([](QDialog& d) {
                auto& f = static_cast<TPosSettleForm&>(d);
                kvtest::TypeText(f.secondEdit(), "1");
                QTest::keyClick(f.secondEdit(), Qt::Key_Return);
                // Tendering 1 against 2.0 due keeps the payment window open, so it must be
                // rejected for F3 to return.
                QVERIFY(d.isVisible());
                d.reject();
            });
            key(Qt::Key_F3);
        }
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("预收金额必须等于或大于应付金额")});
        // The ticket is still unpaid in the database after the refused payment.
        QCOMPARE(QueryString(DB, "SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("未结帐"));
    }

    // A weighed item is found from a scale barcode. The PLU in the code maps to the shop's code
    // without its leading zeros.
    void weighedGoodsByScaleCode() {
        TestDatabase t;
        grant(true);
        addGoods("123", "散装大米", 15);
        // This settings row is written before the screen opens, so the screen reads it when it
        // starts.
        QVERIFY(ExecSql(DB, "INSERT INTO KV_DATA_TABLE(RECORD_ID,DATA_ID,DATA_STR2,DATA_NUMBER9,DATA_NUMBER10) VALUES('A',1,'不打印单据',1,0)"));
        RecordMessages rec;
        Screen s;
        // The two codes differ only in the price part the comments give, 7.51 against 7.50. This
        // one is refused on its check digit.
        scan(s.w, "200012300751005003");  // PLU 00123, 7.51 yuan, 500 g: the check digit is wrong
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("电子秤条码的校验位错误: 200012300751005003")});
        scan(s.w, "200012300750005003");  // PLU 00123 found as 123
        QCOMPARE(cell(s.w, 2, 1), QStringLiteral("散装大米"));
        // 500 g reads as quantity 0.5.
        QCOMPARE(cell(s.w, 4, 1), QStringLiteral("0.5"));
        // Price 15 times quantity 0.5 gives 7.5.
        QCOMPARE(cell(s.w, 8, 1), QStringLiteral("7.5"));
        rec->clear();
        // The refusal names the PLU with its leading zeros, "00999", as it was in the code.
        scan(s.w, "200099900750005004");  // a PLU the shop does not have
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("商品数据库中找不到电子秤条码的商品: 00999")});
    }

    // A member is read from a card, a ticket is held with that member, and the ticket is recalled
    // with the member. A card voided in the meantime blocks the recall.
    void holdAndRecallWithTheMember() {
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        QVERIFY(ExecSql(DB, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,STATUS,SUM_INTEGRAL) VALUES('8001','王五','卡有效',12)"));
        RecordMessages rec;
        Screen s;
        {
            // The card reader types its framing around the number.
            ScopedModalScript card([](QDialog& d) {
                auto& f = static_cast<TPosMemberCardForm&>(d);
                kvtest::TypeText(f.edit(), QStringLiteral("；8001？"));
                // The edit drops the framing characters as they are typed, so only the number is
                // left.
                QCOMPARE(f.edit()->text(), QStringLiteral("8001"));
                QTest::keyClick(f.edit(), Qt::Key_Return);
            });
            key(Qt::Key_F12);
        }
        QVERIFY(s.w->memberLine().contains(QStringLiteral("王五")));
        scan(s.w, "6901");
        // The answer yes is for the question whether to hold this ticket.
        rec->answers = {true};
        key(Qt::Key_Alt);
        // Alt with lines on screen stores the ticket as unpaid, together with the member's id and
        // name.
        QCOMPARE(QueryString(DB, "SELECT CLIENT_ID || CLIENT_NAME || STATUS FROM KV_POS_SELL_MASTER_TABLE"), QStringLiteral("8001王五未结帐"));
        // Holding also clears the member from the screen.
        QCOMPARE(s.w->memberLine(), QString());
        QCOMPARE(cell(s.w, 1, 1), QString());
        {
            ScopedModalScript pick([](QDialog& d) { d.accept(); });
            // Alt on an empty screen opens the list of held tickets. Accepting it recalls the
            // selected ticket.
            key(Qt::Key_Alt);
        }
        QCOMPARE(cell(s.w, 1, 1), QStringLiteral("6901"));
        QVERIFY(s.w->memberLine().contains(QStringLiteral("王五")));
        // The recalled ticket shows its line, its member and its total again.
        QCOMPARE(s.w->totalText(3), QStringLiteral("2.0"));
        // A card voided meanwhile stops the recall.
        rec->answers = {true};
        // The ticket is held again, so the card can be voided while the ticket waits.
        key(Qt::Key_Alt);
        QVERIFY(ExecSql(DB, "UPDATE KV_CLIENT_TABLE SET STATUS = '卡作废'"));
        rec->clear();
        {
            ScopedModalScript pick([](QDialog& d) { d.accept(); });
            key(Qt::Key_Alt);
        }
        // The recall stops with the voided-card message, and no line comes back.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("该会员卡号已报废，不能再使用")});
        QCOMPARE(cell(s.w, 1, 1), QString());
    }

    // A name many goods hold: the list shows how many it found, reads its rows as they
    // come into view, and narrows as the cashier types in it or in its box.
    void longListNarrowedByTyping_data() {
        // narrow is the text typed into the list. found is the count label afterwards. added is
        // the name that Down and Enter put on the ticket, empty when nothing is left.
        QTest::addColumn<QString>("narrow");
        QTest::addColumn<bool>("inTheList");  // typed with the list focused, not the box
        QTest::addColumn<QString>("found");
        QTest::addColumn<QString>("added");   // after Down and Enter
        // Names holding "24" are 可乐24号, 可乐124号, 可乐224号 and 可乐240号 to 可乐249号: 3 + 10 = 13.
        QTest::newRow("digits in the box") << "24" << false << "共 13 条记录" << "可乐224号";
        QTest::newRow("digits inside the list") << "24" << true << "共 13 条记录" << "可乐224号";
        QTest::newRow("Chinese in the box") << "百事" << false << "共 1 条记录" << "百事可乐";
        // No name holds "xyz", so the count drops to 0 and nothing can be added.
        QTest::newRow("nothing left") << "xyz" << false << "共 0 条记录" << "";
    }
    void longListNarrowedByTyping() {
        QFETCH(QString, narrow);
        QFETCH(bool, inTheList);
        QFETCH(QString, found);
        QFETCH(QString, added);
        TestDatabase t;
        grant(true);
        {
            // All 251 inserts go into one transaction and are committed together.
            Transaction tx(Database::main());
            for (int i = 0; i < 250; ++i)
                addGoods(QStringLiteral("6900000000%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("可乐%1号").arg(i), 3);
            // Every one of the 251 names holds 可乐.
            addGoods("6901234567890", "百事可乐", 3.5);
            tx.commit();
        }
        RecordMessages rec;
        Screen s;
        QString foundFirst, foundNarrowed;
        int read = -1, rows = -1;
        {
            ScopedModalScript pick([&](QDialog& d) {
                auto& f = dynamic_cast<TSelectDataForm&>(d);
                // Waiting until the window is exposed means the rows in view have been read before
                // rowsRead is taken.
                QVERIFY(QTest::qWaitForWindowExposed(&d));
                foundFirst = f.foundLabel()->text();
                read = f.rowsModel()->rowsRead();
                rows = f.rowsModel()->rowCount();
                if (inTheList) {
                    QTableView* list = f.rowsView();
                    // Clicking a cell of the table moves focus into the list, so the typing below
                    // goes to the list rather than to the box.
                    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 1)).center());
                    QCOMPARE(d.focusWidget(), list);
                }
                kvtest::TypeText(d.focusWidget(), narrow);
                foundNarrowed = f.foundLabel()->text();
                QTest::keyClick(d.focusWidget(), Qt::Key_Down);
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
                // With no row left, Enter adds nothing and F12 closes the list, so the script can
                // return.
                if (added.isEmpty()) QTest::keyClick(d.focusWidget(), Qt::Key_F12);
            });
            scan(s.w, "可乐");
            QCOMPARE(pick.runs(), 1);
        }
        QCOMPARE(foundFirst, QStringLiteral("共 251 条记录"));
        QCOMPARE(rows, 251);
        // The model reports all 251 rows but must have read at most two pages of them, and at
        // least one row.
        QVERIFY2(read > 0 && read <= 2 * PagedRowsModel::kPageRows, qPrintable(QString::number(read)));
        QCOMPARE(foundNarrowed, found);
        // In the "nothing left" row the grid's first line stays empty.
        QCOMPARE(cell(s.w, 2, 1), added);
        QCOMPARE(rec->texts(), QStringList());
    }

    // Two baskets on hold are told apart by their lines; the one the cashier moves to
    // comes back. With none held, Enter warns and the window stays.
    void heldTicketsShowTheirLines() {
        // Held tickets are shown in a list with each ticket's lines. Scanning the same code twice
        // makes two lines, not one line of quantity 2.
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        RecordMessages rec;
        Screen s;
        // Reads the name, quantity, price and money of each line shown, for example "矿泉水 1 2.0
        // 2.0".
        const auto lines = [](TSelectStopSellEndproductForm& f) {
            QStringList shown;
            TKVNDBGrid* g = f.lines();
            for (int r = 0; r < g->model()->rowCount(); ++r)
                shown << QStringList{g->cellText(r, g->columnOf("ENDPRODUCT_NAME")), g->cellText(r, g->columnOf("ENDPRODUCT_NUMBER")),
                                     g->cellText(r, g->columnOf("ENDPRODUCT_PRICE")), g->cellText(r, g->columnOf("ENDPRODUCT_REAL_MONEY"))}
                             .join(QLatin1Char(' '));
            return shown;
        };
        {
            ScopedModalScript none([&](QDialog& d) {
                // With no held ticket, Enter warns and the window stays open. F12 then closes it.
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
                QVERIFY(d.isVisible());
                QTest::keyClick(d.focusWidget(), Qt::Key_F12);
            });
            key(Qt::Key_Alt);
            QCOMPARE(none.runs(), 1);
        }
        QCOMPARE(rec->texts(), QStringList{"必须选择一个销费单据"});
        // Two yes answers are needed, one for each hold below.
        rec->answers = {true, true};
        scan(s.w, "6901");
        key(Qt::Key_Alt);
        scan(s.w, "6902");
        // The second scan of 6902 adds a second line, as the list shows later.
        scan(s.w, "6902");
        key(Qt::Key_Alt);
        QStringList first, second;
        {
            ScopedModalScript pick([&](QDialog& d) {
                auto& f = dynamic_cast<TSelectStopSellEndproductForm&>(d);
                first = lines(f);
                // Down moves to the second held ticket, and the lines shown change with it.
                QTest::keyClick(d.focusWidget(), Qt::Key_Down);
                second = lines(f);
                QTest::keyClick(d.focusWidget(), Qt::Key_Return);
            });
            key(Qt::Key_Alt);
        }
        QCOMPARE(first, QStringList{"矿泉水 1 2.0 2.0"});
        QCOMPARE(second, (QStringList{"可乐 1 3.5 3.5", "可乐 1 3.5 3.5"}));
        QCOMPARE(cell(s.w, 2, 1), QStringLiteral("可乐"));
        // 2 × 3.5 = 7.0 for the recalled ticket.
        QCOMPARE(s.w->totalText(3), QStringLiteral("7.0"));
        // The recalled ticket is still unpaid in the database, next to the one still held.
        QCOMPARE(QueryString(DB, "SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE WHERE STATUS = '未结帐'"), QStringLiteral("2"));
        // The warning from the empty list comes first, then one hold question for each hold.
        QCOMPARE(rec->texts(), (QStringList{"必须选择一个销费单据", "是否将此单据挂单 ?", "是否将此单据挂单 ?"}));
    }

    // Money reads with the sales document's decimals everywhere on the screen; a code too
    // long for its column ends in an ellipsis instead of passing for a shorter code.
    void moneyAndCodesAsShown_data() {
        QTest::addColumn<int>("screenWidth");
        QTest::addColumn<QString>("codeShown");
        // At 1280 the whole 13-digit code fits in its column.
        QTest::newRow("wide") << 1280 << "6943747912345";
        QTest::newRow("narrow") << 800 << "…";
    }
    void moneyAndCodesAsShown() {
        QFETCH(int, screenWidth);
        QFETCH(QString, codeShown);
        TestDatabase t;
        grant(true);
        // Overrides the one decimal that grant just set.
        QVERIFY(ExecSql(DB, "UPDATE KV_DECIMAL_TABLE SET DECIMAL_NUMBER = 2 WHERE FORM_NAME = '商品销售单'"));
        addGoods("6943747912345", "康师傅冰红茶", 5.5);
        AppScreenWidth = screenWidth;
        RecordMessages rec;
        Screen s;
        scan(s.w, "6943747912345");
        scan(s.w, "6943747912345");
        QCOMPARE((QStringList{cell(s.w, 4, 1), cell(s.w, 5, 1), cell(s.w, 6, 1), cell(s.w, 8, 1)}),
                 (QStringList{"1", "5.50", "5.50", "5.50"}));
        // 2 × 5.50 = 11.00.
        QCOMPARE(s.w->totalText(3), QStringLiteral("11.00"));
        const QString code = s.w->grid()->shownText(1, 1);
        // A 13-digit code plus the ellipsis would be 14 characters. Fewer than 14 proves the code
        // was cut short rather than shown whole with an ellipsis added.
        QVERIFY2(codeShown == "…" ? code.endsWith(codeShown) && code.size() < 14 : code == codeShown, qPrintable(code));
        // Without braces, this script stays active until the test ends.
        ScopedModalScript pay([](QDialog& d) {
            auto& f = static_cast<TPosSettleForm&>(d);
            kvtest::TypeText(f.secondEdit(), "20");
            QTest::keyClick(f.secondEdit(), Qt::Key_Return);
        });
        key(Qt::Key_F3);
        QCOMPARE((QStringList{s.w->lastSettled(0), s.w->lastSettled(1), s.w->lastSettled(2)}),
                 (QStringList{"11.00", "20.00", "9.00"}));
        QCOMPARE(rec->texts(), QStringList());
    }

    // After one line is deleted the selection rests on a line (the one that moved up, or
    // the new last one), so the next key works on it; with none left nothing is selected.
    void deletedLineLeavesALineSelected_data() {
        // lines is how many of the three goods are scanned. downs selects the row that is deleted.
        // selected is the name left selected afterwards.
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("downs");      // Down presses from the entry line: 1 selects row 1
        QTest::addColumn<QString>("selected");  // the name on the selected row afterwards
        // Deleting row 3 (矿泉水) leaves the new last line, 可乐, selected.
        QTest::newRow("the last of three") << 3 << 3 << "可乐";
        // Deleting row 2 (可乐) moves 矿泉水 up into row 2.
        QTest::newRow("the middle of three") << 3 << 2 << "矿泉水";
        // Deleting row 1 (面包) moves 可乐 up into row 1.
        QTest::newRow("the first of three") << 3 << 1 << "可乐";
        QTest::newRow("the only one") << 1 << 1 << "";
    }
    void deletedLineLeavesALineSelected() {
        QFETCH(int, lines);
        QFETCH(int, downs);
        QFETCH(QString, selected);
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        addGoods("6902", "可乐", 3.5);
        addGoods("6903", "面包", 5);
        RecordMessages rec;
        Screen s;
        // Rows newest first: 面包, 可乐, 矿泉水 for three lines.
        for (const char* code : {"6901", "6902", "6903"})
            if (lines-- > 0) scan(s.w, code);
        for (int i = 0; i < downs; ++i) key(Qt::Key_Down);
        // One script answers both the quantity form and the delete choice. The quantity form's
        // text is selected first, so 4 replaces it instead of being appended.
        ScopedModalScript dialogs([](QDialog& d) {
            if (auto* q = qobject_cast<TPosChangeForm*>(&d)) {
                QTest::keyClick(q->edit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(q->edit(), "4");
                QTest::keyClick(q->edit(), Qt::Key_Return);
                return;
            }
            QTest::keyClick(d.focusWidget(), Qt::Key_F3);  // the first choice: this line
        });
        key(Qt::Key_Delete);
        const int row = s.w->grid()->currentRow();
        QCOMPARE(row > 0 ? cell(s.w, 2, row) : QString(), selected);
        // The status line is empty exactly when no line is left selected.
        QCOMPARE(s.w->statusLine().isEmpty(), selected.isEmpty());
        // The quantity key changes the selected line.
        key(Qt::Key_F5);
        // Quantity 4 written to a detail row with the selected name proves that F5 acted on that
        // line. With nothing selected, no row has quantity 4.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_NUMBER = 4 AND ENDPRODUCT_NAME = ") +
                                     Quoted(selected)),
                 selected.isEmpty() ? "0" : "1");
        QCOMPARE(rec->texts(), QStringList());
    }

    // When the ticket leaves the screen (held, deleted, the screen closed) the customer
    // display goes back to 0.00, after a payment it shows the change instead of the
    // amount due; no empty row stays selected.
    void ticketLeavesTheScreen_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("shown");
        // 5 tendered − 2.00 due = 3.00 shown as change.
        QTest::newRow("paid") << "F3" << "找零: 3.00";
        QTest::newRow("held") << "Alt" << "金额: 0.00";
        QTest::newRow("all lines deleted") << "Del" << "金额: 0.00";
        QTest::newRow("screen closed after paying") << "F3 Esc" << "金额: 0.00";
    }
    void ticketLeavesTheScreen() {
        QFETCH(QString, action);
        QFETCH(QString, shown);
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        // The pseudo-terminal's slave path becomes the COM3 setting, so what the screen sends to
        // COM3 can be read back with pty.read().
        kvtest::Pty pty;
        QVERIFY(pty.valid());
        QVERIFY(WriteSetting("COM3", pty.slavePath()));
        // This settings row is written before the screen opens, so the screen reads it when it
        // starts.
        QVERIFY(ExecSql(DB, "INSERT INTO KV_DATA_TABLE(RECORD_ID,DATA_ID,DATA_STR2,DATA_NUMBER7) VALUES('A',1,'不打印单据',3)"));
        // Builds the bytes expected for the display: a fixed prefix, the GBK text "金额: " with the
        // amount, then a carriage return.
        const auto frame = [](const char* amount) { return QByteArray("\x0c\x1bQA") + ToGbk(QStringLiteral("金额: ") + QString::fromUtf8(amount)) + "\r"; };
        RecordMessages rec;
        // Answers the hold question in the "held" row. The other rows ask nothing.
        rec->answers = {true};
        Screen s;
        scan(s.w, "6901");
        QVERIFY(pty.read().endsWith(frame("2.00")));
        // Payment: 5 tendered; deletion: the second choice, all lines.
        ScopedModalScript dialogs([](QDialog& d) {
            if (auto* pay = qobject_cast<TPosSettleForm*>(&d)) {
                kvtest::TypeText(pay->secondEdit(), "5");
                QTest::keyClick(pay->secondEdit(), Qt::Key_Return);
                return;
            }
            // Down then Return picks the second choice, all lines, in the delete dialog.
            QApplication::setActiveWindow(&d);  // the arrows move between the items of the active window
            QTest::keyClick(d.focusWidget(), Qt::Key_Down);
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        });
        for (const QString& k : action.split(QLatin1Char(' '))) {
            if (k == "Esc") {
                // Before Escape, the screen is made active again and waited for, so the key
                // reaches the screen after the payment.
                s.w->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(s.w));
            }
            // Tokens map to keys: F3 pays, Alt holds, Del deletes, and anything else sends Escape.
            key(k == "F3" ? Qt::Key_F3 : k == "Alt" ? Qt::Key_Alt : k == "Del" ? Qt::Key_Delete : Qt::Key_Escape);
        }
        // Only the last frame sent matters. If it is wrong, the recorded messages are printed.
        QVERIFY2(pty.read().endsWith(QByteArray("\x0c\x1bQA") + ToGbk(shown) + "\r"), qPrintable(rec->texts().join('|')));
        // currentRow below 1 means no line row is selected once the ticket has gone.
        QVERIFY(s.w->grid()->currentRow() < 1);
        // The master and detail counts are joined: "00" after deleting all lines, "11" when the
        // ticket is paid, held or closed after paying.
        QCOMPARE(QueryString(DB, "SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE") + QueryString(DB, "SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE"),
                 action == "Del" ? "00" : "11");
    }

    // The trail records the drawer only when the kick went out.
    void drawerRecordedWhenItOpened_data() {
        QTest::addColumn<QString>("openMode");   // DATA_STR4
        QTest::addColumn<QString>("driveMode");  // DATA_STR5
        QTest::addColumn<QString>("port");       // DATA_STR6
        QTest::addColumn<QString>("com2");       // where COM2 leads: "pty" or a path
        QTest::addColumn<int>("press");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QStringList>("audit");
        QTest::addColumn<bool>("kicked");
        // An empty list, used both for no messages and for no audit rows.
        const QStringList none;
        QTest::newRow("F8, no driver set") << "" << "" << "" << "pty" << int(Qt::Key_F8)
                                           << QStringList{"必须先设置钱箱驱动方式,才能开启钱箱"} << none << false;
        QTest::newRow("F8, own serial port") << "" << "用钱箱驱动指令" << "通过COM2口驱动" << "pty" << int(Qt::Key_F8) << none
                                             << QStringList{"打开钱箱 F8"} << true;
        QTest::newRow("F8, the port is gone") << "" << "用钱箱驱动指令" << "通过COM2口驱动" << "/nonexistent/ttyS1"
                                              << int(Qt::Key_F8)
                                              << QStringList{"没有找到端口COM2对应的设备/nonexistent/ttyS1"} << none << false;
        // On its own the drawer opens after a payment that took or gave cash, not for one without it.
        QTest::newRow("cash payment, no driver set") << "自动开启钱箱" << "" << "" << "pty" << int(Qt::Key_F3)
                                                     << QStringList{"必须先设置钱箱驱动方式,才能开启钱箱"} << none << false;
        QTest::newRow("cash payment, own serial port") << "自动开启钱箱" << "用钱箱驱动指令" << "通过COM2口驱动" << "pty"
                                                       << int(Qt::Key_F3) << none << QStringList{"打开钱箱 自动开启钱箱"} << true;
        // A 微信 payment takes no cash, so nothing is sent to the port and nothing is recorded.
        QTest::newRow("微信 payment, own serial port") << "自动开启钱箱" << "用钱箱驱动指令" << "通过COM2口驱动" << "pty"
                                                       << int(Qt::Key_W) << none << none << false;
    }
    void drawerRecordedWhenItOpened() {
        QFETCH(QString, openMode);
        QFETCH(QString, driveMode);
        QFETCH(QString, port);
        QFETCH(QString, com2);
        QFETCH(int, press);
        QFETCH(QStringList, messages);
        QFETCH(QStringList, audit);
        QFETCH(bool, kicked);
        TestDatabase t;
        grant(true);
        addGoods("6901", "矿泉水", 2);
        kvtest::Pty pty;
        QVERIFY(pty.valid());
        // COM2 leads either to the pseudo-terminal or to a path with no device behind it.
        QVERIFY(WriteSetting("COM2", com2 == "pty" ? pty.slavePath() : com2));
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO KV_DATA_TABLE(RECORD_ID,DATA_ID,DATA_STR2,DATA_STR4,DATA_STR5,DATA_STR6) "
                                           "VALUES('A',1,'不打印单据',%1,%2,%3)")
                                .arg(Quoted(openMode), Quoted(driveMode), Quoted(port))));
        RecordMessages rec;
        Screen s;
        scan(s.w, "6901");
        // F3 pays 5 in cash; W pays with 微信 (its key takes the remainder).
        ScopedModalScript payment([press](QDialog& d) {
            if (press == Qt::Key_W) QTest::keyClick(d.focusWidget(), Qt::Key_W);
            else kvtest::TypeText(d.focusWidget(), "5");
            QTest::keyClick(d.focusWidget(), Qt::Key_Return);
        });
        // F8 opens the drawer directly. Every other row goes through the payment window.
        key(press == Qt::Key_F8 ? press : Qt::Key_F3);
        QCOMPARE(rec->texts(), messages);
        QCOMPARE(auditToday(), audit);
        // The expected bytes contain a zero byte, so the length must be given. A plain C string
        // would end at that byte.
        QCOMPARE(pty.read(), kicked ? QByteArray("\x1bp\x00\x32\xc8", 5) : QByteArray());
    }
};

QTEST_MAIN(TestSellPosForm)
#include "tst_sellposform.moc"
