// kvshop-admin's maintenance jobs as cron runs them: no display, exit codes, a backup
// restored after a change, a damaged archive refused with the data intact, verify and pack.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Holds the tool's exit code and its standard output and error, decoded as UTF-8.
struct Run {
    int code;
    QString out;
    QString err;
};

// Each Admin owns one temporary folder that serves as KVSHOP_HOME, and every run starts
// kvshop-admin against it.
class Admin {
public:
    Run run(const QStringList& args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KVSHOP_HOME"), dir_.filePath(QStringLiteral("home")));
        // All display variables are removed, so the tool runs without a display, as it does under
        // cron.
        env.remove(QStringLiteral("DISPLAY"));
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        p.setProcessEnvironment(env);
        // The tool is found relative to the test binary's folder.
        p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../src/tools/kvshop-admin"), args);
        p.waitForFinished(120000);
        return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
    }
    // Only standard output is returned: a line with the column name, followed by one line per row.
    QString sql(const QString& statement) { return run({QStringLiteral("sql"), statement}).out; }
    QString path(const QString& rel) const { return dir_.filePath(rel); }

private:
    QTemporaryDir dir_;
};

}  // namespace

class TestAdminBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupRestoreVerifyPack() {
        Admin a;
        QCOMPARE(a.run({QStringLiteral("create-database"), a.path(QStringLiteral("shop/data"))}).code, 0);
        a.sql(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', '苹果')"));
        // A template whose body is a file of the data directory: part of the shop.
        a.sql(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                             "VALUES ('1Form', '模板', '1', 'T0001')"));
        QDir().mkpath(a.path(QStringLiteral("bk")));
        // Random bytes barely compress, so a 100000-byte body is larger than the 40000-byte volume
        // size and the backup has to split into volumes.
        QByteArray body(100000, '\0');  // a template body that does not compress: volumes
        for (char& c : body) c = char(QRandomGenerator::global()->bounded(256));
        QFile t(a.path(QStringLiteral("shop/data/T0001")));
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write(body);
        t.close();

        // With no folder given and none stored, the backup fails with exit code 1.
        QCOMPARE(a.run({QStringLiteral("backup")}).code, 1);  // no folder stored, none given
        const Run b = a.run({QStringLiteral("backup"), a.path(QStringLiteral("bk")), QStringLiteral("--volume-size"), QStringLiteral("40000")});
        QVERIFY2(b.code == 0, qPrintable(b.err));
        QVERIFY(b.out.startsWith(QStringLiteral("数据库成功备份到：") + a.path(QStringLiteral("bk/divuzur"))));
        // The archive path is taken from the success message, after its prefix.
        const QString archive = b.out.trimmed().mid(QStringLiteral("数据库成功备份到：").size());
        QVERIFY(QFile::exists(archive));
        QVERIFY(QDir(a.path(QStringLiteral("bk"))).entryList(QDir::Files).size() > 2);  // volumes
        // A volume size that is not a number is a usage error, exit code 2.
        QCOMPARE(a.run({QStringLiteral("backup"), a.path(QStringLiteral("bk/x.bak")), QStringLiteral("--volume-size"), QStringLiteral("abc")}).code, 2);

        // Changing the name after the backup shows that the restore really brings back 苹果 and the
        // template body.
        a.sql(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '香蕉'"));
        const Run r = a.run({QStringLiteral("restore"), archive});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(a.sql(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE")), QStringLiteral("ENDPRODUCT_NAME\n苹果\n"));
        QVERIFY(t.open(QIODevice::ReadOnly));
        QCOMPARE(t.readAll(), body);
        t.close();

        // A damaged archive: refused, the data as they were.
        a.sql(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '梨'"));
        // Without its second volume, the archive is refused with exit code 1, and the name changed
        // to 梨 stays as it was.
        QVERIFY(QFile::remove(archive + QStringLiteral(".002")));
        const Run bad = a.run({QStringLiteral("restore"), archive});
        QCOMPARE(bad.code, 1);
        QVERIFY(bad.err.startsWith(QStringLiteral("备份的数据库文件恢复失败")));
        QCOMPARE(a.sql(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE")), QStringLiteral("ENDPRODUCT_NAME\n梨\n"));
        // A restore with no archive named is a usage error, exit code 2.
        QCOMPARE(a.run({QStringLiteral("restore")}).code, 2);

        QCOMPARE(a.run({QStringLiteral("verify")}).code, 0);
        QCOMPARE(a.run({QStringLiteral("pack")}).code, 0);
        // After a table is dropped, verify names it on standard output and exits with code 1.
        a.sql(QStringLiteral("DROP TABLE KV_CLIENT_GIFT_TABLE"));
        const Run v = a.run({QStringLiteral("verify")});
        QCOMPARE(v.code, 1);
        QCOMPARE(v.out, QStringLiteral("缺少数据表 KV_CLIENT_GIFT_TABLE\n"));
        QCOMPARE(a.run({QStringLiteral("verify"), QStringLiteral("--help")}).code, 0);
    }
};

QTEST_GUILESS_MAIN(TestAdminBackup)
#include "tst_adminbackup.moc"
