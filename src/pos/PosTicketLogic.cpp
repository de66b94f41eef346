/*
 * Holds the front desk's ticket logic: money helpers for discounts, change, credit and payment
 * checks, and PosTicket, which keeps one ticket row in Query and its lines in QyDetail, over
 * KV_POS_SELL_MASTER_TABLE and KV_POS_SELL_DETAIL_TABLE. prepare must run first. start then
 * numbers and posts the ticket row, and addGoods or addOriginalLines append lines through addLine,
 * fillLine and computeLine. changeQuantity, changePrice, applyDiscount and the delete methods edit
 * lines through the cursor that locateLine sets, and most of them also write a till audit row. pay
 * and credit write the totals and hand over to saveTicket, which claims the ticket by its unpaid
 * status. hold, claim and recall pass unpaid tickets between tills, and catchUp reloads the ticket
 * when the engine's session number has changed. gridKeys_ keeps the lines' on-screen order, newest
 * first.
 */
#include "pos/PosTicketLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Engine.h"
#include "data/ErrorHandler.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/TillAudit.h"

#include <QDateTime>

namespace kv {
namespace {

// The database name used by every free-standing query in this file.
const QString DB = QString::fromUtf8(kDatabaseName);

// Reads a field's text through ParseMoney, so stored line values are parsed the same way as typed
// amounts.
double num(const TField& f) { return ParseMoney(f.asString()); }

// " OR the ticket's till is open nowhere", for the tickets of other tills.
QString notOpenTill(const QString& me) {
    // Collects every open till except this one. With no database, no shop use, or no other open
    // till, it returns " OR 1 = 1", which makes the caller's whole condition true. Example: this
    // till T1 with T2 and T3 open gives " OR NOT (TILL_ID IN (…))" over the quoted T2 and T3.
    Database* db = Database::find(DB);
    QStringList open;
    if (db && db->shopUse())
        for (const QString& till : db->shopUse()->openTills())
            if (till != me) open << Quoted(till);
    return open.isEmpty() ? QStringLiteral(" OR 1 = 1") : QStringLiteral(" OR NOT (TILL_ID IN (%1))").arg(open.join(QLatin1Char(',')));
}

}  // namespace

namespace {
// Gives a rate only strictly between 0 and 100. Values below 0.004 or above 99.995 would round to
// 0.00 or 100.00 at two places, so nothing is shown for them. Otherwise the result is the value
// rounded half-up to two places with '%' appended.
QString rateText(double r) {
    return r > 0.004 && r < 99.995 ? RoundText(2, QStringLiteral("四舍五入"), r) + QLatin1Char('%') : QString();
}
}  // namespace

// Used when the cashier lowers the amount due. The kickback becomes money minus the new due, and
// the rate is the due as a percent of the money. Example: money 100, due 90 gives kickback 10 and
// a rate from 90.
PosTotals LowerAmountDue(const PosTotals& boxes, const QString& due, const Rounding& r) {
    PosTotals t = boxes;
    const double money = ParseMoney(boxes.money);
    const double d = ParseMoney(due);
    t.due = due;
    t.kickback = RoundText(r.decimals, r.mode, money - d);
    t.rate = rateText(money != 0 ? d / money * 100 : 0);
    return t;
}

// On a refusal the payment keeps its boxes, due and points but gets no tenders. Otherwise the
// tender total is rounded, and change is that total minus the due, clamped at zero. Example: due
// 87.5 with tenders of 100 gives change 12.5; tenders of 80 give change 0.
ConfirmedPayment ConfirmPayment(const PosTotals& boxes, const QString& due, TenderSplit split, const QString& typed,
                                const Tender& cash, const Rounding& r, const QString& points) {
    ConfirmedPayment c;
    c.payment.boxes = boxes;
    c.payment.boxes.due = due;
    c.payment.points = points;
    split.setDue(ParseMoney(due));
    c.refusal = split.confirmRefusal(typed);
    if (!c.refusal.isEmpty()) return c;
    c.payment.tenders = split.withTyped(cash, typed);
    // The total is rounded once here and again for tendered, so both values agree with the
    // rounding settings.
    const double total = ParseMoney(RoundText(r.decimals, r.mode, TenderedTotal(c.payment.tenders)));
    c.payment.tendered = RoundText(r.decimals, r.mode, total);
    c.payment.change = qMax(0.0, ParseMoney(RoundText(r.decimals, r.mode, total - ParseMoney(due))));
    // One cash amount reads as it was typed, as before tenders were split.
    if (split.lines().isEmpty()) c.payment.tendered = typed;
    return c;
}

// Only the paid part, due minus credit, becomes a tender, and it is always the given cash tender.
// Example: due 50 with credit 20 gives one cash tender of 30; credit 50 gives no tender at all,
// the whole sale on credit.
ConfirmedPayment ConfirmCredit(const PosTotals& boxes, const QString& due, const QString& credit, const QString& customer,
                               const Tender& cash, const Rounding& r, const QString& points) {
    ConfirmedPayment c;
    c.payment.boxes = boxes;
    c.payment.boxes.due = due;
    c.payment.points = points;
    c.payment.credit = credit;
    c.payment.customer = customer;
    c.refusal = CreditRefusal(due, credit);
    if (!c.refusal.isEmpty()) return c;
    const double paid = ParseMoney(PaidPart(due, credit, r));
    if (paid != 0) c.payment.tenders = {{cash.id, cash.name, true, paid, QString()}};
    return c;
}

// "3*6901234" gives number 3 and text "6901234". Without a '*', number keeps its default and text
// is the trimmed input. A refusal still leaves text as the part after the star.
QuantityEntry SplitQuantity(const QString& typed) {
    QuantityEntry e;
    e.text = typed.trimmed();
    const int star = int(e.text.indexOf(QLatin1Char('*')));
    if (star < 0) return e;
    const QString quantity = e.text.left(star).trimmed();
    e.text = e.text.mid(star + 1).trimmed();
    bool ok = false;
    e.number = quantity.toDouble(&ok);
    // The negated comparison also refuses a NaN. More than 12 characters before the star is
    // refused even when the number parses.
    if (!ok || !(e.number > 0) || quantity.size() > 12) e.refusal = QStringLiteral("数量输入错误:") + quantity;
    return e;
}

// Empty when nothing was tendered. Otherwise tendered minus due, which may be negative. Example:
// 100 against 87.5 gives 12.5; 80 gives -7.5.
QString ChangeAmount(const QString& tendered, const QString& due, const Rounding& r) {
    const double t = ParseMoney(tendered);
    return t != 0 ? RoundText(r.decimals, r.mode, t - ParseMoney(due)) : QString();
}

// With no credit the due text comes back exactly as given, without rounding. Example: due 50,
// credit 20 gives 30.
QString PaidPart(const QString& due, const QString& credit, const Rounding& r) {
    const double c = ParseMoney(credit);
    return c != 0 ? RoundText(r.decimals, r.mode, ParseMoney(due) - c) : due;
}

// Empty when the tendered amount covers the due. An empty entry gets the "must enter" message, and
// a short one gets the "must equal or exceed" message.
QString PaymentRefusal(const QString& due, const QString& tendered) {
    if (ParseMoney(due) <= ParseMoney(tendered)) return {};
    return tendered.trimmed().isEmpty() ? QStringLiteral("必须输入预收金额") : QStringLiteral("预收金额必须等于或大于应付金额");
}

// More credit than is due would make the paid part negative.
QString CreditRefusal(const QString& due, const QString& credit) {
    // Credit equal to the due is accepted, and the paid part is then zero.
    if (ParseMoney(credit) <= ParseMoney(due)) return {};
    return QStringLiteral("赊帐金额不能大于应付金额");
}

// The percent is the share paid, not the share taken off. Example: money 200 at "90" gives real
// money 180 and kickback 20. A zero or empty percent keeps the full money and a zero kickback.
LineDiscount DiscountFromPercent(double money, const QString& percent, const Rounding& r) {
    LineDiscount d;
    d.percent = percent;
    const double pc = ParseMoney(percent);
    d.realMoney = pc != 0 ? RoundText(r.decimals, r.mode, money * pc / 100) : RoundText(r.decimals, r.mode, money);
    d.kickback = RoundText(r.decimals, r.mode, money - ParseMoney(d.realMoney));
    return d;
}

// The reverse of DiscountFromPercent. Example: money 200 with real money 180 gives kickback 20 and
// percent 90. The percent stays empty when real money is 0 or the full money, and also when money
// is 0.
LineDiscount DiscountFromReal(double money, const QString& realMoney, const Rounding& r) {
    LineDiscount d;
    d.realMoney = realMoney;
    const double real = ParseMoney(realMoney);
    d.kickback = RoundText(r.decimals, r.mode, money - real);
    const double rr = money != 0 ? real / money * 100 : 0;
    d.percent = rr != 0 && rr != 100 ? RoundText(2, QStringLiteral("四舍五入"), rr) : QString();
    return d;
}

// Walks PRIOR_ID upward and returns the type whose parent is "G001". Example: type C with parent
// B, whose parent is G001, returns B. A type whose own parent is G001 returns itself, and an empty
// parent or eight steps give an empty result.
QString TopGoodsType(const QString& typeId) {
    QString id = typeId;
    // Four levels at most; a broken chain (or a loop) ends the walk.
    for (int depth = 0; depth < 8 && !id.isEmpty(); ++depth) {
        const QString parent = QueryString(DB, QStringLiteral("SELECT PRIOR_ID FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(id));
        if (parent == QStringLiteral("G001")) return id;
        id = parent;
    }
    return {};
}

// The two dataset names identify the ticket buffer and the line buffer.
PosTicket::PosTicket() {
    Query.name = QStringLiteral("Query");
    QyDetail.name = QStringLiteral("QyDetail");
}

// Rebuilds both buffers from scratch and needs today, userName and ticketPrefix already set. The
// ticket's SELL_RECORD_ID is generated with ticketPrefix as its prefix, and each line's
// SELL_RECORD_ID is copied from the ticket's field.
void PosTicket::prepare() {
    Query.close();
    QyDetail.close();
    Query.setTableName(QStringLiteral("KV_POS_SELL_MASTER_TABLE"));
    Query.useTableStatements();
    Query.setWorkingDate(today, userName);
    // The ticket's insert values are filled by start's explicit fillInsertData calls, not on
    // append.
    Query.AutoFillOnInsert = false;
    Query.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = userName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = today, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = "未结帐", .Kind = "A"},
        {.FieldName = "SELL_RECORD_ID", .Kind = "T", .Prefix = QString::number(ticketPrefix)},
    };
    Query.EditData = {{.FieldName = "EDIT_NAME", .Value = userName}, {.FieldName = "EDIT_DATE", .Value = today}};

    QyDetail.setTableName(QStringLiteral("KV_POS_SELL_DETAIL_TABLE"));
    QyDetail.useTableStatements();
    QyDetail.setWorkingDate(today, userName);
    QyDetail.AutoFillOnInsert = false;
    // Line insert values are filled when the line posts. By then addLine has set
    // DETAIL_RECORD_ID's Prefix and Scope for that line.
    QyDetail.AutoFillOnPost = true;
    QyDetail.DropCacheOnCancel = true;
    QyDetail.InsertData = {
        {.FieldName = "SELL_RECORD_ID", .Value = "SELL_RECORD_ID", .SourceDataSet = &Query, .Kind = "B"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = userName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = today, .Kind = "A"},
        {.FieldName = "DETAIL_RECORD_ID", .Kind = "T"},
    };
    QyDetail.EditData = Query.EditData;
    // A line's code and name are checked against BOM_ENDPRODUCT_TABLE, with this message when no
    // row matches.
    QyDetail.CheckData = {{.Fields = {{.FieldName = "ENDPRODUCT_ID", .ColumnName = "ENDPRODUCT_ID"},
                                      {.FieldName = "ENDPRODUCT_NAME", .ColumnName = "ENDPRODUCT_NAME"}},
                           .Message = "商品资料数据库中没有此商品记录",
                           .SqlHead = "SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE "}};
    // Buffers only: nothing of the working tables is read.
    session_ = Query.database().engine().session();
    Query.openForAppend();
    QyDetail.openForAppend();
    gridKeys_.clear();
}

// A ticket counts only once SELL_ID is set, which start does inside its transaction just before
// the post.
bool PosTicket::hasTicket() const { return Query.active() && !Query.isEmpty() && !sellId().isEmpty(); }
// Browse state means the row is posted and not in the middle of an edit.
bool PosTicket::isSaved() const { return hasTicket() && Query.state() == DataSetState::Browse; }
QString PosTicket::sellId() const {
    const TField* f = Query.active() && !Query.isEmpty() ? Query.findField(QStringLiteral("SELL_ID")) : nullptr;
    return f ? f->asString() : QString();
}
QString PosTicket::recordId() const {
    const TField* f = Query.active() && !Query.isEmpty() ? Query.findField(QStringLiteral("SELL_RECORD_ID")) : nullptr;
    return f ? f->asString() : QString();
}
QString PosTicket::status() const {
    const TField* f = Query.active() && !Query.isEmpty() ? Query.findField(QStringLiteral("STATUS")) : nullptr;
    return f ? f->asString() : QString();
}

// Rounds with the ticket's rounding settings and returns text.
QString PosTicket::round(double v) const { return RoundText(rounding.decimals, rounding.mode, v); }

// The day's serial continues over the working and the kept tickets, so a settlement
// during the day never makes a number come round again.
QString PosTicket::nextSellId() const {
    // Asks each table for the day's next "D" serial of 12 characters and keeps the greater one as
    // text. The result is empty when neither call returns a value.
    QString best;
    for (const char* table : {"KV_POS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE"}) {
        SerialRequest r{QStringLiteral("D"), QStringLiteral("SELL_ID"), QString::fromLatin1(table), {}, 12, {},
                        Query.MonthKey, Query.DayKey};
        const auto n = NextSerialNumber(r, DB);
        if (n && *n > best) best = *n;
    }
    return best;
}

// True when either the working table or the kept table already has this record id.
bool PosTicket::recordIdTaken(const QString& id) const {
    for (const char* table : {"KV_POS_SELL_MASTER_TABLE", "KV_POS_MASTER_TABLE"})
        if (!QueryString(DB, QStringLiteral("SELECT SELL_RECORD_ID FROM %1 WHERE SELL_RECORD_ID = %2")
                                 .arg(QLatin1String(table), Quoted(id)))
                 .isEmpty())
            return true;
    return false;
}

// Returns true at once if a ticket exists. Without addRight it refuses silently, and with a
// tillRefusal it refuses with a warning. Abort and ShopLostError propagate after any open edit is
// cancelled; any other std::exception ends in a warning and AbortAction.
bool PosTicket::start() {
    if (hasTicket()) return true;
    if (!addRight) return false;
    if (!tillRefusal.isEmpty()) {
        ShowWarning(tillRefusal);
        return false;
    }
    try {
        if (Query.editing()) Query.cancel();
        Query.cancelUpdates();
        Query.append();
        if (!Query.fillInsertData()) {
            ShowWarning(QStringLiteral("新增纪录发生错误"));
            if (Query.editing()) Query.cancel();
            AbortAction();
        }
        const QDateTime now = QDateTime::currentDateTime();
        Query.fieldByName(QStringLiteral("SELL_TYPE")).setValue(sellType);
        Query.fieldByName(QStringLiteral("SELL_DATE")).setValue(today);
        Query.fieldByName(QStringLiteral("SELL_TIME")).setValue(now.toString(QStringLiteral("hh:mm")));
        if (!ThisProcess().till.isEmpty()) Query.fieldByName(QStringLiteral("TILL_ID")).setValue(ThisProcess().till);
        QyDetail.cancelUpdates();
        QyDetail.openForAppend();
        gridKeys_.clear();
        lineCounter_ = 0;
        // A new ticket starts with the other column group's totals zeroed.
        zeroOtherTicketGroup();
        // Tills of one shop number their tickets one at a time: the day's next number and
        // a record id nobody has are taken and saved in one step.
        Transaction tx(Query.database());
        Query.database().serialize(QStringLiteral("KV_POS_SELL_MASTER_TABLE"));
        Query.fieldByName(QStringLiteral("SELL_ID")).setValue(nextSellId());
        // Refills only SELL_RECORD_ID, at most three times, while either table already holds it.
        // After three tries the post goes ahead with the last id.
        for (int attempt = 0; attempt < 3 && recordIdTaken(recordId()); ++attempt)
            Query.fillInsertData(true, QStringLiteral("SELL_RECORD_ID"));
        Query.post();
        tx.commit();
    } catch (const Abort&) {
        if (Query.editing()) Query.cancel();
        throw;
    } catch (const ShopLostError&) {
        if (Query.editing()) Query.cancel();
        throw;
    } catch (const std::exception&) {
        if (Query.editing()) Query.cancel();
        ShowWarning(QStringLiteral("数据保存过程发生错误"));
        AbortAction();
    }
    return true;
}

bool PosTicket::addGoods(const GoodsForSale& g, double number, std::optional<double> money) {
    return addLine(g, number, money, nullptr, QString());
}

// A return against an earlier sale. The sale's member is taken when none is set yet; that look-up
// only warns on failure and the lines are still added. Each pick becomes a line at the sold price
// and cost with its chosen number. The first refused line stops the loop, and lines already added
// stay.
bool PosTicket::addOriginalLines(const OriginalTicket& sale, const QList<QPair<OriginalLine, double>>& picks) {
    if (!hasTicket()) return false;
    if (!sale.memberId.isEmpty() && memberId.isEmpty())
        takeMember(sale.memberId, QStringLiteral("会员资料里没有该卡号的记录，错误的会员卡号"));
    Query.edit();
    Query.fieldByName(QStringLiteral("ORIGINAL_SELL_ID")).setValue(sale.sellId);
    Query.fieldByName(QStringLiteral("ORIGINAL_RECORD_ID")).setValue(sale.recordId);
    if (!memberId.isEmpty()) Query.fieldByName(QStringLiteral("CLIENT_ID")).setValue(memberId);
    for (const auto& [line, number] : picks) {
        GoodsForSale g;
        g.recordId = line.goodsRecordId;
        g.code = line.code;
        g.name = line.name;
        g.unit = line.unit;
        g.typeId = line.typeId;
        g.sellPrice = line.price;
        g.costPrice = line.costPrice;
        if (!addLine(g, number, std::nullopt, &line, sale.recordId)) return false;
    }
    // The first line's computeLine already posts the ticket row. This post covers the case where
    // no line did, such as an empty pick list.
    if (Query.editing()) Query.post();
    return true;
}

QString PosTicket::originalRecordId() const {
    const TField* f = Query.active() && !Query.isEmpty() ? Query.findField(QStringLiteral("ORIGINAL_RECORD_ID")) : nullptr;
    return f ? f->asString() : QString();
}

// Checks a new number, or else a new price, for a line returned against a sale. The number wins
// when both are given. The result is empty when the line is missing, not tied to a sale, its sold
// line cannot be found, or neither value is given.
QString PosTicket::originalCapRefusal(const QString& key, std::optional<double> number, std::optional<double> price) {
    if (!locateLine(key)) return {};
    const QString sale = QyDetail.fieldByName(QStringLiteral("ORIGINAL_RECORD_ID")).asString();
    const QString soldLine = QyDetail.fieldByName(QStringLiteral("ORIGINAL_DETAIL_ID")).asString();
    if (sale.isEmpty() || soldLine.isEmpty()) return {};
    const std::optional<OriginalLine> sold = FindOriginalLine(sale, soldLine, rounding, recordId(), key);
    if (!sold) return {};
    if (number) return ReturnQuantityRefusal(*sold, *number, rounding.decimals);
    if (price) return ReturnPriceRefusal(*sold, *price, rounding.decimals);
    return {};
}

// The limit comes from kMaxLines, while the message states 990.
bool PosTicket::addLine(const GoodsForSale& g, double number, std::optional<double> money, const OriginalLine* origin,
                        const QString& originRecordId) {
    if (lineCount() >= kMaxLines) {
        ShowWarning(QStringLiteral("最多只能有990个商品纪录"));
        return false;
    }
    // Every line of a ticket gets its own number as the prefix of its id, the first
    // line 1. Two digits keep the id within its 14 characters; the time stamp after it
    // keeps ids apart.
    ++lineCounter_;
    for (TInsertData& e : QyDetail.InsertData)
        if (e.FieldName == QStringLiteral("DETAIL_RECORD_ID")) {
            // The prefix wraps at 100. Example: the 101st line gets prefix "1", the same as the
            // first.
            e.Prefix = QString::number(lineCounter_ % 100);
            e.Scope = recordId();  // the line key includes the ticket: a new ticket never waits for the clock
        }
    QyDetail.append();
    // A line that is not saved leaves no trace in the buffer, whatever step failed.
    try {
        fillLine(g, number, money, origin, originRecordId);
    } catch (...) {
        fixedMoney_.reset();
        if (QyDetail.editing()) QyDetail.cancel();
        throw;
    }
    // fixedMoney_ lives only for the single computeLine call of this line.
    fixedMoney_.reset();
    return true;
}

// Writes the goods values into the appended line. A return line is tied to its sold line;
// otherwise a member's kickback is set unless memberKickback answers "keep". computeLine then
// prices and posts the line.
void PosTicket::fillLine(const GoodsForSale& g, double number, std::optional<double> money, const OriginalLine* origin,
                         const QString& originRecordId) {
    QyDetail.fieldByName(QStringLiteral("SELL_RECORD_ID")).setValue(recordId());
    QyDetail.fieldByName(col("NUMBER")).setValue(number);
    QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).setValue(g.recordId);
    QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_ID")).setValue(g.code);
    QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).setValue(g.name);
    QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).setValue(g.typeId);
    QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).setValue(g.unit);
    QyDetail.fieldByName(col("PRICE")).setValue(g.sellPrice);
    QyDetail.fieldByName(col("COST_PRICE")).setValue(g.costPrice);
    if (origin) {
        // Taken back at the price it was paid: no member price on top.
        QyDetail.fieldByName(QStringLiteral("ORIGINAL_RECORD_ID")).setValue(originRecordId);
        QyDetail.fieldByName(QStringLiteral("ORIGINAL_DETAIL_ID")).setValue(origin->detailId);
    } else if (!memberId.isEmpty()) {
        const QString k = memberKickback(g.recordId, g.typeId, g.sellPrice, number, true);
        if (k != QStringLiteral("keep")) QyDetail.fieldByName(col("KICKBACK_MONEY")).setValue(k);
    }
    fixedMoney_ = money;
    // A line is saved at once but synced with the payment: the cashier never waits for
    // the disk, and a paid sale is on it with all its lines.
    FastCommits fast(Query.database());
    computeLine();
}

