// A user changes their own password: the order of the checks, where the focus goes,
// and that only the logged-on user's row changes, quotes included.
#include "TestDatabase.h"
#include "app/PasswordChangeFormUnit.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);

QString password(const QString& id) {
    return QueryString(kDb, QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = ") + Quoted(id));
}
}  // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init() { AppUserId = QStringLiteral("A1"); }

    void change_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // A1's password afterwards
        QTest::addColumn<int>("focus");       // 0 old, 1 new, 2 confirm, -1 closed
        QTest::newRow("old empty") << " " << "x" << "x" << "必须输入新口令" << "p'1" << 1;
        QTest::newRow("old wrong") << "p1" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("another user's password") << "b'2" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("injection as old") << "'OR''='" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("new empty") << "p'1" << "" << "x" << "必须输入新口令" << "p'1" << 1;
        QTest::newRow("confirmation empty") << "p'1" << "x" << " " << "必须输入新口令" << "p'1" << 2;
        QTest::newRow("different") << "p'1" << "x1" << "x2" << "新口令与确认的新口令不一致" << "p'1" << 1;
        QTest::newRow("changed, blanks ignored") << " p'1 " << " n'w" << "n'w " << "口令改变成功" << "n'w" << -1;
        QTest::newRow("injection as new") << "p'1" << "'OR''='" << "'OR''='" << "口令改变成功" << "'OR''='" << -1;
    }
    void change() {
        QFETCH(QString, old);
        QFETCH(QString, fresh);
        QFETCH(QString, confirm);
        QFETCH(QString, message);
        QFETCH(QString, stored);
        QFETCH(int, focus);
        TestDatabase t;
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                                            "VALUES('A1','张三','p''1','是','有效'),('B2','李四','b''2','否','有效')")));
        RecordMessages rec;
        TPasswordChangeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(QApplication::focusWidget(), form.oldBox());
        QTest::keyClicks(form.oldBox(), old);
        QTest::keyClick(form.oldBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.newBox());
        QTest::keyClicks(form.newBox(), fresh);
        QTest::keyClicks(form.confirmBox(), confirm);
        QTest::keyClick(form.confirmBox(), Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{message});
        QCOMPARE(password("A1"), stored);
        QCOMPARE(password("B2"), QStringLiteral("b'2"));
        if (focus < 0) {
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            QVERIFY(form.newBox()->text().isEmpty() && form.confirmBox()->text().isEmpty());
        } else {
            QVERIFY(form.isVisible());
            const QWidget* boxes[] = {form.oldBox(), form.newBox(), form.confirmBox()};
            QCOMPARE(QApplication::focusWidget(), boxes[focus]);
        }
    }

    void enterOnOkAndCloseKey() {
        TestDatabase t;
        QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) "
                                            "VALUES('A1','张三','pw','是','有效')")));
        RecordMessages rec;
        TPasswordChangeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.oldBox(), "pw");
        QTest::keyClicks(form.newBox(), "0123456789ab");  // the box holds ten
        QCOMPARE(form.newBox()->text(), QStringLiteral("0123456789"));
        QTest::keyClicks(form.confirmBox(), "0123456789");
        form.okButton()->setFocus();
        QTest::keyClick(form.okButton(), Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("口令改变成功")});
        QCOMPARE(password("A1"), QStringLiteral("0123456789"));

        TPasswordChangeForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTest::keyClicks(again.newBox(), "x");
        QTest::keyClick(again.newBox(), Qt::Key_F4);
        QVERIFY(!again.isVisible());
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QVERIFY(again.newBox()->text().isEmpty());
        QCOMPARE(AppHelpContext, 28);
    }
};

QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
