#pragma once
// What the kept tickets say about goods sold, shared by the reports, the charts and
// the order suggestions.

#include <QDate>
#include <QString>

namespace kv {

// The condition on kept ticket lines (alias "A." or empty) of the dates: a line's own
// SELL_DATE, or its ticket's date for a line kept without one.
// goodsOrder: the statement groups by goods over many days.
QString SettledLinesInRange(const QString& alias, const QDate& from, const QDate& to, bool goodsOrder = true);

}  // namespace kv
