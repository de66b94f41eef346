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

// What a move of the shop into a new database did.
struct ShopMoveResult {
    QString error;            // why it could not be done, in the system's words; empty when done
    QStringList differences;  // the two sides disagreed after the copy (then nothing stays)
    QString location;         // the new database as the user knows it
    int tables = 0;
};

// Copies every row of `from` (and its template bodies) into a new database at `target`:
// a folder that is absent or empty, or an empty database of a server. Afterwards both
// sides are compared row by row. When anything fails or differs, the target is left as
// it was found (the server's part is one transaction; a folder's new files go again), so
// the same command can simply be run again.
ShopMoveResult MoveShop(Database& from, const QString& target);

// What a new shop in a folder adds to the disk (the folder, its parent, the installation
// marker), so that a failure can take it away again.
class MadeShopFolder {
public:
    explicit MadeShopFolder(const QString& location);
    void takeAway() const;

private:
    QString dir_, parent_, marker_;
    bool dirExisted_ = false, parentExisted_ = false, markerExisted_ = false;
};

// Template bodies of a shop: files of the data directory on the embedded engine, rows
// of SYS_PRINT_DATA_TABLE on a server. Ids and bodies.
QList<std::pair<QString, QByteArray>> ReadTemplateBodies(Database& db);
void WriteTemplateBodies(Database& db, const QList<std::pair<QString, QByteArray>>& bodies);

}  // namespace kv
