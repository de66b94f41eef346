#pragma once
// Passwords are kept only as salted Argon2id hashes (libsodium's crypto_pwhash_str with
// its interactive limits: 2 passes over 64 MiB, some 0.1 s per logon on a till). Every
// place that stores or checks a password goes through this pair.

#include <QString>

namespace kv {

// The longest password the entry boxes accept, in characters.
inline constexpr int kPasswordMaxChars = 64;
// Width of USE_PASSWORD: holds the encoded hash string (about 97 characters).
inline constexpr int kPasswordHashWidth = 128;

// The encoded hash of a password (already trimmed by the caller when the window trims).
// Throws DatabaseError when the hash cannot be computed (out of memory).
QString HashPassword(const QString& password);
// True when the password matches the stored encoded hash. A stored value that is not
// a hash of ours (plain text, empty, null) never matches.
bool VerifyPassword(const QString& password, const QString& stored);
// True when the stored value is a hash of ours, so it is never hashed again.
bool IsPasswordHash(const QString& stored);

}  // namespace kv
