#pragma once
// Where this machine keeps its settings: $KVSHOP_HOME, by default ~/.config/kvshop.

#include <QString>

namespace kv {

QString KvshopHome();
// The default data directory of a new local database.
QString DefaultDataDir();
// Where the nightly backup goes when no folder was chosen: beside the default data
// directory, in the user's data folder.
QString DefaultBackupDir();
// The name the operating system knows this process's user by.
QString LoginName();

}  // namespace kv
