#pragma once
// Everything a shop holds, read back as text to compare two shops row by row: per
// table its rows (each value by the schema's column type, so both engines read alike),
// sorted; and the template bodies by id, wherever the shop keeps them (files of a data
// directory, rows of SYS_PRINT_DATA_TABLE on a server).

#include "data/Database.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

namespace kvtest {

struct ShopContents {
    QMap<QString, QStringList> tables;  // SYS_PRINT_DATA_TABLE's rows are in bodies
    QMap<QString, QByteArray> bodies;
    int rows() const;
};

ShopContents ReadShopContents(kv::Database& db);
// What differs, a few rows per table at most; empty when the two hold the same.
QStringList ShopDifferences(const ShopContents& a, const ShopContents& b);

}  // namespace kvtest
