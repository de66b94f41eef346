// The member windows driven by keys: a card enrolled through the card box, refused
// when its number repeats, approved and voided with a date; the points settings window
// setting the rules the till reads; gifts verified and reset in the gift window and in
// the till's pop-up.
#include "TestDatabase.h"
#include "Typing.h"
#include "controls/CalendarFormUnit.h"
#include "controls/FindFormUnit.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "forms/FormMessages.h"
#include "members/ClientFormUnit.h"
#include "members/ClientGiftFormUnit.h"
#include "members/ClientStatusFormUnit.h"
#include "members/GiftFields.h"
#include "members/MemberLogic.h"
#include "members/SelectClientFormUnit.h"
#include "members/SelectClientGiftFormUnit.h"
#include "members/SetClientDataFormUnit.h"
#include "members/SetClientFormUnit.h"
#include "printing/PrevFormUnit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {

// Drives the member windows through the keyboard against a fresh test database per case, checking
// both what the widgets show and what is stored in the member, gift and points tables. Each case
// builds a TestDatabase, grants user U1 rights with grantMembers and records message boxes with
// RecordMessages. Where a window opens modal dialogs, a Script answers them, and its fields must
// be set before the action that raises the dialog. Windows come up through show or showWindow,
// which wait until they are exposed so key clicks reach the focused widget; card reads a stored
// column back to confirm each save.
const QString kDb = QString::fromUtf8(kDatabaseName);

// Every right on every program of "会员管理" but the add right as given.
void grantMembers(const QString& add) {
    // One INSERT…SELECT gives U1 a row for each program of the group, so the rights follow the
    // program table. Only the add right varies: "是" or "否". On failure QVERIFY returns from this
    // helper alone, but the case is still marked failed.
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,ADD_RIGHT,EDIT_RIGHT,"
                                        "DELETE_RIGHT,BROWSE_RIGHT,PRINT_RIGHT,VERIFY_RIGHT,CURRENCY_RIGHT) "
                                        "SELECT 'U1',COMPOSE_ID,PROGRAM_ID,'%1','是','是','是','是','是','是' FROM SYS_PROGRAM_TABLE "
                                        "WHERE COMPOSE_ID = (SELECT COMPOSE_ID FROM SYS_COMPOSE_TABLE WHERE COMPOSE_NAME = '会员管理')")
                             .arg(add)));
}

QString card(const QString& id, const QString& column) {
    // The id goes through Quoted, so ids holding a quote such as "A'1%" or "M'1" stay valid SQL.
    // The column name is pasted in as written. The value comes back as text, so numbers are
    // compared as strings like "150".
    return QueryString(kDb, QStringLiteral("SELECT %1 FROM KV_CLIENT_TABLE WHERE CLIENT_ID = %2").arg(column, Quoted(id)));
}

// The click goes to whatever widget has focus at the time, so each key lands where the previous
// Enter or setFocus left it.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

// With KVSHOP_SHOTS set to a folder, the window is saved there as NAME.png to look at.
void shot(QWidget* w, const char* name) {
    const QString dir = qEnvironmentVariable("KVSHOP_SHOTS");
    // When the variable is unset or empty, nothing is written.
    if (!dir.isEmpty()) w->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

// Answers the modal windows: the find window closed or "全部数据", the first sort,
// the status chosen, the calendar on a fixed day.
struct Script {
    // true presses "全部数据", so the window opens on every stored record; false closes the find
    // window and leaves the query open but empty.
    bool findAll = false;
    QString status;
    // This default day is the "2026-12-01" the date checks expect.
    QDate day{2026, 12, 1};
    // Titles of every modal answered, in order. A case clears it before an action to see exactly
    // which dialogs that action raised.
    QStringList seen;
    // Declared after the fields the hook reads, so they exist before it is installed, and it is
    // destroyed first, before they go.
    ScopedModalScript scope{[this](QDialog& d) { answer(d); }};
    void answer(QDialog& d) {
        seen << d.windowTitle();
        if (auto* f = qobject_cast<TFindForm*>(&d)) {
            if (findAll) f->allButton()->click();
            else f->closeButton()->click();
        } else if (auto* o = qobject_cast<TSelectOptionForm*>(&d)) {
            o->okButton()->click();
        } else if (auto* s = qobject_cast<TClientStatusForm*>(&d)) {
            shot(s, "clientstatusform");
            s->okButton()->click();  // nothing chosen: refused, the window stays
            // The refused first click is the source of the "必须选择状态" message checked after each
            // approval in enrolApproveAndVoid.
            s->statusBox()->setCurrentText(status);
            s->okButton()->click();
        } else if (auto* c = qobject_cast<TCalendarForm*>(&d)) {
            // The window writes the chosen day back into the date field, which is why the tests
            // find "2026-12-01" or "2026-12-10" there.
            c->setDate(day);
            c->okButton()->click();
        }
    }
};

void show(TKVBaseForm* w) {
    // qFatal stops the whole run rather than one case, because keys sent to focusWidget need a
    // window that is exposed.
    w->KVChild->show(90);
    if (!QTest::qWaitForWindowExposed(w)) qFatal("window not shown");
}

template <class W>
W* showWindow(W* w) {
    show(w);
    return w;
}

}  // namespace

