#pragma once
// The memory this process holds in RAM (resident set), as the system counts it.

#include <cstddef>

namespace kvtest {

// Bytes resident now (/proc/self/statm); 0 where the system does not say.
std::size_t ResidentBytes();
inline double ResidentMb() { return double(ResidentBytes()) / (1024.0 * 1024.0); }

}  // namespace kvtest
