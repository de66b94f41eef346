// The member query windows driven as a user does: one member's tickets and totals
// (Enter on the card, the kind choice running again), the goods of a member and the
// members of a goods, the ranking from its selection window, and the birthday window
// from the menu (the finder, which keeps its days) and from the start-up reminder.
#include "TestDatabase.h"
#include "controls/KVComboEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "forms/KVChildUnit.h"
#include "members/MemberLogic.h"
#include "platform/Settings.h"
#include "settlement/ClientBirthdayQueryFormUnit.h"
#include "settlement/ClientSellAnalyzeFormUnit.h"
#include "settlement/ClientSellQueryFormUnit.h"
#include "settlement/SettlementWindows.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Drives the member query windows the way a user does, on a fresh database for each test function,
// with init setting the app-wide user before each one. addTickets gives C1 a sale and a return and
// C2 one sale, all settled. The tests type into the panels, press Enter or click, and check the
// grid, headings and recorded messages. Modal windows are answered by ScopedModalScript or a
// RunFinder callback. shot saves a picture of a window only when KV_SHOT_DIR is set.
void addTickets(Database& db) {
    db.execute(QStringLiteral(
        "INSERT INTO KV_POS_MASTER_TABLE (SELL_ID,SELL_RECORD_ID,SELL_TYPE,SELL_DATE,CLIENT_ID,CLIENT_NAME,"
        "SELL_TOTAL_REAL_MONEY,RETURN_TOTAL_REAL_MONEY,SELL_INTEGRAL,STATUS) VALUES "
        "('1','1','商品销售','2026-12-01','C1','甲',100,0,10,'已结帐'),('2','2','客户退货','2026-12-02','C1','甲',0,30,-3,'已结帐'),"
        "('3','3','商品销售','2026-12-03','C2','乙',300,0,30,'已结帐')"));
    db.execute(QStringLiteral(
        "INSERT INTO KV_POS_DETAIL_TABLE (DETAIL_RECORD_ID,SELL_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,SELL_NUMBER,"
        "SELL_REAL_MONEY,SELL_COST_PRICE,RETURN_NUMBER,RETURN_REAL_MONEY,RETURN_COST_PRICE) VALUES "
        "('1','1','G1','苹果',2,20,6,0,0,0),('2','1','G2','梨',1,80,50,0,0,0),('3','2','G1','苹果',0,0,0,3,30,6),"
        "('4','3','G1','苹果',10,100,6,0,0,0)"));
}

void show(TKVBaseForm* w) {
    w->KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
}

void shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("KV_SHOT_DIR");
    if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + QString::fromLatin1(name) + QStringLiteral(".png"));
}

}  // namespace

class TestMemberWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() {
        AppUserId = QStringLiteral("A1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
    }

