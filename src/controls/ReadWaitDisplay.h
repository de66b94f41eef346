#pragma once
// While a long read runs beside the program (ReadAside.h) the windows keep painting, a
// moment later a box says the program is busy, and Esc (or the box's button) stops the
// read. Nothing else is taken from the keyboard or the mouse until it ends.

namespace kv {

// Installs the display as the program's way of waiting for such reads.
void InstallReadWaitDisplay();

// How long a read goes before the box shows, in milliseconds.
inline constexpr int kReadWaitBoxAfterMs = 300;

}  // namespace kv
