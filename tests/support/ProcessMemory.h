#pragma once
// The memory this process holds in RAM (resident set), as the system counts it.

#include <cstddef>

namespace kvtest {

// Bytes resident now (/proc/self/statm); 0 where the system does not say.
std::size_t ResidentBytes();
inline double ResidentMb() { return double(ResidentBytes()) / (1024.0 * 1024.0); }
// Of them, the process's own memory (its heap and stacks), without the pages of files it
// reads (libraries, fonts) that the system shares and drops at will.
std::size_t ResidentAnonymousBytes();
inline double ResidentAnonymousMb() { return double(ResidentAnonymousBytes()) / (1024.0 * 1024.0); }

}  // namespace kvtest
