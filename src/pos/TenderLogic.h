#pragma once
// How tickets are paid, without widgets: the shop's tenders (cash and the ways that
// are not: the phones' payment codes, bank cards), the split of one payment over
// several of them, what is stored of it, and the money each tender brought in over a
// set of tickets. Change comes from cash only; the till records the tenders and never
// calls a payment service (the shop's terminal takes the money).

#include "data/GoodsStock.h"

#include <QList>
#include <QString>
#include <QVariantHash>
#include <optional>

namespace kv {

inline constexpr const char* kTenderActive = "有效";
inline constexpr const char* kTenderRetired = "停用";

struct Tender {
    QString id, name;
    QString key;         // the letter that takes it in the payment dialog
    QString codePrefix;  // two-digit beginnings of its payment codes, "10,11,12"
    bool cash = false;
    bool active = true;
};

// The shop's tenders by id; the retired ones too when asked.
QList<Tender> LoadTenders(bool withRetired = false);
// The cash tender (there is always one; "现金" when the table has none).
Tender CashTender(const QList<Tender>& tenders);

// The tender setting window's rules: the id of a new tender; the refusal of a row to be
// saved (a name, a key of one letter no other tender has, code beginnings of digits;
// cash can neither be retired nor take codes), or of one to be deleted (cash, or a
// tender tickets were paid with: it can only be retired). Empty when it may go on.
QString NextTenderId();
QString TenderSaveRefusal(const Tender& t);
QString TenderDeleteRefusal(const QString& id);

// A scanned payment code: 16 to 24 digits. Its tender is the one whose prefixes it
// begins with.
bool LooksLikePaymentCode(const QString& text);
std::optional<Tender> TenderForCode(const QList<Tender>& tenders, const QString& code);
// " 尾号" and the code's last four digits, enough to find the payment in the terminal's
// list; empty without a code.
QString PaymentCodeTail(const QString& code);

struct TenderLine {
    QString tenderId, name;
    bool cash = false;
    double amount = 0;  // handed over (cash) or taken (the others)
    QString reference;  // the payment code, when one was scanned
};

// One payment split over tenders: the amount due and the tenders taken so far. In a
// return the tenders are what is paid back, and the texts say so.
class TenderSplit {
public:
    TenderSplit(double due, const Rounding& r, bool selling);

    void setDue(double due) { due_ = due; }
    double due() const { return due_; }
    const QList<TenderLine>& lines() const { return lines_; }
    double taken() const;
    double nonCash() const;
    double remainder() const;  // still to pay, never below 0
    double change() const;     // taken above the amount due, never below 0

    // Takes an amount (the remainder when the text is empty) with a tender. Returns the
    // refusal in the system's words, empty when taken.
    QString take(const Tender& t, const QString& amountText, const QString& reference = {});
    // A scanned code: it names the last line of its tender that has none yet, otherwise
    // its tender takes the remainder.
    QString takeCode(const Tender& t, const QString& code);
    void removeLast();

    // The refusal of the confirm when `typedCash` (the edit's text) is taken as cash,
    // empty when the payment may be saved. Then `withTyped` gives the lines with it.
    QString confirmRefusal(const QString& typedCash) const;
    QList<TenderLine> withTyped(const Tender& cash, const QString& typedCash) const;

    // "应付金额" or "应退金额" is what the texts below call the amount due.
    QString remainderCaption() const;

private:
    QString round(double v) const;
    double money(const QString& text) const;
    double due_;
    Rounding rounding_;
    bool selling_;
    QList<TenderLine> lines_;
};

// The payment dialog's change box while amounts are taken and typed: "找零金额" and the
// change once they cover the amount due; while they fall short, "还差金额" and what is
// still owed, never a negative change. Empty before anything is taken or typed.
struct ChangeBox {
    QString caption, text;
};
ChangeBox PaymentChangeBox(double taken, double typed, double due, const Rounding& r);

// The taken total of some lines and the change they give on an amount due.
double TenderedTotal(const QList<TenderLine>& lines);

// Writes the tenders of a paid ticket (inside the payment's transaction): the change
// comes off the cash lines, the last first.
void WriteTicketTenders(const QString& sellRecordId, const QList<TenderLine>& lines, double change,
                        const QString& userName, const QString& today);

// The tenders of one ticket as stored: `tendered` is what was handed over
// (TENDERED_MONEY), `net` what it paid of the ticket (TENDER_MONEY).
struct StoredTender {
    QString tenderId, name, reference;
    bool cash = false;
    double tendered = 0, net = 0;
};
QList<StoredTender> ReadTicketTenders(const QString& tenderTable, const QString& sellRecordId);

// What one tender brought in (sales) and paid back (returns) over a set of tickets.
struct TenderTotal {
    QString id, name;
    bool cash = false;
    double sell = 0, ret = 0;
    double net() const { return sell - ret; }
};
// Over the tickets of `ticketTable` (alias m) that `where` picks, with their tenders in
// `tenderTable`: every tender of the shop (the retired ones when they were used), the
// cash tender first. Cash is what the tickets took that no other tender took, so a
// ticket paid before tenders were recorded counts as cash.
QList<TenderTotal> TenderTotals(const QString& ticketTable, const QString& tenderTable, const QString& where,
                                const QVariantHash& params);
// The cash net of such totals.
double CashNet(const QList<TenderTotal>& totals);
// True when a tender other than cash took or paid anything.
bool AnyNonCash(const QList<TenderTotal>& totals);

}  // namespace kv
