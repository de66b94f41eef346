#pragma once
// The daily settlement without widgets: held tickets dropped, the others moved to the
// kept tables under a new settlement number with its totals and goods rows, the
// working tables emptied, stock and member totals moved. All of it is one
// transaction: after any failure (or a kill) the database holds the whole
// settlement or none of it, and the working tickets are intact.

#include "data/Progress.h"
#include "pos/CashCount.h"
#include "pos/TenderLogic.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

struct SettlementRequest {
    QString date;      // the settlement date D, "YYYY-MM-DD"
    QString userName;  // SUM_NAME and CREATE_NAME
    QString note;      // the settlement's NOTE, asked before the work starts
    // For the benchmark's comparison only: every statement commits on its own, as
    // the old program ran it. Never use it for real work.
    bool autocommit = false;
    // The cash counted at the settlement (none when not counted), and who counted it.
    std::optional<double> countedCash;
    QString countUserId;
};

enum class SettlementOutcome { Settled, NothingToSettle, HeldDeleteFailed, Failed };

struct SettlementResult {
    SettlementOutcome outcome = SettlementOutcome::Failed;
    QString sumRecordId;   // S, when settled
    QStringList messages;  // goods and members whose totals could not be moved
    QString error;         // the system's message when not settled
    QString stepError;     // the failed step's own message, shown before the error
    QString detail;        // the engine's reason behind a failure, for logs
    // Unpaid tickets of tills whose sales screen is open: neither deleted nor settled.
    int ticketsLeft = 0;
    QStringList leftNotes; // one line per such till
    // What each tender took and paid back in the settled tickets, cash first.
    QList<TenderTotal> tenders;
    std::optional<CashCount> count;  // when the cash was counted
};

// The settlement's tenders and its cash count as lines of text ("现金: 收款 x 退款 y
// 合计 z"), for the message that ends it; none for a day of cash only without a count.
QStringList SettlementTenderLines(const SettlementResult& result);
// The tenders of a kept settlement, cash first.
QList<TenderTotal> SettlementTenders(const QString& sumRecordId);
// The settlement's cash count, none when it was not counted.
std::optional<CashCount> SettlementCashCount(const QString& sumRecordId);

// "收银机 N 正在收银,它的 K 张未结帐单据没有删除,留到下次日结"
QString LeftTicketsText(const QString& till, int count);

// What a settlement started now does with the working tickets: the paid and the credit
// ones are settled, the unpaid ones deleted, except those of tills whose sales screen
// is open, which stay for the next settlement.
struct TicketsToSettle {
    int paid = 0, credit = 0, unpaid = 0, kept = 0;
};
TicketsToSettle CountTicketsToSettle();
// "日结日期:YYYY年MM月DD日,已结帐的单据N张和赊帐的单据N张将日结,未结帐的单据N张将被删除
// ,是否开始日结", with the unpaid tickets that stay when there are such.
QString SettlementQuestion(const QString& date, const TicketsToSettle& tickets);
// "销售单据日结完成,日结编号:" + S
QString SettlementDoneText(const QString& sumRecordId);

// Runs the settlement on the main database; progress gets five passes. The unpaid tickets
// of a till whose sales screen is open (anywhere: the shop's users say which) stay.
SettlementResult RunSettlement(const SettlementRequest& request, ProgressSink& progress);

// The name stamped as SUM_NAME: the user's with this id, or the first administrator's
// when the id is empty; empty when there is no such user.
QString SettlementUserName(const QString& userId);

// The credit correction of a ticket row in the working or the kept tickets table: the
// customer, the note, the credit in the ticket's own group and the status ("赊帐"
// when the credit is not 0, else "已结帐"); no status rule or edit stamp. Settlement
// totals already written are not changed. False when the row could not be saved.
bool SetTicketCredit(const QString& table, const QString& sellRecordId, const QString& credit, const QString& client,
                     const QString& note);

// The cost price of a working line in its ticket's own group (RETURN_COST_PRICE on a
// return ticket, else SELL_COST_PRICE), as typed; no status rule or edit stamp. False
// when the text is no number or the row could not be saved.
bool SetLineCostPrice(const QString& sellRecordId, const QString& detailRecordId, bool returnTicket, const QString& price);

// The separator line after each message-list entry.
QString SettlementSeparator();

// The kept-line discount for the first line of a ticket whose discount X no line
// carries: kickback + X and real − X with two decimals, the percent recomputed
// (empty at 0 or 100).
struct FirstLineDiscount {
    QString kickback, realMoney, percent;
};
FirstLineDiscount SpreadTicketDiscount(double money, double kickback, double realMoney, double x);

}  // namespace kv
