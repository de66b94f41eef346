#pragma once
// A shop arriving on a machine that has none yet: its backup archive becomes the
// machine's shop in one step.

#include <QString>

namespace kv {

// Makes a new shop at `location` (a folder that is absent or empty, or a server
// database that holds no shop), restores the archive over it and registers `alias` for
// it. When anything fails nothing is registered and what was made for it goes again.
// Empty when done, else the reason in the system's words.
QString RestoreAsNewShop(const QString& archive, const QString& location, const QString& alias);

}  // namespace kv
