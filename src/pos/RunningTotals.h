#pragma once
// The cashier's running totals over the tickets not yet in a daily settlement, and
// their printout for the receipt printer.

#include "pos/PosSettings.h"
#include "pos/TenderLogic.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kv {

struct RunningTotals {
    // "收款金额" and "退款总额" (sellCash, returnCash) are what was taken and paid back by
    // every tender; `tenders` says by which.
    double sellMoney = 0, sellKickback = 0, sellReal = 0, sellCash = 0, sellOwe = 0;
    double returnMoney = 0, returnKickback = 0, returnReal = 0, returnCash = 0, returnOwe = 0;
    QList<TenderTotal> tenders;
    // What the drawer should hold: the cash taken for sales less the cash paid back.
    double cashTotal() const { return tenders.isEmpty() ? sellCash - returnCash : CashNet(tenders); }
};

// The sums of the tickets this cashier took the money for.
RunningTotals LoadRunningTotals(const QString& cashier);

struct TotalsHeading {
    QString storeName, cashierName, cashierId, date;  // date as shown: YYYY年MM月DD日
};

// The printout's lines for a serial printer: alignment commands included.
QList<QByteArray> TotalsPrintoutSerial(const RunningTotals& t, const TotalsHeading& h, const PosSettingsData& s);
// The same lines without printer commands, for the parallel port.
QList<QByteArray> TotalsPrintoutPlain(const RunningTotals& t, const TotalsHeading& h, const PosSettingsData& s);
// Prints them by the settings; nothing with "普通打印机". True when they went out.
bool PrintRunningTotals(const RunningTotals& t, const TotalsHeading& h);

}  // namespace kv
