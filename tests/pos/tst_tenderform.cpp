// The tender setting window by keys: a tender added with its key and code beginnings,
// the rows it refuses, a used tender retired (it cannot be deleted), cash kept.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "pos/TenderFormUnit.h"
#include "pos/TenderLogic.h"

#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

const QString DB = QString::fromUtf8(kDatabaseName);

// Sends the key to whichever widget has focus, so each press lands where the window's previous
// step left the focus.
void key(Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(QApplication::focusWidget(), k, m); }

void type(TKVDBEdit* edit, const QString& text) {
    edit->setFocus();
    // Selecting everything first makes the typed text replace the field's contents instead of
    // being added to them.
    edit->selectAll();
    kvtest::TypeText(edit, text);
}

struct Window {
    TTenderForm* w = new TTenderForm;
    Window() {
        // If the window never appears, every later key press would go nowhere, so the whole run
        // stops here.
        if (!w->KVChild->show(90) || !QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
    }
    ~Window() { w->close(); }
    // The grid's cursor to the row of this tender, by the arrow keys.
    void goTo(const QString& id) {
        w->grid->setFocus();
        // Tender ids are compared as strings, which orders the two-digit ids correctly. Each loop
        // is capped at ten presses so that an absent id cannot loop forever. From "04" to "01",
        // only the second loop runs, pressing Up until the id reaches "01".
        for (int i = 0; i < 10 && w->Query.fieldByName(QStringLiteral("TENDER_ID")).asString() < id; ++i) key(Qt::Key_Down);
        for (int i = 0; i < 10 && w->Query.fieldByName(QStringLiteral("TENDER_ID")).asString() > id; ++i) key(Qt::Key_Up);
    }
};

QStringList tenders() {
    QStringList list;
    // The rows come from LoadTenders(true), and they include the retired tenders that
    // LoadTenders() leaves out. An empty key or code beginning leaves an empty field, as in
    // "01|现金|X||有效".
    for (const Tender& t : LoadTenders(true))
        list << QStringList{t.id, t.name, t.key, t.codePrefix, t.active ? QStringLiteral("有效") : QStringLiteral("停用")}.join(
            QLatin1Char('|'));
    return list;
}

}  // namespace

class TestTenderForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // This runs before every test, so each test starts with the same user and working date.
    void init() {
        AppUserId = QStringLiteral("0001");
        AppUserName = QStringLiteral("店长");
        AppToday = QStringLiteral("2026-12-12");
    }

    void aNewShopHasTheFourTenders() {
        TestDatabase t;
        QCOMPARE(tenders(), (QStringList{"01|现金|X||有效", "02|微信|W|10,11,12,13,14,15|有效", "03|支付宝|Z|25,26,27,28,29,30|有效",
                                         "04|银行卡|Y||有效"}));
        // The cash tender is picked from the active list, so this shows that cash is among the
        // active tenders.
        QCOMPARE(CashTender(LoadTenders()).name, QStringLiteral("现金"));
    }

    void addedByKeys_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("letter");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("message");  // empty: saved
        QTest::newRow("saved, the letter in upper case") << "云闪付" << "u" << "62" << "";
        QTest::newRow("a key another tender has") << "云闪付" << "w" << "" << "按键W已经是付款方式\"微信\"的按键";
        QTest::newRow("a key that is no letter") << "云闪付" << "5" << "" << "付款方式的按键必须是一个英文字母";
        QTest::newRow("code beginnings not digits") << "云闪付" << "u" << "62,a" << "付款码开头只能是用逗号分开的数字";
        QTest::newRow("a name taken") << "微信" << "u" << "" << "已有此付款方式,付款方式名称重复";
    }
    void addedByKeys() {
        QFETCH(QString, name);
        QFETCH(QString, letter);
        QFETCH(QString, prefix);
        QFETCH(QString, message);
        TestDatabase t;
        RecordMessages rec;
        Window win;
        // F5 starts a new row and F8 saves it.
        key(Qt::Key_F5);
        type(win.w->nameEdit, name);
        type(win.w->keyEdit, letter);
        type(win.w->prefixEdit, prefix);
        key(Qt::Key_F8);
        if (message.isEmpty()) {
            QCOMPARE(rec->texts(), QStringList());
            // The lower-case "u" is stored as "U", and the new tender takes number 05 after the
            // four seeded ones.
            QCOMPARE(tenders().last(), QStringLiteral("05|") + name + QStringLiteral("|U|") + prefix + QStringLiteral("|有效"));
        } else {
            QCOMPARE(rec->texts(), QStringList{message});
            // A refused save adds nothing. F9 then drops the unsaved row.
            QCOMPARE(tenders().size(), 4);
            key(Qt::Key_F9);
        }
    }

    // A tender tickets were paid with is retired, not deleted: the payment dialog no longer
    // offers it, the day's figures still name it. Cash is neither deleted nor retired.
    void retiredNotDeleted() {
        TestDatabase t;
        // One paid ticket line with tender 02 is enough to make 微信 count as used.
        QVERIFY(ExecSql(DB, "INSERT INTO KV_POS_SELL_TENDER_TABLE (SELL_RECORD_ID, TENDER_LINE, TENDER_ID, TENDER_NAME, CASH_TENDER, "
                            "TENDERED_MONEY, TENDER_MONEY) VALUES ('1261212103000', 1, '02', '微信', '否', 5, 5)"));
        RecordMessages rec;
        rec->answers = {true, true};
        Window win;
        win.goTo("02");
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("已经有用这个付款方式收款的单据,不能删除,只能停用")});
        rec->clear();
        key(Qt::Key_F6);
        win.w->statusBox->setFocus();
        // One Down in the status box moves it from 有效 to 停用.
        QTest::keyClick(win.w->statusBox, Qt::Key_Down);
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList());
        QCOMPARE(tenders()[1], QStringLiteral("02|微信|W|10,11,12,13,14,15|停用"));
        // The retired tender drops out of the active list, so four seeded tenders minus 微信 leaves
        // 3.
        QCOMPARE(LoadTenders().size(), 3);
        win.goTo("04");
        key(Qt::Key_F7);  // 银行卡 took nothing yet: it goes
        // 银行卡 is really deleted, while the retired 微信 is still listed, which brings the full list
        // from 4 to 3.
        QCOMPARE(tenders().size(), 3);
        rec->clear();
        win.goTo("01");
        key(Qt::Key_F7);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("现金不能删除")});
        rec->clear();
        key(Qt::Key_F6);
        win.w->statusBox->setFocus();
        QTest::keyClick(win.w->statusBox, Qt::Key_Down);
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("现金不能停用")});
        // The refused retirement leaves the row in edit, and F9 drops it so that cash stays 有效.
        key(Qt::Key_F9);
        QCOMPARE(tenders().first(), QStringLiteral("01|现金|X||有效"));
    }
};

QTEST_MAIN(TestTenderForm)
#include "tst_tenderform.moc"
