// Backups that survive the disk, the thief and a wrong restore, on either engine, through
// kvshop-admin run as cron runs it: encrypted archives refused whole when the key is
// wrong or a byte changed, archives checked against their manifest, a second destination
// that reports its own failure, retention by age, an undone restore, hourly snapshots,
// and where a backup goes when the folder does not exist yet.
#include "AdminShop.h"

#include "data/TillAudit.h"
#include "data/TableUtility.h"
#include "maintenance/BackupJob.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/HourlySnapshots.h"
#include "maintenance/KVBackupFile.h"
#include "maintenance/ShopMoveLogic.h"
#include "platform/BackupNotice.h"
#include "platform/Home.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>

using namespace kv;
using kvtest::AdminRun;

namespace {

const QString kDone = QStringLiteral("数据库成功备份到：");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// The shop of the test and the backups kvshop-admin makes of it.
class Shop : public kvtest::AdminShop {
public:
    // The archive a successful backup names on its first line.
    static QString archiveOf(const AdminRun& r) {
        const QString first = r.out.section(QLatin1Char('\n'), 0, 0);
        return first.startsWith(kDone) ? first.mid(kDone.size()) : QString();
    }
    QString backup(const QStringList& extra = {}) {
        const AdminRun r = run(QStringList{QStringLiteral("backup"), path(QStringLiteral("bk"))} + extra);
        if (r.code != 0) qWarning("%s", qPrintable(r.err));
        return archiveOf(r);
    }
    QStringList undoArchives() const { return QDir(UndoFolder(t.location())).entryList(QDir::Files); }
};

QString afterDone(const QString& out) { return out.section(QLatin1Char('\n'), 0, 0).mid(kDone.size()); }

}  // namespace

class TestSafeBackups : public QObject {
    Q_OBJECT
    QTemporaryDir temp_;

private Q_SLOTS:
    // A temporary folder of this run's own, for it and the tools it starts: the other
    // engine's run of these tests may be verifying at the same time in the shared one.
    void initTestCase() {
        QVERIFY(temp_.isValid());
        qputenv("TMPDIR", QFile::encodeName(temp_.path()));
    }

