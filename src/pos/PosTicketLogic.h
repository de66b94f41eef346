#pragma once
// The ticket at the front desk, without widgets: the ticket row and its lines in the
// working tables, saved line by line; entry of goods, member prices, the line and
// total arithmetic, quantity, price and discount changes, deletion, payment and
// credit. The sales screen shows it and turns keys into these calls.

#include "data/GoodsLookup.h"
#include "data/GoodsStock.h"
#include "data/KVQuery.h"
#include "data/ShopUse.h"
#include "pos/OriginalReturn.h"
#include "pos/TenderLogic.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kv {

inline constexpr const char* kPosSelling = "商品销售";
inline constexpr const char* kPosReturn = "客户退货";

// The six display values of a line, from the column group of the ticket's kind.
struct PosLineView {
    QString key;  // DETAIL_RECORD_ID
    QString code, name, unit;
    double number = 0, price = 0, money = 0, kickback = 0, realMoney = 0;
    QString percent;  // empty without a discount
};

// The four total boxes as the screen shows them.
struct PosTotals {
    QString money, rate, kickback, due;  // "合计金额", "扣率" (with "%"), "折扣金额", "应付金额"
};

// The payment and credit dialogs: lowering the amount due records the difference as
// the ticket's discount; the change, the paid part and the refusals.
PosTotals LowerAmountDue(const PosTotals& boxes, const QString& due, const Rounding& r);
QString ChangeAmount(const QString& tendered, const QString& due, const Rounding& r);
QString PaidPart(const QString& due, const QString& credit, const Rounding& r);
// The warning that refuses a payment or a credit, empty when it may go on.
QString PaymentRefusal(const QString& due, const QString& tendered);
QString CreditRefusal(const QString& due, const QString& credit);

// What the entry line holds: "3*6901014126691" is three of the goods with that code;
// a quantity that is no number above zero is refused.
struct QuantityEntry {
    double number = 1;
    QString text;     // the code or name after the quantity
    QString refusal;  // the system's words, empty when the entry may go on
};
QuantityEntry SplitQuantity(const QString& typed);

// The single-line discount dialog: from a percent (90 = 10 % off) or from the real money.
struct LineDiscount {
    QString percent, kickback, realMoney;
};
LineDiscount DiscountFromPercent(double money, const QString& percent, const Rounding& r);
LineDiscount DiscountFromReal(double money, const QString& realMoney, const Rounding& r);

// What a command finds when it brings the ticket in step with the server.
enum class PosCatchUp {
    InStep,        // nothing to do
    ReadBack,      // the ticket was read back from the working tables
    PaidMeanwhile  // its payment went through after all: finish it as after a payment
};

struct PosPayment {
    PosTotals boxes;   // the dialog's four boxes as confirmed ("应付金额" may be lowered)
    QString tendered;  // payment: "预收金额", the sum of the tenders
    QString credit;    // credit: "赊帐金额"
    QString customer;  // credit: the customer name
    QString points;    // SELL_INTEGRAL, empty without a member or points
    QList<TenderLine> tenders;  // payment: how it was paid; a credit's paid part is cash
    double change = 0;          // payment: given back in cash
    // True when cash went into or out of the drawer.
    bool cashMoved() const;
};

// The payment the payment dialog confirms: the boxes with the amount due as confirmed,
// the tenders taken with the typed amount as cash, the tendered total and the change;
// or the refusal, in the system's words, when it may not be saved.
struct ConfirmedPayment {
    PosPayment payment;
    QString refusal;
};
ConfirmedPayment ConfirmPayment(const PosTotals& boxes, const QString& due, TenderSplit split, const QString& typed,
                                const Tender& cash, const Rounding& r, const QString& points);
// The credit the credit dialog confirms (the customer asked for when the credit is not 0):
// the part paid at once is paid in cash.
ConfirmedPayment ConfirmCredit(const PosTotals& boxes, const QString& due, const QString& credit, const QString& customer,
                               const Tender& cash, const Rounding& r, const QString& points);

class PosTicket {
public:
    PosTicket();

    // Set by the screen when it is created and shown.
    QString sellType = QString::fromUtf8(kPosSelling);
    Rounding rounding{1, QStringLiteral("四舍五入")};
    QString userName, userId, today;  // today as YYYY-MM-DD
    int ticketPrefix = 0;
    bool addRight = true;
    // Why this till may not start a ticket now (no till number on a shared shop, or its
    // number open on another machine); empty when it may.
    QString tillRefusal;
    bool categoryDiscountOn = false;
    QString memberId, memberName;
    double memberPoints = 0;
    void prepare();  // configures and opens the two buffers empty

    TKVQuery Query;     // the ticket row
    TKVQuery QyDetail;  // its lines

    bool selling() const { return sellType == QString::fromUtf8(kPosSelling); }
    QString groupPrefix() const { return selling() ? QStringLiteral("SELL_") : QStringLiteral("RETURN_"); }
    bool hasTicket() const;   // a ticket row with a number
    bool isSaved() const;     // the ticket row is in the working table
    QString sellId() const;
    QString recordId() const;
    QString status() const;
    int lineCount() const { return QyDetail.active() ? QyDetail.recordCount() : 0; }

