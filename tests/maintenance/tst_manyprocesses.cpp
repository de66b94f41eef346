// kvshop-admin among the shop's other processes: a restore or a settlement while a till
// is open, backups of a damaged database, swaps and backups stopped at every step (a
// fault point kills the process there, as kill -9 would), working folders of dead runs,
// archives that must never be overwritten or swallowed, commands that only read, and
// files that must be private. Every other process is a real one.
#include "OtherProcess.h"

#include "data/DirectorySwap.h"
#include "maintenance/ArchiveManifest.h"
#include "maintenance/KVBackupFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <sys/stat.h>
#include <unistd.h>

using kvtest::AdminRun;

namespace {

// Returns the permission bits, including the setuid, setgid and sticky bits. It returns 0 when
// stat fails, so a missing file never compares equal to 0600.
unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// An environment that holds only KVSHOP_FAULT, passed as extra to a run. The named point is where
// that admin process dies.
QProcessEnvironment fault(const char* point) {
    QProcessEnvironment env;
    env.insert(QStringLiteral("KVSHOP_FAULT"), QString::fromLatin1(point));
    return env;
}

// A shop made by kvshop-admin in a folder of its own.
class Shop {
public:
    // qFatal ends the whole test program if the shop cannot be created, because no test here can
    // go on without one.
    Shop() {
        const AdminRun r = run({QStringLiteral("create-database"), dataDir()});
        if (r.code != 0) qFatal("create-database: %s", qPrintable(r.err));
        sql(QStringLiteral("INSERT INTO SYS_USER_TABLE (USE_ID, USE_NAME, SYS_USER) VALUES ('001', '王经理', '是')"));
    }
    // Every command runs with this shop's own home folder, so runs of different Shop objects do
    // not share state.
    AdminRun run(const QStringList& args, const QProcessEnvironment& extra = {}) const {
        return kvtest::RunAdmin(home(), args, extra);
    }
    // Returns only stdout. The comparisons show its form: a header line, then one tab-separated
    // line per row, each ending in "\n".
    QString sql(const QString& statement) const { return run({QStringLiteral("sql"), statement}).out; }
    // All paths are relative to the shop's own temporary folder, which is removed when the Shop is
    // destroyed.
    QString path(const QString& rel) const { return dir_.filePath(rel); }
    QString home() const { return path(QStringLiteral("home")); }
    QString dataDir() const { return path(QStringLiteral("shop/data")); }
    QString parent() const { return path(QStringLiteral("shop")); }
    // Rows are ordered by id, so the output of several rows is stable.
    QString goodsNames() const { return sql(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE ORDER BY ENDPRODUCT_ID")); }
    // There is no WHERE clause, so every goods row gets the new name.
    void setName(const QString& name) const {
        sql(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '%1'").arg(name));
    }
    // Hidden working folders and journals beside the data directory and in the backups.
    QStringList debris() const {
        // Looks beside the data directory and in the backup folder, and includes hidden files and
        // directories, since working entries start with a dot.
        QStringList left;
        for (const QString& d : {parent(), path(QStringLiteral("bk"))})
            left += QDir(d).entryList({QStringLiteral(".kvshop-*")}, QDir::AllEntries | QDir::Hidden);
        // This name is expected to stay, so it does not count as debris.
        left.removeAll(QStringLiteral(".kvshop-install"));  // the installation folder's marker
        return left;
    }
    // The backup folder is created first, so the command always has a target.
    QString backup(const QStringList& extra = {}) const {
        QDir().mkpath(path(QStringLiteral("bk")));
        const AdminRun r = run(QStringList{QStringLiteral("backup"), path(QStringLiteral("bk"))} + extra);
        // A failed run gives an empty string, which the callers check with isEmpty().
        if (r.code != 0) return {};
        // Removes the success prefix from the trimmed stdout and keeps the archive path.
        return r.out.trimmed().mid(QStringLiteral("数据库成功备份到：").size());
    }
    // QDir::Files without QDir::Hidden leaves out hidden working files, and the list is sorted by
    // name.
    QStringList archives() const {
        return QDir(path(QStringLiteral("bk"))).entryList(QDir::Files, QDir::Name);
    }

private:
    // The folder and everything in it are removed when the Shop is destroyed.
    QTemporaryDir dir_;
};

// One goods item, G1, with a stock of 10. The settlement test expects 9 after one line is sold.
const QString kOneGoods = QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME, ENDPRODUCT_NUMBER) "
                                         "VALUES ('G1', '苹果', 10)");

// A ticket of till `till` with `lines` lines, straight into the working tables.
void addTicket(const Shop& s, const QString& id, const QString& status, const QString& till, int lines) {
    // Each line costs 5, so the master totals are lines × 5 (2 lines give 10) and agree with the
    // sum of the detail lines.
    s.sql(QStringLiteral("INSERT INTO KV_POS_SELL_MASTER_TABLE (SELL_ID, SELL_RECORD_ID, SELL_TYPE, SELL_DATE, STATUS, TILL_ID, "
                         "SELL_TOTAL_MONEY, SELL_KICKBACK_MONEY, SELL_TOTAL_REAL_MONEY) VALUES ('%1', '%1', '商品销售', "
                         "'2026-12-13', '%2', '%3', %4, 0, %4)")
              .arg(id, status, till)
              .arg(lines * 5));
    // Detail ids are the line number put in front of the ticket id, so ticket 1000 gets "11000"
    // and "21000".
    for (int l = 1; l <= lines; ++l)
        s.sql(QStringLiteral("INSERT INTO KV_POS_SELL_DETAIL_TABLE (DETAIL_RECORD_ID, SELL_RECORD_ID, ENDPRODUCT_ID, "
                             "ENDPRODUCT_NAME, SELL_NUMBER, SELL_PRICE, SELL_MONEY, SELL_KICKBACK_MONEY, SELL_REAL_MONEY, "
                             "SELL_COST_PRICE) VALUES ('%1', '%2', 'G1', '苹果', 1, 5, 5, 0, 5, 3)")
                  .arg(QString::number(l) + id, id));
}

}  // namespace

// Every command runs as its own process through RunAdmin or QProcess. The test checks only exit
// codes, stdout, stderr and the files left on disk.
class TestManyProcesses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The archive holds 苹果. The name is then changed to "later", so it is plain whether a restore
    // happened.
    void restoreWaitsForTheTillToClose() {
        Shop s;
        s.sql(kOneGoods);
        const QString archive = s.backup();
        QVERIFY(!archive.isEmpty());
        s.setName(QStringLiteral("later"));
        kvtest::ShopHolderProcess till(s.dataDir(), {QStringLiteral("收银程序"), QStringLiteral("1"), true, false});
        QVERIFY2(till.holding(), qPrintable(till.error()));
        // The refusal exits with 1 and names the holding process, and the goods keep the name
        // "later".
        const AdminRun refused = s.run({QStringLiteral("restore"), archive});
        QCOMPARE(refused.code, 1);
        QVERIFY2(refused.err.contains(QStringLiteral("收银程序 (PID %1, 收银机 1, ").arg(till.pid())), qPrintable(refused.err));
        QVERIFY(refused.err.contains(QStringLiteral("正在使用数据库,请先关闭")));
        QCOMPARE(s.goodsNames(), QStringLiteral("ENDPRODUCT_NAME\nlater\n"));
        // Once the holder has left, the same restore succeeds and 苹果 comes back.
        till.leave();
        QCOMPARE(s.run({QStringLiteral("restore"), archive}).code, 0);
        QCOMPARE(s.goodsNames(), QStringLiteral("ENDPRODUCT_NAME\n苹果\n"));
    }

