#pragma once
// The shop-month ledger: a seeded random month of a shop's events driven through the
// logic the windows call (tickets with every tender, split payments, member cards, line
// and ticket discounts, credit, held and recalled tickets, returns against the original
// ticket, reprints, cashier changes with cash counts, daily settlements; stock-ins and
// stock-returns with verification, payments and refunds, stock takes, price changes,
// order suggestions turned into stock-ins), and beside it an independent ledger that
// computes from the events alone, never reading the program's tables, what every figure
// the owner reads must be. Then each figure is read where the owner reads it (receipt
// bytes, running totals window and printout, the settlement's question, message, window
// rows, PDF text of the prints, workbook cells, payables, members, goods, charts) and
// compared. The first difference is reported with the events that led to it.

#include <QDate>
#include <QString>
#include <QStringList>

namespace kvtest {

struct MonthPlan {
    quint32 seed = 1;
    int days = 6;        // from `start`
    int tickets = 24;    // per day
    int documents = 10;  // purchase documents over the month
    QDate start{2026, 3, 2};
    // Seed, days, tickets and documents from KVSHOP_LEDGER ("seed,days,tickets,documents"),
    // each part optional, over the defaults above.
    static MonthPlan fromEnvironment();
};

struct MonthResult {
    QString difference;   // the first figure that differs, empty when every one agrees
    QStringList trail;    // the events that led to it
    int figures = 0;      // figures compared
    int events = 0;       // events driven
    int ticketsPaid = 0;  // paid and credit tickets
    double seconds = 0;
    QString report() const;  // the difference and its trail, for the test's failure
};

// Runs the plan on the open main database, a new shop, writing its prints into `folder`.
MonthResult RunShopMonth(const MonthPlan& plan, const QString& folder);

}  // namespace kvtest
