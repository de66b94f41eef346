// A user changes their own password: the order of the checks, where the focus goes,
// and that only the logged-on user's row changes, quotes included.
#include "TestDatabase.h"
#include "Typing.h"
#include "app/PasswordChangeFormUnit.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/PasswordHash.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);

// Reads the stored text of one user's password column, with the id quoted for SQL.
QString storedText(const QString& id) {
    return QueryString(kDb, QStringLiteral("SELECT USE_PASSWORD FROM SYS_USER_TABLE WHERE USE_ID = ") + Quoted(id));
}
// The row keeps a hash that this password matches.
bool passwordIs(const QString& id, const QString& password) {
    const QString s = storedText(id);
    // Both tests are needed: a row still holding the plain password fails IsPasswordHash even if
    // the text would match.
    return IsPasswordHash(s) && VerifyPassword(password, s);
}
void addUsers(const char* values) {
    // The passwords are written in plain text, with quotes doubled in the SQL literal, so 'p''1'
    // stores p'1; the next line then turns every plain password into a hash.
    QVERIFY(ExecSql(kDb, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) VALUES") +
                             QString::fromUtf8(values)));
    HashPlainPasswords(Database::main());
}
}  // namespace

class TestPasswordChange : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test function, so the form always changes A1's password.
    void init() { AppUserId = QStringLiteral("A1"); }

    void change_data() {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("stored");  // A1's password afterwards
        // The focus value indexes the three boxes in change(), and -1 means the form closed with
        // success.
        QTest::addColumn<int>("focus");       // 0 old, 1 new, 2 confirm, -1 closed
        // A blank old password is refused with the same message as an empty new one, and focus
        // goes to the new box.
        QTest::newRow("old empty") << " " << "x" << "x" << "必须输入新口令" << "p'1" << 1;
        QTest::newRow("old wrong") << "p1" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("another user's password") << "b'2" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("injection as old") << "'OR''='" << "x" << "x" << "错误的老口令" << "p'1" << 0;
        QTest::newRow("new empty") << "p'1" << "" << "x" << "必须输入新口令" << "p'1" << 1;
        QTest::newRow("confirmation empty") << "p'1" << "x" << " " << "必须输入新口令" << "p'1" << 2;
        QTest::newRow("different") << "p'1" << "x1" << "x2" << "新口令与确认的新口令不一致" << "p'1" << 1;
        // Blanks around all three values are trimmed, so " n'w" and "n'w " match and n'w is
        // stored.
        QTest::newRow("changed, blanks ignored") << " p'1 " << " n'w" << "n'w " << "口令改变成功" << "n'w" << -1;
        // Quotes in the new password are stored as typed, so a password made of SQL text verifies
        // afterwards like any other.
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
        addUsers("('A1','张三','p''1','是','有效'),('B2','李四','b''2','否','有效')");
        const QString before = storedText(QStringLiteral("A1"));
        RecordMessages rec;
        TPasswordChangeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(QApplication::focusWidget(), form.oldBox());
        QTest::keyClicks(form.oldBox(), old);
        // Return in the old box only moves focus to the new box and does not submit.
        QTest::keyClick(form.oldBox(), Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), form.newBox());
        QTest::keyClicks(form.newBox(), fresh);
        QTest::keyClicks(form.confirmBox(), confirm);
        // F3 in the confirmation box submits the form.
        QTest::keyClick(form.confirmBox(), Qt::Key_F3);
        QCOMPARE(rec->texts(), QStringList{message});
        QVERIFY(passwordIs(QStringLiteral("A1"), stored));
        // B2's row must still verify with its own password, whatever happened to A1's.
        QVERIFY(passwordIs(QStringLiteral("B2"), QStringLiteral("b'2")));
        // Comparing the stored text, not just verifying, shows that a refusal writes nothing,
        // since a fresh hash of the same password would give different text.
        if (focus >= 0) QCOMPARE(storedText(QStringLiteral("A1")), before);  // untouched by a refusal
        if (focus < 0) {
            QVERIFY(!form.isVisible());
            QCOMPARE(form.result(), int(QDialog::Accepted));
            // On success the new and confirmation boxes are cleared.
            QVERIFY(form.newBox()->text().isEmpty() && form.confirmBox()->text().isEmpty());
        } else {
            QVERIFY(form.isVisible());
            const QWidget* boxes[] = {form.oldBox(), form.newBox(), form.confirmBox()};
            QCOMPARE(QApplication::focusWidget(), boxes[focus]);
        }
    }

    void enterOnOkAndCloseKey() {
        TestDatabase t;
        addUsers("('A1','张三','pw','是','有效')");
        RecordMessages rec;
        TPasswordChangeForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClicks(form.oldBox(), "pw");
        // The box holds 64 characters, Chinese ones too (the row keeps only a hash).
        const QString longest = QStringLiteral("新口令'%").repeated(13).left(64);
        kvtest::TypeText(form.newBox(), longest + QStringLiteral("ab"));
        // Two more characters were typed than fit, and the box kept only the first 64.
        QCOMPARE(form.newBox()->text(), longest);
        kvtest::TypeText(form.confirmBox(), longest);
        form.okButton()->setFocus();
        // Return on the focused OK button submits, just as F3 does.
        QTest::keyClick(form.okButton(), Qt::Key_Return);
        QCOMPARE(rec->texts(), QStringList{QStringLiteral("口令改变成功")});
        QVERIFY(passwordIs(QStringLiteral("A1"), longest));
        // The plain password does not appear in the stored text, only its hash.
        QVERIFY(!storedText(QStringLiteral("A1")).contains(longest));

        TPasswordChangeForm again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QTest::keyClicks(again.newBox(), "x");
        // F4 closes the form with Rejected and clears what was typed.
        QTest::keyClick(again.newBox(), Qt::Key_F4);
        QVERIFY(!again.isVisible());
        QCOMPARE(again.result(), int(QDialog::Rejected));
        QVERIFY(again.newBox()->text().isEmpty());
        // The password form leaves AppHelpContext at 28.
        QCOMPARE(AppHelpContext, 28);
    }
};

QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