// The member's discount money of a line, "keep" when it stays as it is.
QString PosTicket::memberKickback(const QString& goodsRecordId, const QString& typeId, double p, double n, bool atEntry) {
    if (categoryDiscountOn) {
        const QString top = TopGoodsType(typeId);
        const double a = QueryNumber(DB, QStringLiteral("SELECT CLIENT_AGIO FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(top));
        if (a != 0) return round(p * n - n * p * a / 100);
        // A zero agio keeps the line unchanged at entry, but later gives an empty kickback, which
        // clears the discount.
        return atEntry ? QStringLiteral("keep") : QString();
    }
    const double cp = QueryNumber(DB, QStringLiteral("SELECT CLIENT_SELL_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_RECORD_ID = ") +
                                          Quoted(goodsRecordId));
    // A member price of zero gives an empty kickback. A negative member price counts only at
    // entry.
    if (cp > 0 || (atEntry && cp != 0)) return round(n * (p - cp));
    return {};
}

// Zeros the otherCol counterparts of the line's number, prices and money and empties its percent.
// Fields the buffer lacks are skipped.
void PosTicket::zeroOtherLineGroup() {
    for (const char* c : {"NUMBER", "COST_PRICE", "PRICE", "MONEY", "KICKBACK_MONEY"})
        if (TField* f = QyDetail.findField(otherCol(c))) f->setValue(0);
    if (TField* f = QyDetail.findField(otherCol("KICKBACK_PERCENT"))) f->setValue(QVariant());
}

void PosTicket::zeroOtherTicketGroup() {
    for (const char* c : {"TOTAL_MONEY", "KICKBACK_MONEY", "TOTAL_REAL_MONEY", "TOTAL_OWE_MONEY"})
        if (TField* f = Query.findField(otherCol(c))) f->setValue(0);
    if (TField* f = Query.findField(otherCol("KICKBACK_PERCENT"))) f->setValue(QVariant());
}

// A pending ticket edit is posted first. A line in edit then gets money from fixedMoney_ or from
// the rounded number times price, and real money is money minus kickback. Example: 3 × 12.5 with
// kickback 5 gives money 37.5, real 32.5 and percent 86.67.
void PosTicket::computeLine() {
    if (Query.editing()) {
        zeroOtherTicketGroup();
        Query.post();
    }
    if (QyDetail.editing()) {
        const double money = fixedMoney_ ? *fixedMoney_
                                         : ParseMoney(round(num(QyDetail.fieldByName(col("NUMBER"))) * num(QyDetail.fieldByName(col("PRICE")))));
        QyDetail.fieldByName(col("MONEY")).setValue(money);
        const double real = ParseMoney(round(money - num(QyDetail.fieldByName(col("KICKBACK_MONEY")))));
        QyDetail.fieldByName(col("REAL_MONEY")).setValue(real);
        const double r = money != 0 ? real / money * 100 : 0;
        QyDetail.fieldByName(col("KICKBACK_PERCENT")).setValue(r > 0.004 && r < 99.995 ? QVariant(ParseMoney(round(r))) : QVariant());
        QyDetail.fieldByName(QStringLiteral("SELL_RECORD_ID")).setValue(recordId());
        zeroOtherLineGroup();
    }
    // The state is read before post, because post ends the insert state.
    const bool inserting = QyDetail.state() == DataSetState::Insert;
    if (QyDetail.editing()) QyDetail.post();
    const QString key = QyDetail.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).asString();
    // New keys go to the front so the grid shows the newest line first; edited lines keep their
    // places.
    if (inserting && !key.isEmpty()) gridKeys_.prepend(key);
}

// Moves QyDetail's cursor. The edit, delete and audit code that follows reads the line under that
// cursor.
bool PosTicket::locateLine(const QString& key) {
    if (key.isEmpty() || !QyDetail.active()) return false;
    return QyDetail.locate({QStringLiteral("DETAIL_RECORD_ID")}, {key});
}

// The number is stored as typed and read back as money. A member's kickback is recomputed with
// atEntry false, so an empty answer clears the discount. Lines returned against a sale keep their
// kickback.
void PosTicket::changeQuantity(const QString& key, const QString& number) {
    if (!locateLine(key)) return;
    FastCommits fast(QyDetail.database());
    QyDetail.edit();
    QyDetail.fieldByName(col("NUMBER")).setValue(number);
    const bool returnedAgainstSale = !QyDetail.fieldByName(QStringLiteral("ORIGINAL_DETAIL_ID")).asString().isEmpty();
    if (!memberId.isEmpty() && !returnedAgainstSale) {
        const double n = num(QyDetail.fieldByName(col("NUMBER")));
        const double p = num(QyDetail.fieldByName(col("PRICE")));
        const QString k = memberKickback(QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_RECORD_ID")).asString(),
                                         QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).asString(), p, n, false);
        QyDetail.fieldByName(col("KICKBACK_MONEY")).setValue(k);
    }
    computeLine();
}

