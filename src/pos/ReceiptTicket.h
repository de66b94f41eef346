#pragma once
// A ticket of the front desk as its receipt sees it: the row of
// KV_POS_SELL_MASTER_TABLE and its lines of KV_POS_SELL_DETAIL_TABLE, with the
// amounts of the ticket's kind (the SELL_ or the RETURN_ columns).

#include <QList>
#include <QString>
#include <optional>

namespace kv {

struct ReceiptLine {
    QString DetailRecordId;
    QString EndproductId;
    QString EndproductName;
    QString EndproductUnit;
    // The display fields of the kind: number and price as their field texts.
    QString Number;
    QString Price;
    double Money = 0;
    double KickbackMoney = 0;
    double RealMoney = 0;
    QString KickbackPercent;
};

// A tender the ticket was paid with: what was handed over, what it paid of the ticket.
struct ReceiptTender {
    QString Name;
    bool Cash = false;
    double Tendered = 0, Net = 0;
    QString Reference;  // a scanned payment code
};

struct ReceiptTicket {
    QString SellId;
    QString SellRecordId;
    QString Kind;  // "商品销售" or "客户退货": which column group the amounts come from
    QString SellDate;
    QString SellTime;
    QString Status;
    QString MemberId;  // CLIENT_ID: the member on the ticket, empty when none
    QString MemberName;
    QString Points;  // SELL_INTEGRAL as its field text
    double TotalMoney = 0;
    double KickbackMoney = 0;
    double TotalRealMoney = 0;
    double TotalOweMoney = 0;
    QString KickbackPercent;
    QList<ReceiptLine> Lines;
    QList<ReceiptTender> Tenders;
    QString OriginalSellId;  // a return: the ticket it takes goods back from
    QString Reprinted;       // when printed again: the time, "YYYY-MM-DD hh:mm"
    QString TillId;          // the till that rang it up, on a shop whose tills are numbered

    bool returning() const;
    // The receipt names the tenders when there is more than one, or one that is not cash.
    bool listsTenders() const;
};

// What a receipt says was paid: tendered and change, or the paid part and the credit.
struct ReceiptPayment {
    bool paid = true;
    double a = 0, b = 0;
};
// From the stored ticket and its tenders (a ticket paid before tenders were kept shows
// its amount due as tendered).
ReceiptPayment ReceiptPaymentOf(const ReceiptTicket& ticket);
// The record id of the ticket this cashier was paid for last, empty when none.
QString LastPaidTicket(const QString& cashier);

// The ticket with its lines in the order they were written; none when the row is
// missing. The kind is the row's SELL_TYPE, or `kind` when the row has none.
std::optional<ReceiptTicket> LoadReceiptTicket(const QString& sellRecordId, const QString& kind);

// The field names and labels the sales screen offers a receipt template.
QList<QPair<QString, QString>> SalesPrintFields();

}  // namespace kv
