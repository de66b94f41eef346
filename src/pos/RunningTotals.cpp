/*
 * Sums the tickets a cashier took payment for into running totals and formats them as lines for
 * the receipt printer. LoadRunningTotals reads ten sums in one statement plus the per-tender
 * totals. Build turns the totals, the heading and the settings into blocks sized to 75 mm or 58 mm
 * paper. The two printout functions put these blocks in order, and the serial one wraps them in
 * alignment commands. PrintRunningTotals checks the port settings, then sends one of the two
 * printouts.
 */
#include "pos/RunningTotals.h"

#include "data/Database.h"
#include "data/GbkText.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "pos/PosDevices.h"
#include "pos/ReceiptBody.h"

#include <QVariantList>

namespace kv {

namespace {
const QByteArray kLF("\n");
// A text in GBK bytes closed by LF: one printed line, not fitted to the paper.
QByteArray Line(const QString& text) { return ToGbk(text) + kLF; }
// Picks the 75 mm or the 58 mm text; both literals are UTF-8.
QString W(bool wide, const char* w75, const char* w58) { return QString::fromUtf8(wide ? w75 : w58); }

// Values after each heading word; one too wide for its column (or the paper) moves to
// a line of its own rather than being cut or running off the paper.
QByteArray Columns(const QStringList& values, const QList<int>& starts, bool wide) {
    // PlaceFigures ends without an LF, so one is added to close the last line.
    return PlaceFigures(values, starts, ReceiptPaperColumns(wide)) + kLF;
}

struct Blocks {
    QByteArray heading;  // LF, store name, LF, LF
    QByteArray people;   // heading words and the cashier's values
    QByteArray sellTitle, sellBody;
    QByteArray returnTitle, returnBody;
    QByteArray tenderTitle, tenderBody;  // only when a tender other than cash was used
    QByteArray rule, cash, tail;  // S; the cash total line; LF, the extra feed, the cut
};

Blocks Build(const RunningTotals& t, const TotalsHeading& h, const PosSettingsData& s) {
    const bool wide = s.wide();
    // One less than the paper's columns: 39 of 40 and 31 of 32.
    const int width = wide ? 39 : 31;
    Blocks b;
    // Centred by its byte length; a name as wide as the paper starts at the edge.
    const int blanks = qMax(0, (width - GbkLength(h.storeName)) / 2);
    b.heading = kLF + FitLine(QString(blanks, u' ') + h.storeName, ReceiptPaperColumns(wide)) + kLF;
    b.people = Line(W(wide, " 姓名          编号        统计日期", " 姓名       编号     统计日期")) +
               Columns({h.cashierName, h.cashierId, h.date}, wide ? QList<int>{6, 20, 36} : QList<int>{6, 17, 30}, wide);
    const QList<int> amounts = wide ? QList<int>{6, 16, 26, 36} : QList<int>{6, 14, 22, 30};
    b.sellTitle = Line(W(wide, "---------------商品销售----------------", "-----------商品销售------------"));
    b.sellBody = Line(W(wide, " 折扣      销售      收款      赊帐", " 折扣    销售    收款    赊帐")) +
                 Columns({F2(t.sellKickback), F2(t.sellReal), F2(t.sellCash), F2(t.sellOwe)}, amounts, wide);
    b.returnTitle = Line(W(wide, "---------------客户退货----------------", "-----------客户退货------------"));
    b.returnBody = Line(W(wide, " 折扣      退货      退款      赊帐", " 折扣    退货    退款    赊帐")) +
                   Columns({F2(t.returnKickback), F2(t.returnReal), F2(t.returnCash), F2(t.returnOwe)}, amounts, wide);
    // Each tender on a line of its own: taken, paid back and what is left.
    if (AnyNonCash(t.tenders)) {
        b.tenderTitle = Line(W(wide, "---------------付款方式----------------", "-----------付款方式------------"));
        b.tenderBody = Line(W(wide, " 方式      收款      退款      合计", " 方式    收款    退款    合计"));
        // The tender's name starts at byte 1, while the three amounts share the columns of the
        // sales block.
        const QList<int> starts = wide ? QList<int>{1, 16, 26, 36} : QList<int>{1, 14, 22, 30};
        // Cash is always listed; any other tender appears only when something was taken or paid
        // back with it.
        for (const TenderTotal& tender : t.tenders)
            if (tender.cash || tender.sell != 0 || tender.ret != 0)
                b.tenderBody += Columns({tender.name, F2(tender.sell), F2(tender.ret), F2(tender.net())}, starts, wide);
    }
    b.rule = QByteArray(width, '-') + kLF;
    b.cash = FitLine(QStringLiteral("现金合计：") + F2(t.cashTotal()), ReceiptPaperColumns(wide));
    // A negative ExtraFeedLines adds no feed; the cut command is always the last bytes sent.
    b.tail = kLF + QByteArray(qMax(0, s.ExtraFeedLines), '\n') + s.CutCommand;
    return b;
}
}  // namespace

RunningTotals LoadRunningTotals(const QString& cashier) {
    const QVariant v = QueryValue(
        QString::fromUtf8(kDatabaseName),
        QStringLiteral(
            "SELECT SUM(SELL_TOTAL_MONEY) AS SELL_SUM_MONEY,SUM(SELL_KICKBACK_MONEY) AS SELL_SUM_KICKBACK_MONEY,"
            "SUM(SELL_TOTAL_REAL_MONEY) AS SELL_SUM_REAL_MONEY,(SUM(SELL_TOTAL_REAL_MONEY) - SUM(SELL_TOTAL_OWE_MONEY)) "
            "AS SELL_SUM_CASH_MONEY,SUM(SELL_TOTAL_OWE_MONEY) AS SELL_SUM_OWE_MONEY,SUM(RETURN_TOTAL_MONEY) AS "
            "RETURN_SUM_MONEY,SUM(RETURN_KICKBACK_MONEY) AS RETURN_SUM_KICKBACK_MONEY,SUM(RETURN_TOTAL_REAL_MONEY) AS "
            "RETURN_SUM_REAL_MONEY,(SUM(RETURN_TOTAL_REAL_MONEY) - SUM(RETURN_TOTAL_OWE_MONEY)) AS "
            "RETURN_SUM_CASH_MONEY,SUM(RETURN_TOTAL_OWE_MONEY) AS RETURN_SUM_OWE_MONEY FROM KV_POS_SELL_MASTER_TABLE "
            "WHERE VERIFY_NAME = ") +
            Quoted(cashier));
    const QVariantList c = v.toList();
    RunningTotals t;
    // With fewer than ten values, for example when the query failed, every total stays 0 and no
    // tenders are read.
    if (c.size() < 10) return t;
    // A sum over no ticket is null: nothing taken yet.
    double* fields[] = {&t.sellMoney,   &t.sellKickback,   &t.sellReal,   &t.sellCash,   &t.sellOwe,
                        &t.returnMoney, &t.returnKickback, &t.returnReal, &t.returnCash, &t.returnOwe};
    // The pointers follow the column order of the SELECT, so the two lists must change together.
    for (int i = 0; i < 10; ++i) *fields[i] = c[i].isNull() ? 0.0 : c[i].toDouble();
    // The tender totals are filtered on the same cashier, passed as a bound parameter.
    t.tenders = TenderTotals(QStringLiteral("KV_POS_SELL_MASTER_TABLE"), QStringLiteral("KV_POS_SELL_TENDER_TABLE"),
                             QStringLiteral("m.VERIFY_NAME = :NAME"), {{QStringLiteral("NAME"), cashier}});
    return t;
}

QList<QByteArray> TotalsPrintoutPlain(const RunningTotals& t, const TotalsHeading& h, const PosSettingsData& s) {
    const Blocks b = Build(t, h, s);
    QList<QByteArray> lines{b.heading, b.people, b.sellTitle, b.sellBody, b.returnTitle, b.returnBody};
    // The tender block is present only when Build filled it, which happens when some tender other
    // than cash was used.
    if (!b.tenderTitle.isEmpty()) lines << b.tenderTitle << b.tenderBody;
    return lines << b.rule << b.cash << b.tail;
}

QList<QByteArray> TotalsPrintoutSerial(const RunningTotals& t, const TotalsHeading& h, const PosSettingsData& s) {
    const Blocks b = Build(t, h, s);
    // Each centred block is followed by a switch back to left alignment and normal print, so the
    // next block never inherits centring.
    const QByteArray centre = EscAlign(1) + EscNormal(), left = EscAlign(0) + EscNormal();
    QList<QByteArray> lines{centre, b.heading, left,   b.people, centre, b.sellTitle, b.sellBody,   left, centre,
                            b.returnTitle, b.returnBody, left};
    if (!b.tenderTitle.isEmpty()) lines << centre << b.tenderTitle << b.tenderBody << left;
    return lines << b.rule << left << b.cash << left << b.tail;
}

bool PrintRunningTotals(const RunningTotals& t, const TotalsHeading& h) {
    const PosSettingsData& s = PosSettings;
    // With the plain printer nothing is sent and no message is shown.
    if (s.PrinterKind == QString::fromUtf8(pos::kPlainPrinter)) return false;
    if (s.PrinterPortKind.isEmpty()) {
        ShowError(QStringLiteral("必须先设置打印机端口类别,才能开启打印机"));
        return false;
    }
    if (s.PrinterPortNo.isEmpty()) {
        ShowError(QStringLiteral("必须先设置打印机端口号,才能开启打印机"));
        return false;
    }
    // The serial port must open before anything is sent; any other port kind receives the plain
    // lines on the parallel port.
    if (s.PrinterPortKind == QString::fromUtf8(pos::kPortSerial)) {
        if (!OpenPrinterSerialPort()) return false;
        return SendToPrinterSerial(TotalsPrintoutSerial(t, h, s));
    }
    return SendToLpt(TotalsPrintoutPlain(t, h, s));
}

}  // namespace kv