class TestMemberWindows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs this before each case. The user name holds a quote, so every CREATE_NAME,
    // EDIT_NAME and VERIFY_NAME check also proves it was quoted in the SQL. A non-admin user gets
    // rights only from grantMembers.
    void init() {
        AppUserId = QStringLiteral("U1");
        AppUserName = QStringLiteral("王'小明");
        AppIsAdmin = false;
    }

    // Editing a member, Enter on a date already there moves on as in every field; only an
    // empty date brings the calendar.
    void enterOnAFilledDateMovesOn() {
        TestDatabase t;
        grantMembers(QStringLiteral("是"));
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,CLIENT_NAME,STATUS) "
                             "VALUES('8001','2026-03-08','王五','未审核')"));
        RecordMessages rec;
        Script script;
        // With "全部数据" pressed, the window opens on the 8001 row inserted above, so F6 has a record
        // to edit.
        script.findAll = true;
        auto* w = showWindow(new TClientForm);
        QVERIFY(w->Query.active() && !w->Query.isEmpty());
        // Cleared after opening, so only dialogs raised by the Enter presses below are counted.
        script.seen.clear();
        key(Qt::Key_F6);
        w->dateEdit->setFocus();
        QCOMPARE(w->dateEdit->text(), QStringLiteral("2026-03-08"));
        key(Qt::Key_Return);
        QCOMPARE(script.seen, QStringList());  // no calendar
        QCOMPARE(QApplication::focusWidget(), w->nameEdit);
        QCOMPARE(w->dateEdit->text(), QStringLiteral("2026-03-08"));
        // The birthday is empty: Enter there gives the calendar, whose day is taken.
        w->birthdayEdit->setFocus();
        key(Qt::Key_Return);
        QCOMPARE(script.seen, QStringList{QStringLiteral("日期选择窗口")});
        QCOMPARE(w->birthdayEdit->text(), QStringLiteral("2026-12-01"));
        // F9 leaves the edit, so the picked birthday is not saved before the window closes.
        key(Qt::Key_F9);
        w->close();
        delete w;
    }

    void enrolApproveAndVoid() {
        TestDatabase t;
        grantMembers(QStringLiteral("是"));
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_CARD_TYPE_TABLE(CLIENT_CARD_TYPE) VALUES('身份证')"));
        RecordMessages rec;
        Script script;
        auto* w = showWindow(new TClientForm);
        // The find window is the only modal on opening. It is closed because findAll is false,
        // which leaves the query active but empty.
        QCOMPARE(script.seen, QStringList{QStringLiteral("会员卡资料查找窗口")});
        QVERIFY(w->Query.active() && w->Query.isEmpty());
        QCOMPARE(QApplication::focusWidget(), w->cardBox);
        // The card box is magenta while browsing and turns black once F5 starts a new record.
        QCOMPARE(w->cardBox->palette().color(QPalette::Text), QColor(255, 0, 255));

        // A new card: the number comes through the box, cleaned of the reader's framing.
        key(Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), w->cardBox);
        QCOMPARE(w->cardBox->palette().color(QPalette::Text), QColor(Qt::black));
        // Full-width "；" and "？" are removed, while the inner quote and percent stay part of the
        // number; the duplicate below uses ASCII ";" and "?" and gives the same number.
        kvtest::TypeText(w->cardBox, QStringLiteral("；A'1%？"));
        QCOMPARE(w->cardBox->text(), QStringLiteral("A'1%"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), w->dateEdit);
        key(Qt::Key_Return);  // the calendar; its day is written and Enter moves on
        QCOMPARE(w->dateEdit->text(), QStringLiteral("2026-12-01"));
        QCOMPARE(QApplication::focusWidget(), w->nameEdit);
        kvtest::TypeText(w->nameEdit, QStringLiteral("李'四"));
        w->cardTypeEdit->setFocus();
        key(Qt::Key_Return);  // one card type: taken without the window
        QCOMPARE(w->cardTypeEdit->text(), QStringLiteral("身份证"));
        QCOMPARE(QApplication::focusWidget(), w->cardIdEdit);
        key(Qt::Key_F8);
        // An empty join means no message box came up during the save.
        QCOMPARE(rec->texts().join(QLatin1Char('|')), QString());
        QCOMPARE(card("A'1%", "CLIENT_NAME"), QStringLiteral("李'四"));
        QCOMPARE(card("A'1%", "STATUS"), QStringLiteral("未审核"));
        QCOMPARE(card("A'1%", "CLIENT_DATE"), QStringLiteral("2026-12-01"));
        QCOMPARE(card("A'1%", "CLIENT_CARD_TYPE"), QStringLiteral("身份证"));
        QCOMPARE(card("A'1%", "CREATE_NAME"), AppUserName);
        QCOMPARE(w->cardBox->text(), QStringLiteral("A'1%"));

        // The same number again is refused and stays in the form.
        key(Qt::Key_F5);
        kvtest::TypeText(w->cardBox, QStringLiteral(";A'1%?"));
        w->dateEdit->setFocus();
        key(Qt::Key_Return);
        key(Qt::Key_F8);
        // The duplicate is caught at save time, not when the number is typed. The record stays in
        // Insert so it can be corrected or dropped with F9.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("已有此编号的会员卡号,会员卡号重复")});
        QVERIFY(w->Query.state() == DataSetState::Insert);
        key(Qt::Key_F9);
        // Still one row after F9, so the refused record was never written.
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_CLIENT_TABLE"), 1);
        rec->clear();

        // Approved, then voided for the first time: the reject date is asked for.
        script.status = QStringLiteral("卡有效");
        // The Script first clicks OK with nothing chosen, which is refused, then picks "卡有效".
        // Approval also records the user as VERIFY_NAME.
        w->button_check->click();
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须选择状态")});
        QCOMPARE(card("A'1%", "STATUS"), QStringLiteral("卡有效"));
        QCOMPARE(card("A'1%", "VERIFY_NAME"), AppUserName);
        script.status = QStringLiteral("卡作废");
        script.day = QDate(2026, 12, 10);
        // Voiding goes through the calendar too, so the Script's day, 2026-12-10, becomes
        // REJECT_DATE.
        w->button_check->click();
        QCOMPARE(card("A'1%", "STATUS"), QStringLiteral("卡作废"));
        QCOMPARE(card("A'1%", "REJECT_DATE"), QStringLiteral("2026-12-10"));
        // A voided card is no longer edited.
        rec->clear();
        key(Qt::Key_F6);
        QVERIFY(!w->Query.editing());
        // F6 on a voided card shows one message and does not start an edit.
        QCOMPARE(rec->messages.size(), 1);
        script.status = QStringLiteral("卡有效");
        w->button_check->click();
        // Approving the voided card again clears REJECT_DATE, so QueryString returns an empty
        // string.
        QCOMPARE(card("A'1%", "REJECT_DATE"), QString());

        // Enter in the box while browsing finds the card; an unknown one keeps the text.
        w->cardBox->setFocus();
        w->cardBox->clear();
        kvtest::TypeText(w->cardBox, QStringLiteral("nope"));
        key(Qt::Key_Return);
        // A number that is not found empties the query but keeps the typed text and the focus, so
        // it can be corrected in place.
        QVERIFY(w->Query.isEmpty());
        QCOMPARE(w->cardBox->text(), QStringLiteral("nope"));
        QCOMPARE(QApplication::focusWidget(), w->cardBox);
        w->cardBox->clear();
        kvtest::TypeText(w->cardBox, QStringLiteral("A'1%"));
        key(Qt::Key_Return);
        // Enter on a known number loads just that card, and the fields show it.
        QCOMPARE(w->Query.recordCount(), 1);
        QCOMPARE(w->nameEdit->text(), QStringLiteral("李'四"));
        shot(w, "clientform");

        // "打印F11": the member list in the preview, with its export.
        key(Qt::Key_F11);
        TPrevForm* preview = nullptr;
        // Each visible preview found replaces the previous one, so the last visible top-level
        // preview is the one checked.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(top); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        QCOMPARE(preview->pageCount(), 1);
        shot(preview, "clientform-preview");
        QVERIFY(preview->excelButton->isVisible());
        preview->close();
        w->close();
        delete w;
    }

    void pointSettings() {
        TestDatabase t;
        grantMembers(QStringLiteral("是"));
        RecordMessages rec;
        auto* w = showWindow(new TSetClientDataForm);
        // The settings table starts empty, so the window opens straight into Insert with focus on
        // the unit field.
        QVERIFY(w->Query.state() == DataSetState::Insert);
        QVERIFY(w->pointsOnBox->isEnabled());
        QCOMPARE(QApplication::focusWidget(), w->unitEdit);
        QTest::keyClicks(w->unitEdit, "-5");
        QTest::keyClicks(w->minimumEdit, "100");
        w->fractionBox->setCurrentIndex(0);
        // setCurrentIndex does not emit activated, so the signal is emitted by hand to run the
        // same handler a user's pick would.
        Q_EMIT w->fractionBox->activated(0);
        QTest::keyClicks(w->advanceEdit, "3");
        w->pointsOnBox->setChecked(true);
        shot(w, "setclientdataform");
        // close returns false while the check fails, and the window stays open with the message
        // shown.
        QVERIFY(!w->close());  // a negative unit is refused
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("“每消费…元积一分”必须是不超过10位的整数")});
        // The text is selected first so that "10" replaces "-5" instead of being appended.
        w->unitEdit->selectAll();
        QTest::keyClicks(w->unitEdit, "10");
        // The spy is set up before F4. If the close message is sent synchronously, count is
        // already 1; otherwise the test waits up to a second.
        QSignalSpy closed(&FormMessages::instance(), &FormMessages::TKVCloseFormMessage);
        key(Qt::Key_F4);  // "关闭[F4]" saves and closes
        QVERIFY(closed.count() == 1 || closed.wait(1000));
        delete w;

        // Saving turned on the "积分设置" numbering switch and left "生日提醒设置" off.
        QVERIFY(IsAutoNumbered(QStringLiteral("积分设置")));
        QVERIFY(!IsAutoNumbered(QStringLiteral("生日提醒设置")));
        QCOMPARE(QueryString(kDb, "SELECT CREATE_NAME FROM KV_SET_INTEGRAL_TABLE"), AppUserName);
        // These load the saved switches and settings into the globals PointsOn, PointMoneyUnit,
        // PointMinAmount and BirthdayAdvanceDays that the till reads.
        LoadPointSwitches();
        LoadPointSettings();
        QVERIFY(PointsOn);
        QCOMPARE(PointMoneyUnit, 10);
        QCOMPARE(PointMinAmount, 100);
        QCOMPARE(BirthdayAdvanceDays, 3);
        // With one point per 10 yuan, 125 yuan gives 125 / 10 = 12.5, shown with two decimals as
        // "12.50"; 125 is above the 100 minimum.
        QCOMPARE(PointsForAmount(QStringLiteral("商品销售"), 125), QStringLiteral("12.50"));

        // Opened again the row is edited, not added.
        w = showWindow(new TSetClientDataForm);
        // The row saved above is now loaded, so the window opens in Edit. Closing it saves the
        // same row, which sets EDIT_NAME and keeps the count at one.
        QVERIFY(w->Query.state() == DataSetState::Edit);
        QCOMPARE(w->unitEdit->text(), QStringLiteral("10"));
        QVERIFY(w->pointsOnBox->isChecked());
        QVERIFY(w->close());
        delete w;
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_SET_INTEGRAL_TABLE"), 1);
        QCOMPARE(QueryString(kDb, "SELECT EDIT_NAME FROM KV_SET_INTEGRAL_TABLE"), AppUserName);
    }

    // "设置" of the member window: the start-up birthday count switch.
    void birthdaySwitch() {
        TestDatabase t;
        // The order matters. The first pass finds the box unticked on a fresh database and ticks
        // it. The second pass finds it ticked from the first pass and unticks it.
        for (const bool on : {true, false}) {
            TSetClientForm w;
            QCOMPARE(w.reminder()->isChecked(), !on);
            w.reminder()->setChecked(on);
            shot(&w, "setclientform");
            // OK writes the tick straight into the "会员生日提醒" switch; the window is not shown first.
            w.okButton()->click();
            QCOMPARE(IsAutoNumbered(QStringLiteral("会员生日提醒")), on);
        }
    }

    void pointSettingsWithoutAddRight() {
        TestDatabase t;
        // Without the add right, the empty settings table gives neither an Insert nor an enabled
        // points switch, and closing writes no row.
        grantMembers(QStringLiteral("否"));
        RecordMessages rec;
        auto* w = showWindow(new TSetClientDataForm);
        QVERIFY(!w->Query.editing());
        QVERIFY(!w->pointsOnBox->isEnabled());
        QVERIFY(w->close());
        delete w;
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_SET_INTEGRAL_TABLE"), 0);
    }

    // A gift for 200 points to the 350/100 member, verified and reset from the window.
    void giftWindow() {
        TestDatabase t;
        grantMembers(QStringLiteral("是"));
        // Member M1 starts with 350 points and a SUM_GUERDON_MONEY of 100, which are the numbers
        // the verify and reset checks below work from.
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,STATUS,SUM_INTEGRAL,SUM_GUERDON_MONEY) "
                             "VALUES('M1','01/01/2026','卡有效',350,100)"));
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_GIFT_NAME_TABLE(GIFT_NAME) VALUES('毛巾')"));
        RecordMessages rec;
        Script script;
        script.findAll = true;
        auto* w = showWindow(new TClientGiftForm);
        // Opening raises the find window, answered with "全部数据", then the sort window, whose first
        // choice gives orderTail.
        QCOMPARE(script.seen, (QStringList{QStringLiteral("会员礼品赠送资料查找窗口"), QStringLiteral("排序选择窗口")}));
        QCOMPARE(w->orderTail, QStringLiteral(" ORDER BY GIFT_ORDER_ID,GIFT_DATE"));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("没有找到符合条件的纪录")});  // the table is empty
        rec->clear();

        key(Qt::Key_F5);
        GiftFields* f = w->fields;
        QCOMPARE(QApplication::focusWidget(), f->orderEdit);
        kvtest::TypeText(f->orderEdit, QStringLiteral("G'1"));
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->dateEdit);
        // The date comes pre-filled with AppToday, so Enter moves on instead of opening the
        // calendar.
        QCOMPARE(f->dateEdit->text(), AppToday);  // filled: Enter moves on
        key(Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), f->clientEdit);
        kvtest::TypeText(f->clientEdit, QStringLiteral("M1"));
        key(Qt::Key_Return);
        key(Qt::Key_Return);  // the only gift name
        QCOMPARE(f->giftNameEdit->text(), QStringLiteral("毛巾"));
        QCOMPARE(QApplication::focusWidget(), f->numberEdit);
        QTest::keyClicks(f->numberEdit, "1");
        QTest::keyClicks(f->moneyEdit, "50");
        QTest::keyClicks(f->integralEdit, "200");
        key(Qt::Key_F8);
        QCOMPARE(rec->texts().join(QLatin1Char('|')), QString());
        QCOMPARE(QueryString(kDb, "SELECT STATUS FROM KV_CLIENT_GIFT_TABLE"), QStringLiteral("未审核"));
        QCOMPARE(w->button_check->text(), QStringLiteral("审核F4"));

        // Verifying takes the gift's 200 points off 350, leaving 150, and adds its 50 to the money
        // total, 100 + 50 = 150. The button then turns into reset.
        w->button_check->click();
        shot(w, "clientgiftform");
        QCOMPARE(card("M1", "SUM_INTEGRAL"), QStringLiteral("150"));
        QCOMPARE(card("M1", "SUM_GUERDON_MONEY"), QStringLiteral("150"));
        QCOMPARE(w->button_check->text(), QStringLiteral("重置F4"));
        // Resetting undoes both amounts exactly, back to 350 and 100.
        w->button_check->click();
        QCOMPARE(card("M1", "SUM_INTEGRAL"), QStringLiteral("350"));
        QCOMPARE(card("M1", "SUM_GUERDON_MONEY"), QStringLiteral("100"));
        QCOMPARE(w->button_check->text(), QStringLiteral("审核F4"));

        // An unknown card is asked about at the save.
        key(Qt::Key_F5);
        kvtest::TypeText(f->orderEdit, QStringLiteral("G2"));
        f->clientEdit->setFocus();
        kvtest::TypeText(f->clientEdit, QStringLiteral("X9"));
        // The queued yes answers the question about the unknown card, so the gift is saved and the
        // table holds two rows.
        rec->answers = {true};
        key(Qt::Key_F8);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("会员数据库中无此会员卡号的会员资料,是否保存 ?")});
        QCOMPARE(t.count("SELECT COUNT(*) FROM KV_CLIENT_GIFT_TABLE"), 2);

        // "打印F11": the gift list with its closing totals line.
        key(Qt::Key_F11);
        TPrevForm* preview = nullptr;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<TPrevForm*>(top); p && p->isVisible()) preview = p;
        QVERIFY(preview);
        QStringList texts;
        for (const TReportItem& i : preview->report().pages[0].items) texts << i.text;
        QVERIFY(texts.contains(QStringLiteral("会员礼品赠送资料报表")));
        // G2 was saved with no value, quantity or points, so the totals equal the first gift
        // alone: 50, 1 and 200.
        QVERIFY(texts.contains(QStringLiteral("合计：礼品价值 ￥50    赠送数量 1    减去积分 200")));
        QCOMPARE(preview->Excel.Footer.size(), size_t(3));
        preview->close();
        w->close();
        delete w;
    }

    // The till's pop-up: new gifts carry the ticket's member; F3 verifies; the member
    // button shows the card.
    void giftPopup() {
        TestDatabase t;
        grantMembers(QStringLiteral("否"));  // adding is allowed at the till all the same
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_NAME,CLIENT_DATE,STATUS,SUM_INTEGRAL,SUM_GUERDON_MONEY) "
                             "VALUES('M''1','赵六','01/01/2026','卡有效',350,100)"));
        // An earlier gift for the same member is present, so the empty query shows that earlier
        // gifts are left out.
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_GIFT_TABLE(GIFT_ORDER_ID,CLIENT_ID,STATUS) VALUES('OLD','M''1','未审核')"));
        RecordMessages rec;
        TSelectClientGiftForm w(QStringLiteral("M'1"), Rounding{2, QStringLiteral("四舍五入")});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.Query.isEmpty());  // only this visit's gifts
        QVERIFY(!w.button_find->isVisible() && !w.button_print->isVisible());
        QVERIFY(w.button_add->isEnabled());

        QTest::keyClick(&w, Qt::Key_F5);
        // F5 fills the new gift's card number with the member given to the pop-up.
        QCOMPARE(w.fields->clientEdit->text(), QStringLiteral("M'1"));
        w.fields->orderEdit->setFocus();
        kvtest::TypeText(w.fields->orderEdit, QStringLiteral("G1"));
        w.fields->integralEdit->setFocus();
        QTest::keyClicks(w.fields->integralEdit, "200");
        w.fields->moneyEdit->setFocus();
        QTest::keyClicks(w.fields->moneyEdit, "50");
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(w.button_ok->text(), QStringLiteral("审核[F3]"));
        // F3 verifies the saved gift in place: 350 - 200 leaves 150. The button label turns into
        // reset.
        QTest::keyClick(&w, Qt::Key_F3);
        QVERIFY(w.isVisible());  // verifies, does not close
        QCOMPARE(card("M'1", "SUM_INTEGRAL"), QStringLiteral("150"));
        QCOMPARE(w.button_ok->text(), QStringLiteral("重置[F3]"));
        shot(&w, "selectclientgiftform");
        QCOMPARE(rec->texts().join(QLatin1Char('|')), QString());

        // A fresh F5 refills the card number, so the member button has a card to look up.
        QTest::keyClick(&w, Qt::Key_F5);
        QStringList shown;
        {
            ScopedModalScript s([&](QDialog& d) {
                if (auto* c = qobject_cast<TSelectClientForm*>(&d)) {
                    shot(c, "selectclientform");
                    shown << c->windowTitle() << c->Query.fieldByName("CLIENT_NAME").asString()
                          << c->Query.fieldByName("SUM_INTEGRAL").asString();
                    c->reject();
                }
            });
            w.fields->clientEdit->clickButton();
        }
        // The member window shows the balance after the verification above, 150.
        QCOMPARE(shown, (QStringList{QStringLiteral("会员资料显示窗口"), QStringLiteral("赵六"), QStringLiteral("150")}));

        w.fields->clientEdit->clear();
        w.fields->clientEdit->clickButton();
        // With the card number cleared, the member button shows a message instead of a window.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须输入会员卡号")});
        // F9 drops the open record before F12 closes the pop-up.
        QTest::keyClick(&w, Qt::Key_F9);
        QTest::keyClick(&w, Qt::Key_F12);
        QVERIFY(!w.isVisible());
    }
    // Numbered gifts: the number is generated, read-only, and the record starts at the
    // date; a double click on the list verifies.
    void giftPopupNumbered() {
        TestDatabase t;
        grantMembers(QStringLiteral("是"));
        // With numbering on, the order number is generated, so F5 puts focus on the date.
        QVERIFY(SaveAutoNumbered(QStringLiteral("礼品增送管理"), QStringLiteral("是")));
        QVERIFY(ExecSql(kDb, "INSERT INTO KV_CLIENT_TABLE(CLIENT_ID,CLIENT_DATE,STATUS,SUM_INTEGRAL,SUM_GUERDON_MONEY) "
                             "VALUES('M1','01/01/2026','卡有效',10,0)"));
        RecordMessages rec;
        TSelectClientGiftForm w(QStringLiteral("M1"), Rounding{2, QStringLiteral("四舍五入")});
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(QApplication::focusWidget(), w.fields->dateEdit);
        shot(&w, "selectclientgiftform-numbered");
        QVERIFY(w.fields->orderEdit->isReadOnly());
        const QString number = w.fields->orderEdit->text();
        QCOMPARE(number.size(), 12);
        // The generated number is twelve characters and starts with the first four characters of
        // AppToday.
        QVERIFY(number.startsWith(AppToday.left(4)));
        w.fields->integralEdit->setFocus();
        QTest::keyClicks(w.fields->integralEdit, "25");
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(QueryString(kDb, "SELECT GIFT_ORDER_ID FROM KV_CLIENT_GIFT_TABLE"), number);

        const QModelIndex cell = w.DBGrid->model()->index(0, 0);
        const QPoint at = w.DBGrid->visualRect(cell).center();
        // The single click makes the row current before the double click, which verifies it.
        QTest::mouseClick(w.DBGrid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(w.DBGrid->viewport(), Qt::LeftButton, {}, at);
        // 10 - 25 = -15: verifying still takes the points off when the member holds fewer than the
        // gift needs.
        QCOMPARE(card("M1", "SUM_INTEGRAL"), QStringLiteral("-15"));  // the balance may go below zero
        QCOMPARE(w.button_ok->text(), QStringLiteral("重置[F3]"));
        QCOMPARE(rec->texts().join(QLatin1Char('|')), QString());
    }
};

QTEST_MAIN(TestMemberWindows)
#include "tst_memberwindows.moc"
