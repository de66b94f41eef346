// The operator change at the front desk: the logon window's rules, plus the sales right,
// and the sales screen working with the new operator's rights after End.
#include "TestDatabase.h"
#include "Typing.h"
#include "app/PosLogonFormUnit.h"
#include "app/WindowCatalog.h"
#include "controls/KVComboEdit.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/TillAudit.h"
#include "pos/PosLineDialogs.h"
#include "pos/SellPosFormUnit.h"
#include "data/AppValues.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/UserRights.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
const QString kGroup = QStringLiteral("商品销售管理");
// The group and the program share one text; the rights written below use group 1, program 1 for
// it.
const QString kProgram = QStringLiteral("商品销售管理");  // group 1, program 1

struct Desk {
    TestDatabase t;
    Desk() {
        // B2 gets only the add right and C3 only the browse right on the sales program; A1 has no
        // rights row there.
        if (!ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) VALUES"
                                         "('A1','张三','pw','是','有效'),('B2','李四','b''2','否','有效'),"
                                         "('C3','王五','c3','否','有效')")) ||
            !WriteRight(QStringLiteral("B2"), 1, 1, QStringLiteral("是"), riAdd) ||
            !WriteRight(QStringLiteral("C3"), 1, 1, QStringLiteral("是"), riBrowse))
            qFatal("set-up failed");
        HashPlainPasswords(t.db());
        AppUserId = QStringLiteral("A1");
        AppUserName = QStringLiteral("张三");
        AppIsAdmin = true;
        // An input method name is set so the tests can check that a logon keeps it.
        AppImeName = QStringLiteral("ime");
    }
};

void logOn(TPosLogonForm& form, const QString& user, const QString& password) {
    // Fills the boxes directly instead of typing, then F3 submits.
    form.userBox()->setEditText(user);
    form.passwordBox()->setText(password);
    QTest::keyClick(form.passwordBox(), Qt::Key_F3);
}
}  // namespace

