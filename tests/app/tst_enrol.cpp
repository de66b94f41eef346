// The first-run set-up: checks, the store row, the administrator, rights and templates.
#include "TestDatabase.h"
#include "Typing.h"
#include "app/EnrolFormUnit.h"
#include "app/EnrolLogic.h"
#include "app/SetAutoIDFormUnit.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/PasswordHash.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "platform/Settings.h"

#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString DB = QString::fromUtf8(kDatabaseName);

// Builds an input that passes every check. The store name and password carry spaces and a quote,
// and the address a percent sign, so the tests see trimming and quoting on the way to the
// database. The password " p'w " and the confirmation "p'w" agree only once both are trimmed.
EnrolInput complete() {
    EnrolInput in;
    in.storeName = QStringLiteral(" 丰和'超市 ");
    in.postcode = QStringLiteral("518000");
    in.phone = QStringLiteral("0755-1234");
    in.address = QStringLiteral("深圳市100%路");
    in.userId = QStringLiteral("ADM");
    in.userName = QStringLiteral("王老板");
    in.password = QStringLiteral(" p'w ");
    in.confirmation = QStringLiteral("p'w");
    return in;
}

// Records each call the enrol steps make on the progress window, so a test can check the step
// numbers in order and that every start has its stop.
class CountingProgress : public NoProgress {
public:
    QList<int> steps;
    int started = 0, stopped = 0;
    void start() override { ++started; }
    void stop() override { ++stopped; }
    void setStep(int i) override { steps << i; }
};
}  // namespace

