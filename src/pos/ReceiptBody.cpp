/*
 * Turns a receipt ticket into GBK bytes laid out for 40-column (wide) or 32-column paper, then
 * packs those bytes for three kinds of printer output. BuildReceiptBody fills the parts of a
 * ReceiptBody, and the rule line S, from the ticket: heading facts, column headings, a name and
 * amounts pair per line, totals, tenders and the cashier. SerialReceipt adds ESC/POS alignment
 * commands to those parts, ParallelReceipt gives one chunk list per copy, and SpoolerReceipt joins
 * everything into one byte array. Footers, copies, feed lines and the cut command come from the
 * settings.
 */
#include "pos/ReceiptBody.h"

#include "data/Amounts.h"
#include "data/GbkText.h"
#include "pos/TenderLogic.h"

namespace kv {

namespace {
const QByteArray kLF("\n");

QByteArray G(const QString& text) { return ToGbk(text); }
QByteArray Line(const QString& text) { return ToGbk(text) + kLF; }
QString W(bool wide, const char* w75, const char* w58) { return QString::fromUtf8(wide ? w75 : w58); }
}  // namespace

QString F2(double value) { return RoundText(2, QStringLiteral("四舍五入"), value); }

// ESC a n sets the alignment, with 0 as left and 1 as centre. EscNormal gives its length as 3 so
// the trailing zero of ESC ! 0 is kept, since a C-string constructor would stop before it.
QByteArray EscAlign(int n) { return QByteArray("\x1b" "a") + char(n); }
QByteArray EscNormal() { return QByteArray("\x1b!\x00", 3); }

QByteArray ReceiptBody::lines() const {
    QByteArray b;
    for (const auto& l : B3) b += l.first + l.second;
    return b;
}

// The order here is the print order. The rule lines reach the output only through B2, B4 and B8.
QByteArray ReceiptBody::all() const { return B1 + B2 + lines() + B4 + B5 + B6 + B7 + B8 + B9; }

int ReceiptPaperColumns(bool wide) { return wide ? 40 : 32; }

// Each value goes at its start column when it ends before the next start, or within the paper for
// the last value. Otherwise the shared line so far is closed and the value gets a line of its own,
// moved left to end at the edge. For example, with 32 columns and starts {1,8,14,25},
// "12.50","3","0.00","37.50" end at 6, 9, 18 and 30, so they share one line.
QByteArray PlaceFigures(const QStringList& values, const QList<int>& starts, int columns) {
    const auto fits = [&](qsizetype i) {
        const int end = starts[i] + GbkLength(values[i]);
        return i + 1 < values.size() ? end < starts[i + 1] : end <= columns;
    };
    QStringList lines;
    QString shared;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (fits(i)) {
            shared = PadSpaces(shared, starts[i]) + values[i];
            continue;
        }
        if (!shared.isEmpty()) lines << shared;
        shared.clear();
        const int length = GbkLength(values[i]);
        const int start = starts[i] + length <= columns ? starts[i] : qMax(0, columns - length);
        lines << QString(start, u' ') + values[i];
    }
    // An empty list still gives one empty line.
    if (!shared.isEmpty() || lines.isEmpty()) lines << shared;
    return G(lines.join(QLatin1Char('\n')));
}

// Breaks the text at the last blank within the width. A piece with no blank past its first
// character is cut hard at the width, and the blanks that lead the rest are dropped.
QByteArray FitLine(const QString& text, int columns) {
    QByteArray out;
    QString rest = text;
    while (GbkLength(rest) > columns) {
        QString piece = GbkLeft(rest, columns);
        const qsizetype blank = piece.lastIndexOf(u' ');
        if (blank > 0) piece.truncate(blank);
        // When no character fits, the loop stops and the rest is printed whole rather than looping
        // forever.
        if (piece.isEmpty()) break;
        out += Line(piece);
        rest = rest.mid(piece.size());
        while (rest.startsWith(u' ')) rest.remove(0, 1);
    }
    return out + Line(rest);
}

