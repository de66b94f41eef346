/*
 * Wraps an archive in a chunked libsodium secretstream container and unwraps it again. The
 * encryptor derives a key, writes the 96-byte header and then frames each chunk as a 4-byte
 * little-endian length followed by ciphertext. The decryptor re-derives the key, tells a wrong key
 * from damage by the key check, and then authenticates each frame in turn. The call order is begin
 * once, write or read any number of times, then finish on the writing side. The first chunk takes
 * the whole header as its additional data, so a change to any header byte fails that chunk. The
 * file helpers stage output under a ".part" name and move it into place only once every chunk has
 * succeeded.
 */
#include "maintenance/ArchiveCrypt.h"

#include "data/SafeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <sodium.h>
#include <unistd.h>

namespace kv {

namespace {

const QByteArray kMagic("KVCRYPT\x01", 8);
constexpr int kChunk = 64 * 1024;
constexpr int kKeyBytes = crypto_secretstream_xchacha20poly1305_KEYBYTES;
constexpr int kSaltBytes = 16;
constexpr int kCheckBytes = 16;
constexpr int kStreamHeader = crypto_secretstream_xchacha20poly1305_HEADERBYTES;
// The fields add up to 96 bytes, with the 24-byte stream header. The kind byte sits at offset 8,
// opslimit at 16, memlimit at 24, the salt at 32, the check at 48, the plain size at 64 and the
// stream header at 72 to 95; begin on both sides relies on these offsets.
constexpr int kHeaderBytes = 8 + 1 + 7 + 8 + 8 + kSaltBytes + kCheckBytes + 8 + kStreamHeader;
const QByteArray kCheckText("kvshop archive key check");
static_assert(crypto_pwhash_SALTBYTES == kSaltBytes);

// The static local means sodium_init runs only on the first call, and its result is reused by
// every later call.
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray le64(quint64 v) {
    QByteArray b(8, '\0');
    qToLittleEndian<quint64>(v, b.data());
    return b;
}

QByteArray le32(qint32 v) {
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

// The key of the stream: Argon2id over a passphrase, BLAKE2b over a key file's bytes.
bool deriveKey(const ArchiveKey& key, const QByteArray& salt, quint64 ops, quint64 mem, unsigned char* out) {
    if (key.kind == ArchiveKey::Kind::Passphrase) {
        // The cache key is the 16-byte salt followed by the two costs, 32 bytes in all. The same
        // passphrase with another salt or other costs therefore misses the cache and runs Argon2id
        // again.
        const QByteArray id = salt + le64(ops) + le64(mem);
        if (key.derived && key.derived->contains(id)) {
            const QByteArray k = key.derived->value(id);
            std::copy(k.begin(), k.end(), out);
            return true;
        }
        if (crypto_pwhash(out, kKeyBytes, key.secret.constData(), quint64(key.secret.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), ops, size_t(mem),
                          crypto_pwhash_ALG_ARGON2ID13) != 0)
            return false;
        if (key.derived) key.derived->insert(id, QByteArray(reinterpret_cast<const char*>(out), kKeyBytes));
        return true;
    }
    // For a key file, the 16-byte salt is the BLAKE2b key and the file's bytes are the hashed
    // input. The costs are ignored here and the cache is not used.
    return crypto_generichash(out, kKeyBytes, reinterpret_cast<const unsigned char*>(key.secret.constData()),
                              size_t(key.secret.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                              size_t(salt.size())) == 0;
}

// The check is a 16-byte keyed hash of the fixed text, so a reader can compare it without
// decrypting any chunk.
QByteArray keyCheck(const unsigned char* key) {
    QByteArray check(kCheckBytes, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(check.data()), kCheckBytes,
                       reinterpret_cast<const unsigned char*>(kCheckText.constData()), size_t(kCheckText.size()), key,
                       kKeyBytes);
    return check;
}

QString damagedText() { return QStringLiteral("备份文件已被改动或损坏,不能解密"); }

QString wrongKeyText(ArchiveKey::Kind kind) {
    return kind == ArchiveKey::Kind::Passphrase ? QStringLiteral("备份文件的口令不对")
                                                : QStringLiteral("密钥文件不是这个备份文件的密钥");
}

// Reads exactly n bytes; false at a short read.
bool readExactly(QIODevice& in, QByteArray& into, qint64 n) {
    into = in.read(n);
    return into.size() == n;
}

}  // namespace

ArchiveKey PassphraseKey(const QString& passphrase) {
    ArchiveKey k;
    k.kind = ArchiveKey::Kind::Passphrase;
    k.secret = passphrase.toUtf8();
    return k;
}

ArchiveKey PassphraseFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读口令文件: ") + path;
        return {};
    }
    // Every trailing CR and LF is stripped, so "secret\r\n" becomes "secret". A first line holding
    // only spaces is kept as a passphrase, because only an empty line is refused.
    QByteArray line = f.readLine(4096);
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    if (line.isEmpty()) {
        *error = QStringLiteral("口令文件的第一行是空的: ") + path;
        return {};
    }
    ArchiveKey k = PassphraseKey(QString::fromUtf8(line));
    k.source = path;
    return k;
}

ArchiveKey KeyFromFile(const QString& path, QString* error) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("不能读密钥文件: ") + path;
        return {};
    }
    ArchiveKey k;
    // Only the first 1 MiB of the file becomes the secret. Anything shorter than 32 bytes is
    // refused and gives a key of kind None.
    k.secret = f.read(1 << 20);
    if (k.secret.size() < 32) {
        *error = QStringLiteral("密钥文件太短(至少要32个字节): ") + path;
        return {};
    }
    k.kind = ArchiveKey::Kind::KeyFile;
    k.source = path;
    return k;
}

