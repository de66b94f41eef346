/*
 * Wraps libsodium's Argon2id string hashing. HashPassword makes an encoded hash, VerifyPassword
 * checks a password against one, and IsPasswordHash judges by shape alone whether a stored value
 * is such a hash. Both hashing calls start libsodium first.
 */
#include "data/PasswordHash.h"

#include "data/Errors.h"

#include <sodium.h>

namespace kv {
namespace {

void initSodium() {
    // Initialised once per process. A failed start is remembered, so every later call throws
    // again.
    static const bool ready = sodium_init() >= 0;
    if (!ready) throw DatabaseError(QStringLiteral("口令加密库不能初始化"));
}

}  // namespace

QString HashPassword(const QString& password) {
    initSodium();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw DatabaseError(QStringLiteral("口令加密时内存不足"));
    // The encoded hash is NUL-terminated ASCII, so Latin-1 reads it unchanged.
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored) {
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) && stored.size() < kPasswordHashWidth &&
           stored.size() > 60;
}

bool VerifyPassword(const QString& password, const QString& stored) {
    // A value that does not have the shape of our hash never reaches libsodium.
    if (!IsPasswordHash(stored)) return false;
    initSodium();
    const QByteArray hash = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

}  // namespace kv