// The audit reads the old price before the edit. The audit row and the line commit in one
// transaction. The kickback is not recomputed here.
void PosTicket::changePrice(const QString& key, const QString& price) {
    if (!locateLine(key)) return;
    FastCommits fast(QyDetail.database());
    Transaction tx(DB);
    audit(kAuditPrice, lineValue("PRICE"), price, true);
    QyDetail.edit();
    QyDetail.fieldByName(col("PRICE")).setValue(price);
    computeLine();
    tx.commit();
}

// Stores the caller's kickback, percent and real money as given, for example from
// DiscountFromPercent. computeLine is not called, so MONEY stays as it was.
void PosTicket::applyDiscount(const QString& key, const QString& percent, const QString& kickback, const QString& realMoney) {
    if (!locateLine(key)) return;
    FastCommits fast(QyDetail.database());
    Transaction tx(DB);
    audit(kAuditDiscount, discountText(lineValue("KICKBACK_PERCENT"), lineValue("REAL_MONEY")),
          discountText(percent, realMoney), true);
    QyDetail.edit();
    QyDetail.fieldByName(col("KICKBACK_MONEY")).setValue(kickback);
    QyDetail.fieldByName(col("KICKBACK_PERCENT")).setValue(percent);
    QyDetail.fieldByName(col("REAL_MONEY")).setValue(realMoney);
    QyDetail.post();
    tx.commit();
}