QString WriteNewKeyFile(const QString& path) {
    if (!sodiumReady()) return QStringLiteral("加密库不能初始化");
    if (QFileInfo::exists(path)) return QStringLiteral("文件已经存在,不能覆盖: ") + path;
    QByteArray bytes(32, '\0');
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir()) return QStringLiteral("文件夹不存在: ") + folder;
    // The bytes go to a ".new" file opened with NewOnly, so a leftover ".new" makes this fail
    // instead of being reused. The file is given owner-only permissions before the key is written.
    const QString temp = path + QStringLiteral(".new");
    QFile f(temp);
    if (!f.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return QStringLiteral("不能写入文件: ") + path;
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The write counts as done only if every byte was written, flushed and fsynced. On any
    // failure, or if MoveNoReplace fails, the temporary file is removed.
    const bool written = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    f.close();
    if (!written || !MoveNoReplace(temp, path)) {
        QFile::remove(temp);
        return QStringLiteral("不能写入文件: ") + path;
    }
    SyncDirectory(folder);
    return {};
}

QString KeyKindText(ArchiveKey::Kind kind) {
    return kind == ArchiveKey::Kind::KeyFile ? QStringLiteral("密钥文件") : QStringLiteral("口令");
}

ArchiveKey::Kind EncryptedArchiveKind(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return ArchiveKey::Kind::None;
    // Only the magic and the kind byte are read, so a plain archive shorter than 9 bytes also
    // gives None. Any kind byte other than 1 or 2 gives None as well.
    const QByteArray head = f.read(9);
    if (head.size() < 9 || !head.startsWith(kMagic)) return ArchiveKey::Kind::None;
    if (head[8] == char(1)) return ArchiveKey::Kind::Passphrase;
    if (head[8] == char(2)) return ArchiveKey::Kind::KeyFile;
    return ArchiveKey::Kind::None;
}

// ---- writing ----

struct ArchiveEncryptor::State {
    QIODevice* out = nullptr;
    crypto_secretstream_xchacha20poly1305_state stream{};
    QByteArray header;  // authenticated with the first chunk
    // Holds plaintext not yet pushed; write never lets it reach a full chunk that has nothing
    // after it.
    QByteArray pending;
    // Stays true until the first chunk has been pushed with the header as its additional data.
    bool first = true;
};

ArchiveEncryptor::ArchiveEncryptor() : s_(std::make_unique<State>()) {}
// Zeroes the stream state so that no key material stays in freed memory.
ArchiveEncryptor::~ArchiveEncryptor() { sodium_memzero(&s_->stream, sizeof s_->stream); }

