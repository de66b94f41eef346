#pragma once
// An archive wrapped in an authenticated encryption container, so that a copy on a
// stick or a share tells nothing to whoever finds it. The archive inside is unchanged.
// libsodium's secretstream (XChaCha20-Poly1305) in chunks of 64 KiB; the key comes from
// a passphrase through Argon2id, or from a key file. A wrong key is told apart from a
// changed byte by a check value in the header; a changed, cut or extended file fails
// its authentication.
//
// Layout (integers little-endian):
//   magic        8   "KVCRYPT" and the version 1
//   key kind     1   1 passphrase (Argon2id), 2 key file
//   reserved     7   zero
//   opslimit     8   Argon2id costs (0 for a key file)
//   memlimit     8
//   salt         16
//   key check    16  BLAKE2b of a fixed text keyed with the derived key
//   plain size   8   bytes of the archive inside
//   stream head  24  the secretstream header
//   chunks       int32 length, that many bytes; the first chunk authenticates the
//                header above as its additional data, the last carries the final tag.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <memory>

class QIODevice;

namespace kv {

struct ArchiveKey {
    enum class Kind { None = 0, Passphrase = 1, KeyFile = 2 };
    Kind kind = Kind::None;
    QByteArray secret;  // the passphrase (UTF-8) or the key file's bytes
    QString source;     // the file it was read from, for messages
    bool isSet() const { return kind != Kind::None; }
    // Keys already derived from this passphrase (by salt and costs): an archive written
    // and then read back costs one Argon2id run, not two.
    std::shared_ptr<QHash<QByteArray, QByteArray>> derived = std::make_shared<QHash<QByteArray, QByteArray>>();
};

// A passphrase typed or read from a file (its first line; at least one character).
ArchiveKey PassphraseKey(const QString& passphrase);
ArchiveKey PassphraseFromFile(const QString& path, QString* error);
// A key file: any file of at least 32 bytes (WriteNewKeyFile makes one).
ArchiveKey KeyFromFile(const QString& path, QString* error);
// 32 random bytes into a new private file (never over an existing one). Empty, or the reason.
QString WriteNewKeyFile(const QString& path);

// "口令" or "密钥文件": what an encrypted archive needs, in the shop's words.
QString KeyKindText(ArchiveKey::Kind kind);

// The kind of key an archive was encrypted with; None for a plain archive.
ArchiveKey::Kind EncryptedArchiveKind(const QString& path);
inline bool IsEncryptedArchive(const QString& path) { return EncryptedArchiveKind(path) != ArchiveKey::Kind::None; }

// Writes the container to a device opened for writing.
class ArchiveEncryptor {
public:
    ArchiveEncryptor();
    ~ArchiveEncryptor();
    // Writes the header; plainSize is what will follow. False with the reason.
    bool begin(QIODevice& out, const ArchiveKey& key, qint64 plainSize, QString* error);
    bool write(const QByteArray& plain, QString* error);
    // The final chunk; the device is left open.
    bool finish(QString* error);

private:
    struct State;
    std::unique_ptr<State> s_;
};

// Reads the container from a device opened for reading.
class ArchiveDecryptor {
public:
    ArchiveDecryptor();
    ~ArchiveDecryptor();
    enum class Outcome { Ok, NotEncrypted, WrongKey, Damaged, Unreadable };
    // Reads and checks the header and the key. Outcome::Ok, or why not with the reason.
    Outcome begin(QIODevice& in, const ArchiveKey& key, QString* error);
    // The next piece of the archive; end is set after the final chunk (and nothing after it).
    Outcome read(QByteArray& plain, bool& end, QString* error);
    qint64 plainSize() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

// One of the keys is the encrypted archive's key (its header's check; nothing decrypted).
bool KeyOpensArchive(const QString& path, const QList<ArchiveKey>& keys);

// Decrypts the container from into the new file to (private); nothing stays at to unless
// every chunk was authentic. Empty, or the reason in the shop's words; *wrongKey is set
// when the key is not the archive's.
QString DecryptArchiveFile(const QString& from, const QString& to, const ArchiveKey& key, bool* wrongKey = nullptr);
// Encrypts the file from into the new file to (private). Empty, or the reason.
QString EncryptArchiveFile(const QString& from, const QString& to, const ArchiveKey& key);

}  // namespace kv
