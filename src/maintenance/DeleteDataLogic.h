#pragma once
// Deletion of old data without widgets: the six options, their statements, the year
// check, and the run (each option one transaction, then the tables packed).

#include <QString>
#include <QStringList>

namespace kv {

enum class DeleteOption { SettlementDate = 0, SalesYear, GiftsYear, StockYear, Members, Everything };

// The radio list's texts, in order.
QStringList DeleteOptionTexts();

// The statements of an option. value: the settlement date as "MM/DD/YYYY" for option 0,
// the four-digit year for options 1 to 3, ignored otherwise.
QStringList DeleteStatements(DeleteOption option, const QString& value);

// Empty when the text is a year of four digits; else the year window's message.
QString CheckDeleteYear(const QString& text);

// Runs the option's statements in one transaction on RORareDidoZuvi and then packs the
// tables. Empty when done; else "数据删除过程发生错误" and nothing is deleted (when the
// pack fails the deletion stays and the message is the same).
QString RunDeleteOption(DeleteOption option, const QString& value);

}  // namespace kv