// The audit reads number × price before the line is deleted. The grid key is removed only after
// the commit.
void PosTicket::deleteLine(const QString& key) {
    if (!locateLine(key)) return;
    Transaction tx(DB);
    audit(kAuditDeleteLine, lineValue("NUMBER") + QStringLiteral(" × ") + lineValue("PRICE"), QString(), true);
    QyDetail.SkipDeleteQuestion = true;
    QyDetail.deleteRecord();
    tx.commit();
    gridKeys_.removeAll(key);
}

// Deletes the lines by SQL, then calls deleteTicket with deletingAll_ set, so only the "delete
// all" audit row is written. The outer transaction commits only when deleteTicket succeeds.
bool PosTicket::deleteAllLines() {
    Transaction tx(DB);
    audit(kAuditDeleteAll, ticketValue(), QString(), false);
    if (!ExecSql(DB, QStringLiteral("DELETE FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = ") + Quoted(recordId()))) {
        ShowError(QStringLiteral("该单据的商品记录删除过程发生错误"));
        return false;
    }
    deletingAll_ = true;
    const bool done = deleteTicket();
    deletingAll_ = false;
    if (done) tx.commit();
    return done;
}

// The master row is deleted only when it is posted. The buffers are cleared after the commit.
bool PosTicket::deleteTicket() {
    // An empty ticket removed on the way (closing, settings) is no deletion to record.
    Transaction tx(DB);
    if (!deletingAll_ && hasTicket() && lineCount() > 0) audit(kAuditDeleteTicket, ticketValue(), QString(), false);
    if (!ExecSql(DB, QStringLiteral("DELETE FROM KV_POS_SELL_DETAIL_TABLE WHERE SELL_RECORD_ID = ") + Quoted(recordId()))) {
        ShowError(QStringLiteral("客户消费记录删除过程发生错误"));
        return false;
    }
    if (isSaved()) {
        Query.SkipDeleteQuestion = true;
        Query.deleteRecord();
    }
    tx.commit();
    clear();
    return true;
}

