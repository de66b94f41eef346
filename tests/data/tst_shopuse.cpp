// Processes sharing one shop: exclusive use is refused at once while another process
// holds the shop, naming it; a killed holder leaves no lock behind; a process that holds
// the shop exclusively keeps everyone out; an old schema waits for exclusive use, and a
// read-only open changes nothing; a shop taken from under an open database takes no more
// writes. The other processes are real child processes.
#include "OtherProcess.h"
#include "TestDatabase.h"

#include "data/DirectorySwap.h"
#include "data/SafeFiles.h"
#include "data/SchemaUpgrade.h"
#include "data/ShopUse.h"
#include "data/TableUtility.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>
#include <functional>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kv;

namespace {

unsigned modeOf(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

QStringList userFiles(const QString& dataDir) {
    return QDir(dataDir + QStringLiteral("/kvshop.users")).entryList({QStringLiteral("*.use")}, QDir::Files);
}

}  // namespace

class TestShopUse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exclusiveUseNamesTheHolderUntilItDies() {
        kvtest::TestDatabase t;
        kvtest::ShopHolderProcess till(t.dataDir(), {QStringLiteral("收银程序"), QStringLiteral("3"), true, false});
        QVERIFY2(till.holding(), qPrintable(till.error()));
        QCOMPARE(t.db().shopUse()->openTills(), QStringList{QStringLiteral("3")});
        try {
            ExclusiveUse ex(t.db());
            QFAIL("exclusive use while a till holds the shop");
        } catch (const ShopBusyError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("收银程序 (PID %1, 收银机 3, ").arg(till.pid())), qPrintable(e.message()));
            QVERIFY2(e.message().endsWith(QStringLiteral("起) 正在使用数据库,请先关闭")), qPrintable(e.message()));
        }
        QCOMPARE(t.db().shopUse()->mode(), ShopUseMode::Shared);  // the refusal kept our own use
        QCOMPARE(userFiles(t.dataDir()).size(), 2);

        till.kill();  // as kill -9 or a power cut: the kernel drops its lock
        {
            ExclusiveUse ex(t.db());
            QCOMPARE(t.db().shopUse()->mode(), ShopUseMode::Exclusive);
            QVERIFY(t.db().shopUse()->openTills().isEmpty());
        }
        QCOMPARE(userFiles(t.dataDir()).size(), 1);  // the dead till's file went with the listing
        QCOMPARE(t.db().shopUse()->mode(), ShopUseMode::Shared);
    }

    void exclusiveHolderKeepsEveryoneOut() {
        kvtest::TestDatabase t;
        t.db().close();
        kvtest::ShopHolderProcess restore(t.dataDir(), {QStringLiteral("kvshop-admin restore"), {}, false, true});
        QVERIFY2(restore.holding(), qPrintable(restore.error()));
        Database other(QStringLiteral("KVOther"));
        try {
            other.open(t.dataDir());
            QFAIL("opened while a restore holds the shop");
        } catch (const ShopBusyError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("kvshop-admin restore (PID %1").arg(restore.pid())), qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("正在独占使用数据库")));
        }
        QVERIFY(!other.isOpen());
        restore.leave();
        other.open(t.dataDir());
        QVERIFY(other.isOpen());
    }

    // One process holds a shop once, whatever number of connections it has.
    void connectionsOfOneProcessShareItsUse() {
        kvtest::TestDatabase t;
        Database second(QStringLiteral("KVSecond"));
        second.open(t.dataDir());
        {
            ExclusiveUse ex(t.db());
            QCOMPARE(t.db().shopUse()->others().size(), 0);
        }
        second.close();
        QCOMPARE(userFiles(t.dataDir()).size(), 1);
    }

    void oldSchemaWaitsForExclusiveUse() {
        kvtest::TestDatabase t;
        SetStoredSchemaVersion(t.db(), 10);
        t.db().close();
        kvtest::ShopHolderProcess till(t.dataDir(), {QStringLiteral("收银程序"), QStringLiteral("1"), false, false});
        QVERIFY2(till.holding(), qPrintable(till.error()));
        Database db;
        try {
            db.open(t.dataDir());
            QFAIL("upgraded while a till holds the shop");
        } catch (const ShopBusyError& e) {
            QVERIFY2(e.message().startsWith(SchemaUpgradeBlockedText(10, CurrentSchemaVersion()) + QLatin1Char('\n') +
                                            QStringLiteral("收银程序 (PID %1").arg(till.pid())),
                     qPrintable(e.message()));
        }
        // Read-only: opens, reports, changes nothing.
        db.open(t.dataDir(), Database::OpenMode::ReadOnly);
        QCOMPARE(db.upgradeDueFrom(), 10);
        QCOMPARE(StoredSchemaVersion(db), 10);
        db.close();
        QVERIFY(!QFileInfo::exists(t.dataDir() + QStringLiteral("/upgrade-copies")));
        till.leave();
        db.open(t.dataDir());
        QCOMPARE(db.lastUpgrade().from, 10);
        QCOMPARE(StoredSchemaVersion(db), CurrentSchemaVersion());
    }

    void shopDataIsPrivate() {
        kvtest::TestDatabase t;
        QCOMPARE(modeOf(t.dataDir()), 0700u);
        QCOMPARE(modeOf(t.dataDir() + QStringLiteral("/kvshop.sqlite")), 0600u);
        QCOMPARE(modeOf(t.dataDir() + QStringLiteral("/kvshop.sqlite-wal")), 0600u);
        QCOMPARE(modeOf(t.home() + QStringLiteral("/engine.ini")), 0600u);
        QCOMPARE(modeOf(t.home()), 0700u);
        // Several local users in one group: new files stay group-writable.
        QVERIFY(::chmod(QFile::encodeName(t.dataDir()).constData(), 02770) == 0);
        QVERIFY(WriteFileAtomically(t.dataDir() + QStringLiteral("/T1"), "body"));
        QCOMPARE(modeOf(t.dataDir() + QStringLiteral("/T1")), 0660u);
    }

    // What a swap that a dead process left looks like, and what the next open makes of it.
    void interruptedSwapIsCompleted_data() {
        QTest::addColumn<bool>("data");
        QTest::addColumn<bool>("staging");
        QTest::addColumn<bool>("old");
        QTest::addColumn<QString>("expected");  // whose marker the data directory has afterwards
        QTest::newRow("journal written, nothing moved") << true << true << false << "old";
        QTest::newRow("between the renames") << false << true << true << "new";
        QTest::newRow("renamed, old not yet removed") << true << false << true << "new";
        QTest::newRow("new machine, not yet renamed") << false << true << false << "new";
    }
    void interruptedSwapIsCompleted() {
        QFETCH(bool, data);
        QFETCH(bool, staging);
        QFETCH(bool, old);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString dataDir = root.filePath(QStringLiteral("data"));
        const QString stagingDir = root.filePath(QStringLiteral(".kvshop-restore-abc"));
        const QString oldDir = root.filePath(QStringLiteral(".kvshop-old-1"));
        auto make = [](const QString& dir, const QByteArray& marker) {
            QDir().mkpath(dir);
            QFile f(dir + QStringLiteral("/marker"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(marker);
        };
        // In "renamed" the data directory is the new one already.
        if (data) make(dataDir, staging || !old ? "old" : "new");
        if (staging) make(stagingDir, "new");
        if (old) make(oldDir, "old");
        QFile journal(SwapJournalPath(dataDir));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(QStringLiteral("data=%1\nstaging=%2\nold=%3\nwho=test\npid=1\n")
                          .arg(dataDir, stagingDir, data && staging ? QString() : oldDir)
                          .toUtf8());
        journal.close();
        RecoverDirectorySwap(dataDir);
        QFile marker(dataDir + QStringLiteral("/marker"));
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(marker.readAll()), expected);
        QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("data")});
    }

    void swapUnderWayIsWaitedFor() {
        QTemporaryDir root;
        const QString dataDir = root.filePath(QStringLiteral("data"));
        QDir().mkpath(dataDir);
        const QString journal = SwapJournalPath(dataDir);
        const int fd = ::open(QFile::encodeName(journal).constData(), O_RDWR | O_CREAT, 0600);
        QVERIFY(fd >= 0);
        const QByteArray text = "data=" + QFile::encodeName(dataDir) + "\nwho=kvshop-admin restore\npid=77\n";
        QVERIFY(::write(fd, text.constData(), size_t(text.size())) == text.size());
        struct flock fl {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        QVERIFY(::fcntl(fd, F_OFD_SETLK, &fl) == 0);  // a live process is swapping
        try {
            RecoverDirectorySwap(dataDir);
            QFAIL("recovered a swap under way");
        } catch (const ShopBusyError& e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("kvshop-admin restore (PID 77")), qPrintable(e.message()));
        }
        QVERIFY(QFileInfo::exists(journal));
        ::close(fd);
        RecoverDirectorySwap(dataDir);
        QVERIFY(!QFileInfo::exists(journal));
        QVERIFY(QFileInfo(dataDir).isDir());
    }

    // A run killed after it made its working folder, before it owned it: what it left (an
    // empty folder, an owner file it had not locked) goes with the next run; a folder
    // whose maker is still making it is not taken from it for long.
    void unownedStagingIsRemoved() {
        QTemporaryDir root;
        const QString empty = root.filePath(QStringLiteral(".kvshop-restore-abc123"));
        const QString unlocked = root.filePath(QStringLiteral(".kvshop-backup-def456"));
        const QString swapped = root.filePath(QStringLiteral(".kvshop-old-1765000000000"));
        for (const QString& d : {empty, unlocked, swapped}) QVERIFY(QDir().mkpath(d));
        QVERIFY(WriteFileAtomically(unlocked + QStringLiteral("/.kvshop-owner.new"), {}));
        QVERIFY(WriteFileAtomically(swapped + QStringLiteral("/kvshop.sqlite"), "old data"));
        QStringList removed = RemoveDeadStaging(root.path());
        removed.sort();
        QCOMPARE(removed, (QStringList{unlocked, empty}));
        QVERIFY(QFileInfo(swapped).isDir());  // a swap's old folder is its journal's business
        StagingDir live(root.path(), QStringLiteral("backup"));
        QVERIFY(live.isValid());
        QCOMPARE(RemoveDeadStaging(root.path()), QStringList());
    }

    // The shop taken from under an open database: its lock file deleted or made anew,
    // its database file or its whole folder replaced. Every write is refused before it
    // commits, in the shop's words, and nothing reaches a file nobody reads again.
    void writesRefusedOnceTheShopIsTakenAway_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("said");
        QTest::newRow("lock file deleted") << "delete lock" << "数据库的锁定文件已被删除或替换: ";
        QTest::newRow("lock file made anew") << "new lock" << "数据库的锁定文件已被删除或替换: ";
        QTest::newRow("database file replaced") << "new database" << "数据库文件已被替换或删除: ";
        QTest::newRow("data folder swapped") << "new folder" << "数据库文件已被替换或删除: ";
    }
    void writesRefusedOnceTheShopIsTakenAway() {
        QFETCH(QString, how);
        QFETCH(QString, said);
        kvtest::TestDatabase t;
        t.db().execute(QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TABLE (ENDPRODUCT_ID, ENDPRODUCT_NAME) VALUES ('G1', '苹果')"));
        const QString dir = t.dataDir(), lock = dir + QStringLiteral("/kvshop.lock");
        if (how.endsWith(QLatin1String("lock"))) QVERIFY(QFile::remove(lock));
        if (how == QLatin1String("new lock")) QVERIFY(WriteFileAtomically(lock, {}));
        if (how == QLatin1String("new database")) {
            TUSnapshot(t.db(), dir + QStringLiteral("/restored.sqlite"));
            QVERIFY(::rename(QFile::encodeName(dir + QStringLiteral("/restored.sqlite")).constData(),
                             QFile::encodeName(dir + QStringLiteral("/kvshop.sqlite")).constData()) == 0);
        }
        if (how == QLatin1String("new folder")) {
            QVERIFY(QDir().mkdir(dir + QStringLiteral(".new")));
            TUSnapshot(t.db(), dir + QStringLiteral(".new/kvshop.sqlite"));
            QVERIFY(QDir().rename(dir, dir + QStringLiteral(".old")));
            QVERIFY(QDir().rename(dir + QStringLiteral(".new"), dir));
        }
        // What the write was refused with; empty when it was written.
        const auto refusal = [&](const std::function<void()>& write) {
            try {
                write();
            } catch (const DatabaseError& e) {
                return e.message();
            }
            return QString();
        };
        // A payment's transaction, and a statement on its own.
        const QString inTransaction = refusal([&] {
            Transaction tx(t.db());
            t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '香蕉'"));
            tx.commit();
        });
        const QString onItsOwn = refusal([&] { t.db().execute(QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE SET ENDPRODUCT_NAME = '梨'")); });
        for (const QString& refused : {inTransaction, onItsOwn})
            QVERIFY2(refused.startsWith(said) && refused.contains(QStringLiteral("这次的数据没有保存")), qPrintable(refused));
        // Reading goes on; the shop at its path has none of it.
        Statement st = t.db().prepare(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE"), false);
        QVERIFY(st.next());
        QCOMPARE(st.value(0).toString(), QStringLiteral("苹果"));
        Database now(QStringLiteral("KVNow"));
        now.open(dir, Database::OpenMode::ReadOnly);
        Statement there = now.prepare(QStringLiteral("SELECT ENDPRODUCT_NAME FROM BOM_ENDPRODUCT_TABLE"), false);
        QVERIFY(there.next());
        QCOMPARE(there.value(0).toString(), QStringLiteral("苹果"));
    }

    void deadStagingIsRemoved() {
        QTemporaryDir root;
        QString kept;
        {
            StagingDir dead(root.path(), QStringLiteral("backup"));
            QVERIFY(dead.isValid());
            QVERIFY(WriteFileAtomically(dead.filePath(QStringLiteral("kvshop.sqlite")), "shop"));
            dead.keep();  // as if its process died: the folder stays, nobody owns it
            kept = dead.path();
        }
        QVERIFY(QFileInfo::exists(kept));
        // keep() took the owner file: such a folder is no staging folder any more.
        QVERIFY(RemoveDeadStaging(root.path()).isEmpty());
        StagingDir live(root.path(), QStringLiteral("restore"));
        QDir(kept).removeRecursively();
        QDir().mkpath(kept);
        QFile owner(kept + QStringLiteral("/.kvshop-owner"));
        QVERIFY(owner.open(QIODevice::WriteOnly));  // a dead run's owner file, unlocked
        owner.close();
        QCOMPARE(RemoveDeadStaging(root.path()), QStringList{kept});
        QVERIFY(QFileInfo::exists(live.path()));  // ours is locked
    }
};

QTEST_GUILESS_MAIN(TestShopUse)
#include "tst_shopuse.moc"
