/*
 * Holds the tender rules and money arithmetic used by the payment and totals screens. Tenders are
 * loaded with normalized keys, cash is picked out of the list, and new ids are numbered, while
 * save and delete requests are checked against the rules. Payment codes are matched to tenders by
 * their prefixes. TenderSplit gathers several tenders against one amount due, and
 * WriteTicketTenders stores the result, taking the change off the cash lines. TenderTotals sums
 * each non-cash tender from the stored lines and derives cash as the tickets' paid money less all
 * non-cash tenders.
 */
#include "pos/TenderLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"

#include <QRegularExpression>

namespace kv {

namespace {

const QString kYes = QStringLiteral("是");

// A NULL, such as a SUM over no rows, counts as zero.
double Num(const QVariant& v) { return v.isNull() ? 0.0 : v.toDouble(); }
// Rounds to two decimals in the 四舍五入 mode through RoundText, then converts back to a double.
double Two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v).toDouble(); }

}  // namespace

// A tender is active unless its status is the retired one; retired tenders are listed only when
// withRetired is set.
QList<Tender> LoadTenders(bool withRetired) {
    QList<Tender> list;
    Database& db = Database::main();
    Statement st = db.prepare(QStringLiteral("SELECT TENDER_ID, TENDER_NAME, TENDER_KEY, CODE_PREFIX, CASH_TENDER, STATUS FROM "
                                             "KV_TENDER_TABLE ORDER BY TENDER_ID"));
    while (st.next()) {
        Tender t;
        t.id = st.value(0).toString();
        t.name = st.value(1).toString();
        t.key = st.value(2).toString().trimmed().toUpper();
        t.codePrefix = st.value(3).toString();
        t.cash = st.value(4).toString() == kYes;
        t.active = st.value(5).toString() != QString::fromUtf8(kTenderRetired);
        if (t.active || withRetired) list << t;
    }
    return list;
}

// Returns the first tender marked cash. If the list has none, it builds one here (01, 现金, key X),
// which is not stored in the table.
Tender CashTender(const QList<Tender>& tenders) {
    for (const Tender& t : tenders)
        if (t.cash) return t;
    Tender cash;
    cash.id = QStringLiteral("01");
    cash.name = QStringLiteral("现金");
    cash.key = QStringLiteral("X");
    cash.cash = true;
    return cash;
}

