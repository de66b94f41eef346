#pragma once
// What a person sees while the program waits for another process writing the shop:
// the wait cursor and a status line at the foot of the active window.

namespace kv {

void InstallBusyWaitDisplay();

}  // namespace kv
