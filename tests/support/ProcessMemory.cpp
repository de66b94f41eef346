/*
 * Reads this process's resident memory from Linux's /proc/self: statm gives resident pages,
 * multiplied by the page size, and status gives the RssAnon line in kB. Both functions return 0
 * when the file cannot be opened or the figure is not found.
 */
#include "ProcessMemory.h"

#include <cstdio>
#include <unistd.h>

namespace kvtest {

std::size_t ResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long size = 0, resident = 0;
    const int n = std::fscanf(f, "%lu %lu", &size, &resident);
    std::fclose(f);
    // The second number in statm counts resident pages, not bytes.
    return n == 2 ? std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE)) : 0;
}

std::size_t ResidentAnonymousBytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    std::size_t kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "RssAnon: %zu kB", &kb) == 1) break;
    std::fclose(f);
    return kb * 1024;
}

}  // namespace kvtest
