#pragma once
// Several tills selling at once on one shop, for the load test and its benchmark: each
// till is a process of its own (kvshop-loadtill) that drives the ticket logic without
// widgets (member cards, holds and recalls, returns, payments), while this process
// verifies stock-in bills and settles the day. Afterwards the shop is checked: every
// paid ticket settled exactly once, no line or tender without its ticket, stock and
// members' totals equal to what was sold, bought and returned, no till saw an error.

#include <QList>
#include <QString>
#include <QStringList>

namespace kvtest {

struct TillLoadPlan {
    int tills = 4;
    int tickets = 15;  // per till
    int lines = 6;     // per ticket
    int settlements = 2;
    int verifies = 2;
    int goods = 300;
    int members = 12;
};

// What one till process reports.
struct TillFigures {
    QString till;
    QList<double> scanMs, payMs;  // a scan: the look-up and the line saved
    QStringList paid;             // SELL_RECORD_ID of every ticket it paid
    int lines = 0;                // lines on those tickets
    QStringList errors;           // every message it was shown
    QString failure;              // the process itself failed
};

struct TillLoadResult {
    QList<TillFigures> tills;
    QList<double> settleMs, verifyMs;  // while the tills sold
    QList<int> settledTickets;         // how many tickets each of those settlements took
    double lastSettleMs = 0;           // the settlement after the tills stopped, on an idle shop
    int lastSettledTickets = 0;
    QStringList problems;              // what the checks found; empty when sound
    double seconds = 0;
};

// Runs the plan on the open main database (a new shop at `location`): fills goods,
// members and stock-in bills, starts the tills, settles and verifies meanwhile, settles
// what is left and checks. `tillProgram` is the kvshop-loadtill executable.
TillLoadResult RunTillLoad(const QString& location, const QString& tillProgram, const TillLoadPlan& plan);

// The till side, run by kvshop-loadtill: opens the shop at location as till `till`,
// sells `tickets` tickets and writes its figures as JSON to outFile. 0 on success.
int RunLoadTill(const QString& location, const QString& till, int tickets, int lines, int goods, int members,
                const QString& outFile);

// p-th percentile (0..100) of the values, 0 when empty.
double Percentile(QList<double> values, double p);

}  // namespace kvtest