QByteArray ReceiptAmountsLine(const QString& price, const QString& number, double kickback, double money, bool wide) {
    // Each value starts where its heading word starts.
    return PlaceFigures({price, number, F2(kickback), F2(money)}, {1, wide ? 10 : 8, wide ? 18 : 14, wide ? 31 : 25},
                        ReceiptPaperColumns(wide));
}

namespace {
// Two labelled figures on one line, the second at byte w, when a blank is left between
// them and the line fits the paper; else each on a line of its own.
QByteArray TwoFigures(const QString& left, const QString& right, int w, int columns) {
    // With w 18 on 32 columns, "合计折扣：0.00" takes 14 bytes and "应付: 37.50" takes 11; 14 < 18 and 18
    // + 11 ≤ 32, so both share one line.
    if (GbkLength(left) < w && w + GbkLength(right) <= columns) return Line(PadSpaces(left, w) + right);
    return FitLine(left, columns) + FitLine(right, columns);
}
}  // namespace

ReceiptBody BuildReceiptBody(const ReceiptTicket& t, const PosSettingsData& s, bool paid, double a, double b,
                             const QString& cashier) {
    const bool wide = s.wide();
    // w is the byte column where the second of two figures starts.
    const int w = wide ? 22 : 18;
    const int paper = ReceiptPaperColumns(wide);
    const auto fit = [paper](const QString& text) { return FitLine(text, paper); };
    ReceiptBody r;
    // The rule is one byte shorter than the paper.
    r.S = QByteArray(wide ? 39 : 31, '-') + kLF;
    const QByteArray h = Line(W(wide, " 单价     数量    折扣金额     金额", " 单价   数量  折扣金额   金额"));

    // A receipt printed again says so, and when.
    if (!t.Reprinted.isEmpty()) r.B1 = fit(QStringLiteral("重印：") + t.Reprinted);
    r.B1 += fit(QStringLiteral("记录编号：") + t.SellId);
    if (!t.OriginalSellId.isEmpty()) r.B1 += fit(QStringLiteral("原单编号：") + t.OriginalSellId);
    if (!t.TillId.isEmpty()) r.B1 += fit(QStringLiteral("收银机：") + t.TillId);
    if (!t.MemberId.isEmpty()) {
        // A ticket without points (points were off when it was paid) names none.
        r.B1 += s.PrintPoints && !t.Points.isEmpty()
                    ? fit(QStringLiteral("会员卡号：") + t.MemberId + QStringLiteral(" 本次积分: ") + t.Points)
                    : fit(QStringLiteral("会员卡号：") + t.MemberId);
    }
    r.B2 = r.S + h + r.S;
    for (const ReceiptLine& l : t.Lines)
        r.B3.append({fit(l.EndproductName), ReceiptAmountsLine(l.Price, l.Number, l.KickbackMoney, l.Money, wide) + kLF});
    r.B4 = r.S;
    r.B5 = fit(QStringLiteral("合计金额：") + F2(t.TotalMoney));
    const QString due = t.returning() ? W(wide, "应退金额: ", "应退: ") : W(wide, "应付金额: ", "应付: ");
    r.B6 = TwoFigures(QStringLiteral("合计折扣：") + F2(t.KickbackMoney), due + F2(t.TotalRealMoney), w, paper);
    // A payment split over tenders, or made without cash, names each tender before the
    // total tendered and the change (the change always comes from cash).
    if (paid && t.listsTenders())
        for (const ReceiptTender& tender : t.Tenders)
            r.B7 += fit(tender.Name + QStringLiteral("：") + F2(tender.Tendered) + PaymentCodeTail(tender.Reference));
    // A return pays out: what was handed over is "预退金额", as its dialog says.
    const QString tendered = t.returning() ? QStringLiteral("预退金额：") : QStringLiteral("预收金额：");
    // a and b are the tendered sum and the change on a payment, and the paid part and the credit
    // on a credit.
    r.B7 += paid ? TwoFigures(tendered + F2(a), W(wide, "找零金额: ", "找零: ") + F2(b), w, paper)
                 : TwoFigures(QStringLiteral("付款金额：") + F2(a), W(wide, "赊帐金额: ", "赊帐: ") + F2(b), w, paper);
    r.B8 = r.S;
    r.B9 = fit(QStringLiteral("收银员: ") + cashier + QStringLiteral(" ") + t.SellDate + QStringLiteral(" ") + t.SellTime);
    return r;
}

