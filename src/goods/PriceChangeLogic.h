#pragma once
// Selling-price changes without widgets: the goods of a category or a selection
// changed by a percentage or an amount, each change kept with the old and new price,
// who and when; and the shelf labels of just the goods a change touched.

#include "printing/ReportEngine.h"

#include <QDateTime>
#include <QString>
#include <QVector>

namespace kv {

enum class PriceChangeMode { Percent, Amount };

struct PriceChangeGoods {
    QString id, name;
};

// The new price in yuan with fen (rounded half up).
double NewSellPrice(double oldPrice, PriceChangeMode mode, double value);
// "按百分比+10%" or "按金额-0.50", kept with each change.
QString PriceChangeModeText(PriceChangeMode mode, double value);

// What a change takes from the list on the screen: the current goods alone, the goods
// picked (two or more), or every goods of the list when all of them are picked.
enum class PriceChangeScope { Current, Picked, WholeList };
struct PriceChangeTargets {
    PriceChangeScope scope = PriceChangeScope::Current;
    QVector<PriceChangeGoods> goods;  // empty: nothing to change
};
PriceChangeTargets PickPriceChangeGoods(const QVector<PriceChangeGoods>& list, const QList<int>& pickedRows, int currentRow);
// The question that names what changes: the goods with its code, the number picked, or
// the whole list of the scope ("全部商品" or a category).
QString PriceChangeQuestion(const PriceChangeTargets& targets, const QString& scopeName, PriceChangeMode mode, double value);

// The goods of a category condition (on ENDPRODUCT_TYPE_ID; empty: every goods).
QVector<PriceChangeGoods> GoodsOfCategory(const QString& condition);

struct PriceChangeResult {
    QString record;  // the change's id, empty when nothing changed or on failure
    int changed = 0;
    QString error;   // the message when nothing was written
};
// Changes the prices of the goods, all or nothing; goods whose price stays are left out.
PriceChangeResult ApplyPriceChange(const QVector<PriceChangeGoods>& goods, PriceChangeMode mode, double value,
                                   const QString& user, const QDateTime& when);

// The history, newest first; of one change when a record id is given.
QString PriceHistorySql(const QString& changeRecordId = {});

// Shelf labels of the goods of one change: name, new price, unit and the code's bars.
TReportLayout ShelfLabelLayout(const QString& changeRecordId);

}  // namespace kv
