#pragma once
// The till's name-search list: the goods look-up read as pages of rows for the data
// selection window, whatever the number of matches.

#include "controls/PagedRowsModel.h"
#include "data/GoodsLookup.h"

#include <vector>

namespace kv {

class Database;

// The list's shown columns: code, name, unit, price, member price (money with the
// sales document's decimals); then the hidden category, cost and record id. A count
// already made for the text is not made again.
PagedRows GoodsForSaleRows(Database& db, const QString& text, int moneyDecimals, int found = -1);
QStringList GoodsListTitles();
std::vector<int> GoodsListWidths();  // display widths in characters
QList<int> GoodsListNumbers();       // the right-aligned columns
GoodsForSale GoodsFromListRow(const QStringList& row);

}  // namespace kv
