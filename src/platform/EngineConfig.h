#pragma once
// Database aliases: [Aliases] of $KVSHOP_HOME/engine.ini map an alias to its data
// directory (the embedded engine) or to a server's connection string (PostgreSQL).

#include <QString>
#include <optional>

namespace kv {

QString EngineConfigFile();
std::optional<QString> AliasDirectory(const QString& alias);
bool RegisterAlias(const QString& alias, const QString& directory);

// Creates a shop's database with every table and reference row: in DIR (absent or
// empty), or on a server (a connection string or postgresql:// URI naming an existing
// database that holds none of our tables). Returns an error text in the program's
// words, empty on success.
QString CreateShopDatabase(const QString& location);
// The same, then registered as the alias.
QString CreateDatabase(const QString& location, const QString& alias);

}  // namespace kv