    // Starts the ticket when there is none. False when the user may not add one; throws
    // (after the system's message) when the row cannot be made or saved.
    bool start();
    // Adds a line for the goods; false (after the warning) at the line limit. A weighed
    // line brings its number and the scale's money.
    bool addGoods(const GoodsForSale& goods, double number = 1, std::optional<double> money = std::nullopt);
    // A return against a sale: the chosen lines with their quantities, each at the price a
    // unit was paid and its cost; the ticket names the sale and takes its member. False
    // (after the warning) at the line limit.
    bool addOriginalLines(const OriginalTicket& sale, const QList<QPair<OriginalLine, double>>& picks);
    // The sale a return ticket takes goods back from, empty for any other ticket.
    QString originalRecordId() const;
    // A line returned against a sale keeps within it: the refusal of a new quantity or
    // price above what the sold line allows, empty when within it (or not such a line).
    QString originalCapRefusal(const QString& key, std::optional<double> number, std::optional<double> price);
    // Line commands on the line with this DETAIL_RECORD_ID.
    void changeQuantity(const QString& key, const QString& number);
    void changePrice(const QString& key, const QString& price);
    void applyDiscount(const QString& key, const QString& percent, const QString& kickback, const QString& realMoney);
    void deleteLine(const QString& key);
    // Deletes every line and the ticket row; false when the lines could not be deleted.
    bool deleteAllLines();
    bool deleteTicket();
    // Empties both buffers for the next ticket; the member leaves the ticket.
    void clear();
    // Holds the ticket in the working tables (with its member) and clears the screen.
    void hold();
    // Puts a held ticket back on the screen with its member; false (after the warning)
    // when its member card is unknown or void by now.
    bool recall(const QString& sellRecordId);
    // The member on a ticket: false (after the warning) for an unknown or void card.
    bool takeMember(const QString& clientId, const QString& unknownMessage);
    // The ticket note (F9).
    void setNote(const QString& note);
    // Kind switch (F11): false (after the warning) while the ticket has lines.
    bool switchKind();
    // The refusal of a command while the ticket has lines ("改变设置", "改变单据类别", ...).
    bool refuseWithLines(const QString& suffix) const;

    PosLineView line(const QString& key);
    QList<PosLineView> linesNewestFirst() const;  // every line, in the grid's order
    PosLineView lineAt(int row);
    const QStringList& newestFirst() const { return gridKeys_; }  // the grid's order
    PosTotals totals();

    // Pays or credits the ticket and saves it with its tenders, in one transaction.
    // Throws (after the system's message) when the save fails: then the ticket stays
    // open and on the screen, and no tender is kept. A ticket is paid once: when the
    // stored ticket is paid already (an earlier try went through though its answer was
    // lost with the server connection), nothing is written again and the call returns as
    // after a payment.
    void pay(const PosPayment& p);
    void credit(const PosPayment& p);

    // Before each command: when the connection to the server was made again since the
    // last one, the ticket is read back from the working tables, which hold every line
    // that was saved (a change whose answer was lost may or may not be there); its
    // payment may turn out to have gone through. Throws ServerLostError while the server
    // cannot be reached.
    PosCatchUp catchUp();

    // ShopMovedError when the shop was taken from under this till (its lock file or
    // database file is no longer the one at its path): asked before the money is taken.
    void checkShopInPlace() const;

    // Closing rules of the screen: true when the window may close (an empty saved
    // ticket is deleted on the way).
    bool mayClose();

    // The member discount at entry and on a quantity change.
    QString memberKickback(const QString& recordId, const QString& typeId, double price, double number, bool atEntry);

    static constexpr int kMaxLines = 990;

    // The till's audit trail (recorded in the same transaction as the change).
    void auditDrawer(const QString& how);  // never throws: the drawer opens regardless
    void auditCashierChange(const QString& oldId, const QString& oldName);
    void auditReprint(const QString& sellId, const QString& sellRecordId, const QString& amount);

private:
    QString col(const char* name) const { return groupPrefix() + QLatin1String(name); }
    QString otherCol(const char* name) const {
        return (selling() ? QStringLiteral("RETURN_") : QStringLiteral("SELL_")) + QLatin1String(name);
    }
    QString round(double v) const;
    bool addLine(const GoodsForSale& goods, double number, std::optional<double> money, const OriginalLine* origin,
                 const QString& originRecordId);
    void fillLine(const GoodsForSale& goods, double number, std::optional<double> money, const OriginalLine* origin,
                  const QString& originRecordId);
    PosLineView viewAt(int row) const;
    bool locateLine(const QString& key);
    void computeLine();
    void zeroOtherLineGroup();
    void zeroOtherTicketGroup();
    void writeTotals(const PosTotals& t, const PosPayment& p);
    void saveTicket(const QList<TenderLine>& tenders, double change, const QVariantList& before);
    QVariantList ticketRow() const;
    bool claimOpenTicket();
    bool paidBefore();
    void load(const QString& sellRecordId);
    QString nextSellId() const;
    bool claim(const QString& sellRecordId);
    bool recordIdTaken(const QString& id) const;

    void audit(const char* kind, const QString& oldValue, const QString& newValue, bool withLine);
    QString lineValue(const char* column);
    QString ticketValue();
    static QString discountText(const QString& percent, const QString& realMoney);
    bool deletingAll_ = false;

    int lineCounter_ = 0;
    std::optional<double> fixedMoney_;  // the scale's amount for the line being added
    QStringList gridKeys_;
    OpenTill openTill_;
    quint64 session_ = 0;  // the connection the buffers were last in step with  // a settlement leaves this till's unpaid tickets alone meanwhile
};

// The held-ticket list: this till's unpaid tickets (and those of no till) but the one
// on the screen; with allTills also other tills' held tickets and those of tills that
// are not open.
QString HeldTicketsSql(bool allTills, const QString& except);

// The top-level category (directly below "G001") of a category; empty when the chain
// of parents does not end at the root.
QString TopGoodsType(const QString& typeId);

}  // namespace kv
