#pragma once
// Moving a shop's rows between two databases of any engines: a restore into a server
// (from the archive's file) and `kvshop-admin migrate` (file to server and back). The
// target's rows are replaced in one transaction, all or nothing; afterwards both sides
// are compared table by table, by rows and by the sums of their amounts.

#include <QString>
#include <QStringList>

namespace kv {

class Database;

// Replaces every row of the shop's tables in `to` by the rows of `from` (columns both
// have), template bodies included, in one transaction of `to`. Throws on failure (then
// `to` is unchanged).
void CopyShopRows(Database& from, Database& to);

// The differences between two shops: per table the row count and the sum of every
// number column. Empty when they hold the same.
QStringList CompareShops(Database& a, Database& b);

// Template bodies of a shop: files of the data directory on the embedded engine, rows
// of SYS_PRINT_DATA_TABLE on a server. Ids and bodies.
QList<std::pair<QString, QByteArray>> ReadTemplateBodies(Database& db);
void WriteTemplateBodies(Database& db, const QList<std::pair<QString, QByteArray>>& bodies);

}  // namespace kv
