#pragma once
// The usage line of a benchmark: shown for -h or --help instead of running (a run fills
// a shop for minutes), and for an option the benchmark does not know.

#include <cstdio>
#include <cstring>
#include <initializer_list>

// -1 when the benchmark may run; else the exit code after the usage was printed (0 for
// help, 2 for an unknown option). `options` are the ones the benchmark takes itself.
inline int BenchUsage(int argc, char** argv, const char* usage, std::initializer_list<const char*> options = {}) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strcmp(a, "-h") == 0 || std::strcmp(a, "--help") == 0) {
            std::printf("%s", usage);
            return 0;
        }
        if (a[0] != '-' || (a[1] >= '0' && a[1] <= '9')) continue;
        bool known = false;
        for (const char* o : options) known = known || std::strcmp(a, o) == 0;
        if (!known) {
            std::fprintf(stderr, "%s: unknown option %s\n%s", argv[0], a, usage);
            return 2;
        }
    }
    return -1;
}