class TestPosLogon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operatorWithTheSalesRight() {
        Desk d;
        RecordMessages rec;
        TPosLogonForm form(kGroup, kProgram);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.windowTitle(), QStringLiteral("操作员登陆窗口"));
        QCOMPARE(form.findChildren<QPushButton*>().size(), 1);  // no cancel button
        QCOMPARE(QApplication::focusWidget(), form.userBox());
        // The form has no cancel button, and F4 does not close it either.
        QTest::keyClick(form.userBox(), Qt::Key_F4);
        QVERIFY(form.isVisible());
        // The user is given by name with blanks around it, and the logon still resolves to B2.
        logOn(form, QStringLiteral(" 李四 "), QStringLiteral("b'2"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(AppUserId, QStringLiteral("B2"));
        QCOMPARE(AppUserName, QStringLiteral("李四"));
        QVERIFY(!AppIsAdmin);
        // The logon replaces the user id, name and admin flag but keeps the input method name.
        QCOMPARE(AppImeName, QStringLiteral("ime"));
        QVERIFY(rec->texts().isEmpty());
    }

    // Browse alone is not enough; the refusal is no failed attempt.
    void operatorWithoutTheSalesRight() {
        Desk d;
        RecordMessages rec;
        TPosLogonForm form(kGroup, kProgram);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString refusal = QStringLiteral("您没有操作《门店商品销售管理窗口》的权限，请您与系统管理员联系，给您授权");
        // Four refusals in a row leave the form open, while four wrong passwords close it, so a
        // refusal does not count as a failed attempt.
        for (int i = 0; i < 4; ++i) {
            logOn(form, QStringLiteral("C3"), QStringLiteral("c3"));
            QVERIFY(form.isVisible());
        }
        logOn(form, QStringLiteral("A1"), QStringLiteral("pw"));  // no rights row at all
        QVERIFY(form.isVisible());
        // A user with no rights row at all is refused with the same message as one with browse
        // only.
        QCOMPARE(rec->texts(), QStringList(5, refusal));
        QCOMPARE(AppUserId, QStringLiteral("A1"));
        QCOMPARE(AppUserName, QStringLiteral("张三"));
        QVERIFY(AppIsAdmin);
    }

    void fourthFailureCloses() {
        Desk d;
        RecordMessages rec;
        TPosLogonForm form(kGroup, kProgram);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        for (int i = 0; i < 3; ++i) {
            // Three SQL-shaped passwords fail as ordinary wrong passwords and the form stays open.
            logOn(form, QStringLiteral("B2"), QStringLiteral("'OR''='"));
            QVERIFY(form.isVisible());
        }
        logOn(form, QStringLiteral("B2"), QStringLiteral("wrong"));
        // The fourth failure closes the form with Rejected and a different message, and the
        // current user is left unchanged.
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        const QString wrong = QStringLiteral("错误的用户编号或错误的口令");
        QCOMPARE(rec->texts(), (QStringList{wrong, wrong, wrong, QStringLiteral("您可能是非法的用户,不能登陆系统")}));
        QCOMPARE(AppUserId, QStringLiteral("A1"));
        QVERIFY(AppIsAdmin);
    }

    // End hands the till to another operator: what F6, F4 and F10 allow follows the new
    // operator's money right, and the trail names whoever changed a price.
    void endTakesTheNewOperatorsRights_data() {
        QTest::addColumn<QString>("first");  // logged on before End
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<QString>("price");  // of the line after F6
        QTest::addColumn<QStringList>("audit");
        QTest::newRow("to a cashier without the money right")
            << "A1" << "B2" << "b'2"
            << QStringList{"您没有金额权限,不能修改商品价格", "您没有金额权限,不能打折销售商品", "您没有金额权限,不能赊账销售商品"}
            << "2" << QStringList{"更换收银员 A1 张三 B2 李四"};
        QTest::newRow("to a manager with it") << "B2" << "A1" << "pw" << QStringList{} << "9"
                                              << QStringList{"更换收银员 B2 李四 A1 张三", "修改价格 A1 2 9"};
    }
    void endTakesTheNewOperatorsRights() {
        QFETCH(QString, first);
        QFETCH(QString, next);
        QFETCH(QString, password);
        QFETCH(QStringList, warnings);
        QFETCH(QString, price);
        QFETCH(QStringList, audit);
        Desk d;
        // A1 gets add and currency rights on the sales program; B2 keeps only add from Desk.
        QVERIFY(WriteRight(QStringLiteral("A1"), 1, 1, QStringLiteral("是"), riAdd));
        QVERIFY(WriteRight(QStringLiteral("A1"), 1, 1, QStringLiteral("是"), riCurrency));
        QVERIFY(ExecSql(kDb, "INSERT INTO BOM_ENDPRODUCT_TABLE(ENDPRODUCT_RECORD_ID,ENDPRODUCT_ID,ENDPRODUCT_NAME,ENDPRODUCT_UNIT,"
                             "SELL_PRICE) VALUES('C1','6901','矿泉水','瓶',2)"));
        AppUserId = first;
        // The user name is set to match the user id, since both appear in the operator change
        // record.
        AppUserName = first == QLatin1String("A1") ? QStringLiteral("张三") : QStringLiteral("李四");
        AppToday = QDate::currentDate().toString(Qt::ISODate);
        RecordMessages rec;
        // The catalog's factory builds the sales window with no owner, and the unique_ptr owns it.
        std::unique_ptr<TSellPosForm> till(static_cast<TSellPosForm*>(WindowCatalog::instance().window("SellPosForm")(nullptr)));
        till->KVChild->show(90);
        QVERIFY(QTest::qWaitForWindowExposed(till.get()));
        // Keys go to whatever widget has focus, just as an operator's typing would.
        const auto key = [](int k) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(k)); };
        // The operator logs on by keys: user, Enter, password, F3. A price dialog gets 9.
        ScopedModalScript dialogs([&](QDialog& dialog) {
            if (auto* price = qobject_cast<TPosChangeForm*>(&dialog)) {
                // Ctrl+A selects the old price, so typing 9 replaces it instead of adding to it.
                QTest::keyClick(price->edit(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(price->edit(), "9");
                QTest::keyClick(price->edit(), Qt::Key_Return);
                return;
            }
            // Dialogs other than the price and logon dialogs are left for their default handling.
            if (!qobject_cast<TPosLogonForm*>(&dialog)) return;
            // Types the user into the focused user box, then Return moves focus on to the password
            // box.
            kvtest::TypeText(dialog.focusWidget(), next);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_Return);
            kvtest::TypeText(dialog.focusWidget(), password);
            QTest::keyClick(dialog.focusWidget(), Qt::Key_F3);
        });
        // End runs the logon dialog through the script, and the new user is current once it
        // returns.
        key(Qt::Key_End);
        QCOMPARE(AppUserId, next);
        kvtest::TypeText(till->entry(), QStringLiteral("6901"));
        key(Qt::Key_Return);
        // Only the warnings from F6, F4 and F10 are kept, not messages from the scan.
        rec->clear();
        for (int k : {Qt::Key_F6, Qt::Key_F4, Qt::Key_F10}) key(k);
        QCOMPARE(rec->texts(), warnings);
        QCOMPARE(QueryString(kDb, "SELECT SELL_PRICE FROM KV_POS_SELL_DETAIL_TABLE"), price);
        QStringList trail;
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        for (const TillAuditRow& r : ReadTillAudit(today, today)) {
            // A price record is written as kind, user, old and new value; any other record as
            // kind, old value, an empty field and new value, so "更换收银员", "A1 张三", "" and "B2 李四"
            // join to a text with two spaces that the replace turns into one.
            const bool price = r.kind == QString::fromUtf8(kAuditPrice);
            trail << QStringList{r.kind, price ? r.userId : r.oldValue, price ? r.oldValue : QString(), r.newValue}
                         .join(QLatin1Char(' '))
                         .replace(QStringLiteral("  "), QStringLiteral(" "));
        }
        QCOMPARE(trail, audit);
        // Empties the ticket's lines before the window is closed.
        till->Ticket.deleteAllLines();
        till->close();
    }
};

QTEST_MAIN(TestPosLogon)
#include "tst_poslogon.moc"
