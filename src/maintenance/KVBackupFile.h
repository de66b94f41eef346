#pragma once
// TKVBackupFile: files packed into one archive of independent zlib blocks, possibly
// split over volumes (".002", ".003", ...). The byte layout is fixed (other programs
// read and write it):
//   header  int32 title length, title, int32 total size, int32 file count
//   entry   int32 name length (0 ends, negative skipped), name, int32 DOS date, segments
//   segment "EC2\0", then blocks: int32 L, |L| bytes (L > 0 one zlib stream inflating to
//           at most 16384 bytes, L < 0 stored raw), until L = 0
//   volume  an entry named "NEXT:DISK" + three digits; the next file goes on with a segment
// All integers are 32-bit little-endian; texts are GBK. Blocks are compressed on every
// core, and the archive is byte for byte what one core writes.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace kv {

class TKVBackupFile {
public:
    enum TBackupMode { bmAll, bmIncremental };
    enum TCompressionLevel { clFastest, clNone, clDefault, clMax };
    enum TRestoreMode { rmAll, rmNoOverwrite, rmNewer, rmExisting, rmExistingNewer };

    // Error codes of OnError.
    enum Error {
        erNone = 0,
        erReadFile = 1,        // "不能读文件"
        erOverwrite = 2,       // "覆盖文件失败"
        erReadArchive = 3,     // "不能读备份的文件"
        erWriteArchive = 4,    // "不能写备份的文件"
        erInvalidArchive = 5,  // "无效的备份文件"
        erCompression = 6,     // "压缩错误"
        erFileList = 7,        // "不能建立临时文件去保存文件标示"
    };
    static QString ErrorText(int code);

    static constexpr int kBlockSize = 16384;
    // Room kept at the end of a volume for the block in hand and the marker entry.
    static constexpr int kVolumeReserve = 16484;

    QString Version = QStringLiteral("5.00");
    QString BackupTitle;
    TBackupMode BackupMode = bmAll;  // Linux keeps no archive attribute: both store every file
    TCompressionLevel CompressionLevel = clFastest;
    TRestoreMode RestoreMode = rmAll;
    qint64 MaxSize = 0;  // volume size in bytes, 0 for one volume
    bool SetArchiveFlag = false;
    bool RestoreFullPath = false;
    bool SaveFileID = false;
    int Threads = 0;  // compressing threads; 0 for every core

    // file name, percent; clear the flag to stop
    std::function<void(const QString&, int, bool&)> OnProgress;
    // volume number; clear the flag to stop. Without it the question is asked.
    std::function<void(int, bool&)> OnNeedDisk;
    // file name, stored date; clear the flag to skip the file
    std::function<void(const QString&, const QDateTime&, bool&)> OnRestoreFile;
    std::function<void(const QString&)> OnFileRestored;
    // code, text; without it the error is shown in an error box
    std::function<void(int, const QString&)> OnError;

    // A file to store and the name it is stored under (its own full path when empty).
    struct Source {
        QString path;
        QString storedName;
    };

    // With wholeDirectory the source is a directory whose files (not subdirectories) are
    // stored; else a file name or pattern. True when the archive was completed.
    bool Backup(const QString& source, const QString& archive, bool wholeDirectory);
    bool BackupFiles(const QList<Source>& files, const QString& archive);
    // Restores into targetDir by file name (the stored full path when empty). True when
    // every entry was read to the end of the archive without error.
    bool Restore(const QString& archive, const QString& targetDir);

    int LastError() const { return lastError_; }
    QString LastErrorText() const { return lastErrorText_; }
    // The files written by the last restore (full paths).
    const QStringList& RestoredFiles() const { return restored_; }

    // The file of a volume: the archive's extension changed to the number ("a.bak" -> "a.002").
    static QString VolumeFileName(const QString& archive, int volume);
    static QString LegacyVolumeFileName(const QString& archive, int volume);
    static quint32 DosDateTime(const QDateTime& t);
    static QDateTime FromDosDateTime(quint32 packed);

private:
    bool fail(int code, const QString& detail = {});
    int threadCount() const;

    int lastError_ = 0;
    QString lastErrorText_;
    QStringList restored_;
    friend class ArchiveWriter;
    friend class ArchiveReader;
};

}  // namespace kv
