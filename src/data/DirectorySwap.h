#pragma once
// Putting a prepared folder in the data directory's place. The swap is two renames
// (data -> old, prepared -> data); a journal beside the data directory, locked by the
// process that swaps, says what is under way, so a swap that a dead process left half
// done is completed by the next process that opens the shop, and the old folder is
// removed only once the new one is in place.

#include <QString>

namespace kv {

// The folder a data directory's path stands for: a symbolic link (a data folder kept on
// a second disk) is followed, also while it dangles, and the folders above are taken as
// they really are. Swaps, their journals and their staging folders happen there; the
// link stays as it is.
QString RealFolder(const QString& path);

// Swaps staging (a folder beside RealFolder(dataDir), complete and synced) into its place; the
// old data directory, when there is one, is removed afterwards. Empty when done, else the
// reason; the data directory is then as it was.
QString SwapDataDirectories(const QString& staging, const QString& dataDir);

// Completes a swap of dataDir that a dead process left. Throws ShopBusyError while a
// live process is swapping. Nothing happens when no swap was under way.
void RecoverDirectorySwap(const QString& dataDir);

// The journal of a swap of dataDir (hidden, beside it).
QString SwapJournalPath(const QString& dataDir);

// For tests: a process whose KVSHOP_FAULT names this point kills itself here, as a
// power cut or kill -9 would stop it.
void FaultPoint(const char* name);
// For tests: true when KVSHOP_FAULT names this point; the caller then plays the fault
// (a connection dropped at that moment) and goes on.
bool FaultArmed(const char* name);

}  // namespace kv