// Finds the highest numeric id and adds one, padded to two digits. For example, ids 01 and 03 give
// "04", an empty table gives "01", and 99 gives "100". An id that is not a number counts as 0.
QString NextTenderId() {
    int highest = 0;
    Statement st = Database::main().prepare(QStringLiteral("SELECT TENDER_ID FROM KV_TENDER_TABLE"));
    while (st.next()) highest = qMax(highest, st.value(0).toString().toInt());
    return QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

// Checks run in order and the first failure is returned; an empty string means the tender may be
// saved.
QString TenderSaveRefusal(const Tender& t) {
    if (t.name.trimmed().isEmpty()) return QStringLiteral("必须输入付款方式的名称");
    static const QRegularExpression letter(QStringLiteral("^[A-Z]$"));
    // For example, "x" passes after upper-casing, while "1" and "AB" fail.
    if (!letter.match(t.key.trimmed().toUpper()).hasMatch()) return QStringLiteral("付款方式的按键必须是一个英文字母");
    // Retired tenders are included, so their keys stay taken; the tender's own row is skipped by
    // its id.
    for (const Tender& other : LoadTenders(true)) {
        if (other.id == t.id) continue;
        if (other.key == t.key.trimmed().toUpper()) return QStringLiteral("按键%1已经是付款方式\"%2\"的按键").arg(other.key, other.name);
    }
    // A blank value passes, or comma-separated groups of 1 to 6 digits with optional spaces. For
    // example, "62, 28" passes, while "62,,28" and "1234567" fail.
    static const QRegularExpression prefixes(QStringLiteral("^\\s*([0-9]{1,6}\\s*(,\\s*[0-9]{1,6}\\s*)*)?$"));
    if (!prefixes.match(t.codePrefix).hasMatch()) return QStringLiteral("付款码开头只能是用逗号分开的数字");
    if (t.cash && !t.codePrefix.trimmed().isEmpty()) return QStringLiteral("现金没有付款码");
    if (t.cash && !t.active) return QStringLiteral("现金不能停用");
    return {};
}

// Refuses for a cash tender or for any id counted in one of the three tables; an empty string
// allows the delete.
QString TenderDeleteRefusal(const QString& id) {
    for (const Tender& t : LoadTenders(true))
        if (t.id == id && t.cash) return QStringLiteral("现金不能删除");
    for (const char* table : {"KV_POS_SELL_TENDER_TABLE", "KV_POS_TENDER_TABLE", "KV_SUM_POS_TENDER_TABLE"}) {
        Statement st = Database::main().prepare(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TENDER_ID = :I").arg(QLatin1String(table)));
        st.bind(QStringLiteral("I"), id);
        if (st.next() && st.value(0).toInt() > 0) return QStringLiteral("已经有用这个付款方式收款的单据,不能删除,只能停用");
    }
    return {};
}

// A payment code is 16 to 24 digits after trimming.
bool LooksLikePaymentCode(const QString& text) {
    static const QRegularExpression code(QStringLiteral("^[0-9]{16,24}$"));
    return code.match(text.trimmed()).hasMatch();
}

// Tenders are tried in list order with cash skipped, and the first tender with a matching trimmed
// prefix wins. For example, a code starting 62 goes to the first tender whose prefixes include 62.
std::optional<Tender> TenderForCode(const QList<Tender>& tenders, const QString& code) {
    if (!LooksLikePaymentCode(code)) return std::nullopt;
    const QString c = code.trimmed();
    for (const Tender& t : tenders) {
        if (t.cash) continue;
        for (const QString& p : t.codePrefix.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (c.startsWith(p.trimmed())) return t;
    }
    return std::nullopt;
}

// Gives " 尾号" followed by the last four characters of the trimmed code, or nothing for a blank
// code.
QString PaymentCodeTail(const QString& code) {
    return code.trimmed().isEmpty() ? QString() : QStringLiteral(" 尾号") + code.trimmed().right(4);
}

// For example, 30 taken, 50 typed and 100 due make a total of 80 and a change of -20. That gives
// the 还差金额 caption with 20. A total of zero shows the change caption with no amount.
ChangeBox PaymentChangeBox(double taken, double typed, double due, const Rounding& r) {
    const double total = ParseMoney(RoundText(r.decimals, r.mode, taken + typed));
    const double change = ParseMoney(RoundText(r.decimals, r.mode, total - due));
    if (total == 0) return {QStringLiteral("找零金额"), QString()};
    if (change < 0) return {QStringLiteral("还差金额"), RoundText(r.decimals, r.mode, -change)};
    return {QStringLiteral("找零金额"), RoundText(r.decimals, r.mode, change)};
}

// The sum is not rounded here; callers round it.
double TenderedTotal(const QList<TenderLine>& lines) {
    double sum = 0;
    for (const TenderLine& l : lines) sum += l.amount;
    return sum;
}

// When selling is false, the captions and messages use the refund wording.
TenderSplit::TenderSplit(double due, const Rounding& r, bool selling) : due_(due), rounding_(r), selling_(selling) {}

QString TenderSplit::round(double v) const { return RoundText(rounding_.decimals, rounding_.mode, v); }
double TenderSplit::money(const QString& text) const { return ParseMoney(round(ParseMoney(text))); }

double TenderSplit::taken() const { return ParseMoney(round(TenderedTotal(lines_))); }

double TenderSplit::nonCash() const {
    double sum = 0;
    for (const TenderLine& l : lines_)
        if (!l.cash) sum += l.amount;
    return ParseMoney(round(sum));
}

// Both values are clamped at zero. For example, 100 due with 120 taken gives a remainder of 0 and
// a change of 20.
double TenderSplit::remainder() const { return qMax(0.0, ParseMoney(round(due_ - taken()))); }
double TenderSplit::change() const { return qMax(0.0, ParseMoney(round(taken() - due_))); }

QString TenderSplit::remainderCaption() const { return selling_ ? QStringLiteral("未付金额") : QStringLiteral("未退金额"); }

// A blank amount takes the whole remainder. A typed amount must parse as a number and round to
// more than zero. Cash may exceed the remainder and so give change; any other tender may not. An
// empty result means the line was added, and on any refusal lines_ stays unchanged.
QString TenderSplit::take(const Tender& t, const QString& amountText, const QString& reference) {
    const QString text = amountText.trimmed();
    double amount = 0;
    if (text.isEmpty()) {
        amount = remainder();
        if (amount <= 0) return selling_ ? QStringLiteral("已经没有未付金额") : QStringLiteral("已经没有未退金额");
    } else {
        bool ok = false;
        // Only checks that the text parses; the amount itself comes from money below.
        text.toDouble(&ok);
        if (!ok) return QStringLiteral("金额输入错误:") + text;
        amount = money(text);
        if (amount <= 0) return QStringLiteral("金额必须大于零");
    }
    // Only cash gives change: any other tender takes at most what is still to pay.
    if (!t.cash && amount > remainder())
        return (selling_ ? QStringLiteral("%1收款金额不能大于未付金额%2,只有现金可以找零")
                         : QStringLiteral("%1退款金额不能大于未退金额%2,只有现金可以找零"))
            .arg(t.name, round(remainder()));
    lines_.append({t.id, t.name, t.cash, amount, reference});
    return {};
}

QString TenderSplit::takeCode(const Tender& t, const QString& code) {
    // Searches from the newest line back and attaches the code to the latest line of this tender
    // that has no reference yet. If there is none, the remainder is taken with the code as its
    // reference.
    for (int i = int(lines_.size()) - 1; i >= 0; --i) {
        if (lines_[i].tenderId == t.id && lines_[i].reference.isEmpty()) {
            lines_[i].reference = code.trimmed();
            return {};
        }
    }
    return take(t, QString(), code.trimmed());
}

void TenderSplit::removeLast() {
    if (!lines_.isEmpty()) lines_.removeLast();
}

// The typed cash counts toward the total, which must reach the amount due. The first message
// applies only when nothing is typed and no line has been taken.
QString TenderSplit::confirmRefusal(const QString& typedCash) const {
    const QString typed = typedCash.trimmed();
    const double total = ParseMoney(round(taken() + ParseMoney(typed)));
    if (ParseMoney(round(due_)) > total)
        return typed.isEmpty() && lines_.isEmpty() ? QStringLiteral("必须输入预收金额") : QStringLiteral("预收金额必须等于或大于应付金额");
    // The amount due may have been lowered after other tenders were taken.
    if (nonCash() > ParseMoney(round(due_)))
        return selling_ ? QStringLiteral("非现金收款金额不能大于应付金额") : QStringLiteral("非现金退款金额不能大于应退金额");
    return {};
}

// The typed cash goes last, as a cash line, unless it is zero; lines_ itself is not changed.
QList<TenderLine> TenderSplit::withTyped(const Tender& cash, const QString& typedCash) const {
    QList<TenderLine> all = lines_;
    const double typed = money(typedCash);
    if (typed != 0) all.append({cash.id, cash.name, true, typed, QString()});
    return all;
}

// Replaces the ticket's stored tender lines, numbered from 1. TENDERED_MONEY keeps each amount
// handed over, and TENDER_MONEY keeps it less its share of the change. For example, card 30, cash
// 50 and cash 50 with a change of 30 store nets of 30, 50 and 20.
void WriteTicketTenders(const QString& sellRecordId, const QList<TenderLine>& lines, double change, const QString& userName,
                        const QString& today) {
    Database& db = Database::main();
    db.execute(QStringLiteral("DELETE FROM KV_POS_SELL_TENDER_TABLE WHERE SELL_RECORD_ID = :R"),
               {{QStringLiteral("R"), sellRecordId}});
    // The change leaves the drawer: it comes off the cash handed over, the last first.
    QList<double> net;
    for (const TenderLine& l : lines) net << l.amount;
    double left = change;
    for (int i = int(lines.size()) - 1; i >= 0 && left > 0; --i) {
        if (!lines[i].cash) continue;
        const double off = qMin(left, net[i]);
        net[i] = Two(net[i] - off);
        left = Two(left - off);
    }
    Statement st = db.prepare(QStringLiteral(
        "INSERT INTO KV_POS_SELL_TENDER_TABLE (SELL_RECORD_ID, TENDER_LINE, TENDER_ID, TENDER_NAME, CASH_TENDER, "
        "TENDERED_MONEY, TENDER_MONEY, REFERENCE, CREATE_NAME, CREATE_DATE) VALUES (:R, :L, :I, :N, :C, :T, :M, :F, :U, :D)"));
    for (int i = 0; i < lines.size(); ++i) {
        const TenderLine& l = lines[i];
        st.bind(QStringLiteral("R"), sellRecordId);
        st.bind(QStringLiteral("L"), i + 1);
        st.bind(QStringLiteral("I"), l.tenderId);
        st.bind(QStringLiteral("N"), l.name);
        st.bind(QStringLiteral("C"), l.cash ? kYes : QStringLiteral("否"));
        st.bind(QStringLiteral("T"), l.amount);
        st.bind(QStringLiteral("M"), net[i]);
        // An empty reference and an empty date are stored as NULL.
        st.bind(QStringLiteral("F"), l.reference.isEmpty() ? QVariant() : QVariant(l.reference));
        st.bind(QStringLiteral("U"), userName);
        st.bind(QStringLiteral("D"), today.isEmpty() ? QVariant() : QVariant(today));
        st.execute();
    }
}

// The table name is put into the SQL text as given.
QList<StoredTender> ReadTicketTenders(const QString& tenderTable, const QString& sellRecordId) {
    QList<StoredTender> list;
    Statement st = Database::main().prepare(QStringLiteral("SELECT TENDER_ID, TENDER_NAME, REFERENCE, CASH_TENDER, TENDERED_MONEY, "
                                                           "TENDER_MONEY FROM %1 WHERE SELL_RECORD_ID = :R ORDER BY TENDER_LINE")
                                                .arg(tenderTable));
    st.bind(QStringLiteral("R"), sellRecordId);
    while (st.next())
        list.append({st.value(0).toString(), st.value(1).toString(), st.value(2).toString(), st.value(3).toString() == kYes,
                     Num(st.value(4)), Num(st.value(5))});
    return list;
}

// The condition and its params are used in both statements, where the ticket table is aliased m,
// so the condition must name ticket columns as m. A blank condition selects every ticket. The
// first statement totals the money paid in and paid back, less the credit part of each.
QList<TenderTotal> TenderTotals(const QString& ticketTable, const QString& tenderTable, const QString& where,
                                const QVariantHash& params) {
    Database& db = Database::main();
    const QString condition = where.trimmed().isEmpty() ? QStringLiteral("1 = 1") : where;
    double sellIn = 0, returnOut = 0;
    {
        Statement st = db.prepare(QStringLiteral("SELECT SUM(COALESCE(m.SELL_TOTAL_REAL_MONEY,0) - COALESCE(m.SELL_TOTAL_OWE_MONEY,0)), "
                                                 "SUM(COALESCE(m.RETURN_TOTAL_REAL_MONEY,0) - COALESCE(m.RETURN_TOTAL_OWE_MONEY,0)) "
                                                 "FROM %1 m WHERE %2")
                                      .arg(ticketTable, condition));
        for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
        if (st.next()) {
            sellIn = Num(st.value(0));
            returnOut = Num(st.value(1));
        }
    }
    QList<TenderTotal> used;
    {
        Statement st = db.prepare(QStringLiteral(
            "SELECT t.TENDER_ID, MAX(t.TENDER_NAME), SUM(CASE WHEN m.SELL_TYPE = '客户退货' THEN 0 ELSE t.TENDER_MONEY END), "
            "SUM(CASE WHEN m.SELL_TYPE = '客户退货' THEN t.TENDER_MONEY ELSE 0 END) FROM %1 t JOIN %2 m ON m.SELL_RECORD_ID = "
            "t.SELL_RECORD_ID WHERE (t.CASH_TENDER IS NULL OR t.CASH_TENDER <> '是') AND (%3) GROUP BY t.TENDER_ID ORDER BY t.TENDER_ID")
                                      .arg(tenderTable, ticketTable, condition));
        for (auto it = params.begin(); it != params.end(); ++it) st.bind(it.key(), it.value());
        while (st.next()) used.append({st.value(0).toString(), st.value(1).toString(), false, Two(Num(st.value(2))), Two(Num(st.value(3)))});
    }
    const QList<Tender> tenders = LoadTenders(true);
    const Tender cashTender = CashTender(tenders);
    // Cash starts from the whole paid money, and the non-cash tenders are taken off it below.
    TenderTotal cash{cashTender.id, cashTender.name, true, sellIn, returnOut};
    QList<TenderTotal> others;
    for (const Tender& t : tenders) {
        if (t.cash) continue;
        TenderTotal total{t.id, t.name, false, 0, 0};
        for (const TenderTotal& u : used)
            if (u.id == t.id) total.sell = u.sell, total.ret = u.ret;
        // An active tender is listed even with zero amounts; a retired one only when it has
        // amounts.
        if (t.active || total.sell != 0 || total.ret != 0) others << total;
    }
    // A tender deleted from the list since keeps its stored name.
    for (const TenderTotal& u : used) {
        bool known = false;
        for (const Tender& t : tenders) known = known || t.id == u.id;
        if (!known) others << u;
    }
    // For example, 500 sold with a card tender at 120 and another at 80 leaves 300 in cash.
    for (const TenderTotal& o : others) {
        cash.sell -= o.sell;
        cash.ret -= o.ret;
    }
    cash.sell = Two(cash.sell);
    cash.ret = Two(cash.ret);
    // Cash comes first, then the known tenders in id order, then any ids no longer in the table.
    return QList<TenderTotal>{cash} + others;
}

// Gives the rounded net of the first cash entry, or 0 when there is none.
double CashNet(const QList<TenderTotal>& totals) {
    for (const TenderTotal& t : totals)
        if (t.cash) return Two(t.net());
    return 0;
}

// True when any non-cash tender has a sale or return amount other than zero.
bool AnyNonCash(const QList<TenderTotal>& totals) {
    for (const TenderTotal& t : totals)
        if (!t.cash && (t.sell != 0 || t.ret != 0)) return true;
    return false;
}

}  // namespace kv