// Drops edits and pending updates, reopens both buffers empty and forgets the member. sellType and
// lineCounter_ are left as they are; start resets the counter.
void PosTicket::clear() {
    if (Query.editing()) Query.cancel();
    Query.cancelUpdates();
    Query.openForAppend();
    if (QyDetail.editing()) QyDetail.cancel();
    QyDetail.cancelUpdates();
    QyDetail.openForAppend();
    gridKeys_.clear();
    memberId.clear();
    memberName.clear();
    memberPoints = 0;
}

// Marks the row HELD and keeps the member on it, so recall can restore both. Without a ticket only
// a pending edit is posted.
void PosTicket::hold() {
    if (hasTicket()) {
        Query.edit();
        if (!memberId.isEmpty()) {
            Query.fieldByName(QStringLiteral("CLIENT_ID")).setValue(memberId);
            Query.fieldByName(QStringLiteral("CLIENT_NAME")).setValue(memberName);
        }
        Query.fieldByName(QStringLiteral("HELD")).setValue(QStringLiteral("是"));
    }
    if (Query.editing()) Query.post();
    clear();
}

// Without allTills, lists unpaid tickets of this till or of no till. With allTills it adds held
// tickets and those whose till is not open. Example: with T1 (this till) and T2 open, T3's ticket
// shows, and T2's only when held. With no other till open, every unpaid ticket shows.
QString HeldTicketsSql(bool allTills, const QString& except) {
    QString sql = QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE  WHERE STATUS = '未结帐'");
    const QString me = ThisProcess().till;
    if (!except.isEmpty()) sql += QStringLiteral(" AND SELL_RECORD_ID <> ") + Quoted(except);
    const QString mine = QStringLiteral("TILL_ID IS NULL OR TILL_ID = ") + Quoted(me);
    if (!allTills) return sql + QStringLiteral(" AND (") + mine + QStringLiteral(") ORDER BY SELL_ID");
    // Another till's ticket while it is held, or left when that till closed or died;
    // never the one on an open till's screen.
    return sql + QStringLiteral(" AND (") + mine + QStringLiteral(" OR HELD = '是'") + notOpenTill(me) +
           QStringLiteral(") ORDER BY SELL_ID");
}

