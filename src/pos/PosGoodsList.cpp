/*
 * Adapts the goods look-up to the paged row source the selection list reads: one callback counts
 * the matches, another fetches a page and turns each match into eight text columns, of which the
 * titles and widths describe the first five. GoodsFromListRow reads such a row back by the same
 * positions, so the column order in the page callback and in GoodsFromListRow must stay the same.
 */
#include "pos/PosGoodsList.h"

#include "data/Amounts.h"
#include "data/DataSet.h"
#include "pos/TillMoney.h"

namespace kv {

PagedRows GoodsForSaleRows(Database& db, const QString& text, int moneyDecimals, int found) {
    PagedRows rows;
    // db is captured by reference, so the Database must outlive the returned rows; example:
    // found=37 with an empty narrowing text gives 37 without a query, while narrowing "ab" always
    // counts again.
    rows.count = [&db, text, found](const QString& narrow) {
        return narrow.isEmpty() && found >= 0 ? found : CountGoodsForSale(db, text, narrow);
    };
    rows.rows = [&db, text, moneyDecimals](const QString& narrow, int offset, int count) {
        QList<QStringList> page;
        for (const GoodsForSale& g : GoodsForSalePage(db, text, narrow, offset, count))
            page << QStringList{g.code,     g.name,
                                g.unit,     TillMoney(g.sellPrice, moneyDecimals),
                                TillMoney(g.memberPrice, moneyDecimals), g.typeId,
                                NumberText(g.costPrice), g.recordId};
        return page;
    };
    return rows;
}

QStringList GoodsListTitles() {
    return {QStringLiteral("商品编码"), QStringLiteral("商品名称"), QStringLiteral("单位"), QStringLiteral("商品售价"),
            QStringLiteral("会员售价")};
}

std::vector<int> GoodsListWidths() { return {16, 50, 10, 10, 10}; }
// Indices 3 and 4 are the sell and member price columns.
QList<int> GoodsListNumbers() { return {3, 4}; }

// The shown prices read back exactly: TillMoney never drops a digit of the value.
GoodsForSale GoodsFromListRow(const QStringList& row) {
    GoodsForSale g;
    // row.value gives an empty text for a missing column instead of failing.
    g.code = row.value(0);
    g.name = row.value(1);
    g.unit = row.value(2);
    g.sellPrice = ParseMoney(row.value(3));
    g.memberPrice = ParseMoney(row.value(4));
    g.typeId = row.value(5);
    g.costPrice = ParseMoney(row.value(6));
    g.recordId = row.value(7);
    return g;
}

}  // namespace kv