    void memberTickets() {
        TestDatabase t;
        addTickets(t.db());
        RecordMessages rec;
        auto* w = new TClientSellQueryForm;
        show(w);
        MemberQueryPanel& p = *w->Panel;
        // The start date field opens at the first of the current month.
        QVERIFY(p.EditFromDate->text().endsWith(QStringLiteral("-01")));  // the month so far
        p.EditFromDate->setText(QStringLiteral("2026-12-01"));
        p.EditToDate->setText(QStringLiteral("2026-12-30"));
        // Enter on an empty card: refused.
        QTest::keyClick(p.EditKey, Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须输入会员卡号")});
        QTest::keyClicks(p.EditKey, QStringLiteral("C1"));
        QTest::keyClick(p.EditKey, Qt::Key_Return);
        // C1 has 100 in sales and 30 in returns, with points 10 − 3 = 7.
        QCOMPARE(p.EditSales->text() + QLatin1Char('/') + p.EditReturns->text() + QLatin1Char('/') + p.EditPoints->text(),
                 QStringLiteral("100/30/7"));
        QCOMPARE(w->Query.recordCount(), 2);
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("统计范围：2026年12月01日 --- 2026年12月30日"));
        shot(w, "clientsellquery");
        // Returns only: the choice runs it again.
        p.Kinds->button(2)->click();
        QCOMPARE(w->Query.recordCount(), 1);
        QCOMPARE(p.EditSales->text(), QStringLiteral("0"));
        // A bad period leaves the result in place.
        rec->clear();
        p.EditToDate->setText(QStringLiteral("2026-11-30"));
        QTest::keyClick(p.EditKey, Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("起始日期必须小于终止日期")});
        // The refused period keeps the returns-only result on screen.
        QCOMPARE(w->Query.recordCount(), 1);
        w->close();
    }

    void goodsAndMembers() {
        TestDatabase t;
        addTickets(t.db());
        RecordMessages rec;
        auto* w = new TClientEndproductQueryForm;
        show(w);
        w->Panel->EditFromDate->setText(QStringLiteral("2026-12-01"));
        w->Panel->EditToDate->setText(QStringLiteral("2026-12-30"));
        w->Panel->EditKey->setText(QStringLiteral("C1"));
        w->statistic();
        // C1 bought two goods, and G1 comes first with its 3 returned units.
        QCOMPARE(w->Query.recordCount(), 2);
        QCOMPARE(w->Query.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString(), QStringLiteral("G1"));
        QCOMPARE(w->Query.fieldByName(QStringLiteral("RETURN_NUMBER")).asFloat(), 3.0);
        // Switching to the goods view relabels the key field.
        w->ByGoods->click();
        QCOMPARE(w->Panel->KeyLabel->text(), QStringLiteral("商品编码"));
        w->Panel->EditKey->setText(QStringLiteral("G1"));
        w->statistic();
        QCOMPARE(w->Query.recordCount(), 2);
        QCOMPARE(w->Query.fieldByName(QStringLiteral("CLIENT_ID")).asString(), QStringLiteral("C1"));
        // C1's G1 return gain is −(30 − 3 × 6) = −12.
        QCOMPARE(w->Query.fieldByName(QStringLiteral("RETURN_GAIN_MONEY")).asFloat(), -12.0);
        QCOMPARE(w->Query.fieldByName(QStringLiteral("CLIENT_NAME")).displayLabel, QStringLiteral("会员名称"));
        QVERIFY(rec->texts().isEmpty());
        shot(w, "clientendproductquery");
        w->close();
    }

    // The selection window comes up at the first show: a bad date is refused, then the
    // month ranked by returns.
    void ranking() {
        TestDatabase t;
        addTickets(t.db());
        RecordMessages rec;
        // The script runs for each modal dialog, and any dialog other than the selection window is
        // ignored. The first OK with day 32 must be refused before the fixed period and the
        // by-returns choice are sent.
        ScopedModalScript script([](QDialog& d) {
            auto* select = qobject_cast<TSelectClientSumAnalyzeForm*>(&d);
            if (!select) return;
            select->EditFromDate->setText(QStringLiteral("2026-12-01"));
            select->EditToDate->setText(QStringLiteral("2026-12-32"));
            select->ButtonOK->click();
            select->EditToDate->setText(QStringLiteral("2026-12-31"));
            select->ByReturns->setChecked(true);
            shot(select, "selectclientsumanalyze");
            select->ButtonOK->click();
        });
        auto* w = new TKVClientSellAnalyzeForm;
        show(w);
        // The ranking loads after the modal closes, so the test waits until the query is active.
        QTRY_VERIFY(w->Query.active());
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日")});
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("2026年12月01日 --- 2026年12月31日"));
        QStringList ids;
        for (w->Query.first(); !w->Query.eof(); w->Query.next()) ids << w->Query.fieldByName(QStringLiteral("CLIENT_ID")).asString();
        // By returns C1's 30 ranks above C2's 0.
        QCOMPARE(ids, QStringList({"C1", "C2"}));
        shot(w, "kvclientsellanalyze");
        w->close();
    }

    void birthdays() {
        TestDatabase t;
        const auto add = [&](const char* id, const char* status, const QVariant& birthday) {
            t.db().execute(QStringLiteral("INSERT INTO KV_CLIENT_TABLE (CLIENT_ID,CLIENT_NAME,STATUS,CLIENT_BIRTHDAY) VALUES "
                                          "(:I,:I,:S,:B)"),
                           {{"I", QString::fromUtf8(id)}, {"S", QString::fromUtf8(status)}, {"B", birthday}});
        };
        // With today fixed by Today, C1, C2 and C4 fall within 10 days. C3 is left out because its
        // card is void.
        add("C1", "卡有效", QDate(1980, 1, 2));   // 3 days on, across the year end
        add("C2", "卡有效", QDate(1981, 1, 8));   // 9 days on
        add("C3", "卡作废", QDate(1982, 12, 31));
        add("C4", "未审核", QDate(1983, 12, 30));  // today
        RecordMessages rec;
        // The starting day count must be replaced by the count typed in the finder.
        BirthdayAdvanceDays = 7;
        auto* w = qobject_cast<TClientBirthdayQueryForm*>(static_cast<QWidget*>(NewClientBirthdayQueryForm(nullptr)));
        QVERIFY(w);
        w->Today = [] { return QDate(2026, 12, 30); };
        // Typing 40 is refused as over 31, and the 10 typed next runs the search.
        QStringList typed = {QStringLiteral("40"), QStringLiteral("10")};
        w->RunFinder = [&typed](TFindBirthdayForm& f) {
            f.show();
            for (const QString& days : typed) {
                f.EditDays->setText(days);
                QTest::keyClick(f.EditDays, Qt::Key_Return);
            }
            shot(&f, "findbirthday");
        };
        show(w);
        QTRY_COMPARE(w->Query.recordCount(), 3);  // the finder runs once the window shows
        QCOMPARE(rec->texts(), QStringList({"必须输入指定的天数不能大于31天", "客户生日查找完成，3"}));
        QCOMPARE(w->LabelHeading->text(), QStringLiteral("共找到 3 个在 10 日内过生日的会员"));
        QCOMPARE(w->Heading, QStringLiteral("10天内"));
        // The accepted count is stored in the settings and copied into BirthdayAdvanceDays.
        QCOMPARE(ReadSetting(QStringLiteral("KVClientBirthdayNumber")), QStringLiteral("10"));
        QCOMPARE(BirthdayAdvanceDays, 10);
        shot(w, "clientbirthdayquery");
        w->close();

        // The start-up reminder's condition: listed at once, no finder.
        SetBirthdayStartCondition(QStringLiteral(" (STATUS <> '卡作废' AND CLIENT_ID = 'C4')"));
        auto* r = qobject_cast<TClientBirthdayQueryForm*>(static_cast<QWidget*>(NewClientBirthdayQueryForm(nullptr)));
        bool finderRan = false;
        r->RunFinder = [&finderRan](TFindBirthdayForm&) { finderRan = true; };
        show(r);
        // The short wait gives a deferred finder a chance to run before finderRan is checked.
        QTest::qWait(20);
        QCOMPARE(r->Query.recordCount(), 1);
        QVERIFY(!finderRan);
        // A later window from the menu is back to the finder.
        r->close();
        // Closing the reminder window leaves the stored count of 10 untouched.
        QCOMPARE(ReadBirthdayNumber(0), 10);
    }
};

QTEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
