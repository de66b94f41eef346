#pragma once
// What to order, without widgets: per provider, the goods below their lower limit or
// whose stock runs out within N days at the average daily sales of the last 28 days,
// with a quantity that brings them up to their upper limit; and the draft stock-in
// document that a provider's list becomes. What drafts not yet verified bring in counts
// as stock already, so a draft is never suggested twice.

#include <QDate>
#include <QString>
#include <QVector>

namespace kv {

inline constexpr int kSalesDays = 28;
inline constexpr int kDefaultOrderDays = 7;
inline constexpr const char* kOrderDaysSetting = "KVOrderDays";

// The look-ahead N: the per-machine setting, else 7.
int OrderDays();
void SaveOrderDays(int days);

struct OrderLine {
    QString providerId, providerName;  // of the goods' latest stock-in; empty when never bought
    QString goodsId, goodsName, unit, typeId;
    double stock = 0, lowerLimit = 0, upperLimit = 0;
    double onOrder = 0;     // on stock-in documents not yet verified
    double dailySales = 0;  // average over the 28 days before the day
    double quantity = 0;    // suggested
    double price = 0;       // the latest stock-in price
    bool belowLimit = false;
};

// The goods to order as of `day` (sales of the 28 days before it), ordered by
// provider and goods code.
QVector<OrderLine> SuggestOrders(const QDate& day, int days);
// The quantity that brings the stock up to the upper limit; without an upper limit up
// to the lower limit or N days of sales, whichever is more. Whole units, rounded up.
double SuggestedQuantity(double stock, double lowerLimit, double upperLimit, double dailySales, int days);

// A draft stock-in ("未审核") for the provider with the lines; its record id. All or
// nothing; throws on failure.
QString MakeDraftStockIn(const QString& providerId, const QString& providerName, const QVector<OrderLine>& lines,
                         const QString& user, const QDate& date);

}  // namespace kv
