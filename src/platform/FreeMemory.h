#pragma once
// Memory a closed window freed goes back to the system: the allocator keeps freed
// memory for the process otherwise, so a program that once showed a year's report would
// hold its size for the rest of the day.

namespace kv {

// Hands the free memory of the process's heap back to the system now.
void ReleaseFreeMemory();
// The same once the event loop is back (after a window being deleted is gone).
void ReleaseFreeMemorySoon();

}  // namespace kv
