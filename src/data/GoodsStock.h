#pragma once
// The shared stock update of settlement, stock-in and stock-return.

#include <QString>
#include <QVariant>

namespace kv {

enum class StockDirection { In, Out };

struct Rounding {
    int decimals = 2;
    QString mode = QStringLiteral("四舍五入");
};

enum class StockUpdateResult { Ok = 0, GoodsNotFound = 1, UpdateFailed = 2 };

// Reads the goods' quantity and cost and writes the moved ones, with the row locked in
// between (in the caller's transaction, or in one of its own).

StockUpdateResult UpdateGoodsStock(const QString& goodsId, const QString& goodsName, StockDirection direction,
                                   double quantity, bool recomputeCost, double documentCost,
                                   const Rounding& quantityRounding, const Rounding& priceRounding);

class Database;

// Locks the goods rows that the lines of one document name (lines in `linesTable` whose
// `keyColumn` is `key`), in goods order, inside the caller's transaction: a document that
// moves several goods takes them all before it reads any, in the order every such
// writer uses.
void LockGoodsOfLines(Database& db, const QString& linesTable, const QString& keyColumn, const QVariant& key);

// The moving-average cost after the movement; exposed for the document windows' previews.
double MovingAverageCost(double oldQuantity, double oldCost, StockDirection direction, double quantity,
                         double documentCost);

}  // namespace kv