// Takes the ticket over for this till, if no other till has it on its screen or took
// it first: two tills never ring up one basket.
bool PosTicket::claim(const QString& sellRecordId) {
    // A conditional UPDATE whose row count says whether this till won. It clears HELD and sets
    // TILL_ID, or NULL for an empty till. Example: T1 claims a held ticket; T2's later claim then
    // fails because T1 is open and the ticket is no longer held.
    const QString me = ThisProcess().till;
    Database& db = Query.database();
    const int n = db.execute(QStringLiteral("UPDATE KV_POS_SELL_MASTER_TABLE SET HELD = NULL, TILL_ID = :T WHERE "
                                            "SELL_RECORD_ID = :R AND STATUS = '未结帐' AND (TILL_ID IS NULL OR "
                                            "TILL_ID = :T OR HELD = '是'") +
                                 notOpenTill(me) + QLatin1Char(')'),
                             {{QStringLiteral("T"), me.isEmpty() ? QVariant() : QVariant(me)},
                              {QStringLiteral("R"), sellRecordId}});
    return n == 1;
}

// Unknown cards warn with the caller's message, and a card marked "卡作废" is refused. Only on
// success are the member's id, name and points set.
bool PosTicket::takeMember(const QString& clientId, const QString& unknownMessage) {
    auto q = OpenSqlQuery(DB, QStringLiteral("SELECT STATUS,CLIENT_ID,CLIENT_NAME,SUM_INTEGRAL,CLIENT_BIRTHDAY FROM KV_CLIENT_TABLE WHERE CLIENT_ID = ") +
                                  Quoted(clientId));
    if (q->isEmpty()) {
        ShowWarning(unknownMessage);
        return false;
    }
    if (q->fieldByName(QStringLiteral("STATUS")).asString() == QStringLiteral("卡作废")) {
        ShowWarning(QStringLiteral("该会员卡号已报废，不能再使用"));
        return false;
    }
    memberId = clientId;
    memberName = q->fieldByName(QStringLiteral("CLIENT_NAME")).asString();
    memberPoints = q->fieldByName(QStringLiteral("SUM_INTEGRAL")).asFloat();
    return true;
}

// The ticket and its lines as the working tables hold them. Lines already on the screen
// keep their places; others come first, as new lines do.
void PosTicket::load(const QString& sellRecordId) {
    // appendOnly is cleared so open reads the stored rows into both buffers.
    const QString where = QStringLiteral(" WHERE SELL_RECORD_ID = ") + Quoted(sellRecordId);
    Query.appendOnly = false;
    Query.setSql(QStringLiteral("SELECT * FROM KV_POS_SELL_MASTER_TABLE") + where);
    Query.open();
    QyDetail.appendOnly = false;
    QyDetail.setSql(QStringLiteral("SELECT * FROM KV_POS_SELL_DETAIL_TABLE") + where + QStringLiteral(" ORDER BY DETAIL_RECORD_ID"));
    QyDetail.open();
    if (Query.isEmpty()) return;
    // Any stored type other than return is taken as selling.
    sellType = Query.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QString::fromUtf8(kPosReturn) ? QString::fromUtf8(kPosReturn)
                                                                                                    : QString::fromUtf8(kPosSelling);
    QStringList stored;
    for (int i = 0; i < QyDetail.recordCount(); ++i)
        stored << ValueText(QyDetail.valueAt(i, QyDetail.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).index()));
    const bool fresh = gridKeys_.isEmpty();
    QStringList keys;
    for (const QString& k : std::as_const(gridKeys_))
        if (stored.contains(k)) keys << k;
    for (const QString& k : std::as_const(stored))
        if (!keys.contains(k)) keys.prepend(k);
    // Example: grid [b,a] with stored [a,b,c] gives [c,b,a]. Keys still stored keep their places,
    // and unknown keys come first.
    gridKeys_ = keys;
    // A fresh load counts the stored lines. A reload keeps the higher counter, so new line
    // prefixes keep rising.
    lineCounter_ = fresh ? int(stored.size()) : qMax(lineCounter_, int(stored.size()));
}

// InStep when the session is unchanged or there is no ticket. After a reload, PaidMeanwhile when
// the stored status is no longer unpaid, and otherwise ReadBack, including when the row is gone
// and the ticket was cleared.
PosCatchUp PosTicket::catchUp() {
    const quint64 session = Query.database().engine().session();
    if (session == session_) return PosCatchUp::InStep;
    session_ = session;
    if (!hasTicket()) return PosCatchUp::InStep;
    if (Query.editing()) Query.cancel();
    if (QyDetail.editing()) QyDetail.cancel();
    load(recordId());
    if (!hasTicket()) clear();
    return hasTicket() && status() != QStringLiteral("未结帐") ? PosCatchUp::PaidMeanwhile : PosCatchUp::ReadBack;
}

// Clears the screen first, then claims the ticket. Only a won claim goes on to read the member and
// the ticket. ShopLostError propagates after clearing; any other failure clears and reports.
bool PosTicket::recall(const QString& sellRecordId) {
    clear();
    if (!claim(sellRecordId)) {
        ShowWarning(QStringLiteral("该单据已经被其它收银机取走"));
        return false;
    }
    const QString where = QStringLiteral(" WHERE SELL_RECORD_ID = ") + Quoted(sellRecordId);
    const QString client = QueryString(DB, QStringLiteral("SELECT CLIENT_ID FROM KV_POS_SELL_MASTER_TABLE") + where);
    if (!client.isEmpty() && !takeMember(client, QStringLiteral("会员资料里没有该卡号的记录，错误的会员卡号"))) return false;
    try {
        load(sellRecordId);
        if (Query.isEmpty()) AbortAction();
        audit(kAuditRecall, QString(), ticketValue(), false);
    } catch (const ShopLostError&) {
        clear();
        throw;
    } catch (...) {
        clear();
        ShowError(QStringLiteral("解挂过程发生错误"));
        return false;
    }
    return true;
}

void PosTicket::setNote(const QString& note) {
    if (!hasTicket()) return;
    Query.edit();
    Query.fieldByName(QStringLiteral("NOTE")).setValue(note);
    Query.post();
}

// Returns true, meaning refused, with a warning when the ticket has lines. The suffix names the
// blocked action.
bool PosTicket::refuseWithLines(const QString& suffix) const {
    if (lineCount() == 0) return false;
    ShowWarning((selling() ? QStringLiteral("必须进行“收款”或“删除”") : QStringLiteral("必须进行“退款”或“删除”")) + suffix);
    return true;
}