QList<QByteArray> SerialReceipt(const ReceiptBody& r, const PosSettingsData& s, const QString& storeName) {
    QList<QByteArray> p;
    const QByteArray centre = EscAlign(1), left = EscAlign(0), normal = EscNormal();
    // Each copy repeats the whole receipt. The single cut comes after the last copy, and the
    // stored B4 and B8 are replaced by S, which holds the same bytes.
    for (int copy = 0; copy < s.ReceiptCopies; ++copy) {
        p << centre << normal << kLF << G(storeName) << kLF << kLF;
        p << left << normal << r.B1;
        p << centre << normal << r.B2;
        p << left << normal << r.lines();
        p << centre << normal << r.S;
        p << left << normal << r.B5;
        p << left << normal << r.B6 << r.B7;
        p << centre << normal << r.S;
        p << left << normal << r.B9;
        if (!s.ReceiptFooter1.isEmpty()) p << kLF << G(s.ReceiptFooter1);
        if (!s.ReceiptFooter2.isEmpty()) p << kLF << G(s.ReceiptFooter2);
        p << kLF;
        for (int i = 0; i < s.ExtraFeedLines; ++i) p << kLF;
    }
    if (!s.CutCommand.isEmpty()) p << s.CutCommand;
    return p;
}

// Unlike the serial form, this gives no alignment commands, keeps each copy as a separate list and
// cuts after every copy.
QList<QList<QByteArray>> ParallelReceipt(const ReceiptBody& r, const PosSettingsData& s, const QString& storeName) {
    QList<QList<QByteArray>> copies;
    for (int copy = 0; copy < s.ReceiptCopies; ++copy) {
        QList<QByteArray> p;
        p << kLF << G(storeName) << kLF << kLF << r.B1 << r.B2;
        for (const auto& l : r.B3) p << l.first << l.second;
        p << r.B4 << r.B5 << r.B6 << r.B7 << r.B8 << r.B9;
        if (!s.ReceiptFooter1.isEmpty()) p << kLF << G(s.ReceiptFooter1);
        if (!s.ReceiptFooter2.isEmpty()) p << kLF << G(s.ReceiptFooter2);
        p << kLF;
        for (int i = 0; i < s.ExtraFeedLines; ++i) p << kLF;
        if (!s.CutCommand.isEmpty()) p << s.CutCommand;
        copies << p;
    }
    return copies;
}

QByteArray SpoolerReceipt(const ReceiptBody& r, const PosSettingsData& s, const QString& storeName) {
    QByteArray doc;
    for (int copy = 0; copy < s.ReceiptCopies; ++copy) {
        doc += kLF + G(storeName) + kLF + r.all() + "  " + kLF;
        if (!s.ReceiptFooter1.isEmpty()) doc += Line(s.ReceiptFooter1);
        if (!s.ReceiptFooter2.isEmpty()) doc += Line(s.ReceiptFooter2);
        // The feed here is always five blank lines; ExtraFeedLines is not used.
        for (int i = 0; i < 5; ++i) doc += QByteArray("  ") + kLF;
        if (!s.CutCommand.isEmpty()) doc += s.CutCommand;
    }
    return doc;
}

}  // namespace kv
