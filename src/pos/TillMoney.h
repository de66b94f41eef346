#pragma once
// Money at the front desk is always shown with the decimals of the sales document, so
// a price of 5.5 reads 5.50 beside an amount of 5.50.

#include <QString>

namespace kv {

// The amount with the document's decimals; a value more precise than that (a price of
// 3.456 at two decimals) keeps its own digits rather than showing another price.
QString TillMoney(double value, int decimals);
// The same from a text as stored or typed; an empty text stays empty.
QString TillMoney(const QString& text, int decimals);
// The grids' display format of such amounts: "0.00" for two decimals.
QString TillMoneyFormat(int decimals);

}  // namespace kv