bool ArchiveEncryptor::begin(QIODevice& out, const ArchiveKey& key, qint64 plainSize, QString* error) {
    if (!sodiumReady()) {
        *error = QStringLiteral("加密库不能初始化");
        return false;
    }
    if (!key.isSet() || key.secret.isEmpty()) {
        *error = QStringLiteral("没有给出加密用的口令或密钥文件");
        return false;
    }
    s_->out = &out;
    QByteArray salt(kSaltBytes, '\0');
    randombytes_buf(salt.data(), size_t(salt.size()));
    const bool pass = key.kind == ArchiveKey::Kind::Passphrase;
    // A key file records zero costs, which deriveKey ignores for that kind.
    const quint64 ops = pass ? crypto_pwhash_OPSLIMIT_MODERATE : 0;
    const quint64 mem = pass ? crypto_pwhash_MEMLIMIT_MODERATE : 0;
    unsigned char k[kKeyBytes];
    if (!deriveKey(key, salt, ops, mem, k)) {
        *error = QStringLiteral("口令加密时内存不足");
        return false;
    }
    unsigned char streamHeader[kStreamHeader];
    crypto_secretstream_xchacha20poly1305_init_push(&s_->stream, streamHeader, k);
    // The kind is written as one byte (1 or 2), and plainSize is stored as given. The reader later
    // demands exactly this many decrypted bytes.
    s_->header = kMagic + QByteArray(1, char(key.kind)) + QByteArray(7, '\0') + le64(ops) + le64(mem) + salt + keyCheck(k) +
                 le64(quint64(plainSize)) + QByteArray(reinterpret_cast<const char*>(streamHeader), kStreamHeader);
    // The derived key is wiped as soon as the header holding its check exists, before anything is
    // written.
    sodium_memzero(k, sizeof k);
    if (out.write(s_->header) != s_->header.size()) {
        *error = QStringLiteral("不能写备份的文件");
        return false;
    }
    return true;
}

namespace {
bool pushChunk(crypto_secretstream_xchacha20poly1305_state& st, QIODevice& out, const QByteArray& plain, const QByteArray& ad,
               bool final) {
    QByteArray cipher(plain.size() + int(crypto_secretstream_xchacha20poly1305_ABYTES), '\0');
    unsigned long long length = 0;
    crypto_secretstream_xchacha20poly1305_push(
        &st, reinterpret_cast<unsigned char*>(cipher.data()), &length, reinterpret_cast<const unsigned char*>(plain.constData()),
        quint64(plain.size()), ad.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size()),
        final ? crypto_secretstream_xchacha20poly1305_TAG_FINAL : 0);
    cipher.resize(int(length));
    // Each frame is the 4-byte length of the ciphertext (plaintext plus 17 bytes of tag) followed
    // by the ciphertext itself.
    const QByteArray framed = le32(qint32(cipher.size())) + cipher;
    return out.write(framed) == framed.size();
}
}  // namespace

bool ArchiveEncryptor::write(const QByteArray& plain, QString* error) {
    s_->pending += plain;
    // A full chunk is only pushed once more follows: the last one carries the final tag.
    while (s_->pending.size() > kChunk) {
        const QByteArray chunk = s_->pending.left(kChunk);
        s_->pending.remove(0, kChunk);
        if (!pushChunk(s_->stream, *s_->out, chunk, s_->first ? s_->header : QByteArray(), false)) {
            *error = QStringLiteral("不能写备份的文件");
            return false;
        }
        s_->first = false;
    }
    return true;
}

bool ArchiveEncryptor::finish(QString* error) {
    // With nothing written, this pushes one empty final chunk (17 bytes) that still carries the
    // header as additional data. The reader therefore always finds at least one chunk.
    if (!pushChunk(s_->stream, *s_->out, s_->pending, s_->first ? s_->header : QByteArray(), true)) {
        *error = QStringLiteral("不能写备份的文件");
        return false;
    }
    s_->pending.clear();
    return true;
}

// ---- reading ----

struct ArchiveDecryptor::State {
    QIODevice* in = nullptr;
    crypto_secretstream_xchacha20poly1305_state stream{};
    QByteArray header;
    qint64 plainSize = 0;
    qint64 done = 0;
    bool first = true;
    bool ended = false;
};

ArchiveDecryptor::ArchiveDecryptor() : s_(std::make_unique<State>()) {}
ArchiveDecryptor::~ArchiveDecryptor() { sodium_memzero(&s_->stream, sizeof s_->stream); }
qint64 ArchiveDecryptor::plainSize() const { return s_->plainSize; }

