#pragma once
// Files that hold shop data: created private, replaced rather than rewritten, synced
// before they count, and staging folders that the next run clears when their owner
// died. A data directory made group-writable (several local users in one group)
// keeps its files group-writable too.

#include <QString>
#include <QStringList>

namespace kv {

// 0600, or 0660 in a folder its group may write.
unsigned PrivateFileMode(const QString& folder);
// 0700, or 02770 under a parent its group may write.
unsigned PrivateDirMode(const QString& parent);
// Creates the folder (and missing parents) with the private mode; true when it exists.
bool MakePrivateDir(const QString& path);
// Gives an existing file the private mode of its folder.
bool MakePrivateFile(const QString& path);

// fsync of a file or of a folder (so that a rename in it is on the disk).
bool SyncFile(const QString& path);
bool SyncDirectory(const QString& folder);

// Renames from to to without ever replacing an existing to; false when to exists or
// the rename failed. Works on file systems without hard links too.
bool MoveNoReplace(const QString& from, const QString& to);

// Writes the bytes to a temporary file beside path, syncs it and renames it over path.
bool WriteFileAtomically(const QString& path, const QByteArray& bytes);

// A hidden working folder ".kvshop-<kind>-XXXXXX" in a parent folder, owned by this
// process through a lock on its ".kvshop-owner" file while the object lives; removed
// with everything in it at the end unless kept. A folder whose owner died is removed by
// RemoveDeadStaging (the next run of anything that makes such folders).
class StagingDir {
public:
    StagingDir(const QString& parent, const QString& kind);
    ~StagingDir();
    StagingDir(const StagingDir&) = delete;
    StagingDir& operator=(const StagingDir&) = delete;

    bool isValid() const { return !path_.isEmpty(); }
    QString errorString() const { return error_; }
    const QString& path() const { return path_; }
    QString filePath(const QString& name) const;
    // The folder stays (it was renamed into its place); the owner file is removed.
    void keep();

private:
    QString path_, error_;
    int ownerFd_ = -1;
    bool keep_ = false;
};

// The owner file of a staging folder (never part of the shop's data).
inline constexpr const char* kStagingOwnerFile = ".kvshop-owner";

// Removes the staging folders of dead runs directly in parent; returns what it removed.
QStringList RemoveDeadStaging(const QString& parent);

}  // namespace kv