// Only allowed with no lines. The flip is written to the row only when it is posted.
bool PosTicket::switchKind() {
    if (refuseWithLines(QStringLiteral("操作后，才能改变单据类别"))) return false;
    sellType = selling() ? QString::fromUtf8(kPosReturn) : QString::fromUtf8(kPosSelling);
    if (hasTicket() && isSaved()) {
        Query.edit();
        Query.fieldByName(QStringLiteral("SELL_TYPE")).setValue(sellType);
        zeroOtherTicketGroup();
        Query.post();
    }
    return true;
}

// The row counts in grid order, newest first, not in buffer order.
PosLineView PosTicket::lineAt(int row) { return row >= 0 && row < gridKeys_.size() ? line(gridKeys_[row]) : PosLineView{}; }

// The display values of the line at a row of the buffer, read without moving its cursor.
PosLineView PosTicket::viewAt(int row) const {
    const auto text = [&](const QString& field) {
        const TField& f = QyDetail.fieldByName(field);
        // Values are read by row index with their field types, so QyDetail's cursor stays where it
        // is.
        return ValueText(QyDetail.valueAt(row, f.index()), f.dataType());
    };
    PosLineView v;
    v.key = text(QStringLiteral("DETAIL_RECORD_ID"));
    v.code = text(QStringLiteral("ENDPRODUCT_ID"));
    v.name = text(QStringLiteral("ENDPRODUCT_NAME"));
    v.unit = text(QStringLiteral("ENDPRODUCT_UNIT"));
    v.number = ParseMoney(text(col("NUMBER")));
    v.price = ParseMoney(text(col("PRICE")));
    v.money = ParseMoney(text(col("MONEY")));
    v.kickback = ParseMoney(text(col("KICKBACK_MONEY")));
    v.realMoney = ParseMoney(text(col("REAL_MONEY")));
    v.percent = text(col("KICKBACK_PERCENT"));
    return v;
}

// Moves the cursor to the line, unlike viewAt.
PosLineView PosTicket::line(const QString& key) {
    if (!locateLine(key)) return {};
    return viewAt(QyDetail.recNo());
}

QList<PosLineView> PosTicket::linesNewestFirst() const {
    if (!QyDetail.active()) return {};
    // One pass over the buffer, then the grid's order: no look-up per line.
    QHash<QString, int> rowOf;
    const int keyColumn = QyDetail.fieldByName(QStringLiteral("DETAIL_RECORD_ID")).index();
    for (int i = 0; i < QyDetail.recordCount(); ++i) rowOf.insert(ValueText(QyDetail.valueAt(i, keyColumn)), i);
    QList<PosLineView> views;
    views.reserve(gridKeys_.size());
    for (const QString& key : gridKeys_)
        if (const auto it = rowOf.constFind(key); it != rowOf.constEnd()) views.append(viewAt(*it));
    return views;
}

// Sums every line in the buffer. Unlike rateText, only a rate of exactly 100 after rounding is
// dropped. Example: money 200 and real money 180 give a rate from 90.
PosTotals PosTicket::totals() {
    double money = 0, kick = 0, real = 0;
    if (QyDetail.active()) {
        const int m = QyDetail.fieldByName(col("MONEY")).index();
        const int k = QyDetail.fieldByName(col("KICKBACK_MONEY")).index();
        const int r = QyDetail.fieldByName(col("REAL_MONEY")).index();
        for (int i = 0; i < QyDetail.recordCount(); ++i) {
            money += ParseMoney(ValueText(QyDetail.valueAt(i, m)));
            kick += ParseMoney(ValueText(QyDetail.valueAt(i, k)));
            real += ParseMoney(ValueText(QyDetail.valueAt(i, r)));
        }
    }
    PosTotals t;
    QString rate = money != 0 ? RoundText(2, QStringLiteral("四舍五入"), real / money * 100) : QString();
    if (!rate.isEmpty() && ParseMoney(rate) == 100) rate.clear();
    t.money = round(money);
    t.kickback = round(kick);
    t.due = round(real);
    t.rate = rate.isEmpty() ? QString() : rate + QLatin1Char('%');
    return t;
}

// Writes into the current edit without posting. The '%' is cut from the rate, so "90.00%" is
// stored as "90.00".
void PosTicket::writeTotals(const PosTotals& t, const PosPayment& p) {
    Query.fieldByName(col("TOTAL_MONEY")).setValue(t.money);
    const int pc = t.rate.indexOf(QLatin1Char('%'));
    Query.fieldByName(col("KICKBACK_PERCENT")).setValue(pc < 0 ? t.rate : t.rate.left(pc));
    Query.fieldByName(col("KICKBACK_MONEY")).setValue(t.kickback);
    Query.fieldByName(col("TOTAL_REAL_MONEY")).setValue(t.due);
    Query.fieldByName(QStringLiteral("VERIFY_NAME")).setValue(userName);
    Query.fieldByName(QStringLiteral("VERIFY_DATE")).setValue(today);
    if (!memberId.isEmpty()) {
        Query.fieldByName(QStringLiteral("CLIENT_ID")).setValue(memberId);
        if (!p.points.isEmpty()) Query.fieldByName(QStringLiteral("SELL_INTEGRAL")).setValue(p.points);
    }
}

// Example: a card-only payment with no change has no cash movement and returns false.
bool PosPayment::cashMoved() const {
    if (change > 0) return true;
    for (const TenderLine& t : tenders)
        if (t.cash && t.amount != 0) return true;
    return false;
}

// A refused save leaves the ticket open, on the screen and unpaid, without tenders;
// nothing is printed.
void PosTicket::saveTicket(const QList<TenderLine>& tenders, double change, const QVariantList& before) {
    // A COMMIT that fails after the row was posted must not leave the buffer saying the
    // ticket is paid: it takes the row as it was before.
    const auto undo = [&] {
        // A row still in edit is restored by cancel alone. A posted row has the snapshot values
        // written back field by field.
        if (Query.editing()) return Query.cancel();
        Query.LocalOnly = true;
        Query.SilentChange = true;
        Query.edit();
        for (int i = 0; i < Query.fieldCount(); ++i) Query.field(i)->setValue(before.value(i));
        Query.post();
    };
    try {
        Transaction tx(DB);
        // Paid once: the ticket leaves "未结帐" in this transaction, with its tenders, or
        // not at all. One that left it already was paid by an earlier try.
        if (!claimOpenTicket() && paidBefore()) return;
        // The tenders first: a refused row then leaves the ticket's buffer in edit, as it was.
        WriteTicketTenders(recordId(), tenders, change, userName, today);
        zeroOtherTicketGroup();
        Query.post();
        tx.commit();
    } catch (const ShopLostError&) {
        // Told why the till cannot take the money now. Whether a COMMIT that broke off
        // was done is read on the next try.
        undo();
        HandleCurrentException(nullptr);
        throw;
    } catch (...) {
        undo();
        ShowWarning(QStringLiteral("数据保存过程发生错误"));
        throw;
    }
}