    // An encrypted archive tells nothing of the shop; a wrong key, a changed, cut or
    // extended file is refused before anything of the shop is touched.
    void encryptedArchives_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("passphrase") << "passphrase-file" << "" << "";
        QTest::newRow("wrong passphrase") << "passphrase-file" << "wrong key" << "备份文件的口令不对";
        QTest::newRow("passphrase, byte flipped") << "passphrase-file" << "flip" << "备份文件已被改动或损坏,不能解密";
        QTest::newRow("no passphrase given") << "passphrase-file" << "no key" << "这个备份文件是加密的,需要它的口令";
        QTest::newRow("key file") << "key-file" << "" << "";
        QTest::newRow("another key file") << "key-file" << "wrong key" << "密钥文件不是这个备份文件的密钥";
        QTest::newRow("key file, cut short") << "key-file" << "cut" << "备份文件已被改动或损坏,不能解密";
        QTest::newRow("key file, bytes appended") << "key-file" << "append" << "备份文件已被改动或损坏,不能解密";
    }
    void encryptedArchives() {
        QFETCH(QString, kind);
        QFETCH(QString, damage);
        QFETCH(QString, refusal);
        Shop s;
        s.setName(QStringLiteral("O'Brien 苹果"));
        writeFile(s.path(QStringLiteral("pass")), "店里的备份口令 2026\n");
        writeFile(s.path(QStringLiteral("wrong-pass")), "别的口令\n");
        for (const char* k : {"key", "wrong-key"}) QCOMPARE(s.run({QStringLiteral("new-key"), s.path(QString::fromLatin1(k))}).code, 0);
        QCOMPARE(modeOf(s.path(QStringLiteral("key"))), 0600u);
        const QString right = s.path(kind == QLatin1String("key-file") ? QStringLiteral("key") : QStringLiteral("pass"));
        const QString wrong = s.path(kind == QLatin1String("key-file") ? QStringLiteral("wrong-key") : QStringLiteral("wrong-pass"));

        const QString archive = s.backup({QStringLiteral("--") + kind, right});
        QVERIFY(archive.endsWith(QStringLiteral("备份文件.enc")));
        QByteArray bytes = readFile(archive);
        // Neither the archive's names nor the database's header are readable.
        // (The entry marker with its terminating zero: three bytes alone turn up in ciphertext now and then.)
        for (const QByteArray& plain : {QByteArray("kvshop.sqlite"), QByteArray("kvshop-manifest.json"), QByteArray("SQLite format 3"),
                                        QByteArray("EC2\0", 4)})
            QVERIFY(!bytes.contains(plain));
        QCOMPARE(modeOf(archive), 0600u);
        if (damage == QLatin1String("flip")) bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x10);
        if (damage == QLatin1String("cut")) bytes.chop(40);
        if (damage == QLatin1String("append")) bytes.append("x");
        writeFile(archive, bytes);

        s.setName(QStringLiteral("香蕉"));
        QStringList args{QStringLiteral("restore"), archive};
        if (damage != QLatin1String("no key")) args << QStringLiteral("--") + kind << (damage == QLatin1String("wrong key") ? wrong : right);
        const AdminRun r = s.runAlone(args);
        if (refusal.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            QCOMPARE(s.name(), QStringLiteral("O'Brien 苹果"));
            return;
        }
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("备份的数据库文件恢复失败\n") + refusal), qPrintable(r.err));
        QCOMPARE(s.name(), QStringLiteral("香蕉"));
        QCOMPARE(s.undoArchives(), QStringList());  // not even the copy of the data before
        QVERIFY(TUVerifyDatabase(s.t.db()).isEmpty());
    }

    // verify-archive unpacks into a temporary folder and checks against the manifest: a
    // changed byte in a stored block, which the archive format itself cannot see, is found.
    void verifyArchive_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::newRow("sound") << "" << 0 << "备份文件检查完成,没有发现问题";
        QTest::newRow("cut short") << "cut" << 1 << "不能读备份的文件";
        QTest::newRow("byte changed in a stored block") << "stored" << 1 << "文件与备份时不一致(校验值不符): T0001";
        QTest::newRow("byte changed in a compressed block") << "compressed" << 1 << "压缩错误";
        QTest::newRow("made before archives had a manifest") << "old" << 0 << "没有清单";
    }
    void verifyArchive() {
        QFETCH(QString, damage);
        QFETCH(int, code);
        QFETCH(QString, said);
        Shop s;
        // A template body that does not compress: it is stored in raw blocks.
        QByteArray body(40000, '\0');
        for (char& c : body) c = char(QRandomGenerator::global()->bounded(256));
        s.t.db().execute(QStringLiteral("INSERT INTO SYS_PRINT_NAME_TABLE (PRINT_INDEX, PRINT_NAME, PRINT_TYPE, PRINT_ID) "
                                        "VALUES ('1Form', '模板', '1', 'T0001')"));
        WriteTemplateBodies(s.t.db(), {{QStringLiteral("T0001"), body}});
        QString archive = s.backup();
        QVERIFY(!archive.isEmpty());
        QByteArray bytes = readFile(archive);
        if (damage == QLatin1String("cut")) bytes.chop(bytes.size() / 3);
        if (damage == QLatin1String("stored")) {
            const qsizetype name = bytes.lastIndexOf("T0001") + 5;
            QVERIFY(qFromLittleEndian<qint32>(bytes.constData() + name + 8) < 0);  // date, marker, then a raw block
            bytes[name + 12 + 100] = char(bytes[name + 12 + 100] ^ 0x01);
        }
        if (damage == QLatin1String("compressed")) {
            const qsizetype name = bytes.lastIndexOf("kvshop.sqlite") + 13;
            QVERIFY(qFromLittleEndian<qint32>(bytes.constData() + name + 8) > 0);
            bytes[name + 12 + 30] = char(bytes[name + 12 + 30] ^ 0x01);
        }
        if (damage == QLatin1String("old")) {
            // The archive as earlier programs wrote it: the database file alone.
            QTemporaryDir snap;
            TUSnapshot(s.t.db(), snap.filePath(QStringLiteral("kvshop.sqlite")));
            TKVBackupFile file;
            archive = s.path(QStringLiteral("old.bak"));
            QVERIFY(file.BackupFiles({{snap.filePath(QStringLiteral("kvshop.sqlite")), {}}}, archive));
        } else {
            writeFile(archive, bytes);
        }
        const QStringList shopBefore = s.t.db().tableNames();
        const AdminRun r = s.run({QStringLiteral("verify-archive"), archive});
        QVERIFY2(r.code == code, qPrintable(r.out + r.err));
        QVERIFY2((r.out + r.err).contains(said), qPrintable(r.out + r.err));
        if (damage.isEmpty()) {
            QVERIFY(r.out.contains(QStringLiteral("数据表: ")));
            QVERIFY(r.out.contains(QStringLiteral("kvshop-admin backup (PID ")));
        }
        QCOMPARE(s.name(), QStringLiteral("苹果"));
        QCOMPARE(s.t.db().tableNames(), shopBefore);
        QCOMPARE(QDir::temp().entryList({QStringLiteral(".kvshop-verify-*")}, QDir::AllEntries | QDir::Hidden).size(), 0);
    }

    // The second destination: copied there (encrypted, checked), or a failure that is
    // said, kept for the next start, and leaves the first archive in place.
    void secondDestination_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("failure");
        QTest::newRow("another disk, encrypted") << "other disk" << "";
        QTest::newRow("a stick that is not plugged in") << "LABEL=KVTEST-NO-SUCH-STICK" << "标签为 KVTEST-NO-SUCH-STICK 的磁盘没有插上";
        QTest::newRow("an unmounted share's empty folder") << "same disk" << "与数据库在同一个磁盘上";
        QTest::newRow("a folder that is gone") << "gone" << "文件夹不存在";
    }
    void secondDestination() {
        QFETCH(QString, where);
        QFETCH(QString, failure);
        Shop s;
        QTemporaryDir other(QStringLiteral("/dev/shm/kvtest-second-XXXXXX"));
        if (where == QLatin1String("other disk")) {
            struct stat a {}, b {};
            if (!other.isValid() || ::stat("/dev/shm", &a) != 0 || ::stat(QFile::encodeName(s.path({})).constData(), &b) != 0 ||
                a.st_dev == b.st_dev)
                QSKIP("no second disk here: /dev/shm is missing or on the same device as the temporary folder");
            where = other.path();
        } else if (where == QLatin1String("same disk")) {
            if (kvtest::OnServer()) QSKIP("a server shop's data are on the server: any folder of this machine is another disk");
            QDir().mkpath(s.path(QStringLiteral("share")));
            where = s.path(QStringLiteral("share"));
        } else if (where == QLatin1String("gone")) {
            where = s.path(QStringLiteral("unmounted/share"));
        }
        writeFile(s.path(QStringLiteral("pass")), "第二备份位置的口令\n");
        WriteSetting(QStringLiteral("BackupSecondDir"), where);
        WriteSetting(QStringLiteral("BackupSecondPassphraseFile"), s.path(QStringLiteral("pass")));
        const AdminRun r = s.run({QStringLiteral("backup"), s.path(QStringLiteral("bk")), QStringLiteral("--nightly")});
        const QString first = Shop::archiveOf(r);
        QVERIFY2(QFileInfo(first).isFile(), qPrintable(r.out + r.err));
        QVERIFY(!IsEncryptedArchive(first));
        if (failure.isEmpty()) {
            QVERIFY2(r.code == 0, qPrintable(r.err));
            const QString copy = where + QLatin1Char('/') + QFileInfo(first).fileName() + QStringLiteral(".enc");
            QCOMPARE(r.out.section(QLatin1Char('\n'), 1, 1), QStringLiteral("第二备份位置: 备份文件已复制到：") + copy);
            QVERIFY(IsEncryptedArchive(copy));
            const AdminRun v = s.run({QStringLiteral("verify-archive"), copy, QStringLiteral("--passphrase-file"), s.path(QStringLiteral("pass"))});
            QVERIFY2(v.code == 0, qPrintable(v.err));
            QCOMPARE(TakeBackupFailureNotice(), QString());
            return;
        }
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.startsWith(QStringLiteral("第二备份位置: ")) && r.err.contains(failure), qPrintable(r.err));
        // Not silence: the next start tells it.
        const QString notice = TakeBackupFailureNotice();
        QVERIFY2(notice.contains(QStringLiteral("第二备份位置: ")) && notice.contains(failure), qPrintable(notice));
        if (where.startsWith(s.path({}))) QVERIFY(QDir(where).entryList(QDir::Files).isEmpty());
    }

    // A label is found where its disk is mounted (the real mount table; the label link
    // made here points at a device that is mounted).
    void labelIsFoundWhereItIsMounted() {
        QFile mounts(QStringLiteral("/proc/self/mounts"));
        QVERIFY(mounts.open(QIODevice::ReadOnly));
        QString device, mountPoint;
        for (const QByteArray& line : mounts.readAll().split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() > 1 && f[0].startsWith("/dev/") && QFileInfo(QString::fromLocal8Bit(f[0])).exists() && !f[1].contains('\\')) {
                device = QString::fromLocal8Bit(f[0]);
                mountPoint = QString::fromLocal8Bit(f[1]);
                break;
            }
        }
        if (device.isEmpty()) QSKIP("no block device is mounted here");
        QTemporaryDir byLabel;
        QVERIFY(QFile::link(device, byLabel.filePath(QStringLiteral("SHOP\\x20STICK"))));
        QString error;
        QCOMPARE(ResolveDestination(QStringLiteral("LABEL=SHOP STICK"), &error, byLabel.path()), QDir::cleanPath(mountPoint));
        QCOMPARE(ResolveDestination(QStringLiteral("LABEL=SHOP STICK/no-such-folder"), &error, byLabel.path()), QString());
        QVERIFY2(error.startsWith(QStringLiteral("文件夹不存在")), qPrintable(error));
        QCOMPARE(ResolveDestination(QStringLiteral("LABEL=OTHER"), &error, byLabel.path()), QString());
        QCOMPARE(error, QStringLiteral("标签为 OTHER 的磁盘没有插上"));
    }

    // Which archives the retention keeps at the edges of days, ISO weeks and months.
    void retentionAtTheEdges_data() {
        QTest::addColumn<QStringList>("made");  // newest first
        QTest::addColumn<int>("daily");
        QTest::addColumn<int>("weekly");
        QTest::addColumn<int>("monthly");
        QTest::addColumn<QStringList>("kept");
        const auto l = [](std::initializer_list<const char*> items) {
            QStringList list;
            for (const char* i : items) list << QString::fromLatin1(i);
            return list;
        };
        QTest::newRow("the newest of a day") << l({"2026-05-10 14:00", "2026-05-10 02:30", "2026-05-09 02:30", "2026-05-08 02:30"}) << 2 << 0 << 0
                                           << l({"2026-05-10 14:00", "2026-05-09 02:30"});
        QTest::newRow("days without an archive do not count") << l({"2026-05-10 02:30", "2026-05-09 02:30", "2026-05-05 02:30", "2026-05-01 02:30"})
                                                              << 3 << 0 << 0 << l({"2026-05-10 02:30", "2026-05-09 02:30", "2026-05-05 02:30"});
        QTest::newRow("Sunday night and Monday are two weeks") << l({"2026-03-02 00:00", "2026-03-01 23:59", "2026-02-28 10:00"}) << 0 << 2 << 0
                                                               << l({"2026-03-02 00:00", "2026-03-01 23:59"});
        QTest::newRow("the last days of December in the next year's first week")
            << l({"2026-01-02 02:30", "2025-12-29 02:30", "2025-12-28 02:30"}) << 0 << 2 << 0 << l({"2026-01-02 02:30", "2025-12-28 02:30"});
        QTest::newRow("the end of a month and the first of the next") << l({"2026-03-01 00:01", "2026-02-28 12:00", "2026-02-01 00:00", "2026-01-31 23:59"})
                                                                       << 0 << 0 << 2 << l({"2026-03-01 00:01", "2026-02-28 12:00"});
        QTest::newRow("a leap day ends February") << l({"2028-03-01 02:30", "2028-02-29 02:30", "2028-02-28 02:30"}) << 0 << 0 << 2
                                                  << l({"2028-03-01 02:30", "2028-02-29 02:30"});
        QTest::newRow("days, weeks and months together")
            << l({"2026-06-03 02:30", "2026-06-02 02:30", "2026-06-01 02:30", "2026-05-31 02:30", "2026-05-24 02:30", "2026-05-17 02:30",
                  "2026-04-30 02:30", "2026-03-15 02:30"})
            << 2 << 3 << 3
            << l({"2026-06-03 02:30", "2026-06-02 02:30", "2026-05-31 02:30", "2026-05-24 02:30", "2026-04-30 02:30"});
    }
    void retentionAtTheEdges() {
        QFETCH(QStringList, made);
        QFETCH(int, daily);
        QFETCH(int, weekly);
        QFETCH(int, monthly);
        QFETCH(QStringList, kept);
        QList<QDateTime> times;
        for (const QString& m : made) times << QDateTime::fromString(m, QStringLiteral("yyyy-MM-dd hh:mm"));
        Retention r;
        r.daily = daily;
        r.weekly = weekly;
        r.monthly = monthly;
        const QSet<int> positions = RetainedArchives(times, r);
        QStringList got;
        for (int i = 0; i < made.size(); ++i)
            if (positions.contains(i)) got << made[i];
        QCOMPARE(got, kept);
    }

    // The nightly job prunes by its settings: only this store's archives that the job
    // made (with their volumes), never the archive it just made and checked nor the one
    // before it, whatever the rules say, and never one made by hand.
    void nightlyPrunesByAge() {
        Shop s;
        QDir().mkpath(s.path(QStringLiteral("bk")));
        const QStringList files{QStringLiteral("divuzur2099-01-01 02.30备份文件"), QStringLiteral("divuzur2020-01-01 02.30自动备份文件"),
                                QStringLiteral("divuzur2020-01-01 02.30自动备份文件.002"), QStringLiteral("divuzur2020-01-02 02.30自动备份文件.enc"),
                                QStringLiteral("别的店divuzur2020-01-01 02.30自动备份文件"), QStringLiteral("notes.txt"),
                                QStringLiteral("divuzur2020-01-03 02.30自动备份文件"), QStringLiteral("divuzur2020-01-01 12.00备份文件")};
        for (const QString& f : files) writeFile(s.path(QStringLiteral("bk/") + f), "x");
        WriteSetting(QStringLiteral("BackupKeepDaily"), QStringLiteral("1"));
        WriteSetting(QStringLiteral("BackupKeepWeekly"), QStringLiteral("0"));
        WriteSetting(QStringLiteral("BackupKeepMonthly"), QStringLiteral("0"));
        const QString made = s.backup({QStringLiteral("--nightly")});
        QVERIFY(!made.isEmpty());
        QStringList left = QDir(s.path(QStringLiteral("bk"))).entryList(QDir::Files, QDir::Name);
        QStringList expected{QFileInfo(made).fileName(), files[0], files[4], files[5], files[6], files[7]};
        expected.sort();
        QCOMPARE(left, expected);
    }

    // A restore keeps the data it replaces apart from the backups, records itself in the
    // audit trail, and is undone by the next one.
    void restoreIsUndone() {
        Shop s;
        const QString archive = s.backup();
        QVERIFY(!archive.isEmpty());
        s.setName(QStringLiteral("香蕉"));
        const AdminRun r = s.runAlone({QStringLiteral("restore"), archive});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(s.name(), QStringLiteral("苹果"));
        QCOMPARE(s.undoArchives().size(), 1);
        const QString undo = UndoFolder(s.t.location()) + QLatin1Char('/') + s.undoArchives().first();
        QVERIFY2(r.out.contains(QStringLiteral("恢复前的数据保存在: ") + undo), qPrintable(r.out));
        QVERIFY(!QFileInfo(undo).absolutePath().startsWith(s.path(QStringLiteral("bk"))));
        {
            // Finished before the next restore: an open statement keeps the database file open.
            Statement audit = s.t.db().prepare(
                QStringLiteral("SELECT USE_NAME, OLD_VALUE, NEW_VALUE FROM SYS_TILL_AUDIT_TABLE WHERE AUDIT_KIND = '恢复数据'"), false);
            QVERIFY(audit.next());
            QCOMPARE(audit.value(0).toString(), LoginName());
            QCOMPARE(audit.value(1).toString(), QFileInfo(undo).fileName().right(audit.value(1).toString().size()));
            QVERIFY(QFileInfo(archive).fileName().endsWith(audit.value(2).toString()));
            QVERIFY(!audit.next());
        }

        const AdminRun back = s.runAlone({QStringLiteral("restore"), QStringLiteral("--undo")});
        QVERIFY2(back.code == 0, qPrintable(back.err));
        QCOMPARE(s.name(), QStringLiteral("香蕉"));
        QCOMPARE(s.undoArchives().size(), 2);  // the undo can itself be undone
        QVERIFY(TUVerifyDatabase(s.t.db()).isEmpty());
    }

    // Hourly snapshots are kept for the day; restore picks one by its time.
    void hourlySnapshotRestored() {
        const QTime now = QTime::currentTime();
        if (now < QTime(0, 5) || now > QTime(23, 55)) QSKIP("too close to midnight: the snapshots would fall on two days");
        Shop s;
        const QString folder = s.path(QStringLiteral("hourly"));
        WriteSetting(QStringLiteral("BackupHourlyDir"), folder);
        const AdminRun first = s.run({QStringLiteral("snapshot")});
        QVERIFY2(first.code == 0, qPrintable(first.err));
        // As if it had been taken at a minute past midnight.
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        const QString early = folder + QStringLiteral("/divuzur%1 00.01快照文件").arg(today);
        QVERIFY(QFile::rename(first.out.trimmed().section(QStringLiteral("："), 1), early));
        const QString yesterday = folder + QStringLiteral("/divuzur%1 23.00快照文件").arg(QDate::currentDate().addDays(-1).toString(Qt::ISODate));
        writeFile(yesterday, "x");

        s.setName(QStringLiteral("香蕉"));
        const AdminRun second = s.run({QStringLiteral("snapshot")});
        QVERIFY2(second.code == 0, qPrintable(second.err));
        QVERIFY(!QFileInfo::exists(yesterday));  // the nightly backup holds the days before
        const QStringList listed = s.run({QStringLiteral("snapshots")}).out.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed.last(), QStringLiteral("00:01\t") + early);

        s.setName(QStringLiteral("梨"));
        // A time between the two snapshots (the second is at least five minutes past midnight).
        const AdminRun betweenThem = s.runAlone({QStringLiteral("restore"), QStringLiteral("--hourly"), QStringLiteral("00:03")});
        QVERIFY2(betweenThem.code == 0, qPrintable(betweenThem.err));
        QCOMPARE(s.name(), QStringLiteral("苹果"));
        QVERIFY(s.runAlone({QStringLiteral("restore"), QStringLiteral("--hourly"), QStringLiteral("latest")}).code == 0);
        QCOMPARE(s.name(), QStringLiteral("香蕉"));
        QCOMPARE(s.run({QStringLiteral("restore"), QStringLiteral("--hourly"), QStringLiteral("25:00")}).code, 2);
    }

    // The program's timer runs the snapshot in a process of its own; a failure waits
    // for the next start.
    void programTakesHourlySnapshots() {
        Shop s;
        const QString folder = s.path(QStringLiteral("hourly"));
        WriteSetting(QStringLiteral("BackupHourlyDir"), folder);
        {
            THourlySnapshots hourly(nullptr, 10, kvtest::AdminProgram());
            QSignalSpy done(&hourly, &THourlySnapshots::finished);
            QVERIFY(done.wait(120000));
            QCOMPARE(done.first().first().toBool(), true);
        }
        QCOMPARE(HourlySnapshots(folder, QString(), QDate::currentDate()).size() >= 1, true);
        THourlySnapshots broken(nullptr, 10, s.path(QStringLiteral("no-such-program")));
        QSignalSpy failed(&broken, &THourlySnapshots::finished);
        QVERIFY(failed.wait(30000));
        QCOMPARE(failed.first().first().toBool(), false);
        QVERIFY(TakeBackupFailureNotice().contains(QStringLiteral("每小时快照没有成功")));
    }

    // Where `backup DIR` goes: a folder that does not exist is made (private), an archive's
    // name is used as given; the nightly job without a chosen folder uses the user's data folder.
    void backupTargets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("archiveIn");  // the folder of the archive, or its own name; empty: refused
        QTest::newRow("a new folder") << "new-folder" << "new-folder/";
        QTest::newRow("an archive name with an extension") << "shop.bak" << "shop.bak";
        QTest::newRow("an archive name of the shop's kind") << "周一备份文件" << "周一备份文件";
        QTest::newRow("a folder under one that does not exist") << "no/such/folder" << "";
    }
    void backupTargets() {
        QFETCH(QString, target);
        QFETCH(QString, archiveIn);
        Shop s;
        const AdminRun r = s.run({QStringLiteral("backup"), s.path(target)});
        if (archiveIn.isEmpty()) {
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QStringLiteral("此路径不存在,不能保存数据备份文件")), qPrintable(r.err));
            QVERIFY(!QFileInfo::exists(s.path(QStringLiteral("no"))));
            return;
        }
        QVERIFY2(r.code == 0, qPrintable(r.err));
        const QString archive = afterDone(r.out);
        if (archiveIn.endsWith(QLatin1Char('/'))) {
            QCOMPARE(QFileInfo(archive).absolutePath(), s.path(target));
            QCOMPARE(modeOf(s.path(target)), 0700u);
        } else {
            QCOMPARE(archive, s.path(archiveIn));
        }
        QVERIFY(QFileInfo(archive).isFile());
    }
    void nightlyWithoutAChosenFolder() {
        Shop s;
        QProcessEnvironment env;
        env.insert(QStringLiteral("XDG_DATA_HOME"), s.path(QStringLiteral("xdg")));
        QCOMPARE(s.run({QStringLiteral("backup")}, env).code, 1);  // by hand: a folder must be chosen
        const AdminRun r = s.run({QStringLiteral("backup"), QStringLiteral("--nightly")}, env);
        QVERIFY2(r.code == 0, qPrintable(r.err));
        QCOMPARE(QFileInfo(afterDone(r.out)).absolutePath(), s.path(QStringLiteral("xdg/kvshop/backups")));
        QVERIFY(s.run({QStringLiteral("backup"), QStringLiteral("--help")}).out.contains(QStringLiteral("is created")));
    }
};

QTEST_GUILESS_MAIN(TestSafeBackups)
#include "tst_safebackups.moc"
