// Guards that one ordinary action must not defeat, each tried with that action: a store
// name that is no file name, a lock file deleted under an open till, damage the engine's
// own check does not see, three backups in one minute, the nightly job among archives
// made by hand, folders created for the shop, a data folder on another disk behind a
// link, and working folders of runs killed before they owned them.
#include "AdminShop.h"

#include "data/Engine.h"
#include "maintenance/BackupJob.h"
#include "maintenance/BackupLogic.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <optional>
#include <sys/stat.h>

using namespace kv;
using kvtest::AdminRun;

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList namesIn(const QString& folder, QDir::Filters filters = QDir::Files) {
    return QDir(folder).entryList(filters | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// The working folders in a folder.
QStringList workingFolders(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral(".kvshop-*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
}

QStringList fileNames(const QStringList& paths) {
    QStringList names;
    for (const QString& p : paths) names << QFileInfo(p).fileName();
    names.sort();
    return names;
}

// A shop with its store name, and its backups and restores as the tool's job makes them.
class GuardedShop : public kvtest::AdminShop {
public:
    explicit GuardedShop(const QString& store = QStringLiteral("丰和超市")) {
        t.db().execute(QStringLiteral("INSERT INTO SYS_COMPANY_TABLE (COMPANY_ID, COMPANY_NAME) VALUES ('G001', :N)"),
                       {{QStringLiteral("N"), store}});
    }
    // The tool's backup job on the open shop, at a given time.
    BackupJobResult backup(const QString& folder, const QDateTime& at, std::optional<int> keep = {}, bool nightly = false) {
        BackupJob job;
        job.target = folder;
        job.now = at;
        job.nightly = nightly;
        if (keep) job.keep = Retention{*keep, 0, 0, 0};
        return RunBackupJob(t.db(), job);
    }
    QString restore(const QString& archive, QString* undo = nullptr) {
        RestoreRequest r;
        r.archive = archive;
        r.dataDir = t.location();
        r.undoArchive = undo;
        return RestoreShopData(t.db(), r);
    }
};

// A store name longer than the first-run window lets one type (a database from before
// the width checks): the column then takes any length.
void allowLongStoreNames(kvtest::TestDatabase& t) {
    t.db().engine().exec(QStringLiteral("PRAGMA writable_schema = ON"));
    t.db().engine().exec(QStringLiteral("UPDATE sqlite_master SET sql = replace(sql, 'gbk_len(\"COMPANY_NAME\") <= 40', '1') "
                                        "WHERE name = 'SYS_COMPANY_TABLE'"));
    t.db().engine().exec(QStringLiteral("PRAGMA writable_schema = OFF"));
    t.db().close();
    t.db().open(t.location());
}

const QDateTime kEvening(QDate(2026, 12, 13), QTime(20, 58));

}  // namespace

class TestBackupGuards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Whatever the store is called, its archives are files of the chosen folder that
    // retention, restore, its undo and the hourly snapshots find again.
    void hostileStoreNames_data() {
        QTest::addColumn<QString>("store");
        QTest::addColumn<QString>("inName");  // how the archives' names begin
        QTest::newRow("a floor with a slash") << QStringLiteral("好又多(3/F)") << QStringLiteral("好又多(3_F)divuzur");
        QTest::newRow("dot-dot path") << QStringLiteral("../../x") << QStringLiteral("____xdivuzur");
        QTest::newRow("dot-dot alone") << QStringLiteral("..") << QStringLiteral("_divuzur");
        QTest::newRow("reserved characters") << QStringLiteral("a\\b:c*d?e\"f<g>h|i") << QStringLiteral("a_b_c_d_e_f_g_h_idivuzur");
        QTest::newRow("control characters, a leading dot, a trailing blank") << QStringLiteral(".好\t又\n多 ")
                                                                              << QStringLiteral("好_又_多divuzur");
        // 90 bytes: thirty characters of three bytes each.
        QTest::newRow("100 characters") << QString(QStringLiteral("好又多超市")).repeated(20)
                                        << QString(QStringLiteral("好又多超市")).repeated(6) + QStringLiteral("divuzur");
        QTest::newRow("emoji") << QStringLiteral("🛒好又多😀") << QStringLiteral("🛒好又多😀divuzur");
        QTest::newRow("an everyday name") << QStringLiteral("丰和超市") << QStringLiteral("丰和超市divuzur");
    }
    void hostileStoreNames() {
        QFETCH(QString, store);
        QFETCH(QString, inName);
        if (store.size() > 20 && kvtest::OnServer())
            QSKIP("a server shop's backup is a file with the width checks: the name cannot be longer there");
        GuardedShop s;
        if (store.size() > 20) allowLongStoreNames(s.t);
        s.t.db().execute(QStringLiteral("UPDATE SYS_COMPANY_TABLE SET COMPANY_NAME = :N"), {{QStringLiteral("N"), store}});
        const QString bk = s.path(QStringLiteral("shop/bk"));
        QVERIFY(QDir().mkpath(bk));
        QStringList made;
        for (int i = 0; i < 3; ++i) {
            const BackupJobResult r = s.backup(bk, kEvening, i == 2 ? std::optional<int>(1) : std::nullopt);
            QVERIFY2(r.ok(), qPrintable(r.failures()));
            made << r.archive();
        }
        for (const QString& a : made) {
            QCOMPARE(QFileInfo(a).absolutePath(), QDir(bk).absolutePath());
            QVERIFY2(QFileInfo(a).fileName().startsWith(inName), qPrintable(a));
        }
        // --keep 1 keeps the newest and the one before it; nothing lands beside the folder.
        QCOMPARE(namesIn(bk), fileNames({made[1], made[2]}));
        QCOMPARE(namesIn(s.path(QStringLiteral("shop"))), QStringList());
        QCOMPARE(namesIn(s.path({})), QStringList());

        s.setName(QStringLiteral("香蕉"));
        QString undo;
        QCOMPARE(s.restore(made[1], &undo), QString());
        QCOMPARE(s.name(), QStringLiteral("苹果"));
        // The archive the message names is there under that name, and --undo finds it.
        QVERIFY2(QFileInfo(undo).isFile(), qPrintable(undo));
        QCOMPARE(QFileInfo(undo).absolutePath(), QDir(UndoFolder(s.t.location())).absolutePath());
        QCOMPARE(NewestUndoArchive(s.t.location()), QFileInfo(undo).absoluteFilePath());
        QCOMPARE(s.restore(NewestUndoArchive(s.t.location())), QString());
        QCOMPARE(s.name(), QStringLiteral("香蕉"));

        const QString hourly = s.path(QStringLiteral("shop/hourly"));
        const SnapshotResult snap = TakeHourlySnapshot(s.t.db(), hourly, {}, kEvening);
        QVERIFY2(snap.error.isEmpty(), qPrintable(snap.error));
        QCOMPARE(QFileInfo(snap.archive).absolutePath(), QDir(hourly).absolutePath());
        const QList<StoredArchive> today = HourlySnapshots(hourly, store, kEvening.date());
        QCOMPARE(today.size(), 1);
        QCOMPARE(today.first().file, snap.archive);
    }

    // A till holds the shop and someone deletes the "stale" lock file: a restore still
    // sees the till through the database file's own locks, names it and changes nothing,
    // until the till is gone.
    void restoreSeesTheTillWithoutItsLockFile_data() {
        QTest::addColumn<QStringList>("deleted");
        QTest::addColumn<int>("tills");
        QTest::newRow("the lock file") << QStringList{QStringLiteral("kvshop.lock")} << 1;
        QTest::newRow("the lock file and the users' files") << QStringList{QStringLiteral("kvshop.lock"), QStringLiteral("kvshop.users")} << 1;
        QTest::newRow("two tills of this machine") << QStringList{QStringLiteral("kvshop.lock"), QStringLiteral("kvshop.users")} << 2;
    }
    void restoreSeesTheTillWithoutItsLockFile() {
        QFETCH(QStringList, deleted);
        QFETCH(int, tills);
        KVTEST_FILE_ONLY("a server's shop is held by advisory locks: there is no file to delete");
        GuardedShop s;
        const QString archive = s.backup(s.path({}), kEvening).archive();
        QVERIFY(!archive.isEmpty());
        s.setName(QStringLiteral("香蕉"));
        s.t.db().close();
        std::vector<std::unique_ptr<kvtest::ShopHolderProcess>> holders;
        for (int i = 1; i <= tills; ++i) {
            holders.push_back(std::make_unique<kvtest::ShopHolderProcess>(
                s.t.dataDir(), kvtest::ShopHolderProcess::Options{QStringLiteral("收银程序"), QString::number(i), true, false}));
            QVERIFY2(holders.back()->holding(), qPrintable(holders.back()->error()));
        }
        for (const QString& f : deleted) {
            const QString path = s.t.dataDir() + QLatin1Char('/') + f;
            QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
        }

        const AdminRun refused = s.run({QStringLiteral("restore"), archive});
        QCOMPARE(refused.code, 1);
        for (const auto& h : holders)
            QVERIFY2(refused.err.contains(QStringLiteral("(PID %1").arg(h->pid())) && refused.err.contains(QStringLiteral("正在使用数据库,请先关闭")),
                     qPrintable(refused.err));
        s.t.db().open(s.t.location());
        QCOMPARE(s.name(), QStringLiteral("香蕉"));
        s.t.db().close();

        // A till that died (kill -9, a power cut) holds nothing.
        for (const auto& h : holders) h->kill();
        const AdminRun restored = s.runAlone({QStringLiteral("restore"), archive});
        QVERIFY2(restored.code == 0, qPrintable(restored.err));
        QCOMPARE(s.name(), QStringLiteral("苹果"));
    }

    // Damage the engine's integrity check does not see: verify finds it, the backup
    // refuses, and the good archives stay whatever --keep says.
    void damageTheEngineCheckDoesNotSee_data() {
        QTest::addColumn<qint64>("change");  // bytes cut off (negative) or appended
        QTest::newRow("cut short by 777 bytes") << qint64(-777);
        QTest::newRow("777 bytes appended") << qint64(777);
    }
    void damageTheEngineCheckDoesNotSee() {
        QFETCH(qint64, change);
        KVTEST_FILE_ONLY("a server keeps its own files");
        GuardedShop s;
        const QString bk = s.path(QStringLiteral("bk"));
        QVERIFY(QDir().mkpath(bk));
        QStringList good;
        for (int i = 0; i < 2; ++i) good << s.backup(bk, kEvening.addSecs(60 * i)).archive();
        // Pages freed at the end of the file: cut there, no table misses a row.
        {
            Transaction tx(s.t.db());
            for (int i = 0; i < 400; ++i)
                s.t.db().execute(QStringLiteral("INSERT INTO SYS_TILL_AUDIT_TABLE (AUDIT_TIME, AUDIT_KIND, NEW_VALUE) VALUES "
                                                "('2026-12-13 20:00:00', '打开钱箱', :V)"),
                                 {{QStringLiteral("V"), QString(30, QLatin1Char('x'))}});
            tx.commit();
        }
        s.t.db().execute(QStringLiteral("DELETE FROM SYS_TILL_AUDIT_TABLE"));
        s.t.db().close();  // the log is copied into the file and removed: the file is the whole shop
        QFile file(s.t.dataDir() + QStringLiteral("/kvshop.sqlite"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        if (change < 0) {
            QVERIFY(file.resize(file.size() + change));
        } else {
            file.seek(file.size());
            file.write(QByteArray(change, 'z'));
        }
        file.close();

        const AdminRun verify = s.run({QStringLiteral("verify")});
        QCOMPARE(verify.code, 1);
        QVERIFY2(verify.out.contains(QStringLiteral("数据库文件")) && !verify.out.contains(QStringLiteral("没有发现问题")), qPrintable(verify.out + verify.err));
        const AdminRun backup = s.run({QStringLiteral("backup"), bk, QStringLiteral("--keep"), QStringLiteral("1")});
        QCOMPARE(backup.code, 1);
        QVERIFY2(backup.err.startsWith(QStringLiteral("数据备份失败\n数据库文件已损坏")), qPrintable(backup.err));
        QCOMPARE(namesIn(bk), fileNames(good));
    }

    // Three archives in one minute: retention keeps the newest by its sequence, not the
    // one whose name sorts first.
    void threeBackupsInOneMinute() {
        GuardedShop s;
        const QString bk = s.path(QStringLiteral("bk"));
        QVERIFY(QDir().mkpath(bk));
        QStringList made;
        for (int i = 0; i < 4; ++i) {
            s.setName(QStringLiteral("第%1次").arg(i));
            const BackupJobResult r = s.backup(bk, kEvening);
            QVERIFY2(r.ok(), qPrintable(r.failures()));
            made << r.archive();
        }
        QVERIFY(made[2].endsWith(QStringLiteral("20.58-3备份文件")));
        const BackupJobResult last = s.backup(bk, kEvening, 1);
        QVERIFY2(last.ok(), qPrintable(last.failures()));
        QVERIFY(last.archive().endsWith(QStringLiteral("20.58-5备份文件")));
        QCOMPARE(namesIn(bk), fileNames({made[3], last.archive()}));
        const QList<StoredArchive> order = ArchivesInFolder(bk, QStringLiteral("丰和超市"));
        QCOMPARE(order.size(), 2);
        QCOMPARE(order.first().file, last.archive());
    }

    // The data kept before restores are ordered by the time and number in their names,
    // not by the files' times (copied back from a stick, they say nothing): the undo
    // takes the newest, and the newest five stay.
    void undoArchivesByTheirNames() {
        GuardedShop s;
        const QString folder = UndoFolder(s.t.location());
        QVERIFY(QDir().mkpath(folder));
        QStringList names;
        for (const char* at : {"20.50", "20.51", "20.52", "20.52-2", "20.52-3", "20.53"})
            names << QStringLiteral("丰和超市divuzur2026-12-13 %1恢复前备份文件").arg(QString::fromLatin1(at));
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < names.size(); ++i) {
            QFile f(folder + QLatin1Char('/') + names[i]);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("x");
            QVERIFY(f.setFileTime(now.addSecs(-60 * i), QFileDevice::FileModificationTime));  // the oldest looks newest
        }
        QCOMPARE(QFileInfo(NewestUndoArchive(s.t.location())).fileName(), names[5]);
        const QString archive = s.backup(s.path({}), kEvening).archive();
        QString undo;
        QCOMPARE(s.restore(archive, &undo), QString());
        QCOMPARE(namesIn(folder), fileNames({undo, names[5], names[4], names[3], names[2]}));
        QCOMPARE(NewestUndoArchive(s.t.location()), QFileInfo(undo).absoluteFilePath());
    }

    // The nightly job prunes its own archives only: what the owner made by hand that day
    // stays until the owner says which to keep.
    void nightlyLeavesArchivesMadeByHand() {
        GuardedShop s;
        const QString bk = s.path(QStringLiteral("bk"));
        QVERIFY(QDir().mkpath(bk));
        const QString morning = s.backup(bk, kEvening.addSecs(-10 * 3600)).archive();
        const QString noon = s.backup(bk, kEvening.addSecs(-8 * 3600)).archive();
        QStringList nightly;
        for (int day = 5; day >= 1; --day) nightly << s.backup(bk, kEvening.addDays(-day), {}, true).archive();
        for (const QString& a : QStringList{morning, noon} + nightly) QVERIFY(QFileInfo(a).isFile());
        QVERIFY(nightly.last().endsWith(QStringLiteral("自动备份文件")));
        WriteSetting(QStringLiteral("BackupKeepDaily"), QStringLiteral("1"));
        WriteSetting(QStringLiteral("BackupKeepWeekly"), QStringLiteral("0"));
        WriteSetting(QStringLiteral("BackupKeepMonthly"), QStringLiteral("0"));
        const BackupJobResult r = s.backup(bk, kEvening, {}, true);
        QVERIFY2(r.ok(), qPrintable(r.failures()));
        // Of its own: tonight's and the one before it.
        QCOMPARE(namesIn(bk), fileNames({morning, noon, nightly.last(), r.archive()}));
        // The owner's word prunes every kind.
        const BackupJobResult byHand = s.backup(bk, kEvening.addSecs(60), 1);
        QVERIFY2(byHand.ok(), qPrintable(byHand.failures()));
        QCOMPARE(namesIn(bk), fileNames({r.archive(), byHand.archive()}));
    }

    // The folders the nightly job makes for the shop's archives, and those above them
    // that were missing, are the user's alone.
    void foldersMadeForTheShopArePrivate() {
        GuardedShop s;
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), s.path(QStringLiteral("user/.local/share")));
        const AdminRun r = s.run({QStringLiteral("backup"), QStringLiteral("--nightly")}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        for (const char* folder : {"user", "user/.local", "user/.local/share", "user/.local/share/kvshop", "user/.local/share/kvshop/backups"})
            QCOMPARE(modeOf(s.path(QString::fromLatin1(folder))), 0700u);
    }

    // A data folder on a second disk behind a link: a restore swaps inside the link's
    // folder and keeps the link; nothing of the shop lands on the link's disk.
    void dataFolderBehindALink() {
        KVTEST_FILE_ONLY("a server's shop has no data folder");
        GuardedShop s;
        const QString archive = s.backup(s.path({}), kEvening).archive();
        QVERIFY(!archive.isEmpty());
        s.setName(QStringLiteral("香蕉"));
        s.t.db().close();
        const QString link = s.t.dataDir(), target = s.path(QStringLiteral("disk2/shopdata"));
        QVERIFY(QDir().mkpath(s.path(QStringLiteral("disk2"))));
        QVERIFY(QDir().rename(link, target));
        QVERIFY(QFile::link(target, link));
        const QStringList besideLink = namesIn(QFileInfo(link).absolutePath(), QDir::AllEntries);
        s.t.db().open(s.t.location());

        const AdminRun r = s.runAlone({QStringLiteral("restore"), archive});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(s.name(), QStringLiteral("苹果"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(QFileInfo(link).symLinkTarget(), target);
        QVERIFY(QFileInfo(target + QStringLiteral("/kvshop.sqlite")).isFile());
        QCOMPARE(namesIn(s.path(QStringLiteral("disk2")), QDir::AllEntries), QStringList{QStringLiteral("shopdata")});
        QStringList expected = besideLink;
        if (!expected.contains(QStringLiteral("before-restore"))) expected << QStringLiteral("before-restore");
        expected.sort();
        QCOMPARE(namesIn(QFileInfo(link).absolutePath(), QDir::AllEntries), expected);
    }

    // A run killed just after it made a working folder, before it owned it: the next run
    // removes the folder, in each place such folders are made.
    void workingFoldersOfKilledRuns_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("point");
        QTest::addColumn<QString>("place");  // beside the data, the folder of the data before restores, the backup folder
        QTest::newRow("restore") << "restore" << "staging-made-restore" << "data";
        QTest::newRow("the data before a restore") << "restore" << "staging-made-backup" << "undo";
        QTest::newRow("backup") << "backup" << "staging-made-backup" << "bk";
    }
    void workingFoldersOfKilledRuns() {
        QFETCH(QString, command);
        QFETCH(QString, point);
        QFETCH(QString, place);
        if (command == QLatin1String("restore")) KVTEST_FILE_ONLY("a server's restore works in the temporary folder");
        GuardedShop s;
        const QString bk = s.path(QStringLiteral("bk"));
        QVERIFY(QDir().mkpath(bk));
        const QString archive = s.backup(bk, kEvening).archive();
        QVERIFY(!archive.isEmpty());
        const QString folder = place == QLatin1String("bk")     ? bk
                               : place == QLatin1String("undo") ? UndoFolder(s.t.location())
                                                                : QFileInfo(s.t.dataDir()).absolutePath();
        const QStringList args = command == QLatin1String("restore") ? QStringList{command, archive} : QStringList{command, bk};
        QProcessEnvironment fault;
        fault.insert(QStringLiteral("KVSHOP_FAULT"), point);
        s.t.db().close();  // the test's own opening would clear the folder before the tool's next run
        QVERIFY(s.run(args, fault).crashed);
        const QStringList left = workingFolders(folder);
        QVERIFY2(left.size() == 1 && !QFileInfo::exists(folder + QLatin1Char('/') + left.first() + QStringLiteral("/.kvshop-owner")),
                 qPrintable(left.join(QLatin1Char(' '))));

        const AdminRun next = s.run(args);
        QVERIFY2(next.code == 0, qPrintable(next.err));
        QCOMPARE(workingFolders(folder), QStringList());
        s.t.db().open(s.t.location());
        QCOMPARE(s.name(), QStringLiteral("苹果"));
    }
};

QTEST_GUILESS_MAIN(TestBackupGuards)
#include "tst_backupguards.moc"
