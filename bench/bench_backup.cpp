// Backup and restore of a large shop database beside gzip -1 and gunzip of the same
// file on this machine, plain and encrypted (a passphrase, a key file), with the peak
// memory after each step. Prints figures only.
// Usage: bench_backup [MEGABYTES [RUNS]] (default 500 and 3). Everything lives under /tmp and is
// deleted at the end.
#include "BenchUsage.h"
#include "data/Database.h"
#include "maintenance/ArchiveCrypt.h"
#include "maintenance/BackupLogic.h"
#include "maintenance/KVBackupFile.h"
#include "platform/EngineConfig.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

using namespace kv;

namespace {

long peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

double shell(const QString& command) {
    QElapsedTimer t;
    t.start();
    QProcess::execute(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    return t.elapsed() / 1000.0;
}

// Settled sales lines: codes, names and amounts as a shop writes them.
void fill(Database& db, qint64 megabytes) {
    static const char* names[] = {"可口可乐 330ml", "康师傅红烧牛肉面", "农夫山泉 550ml", "金龙鱼调和油 5L", "青岛啤酒",
                                  "旺旺雪饼", "蒙牛纯牛奶 250ml", "五常大米 10kg", "海天酱油", "双汇火腿肠"};
    QRandomGenerator g(42);
    int batch = 0;
    while (QFileInfo(db.filePath()).size() < megabytes << 20) {
        Transaction tx(db);
        Statement ins = db.prepare(QStringLiteral(
            "INSERT INTO KV_SUM_POS_DETAIL_TABLE (DETAIL_RECORD_ID, SUM_RECORD_ID, ENDPRODUCT_ID, ENDPRODUCT_NAME, "
            "ENDPRODUCT_UNIT, SELL_COST_MONEY, SELL_MONEY, SELL_NUMBER, SELL_KICKBACK_MONEY, SELL_REAL_MONEY, "
            "CREATE_NAME, CREATE_DATE) VALUES (:D, :S, :E, :N, '个', :C, :M, :Q, 0, :M, '收银员01', :T)"));
        for (int i = 0; i < 50000; ++i) {
            const int goods = int(g.bounded(20000));
            const int day = int(g.bounded(3650));
            ins.bind(QStringLiteral("D"), QStringLiteral("D%1%2").arg(batch, 4, 10, QLatin1Char('0')).arg(i, 6, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("S"), QStringLiteral("S%1").arg(day, 6, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("E"), QStringLiteral("69%1").arg(goods, 11, 10, QLatin1Char('0')));
            ins.bind(QStringLiteral("N"), QString::fromUtf8(names[goods % 10]) + QString::number(goods));
            ins.bind(QStringLiteral("C"), g.bounded(10000) / 100.0);
            ins.bind(QStringLiteral("M"), g.bounded(20000) / 100.0);
            ins.bind(QStringLiteral("Q"), int(g.bounded(12)) + 1);
            ins.bind(QStringLiteral("T"), QDate(2016, 1, 1).addDays(day).toString(Qt::ISODate));
            ins.execute();
        }
        tx.commit();
        ++batch;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_backup [MEGABYTES [RUNS]]\n"
                        "  backup and restore of a shop of MEGABYTES (default 500), RUNS times (default 3)\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    QCoreApplication app(argc, argv);
    setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure as it comes
    const qint64 megabytes = argc > 1 ? atoll(argv[1]) : 500;
    const int runs = argc > 2 ? qMax(1, atoi(argv[2])) : 3;
    QTemporaryDir tmp(QStringLiteral("/tmp/kvshop-bench-XXXXXX"));
    qputenv("KVSHOP_HOME", tmp.path().toUtf8());
    const QString dir = tmp.path() + QStringLiteral("/shop/data");
    if (!CreateDatabase(dir, QString::fromUtf8(kAliasName)).isEmpty()) return 1;
    const QString out = tmp.path() + QStringLiteral("/out");
    QDir().mkpath(out);
    Database db;
    db.open(dir);
    QElapsedTimer t;
    t.start();
    fill(db, megabytes);
    db.close();  // the file complete on the disk for gzip
    db.open(dir);
    const qint64 size = QFileInfo(db.filePath()).size();
    std::printf("database: %.1f MB, filled in %.1f s; peak memory %ld MB\n", size / 1048576.0, t.elapsed() / 1000.0, peakMb());

    // Each backup runs `runs` times (other work on the machine only ever adds time): the
    // fastest run counts. Every run writes its own archive (a backup never overwrites).
    const auto fastest = [&](const QString& name, const ArchiveKey& key, bool verify, QString* made) {
        double best = -1;
        for (int i = 1; i <= runs; ++i) {
            BackupRequest r{out + QStringLiteral("/%1-%2").arg(i).arg(name)};
            r.key = key;
            r.verify = verify;
            QElapsedTimer run;
            run.start();
            const QString error = BackupShopData(db, r);
            if (!error.isEmpty()) {
                std::printf("backup failed: %s\n", error.toUtf8().constData());
                std::exit(1);
            }
            const double took = run.elapsed() / 1000.0;
            if (best < 0 || took < best) best = took;
            *made = r.archive;
        }
        return best;
    };
    QString archive;
    const double backup = fastest(QStringLiteral("shop.bak"), {}, true, &archive);
    const qint64 archived = QFileInfo(archive).size();
    std::printf("backup (snapshot, check, manifest, archive, read back; %d threads; fastest of %d): %.2f s, %.1f MB (%.1f%%); "
                "peak memory %ld MB\n",
                QThread::idealThreadCount(), runs, backup, archived / 1048576.0, 100.0 * archived / size, peakMb());

    // The same backup without reading it back, and encrypted with a passphrase (one
    // Argon2id run included, 256 MB of memory) and with a key file: each read back and checked.
    QString ignored;
    const double uncheckedTime = fastest(QStringLiteral("unchecked.bak"), {}, false, &ignored);
    std::printf("backup without the read-back check: %.2f s; the check costs %.0f%%\n", uncheckedTime,
                100.0 * (backup - uncheckedTime) / uncheckedTime);
    const QString keyFile = out + QStringLiteral("/shop.key");
    WriteNewKeyFile(keyFile);
    QString kerr;
    const std::pair<const char*, ArchiveKey> keys[] = {
        {"passphrase (Argon2id)", PassphraseKey(QStringLiteral("店里的备份口令 2026"))}, {"key file", KeyFromFile(keyFile, &kerr)}};
    double encryptedTime = 0;
    QString encrypted;
    for (const auto& [what, key] : keys) {
        QString made;
        // A new passphrase key each time: every backup pays its Argon2id run.
        const ArchiveKey fresh = key.kind == ArchiveKey::Kind::Passphrase ? PassphraseKey(QString::fromUtf8(key.secret)) : key;
        const double took = fastest(QStringLiteral("shop-%1.bak.enc").arg(int(key.kind)), fresh, true, &made);
        const qint64 bytes = QFileInfo(made).size();
        std::printf("backup encrypted with a %s: %.2f s (x%.2f of plain), %.1f MB (+%lld bytes); peak memory %ld MB\n", what, took,
                    took / backup, bytes / 1048576.0, bytes - archived, peakMb());
        if (key.kind == ArchiveKey::Kind::KeyFile) {
            encryptedTime = took;
            encrypted = made;
        }
    }

    // The archive alone, from the same file gzip reads, on one core and on all.
    double oneCore = 0, allCores = 0;
    for (int threads : {1, 0}) {
        TKVBackupFile f;
        f.Threads = threads;
        t.restart();
        f.BackupFiles({{db.filePath(), {}}}, out + QStringLiteral("/file%1.bak").arg(threads));
        (threads == 1 ? oneCore : allCores) = t.elapsed() / 1000.0;
    }
    const bool same = QProcess::execute(QStringLiteral("cmp"), {QStringLiteral("-s"), out + QStringLiteral("/file1.bak"),
                                                                out + QStringLiteral("/file0.bak")}) == 0;
    std::printf("archive of the file: one core %.2f s, all cores %.2f s (x%.2f), same bytes: %s; peak memory %ld MB\n",
                oneCore, allCores, oneCore / allCores, same ? "yes" : "NO", peakMb());

    const QString gz = out + QStringLiteral("/shop.gz");
    double gzip = -1;
    for (int i = 0; i < runs; ++i) {
        const double took = shell(QStringLiteral("gzip -1 -c '%1' > '%2'").arg(db.filePath(), gz));
        if (gzip < 0 || took < gzip) gzip = took;
    }
    std::printf("gzip -1: %.2f s, %.1f MB; backup / gzip -1 = %.2f, encrypted backup (key file) / gzip -1 = %.2f, "
                "archive of the file / gzip -1 = %.2f\n",
                gzip, QFileInfo(gz).size() / 1048576.0, backup / gzip, encryptedTime / gzip, allCores / gzip);

    // Restore: the archive read into a directory, and the whole safe restore (read,
    // integrity and schema check, an archive of the data it replaces, swap).
    TKVBackupFile r;
    t.restart();
    r.Restore(archive, out + QStringLiteral("/unpacked"));
    const double unpack = t.elapsed() / 1000.0;
    t.restart();
    const QString rerr = RestoreShopData(db, {archive, dir, {}, {}});
    const double restore = t.elapsed() / 1000.0;
    const double gunzip = shell(QStringLiteral("gunzip -c '%1' > '%2/gunzipped'").arg(gz, out));
    std::printf("restore: archive read %.2f s, safe restore %.2f s%s; gunzip %.2f s; read / gunzip = %.2f, safe restore / gunzip = %.2f; "
                "peak memory %ld MB\n",
                unpack, restore, rerr.isEmpty() ? "" : " (FAILED)", gunzip, unpack / gunzip, restore / gunzip, peakMb());
    RestoreRequest er{encrypted, dir, {}, {}};
    er.keys = {keys[1].second};
    t.restart();
    const QString eerr = RestoreShopData(db, er);
    const double encryptedRestore = t.elapsed() / 1000.0;
    std::printf("safe restore of the encrypted archive: %.2f s%s (x%.2f of plain)\n", encryptedRestore, eerr.isEmpty() ? "" : " (FAILED)",
                encryptedRestore / restore);
    db.close();
    return 0;
}
