#pragma once
// Counting the cash in the drawer: at a cashier change (what this cashier took in cash
// since the settlement, less what earlier counts of theirs already handed over) and at
// the settlement (the cash of every ticket it settles). The count, what the tickets say
// and the difference are stored with a row of the till's audit trail.

#include <QString>

namespace kv {

inline constexpr const char* kCountAtCashierChange = "交班";
inline constexpr const char* kCountAtSettlement = "日结";

struct CashCount {
    QString kind;                // kCountAtCashierChange or kCountAtSettlement
    QString userId, userName;    // whose cash was counted (the settling user at a settlement)
    double expected = 0, counted = 0;
    QString sumRecordId;         // the settlement's number, at a settlement
    double difference() const;   // counted − expected, two decimals
};

// The cash a cashier's drawer should hold now.
double ExpectedCashOfCashier(const QString& userName);
// The cash of the working tickets a settlement would take now (every cashier's).
double ExpectedCashToSettle();

// Writes the count and its audit row (inside the caller's transaction when there is one).
void WriteCashCount(const CashCount& count);
// "应有现金 x  实点现金 y  差额 z", two decimals.
QString CashCountText(const CashCount& count);

}  // namespace kv