ArchiveDecryptor::Outcome ArchiveDecryptor::begin(QIODevice& in, const ArchiveKey& key, QString* error) {
    if (!sodiumReady()) {
        *error = QStringLiteral("加密库不能初始化");
        return Outcome::Unreadable;
    }
    s_->in = &in;
    QByteArray h;
    // A short read or a wrong magic both land here. A file that begins with the magic but is
    // shorter than 96 bytes counts as damaged, while anything else counts as not encrypted.
    if (!readExactly(in, h, kHeaderBytes) || !h.startsWith(kMagic)) {
        if (h.startsWith(kMagic)) {
            *error = damagedText();
            return Outcome::Damaged;
        }
        *error = QStringLiteral("不是加密的备份文件");
        return Outcome::NotEncrypted;
    }
    const auto kind = ArchiveKey::Kind(quint8(h[8]));
    if (kind != ArchiveKey::Kind::Passphrase && kind != ArchiveKey::Kind::KeyFile) {
        *error = damagedText();
        return Outcome::Damaged;
    }
    // A mismatched kind is reported before any key is derived, and the message names the kind of
    // key the file needs.
    if (kind != key.kind) {
        *error = QStringLiteral("这个备份文件是加密的,需要它的") + KeyKindText(kind);
        return Outcome::WrongKey;
    }
    const quint64 ops = qFromLittleEndian<quint64>(h.constData() + 16);
    const quint64 mem = qFromLittleEndian<quint64>(h.constData() + 24);
    // Costs beyond what any writer of ours uses are damage, not a reason to take all memory.
    if (kind == ArchiveKey::Kind::Passphrase &&
        (ops < crypto_pwhash_OPSLIMIT_MIN || ops > crypto_pwhash_OPSLIMIT_SENSITIVE * 4 || mem < crypto_pwhash_MEMLIMIT_MIN ||
         mem > crypto_pwhash_MEMLIMIT_SENSITIVE)) {
        *error = damagedText();
        return Outcome::Damaged;
    }
    const QByteArray salt = h.mid(32, kSaltBytes);
    const QByteArray check = h.mid(32 + kSaltBytes, kCheckBytes);
    s_->plainSize = qint64(qFromLittleEndian<quint64>(h.constData() + 32 + kSaltBytes + kCheckBytes));
    unsigned char k[kKeyBytes];
    if (!deriveKey(key, salt, ops, mem, k)) {
        *error = QStringLiteral("口令解密时内存不足");
        return Outcome::Unreadable;
    }
    // The key is wiped on the wrong-key path too, before returning.
    if (keyCheck(k) != check) {
        sodium_memzero(k, sizeof k);
        *error = wrongKeyText(kind);
        return Outcome::WrongKey;
    }
    const auto* streamHeader = reinterpret_cast<const unsigned char*>(h.constData() + kHeaderBytes - kStreamHeader);
    // The stream header is the last 24 bytes of the 96-byte header.
    const int rc = crypto_secretstream_xchacha20poly1305_init_pull(&s_->stream, streamHeader, k);
    sodium_memzero(k, sizeof k);
    if (rc != 0) {
        *error = damagedText();
        return Outcome::Damaged;
    }
    // The whole header is kept as the first chunk's additional data, matching what the encryptor
    // authenticated.
    s_->header = h;
    return Outcome::Ok;
}

ArchiveDecryptor::Outcome ArchiveDecryptor::read(QByteArray& plain, bool& end, QString* error) {
    plain.clear();
    end = false;
    // After the final chunk, every further call returns Ok with an empty piece and end set.
    if (s_->ended) {
        end = true;
        return Outcome::Ok;
    }
    QByteArray length;
    if (!readExactly(*s_->in, length, 4)) {
        *error = damagedText();  // cut before the final chunk
        return Outcome::Damaged;
    }
    const qint32 n = qFromLittleEndian<qint32>(length.constData());
    // Valid frames hold 17 to 65553 bytes, which is an empty final chunk up to a full 64 KiB chunk
    // plus its tag. Larger lengths are refused before any allocation.
    if (n < int(crypto_secretstream_xchacha20poly1305_ABYTES) || n > kChunk + int(crypto_secretstream_xchacha20poly1305_ABYTES)) {
        *error = damagedText();
        return Outcome::Damaged;
    }
    QByteArray cipher;
    if (!readExactly(*s_->in, cipher, n)) {
        *error = damagedText();
        return Outcome::Damaged;
    }
    plain.resize(n - int(crypto_secretstream_xchacha20poly1305_ABYTES));
    unsigned long long got = 0;
    unsigned char tag = 0;
    const QByteArray ad = s_->first ? s_->header : QByteArray();
    if (crypto_secretstream_xchacha20poly1305_pull(
            &s_->stream, reinterpret_cast<unsigned char*>(plain.data()), &got, &tag,
            reinterpret_cast<const unsigned char*>(cipher.constData()), quint64(cipher.size()),
            ad.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(ad.constData()), quint64(ad.size())) != 0) {
        plain.clear();
        *error = damagedText();
        return Outcome::Damaged;
    }
    s_->first = false;
    plain.resize(int(got));
    s_->done += got;
    if (tag == crypto_secretstream_xchacha20poly1305_TAG_FINAL) {
        // Nothing may follow the final chunk, and the size must be the one promised.
        if (!s_->in->atEnd() || s_->done != s_->plainSize) {
            plain.clear();
            *error = damagedText();
            return Outcome::Damaged;
        }
        s_->ended = true;
        end = true;
    }
    return Outcome::Ok;
}