// Sets the stored status to the buffer's new status only while it is still unpaid. A count above
// zero means this call moved it; a repeat call finds the status changed and gets zero.
bool PosTicket::claimOpenTicket() {
    Statement st = Query.database().prepare(QStringLiteral(
        "UPDATE KV_POS_SELL_MASTER_TABLE SET STATUS = :S WHERE SELL_RECORD_ID = :R AND STATUS = '未结帐'"));
    st.bind(QStringLiteral("S"), Query.fieldByName(QStringLiteral("STATUS")).asString());
    st.bind(QStringLiteral("R"), recordId());
    return st.execute() > 0;
}

// The stored ticket is paid already: the buffer takes what is stored and nothing is
// written. False when it is not (the save then refuses as it always did).
bool PosTicket::paidBefore() {
    const QString id = recordId();
    const QString stored = QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_POS_SELL_MASTER_TABLE WHERE SELL_RECORD_ID = ") + Quoted(id));
    // The buffer is reloaded, so it shows the stored payment instead of this attempt's.
    if (stored == QStringLiteral("已结帐") || stored == QStringLiteral("赊帐")) {
        if (Query.editing()) Query.cancel();
        load(id);
        return true;
    }
    // Settled meanwhile, which only paid tickets are: the buffer says paid, nothing is written.
    if (stored.isEmpty() &&
        !QueryString(DB, QStringLiteral("SELECT STATUS FROM KV_POS_MASTER_TABLE WHERE SELL_RECORD_ID = ") + Quoted(id)).isEmpty()) {
        Query.LocalOnly = true;
        Query.post();
        return true;
    }
    return false;
}

// A snapshot of the current ticket row, used by saveTicket's undo.
QVariantList PosTicket::ticketRow() const {
    QVariantList row;
    for (int i = 0; i < Query.fieldCount(); ++i) row << Query.valueAt(Query.recNo(), i);
    return row;
}

// The snapshot is taken before the edit, so an undo returns to the unpaid values. The owed money
// is zero and the status is paid.
void PosTicket::pay(const PosPayment& p) {
    const QVariantList before = ticketRow();
    Query.SilentChange = true;
    Query.edit();
    writeTotals(p.boxes, p);
    Query.fieldByName(col("TOTAL_OWE_MONEY")).setValue(0);
    Query.fieldByName(QStringLiteral("SELL_TYPE")).setValue(sellType);
    Query.fieldByName(QStringLiteral("STATUS")).setValue(QStringLiteral("已结帐"));
    saveTicket(p.tenders, p.change, before);
}

// A zero credit saves as a plain paid ticket. The customer's name is written only when money is
// owed.
void PosTicket::credit(const PosPayment& p) {
    const double owe = ParseMoney(p.credit);
    const QVariantList before = ticketRow();
    Query.SilentChange = true;
    Query.edit();
    writeTotals(p.boxes, p);
    Query.fieldByName(col("TOTAL_OWE_MONEY")).setValue(owe);
    Query.fieldByName(QStringLiteral("STATUS")).setValue(owe != 0 ? QStringLiteral("赊帐") : QStringLiteral("已结帐"));
    if (owe != 0) Query.fieldByName(QStringLiteral("CLIENT_NAME")).setValue(p.customer);
    saveTicket(p.tenders, 0, before);
}

void PosTicket::checkShopInPlace() const { Query.database().checkInPlace(); }

// An empty ticket is removed without an audit row. A ticket with lines blocks the close with a
// warning that fits the sale or return.
bool PosTicket::mayClose() {
    if (!hasTicket()) return true;
    if (status() == QStringLiteral("已结帐")) return true;
    if (lineCount() == 0) {
        if (isSaved()) {
            Query.SkipDeleteQuestion = true;
            Query.deleteRecord();
        }
        clear();
        return true;
    }
    ShowWarning(selling() ? QStringLiteral("必须进行“收款”或“删除”操作后，才能关闭窗口")
                          : QStringLiteral("必须进行“退款”或“删除”操作后，才能关闭窗口"));
    return false;
}

}  // namespace kv

namespace kv {

// Reads the column of the line under the cursor, or empty when the buffer lacks it.
QString PosTicket::lineValue(const char* column) {
    const TField* f = QyDetail.findField(col(column));
    return f ? f->asString() : QString();
}

// The line count followed by the due total, used as audit text.
QString PosTicket::ticketValue() {
    return QStringLiteral("%1 行 %2").arg(lineCount()).arg(totals().due);
}

// Example: "90" and "180" give "90% 180"; an empty percent gives "180".
QString PosTicket::discountText(const QString& percent, const QString& realMoney) {
    return percent.isEmpty() ? realMoney : percent + QStringLiteral("% ") + realMoney;
}

// The ticket's ids are written only when there is a ticket. Goods come from the line under the
// cursor, so callers that pass withLine locate the line first.
void PosTicket::audit(const char* kind, const QString& oldValue, const QString& newValue, bool withLine) {
    TillAuditRow r;
    r.kind = QString::fromUtf8(kind);
    r.userId = userId;
    r.userName = userName;
    if (hasTicket()) {
        r.sellId = sellId();
        r.sellRecordId = recordId();
    }
    if (withLine && QyDetail.active() && !QyDetail.isEmpty()) {
        r.goodsId = QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_ID")).asString();
        r.goodsName = QyDetail.fieldByName(QStringLiteral("ENDPRODUCT_NAME")).asString();
    }
    r.oldValue = oldValue;
    r.newValue = newValue;
    WriteTillAudit(r);
}

// Only std::exception is caught and reported; other exceptions propagate.
void PosTicket::auditDrawer(const QString& how) {
    try {
        audit(kAuditDrawer, QString(), how, false);
    } catch (const std::exception& e) {
        // The drawer opens all the same: the cashier must not be stopped by the record.
        ShowError(QString::fromUtf8(e.what()));
    }
}

// Records the reprinted ticket's ids, not the current ticket's, with the amount as the new value.
void PosTicket::auditReprint(const QString& reprintedSellId, const QString& reprintedRecordId, const QString& amount) {
    TillAuditRow r;
    r.kind = QString::fromUtf8(kAuditReprint);
    r.userId = userId;
    r.userName = userName;
    r.sellId = reprintedSellId;
    r.sellRecordId = reprintedRecordId;
    r.newValue = amount;
    WriteTillAudit(r);
}

// The old and new values are "id name" pairs of the previous and the current cashier.
void PosTicket::auditCashierChange(const QString& oldId, const QString& oldName) {
    audit(kAuditCashier, oldId + QLatin1Char(' ') + oldName, userId + QLatin1Char(' ') + userName, false);
}

}  // namespace kv
