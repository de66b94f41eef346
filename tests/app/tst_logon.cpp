// Who logs on, by which text, and the four-attempt rule of the logon window.
#include "TestDatabase.h"
#include "Typing.h"
#include "app/LogonFormUnit.h"
#include "app/LogonLogic.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/SchemaUpgrade.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

#include <QPushButton>
#include <QtTest>

using namespace kv;
using kvtest::RecordMessages;
using kvtest::TestDatabase;

namespace {
// 64 characters: Chinese, quotes and percent signs.
const QString kLong = QStringLiteral("口令") + QStringLiteral("a'%").repeated(20) + QStringLiteral("xy");

// Inserts five users. A1 is the only administrator. B2 is named "A1" to test a name equal to
// another user's id. C3 is stopped. D4 has a quote, a percent sign and a backslash in its name and
// password. E5 has the 64-character password.
void addUsers() {
    const QString db = QString::fromUtf8(kDatabaseName);
    QString longQuoted = kLong;
    // Doubles each quote so that kLong can sit inside an SQL string literal.
    longQuoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    for (const QString& row : {QStringLiteral("('A1','张三','pw1','是','有效')"), QStringLiteral("('B2','A1','pw2','否','有效')"),
                               QStringLiteral("('C3','李四','old','否','停用')"),
                               QStringLiteral("('D4','O''Brien','x''y%\\','否','有效')"),
                               QStringLiteral("('E5','王五','") + longQuoted + QStringLiteral("','否','有效')")})
        QVERIFY(ExecSql(db, QStringLiteral("INSERT INTO SYS_USER_TABLE(USE_ID,USE_NAME,USE_PASSWORD,SYS_USER,STOP_RIGHT) VALUES") +
                                row));
    // Stored as the upgrade of an old database leaves them: hashed. Hashing is slow on
    // purpose, so later tests take the hashes of the first.
    static QHash<QString, QString> hashes;
    // On the first call HashPlainPasswords must report all 5 rows hashed. The hashes are then read
    // back into the static map, keyed by user id.
    if (hashes.isEmpty()) {
        QCOMPARE(HashPlainPasswords(Database::main()), 5);
        auto q = OpenSqlQuery(db, QStringLiteral("SELECT USE_ID,USE_PASSWORD FROM SYS_USER_TABLE"));
        for (q->first(); !q->eof(); q->next()) hashes.insert(q->field(0)->asString(), q->field(1)->asString());
        return;
    }
    // On later calls the saved hashes are written back with Quoted. Every test thus sees the same
    // hashed rows without hashing again, because the static map lasts for the whole process.
    for (auto it = hashes.cbegin(); it != hashes.cend(); ++it)
        QVERIFY(ExecSql(db, QStringLiteral("UPDATE SYS_USER_TABLE SET USE_PASSWORD = %1 WHERE USE_ID = %2")
                                .arg(Quoted(it.value()), Quoted(it.key()))));
}
}  // namespace

class TestLogon : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void findsUser_data() {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("id");  // "" : nobody
        QTest::newRow("by id") << "A1" << "pw1" << "A1";
        QTest::newRow("by name") << "张三" << "pw1" << "A1";
        QTest::newRow("blanks trimmed") << "  张三 " << " pw1  " << "A1";
        // "A1" with pw2 finds B2, whose name is "A1". The user text is matched against both ids
        // and names, and the password decides which user it is.
        QTest::newRow("name equal to another id") << "A1" << "pw2" << "B2";
        QTest::newRow("wrong password") << "A1" << "pw2x" << "";
        QTest::newRow("stopped user") << "李四" << "old" << "";
        QTest::newRow("quote, percent, backslash") << "O'Brien" << "x'y%\\" << "D4";
        // All three injection rows must find nobody: quotes in the user or the password text never
        // change the query.
        QTest::newRow("injection in password") << "A1" << "' OR '1'='1" << "";
        QTest::newRow("injection 'OR''='") << "A1" << "'OR''='" << "";
        QTest::newRow("injection in user") << "' OR '1'='1' --" << "x" << "";
        // "a1" finds nobody, so ids are compared case by case.
        QTest::newRow("case matters") << "a1" << "pw1" << "";
        QTest::newRow("64 characters, Chinese, quotes, percent") << "王五" << kLong << "E5";
        // Dropping the last of the 64 characters fails, so the whole password is compared, with no
        // cut.
        QTest::newRow("63 of them") << "王五" << kLong.left(63) << "";
        QTest::newRow("empty password") << "A1" << "" << "";
    }
    void findsUser() {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, id);
        TestDatabase t;
        addUsers();
        const auto found = FindLogonUser(user, password);
        QCOMPARE(found ? found->id : QString(), id);
    }

    // An empty table has no administrator, and after addUsers there is exactly one, A1. The name
    // list leaves out the stopped 李四 and keeps "A1" as B2's name; it is sorted because its order
    // is not fixed.
    void listsOnlyActiveUsersAndCountsAdministrators() {
        TestDatabase t;
        QCOMPARE(CountAdministrators(), 0);
        addUsers();
        QCOMPARE(CountAdministrators(), 1);
        QStringList names = ActiveUserNames();
        names.sort();
        QCOMPARE(names, (QStringList{"A1", "O'Brien", "张三", "王五"}));
    }

    // Enter in the user box moves the focus to the password, and F3 logs on. A1's id, name and
    // administrator flag become the application values, with no message shown.
    void windowLogsOnAndSetsTheUser() {
        TestDatabase t;
        addUsers();
        RecordMessages rec;
        TLogonForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        kvtest::TypeText(form.userBox()->lineEdit(), QStringLiteral("张三"));
        QTest::keyClick(form.userBox()->lineEdit(), Qt::Key_Return);  // Enter moves on
        QVERIFY(form.passwordBox()->hasFocus());
        QTest::keyClicks(form.passwordBox(), QStringLiteral("pw1"));
        QTest::keyClick(form.passwordBox(), Qt::Key_F3);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(AppUserId, QStringLiteral("A1"));
        QCOMPARE(AppUserName, QStringLiteral("张三"));
        QVERIFY(AppIsAdmin);
        QVERIFY(rec->messages.isEmpty());
    }

    // Each of the first three wrong passwords shows the same warning and leaves the window open.
    // The fourth shows another message and closes the window as rejected.
    void fourthFailureEndsTheLogon() {
        TestDatabase t;
        addUsers();
        RecordMessages rec;
        TLogonForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.userBox()->setEditText(QStringLiteral("A1"));
        form.passwordBox()->setText(QStringLiteral("wrong"));
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(form.passwordBox(), Qt::Key_F3);
            QVERIFY(form.isVisible());
        }
        QTest::keyClick(form.passwordBox(), Qt::Key_F3);
        QVERIFY(!form.isVisible());
        QCOMPARE(form.result(), int(QDialog::Rejected));
        const QString wrong = QStringLiteral("错误的用户编号或错误的口令");
        QCOMPARE(rec->texts(), (QStringList{wrong, wrong, wrong, QStringLiteral("您可能是非法的用户,不能登陆系统")}));
        QCOMPARE(rec->messages.first().caption, QStringLiteral("提示信息"));
    }

    // F4 in the user box closes the window as rejected, with no users in the table.
    void cancelKeyCloses() {
        TestDatabase t;
        TLogonForm form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(form.userBox(), Qt::Key_F4);
        QCOMPARE(form.result(), int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestLogon)
#include "tst_logon.moc"