class TestEnrol : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row spoils one field of the complete input: blank indexes the field array in the test,
    // focus is the field that should take the focus, and warning is the expected text. Row 8
    // blanks nothing; it gives a different confirmation, and the focus goes back to the password
    // rather than to the confirmation.
    void checksFieldsInScreenOrder_data() {
        QTest::addColumn<int>("blank");  // which field is left blank (spaces only)
        QTest::addColumn<int>("focus");
        QTest::addColumn<QString>("warning");
        QTest::newRow("store") << 0 << int(EnrolField::StoreName) << "必须输入公司名称";
        QTest::newRow("postcode") << 1 << int(EnrolField::Postcode) << "必须输入邮编";
        QTest::newRow("phone") << 2 << int(EnrolField::Phone) << "必须输入电话";
        QTest::newRow("address") << 3 << int(EnrolField::Address) << "必须输入地址";
        QTest::newRow("user id") << 4 << int(EnrolField::UserId) << "必须输入用户编号";
        QTest::newRow("user name") << 5 << int(EnrolField::UserName) << "必须输入用户姓名";
        QTest::newRow("password") << 6 << int(EnrolField::Password) << "必须输入用户口令";
        QTest::newRow("confirmation") << 7 << int(EnrolField::Confirmation) << "必须确认用户口令";
        QTest::newRow("mismatch") << 8 << int(EnrolField::Password) << "口令确认错误";
    }
    // Only one field is spoilt per row, so getting that field's warning also shows that every
    // earlier field passed. Two spaces count as blank, so each field is trimmed before it is
    // tested for empty.
    void checksFieldsInScreenOrder() {
        QFETCH(int, blank);
        QFETCH(int, focus);
        QFETCH(QString, warning);
        EnrolInput in = complete();
        // The array order must match the 0 to 7 indices of the data rows, or every row checks the
        // wrong field.
        QString* fields[] = {&in.storeName, &in.postcode, &in.phone, &in.address, &in.userId,
                             &in.userName, &in.password, &in.confirmation};
        if (blank < 8) *fields[blank] = QStringLiteral("  ");
        else in.confirmation = QStringLiteral("other");
        const EnrolCheck c = CheckEnrolInput(in);
        QCOMPARE(int(c.focus), focus);
        QCOMPARE(c.warning, warning);
        in = complete();
        // With the input restored, an empty fax still gives EnrolField::None, so the fax is the
        // one field the check lets stay empty.
        in.fax.clear();  // the fax alone may stay empty
        QCOMPARE(int(CheckEnrolInput(in).focus), int(EnrolField::None));
    }

    void writesStoreAdministratorRightsAndTemplates() {
        TestDatabase t;
        // A database with users but no administrator, rights of others, and an old row for the id.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                                           "VALUES('ADM','旧名','old','否','停用'),('U2','员工','x','否','有效')")));
        // U2's two grants must be gone after the run, which shows that the run clears the rights
        // of other users.
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_RIGHT_TABLE(USE_ID,COMPOSE_ID,PROGRAM_ID,BROWSE_RIGHT) "
                                           "VALUES('U2',1,1,'是'),('U2',2,3,'是')")));
        RecordMessages rec;
        int numberingShown = 0;
        CountingProgress progress;
        EnrolSteps steps;
        steps.showNumberingWindow = [&] { ++numberingShown; };
        steps.progress = &progress;
        // The steps carry the numbering window callback and the progress window; both are counted
        // below.
        QVERIFY(RunEnrol(complete(), steps));

        // The store row is keyed G001 under G002 with order 1. Its name is stored trimmed, with
        // the quote kept as typed.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE WHERE COMPANY_ID='G001' "
                                                "AND PRIOR_ID='G002' AND ORDER_ID=1")),
                 QStringLiteral("丰和'超市"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT CREATE_DATE FROM SYS_COMPANY_TABLE")),
                 QDate::currentDate().toString(Qt::ISODate));
        // ADM already existed as a stopped, non-administrator row named 旧名. The run turns that row
        // into the administrator, with the new name, 是 as SYS_USER and 有效 as STOP_RIGHT.
        const QVariantList admin = QueryValue(DB, QStringLiteral("SELECT USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT FROM "
                                                                 "SYS_USER_TABLE WHERE USE_ID='ADM'")).toList();
        QCOMPARE(admin.size(), 4);
        QCOMPARE((QVariantList{admin[0], admin[2], admin[3]}), (QVariantList{"王老板", "是", "有效"}));
        // The stored password is a hash. It must verify against the trimmed "p'w", not against the
        // " p'w " that was typed.
        QVERIFY(VerifyPassword(QStringLiteral("p'w"), admin[1].toString()));
        // Two users remain: the old ADM row was updated in place, not added a second time, and U2
        // is kept.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE")), 2);
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID='U2'")), 0);
        // ADM gets 36 grants, each with all seven rights set to 是.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE WHERE USE_ID='ADM' AND ADD_RIGHT='是' AND "
                                        "EDIT_RIGHT='是' AND DELETE_RIGHT='是' AND BROWSE_RIGHT='是' AND PRINT_RIGHT='是' "
                                        "AND VERIFY_RIGHT='是' AND CURRENCY_RIGHT='是'")),
                 36);
        // every grant names a program that exists
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_RIGHT_TABLE R WHERE NOT EXISTS (SELECT 1 FROM "
                                        "SYS_PROGRAM_TABLE P WHERE P.COMPOSE_ID=R.COMPOSE_ID AND P.PROGRAM_ID=R.PROGRAM_ID)")),
                 0);
        // The four template names give five rows, so one of these names has two rows.
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE WHERE PRINT_INDEX IN "
                                        "('2SumPOSForm','1SumPOSForm','SellPOSPayForm','ReturnPOSPayForm')")),
                 5);
        // The progress window sees steps 1 to 4 in this order. Every start is matched by a stop,
        // and the numbering window is asked for once.
        QCOMPARE(progress.steps, (QList<int>{1, 2, 3, 4}));
        QCOMPARE(progress.started, progress.stopped);
        QCOMPARE(numberingShown, 1);
        // A single message shows the name, id and password as entered; the trailing spaces are
        // part of the expected text.
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("您的用户名称是：王老板\n用户编号是：ADM\n您的口令是：p'w       ")});
        // A successful run sets the application values: administrator, first run, the user id, and
        // the trimmed store name.
        QVERIFY(AppIsAdmin && AppFirstRun);
        QCOMPARE(AppUserId, QStringLiteral("ADM"));
        QCOMPARE(AppStoreName, QStringLiteral("丰和'超市"));

        // A second run updates the store row instead of adding one.
        EnrolInput again = complete();
        again.storeName = QStringLiteral("新店");
        again.address = QStringLiteral("12/25/2026");  // text that looks like a date, stored as typed
        // SaveStoreRow can be called again on its own. With a row already present it rewrites that
        // row, so the count stays at 1 and the new name and the address text replace the old ones.
        QVERIFY(SaveStoreRow(again));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANY_TABLE")), 1);
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT COMPANY_NAME FROM SYS_COMPANY_TABLE")), QStringLiteral("新店"));
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT COMPANY_ADDRESS FROM SYS_COMPANY_TABLE")), QStringLiteral("12/25/2026"));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE CREATE_DATE = '") +
                         QDate::currentDate().toString(Qt::ISODate) + QLatin1Char('\'')),
                 1);
    }

    // The unique index on user names makes the administrator update fail, because U2 already holds
    // the name 王老板 that complete() gives.
    void failedAdministratorKeepsTheOldRow() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                                           "VALUES('ADM','老板','old','是','有效'),('U2','王老板','x','否','有效')")));
        QVERIFY(ExecSql(DB, QStringLiteral("CREATE UNIQUE INDEX T_NAME ON SYS_USER_TABLE(USE_NAME)")));
        RecordMessages rec;
        EnrolInput in = complete();  // its name is taken by U2: the update fails
        // With empty steps the run returns false, and its last message is the registration error.
        QVERIFY(!RunEnrol(in, {}));
        QCOMPARE(rec->texts().last(), QStringLiteral("用户注册错误"));
        // ADM keeps its 'old' password, so the failed step changes nothing in that row. The store
        // row written by the step before is not undone.
        QCOMPARE(QueryString(DB, QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID='ADM'")),
                 QStringLiteral("old"));
        // the store row of the step before stays
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANY_TABLE")), 1);
    }

    // A SellPOSPayForm row already in the table makes template creation fail. The count stays at
    // 1, so none of the five new rows survive: the inserts succeed or fail together.
    void templateRowsAllOrNone() {
        TestDatabase t;
        QVERIFY(ExecSql(DB, QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE(PRINT_INDEX,PRINT_NAME,PRINT_TYPE,PRINT_ID) "
                                           "VALUES('SellPOSPayForm','旧','MD','200700000009')")));
        RecordMessages rec;
        CountingProgress progress;
        QVERIFY(!CreateDefaultTemplates(progress));
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("报表建立过程发生错误")});
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_PRINT_NAME_TABLE")), 1);
        QCOMPARE(progress.started, progress.stopped);  // the window is hidden on failure too
    }

    void windowCompletesFromTheKeyboard() {
        TestDatabase t;
        RecordMessages rec;
        TEnrolForm form;
        // A no-op callback keeps the numbering window from opening when the form is accepted.
        form.showNumberingWindow = [] {};
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // TypeText enters the characters one by one, so the cut happens at input. 25 characters of
        // two bytes each make 50 bytes, and the 40-byte limit keeps 20 of them.
        const QString store = QString(25, QChar(0x8D85));  // 50 bytes typed, 40 kept
        kvtest::TypeText(form.field(EnrolField::StoreName), store);
        QCOMPARE(form.field(EnrolField::StoreName)->text(), QString(20, QChar(0x8D85)));
        QTest::keyClicks(form.field(EnrolField::Postcode), QStringLiteral("ab1234567"));
        // Letters are raised to capitals and input stops at six characters, so "ab1234567" gives
        // "AB1234".
        QCOMPARE(form.field(EnrolField::Postcode)->text(), QStringLiteral("AB1234"));
        form.field(EnrolField::Phone)->setText(QStringLiteral("1"));
        form.field(EnrolField::Address)->setText(QStringLiteral("路"));
        form.field(EnrolField::UserId)->setText(QStringLiteral("M1"));
        form.field(EnrolField::UserName)->setText(QStringLiteral("店长"));
        form.field(EnrolField::Password)->setText(QStringLiteral("1"));
        // F3 runs the checks. With the confirmation still empty, they stop there with its warning
        // and move the focus to it.
        QTest::keyClick(form.field(EnrolField::Password), Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("必须确认用户口令")});
        QVERIFY(form.field(EnrolField::Confirmation)->hasFocus());
        QTest::keyClicks(form.field(EnrolField::Confirmation), QStringLiteral("1"));
        // The second F3 passes the checks and accepts the form, and M1 is written as an
        // administrator.
        QTest::keyClick(form.field(EnrolField::Confirmation), Qt::Key_F3);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_USER_TABLE WHERE USE_ID='M1' AND SYS_USER='是'")), 1);
    }

    void numberingWindowSavesEverySwitch() {
        TestDatabase t;
        TSetAutoIDForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QVERIFY(!form.box(0)->isChecked());
        QVERIFY(form.box(4)->isChecked());  // no "不自动数据备份" row: backup is on
        form.box(0)->setChecked(true);
        form.box(4)->setChecked(false);
        // OK writes a row for each of the five switches, ticked or not; the count of 5 shows this.
        form.okButton()->click();
        QCOMPARE(t.count(QStringLiteral("SELECT COUNT(*) FROM SYS_ID_TABLE WHERE NAME_ID IN ('商品资料录入编辑','员工编号',"
                                        "'商品采购入库单管理','商品采购退货单管理','不自动数据备份')")),
                 5);
        // Box 0 ticked makes 商品资料录入编辑 auto-numbered, while 员工编号, left alone, is not. Unticking box
        // 4 stores 不自动数据备份 as on, so that box shows the opposite of its stored value.
        QVERIFY(IsAutoNumbered(QStringLiteral("商品资料录入编辑")));
        QVERIFY(!IsAutoNumbered(QStringLiteral("员工编号")));
        QVERIFY(IsAutoNumbered(QStringLiteral("不自动数据备份")));
    }

    // By keys: the first box has the focus and shows it in the focus colour; Space ticks,
    // Tab moves on, Enter confirms.
    void numberingWindowByKeys() {
        TestDatabase t;
        TSetAutoIDForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.focusWidget(), form.box(0));
        // Samples one pixel of a grab of the whole form, three pixels in from a box's right edge
        // and halfway down. That spot shows the box's background, not its text or tick.
        const auto shade = [&form](int i) {
            QCheckBox* b = form.box(i);
            return form.grab().toImage().pixelColor(b->mapTo(&form, QPoint(b->width() - 3, b->height() / 2)));
        };
        QCOMPARE(shade(0), QColor(0xC7, 0xF7, 0xF8));  // AppFocusColor $F8F7C7
        // An unfocused box must not share the focus colour.
        QVERIFY(shade(1) != shade(0));
        QTest::keyClick(form.focusWidget(), Qt::Key_Space);
        // Four Tabs from box 0 reach box 4; boxes 1 to 3 are passed over unchanged.
        for (int i = 0; i < 4; ++i) QTest::keyClick(form.focusWidget(), Qt::Key_Tab);
        QCOMPARE(form.focusWidget(), form.box(4));
        QCOMPARE(shade(4), QColor(0xC7, 0xF7, 0xF8));
        QTest::keyClick(form.focusWidget(), Qt::Key_Space);
        // Return accepts and hides the form. The stored switches then match those of the mouse
        // test above.
        QTest::keyClick(form.focusWidget(), Qt::Key_Return);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(IsAutoNumbered(QStringLiteral("商品资料录入编辑")));
        QVERIFY(!IsAutoNumbered(QStringLiteral("员工编号")));
        QVERIFY(IsAutoNumbered(QStringLiteral("不自动数据备份")));
    }
};

QTEST_MAIN(TestEnrol)
#include "tst_enrol.moc"
