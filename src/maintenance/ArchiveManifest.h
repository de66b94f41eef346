#pragma once
// What an archive says about itself: the store, the schema version, the rows of every
// table, a hash of the database snapshot and of every other file, when, where and by
// what it was made. It travels inside the archive as one more entry (the archive's own
// format is unchanged; a reader that does not know it restores it as a small file, a
// restore of ours takes it out), and every restore and verify-archive checks the
// unpacked shop against it.

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

class Database;

struct ArchiveManifest {
    struct File {
        QString name;
        qint64 bytes = 0;
        QString sha256;  // hex
    };
    int format = 1;
    QString store;
    int schemaVersion = 0;
    QString engine;  // the engine of the shop it was made from
    QString source;  // its data directory or server
    QDateTime made;
    QString madeBy;  // "kvshop-admin backup", "收银程序", ...
    QString user, host;
    qint64 pid = 0;
    QString program;  // "kvshop 1.0"
    File database;
    QList<File> files;
    QMap<QString, qint64> rows;

    QByteArray toJson() const;
    // Empty when the text is no manifest of ours.
    static std::optional<ArchiveManifest> fromJson(const QByteArray& json);
    // A few lines for a person: store, when, by what, tables and rows.
    QStringList describe() const;
};

// The entry's name inside the archive.
inline constexpr const char* kManifestName = "kvshop-manifest.json";

// SHA-256 of a file, hex; empty when it cannot be read.
QString FileSha256(const QString& path);

// Describes a database snapshot of source (a folder holding only the snapshot) and the
// other files that go with it (path, stored name). Throws EngineError when the snapshot
// cannot be read.
ArchiveManifest DescribeSnapshot(const QString& snapshotDir, const QList<std::pair<QString, QString>>& otherFiles,
                                 Database& source);

// How far an unpacked shop is checked: its files against the manifest only (a backup
// reading back what it has just written from a checked snapshot: the same bytes need no
// second integrity check), then the engine's integrity check and the rows (a backup takes
// a shop as it is), and also the schema (a restore needs the shop whole). Without a
// manifest the database is always checked.
enum class UnpackCheck { Files, Database, Schema };

// Checks an unpacked shop (a folder with the database file and the other files) against
// its manifest (when it has one) as far as `check` says. The problems in the shop's
// words; empty when sound.
QStringList CheckUnpackedShop(const QString& dir, const std::optional<ArchiveManifest>& manifest, UnpackCheck check);

}  // namespace kv
