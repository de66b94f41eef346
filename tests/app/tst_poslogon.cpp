// The operator change at the front desk: the logon window's rules, plus the sales right.
#include "TestDatabase.h"
#include "app/PosLogonFormUnit.h"
#include "controls/KVEdit.h"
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
const QString kProgram = QStringLiteral("商品销售管理");  // group 1, program 1

struct Desk {
    TestDatabase t;
    Desk() {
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
        AppImeName = QStringLiteral("ime");
    }
};

void logOn(TPosLogonForm& form, const QString& user, const QString& password) {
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
        QTest::keyClick(form.userBox(), Qt::Key_F4);
        QVERIFY(form.isVisible());
        logOn(form, QStringLiteral(" 李四 "), QStringLiteral("b'2"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QVERIFY(!form.isVisible());
        QCOMPARE(AppUserId, QStringLiteral("B2"));
        QCOMPARE(AppUserName, QStringLiteral("李四"));
        QVERIFY(!AppIsAdmin);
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
        for (int i = 0; i < 4; ++i) {
            logOn(form, QStringLiteral("C3"), QStringLiteral("c3"));
            QVERIFY(form.isVisible());
        }
        logOn(form, QStringLiteral("A1"), QStringLiteral("pw"));  // no rights row at all
        QVERIFY(form.isVisible());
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
            logOn(form, QStringLiteral("B2"), QStringLiteral("'OR''='"));
            QVERIFY(form.isVisible());
        }
        logOn(form, QStringLiteral("B2"), QStringLiteral("wrong"));
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        const QString wrong = QStringLiteral("错误的用户编号或错误的口令");
        QCOMPARE(rec->texts(), (QStringList{wrong, wrong, wrong, QStringLiteral("您可能是非法的用户,不能登陆系统")}));
        QCOMPARE(AppUserId, QStringLiteral("A1"));
        QVERIFY(AppIsAdmin);
    }
};

QTEST_MAIN(TestPosLogon)
#include "tst_poslogon.moc"
