#pragma once
// Rows written straight into a test shop: categories, goods with stock and prices,
// kept tickets with their lines, purchase documents. Each helper fails the test on a
// refused write.

#include <QDate>
#include <QString>

namespace kvtest {

struct GoodsRow {
    QString id, name, type;
    double stock = 0, cost = 0, price = 0;
    double lower = 0, upper = 0;  // stock limits, 0 when none
    QString unit = QStringLiteral("个");
};

// Every right of every program of the menu for a user.
void GrantEveryProgram(const QString& user);

void AddCategory(const QString& id, const QString& name, const QString& prior = QStringLiteral("G001"), int order = 1);
void AddGoods(const GoodsRow& g);
// The stock of a goods as stored (-1 when it is gone).
double StockOf(const QString& id);

// A kept (settled) ticket and a sale line on it; the line carries the ticket's date
// unless lineDated is false (lines kept before the lines had dates).
void AddKeptTicket(const QString& id, const QDate& day, const QString& time = QStringLiteral("10:00:00"),
                   double realMoney = 0, double costMoney = 0, const QString& client = {});
void AddKeptLine(const QString& lineId, const QString& ticketId, const QDate& day, const QString& goods, const QString& name,
                 const QString& type, double number, double realMoney, double cost, bool lineDated = true);

// A verified purchase document of the provider.
void AddStockIn(const QString& record, const QDate& day, const QString& providerId, const QString& providerName);
void AddStockInLine(int line, const QString& record, const QString& goods, const QString& name, double number, double price);

}  // namespace kvtest