bool KeyOpensArchive(const QString& path, const QList<ArchiveKey>& keys) {
    // The file is reopened for each key because begin consumes the header from the device. An
    // empty key list, or a file that cannot be opened, gives false.
    for (const ArchiveKey& key : keys) {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly)) return false;
        ArchiveDecryptor d;
        QString error;
        if (d.begin(in, key, &error) == ArchiveDecryptor::Outcome::Ok) return true;
    }
    return false;
}

// ---- whole files ----

namespace {

// A new private file beside its final name, renamed into place once complete.
class NewFile {
public:
    // The staging name is the final path plus ".part".
    explicit NewFile(const QString& path) : path_(path), file_(path + QStringLiteral(".part")) {}
    ~NewFile() {
        // Without commit, the partial file is removed when the object goes out of scope, so every
        // early return in the callers cleans up.
        if (!done_) {
            file_.close();
            QFile::remove(file_.fileName());
        }
    }
    bool open() {
        // Fails if the final file already exists or a ".part" file is left over, since NewOnly
        // refuses an existing file.
        if (QFileInfo::exists(path_) || !file_.open(QIODevice::NewOnly | QIODevice::WriteOnly)) return false;
        MakePrivateFile(file_.fileName());
        return true;
    }
    QFile& file() { return file_; }
    bool commit() {
        const bool synced = file_.flush() && ::fsync(file_.handle()) == 0;
        file_.close();
        if (!synced || !MoveNoReplace(file_.fileName(), path_)) return false;
        done_ = true;
        return true;
    }

private:
    QString path_;
    QFile file_;
    bool done_ = false;
};

}  // namespace

QString DecryptArchiveFile(const QString& from, const QString& to, const ArchiveKey& key, bool* wrongKey) {
    if (wrongKey) *wrongKey = false;
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("不能读备份的文件: ") + from;
    ArchiveDecryptor d;
    QString error;
    const ArchiveDecryptor::Outcome o = d.begin(in, key, &error);
    if (o != ArchiveDecryptor::Outcome::Ok) {
        if (wrongKey) *wrongKey = o == ArchiveDecryptor::Outcome::WrongKey;
        return error;
    }
    // The output is created only after the header and key were accepted, so a wrong key leaves
    // nothing on disk.
    NewFile out(to);
    if (!out.open()) return QStringLiteral("不能写入文件: ") + to;
    for (bool end = false; !end;) {
        QByteArray plain;
        // A damaged frame, a cut file or a wrong size returns here, and out's destructor removes
        // the partial plaintext.
        if (d.read(plain, end, &error) != ArchiveDecryptor::Outcome::Ok) return error;
        if (out.file().write(plain) != plain.size()) return QStringLiteral("不能写入文件: ") + to;
    }
    if (!out.commit()) return QStringLiteral("不能写入文件: ") + to;
    return {};
}

QString EncryptArchiveFile(const QString& from, const QString& to, const ArchiveKey& key) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly)) return QStringLiteral("不能读文件: ") + from;
    NewFile out(to);
    if (!out.open()) return QStringLiteral("不能写备份的文件: ") + to;
    ArchiveEncryptor e;
    QString error;
    // The header records the input's size at this moment. If the input then yields a different
    // number of bytes, the archive will not decrypt.
    if (!e.begin(out.file(), key, in.size(), &error)) return error;
    while (!in.atEnd()) {
        const QByteArray piece = in.read(kChunk);
        if (in.error() != QFileDevice::NoError) return QStringLiteral("不能读文件: ") + from;
        if (!e.write(piece, &error)) return error + QStringLiteral(": ") + to;
    }
    if (!e.finish(&error)) return error + QStringLiteral(": ") + to;
    if (!out.commit()) return QStringLiteral("不能写备份的文件: ") + to;
    return {};
}

}  // namespace kv
