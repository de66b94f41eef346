/*
 * Writes and reads the backup archive. An archive has a header (a length-prefixed GBK title, the
 * total size and a file count). Each file follows as a length-prefixed GBK name, a packed DOS
 * date, the 4-byte marker, and blocks, each led by a signed length: positive for deflated,
 * negative for stored raw, zero to end the file. A zero name length ends the archive, and all
 * integers are little-endian. ArchiveWriter and ArchiveReader do the work behind BackupFiles and
 * Restore. Each drives a BlockPipeline, so blocks are compressed or expanded across threads but
 * reach the file in order. Every error goes through fail().
 */
#include "maintenance/KVBackupFile.h"

#include "data/GbkText.h"
#include "data/MessageService.h"
#include "data/SafeFiles.h"
#include "maintenance/BlockPipeline.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>
#include <QtEndian>
#include <thread>
#include <unistd.h>
#include <zlib.h>

namespace kv {

namespace {

// Written after each file's header and at the start of each later volume. The reader rejects a
// segment that does not begin with it.
const QByteArray kMarker("EC2\0", 4);
const QString kNextDisk = QStringLiteral("NEXT:DISK");
const QString kFileList = QStringLiteral("FILE:LIST");
// Anything longer in a block or a name is a damaged archive, not a big allocation.
constexpr int kMaxBlock = 1 << 20;
constexpr int kMaxName = 32768;

// Level 0 still wraps the data in a deflate stream, which is slightly larger than its input. A
// full block then does not fit in the output room and is stored raw.
int zlibLevel(TKVBackupFile::TCompressionLevel l) {
    switch (l) {
    case TKVBackupFile::clFastest: return 1;
    case TKVBackupFile::clNone: return 0;
    case TKVBackupFile::clMax: return 9;
    case TKVBackupFile::clDefault: break;
    }
    return Z_DEFAULT_COMPRESSION;
}

// One deflate and one inflate state per thread, reset for every block: the same
// bytes as a fresh stream, without its allocation.
struct Deflater {
    z_stream z{};
    // -2 means no stream has been set up yet. -1 is Z_DEFAULT_COMPRESSION and 0 to 9 are real
    // levels, so -2 cannot clash with either.
    int level = -2;
    ~Deflater() {
        if (level != -2) deflateEnd(&z);
    }
    bool reset(int l) {
        if (level == l) return deflateReset(&z) == Z_OK;
        if (level != -2) deflateEnd(&z);
        z = z_stream{};
        // level is set back to -2 before deflateInit, so after a failed init the destructor does
        // not call deflateEnd on a stream that was never set up.
        level = -2;
        if (deflateInit(&z, l) != Z_OK) return false;
        level = l;
        return true;
    }
};

struct Inflater {
    z_stream z{};
    bool ready = false;
    ~Inflater() {
        if (ready) inflateEnd(&z);
    }
    bool reset() {
        if (ready) return inflateReset(&z) == Z_OK;
        z = z_stream{};
        ready = inflateInit(&z) == Z_OK;
        return ready;
    }
};

// Deflates the piece into at most one block's room; what does not fit is stored raw.
void compressBlock(Block& b, int level) {
    // thread_local gives each worker its own state. With a single thread the pipeline runs this on
    // the caller's thread inside push().
    thread_local Deflater d;
    if (!d.reset(level)) {
        b.status = TKVBackupFile::erCompression;
        return;
    }
    b.out.resize(TKVBackupFile::kBlockSize);
    d.z.next_in = reinterpret_cast<Bytef*>(b.in.data());
    d.z.avail_in = uInt(b.in.size());
    d.z.next_out = reinterpret_cast<Bytef*>(b.out.data());
    d.z.avail_out = uInt(b.out.size());
    const int rc = deflate(&d.z, Z_FINISH);
    // The whole stream fit in one block's room, so the length is its positive size. It is never 0,
    // because a finished zlib stream always has at least its header, and 0 must stay free to end a
    // file.
    if (rc == Z_STREAM_END) {
        b.out.resize(int(d.z.total_out));
        b.length = int(b.out.size());
    } else if (rc == Z_OK || rc == Z_BUF_ERROR) {
        // The stream did not fit, so the input is kept as it is and the negative length marks it
        // raw. A 4096-byte piece is stored with length -4096.
        b.out = b.in;
        b.length = -int(b.in.size());
    } else {
        b.status = TKVBackupFile::erCompression;
    }
}

void expandBlock(Block& b) {
    // A negative length means raw bytes, which are passed through without inflating.
    if (b.length < 0) {
        b.out = b.in;
        return;
    }
    thread_local Inflater f;
    if (!f.reset()) {
        b.status = TKVBackupFile::erCompression;
        return;
    }
    b.out.resize(TKVBackupFile::kBlockSize);
    f.z.next_in = reinterpret_cast<Bytef*>(b.in.data());
    f.z.avail_in = uInt(b.in.size());
    f.z.next_out = reinterpret_cast<Bytef*>(b.out.data());
    f.z.avail_out = uInt(b.out.size());
    // One complete stream that fills the block exactly: anything else is damage.
    if (inflate(&f.z, Z_FINISH) != Z_STREAM_END || f.z.avail_in != 0) {
        b.status = TKVBackupFile::erCompression;
        return;
    }
    // The output room was kBlockSize. A stream that would expand beyond it does not reach
    // Z_STREAM_END and is rejected above.
    b.out.resize(int(f.z.total_out));
}

QByteArray int32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

}  // namespace

// ---- the common part ----

QString TKVBackupFile::ErrorText(int code) {
    switch (code) {
    case erReadFile: return QStringLiteral("不能读文件");
    case erOverwrite: return QStringLiteral("覆盖文件失败");
    case erReadArchive: return QStringLiteral("不能读备份的文件");
    case erWriteArchive: return QStringLiteral("不能写备份的文件");
    case erInvalidArchive: return QStringLiteral("无效的备份文件");
    case erCompression: return QStringLiteral("压缩错误");
    case erFileList: return QStringLiteral("不能建立临时文件去保存文件标示");
    default: return {};
    }
}

// Always returns false, so callers can write return fail(...). When OnError is set, it takes the
// place of ShowError.
bool TKVBackupFile::fail(int code, const QString& detail) {
    lastError_ = code;
    lastErrorText_ = ErrorText(code);
    if (!detail.isEmpty()) lastErrorText_ += QLatin1Char('\n') + detail;
    if (OnError) OnError(code, lastErrorText_);
    else ShowError(lastErrorText_);
    return false;
}

int TKVBackupFile::threadCount() const {
    if (Threads > 0) return Threads;
    // hardware_concurrency may report 0, so at least one thread is used.
    return std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {
// A short run of letters and digits after the last dot, as in "shop.bak".
bool hasPlainExtension(const QString& name) {
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // The part after the last dot must be 1 to 4 characters. "shop.bak" has a plain extension,
    // "name." and "name.backup" do not, and a part with any non-ASCII character fails in the loop.
    if (dot < 0 || name.size() - dot - 1 < 1 || name.size() - dot - 1 > 4) return false;
    for (qsizetype i = dot + 1; i < name.size(); ++i)
        if (name[i].unicode() > 127 || !name[i].isLetterOrNumber()) return false;
    return true;
}

QString volumeName(const QString& archive, int volume, bool cutAtLastDot) {
    const QFileInfo fi(archive);
    QString name = fi.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (cutAtLastDot && dot >= 0) name.truncate(dot);
    // The volume number is zero-padded to at least three digits: volume 2 of "shop.bak" is
    // "shop.002". Volume 1000 gets four digits.
    name += QStringLiteral(".%1").arg(volume, 3, 10, QLatin1Char('0'));
    return fi.dir().filePath(name);
}
}  // namespace

// The shop's archive names end in the time "hh.mm备份文件": cutting there would give two
// archives of the same hour the same volume names, and the second would overwrite the
// first's volumes. Only a plain extension is replaced; other names keep their whole text.
QString TKVBackupFile::VolumeFileName(const QString& archive, int volume) {
    return volumeName(archive, volume, hasPlainExtension(QFileInfo(archive).fileName()));
}

// Volumes written before that change were named by cutting at the last dot.
QString TKVBackupFile::LegacyVolumeFileName(const QString& archive, int volume) {
    return volumeName(archive, volume, true);
}

quint32 TKVBackupFile::DosDateTime(const QDateTime& t) {
    const QDateTime l = t.toLocalTime();
    const QDate d = l.date();
    const QTime tm = l.time();
    if (d.year() < 1980) return (1u << 21) | (1u << 16);  // 1980-01-01 00:00
    // DOS packing: years since 1980 from bit 25, month from bit 21, day from bit 16, hour from bit
    // 11, minute from bit 5, and seconds halved in the low 5 bits. 59 seconds is stored as 29 and
    // read back as 58.
    return quint32(d.year() - 1980) << 25 | quint32(d.month()) << 21 | quint32(d.day()) << 16 |
           quint32(tm.hour()) << 11 | quint32(tm.minute()) << 5 | quint32(tm.second() / 2);
}

QDateTime TKVBackupFile::FromDosDateTime(quint32 p) {
    const QDate d(int(p >> 25) + 1980, int((p >> 21) & 15), int((p >> 16) & 31));
    const QTime t(int((p >> 11) & 31), int((p >> 5) & 63), int(p & 31) * 2);
    // A time field that decodes to an invalid time becomes midnight.
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

// ---- writing ----

class ArchiveWriter {
public:
    ArchiveWriter(TKVBackupFile& o, const QString& archive) : o_(o), archive_(archive), out_(archive) {}

    // fileList: the "FILE:LIST" entry written first, counted in neither figure of the header.
    bool run(const QList<TKVBackupFile::Source>& files, const QString& fileList = {}) {
        qint64 total = 0;
        // Sizes are taken when the list is written. They feed only the progress percentage.
        for (const auto& s : files) total += QFileInfo(s.path).size();
        total_ = total;
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return o_.fail(TKVBackupFile::erWriteArchive, archive_);
        const QByteArray title = ToGbk(o_.BackupTitle);
        // The header's sizes are 32-bit: a larger total only slows the progress figure.
        if (!put(int32(qint32(title.size())) + title + int32(qint32(std::min<qint64>(total, INT32_MAX))) +
                 int32(qint32(files.size()))))
            return false;
        // The pipeline lives for this one run; its destructor joins the workers. The compression
        // level is captured by value.
        BlockPipeline pipe(o_.threadCount(), [level = zlibLevel(o_.CompressionLevel)](Block& b) { compressBlock(b, level); });
        // The file list is stored as an ordinary entry under the name "FILE:LIST", ahead of the
        // real files.
        if (!fileList.isEmpty() && !file(pipe, {fileList, kFileList})) return false;
        for (const auto& s : files)
            if (!file(pipe, s)) return false;
        // A zero name length ends the archive.
        if (!put(int32(0))) return false;
        return finish();
    }

private:
    bool put(const QByteArray& bytes) {
        if (out_.write(bytes) != bytes.size()) return o_.fail(TKVBackupFile::erWriteArchive, out_.errorString());
        return true;
    }

    // Flushed and on the disk before it counts as written.
    bool finish() {
        // fsync goes through the QFile's handle, so the bytes are on the disk before the volume
        // counts as written.
        if (!out_.flush() || ::fsync(out_.handle()) != 0) return o_.fail(TKVBackupFile::erWriteArchive, out_.errorString());
        out_.close();
        return true;
    }

    bool file(BlockPipeline& pipe, const TKVBackupFile::Source& s) {
        QFile in(s.path);
        if (!in.exists()) return true;  // gone since the list was made: nothing to store
        if (!in.open(QIODevice::ReadOnly)) return o_.fail(TKVBackupFile::erReadFile, s.path);
        current_ = s.path;
        // The stored name is storedName when one is given, otherwise the absolute path.
        const QByteArray name = ToGbk(s.storedName.isEmpty() ? QFileInfo(s.path).absoluteFilePath() : s.storedName);
        if (!put(int32(qint32(name.size())) + name +
                 int32(qint32(TKVBackupFile::DosDateTime(QFileInfo(s.path).lastModified()))) + kMarker))
            return false;
        for (;;) {
            Block b;
            // Reads up to one block. An empty read is end of file, so an empty file gets a header
            // and its terminating zero but no blocks.
            b.in = in.read(TKVBackupFile::kBlockSize);
            if (in.error() != QFileDevice::NoError) return o_.fail(TKVBackupFile::erReadFile, s.path);
            if (b.in.isEmpty()) break;
            // When the pipeline is full, the oldest block is written before a new one is pushed.
            // This bounds the memory in use.
            if (pipe.full() && !takeFront(pipe)) return false;
            pipe.push(std::move(b));
        }
        // Every block of this file is written before its terminating zero. No block can land after
        // the next file's header.
        while (!pipe.empty())
            if (!takeFront(pipe)) return false;
        return put(int32(0));
    }

    // The oldest block into the archive, starting a new volume first when this one is full.
    bool takeFront(BlockPipeline& pipe) {
        Block& b = pipe.front();
        if (b.status) return o_.fail(b.status, current_);
        // Checked before each block, so a volume ends at the first block boundary at or beyond
        // MaxSize - kVolumeReserve. A MaxSize of 0 or less means a single volume.
        if (o_.MaxSize > 0 && out_.pos() >= o_.MaxSize - TKVBackupFile::kVolumeReserve && !nextVolume()) return false;
        // Progress counts input bytes: the raw size for a raw block, the original piece for a
        // deflated one.
        const qint64 read = b.length < 0 ? -b.length : b.in.size();
        if (!put(int32(b.length) + b.out)) return false;
        pipe.pop();
        done_ += read;
        if (o_.OnProgress) {
            bool go = true;
            o_.OnProgress(current_, total_ > 0 ? int(std::min<qint64>(100, done_ * 100 / total_)) : 100, go);
            if (!go) {
                // A stop from OnProgress returns false with the error cleared. A caller can tell
                // it apart from a failure by lastError_ being 0.
                o_.lastError_ = 0;
                o_.lastErrorText_.clear();
                return false;
            }
        }
        return true;
    }

    bool nextVolume() {
        ++volume_;
        // For volume 2 the marker text is "NEXT:DISK002", in Latin-1.
        const QByteArray marker = (kNextDisk + QStringLiteral("%1").arg(volume_, 3, 10, QLatin1Char('0'))).toLatin1();
        // The zero ends the current block run, and the marker follows where a name would stand.
        // The reader treats it as a volume switch, not a file. The volume is then flushed and
        // closed.
        if (!put(int32(0) + int32(qint32(marker.size())) + marker) || !finish()) return false;
        bool go = true;
        if (o_.OnNeedDisk) o_.OnNeedDisk(volume_, go);
        else go = Messages().show(MessageKind::Question, QString::fromUtf8(kCaptionInfo),
                                  QStringLiteral("请插入一个空白的磁盘%1并且按《确定》按钮继续。").arg(volume_), nullptr);
        if (!go) return false;
        // Volume 1 is the archive itself; later volumes take VolumeFileName names.
        out_.setFileName(TKVBackupFile::VolumeFileName(archive_, volume_));
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return o_.fail(TKVBackupFile::erWriteArchive, out_.fileName());
        // The new volume opens with the marker, so the reader resumes the same file's blocks.
        return put(kMarker);
    }

    TKVBackupFile& o_;
    QString archive_;
    QFile out_;
    QString current_;
    qint64 total_ = 0;
    qint64 done_ = 0;
    int volume_ = 1;
};

bool TKVBackupFile::BackupFiles(const QList<Source>& files, const QString& archive) {
    lastError_ = 0;
    lastErrorText_.clear();
    // No duplicates, never the archive itself.
    QList<Source> list;
    QSet<QString> seen;
    const QString self = QFileInfo(archive).absoluteFilePath();
    for (const Source& s : files) {
        const QString path = QFileInfo(s.path).absoluteFilePath();
        // Paths are compared in absolute form. The archive itself, repeats and anything that is
        // not a regular file are skipped. For a repeated path, the first storedName wins.
        if (path == self || seen.contains(path) || !QFileInfo(path).isFile()) continue;
        seen.insert(path);
        list.append({path, s.storedName});
    }
    ArchiveWriter w(*this, archive);
    if (!SaveFileID) return w.run(list);
    // The file list: full path, a tab, the file's age (packed date), "=", its size.
    QTemporaryFile ids;
    if (!ids.open()) return fail(erFileList);
    for (const Source& s : list) {
        const QFileInfo fi(s.path);
        const QString name = s.storedName.isEmpty() ? s.path : s.storedName;
        ids.write(ToGbk(name) + '\t' + QByteArray::number(DosDateTime(fi.lastModified())) + '=' +
                  QByteArray::number(fi.size()) + "\r\n");
    }
    if (!ids.flush()) return fail(erFileList);
    return w.run(list, ids.fileName());
}

bool TKVBackupFile::Backup(const QString& source, const QString& archive, bool wholeDirectory) {
    QList<Source> files;
    QDir dir = wholeDirectory ? QDir(source) : QFileInfo(source).dir();
    // With wholeDirectory, every file in the directory is taken. Otherwise the source's own file
    // name is the filter in its directory, where wildcards in it act as a pattern. Files, hidden
    // ones included, are taken in name order; subdirectories are not.
    const QStringList patterns = wholeDirectory ? QStringList() : QStringList{QFileInfo(source).fileName()};
    for (const QFileInfo& fi : dir.entryInfoList(patterns, QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files.append({fi.absoluteFilePath(), {}});
    return BackupFiles(files, archive);
}

// ---- reading ----

class ArchiveReader {
public:
    ArchiveReader(TKVBackupFile& o, const QString& archive, const QString& targetDir)
        : o_(o), archive_(archive), target_(targetDir), in_(archive) {}

    bool run() {
        if (!in_.open(QIODevice::ReadOnly)) return o_.fail(TKVBackupFile::erReadArchive, archive_);
        qint32 titleLength = 0, total = 0, count = 0;
        if (!getInt(titleLength)) return false;
        // A negative or oversized title length means a damaged archive.
        if (titleLength < 0 || titleLength > kMaxName) return o_.fail(TKVBackupFile::erInvalidArchive);
        QByteArray title;
        if (!get(title, titleLength) || !getInt(total) || !getInt(count)) return false;
        // The total is used only for the progress percentage.
        total_ = total;
        BlockPipeline pipe(o_.threadCount(), [](Block& b) { expandBlock(b); });
        for (;;) {
            qint32 n = 0;
            if (!getInt(n)) return false;
            if (n == 0) break;
            // A negative name length carries no name bytes and is passed over.
            if (n < 0) continue;
            if (n > kMaxName) return o_.fail(TKVBackupFile::erInvalidArchive);
            QByteArray raw;
            if (!get(raw, n)) return false;
            const QString name = FromGbk(raw);
            // A volume switch carries on with the current target: no file is closed or opened
            // here, and segment reads the new volume's marker and blocks.
            if (name.startsWith(kNextDisk)) {
                if (!nextVolume(name.mid(kNextDisk.size())) || !segment(pipe)) return false;
                continue;
            }
            // The previous file is finished, with its date set, before the next one is opened.
            if (!closeTarget()) return false;
            qint32 date = 0;
            if (!getInt(date)) return false;
            if (!openTarget(name, TKVBackupFile::FromDosDateTime(quint32(date)))) return false;
            if (!segment(pipe)) return false;
        }
        return closeTarget();
    }

private:
    bool get(QByteArray& into, qint64 n) {
        into = in_.read(n);
        if (into.size() != n) return o_.fail(TKVBackupFile::erReadArchive, QStringLiteral("%1: %2").arg(in_.fileName()).arg(in_.pos()));
        return true;
    }
    bool getInt(qint32& v) {
        QByteArray b;
        if (!get(b, 4)) return false;
        v = qFromLittleEndian<qint32>(b.constData());
        return true;
    }

    // The target by the restore mode; skipped files are read past.
    bool openTarget(const QString& stored, const QDateTime& date) {
        date_ = date;
        writing_ = false;
        // With writing_ left false, the file list's blocks are read and discarded.
        if (stored == kFileList) return true;
        // By name only; archives of other systems separate with "\\".
        const QString bare = stored.mid(std::max(stored.lastIndexOf(QLatin1Char('/')), stored.lastIndexOf(QLatin1Char('\\'))) + 1);
        if (bare.isEmpty() || bare == QLatin1String(".") || bare == QLatin1String(".."))
            return o_.fail(TKVBackupFile::erInvalidArchive, stored);
        // An empty target (RestoreFullPath) writes to the stored name as it stands. Otherwise only
        // the bare name is placed in the target directory.
        const QString path = target_.isEmpty() ? stored : QDir(target_).filePath(bare);
        const QFileInfo fi(path);
        bool restore = true;
        switch (o_.RestoreMode) {
        case TKVBackupFile::rmAll: break;
        case TKVBackupFile::rmNoOverwrite: restore = !fi.exists(); break;
        case TKVBackupFile::rmNewer: restore = !(fi.exists() && fi.lastModified() >= date); break;
        case TKVBackupFile::rmExisting: restore = fi.exists(); break;
        // rmNewer restores unless the existing file is at least as new as the stored one.
        // rmExistingNewer also requires the file to exist.
        case TKVBackupFile::rmExistingNewer: restore = fi.exists() && fi.lastModified() < date; break;
        }
        // OnRestoreFile is asked only when the mode would restore, and it can veto by clearing
        // restore.
        if (restore && o_.OnRestoreFile) o_.OnRestoreFile(path, date, restore);
        if (!restore) return true;
        // Missing directories on the target path are created first.
        QDir().mkpath(fi.absolutePath());
        out_.setFileName(path);
        if (!out_.open(QIODevice::WriteOnly | QIODevice::Truncate)) return o_.fail(TKVBackupFile::erOverwrite, path);
        // Restored shop data are as private as the files they were made from.
        MakePrivateFile(path);
        writing_ = true;
        current_ = path;
        return true;
    }

    bool closeTarget() {
        if (!writing_) return true;
        writing_ = false;
        // Flushed and synced before the file counts as restored. Then the file is closed whatever
        // the outcome.
        const bool ok = out_.flush() && ::fsync(out_.handle()) == 0;
        out_.close();
        if (!ok) return o_.fail(TKVBackupFile::erOverwrite, current_);
        // The stored date is set by reopening the file. If the reopen fails, the file keeps the
        // current date and the restore still succeeds.
        if (out_.open(QIODevice::ReadWrite)) {  // the stored date, as the file had it
            out_.setFileTime(date_, QFileDevice::FileModificationTime);
            out_.close();
        }
        o_.restored_ << current_;
        if (o_.OnFileRestored) o_.OnFileRestored(current_);
        return true;
    }

    bool segment(BlockPipeline& pipe) {
        QByteArray marker;
        if (!get(marker, 4)) return false;
        if (marker != kMarker) return o_.fail(TKVBackupFile::erInvalidArchive);
        for (;;) {
            qint32 length = 0;
            if (!getInt(length)) return false;
            if (length == 0) break;
            // The length limit holds for both signs: positive for a deflated block, negative for a
            // raw one.
            if (length > kMaxBlock || length < -kMaxBlock) return o_.fail(TKVBackupFile::erInvalidArchive);
            Block b;
            b.length = length;
            if (!get(b.in, length < 0 ? -qint64(length) : length)) return false;
            // A skipped target's blocks are read, so the position stays right, but they are not
            // expanded.
            if (!writing_) continue;
            if (pipe.full() && !takeFront(pipe)) return false;
            pipe.push(std::move(b));
        }
        // Draining here finishes all writes before the file is closed or the volume is switched.
        while (!pipe.empty())
            if (!takeFront(pipe)) return false;
        return true;
    }

    bool takeFront(BlockPipeline& pipe) {
        Block& b = pipe.front();
        if (b.status) return o_.fail(b.status, current_);
        if (out_.write(b.out) != b.out.size()) return o_.fail(TKVBackupFile::erOverwrite, current_);
        // Progress counts restored bytes against the header's total of original sizes.
        done_ += b.out.size();
        pipe.pop();
        if (o_.OnProgress) {
            bool go = true;
            o_.OnProgress(current_, total_ > 0 ? int(std::min<qint64>(100, done_ * 100 / total_)) : 100, go);
            // A stop does not go through fail, so lastError_ stays 0, as Restore set it.
            if (!go) return false;
        }
        return true;
    }

    bool nextVolume(const QString& digits) {
        bool ok = false;
        const int number = digits.toInt(&ok);
        // Volume numbers start at 2; volume 1 is the archive itself.
        if (!ok || number < 2) return o_.fail(TKVBackupFile::erInvalidArchive);
        QString path = TKVBackupFile::VolumeFileName(archive_, number);
        const QString legacy = TKVBackupFile::LegacyVolumeFileName(archive_, number);
        // A volume named the legacy way is used only when the current name does not exist.
        if (!QFileInfo::exists(path) && QFileInfo::exists(legacy)) path = legacy;
        in_.close();
        // The loop asks until the file appears, through OnNeedDisk or a question. A refusal fails
        // the restore with the missing path.
        while (!QFileInfo::exists(path)) {
            bool go = true;
            if (o_.OnNeedDisk) o_.OnNeedDisk(number, go);
            else go = Messages().show(MessageKind::Question, QString::fromUtf8(kCaptionInfo),
                                      QStringLiteral("请插入一个空白的磁盘%1并且按《确定》按钮继续。").arg(number), nullptr);
            if (!go) return o_.fail(TKVBackupFile::erReadArchive, path);
        }
        in_.setFileName(path);
        if (!in_.open(QIODevice::ReadOnly)) return o_.fail(TKVBackupFile::erReadArchive, path);
        return true;
    }

    TKVBackupFile& o_;
    QString archive_;
    QString target_;
    QFile in_;
    QFile out_;
    QString current_;
    QDateTime date_;
    bool writing_ = false;
    qint64 total_ = 0;
    qint64 done_ = 0;
};

bool TKVBackupFile::Restore(const QString& archive, const QString& targetDir) {
    lastError_ = 0;
    lastErrorText_.clear();
    restored_.clear();
    // With RestoreFullPath the target directory is ignored, and the stored paths are used as they
    // are.
    ArchiveReader r(*this, archive, RestoreFullPath ? QString() : targetDir);
    return r.run();
}

}  // namespace kv
