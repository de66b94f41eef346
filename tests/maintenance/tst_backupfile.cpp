// The archive format byte for byte: blocks, raw blocks, empty files, volumes, archives
// written by another writer, the same bytes on one core and on many, damaged archives.
#include "maintenance/KVBackupFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <zlib.h>

using kv::TKVBackupFile;

namespace {

// Repeats numbered text with multi-byte UTF-8 characters, then cuts it to exactly n bytes, so the
// cut may split a character. The text compresses well, so the writer stores its blocks compressed.
QByteArray textData(int n) {
    QByteArray b;
    int i = 0;
    while (b.size() < n) b += QByteArray::number(i++) + " 苹果 apple,";
    return b.left(n);
}

// A fixed seed gives the same bytes on every call, so a test can rebuild the expected content by
// calling this again. Random bytes do not compress, which makes the writer store raw blocks.
QByteArray randomData(int n, quint32 seed = 7) {
    QByteArray b(n, '\0');
    QRandomGenerator g(seed);
    for (int i = 0; i < n; ++i) b[i] = char(g.bounded(256));
    return b;
}

// A failed QVERIFY returns only from this helper and marks the test failed; the caller goes on
// running.
void writeFile(const QString& path, const QByteArray& data) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Returns an empty array when the file cannot be opened, so a missing file looks the same as an
// empty one.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Four-byte little-endian encoding of v, as the archive stores every length and count; for
// example, le(1) gives 01 00 00 00.
QByteArray le(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian(v, b.data());
    return b;
}

// Walks an archive the way any reader of the format does.
struct Reader {
    // The whole archive; pos is the read cursor, and the two methods below move it forward.
    QByteArray a;
    int pos = 0;
    qint32 i32() {
        const qint32 v = qFromLittleEndian<qint32>(a.constData() + pos);
        pos += 4;
        return v;
    }
    // mid() stops at the end of the archive, so a short read returns fewer bytes while pos still
    // moves on by n.
    QByteArray bytes(int n) {
        const QByteArray b = a.mid(pos, n);
        pos += n;
        return b;
    }
};

struct Entry {
    QByteArray name;
    // A negative value marks a raw block of -l bytes; a positive one marks a zlib stream of l
    // bytes.
    QList<int> lengths;   // block lengths as stored
    QList<int> inflated;  // sizes before compression
};

// Header and single-volume entries; every compressed block checked as one zlib stream.
QList<Entry> entries(const QByteArray& archive, int* fileCount = nullptr, int* total = nullptr) {
    // The header is a length-prefixed title, the total size of the files, then the file count;
    // entries follow until a zero name length.
    Reader r{archive};
    // Skips the title: reads its length, then that many bytes.
    r.bytes(r.i32());
    const int t = r.i32();
    const int c = r.i32();
    if (fileCount) *fileCount = c;
    if (total) *total = t;
    QList<Entry> list;
    for (qint32 n = r.i32(); n != 0; n = r.i32()) {
        Entry e;
        e.name = r.bytes(n);
        r.i32();  // date
        // A wrong marker returns an empty list, so every size check in the callers fails.
        if (r.bytes(4) != QByteArray("EC2\0", 4)) return {};
        for (qint32 l = r.i32(); l != 0; l = r.i32()) {
            e.lengths << l;
            const QByteArray data = r.bytes(std::abs(l));
            // A raw block's size before compression is simply its stored length.
            if (l < 0) {
                e.inflated << -l;
                continue;
            }
            // 16384 is the block size these tests expect, so every compressed block inflates into
            // this buffer; a larger one would make uncompress fail, and the whole list would come
            // back empty.
            QByteArray out(16384, '\0');
            uLongf size = 16384;
            if (uncompress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.constData()),
                           uLong(data.size())) != Z_OK)
                return {};
            // uncompress has replaced size with the number of bytes it actually produced.
            e.inflated << int(size);
        }
        list << e;
    }
    return list;
}

