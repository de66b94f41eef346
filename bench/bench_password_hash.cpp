// The cost of a logon now that passwords are kept as Argon2id hashes: one hash (a new
// password) and one verification (a logon), against the plain comparison they replace.
#include "BenchUsage.h"
#include "data/PasswordHash.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace kv;

int main(int argc, char** argv) {
    const char* usage = "Usage: bench_password_hash\n"
                        "  the cost of hashing and verifying a password\n";
    if (const int code = BenchUsage(argc, argv, usage); code >= 0) return code;
    // Mixes non-ASCII text, a quote and a percent sign with forty letters, 43 characters in all,
    // so the hash works on multi-byte text and on characters that SQL or format strings treat
    // specially.
    const QString password = QStringLiteral("口令'%") + QStringLiteral("x").repeated(40);
    constexpr int rounds = 10;
    QElapsedTimer timer;

    timer.start();
    QString stored;
    for (int i = 0; i < rounds; ++i) stored = HashPassword(password);
    // Each figure is the mean of ten calls; stored keeps the last hash for the verification below.
    const double hashMs = timer.nsecsElapsed() / 1e6 / rounds;

    timer.restart();
    int ok = 0;
    for (int i = 0; i < rounds; ++i) ok += VerifyPassword(password, stored) ? 1 : 0;
    const double verifyMs = timer.nsecsElapsed() / 1e6 / rounds;

    timer.restart();
    int same = 0;
    constexpr int plainRounds = 1000000;
    // Alternates between an empty string and the first 44 characters of the hash; counting matches
    // into same and printing it keeps the result in use.
    for (int i = 0; i < plainRounds; ++i) same += (password == stored.left(i % 2 ? 0 : 44)) ? 1 : 0;
    const double plainMs = timer.nsecsElapsed() / 1e6 / plainRounds;

    std::printf("hash (new password):   %8.1f ms\n", hashMs);
    std::printf("verify (one logon):    %8.1f ms  (%d of %d matched)\n", verifyMs, ok, rounds);
    std::printf("plain comparison:      %8.6f ms  (%d)\n", plainMs, same);
    std::printf("logon cost ratio:      %8.0fx the plain comparison\n", verifyMs / plainMs);
    std::printf("stored length:         %8lld characters (column width %d)\n", (long long)stored.size(), kPasswordHashWidth);
    // Exits with 1 unless all ten verifications matched.
    return ok == rounds ? 0 : 1;
}