    // A settlement from cron while a till rings up a ticket: the paid tickets are settled,
    // the open till's unpaid ticket stays whole, the closed till's held one goes.
    void settlementLeavesAnOpenTillsTickets() {
        // Ticket 1000 is unpaid on open till 1 (2 lines), ticket 2000 is paid on till 1 (1 line),
        // and ticket 3000 is unpaid on till 2, which no process holds.
        Shop s;
        s.sql(kOneGoods);
        addTicket(s, QStringLiteral("1000"), QStringLiteral("未结帐"), QStringLiteral("1"), 2);  // being rung up
        addTicket(s, QStringLiteral("2000"), QStringLiteral("已结帐"), QStringLiteral("1"), 1);
        addTicket(s, QStringLiteral("3000"), QStringLiteral("未结帐"), QStringLiteral("2"), 1);  // held at a closed till
        kvtest::ShopHolderProcess till(s.dataDir(), {QStringLiteral("收银程序"), QStringLiteral("1"), true, false});
        QVERIFY2(till.holding(), qPrintable(till.error()));
        // The date matches the date addTicket writes, so all three tickets fall on the settled
        // day.
        const AdminRun r = s.run({QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("收银机 1 正在收银,它的 1 张未结帐单据没有删除,留到下次日结")), qPrintable(r.err));
        // Only the open till's ticket stays in the working tables, with both of its lines.
        QCOMPARE(s.sql(QStringLiteral("SELECT SELL_RECORD_ID FROM KV_POS_SELL_MASTER_TABLE")), QStringLiteral("SELL_RECORD_ID\n1000\n"));
        QCOMPARE(s.sql(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = '1000'")),
                 QStringLiteral("COUNT(*)\n2\n"));
        // Only the paid ticket 2000 is moved, and ticket 3000 is dropped.
        QCOMPARE(s.sql(QStringLiteral("SELECT SELL_RECORD_ID, TILL_ID FROM KV_POS_MASTER_TABLE")),
                 QStringLiteral("SELL_RECORD_ID\tTILL_ID\n2000\t1\n"));
        // The stock goes from 10 to 9, from the single line of ticket 2000 only.
        QCOMPARE(s.sql(QStringLiteral("SELECT ENDPRODUCT_NUMBER FROM BOM_ENDPRODUCT_TABLE")), QStringLiteral("ENDPRODUCT_NUMBER\n9\n"));
        QCOMPARE(s.run({QStringLiteral("verify")}).code, 0);

        // Once the till has closed, its unpaid ticket is discarded like any held one.
        till.leave();
        // With till 1 closed, ticket 1000 counts as held and is discarded. Nothing is left to
        // settle and no detail lines remain.
        const AdminRun again = s.run({QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-12-13")});
        QCOMPARE(again.code, 0);
        QCOMPARE(again.out.trimmed(), QStringLiteral("没有找到未日结的商品销售单"));
        QCOMPARE(s.sql(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_DETAIL_TABLE")), QStringLiteral("COUNT(*)\n0\n"));
    }

    // Deleting the master row leaves its 2 detail lines orphaned. verify exits with 1 and reports
    // exactly that count and table.
    void verifyFindsLinesWithoutTheirTicket() {
        Shop s;
        addTicket(s, QStringLiteral("1000"), QStringLiteral("已结帐"), QStringLiteral("1"), 2);
        s.sql(QStringLiteral("DELETE FROM KV_POS_SELL_MASTER_TABLE"));
        const AdminRun v = s.run({QStringLiteral("verify")});
        QCOMPARE(v.code, 1);
        QCOMPARE(v.out, QStringLiteral("未日结的销售单据商品: 2 行没有对应的单据 (KV_POS_SELL_DETAIL_TABLE)\n"));
    }

    // A damaged database: the backup says so, writes nothing and prunes nothing.
    void backupOfADamagedDatabaseFails() {
        Shop s;
        // 300 rows with 40-character names make the file larger than 8 pages of 4096 bytes, which
        // the check below asserts.
        for (int i = 0; i < 300; ++i)
            s.sql(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G%1', '%2')")
                      .arg(i)
                      .arg(QString(40, QLatin1Char('x'))));
        // The --keep 1 backup made while the shop is sound is the archive that must survive.
        const QString good = s.backup({QStringLiteral("--keep"), QStringLiteral("1")});
        QVERIFY(!good.isEmpty());
        {
            QFile db(s.dataDir() + QStringLiteral("/kvshop.sqlite"));
            QVERIFY(db.open(QIODevice::ReadWrite));
            QVERIFY(db.size() > 8 * 4096);
            // Bytes from 16384 to 28671 (pages 4 to 6) are overwritten, which is enough for verify
            // to exit with 1.
            db.seek(4 * 4096);
            db.write(QByteArray(3 * 4096, '\x5a'));
        }
        QCOMPARE(s.run({QStringLiteral("verify")}).code, 1);
        // A nightly run with --keep 1 would leave only one archive, so the checks below show that
        // the failed run pruned nothing.
        const AdminRun r = s.run({QStringLiteral("backup"), s.path(QStringLiteral("bk")), QStringLiteral("--keep"),
                                  QStringLiteral("1"), QStringLiteral("--nightly")});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("数据备份失败\n数据库文件已损坏")), qPrintable(r.err));
        // The good archive is still the only one there, no working entries are left, and the
        // failure report in the home folder is 0600.
        QCOMPARE(s.archives(), QStringList{QFileInfo(good).fileName()});
        QVERIFY(s.debris().isEmpty());
        QCOMPARE(modeOf(s.home() + QStringLiteral("/backup-failed.txt")), 0600u);
    }

    // A swap stopped at each of its steps: the next command finds the shop either as it
    // was or as restored, sound, with nothing left over.
    void restoreStoppedAtEveryStep_data() {
        // Each row names a fault point and what the next verify must find: the shop as it was
        // ("before") or as in the archive ("restored").
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("expected");
        QTest::newRow("archive read") << "restore-archive-read" << "before";
        QTest::newRow("journal written") << "swap-journal-written" << "before";
        QTest::newRow("between the renames") << "swap-between-renames" << "restored";
        QTest::newRow("renamed") << "swap-renamed" << "restored";
    }
    void restoreStoppedAtEveryStep() {
        QFETCH(QString, point);
        QFETCH(QString, expected);
        Shop s;
        s.sql(kOneGoods);
        const QString archive = s.backup();
        s.setName(QStringLiteral("before"));
        // The fault point kills the process, so the run is reported as crashed rather than as an
        // exit code.
        const AdminRun r = s.run({QStringLiteral("restore"), archive}, fault(point.toLatin1().constData()));
        QVERIFY(r.crashed);
        // Stopped between the two renames, the data directory is missing from disk, so the next
        // command has to recover it.
        if (point == QLatin1String("swap-between-renames")) QVERIFY(!QFileInfo::exists(s.dataDir()));
        // A sound verify means the shop was recovered, and the goods name tells which state it was
        // recovered to.
        const AdminRun v = s.run({QStringLiteral("verify")});
        QVERIFY2(v.code == 0, qPrintable(v.err + v.out));
        QCOMPARE(s.goodsNames(), QStringLiteral("ENDPRODUCT_NAME\n%1\n").arg(expected == QLatin1String("before") ? expected : QStringLiteral("苹果")));
        // Working folders left by the dead run are cleared only by the next job that makes working
        // folders, so a backup runs before the debris check.
        s.backup();  // the next run of a job that makes working folders clears dead ones
        QCOMPARE(s.debris(), QStringList());
    }

    // Archives are complete under their names or not there at all, and never overwritten.
    void archivesAreNeverOverwritten() {
        Shop s;
        s.sql(kOneGoods);
        QDir().mkpath(s.path(QStringLiteral("bk")));
        // Killed after the archive is written, the run leaves nothing under an archive-like name
        // and exactly one hidden working entry.
        const AdminRun killed = s.run({QStringLiteral("backup"), s.path(QStringLiteral("bk"))}, fault("backup-archive-written"));
        QVERIFY(killed.crashed);
        QVERIFY(s.archives().isEmpty());  // nothing that looks like an archive
        QCOMPARE(s.debris().size(), 1);

        const QString first = s.backup();
        // Two backups made in the same minute get different names. The second one ends in
        // "-2备份文件".
        const QString second = s.backup();  // the same minute
        QVERIFY(!first.isEmpty() && !second.isEmpty());
        QVERIFY(first != second);
        QVERIFY2(second.endsWith(QStringLiteral("-2备份文件")), qPrintable(second));
        QCOMPARE(s.archives().size(), 2);
        QVERIFY(s.debris().isEmpty());
        // The archive is readable and writable by its owner only.
        QCOMPARE(modeOf(first), 0600u);
        // An explicit name that exists is refused, the archive untouched.
        const QByteArray before = [&] {
            QFile f(first);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        // The existing archive is given as an explicit target and is refused with exit code 1. Its
        // bytes are compared below.
        const AdminRun over = s.run({QStringLiteral("backup"), first});
        QCOMPARE(over.code, 1);
        QVERIFY2(over.err.contains(QStringLiteral("备份文件已经存在,不能覆盖")), qPrintable(over.err));
        QFile f(first);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
        // Both archives must still restore.
        for (const QString& a : {first, second}) QCOMPARE(s.run({QStringLiteral("restore"), a}).code, 0);
    }

    // Backups aimed into the data directory land beside it; the archive holds only the
    // shop's files.
    void archivesStayOutOfTheDataDirectory() {
        Shop s;
        // The print template refers to a file named 200700000001, so that file counts as the
        // shop's, while notes.txt does not.
        s.sql(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                             "VALUES ('1Form', '模板', '1', '200700000001')"));
        for (const char* name : {"200700000001", "notes.txt"}) {
            QFile f(s.dataDir() + QLatin1Char('/') + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
        QVector<qint64> sizes;
        // The data directory itself and a name inside it are both redirected to the folder that
        // holds the data directory.
        for (const QString& target : {s.dataDir(), s.dataDir() + QStringLiteral("/sub.bak")}) {
            const AdminRun r = s.run({QStringLiteral("backup"), target});
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QString archive = r.out.trimmed().mid(QStringLiteral("数据库成功备份到：").size());
            QCOMPARE(QFileInfo(archive).absolutePath(), s.parent());
            sizes << QFileInfo(archive).size();
            // Unpacking each archive into a temporary folder lists what it holds: the template
            // file, the manifest and the database, without notes.txt.
            kv::TKVBackupFile peek;
            QTemporaryDir out;
            QVERIFY(peek.Restore(archive, out.path()));
            QStringList names;
            for (const QString& f : peek.RestoredFiles()) names << QFileInfo(f).fileName();
            names.sort();
            QCOMPARE(names, (QStringList{QStringLiteral("200700000001"), QString::fromLatin1(kv::kManifestName),
                                         QStringLiteral("kvshop.sqlite")}));
        }
        // The two sizes differ by less than half, so the second archive does not contain the first
        // one beside the data.
        QVERIFY(qAbs(sizes[1] - sizes[0]) < sizes[0] / 2);  // the second did not swallow the first
    }

    void createDatabaseKeepsTheShop() {
        Shop s;
        // Creating a database somewhere else is refused with a message that names the current data
        // directory, and the other folder is never made.
        const AdminRun r = s.run({QStringLiteral("create-database"), s.path(QStringLiteral("other"))});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(s.dataDir()), qPrintable(r.err));
        QVERIFY(!QFileInfo::exists(s.path(QStringLiteral("other"))));
        QCOMPARE(s.run({QStringLiteral("verify")}).code, 0);
        s.sql(kOneGoods);
        QCOMPARE(s.goodsNames(), QStringLiteral("ENDPRODUCT_NAME\n苹果\n"));
        // With --force the new database replaces the shop, and the goods list is left with only
        // its header.
        QCOMPARE(s.run({QStringLiteral("create-database"), s.path(QStringLiteral("other")), QStringLiteral("--force")}).code, 0);
        QCOMPARE(s.goodsNames(), QStringLiteral("ENDPRODUCT_NAME\n"));
    }

    // verify and tables only read: an old schema is reported, not upgraded; a data
    // directory nobody may write is checked and backed up.
    void readingCommandsWriteNothing() {
        Shop s;
        // Sets an old schema version, so the reading commands have something to report.
        s.sql(QStringLiteral("PRAGMA user_version = 10"));
        // The second verify still sees version 10, which shows that tables did not upgrade the
        // database.
        for (const char* command : {"verify", "tables", "verify"}) {  // the second verify sees it still old
            const AdminRun r = s.run({QString::fromLatin1(command)});
            QCOMPARE(r.code, 0);
            QVERIFY2(r.err.contains(QStringLiteral("数据库的结构是版本10,需要升级")), qPrintable(r.err));
        }
        // No upgrade copies were written by the reading commands. upgrade is the one command that
        // acts on the old schema.
        QVERIFY(!QFileInfo::exists(s.dataDir() + QStringLiteral("/upgrade-copies")));
        const AdminRun up = s.run({QStringLiteral("upgrade")});
        QVERIFY2(up.code == 0 && up.out.contains(QStringLiteral("从版本10升级")), qPrintable(up.out + up.err));

        // A read-only copy of the data (a stick, another user's folder).
        QDir().mkpath(s.path(QStringLiteral("bk")));
        QStringList wrap;
        // Permission bits do not keep root from writing, so the run is done as uid and gid 65534
        // through setpriv. The folders are set to 0755 and the files to 0644 so that user can
        // still read them, and bk is 0777 so it can write there.
        if (::getuid() == 0) {
            if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
                QSKIP("running as root without setpriv: a read-only data directory cannot be shown");
            // As nobody, who may read but not write.
            for (const QString& p : {s.path(QString()), s.home(), s.parent(), s.dataDir()}) ::chmod(QFile::encodeName(p).constData(), 0755);
            ::chmod(QFile::encodeName(s.path(QStringLiteral("bk"))).constData(), 0777);
            for (const QFileInfo& fi : QDir(s.dataDir()).entryInfoList(QDir::Files) + QDir(s.home()).entryInfoList(QDir::Files))
                ::chmod(QFile::encodeName(fi.absoluteFilePath()).constData(), 0644);
            // setpriv's own arguments come before the admin program, and the command's arguments
            // are appended after it.
            wrap = {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"), kvtest::AdminProgram()};
        } else {
            ::chmod(QFile::encodeName(s.dataDir()).constData(), 0555);
        }
        // Runs the admin program directly, or through setpriv when wrap is set. It waits at most
        // 60 s and returns the exit code and stderr.
        auto runReadOnly = [&](const QStringList& args) {
            QProcess p;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("KVSHOP_HOME"), s.home());
            p.setProcessEnvironment(env);
            if (wrap.isEmpty()) p.start(kvtest::AdminProgram(), args);
            else p.start(QStringLiteral("setpriv"), wrap + args);
            p.waitForFinished(60000);
            return std::make_pair(p.exitCode(), QString::fromUtf8(p.readAllStandardError()));
        };
        const auto v = runReadOnly({QStringLiteral("verify")});
        QVERIFY2(v.first == 0, qPrintable(v.second));
        // The backup of a data directory that cannot be written still succeeds, with its archive
        // going into bk.
        const auto b = runReadOnly({QStringLiteral("backup"), s.path(QStringLiteral("bk"))});
        QVERIFY2(b.first == 0, qPrintable(b.second));
        ::chmod(QFile::encodeName(s.dataDir()).constData(), 0700);
    }

    void restoreErrorsNameTheArchive() {
        Shop s;
        s.sql(kOneGoods);
        const QString archive = s.backup();
        QFile f(archive);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Cutting the archive to half its size makes it unreadable.
        f.resize(f.size() / 2);
        f.close();
        const AdminRun r = s.run({QStringLiteral("restore"), archive});
        QCOMPARE(r.code, 1);
        // The error names the archive the user gave and no hidden working folder.
        QVERIFY2(!r.err.contains(QStringLiteral(".kvshop-")), qPrintable(r.err));
        QVERIFY2(r.err.contains(QStringLiteral("备份文件: ") + archive), qPrintable(r.err));
    }

    // kill -9 at a random moment of each job: the shop is as before or as after, sound,
    // and the next run leaves nothing behind.
    void killedAtRandomMoments() {
        Shop s;
        s.sql(kOneGoods);
        // 60 paid tickets of 5 lines each make 300 detail lines. Settling them all or none is the
        // check below.
        for (int t = 0; t < 60; ++t)
            addTicket(s, QStringLiteral("%1").arg(1000 + t), QStringLiteral("已结帐"), QStringLiteral("1"), 5);
        QCOMPARE(s.sql(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE")), QStringLiteral("COUNT(*)\n60\n"));
        const QString archive = s.backup();
        QVERIFY(!archive.isEmpty());
        // The archive made just before is what the restore job uses. Restoring it leaves the same
        // 60 tickets, which keeps the all-or-nothing check valid.
        const QStringList jobs[] = {{QStringLiteral("backup"), s.path(QStringLiteral("bk"))},
                                    {QStringLiteral("restore"), archive},
                                    {QStringLiteral("pack")},
                                    {QStringLiteral("settle"), QStringLiteral("--date"), QStringLiteral("2026-12-13")}};
        // 3 rounds of 4 jobs give 12 kills at different moments.
        for (int round = 0; round < 3; ++round)
            for (const QStringList& job : jobs) {
                QProcess p;
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                env.insert(QStringLiteral("KVSHOP_HOME"), s.home());
                p.setProcessEnvironment(env);
                p.start(kvtest::AdminProgram(), job);
                QVERIFY(p.waitForStarted());
                // Waits from 5 to 119 ms, since the upper bound is excluded, before the kill.
                QThread::msleep(QRandomGenerator::global()->bounded(5, 120));
                // On Unix, QProcess::kill sends SIGKILL, so the job gets no chance to clean up.
                p.kill();
                p.waitForFinished();
                const AdminRun v = s.run({QStringLiteral("verify")});
                QVERIFY2(v.code == 0, qPrintable(job.join(QLatin1Char(' ')) + QStringLiteral(": ") + v.err + v.out));
                // Settled or not, never partly: the tickets are all in one place.
                const QString working = s.sql(QStringLiteral("SELECT COUNT(*) FROM KV_POS_SELL_MASTER_TABLE"));
                const QString kept = s.sql(QStringLiteral("SELECT COUNT(*) FROM KV_POS_MASTER_TABLE"));
                // Either all 60 tickets are still in the working table and none are kept, or all
                // 60 were moved.
                QVERIFY2((working == QStringLiteral("COUNT(*)\n60\n") && kept == QStringLiteral("COUNT(*)\n0\n")) ||
                             (working == QStringLiteral("COUNT(*)\n0\n") && kept == QStringLiteral("COUNT(*)\n60\n")),
                         qPrintable(working + kept));
                // The backup after each kill must succeed and clear any working entries the killed
                // job left.
                QVERIFY(!s.backup().isEmpty());
                QCOMPARE(s.debris(), QStringList());
            }
    }
};

QTEST_GUILESS_MAIN(TestManyProcesses)
#include "tst_manyprocesses.moc"