// Keeps every error code in the order OnError reports it, so a test can demand exactly one given
// code.
struct Errors {
    QList<int> codes;
    void attach(TKVBackupFile& f) {
        f.OnError = [this](int code, const QString&) { codes << code; };
    }
};

}  // namespace

class TestBackupFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row's expected block sizes follow from 16384-byte blocks: 40000 bytes split as 16384 +
    // 16384 + 7232; the empty file has no block; 32768 random bytes make two full blocks, stored
    // raw because they do not compress.
    void blocksOfOneFile_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QList<int>>("inflated");
        QTest::addColumn<bool>("raw");
        QTest::newRow("40000 bytes, three blocks") << textData(40000) << QList<int>{16384, 16384, 7232} << false;
        QTest::newRow("empty file, no block") << QByteArray() << QList<int>{} << false;
        QTest::newRow("random data stored raw") << randomData(32768) << QList<int>{16384, 16384} << true;
    }
    void blocksOfOneFile() {
        QFETCH(QByteArray, data);
        QFETCH(QList<int>, inflated);
        QFETCH(bool, raw);
        QTemporaryDir dir;
        const QString src = dir.filePath(QStringLiteral("Goods.DAT"));
        writeFile(src, data);
        TKVBackupFile f;
        Errors errors;
        errors.attach(f);
        // false backs up the single file; directoryRestoredByName passes true to back up a folder.
        QVERIFY(f.Backup(src, dir.filePath(QStringLiteral("a.bak")), false));
        int count = 0, total = 0;
        const QList<Entry> list = entries(readFile(dir.filePath(QStringLiteral("a.bak"))), &count, &total);
        QCOMPARE(list.size(), 1);
        QCOMPARE(count, 1);
        QCOMPARE(total, data.size());
        // The entry name is the full source path, encoded as UTF-8.
        QCOMPARE(QString::fromUtf8(list[0].name), src);
        QCOMPARE(list[0].inflated, inflated);
        // A block is stored raw exactly when its length is negative; the empty-file row has no
        // block, so the loop checks nothing.
        for (int l : list[0].lengths) QCOMPARE(l < 0, raw);

        QVERIFY(f.Restore(dir.filePath(QStringLiteral("a.bak")), dir.filePath(QStringLiteral("back"))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("back/Goods.DAT"))), data);
        // Needed because readFile returns an empty array for a missing file, which the empty-file
        // row would otherwise accept.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("back/Goods.DAT"))));
        QVERIFY(errors.codes.isEmpty());
    }

    // An empty file is its name, date, a marker and a zero length; the archive ends in a zero.
    void emptyFileBytes() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("e")), {});
        TKVBackupFile f;
        QVERIFY(f.Backup(dir.filePath(QStringLiteral("e")), dir.filePath(QStringLiteral("x.bak")), false));
        const QByteArray a = readFile(dir.filePath(QStringLiteral("x.bak")));
        const QByteArray name = dir.filePath(QStringLiteral("e")).toUtf8();
        // No title bytes, a total of 0 bytes and a count of 1 file.
        QCOMPARE(a.left(12), le(0) + le(0) + le(1));
        QCOMPARE(a.mid(12, 4 + name.size()), le(name.size()) + name);
        // Skips the 16 header and name-length bytes, the name and the 4 date bytes. What remains
        // is the marker, a zero length ending the file's blocks and a zero name length ending the
        // archive.
        QCOMPARE(a.mid(16 + name.size() + 4), QByteArray("EC2\0", 4) + le(0) + le(0));
    }

    // A whole directory: every file, names as full paths; restored by name elsewhere.
    void directoryRestoredByName() {
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath(QStringLiteral("shop/sub")));
        writeFile(dir.filePath(QStringLiteral("shop/one.txt")), textData(100));
        writeFile(dir.filePath(QStringLiteral("shop/模板1")), randomData(300));
        writeFile(dir.filePath(QStringLiteral("shop/sub/not-stored")), "x");
        TKVBackupFile f;
        // The archive holds only the two files directly in shop; the file in shop/sub is not
        // stored, as the last check confirms.
        QVERIFY(f.Backup(dir.filePath(QStringLiteral("shop")), dir.filePath(QStringLiteral("shop.bak")), true));
        QCOMPARE(entries(readFile(dir.filePath(QStringLiteral("shop.bak")))).size(), 2);
        // Each file is restored under its own name in the target folder, not under its stored full
        // path.
        QVERIFY(f.Restore(dir.filePath(QStringLiteral("shop.bak")), dir.filePath(QStringLiteral("other/data"))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("other/data/模板1"))), randomData(300));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("other/data/one.txt"))), textData(100));
        QCOMPARE(f.RestoredFiles().size(), 2);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other/data/not-stored"))));
    }

    // Volumes: each at most the size given, "NEXT:DISK002" closing the first, ".002" the
    // second, beginning with a segment; read back across them.
    void volumes() {
        QTemporaryDir dir;
        // 150000 incompressible bytes with their own seed; stored raw, they cannot fit in one
        // 60000-byte volume.
        const QByteArray data = randomData(150000, 3);
        writeFile(dir.filePath(QStringLiteral("big")), data);
        writeFile(dir.filePath(QStringLiteral("small")), textData(5000));
        TKVBackupFile f;
        f.MaxSize = 60000;
        QList<int> asked;
        // Called with the number of each new volume, so asking for 2, 3 and 4 means the writer
        // made four volumes in all.
        f.OnNeedDisk = [&](int n, bool&) { asked << n; };
        const QString archive = dir.filePath(QStringLiteral("vol/shop.bak"));
        QDir().mkpath(dir.filePath(QStringLiteral("vol")));
        QVERIFY(f.BackupFiles({{dir.filePath(QStringLiteral("big")), {}}, {dir.filePath(QStringLiteral("small")), {}}}, archive));
        QCOMPARE(asked, (QList<int>{2, 3, 4}));
        const QByteArray first = readFile(archive);
        QVERIFY(first.size() <= 60000);
        // The first volume closes with a zero, then the length 12, then the name of the next disk.
        QVERIFY(first.endsWith(le(0) + le(12) + QByteArray("NEXT:DISK002")));
        const QByteArray second = readFile(dir.filePath(QStringLiteral("vol/shop.002")));
        // The second volume starts directly with a marker, continuing the file segment where the
        // first volume stopped.
        QVERIFY(second.startsWith(QByteArray("EC2\0", 4)));
        QVERIFY(second.size() <= 60000);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("vol/shop.004"))));
        // Two archives of the same hour never share a volume name.
        QCOMPARE(TKVBackupFile::VolumeFileName(QStringLiteral("/b/x divuzur2026-01-02 10.30备份文件"), 2),
                 QStringLiteral("/b/x divuzur2026-01-02 10.30备份文件.002"));

        QVERIFY(f.Restore(archive, dir.filePath(QStringLiteral("back"))));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("back/big"))), data);
        QCOMPARE(readFile(dir.filePath(QStringLiteral("back/small"))), textData(5000));

        // Volumes named the old way (cut at the last dot) are still read.
        {
            // This name contains a dot, so the legacy naming, which cuts at the last dot, gives
            // different volume names than VolumeFileName.
            const QString shop = dir.filePath(QStringLiteral("vol/x 10.30备份文件"));
            QVERIFY(QFile::copy(archive, shop));
            for (int k = 2; k <= 4; ++k)
                QVERIFY(QFile::copy(TKVBackupFile::VolumeFileName(archive, k), TKVBackupFile::LegacyVolumeFileName(shop, k)));
            QVERIFY(f.Restore(shop, dir.filePath(QStringLiteral("legacy"))));
            QCOMPARE(readFile(dir.filePath(QStringLiteral("legacy/big"))), data);
        }

        // A missing volume stops the restore when nobody brings it.
        QFile::remove(dir.filePath(QStringLiteral("vol/shop.003")));
        // Attached only now, so the codes come from this failing restore alone.
        Errors errors;
        errors.attach(f);
        // Declining to bring the missing volume makes the restore fail with a single
        // erReadArchive.
        f.OnNeedDisk = [](int, bool& go) { go = false; };
        QVERIFY(!f.Restore(archive, dir.filePath(QStringLiteral("back2"))));
        QCOMPARE(errors.codes, QList<int>{TKVBackupFile::erReadArchive});
    }

    // The bytes do not depend on how many threads compress.
    void sameBytesOnAnyNumberOfThreads() {
        QTemporaryDir dir;
        // 300000 + 70000 + 123457 = 493457 bytes, mixing compressible and raw blocks and ending in
        // a partial block.
        writeFile(dir.filePath(QStringLiteral("m")), textData(300000) + randomData(70000) + textData(123457));
        QByteArray one;
        // A fresh writer for each thread count; each output is compared with the first one.
        for (int threads : {1, 2, 5}) {
            TKVBackupFile f;
            f.Threads = threads;
            QVERIFY(f.Backup(dir.filePath(QStringLiteral("m")), dir.filePath(QStringLiteral("m.bak")), false));
            const QByteArray a = readFile(dir.filePath(QStringLiteral("m.bak")));
            if (one.isEmpty()) one = a;
            QCOMPARE(a, one);
        }
    }

    // Another writer: zlib at its best level, a skipped negative name length, a file
    // list entry, a raw block and two segments of one file across entries.
    void readsArchiveOfAnotherWriter() {
        QTemporaryDir dir;
        const QByteArray part1 = textData(16384), part2 = randomData(100);
        // compressBound gives the largest size a stream can reach; 9 asks zlib for its best level.
        QByteArray z(compressBound(16384), '\0');
        uLongf zl = uLongf(z.size());
        QCOMPARE(compress2(reinterpret_cast<Bytef*>(z.data()), &zl, reinterpret_cast<const Bytef*>(part1.constData()), 16384, 9),
                 Z_OK);
        // Keeps only the bytes compress2 wrote.
        z.truncate(int(zl));
        const QByteArray marker("EC2\0", 4);
        const QByteArray title = "标题";
        const QByteArray name = "c:\\shop\\data\\goods.db";
        // The total of 16484 is 16384 + 100, the restored file's size; the file list is not
        // counted in the file count of 1.
        QByteArray a = le(title.size()) + title + le(16484) + le(1);
        // The file list entry: a date of 0, the marker, one raw 5-byte block and a zero ending its
        // blocks.
        a += le(9) + "FILE:LIST" + le(0) + marker + le(-5) + "x\t1=1" + le(0);
        // A negative name length, which the reader is expected to skip.
        a += le(-1);
        // One compressed block of 16384 bytes, then a raw block of 100 bytes, a zero ending the
        // blocks and a zero ending the archive.
        a += le(name.size()) + name + le(0x5a210000) + marker + le(int(zl)) + z + le(-100) + part2 + le(0) + le(0);
        writeFile(dir.filePath(QStringLiteral("old.bak")), a);
        TKVBackupFile f;
        QVERIFY(f.Restore(dir.filePath(QStringLiteral("old.bak")), dir.filePath(QStringLiteral("t"))));
        // A name written with "\\" separators is restored by its last part.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("t/goods.db"))), part1 + part2);
        QCOMPARE(f.RestoredFiles(), QStringList{dir.filePath(QStringLiteral("t/goods.db"))});
    }

    void damagedArchives_data() {
        QTest::addColumn<int>("cut");       // bytes kept, 0 for all
        QTest::addColumn<int>("flipAt");    // -1 for none; counted from the end
        QTest::addColumn<int>("code");
        // Keeps 20000 bytes, cutting the archive of 200000 bytes of text partway through.
        QTest::newRow("truncated") << 20000 << -1 << int(TKVBackupFile::erReadArchive);
        // Removes the final four bytes, which are the zero name length that ends the archive.
        QTest::newRow("no end mark") << -4 << -1 << int(TKVBackupFile::erReadArchive);
        // Toggles bit 0x10 of the byte 600 bytes from the end, ahead of the closing zero lengths.
        QTest::newRow("flipped byte in a block") << 0 << 600 << int(TKVBackupFile::erCompression);
    }
    void damagedArchives() {
        QFETCH(int, cut);
        QFETCH(int, flipAt);
        QFETCH(int, code);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("f")), textData(200000));
        TKVBackupFile f;
        QVERIFY(f.Backup(dir.filePath(QStringLiteral("f")), dir.filePath(QStringLiteral("f.bak")), false));
        QByteArray a = readFile(dir.filePath(QStringLiteral("f.bak")));
        // A positive cut keeps that many bytes; a negative cut drops that many from the end.
        if (cut > 0) a.truncate(cut);
        if (cut < 0) a.chop(-cut);
        if (flipAt >= 0) a[a.size() - flipAt] = char(a[a.size() - flipAt] ^ 0x10);
        writeFile(dir.filePath(QStringLiteral("f.bak")), a);
        Errors errors;
        errors.attach(f);
        QVERIFY(!f.Restore(dir.filePath(QStringLiteral("f.bak")), dir.filePath(QStringLiteral("r"))));
        QCOMPARE(errors.codes, QList<int>{code});
        QCOMPARE(f.LastError(), code);
        // The error text may add detail, but it starts with the code's standard text.
        QVERIFY(f.LastErrorText().startsWith(TKVBackupFile::ErrorText(code)));
    }

    void segmentWithoutMarker() {
        QTemporaryDir dir;
        // No title, a total of 0, a count of 1, a one-byte name and a date of 0, then four bytes
        // that differ from the marker.
        writeFile(dir.filePath(QStringLiteral("bad.bak")), le(0) + le(0) + le(1) + le(1) + "a" + le(0) + "EC3" + QByteArray(1, '\0'));
        TKVBackupFile f;
        Errors errors;
        errors.attach(f);
        QVERIFY(!f.Restore(dir.filePath(QStringLiteral("bad.bak")), dir.filePath(QStringLiteral("r"))));
        QCOMPARE(errors.codes, QList<int>{TKVBackupFile::erInvalidArchive});
        QCOMPARE(TKVBackupFile::ErrorText(5), QStringLiteral("无效的备份文件"));
    }

    // The file list goes first, counted in no figure of the header, and is never restored.
    void fileListEntry() {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("a")), textData(10));
        TKVBackupFile f;
        // Makes the writer put a FILE:LIST entry before the data files.
        f.SaveFileID = true;
        QVERIFY(f.Backup(dir.filePath(QStringLiteral("a")), dir.filePath(QStringLiteral("l.bak")), false));
        int count = 0, total = 0;
        const QList<Entry> list = entries(readFile(dir.filePath(QStringLiteral("l.bak"))), &count, &total);
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].name, QByteArray("FILE:LIST"));
        // Count and total describe the data file alone: 1 file and its 10 bytes.
        QCOMPARE(count, 1);
        QCOMPARE(total, 10);
        QVERIFY(f.Restore(dir.filePath(QStringLiteral("l.bak")), dir.filePath(QStringLiteral("r"))));
        QCOMPARE(f.RestoredFiles(), QStringList{dir.filePath(QStringLiteral("r/a"))});
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("r/FILE:LIST"))));
    }

    void dosDates() {
        // An even number of seconds, because DOS time keeps only seconds divided by two.
        const QDateTime t(QDate(2026, 12, 31), QTime(23, 59, 58));
        QCOMPARE(TKVBackupFile::FromDosDateTime(TKVBackupFile::DosDateTime(t)), t);
        // Fields from the top: years since 1980 from bit 25, month from bit 21, day from bit 16,
        // hour from bit 11, minute from bit 5, and seconds divided by two, so 58 seconds is stored
        // as 29.
        QCOMPARE(TKVBackupFile::DosDateTime(t), quint32((46u << 25) | (12u << 21) | (31u << 16) | (23u << 11) | (59u << 5) | 29u));
    }
};

// A test main without a GUI application object.
QTEST_GUILESS_MAIN(TestBackupFile)
#include "tst_backupfile.moc"
