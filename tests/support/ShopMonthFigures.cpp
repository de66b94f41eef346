// The shop-month's figures, read where the owner reads them and compared with the
// ledger: receipt bytes, the running totals window and printout, the settlement's
// question and message, the windows' rows, the text of the saved PDF prints and the
// cells of the written workbooks.
#include "PdfText.h"
#include "ShopMonthLedger.h"
#include "XlsxSheet.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/KVQuery.h"
#include "data/SqlText.h"
#include "pos/ReceiptBody.h"
#include "pos/ReceiptTicket.h"
#include "pos/RunningTotals.h"
#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"
#include "purchasing/AgedPayablesLogic.h"
#include "reports/ReportsLogic.h"
#include "reports/ShopFiguresLogic.h"
#include "settlement/SalesQueryLogic.h"
#include "settlement/SalesReports.h"
#include "settlement/SettlementLogic.h"

#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <cmath>

using namespace kv;

namespace kvtest::month {

namespace {

// Checks a shop month's figures against the ledger that Run keeps: tickets, settlements, purchase
// documents, members and goods. Each check rebuilds the expected figure from that ledger and
// compares it with what the application shows, prints or writes, through same, sameMoney and
// printed. Receipt and running-totals bytes are turned from GBK lines into words. Saved reports go
// through SavedPrint, which sorts pdftotext words back into table rows and free lines. Missing
// then checks that labels and amounts appear in order, with numbers compared to the cent.
// checkMonth runs the month-end checks in a fixed order, and most loops stop once failed() is
// true.
Database& db() { return Database::main(); }

// A figure as printed: "￥1,234.5", "1234.50", "-3": the number, or none.
std::optional<double> Number(QString word) {
    // Thousands separators and both forms of the yuan sign are dropped before parsing, so
    // "￥1,234.5" becomes "1234.5" and parses as 1234.5.
    word.remove(u',').remove(QStringLiteral("￥")).remove(QStringLiteral("¥"));
    bool ok = false;
    const double v = word.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// What must stand, in order, among the words of a print: a word as it is, or a number
// that a word reads as (to the cent).
struct Token {
    QString text;
    std::optional<double> number;
};
// W builds a token that must match a word exactly, and N builds one that matches any word reading
// as that amount.
Token W(const QString& text) { return {text, std::nullopt}; }
Token N(double v) { return {QString(), v}; }

// The first token not found in order, empty when all stand.
QString Missing(const QStringList& words, const QList<Token>& tokens) {
    // `at` is shared across tokens, so each token is searched only after the word that matched the
    // one before it; the order of tokens therefore matters.
    qsizetype at = 0;
    for (const Token& t : tokens) {
        bool found = false;
        // When a word matches, the loop still runs ++at before it stops, so the next token starts
        // just past the matched word.
        for (; at < words.size() && !found; ++at) {
            if (t.number) {
                const auto v = Number(words[at]);
                // Both sides are compared in cents, so 12.5 matches "12.50" and "￥12.5", but not
                // 12.51.
                found = v && Cents(*v) == Cents(*t.number);
            } else {
                found = words[at] == t.text;
            }
        }
        // A missing number is reported as its two-decimal text, for example N(3) is reported as
        // "3.00", so the failure message names the figure.
        if (!found) return t.number ? Two(*t.number) : t.text;
    }
    return {};
}

// `tooWide` must point to a string; it receives the first line longer than `columns` and is left
// alone after that, so the report names only the first overflow.
QStringList Words(const QByteArray& gbk, int columns, QString* tooWide) {
    QStringList words;
    for (const QByteArray& line : gbk.split('\n')) {
        // Printer commands are no text.
        QByteArray text = line;
        text.replace(QByteArray("\x1b" "a\x01", 3), "").replace(QByteArray("\x1b" "a\x00", 3), "").replace(QByteArray("\x1b!\x00", 3), "");
        text.replace("\x1bi", "");
        // The width is measured in bytes of the GBK line after the printer commands are stripped,
        // and that byte count is what is compared with the column count.
        if (text.size() > columns && tooWide->isEmpty()) *tooWide = FromGbk(text);
        // Each line is split on spaces with empty parts skipped, so runs of padding spaces produce
        // no words and the words of all lines form one flat list.
        words << FromGbk(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return words;
}

// A saved print read back: its table rows (cell texts) and the lines outside the table.
struct PrintText {
    // rows holds one list of cell texts for each row of boxes, taken in page order; lines holds
    // the text that falls outside any box.
    QList<QStringList> rows;
    QStringList lines;
    // The row whose cells name these captions, and where each stands.
    QHash<QString, int> columns(const QStringList& captions) const;
    QString cell(const QStringList& row, const QHash<QString, int>& columns, const QString& caption) const {
        // When a caption was not found its index is -1, and QList::value returns an empty string
        // for it, so an absent column reads as an empty cell.
        return row.value(columns.value(caption, -1));
    }
};

// The result comes from the first row that holds every caption. A caption that repeats in that row
// keeps its leftmost position, and when no row has them all the hash is empty.
QHash<QString, int> PrintText::columns(const QStringList& captions) const {
    for (const QStringList& row : rows) {
        QHash<QString, int> at;
        for (int i = 0; i < row.size(); ++i)
            if (captions.contains(row[i]) && !at.contains(row[i])) at.insert(row[i], i);
        if (at.size() == captions.size()) return at;
    }
    return {};
}

// The layout saved as a PDF and read back with pdftotext: words inside a cell box make
// that cell's text, the others the page's lines.
PrintText SavedPrint(const TReportLayout& layout, const QString& file) {
    PrintText out;
    // If the PDF cannot be saved, the result is empty: no rows and no lines. Every later lookup
    // then finds nothing, and the row counts fail.
    if (!SaveReportPdf(layout, file)) return out;
    const QList<PdfPage> pages = ReadPdfWords(file);
    // The layout's rectangles are scaled by 72/25.4 from millimetres to PDF points, so they can be
    // compared with the word boxes from pdftotext.
    constexpr double pointsPerMm = 72.0 / 25.4;
    // Pages that the reader returns beyond the layout's page count are ignored.
    for (int p = 0; p < pages.size() && p < layout.pageCount(); ++p) {
        std::vector<QRectF> boxes;
        for (const TReportItem& it : layout.pages[size_t(p)].items)
            if (it.kind == TReportItem::Box)
                boxes.push_back(QRectF(it.rect.x() * pointsPerMm, it.rect.y() * pointsPerMm, it.rect.width() * pointsPerMm,
                                       it.rect.height() * pointsPerMm));
        std::vector<QStringList> cellWords(boxes.size());
        std::map<int, QStringList> freeLines;
        for (const PdfWord& w : pages[p]) {
            bool inCell = false;
            // A word goes to the first box that contains its centre. Overlapping boxes therefore
            // never count a word twice.
            for (size_t b = 0; b < boxes.size() && !inCell; ++b)
                if (boxes[b].contains(w.box.center())) {
                    cellWords[b] << w.text;
                    inCell = true;
                }
            // Free words are grouped by their centre height rounded to whole points. The std::map
            // keeps those groups in order from top to bottom.
            if (!inCell) freeLines[int(std::lround(w.box.center().y()))] << w.text;
        }
        // Boxes in rows by their tops, each row left to right.
        std::map<int, std::vector<std::pair<double, QString>>> rows;
        for (size_t b = 0; b < boxes.size(); ++b)
            rows[int(std::lround(boxes[b].top()))].push_back({boxes[b].left(), cellWords[b].join(QLatin1Char(' '))});
        for (auto& [y, cells] : rows) {
            // The pairs sort by their left edge first, so each row's cells come out in reading
            // order.
            std::sort(cells.begin(), cells.end());
            QStringList row;
            for (const auto& c : cells) row << c.second;
            out.rows << row;
        }
        // Words of a line may sit a point apart: lines by rounded middles, merged when close.
        int last = -100;
        // `last` starts at -100 on each page, so a page's first line always starts a new line.
        // After that, a line whose key is within 2 points of the one before is joined to it; for
        // example, keys 300 and 302 merge into one line.
        for (const auto& [y, words] : freeLines) {
            if (y - last <= 2 && !out.lines.isEmpty()) out.lines.last() += QLatin1Char(' ') + words.join(QLatin1Char(' '));
            else out.lines << words.join(QLatin1Char(' '));
            last = y;
        }
    }
    return out;
}

// The words outside the table from the line that begins with `head` on: a long line of
// totals may go on over the next.
QStringList WordsFrom(const QStringList& lines, const QString& head) {
    // Every word from the first matching line to the end of the page text is kept, not just the
    // words of that line. Missing only needs its tokens in order, so the extra words that follow
    // do no harm.
    QStringList words;
    bool found = false;
    for (const QString& l : lines) {
        found = found || l.startsWith(head);
        if (found) words << l.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    return words;
}

// A cell's number; an empty cell is a sum over nothing.
double CellNumber(const QString& cell) { return cell.trimmed().isEmpty() ? 0 : Number(cell).value_or(-999999); }

QList<Token> MoneyTokens(const QList<std::pair<QString, double>>& pairs) {
    QList<Token> t;
    // Each label is followed by its amount, for example {"销售金额", 10} gives W("销售金额"), N(10); the
    // amount must appear somewhere after its label.
    for (const auto& [label, v] : pairs) t << W(label) << N(v);
    return t;
}

}  // namespace

bool Run::printed(const QString& what, const QString& missing, const QStringList& tags) {
    const QString whole = QStringLiteral("every figure printed whole");
    // The expected text is fixed. On failure the actual text names the first missing token, so the
    // message shows what was not printed.
    return same(what, whole, missing.isEmpty() ? whole : missing + QStringLiteral(" not printed whole"), tags);
}

// ---------------------------------------------------------------- the front desk

void Run::checkReceipt(int index, bool reprint) {
    const Ticket& t = tickets[index];
    const QStringList tags{t.sellId, QStringLiteral("day") + AppToday};
    // The ticket is loaded from the return kind or the selling kind, depending on the ledger's ret
    // flag. If nothing is found, one failure is recorded and nothing else is checked.
    std::optional<ReceiptTicket> r = LoadReceiptTicket(t.recordId, t.ret ? QString::fromUtf8(kPosReturn) : QString::fromUtf8(kPosSelling));
    if (!r) {
        same(QStringLiteral("receipt of %1").arg(t.sellId), QStringLiteral("printed"), QStringLiteral("no ticket"), tags);
        return;
    }
    // A reprint is stamped at 20:00 today. The tokens below expect that stamp as the first thing
    // on the slip.
    if (reprint) r->Reprinted = AppToday + QStringLiteral(" 20:00");
    const ReceiptPayment pay = ReceiptPaymentOf(*r);
    PosSettingsData s;
    s.PaperWidth = paper;
    // Points printing is switched on, so a member ticket with points must show the 本次积分: label
    // followed by its amount.
    s.PrintPoints = true;
    // The 75 mm paper allows 40 columns and the longer labels; any other width allows 32 columns
    // and the short labels, such as 应付: instead of 应付金额:.
    const bool wide = paper == QLatin1String("75");
    const ReceiptBody body = BuildReceiptBody(*r, s, pay.paid, pay.a, pay.b, t.cashier);
    // Only the first element from ParallelReceipt is checked. Its byte pieces are joined into one
    // stream before they are split into words.
    const QByteArray bytes = ParallelReceipt(body, s, AppStoreName).value(0).join();
    QString tooWide;
    const QStringList words = Words(bytes, wide ? 40 : 32, &tooWide);
    const QString what = QStringLiteral("%1 mm receipt of %2%3").arg(paper, t.sellId, reprint ? QStringLiteral(" (reprint)") : QString());
    same(what + QStringLiteral(": a line wider than the paper"), QString(), tooWide, tags);
    QList<Token> tokens;
    if (reprint) tokens << W(QStringLiteral("重印：") + AppToday) << W(QStringLiteral("20:00"));
    tokens << W(QStringLiteral("记录编号：") + t.sellId);
    // A ticket that refers to an original sale must also print that sale's number after its own
    // record number.
    if (t.original >= 0) tokens << W(QStringLiteral("原单编号：") + tickets[t.original].sellId);
    if (t.member >= 0) {
        tokens << W(QStringLiteral("会员卡号：") + members[t.member].id);
        // When the member earned no points, the label must not appear at all; finding it is
        // reported as a mismatch.
        if (!t.points.isEmpty()) tokens << W(QStringLiteral("本次积分:")) << N(t.points.toDouble());
        else same(what + QStringLiteral(": points named without points"), QString(),
                  words.contains(QStringLiteral("本次积分:")) ? QStringLiteral("本次积分:") : QString(), tags);
    }
    for (const Line& l : t.lines) {
        // Each line's figures must follow the goods name in this order: price, quantity, kickback
        // and money.
        tokens << W(goods[l.goods].name) << N(l.price) << N(l.qty) << N(l.kickback) << N(l.money);
    }
    tokens << W(QStringLiteral("合计金额：") + Two(t.money)) << W(QStringLiteral("合计折扣：") + Two(t.kickback));
    tokens << W(t.ret ? (wide ? QStringLiteral("应退金额:") : QStringLiteral("应退:")) : (wide ? QStringLiteral("应付金额:") : QStringLiteral("应付:")))
           << N(t.due);
    if (t.status == QStringLiteral("赊帐")) {
        // A credit ticket prints what was paid (due minus owed) and then the owed amount. For
        // example, due 50 and owe 20 gives 付款金额：30.00 and 20 after the credit label.
        tokens << W(QStringLiteral("付款金额：") + Two(t.due - t.owe)) << W(wide ? QStringLiteral("赊帐金额:") : QStringLiteral("赊帐:")) << N(t.owe);
    } else {
        // The tenders are listed only when there is more than one, or when the single tender is
        // not cash. A plain cash sale shows only the amount received and the change.
        const bool lists = t.tenders.size() > 1 || (t.tenders.size() == 1 && !t.tenders.first().cash);
        if (lists)
            for (const TenderPart& p : t.tenders) tokens << W(p.name + QStringLiteral("：") + Two(p.tendered));
        tokens << W((t.ret ? QStringLiteral("预退金额：") : QStringLiteral("预收金额：")) + Two(t.tendered))
               << W(wide ? QStringLiteral("找零金额:") : QStringLiteral("找零:")) << N(t.change);
    }
    tokens << W(QStringLiteral("收银员:")) << W(t.cashier) << W(AppToday);
    printed(what, Missing(words, tokens), tags);
}

void Run::checkRunningTotals(const QString& cashier) {
    RunningTotals e;
    QMap<QString, std::pair<double, double>> tenderNets;  // name: taken, paid back
    for (const Ticket& t : std::as_const(tickets)) {
        // Only tickets that are still unsettled, belong to this cashier, have a sell id and are
        // not in 未结帐 status add to the expected totals.
        if (t.settlement >= 0 || t.cashier != cashier || t.status == QStringLiteral("未结帐") || t.sellId.isEmpty()) continue;
        (t.ret ? e.returnKickback : e.sellKickback) += t.kickback;
        (t.ret ? e.returnReal : e.sellReal) += t.due;
        (t.ret ? e.returnCash : e.sellCash) += t.due - t.owe;
        (t.ret ? e.returnOwe : e.sellOwe) += t.owe;
        // Each tender part's net amount adds to its tender's taken figure on a sale, or to its
        // paid-back figure on a return.
        for (const TenderPart& p : t.tenders) (t.ret ? tenderNets[p.name].second : tenderNets[p.name].first) += p.net;
    }
    const QStringList tags{QStringLiteral("day") + AppToday, cashier};
    const RunningTotals shown = LoadRunningTotals(cashier);
    const QString what = cashier + QStringLiteral("'s running totals ");
    sameMoney(what + QStringLiteral("销售折扣金额"), e.sellKickback, shown.sellKickback, tags);
    sameMoney(what + QStringLiteral("销售金额"), e.sellReal, shown.sellReal, tags);
    sameMoney(what + QStringLiteral("收款金额"), e.sellCash, shown.sellCash, tags);
    sameMoney(what + QStringLiteral("销售赊帐金额"), e.sellOwe, shown.sellOwe, tags);
    sameMoney(what + QStringLiteral("退货金额"), e.returnReal, shown.returnReal, tags);
    sameMoney(what + QStringLiteral("退款总额"), e.returnCash, shown.returnCash, tags);
    // The expected cash total is the cash taken minus the cash paid back. When no ticket used
    // cash, value() gives (0, 0) and the total is 0.
    const double cash = tenderNets.value(QStringLiteral("现金")).first - tenderNets.value(QStringLiteral("现金")).second;
    sameMoney(what + QStringLiteral("现金合计"), cash, shown.cashTotal(), tags);
    // The printout on today's paper.
    PosSettingsData s;
    s.PaperWidth = paper;
    const bool wide = paper == QLatin1String("75");
    const QString date = today.toString(QStringLiteral("yyyy年MM月dd日"));
    // The printout is built from the loaded totals, not the expected ones. The tokens then check
    // that it shows the expected figures.
    const QByteArray bytes = TotalsPrintoutSerial(shown, {AppStoreName, cashier, QStringLiteral("id"), date}, s).join();
    QString tooWide;
    const QStringList words = Words(bytes, wide ? 40 : 32, &tooWide);
    same(what + paper + QStringLiteral(" mm printout: a line wider than the paper"), QString(), tooWide, tags);
    QList<Token> tokens{W(cashier), W(QStringLiteral("id")), W(date), N(e.sellKickback), N(e.sellReal), N(e.sellCash), N(e.sellOwe),
                        N(e.returnKickback), N(e.returnReal), N(e.returnCash), N(e.returnOwe)};
    bool nonCash = false;
    // The tender table is expected only when some tender other than cash was used.
    for (auto it = tenderNets.begin(); it != tenderNets.end(); ++it) nonCash = nonCash || (it.key() != QStringLiteral("现金"));
    if (nonCash)
        for (const TenderTotal& t : shown.tenders) {
            const auto net = tenderNets.value(t.name);
            // Cash always gets a row. Any other tender gets a row only when it took or paid back
            // money; its row shows taken, paid back and the difference between them.
            if (t.cash || net.first != 0 || net.second != 0) tokens << W(t.name) << N(net.first) << N(net.second) << N(net.first - net.second);
        }
    tokens << W(QStringLiteral("现金合计：") + Two(cash));
    printed(what + paper + QStringLiteral(" mm printout"), Missing(words, tokens), tags);
}

// ---------------------------------------------------------------- the settlement

void Run::checkSettlementQuestion(int paid, int credit, int unpaid) {
    // The four counts fill %2 to %4 in the order paid, credit and unpaid, after the date in %1.
    const QString expected = QStringLiteral("日结日期:%1,已结帐的单据%2张和赊帐的单据%3张将日结,未结帐的单据%4张将被删除,是否开始日结")
                                 .arg(today.toString(QStringLiteral("yyyy年MM月dd日")))
                                 .arg(paid)
                                 .arg(credit)
                                 .arg(unpaid);
    same(QStringLiteral("the settlement's question"), expected, SettlementQuestion(AppToday, CountTicketsToSettle()),
         {QStringLiteral("day") + AppToday});
}

namespace {
// sell and ret hold one tender's net amounts, summed over sale tickets and over return tickets.
struct TenderSums {
    QString id, name;
    bool cash = false;
    double sell = 0, ret = 0;
};
QList<TenderSums> SumTenders(const QList<Ticket>& tickets, const QList<int>& which) {
    QList<TenderSums> out;
    // The slot is found by tender id. A tender seen for the first time is appended, taking the
    // name and cash flag of that first part.
    const auto slot = [&out](const TenderPart& p) -> TenderSums& {
        for (TenderSums& s : out)
            if (s.id == p.id) return s;
        out.append({p.id, p.name, p.cash});
        return out.last();
    };
    // Cash, with id "01", is always present and always first, even when no ticket used it. A part
    // with that id adds to this fixed slot.
    for (const char* fixed : {"01"}) out.append({QString::fromLatin1(fixed), QStringLiteral("现金"), true});
    for (int i : which)
        for (const TenderPart& p : tickets[i].tenders) (tickets[i].ret ? slot(p).ret : slot(p).sell) += p.net;
    // The sort starts after the first entry, so cash stays at the top and the other tenders follow
    // in id order.
    std::sort(out.begin() + 1, out.end(), [](const TenderSums& a, const TenderSums& b) { return a.id < b.id; });
    return out;
}
}  // namespace

void Run::checkSettlementResult(int index, const QStringList& tenderLines, const QString& countText) {
    const Settlement& s = settlements[index];
    const QList<TenderSums> sums = SumTenders(tickets, s.tickets);
    QStringList expected;
    // Cash always gets a line; any other tender gets one only when it has sales or returns, which
    // matches the tender lines that checkResult receives.
    for (const TenderSums& t : sums)
        if (t.cash || t.sell != 0 || t.ret != 0)
            expected << QStringLiteral("%1: 收款 %2  退款 %3  合计 %4").arg(t.name, Two(t.sell), Two(t.ret), Two(t.sell - t.ret));
    // The difference is counted minus expected. For example, 200 expected and 198.5 counted gives
    // 差额 -1.50.
    const QString count = QStringLiteral("应有现金 %1  实点现金 %2  差额 %3").arg(Two(s.expected), Two(s.counted), Two(s.counted - s.expected));
    expected << QStringLiteral("现金清点: ") + count;
    const QStringList tags{QStringLiteral("day") + AppToday, QStringLiteral("settlement"), QStringLiteral("cash")};
    // All lines are joined with '|', so a missing, extra or reordered line fails this single
    // comparison.
    same(QStringLiteral("the settlement's message"), expected.join(QLatin1Char('|')), tenderLines.join(QLatin1Char('|')), tags);
    same(QStringLiteral("the settlement's cash count"), count, countText, tags);
}

// ---------------------------------------------------------------- the month's prints

void Run::checkMonth() {
    // Each check reads its own query and writes its own PDF under `folder`, so the order only
    // decides which failure is reported first.
    checkSettlementsWindowAndPrint();
    checkSettledTicketsPrint();
    checkSettlementGoodsPrint();
    checkSalesGoodsReport();
    checkPurchaseGoodsReport();
    checkPayables();
    checkMembersGoodsAndCharts();
}

namespace {
struct SettlementFigures {
    double sellMoney = 0, sellReal = 0, sellOwe = 0, sellCost = 0, sellKick = 0;
    double retMoney = 0, retReal = 0, retOwe = 0, retCost = 0, retKick = 0, cash = 0;
};
SettlementFigures FiguresOf(const QList<Ticket>& tickets, const QList<int>& which) {
    SettlementFigures f;
    for (int i : which) {
        const Ticket& t = tickets[i];
        (t.ret ? f.retMoney : f.sellMoney) += t.money;
        (t.ret ? f.retReal : f.sellReal) += t.due;
        (t.ret ? f.retOwe : f.sellOwe) += t.owe;
        (t.ret ? f.retCost : f.sellCost) += t.cost();
        (t.ret ? f.retKick : f.sellKick) += t.kickback;
        // cashNet comes from the ticket itself, so returns are not passed through the ret switch
        // here.
        f.cash += t.cashNet();
    }
    return f;
}
}  // namespace

void Run::checkSettlementsWindowAndPrint() {
    // The settlements window: its rows as the query shows them.
    TKVQuery q;
    q.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_MASTER_TABLE ORDER BY SUM_DATE"));
    // The profit fields are added before open() so that SELL_SUM_GAIN_MONEY and the other derived
    // fields exist when rows are read.
    AddSettlementProfits(q, false);
    q.open();
    same(QStringLiteral("settlements listed"), QString::number(settlements.size()), QString::number(q.recordCount()), {QStringLiteral("settlement")});
    QHash<QString, SettlementFigures> byDate;
    double expected = 0, counted = 0;
    QList<int> all;
    for (const Settlement& s : std::as_const(settlements)) {
        // The figures are keyed by ISO date, which is the same form as the first ten characters of
        // SUM_DATE read below.
        byDate.insert(s.date.toString(Qt::ISODate), FiguresOf(tickets, s.tickets));
        expected += s.expected;
        counted += s.counted;
        all << s.tickets;
    }
    for (q.first(); !q.eof() && !failed(); q.next()) {
        // left(10) drops any time part from SUM_DATE, so "2024-05-03 00:00:00" becomes the key
        // "2024-05-03".
        const QString date = q.fieldByName(QStringLiteral("SUM_DATE")).asString().left(10);
        const SettlementFigures f = byDate.value(date);
        const QStringList tags{QStringLiteral("day") + date, QStringLiteral("settlement")};
        const auto field = [&](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asFloat(); };
        sameMoney(QStringLiteral("settlements window %1 现金合计").arg(date), f.cash, field("SELL_TOTAL_CASH_MONEY"), tags);
        sameMoney(QStringLiteral("settlements window %1 实售金额").arg(date), f.sellReal, field("SELL_SUM_REAL_MONEY"), tags);
        // Sales profit is taken as the real sales money minus the cost of the goods sold.
        sameMoney(QStringLiteral("settlements window %1 销售利润").arg(date), f.sellReal - f.sellCost, field("SELL_SUM_GAIN_MONEY"), tags);
        sameMoney(QStringLiteral("settlements window %1 实退金额").arg(date), f.retReal, field("RETURN_SUM_REAL_MONEY"), tags);
    }
    // Its print, design 2, as saved PDF text, and its workbook.
    const TListPrint p = SettlementsPrint(q, true);
    const PrintText text = SavedPrint(LayoutReport(p.report, q), QDir(folder).filePath(QStringLiteral("settlements.pdf")));
    const QStringList captions{"日结日期", "销售金额", "现金合计", "销售成本", "退货金额", "退货成本", "退货利润", "销售利润",
                               "实售金额", "销售赊帐", "实退金额", "退货折扣", "退货赊帐"};
    const QHash<QString, int> at = text.columns(captions);
    same(QStringLiteral("settlements print: its columns"), QString::number(captions.size()), QString::number(at.size()), {});
    int rows = 0;
    for (const QStringList& row : text.rows) {
        const QString date = text.cell(row, at, QStringLiteral("日结日期"));
        // Header, totals and empty rows carry no known date in their date cell, so they are
        // skipped and not counted.
        if (!byDate.contains(date) || failed()) continue;
        ++rows;
        const SettlementFigures f = byDate.value(date);
        const QStringList tags{QStringLiteral("day") + date, QStringLiteral("settlement")};
        const QList<std::pair<const char*, double>> cells{
            {"销售金额", f.sellMoney}, {"现金合计", f.cash},       {"销售成本", f.sellCost}, {"退货金额", f.retMoney},
            {"退货成本", f.retCost},   {"退货利润", f.retCost - f.retReal}, {"销售利润", f.sellReal - f.sellCost},
            {"实售金额", f.sellReal},  {"销售赊帐", f.sellOwe},     {"实退金额", f.retReal},  {"退货折扣", f.retKick},
            {"退货赊帐", f.retOwe}};
        for (const auto& [caption, value] : cells)
            sameMoney(QStringLiteral("settlements print %1 %2").arg(date, QString::fromUtf8(caption)), value,
                      CellNumber(text.cell(row, at, QString::fromUtf8(caption))), tags);
    }
    same(QStringLiteral("settlements print: rows"), QString::number(settlements.size()), QString::number(rows), {QStringLiteral("settlement")});
    const SettlementFigures month = FiguresOf(tickets, all);
    const QStringList tags{QStringLiteral("settlement"), QStringLiteral("cash")};
    // The totals line is checked from the first line that starts with 合计: onward, with each label
    // followed by its month figure.
    printed(QStringLiteral("settlements print: the totals line"), Missing(WordsFrom(text.lines, QStringLiteral("合计:")),
                 MoneyTokens({{"销售金额", month.sellMoney}, {"现金合计", month.cash}, {"销售成本", month.sellCost}, {"实售金额", month.sellReal}})),
         tags);
    QList<Token> tenders{W(QStringLiteral("付款方式:"))};
    // Every tender, including cash and tenders whose net is zero, must appear with its net amount,
    // sales minus returns, after 付款方式:.
    for (const TenderSums& t : SumTenders(tickets, all)) tenders << W(t.name) << N(t.sell - t.ret);
    printed(QStringLiteral("settlements print: the tenders line"), Missing(WordsFrom(text.lines, QStringLiteral("付款方式:")), tenders), tags);
    printed(QStringLiteral("settlements print: the cash count line"), Missing(WordsFrom(text.lines, QStringLiteral("现金清点:")),
                 QList<Token>{W(QStringLiteral("现金清点:"))} +
                     MoneyTokens({{"应有现金", expected}, {"实点现金", counted}, {"差额", counted - expected}})),
         tags);
    // Money in one format on the page: two decimals after every currency sign.
    for (const QString& line : text.lines)
        for (const QString& w : line.split(QLatin1Char(' ')))
            if (w.startsWith(QStringLiteral("￥")) && !QRegularExpression(QStringLiteral("^￥-?[\\d,]+\\.\\d\\d$")).match(w).hasMatch())
                same(QStringLiteral("settlements print: an amount in another format"), QString(), w, tags);
    // The workbook: the cells under 现金合计 per date.
    if (!CanReadXlsx()) return;
    const QString book = QDir(folder).filePath(QStringLiteral("settlements.xlsx"));
    TKVExcel x;
    x.DataSet = &q;
    x.ReportName = p.excel.ReportName;
    x.ID = p.excel.Serial;
    // WriteWorkbook returns an empty string on success, so any error text it returns becomes the
    // mismatch.
    same(QStringLiteral("settlements workbook written"), QString(), x.WriteWorkbook(book, p.excel.Fields, p.excel.Titles, p.excel.Footer), tags);
    const auto cells = ReadXlsxSheet(book);
    QString cashColumn, dateColumn;
    // A cell reference such as "C12" splits into its column letters, "C", and its row number,
    // "12".
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        // The columns are found by the header text. If a header appears more than once, the last
        // cell found wins.
        if (it->value == QStringLiteral("现金合计")) cashColumn = ref.match(it.key()).captured(1);
        if (it->value == QStringLiteral("日结日期")) dateColumn = ref.match(it.key()).captured(1);
    }
    int found = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const auto m = ref.match(it.key());
        // Only cells in the date column whose first ten characters are a settled date count as
        // data rows. Each is paired with the 现金合计 cell in the same row.
        if (m.captured(1) != dateColumn || !byDate.contains(it->value.left(10))) continue;
        ++found;
        const double cash = cells.value(cashColumn + m.captured(2)).value.toDouble();
        sameMoney(QStringLiteral("settlements workbook %1 现金合计").arg(it->value.left(10)), byDate.value(it->value.left(10)).cash, cash,
                  {QStringLiteral("day") + it->value.left(10), QStringLiteral("settlement")});
    }
    same(QStringLiteral("settlements workbook: rows"), QString::number(settlements.size()), QString::number(found), tags);
}

void Run::checkSettledTicketsPrint() {
    TKVQuery q;
    // The kept ticket fields are set before the SQL and the profit fields, so the print has the
    // field list it expects.
    q.FieldsData = KeptTicketFields();
    q.setSql(QStringLiteral("SELECT * FROM KV_POS_MASTER_TABLE ORDER BY SELL_ID"));
    AddTicketProfits(q);
    q.open();
    QList<int> all;
    for (const Settlement& s : std::as_const(settlements)) all << s.tickets;
    const SettlementFigures f = FiguresOf(tickets, all);
    const TListPrint p = SettledTicketsPrint(q, true);
    const PrintText text = SavedPrint(LayoutReport(p.report, q), QDir(folder).filePath(QStringLiteral("tickets.pdf")));
    const QStringList tags{QStringLiteral("settlement"), QStringLiteral("cash")};
    printed(QStringLiteral("settled tickets print: the totals line"), Missing(WordsFrom(text.lines, QStringLiteral("合计:")),
                 MoneyTokens({{"销售金额", f.sellMoney}, {"销售折扣", f.sellKick}, {"应付金额", f.sellReal}, {"销售赊帐", f.sellOwe},
                              {"退货金额", f.retMoney}, {"退货折扣", f.retKick}, {"应退金额", f.retReal}, {"退货赊欠", f.retOwe}})),
         tags);
    // Only the first two words after the 现金合计: line head are compared, so each amount must be
    // printed against its label with no space between them.
    const QStringList cashLine = WordsFrom(text.lines, QStringLiteral("现金合计:")).mid(0, 2);
    same(QStringLiteral("settled tickets print: 现金合计 and 利润"),
         QStringLiteral("现金合计:") + FormatMoney(2, true, f.cash) + QStringLiteral(" 利润:") +
             FormatMoney(2, true, (f.sellReal - f.sellCost) + (f.retCost - f.retReal)),
         cashLine.join(QLatin1Char(' ')), tags);
    // Each ticket's row: its number and what it took.
    const QHash<QString, int> at = text.columns({QStringLiteral("单据编号"), QStringLiteral("应付金额"), QStringLiteral("应退金额")});
    QHash<QString, const Ticket*> byId;
    // Only tickets that belong to a settlement are indexed, so rows for any other ticket are
    // skipped and not counted.
    for (int i : all) byId.insert(tickets[i].sellId, &tickets[i]);
    int rows = 0;
    for (const QStringList& row : text.rows) {
        const Ticket* t = byId.value(text.cell(row, at, QStringLiteral("单据编号")));
        if (!t || failed()) continue;
        ++rows;
        sameMoney(QStringLiteral("settled tickets print %1").arg(t->sellId), t->due,
                  CellNumber(text.cell(row, at, t->ret ? QStringLiteral("应退金额") : QStringLiteral("应付金额"))), {t->sellId});
    }
    same(QStringLiteral("settled tickets print: rows"), QString::number(all.size()), QString::number(rows), tags);
}

namespace {
struct GoodsSums {
    double sellQty = 0, sellKick = 0, sellReal = 0, sellCost = 0, sellMoney = 0;
    double retQty = 0, retKick = 0, retReal = 0, retCost = 0, retMoney = 0;
};
QMap<int, GoodsSums> SumGoods(const QList<Ticket>& tickets, const QList<int>& which) {
    QMap<int, GoodsSums> out;
    for (int i : which)
        for (const Line& l : tickets[i].lines) {
            // Sums are keyed by the goods index into `goods`. The QMap creates an entry the first
            // time a goods item appears.
            GoodsSums& g = out[l.goods];
            (tickets[i].ret ? g.retQty : g.sellQty) += l.qty;
            (tickets[i].ret ? g.retKick : g.sellKick) += l.kickback;
            (tickets[i].ret ? g.retReal : g.sellReal) += l.real;
            (tickets[i].ret ? g.retCost : g.sellCost) += l.cost * l.qty;
            (tickets[i].ret ? g.retMoney : g.sellMoney) += l.money;
        }
    return out;
}
}  // namespace

void Run::checkSettlementGoodsPrint() {
    // Only the last settlement's goods are printed and checked. With no settlement there is
    // nothing to check.
    if (settlements.isEmpty()) return;
    const Settlement& s = settlements.last();
    TKVQuery q;
    q.setSql(QStringLiteral("SELECT * FROM KV_SUM_POS_DETAIL_TABLE WHERE SUM_RECORD_ID = ") + Quoted(s.id) +
             QStringLiteral(" ORDER BY ENDPRODUCT_ID"));
    AddSettlementProfits(q, true);
    q.open();
    const TListPrint p = SettlementGoodsPrint(q, s.date.toString(Qt::ISODate), s.id);
    const PrintText text = SavedPrint(LayoutReport(p.report, q), QDir(folder).filePath(QStringLiteral("settlement-goods.pdf")));
    const QMap<int, GoodsSums> sums = SumGoods(tickets, s.tickets);
    const QStringList captions{"商品编码", "商品名称", "销售数量", "实收金额", "销售利润", "退货数量", "实退金额"};
    const QHash<QString, int> at = text.columns(captions);
    int rows = 0;
    for (const QStringList& row : text.rows) {
        // A code cell that names no goods in the ledger, such as a header or totals row, has a
        // negative index and is skipped.
        const int g = goodsIndex(text.cell(row, at, QStringLiteral("商品编码")));
        if (g < 0 || failed()) continue;
        ++rows;
        const GoodsSums e = sums.value(g);
        const QStringList tags{goods[g].id, QStringLiteral("day") + s.date.toString(Qt::ISODate)};
        const QString what = QStringLiteral("settlement goods print %1 ").arg(goods[g].id);
        // Spaces are removed from the name cell, because its words were joined with spaces when
        // they were collected from the PDF.
        same(what + QStringLiteral("商品名称"), goods[g].name, text.cell(row, at, QStringLiteral("商品名称")).remove(u' '), tags);
        sameMoney(what + QStringLiteral("销售数量"), e.sellQty, CellNumber(text.cell(row, at, QStringLiteral("销售数量"))), tags);
        sameMoney(what + QStringLiteral("实收金额"), e.sellReal, CellNumber(text.cell(row, at, QStringLiteral("实收金额"))), tags);
        sameMoney(what + QStringLiteral("销售利润"), e.sellReal - e.sellCost, CellNumber(text.cell(row, at, QStringLiteral("销售利润"))), tags);
        sameMoney(what + QStringLiteral("退货数量"), e.retQty, CellNumber(text.cell(row, at, QStringLiteral("退货数量"))), tags);
        sameMoney(what + QStringLiteral("实退金额"), e.retReal, CellNumber(text.cell(row, at, QStringLiteral("实退金额"))), tags);
    }
    // The expected row count is the number of distinct goods sold or returned in that settlement.
    same(QStringLiteral("settlement goods print: rows"), QString::number(sums.size()), QString::number(rows), {QStringLiteral("settlement")});
}

void Run::checkSalesGoodsReport() {
    // The range covers the whole plan. For example, a start on the 1st with 30 days runs to the
    // 30th, inclusive.
    const QDate from = plan.start, to = plan.start.addDays(plan.days - 1);
    TKVQuery q;
    q.FieldsData = ReportListFields(ReportKind::SellEndproduct);
    q.setSql(SellEndproductSql(from, to, {}, 7));
    q.open();
    const SumReportPrint p = SumReportPrintOf(ReportKind::SellEndproduct, false, SellEndproductHeading(from, to, {}), q, q.FieldsData);
    const PrintText text = SavedPrint(LayoutReport(p.report, q), QDir(folder).filePath(QStringLiteral("sales-goods.pdf")));
    QList<int> all;
    for (const Settlement& s : std::as_const(settlements)) all << s.tickets;
    const QMap<int, GoodsSums> sums = SumGoods(tickets, all);
    const QStringList captions{"商品编码", "商品名称", "销售数量", "折扣金额", "实售金额", "销售利润", "退货数量", "实退金额", "退货利润"};
    const QHash<QString, int> at = text.columns(captions);
    same(QStringLiteral("sales goods print: its columns"), QString::number(captions.size()), QString::number(at.size()), {});
    GoodsSums total;
    int rows = 0;
    for (const QStringList& row : text.rows) {
        const QString code = text.cell(row, at, QStringLiteral("商品编码"));
        // The totals row is checked against the sums of the goods rows seen before it, so it must
        // come after them on the page.
        if (code == QStringLiteral("合计:") && !failed()) {
            // Quantities as quantities, money as money.
            const QString qty = text.cell(row, at, QStringLiteral("销售数量"));
            // Quantities are compared as text through QuantityText, so a quantity printed in money
            // format, with two decimals, fails here.
            same(QStringLiteral("sales goods print: the 销售数量 total"), QuantityText(total.sellQty), qty, {});
            same(QStringLiteral("sales goods print: the 退货数量 total"), QuantityText(total.retQty), text.cell(row, at, QStringLiteral("退货数量")), {});
            sameMoney(QStringLiteral("sales goods print: the 实售金额 total"), total.sellReal, CellNumber(text.cell(row, at, QStringLiteral("实售金额"))), {});
            continue;
        }
        const int g = goodsIndex(code);
        if (g < 0 || failed()) continue;
        ++rows;
        const GoodsSums e = sums.value(g);
        // Only the sales quantity, return quantity and real sales totals are accumulated, because
        // they are all that the totals row is checked for.
        total.sellQty += e.sellQty, total.retQty += e.retQty, total.sellReal += e.sellReal;
        const QStringList tags{goods[g].id};
        const QString what = QStringLiteral("sales goods print %1 ").arg(goods[g].id);
        same(what + QStringLiteral("商品名称"), goods[g].name, text.cell(row, at, QStringLiteral("商品名称")).remove(u' '), tags);
        sameMoney(what + QStringLiteral("销售数量"), e.sellQty, CellNumber(text.cell(row, at, QStringLiteral("销售数量"))), tags);
        sameMoney(what + QStringLiteral("折扣金额"), e.sellKick, CellNumber(text.cell(row, at, QStringLiteral("折扣金额"))), tags);
        sameMoney(what + QStringLiteral("实售金额"), e.sellReal, CellNumber(text.cell(row, at, QStringLiteral("实售金额"))), tags);
        sameMoney(what + QStringLiteral("销售利润"), e.sellReal - e.sellCost, CellNumber(text.cell(row, at, QStringLiteral("销售利润"))), tags);
        sameMoney(what + QStringLiteral("退货数量"), e.retQty, CellNumber(text.cell(row, at, QStringLiteral("退货数量"))), tags);
        sameMoney(what + QStringLiteral("实退金额"), e.retReal, CellNumber(text.cell(row, at, QStringLiteral("实退金额"))), tags);
        sameMoney(what + QStringLiteral("退货利润"), e.retCost - e.retReal, CellNumber(text.cell(row, at, QStringLiteral("退货利润"))), tags);
    }
    same(QStringLiteral("sales goods print: rows"), QString::number(sums.size()), QString::number(rows), {});
    // The workbook's totals: the quantity a number in the general format, the money in the currency's.
    if (!CanReadXlsx() || failed()) return;
    const QString book = QDir(folder).filePath(QStringLiteral("sales-goods.xlsx"));
    TKVExcel x;
    x.DataSet = &q;
    x.ReportName = p.excel.ReportName;
    x.ID = p.excel.Serial;  // as the preview's export writes it
    same(QStringLiteral("sales goods workbook written"), QString(), x.WriteWorkbook(book, p.excel.Fields, p.excel.Titles, p.excel.Footer), {});
    const auto cells = ReadXlsxSheet(book);
    static const QRegularExpression ref(QStringLiteral("^([A-Z]+)(\\d+)$"));
    QString qtyColumn, realColumn;
    int lastRow = 0;
    for (auto it = cells.begin(); it != cells.end(); ++it) {
        const auto m = ref.match(it.key());
        // The totals are taken from the highest row number that appears anywhere in the sheet.
        lastRow = std::max(lastRow, m.captured(2).toInt());
        if (it->value == QStringLiteral("销售数量")) qtyColumn = m.captured(1);
        if (it->value == QStringLiteral("实收金额")) realColumn = m.captured(1);
    }
    const XlsxCell qty = cells.value(qtyColumn + QString::number(lastRow));
    same(QStringLiteral("sales goods workbook: the 销售数量 total"), QuantityText(total.sellQty) + QStringLiteral(" general"),
         qty.value + (qty.format.isEmpty() ? QStringLiteral(" general") : QStringLiteral(" ") + qty.format), {});
    sameMoney(QStringLiteral("sales goods workbook: the 实收金额 total"), total.sellReal,
              cells.value(realColumn + QString::number(lastRow)).value.toDouble(), {});
}

void Run::checkPurchaseGoodsReport() {
    const QDate from = plan.start, to = plan.start.addDays(plan.days - 1);
    TKVQuery q;
    q.FieldsData = ReportListFields(ReportKind::StockEndproduct);
    q.setSql(StockEndproductSql(from, to, StatusPart(0), {}, 4));
    q.open();
    const SumReportPrint p = SumReportPrintOf(ReportKind::StockEndproduct, false, ReportHeading({}, from, to), q, q.FieldsData);
    const PrintText text = SavedPrint(LayoutReport(p.report, q), QDir(folder).filePath(QStringLiteral("purchase-goods.pdf")));
    // Each entry holds four figures in this order: bought quantity, bought money, returned
    // quantity, returned money. Index 0 or 1 is used for purchases, and 2 or 3 for returns.
    QMap<int, std::array<double, 4>> sums;  // bought, money, returned, money
    for (const Document& d : std::as_const(documents)) {
        // Only verified documents count toward the purchase report.
        if (!d.verified) continue;
        for (const DocLine& l : d.lines) {
            auto& s = sums[l.goods];
            s[d.ret ? 2 : 0] += l.qty;
            s[d.ret ? 3 : 1] += l.money;
        }
    }
    const QHash<QString, int> at = text.columns({"商品编码", "商品名称", "退货数量", "退货金额", "采购数量", "采购金额"});
    int rows = 0;
    for (const QStringList& row : text.rows) {
        const int g = goodsIndex(text.cell(row, at, QStringLiteral("商品编码")));
        if (g < 0 || failed()) continue;
        ++rows;
        const auto e = sums.value(g);
        const QStringList tags{goods[g].id};
        const QString what = QStringLiteral("purchase goods print %1 ").arg(goods[g].id);
        same(what + QStringLiteral("商品名称"), goods[g].name, text.cell(row, at, QStringLiteral("商品名称")).remove(u' '), tags);
        sameMoney(what + QStringLiteral("采购数量"), e[0], CellNumber(text.cell(row, at, QStringLiteral("采购数量"))), tags);
        sameMoney(what + QStringLiteral("采购金额"), e[1], CellNumber(text.cell(row, at, QStringLiteral("采购金额"))), tags);
        sameMoney(what + QStringLiteral("退货数量"), e[2], CellNumber(text.cell(row, at, QStringLiteral("退货数量"))), tags);
        sameMoney(what + QStringLiteral("退货金额"), e[3], CellNumber(text.cell(row, at, QStringLiteral("退货金额"))), tags);
    }
    same(QStringLiteral("purchase goods print: rows"), QString::number(sums.size()), QString::number(rows), {});
}

void Run::checkPayables() {
    const QDate last = plan.start.addDays(plan.days - 1);
    // The accounts as the provider page shows them.
    for (const Document& d : std::as_const(documents)) {
        if (failed()) return;
        // A return document's amounts are held in the RETURN_ columns, and a purchase's in the
        // STOCK_ columns of the same table.
        Statement st = db().prepare(QStringLiteral("SELECT BILL_ID, %1_SHOULD_MONEY, %1_ALREADY_MONEY, %1_OWE_MONEY FROM KV_STOCK_MASTER_TABLE "
                                                   "WHERE BILL_RECORD_ID = :R")
                                        .arg(d.ret ? QStringLiteral("RETURN") : QStringLiteral("STOCK")));
        st.bind(QStringLiteral("R"), d.record);
        // The first matching row is read. All documents are checked here, whether they are
        // verified or not.
        st.next();
        const QStringList tags{providers[d.provider].id, d.number};
        same(QStringLiteral("payables: number of %1").arg(d.record), d.number, st.value(0).toString(), tags);
        sameMoney(QStringLiteral("payables %1 应付金额").arg(d.number), d.should, st.value(1).toDouble(), tags);
        sameMoney(QStringLiteral("payables %1 已付金额").arg(d.number), d.paid, st.value(2).toDouble(), tags);
        sameMoney(QStringLiteral("payables %1 未付金额").arg(d.number), d.owe(), st.value(3).toDouble(), tags);
    }
    // Aged payables: what each provider is owed, returns counted against it.
    TKVQuery aged;
    aged.setSql(AgedPayablesSql(last));
    aged.open();
    const PrintText text = SavedPrint(LayoutReport(AgedPayablesReport(last), aged), QDir(folder).filePath(QStringLiteral("aged.pdf")));
    const QHash<QString, int> at = text.columns({"厂商编号", "厂商名称", "0-30天", "31-60天", "未付金额合计"});
    for (int p = 0; p < providers.size() && !failed(); ++p) {
        double owed = 0;
        QList<const Document*> owing;
        for (const Document& d : std::as_const(documents))
            if (d.provider == p && d.verified && d.owe() != 0) {
                // Returns count against what a provider is owed. For example, 100 owed on a
                // purchase and 30 on a return leave 70 owed.
                owed += d.ret ? -d.owe() : d.owe();
                owing << &d;
            }
        QString shown;
        for (const QStringList& row : text.rows)
            if (text.cell(row, at, QStringLiteral("厂商编号")) == providers[p].id) shown = text.cell(row, at, QStringLiteral("未付金额合计"));
        const QStringList tags{providers[p].id};
        if (owing.isEmpty()) {
            // A provider who is owed nothing must not appear, so its shown figure must be empty.
            same(QStringLiteral("aged payables: %1 listed").arg(providers[p].name), QString(), shown, tags);
            continue;
        }
        // An unreadable or absent total becomes -1, which cannot match a real balance.
        sameMoney(QStringLiteral("aged payables: %1 未付金额合计").arg(providers[p].name), owed, Number(shown).value_or(-1), tags);
        // The provider's statement: each owing document with its amounts.
        TKVQuery st;
        st.setSql(ProviderStatementSql(providers[p].id, providers[p].name, last));
        st.open();
        const PrintText statement = SavedPrint(LayoutReport(ProviderStatementReport(providers[p].id, providers[p].name, last), st),
                                               QDir(folder).filePath(QStringLiteral("statement-%1.pdf").arg(providers[p].id)));
        const QHash<QString, int> c = statement.columns({"单据编号", "应付金额", "已付金额", "未付金额"});
        int rows = 0;
        for (const QStringList& row : statement.rows) {
            const QString number = statement.cell(row, c, QStringLiteral("单据编号"));
            // The repeated header row and the totals row are skipped before documents are matched.
            if (number == QStringLiteral("单据编号") || row.contains(QStringLiteral("合计"))) continue;
            const Document* d = nullptr;
            for (const Document* o : owing)
                if (o->number == number) d = o;
            if (!d) {
                // A row with neither a document number nor an unpaid figure is skipped without
                // complaint; any other row that is not owed is reported.
                if (!number.isEmpty() || !statement.cell(row, c, QStringLiteral("未付金额")).isEmpty())
                    same(QStringLiteral("statement of %1: a document the events do not owe").arg(providers[p].name), QString(), number, tags);
                continue;
            }
            ++rows;
            // Return documents appear on the statement as negative amounts, so both the owed
            // figure and the unpaid figure are compared with a minus sign.
            const double sign = d->ret ? -1 : 1;
            const QStringList dt{providers[p].id, d->number};
            sameMoney(QStringLiteral("statement %1 应付金额").arg(d->number), sign * d->should,
                      CellNumber(statement.cell(row, c, QStringLiteral("应付金额"))), dt);
            sameMoney(QStringLiteral("statement %1 未付金额").arg(d->number), sign * d->owe(),
                      CellNumber(statement.cell(row, c, QStringLiteral("未付金额"))), dt);
        }
        // Every owing document must have its own row on the statement, so the matched row count
        // must equal the number owed.
        same(QStringLiteral("statement of %1: documents").arg(providers[p].name), QString::number(owing.size()), QString::number(rows), tags);
    }
}

void Run::checkMembersGoodsAndCharts() {
    for (const Member& m : std::as_const(members)) {
        if (failed()) return;
        Statement st = db().prepare(QStringLiteral("SELECT SUM_USE_MONEY, SUM_INTEGRAL FROM KV_CLIENT_TABLE WHERE CLIENT_ID = :I"));
        st.bind(QStringLiteral("I"), m.id);
        st.next();
        // The member's running spending and points are compared with the ledger's totals for that
        // member.
        sameMoney(QStringLiteral("member %1 消费累计").arg(m.id), m.spending, st.value(0).toDouble(), {m.id});
        sameMoney(QStringLiteral("member %1 积分累计").arg(m.id), m.points, st.value(1).toDouble(), {m.id});
    }
    for (const Goods& g : std::as_const(goods)) {
        if (failed()) return;
        Statement st = db().prepare(QStringLiteral("SELECT ENDPRODUCT_NUMBER, COST_PRICE, SELL_PRICE FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = :I"));
        st.bind(QStringLiteral("I"), g.id);
        st.next();
        // The stock on hand, the cost price and the sale price are compared with the ledger's
        // goods figures.
        sameMoney(QStringLiteral("goods %1 %2 现存数量").arg(g.id, g.name), g.stock, st.value(0).toDouble(), {g.id});
        sameMoney(QStringLiteral("goods %1 %2 成本价").arg(g.id, g.name), g.cost, st.value(1).toDouble(), {g.id});
        sameMoney(QStringLiteral("goods %1 %2 售价").arg(g.id, g.name), g.price, st.value(2).toDouble(), {g.id});
    }
    // The charts: each day's sales and margin, the members' share.
    const QDate last = plan.start.addDays(plan.days - 1);
    const ShopFigures f = LoadShopFigures(last);
    double member = 0, other = 0;
    for (const DayFigure& d : f.days) {
        if (failed()) return;
        double sales = 0, cost = 0;
        for (const Ticket& t : std::as_const(tickets)) {
            // Settled and unsettled tickets both count toward the charts. Only tickets in 未结帐
            // status and tickets without a sell id are left out.
            if (t.status == QStringLiteral("未结帐") || t.sellId.isEmpty() || plan.start.addDays(t.day) != d.date) continue;
            // Returns subtract from the day's sales and their cost subtracts from the day's cost,
            // so the margin is net sales minus net cost.
            const double s = t.ret ? -t.due : t.due;
            sales += s;
            cost += t.ret ? -t.cost() : t.cost();
            (t.member >= 0 ? member : other) += s;
        }
        const QStringList tags{QStringLiteral("day") + d.date.toString(Qt::ISODate)};
        sameMoney(QStringLiteral("charts: sales of %1").arg(d.date.toString(Qt::ISODate)), sales, d.sales, tags);
        sameMoney(QStringLiteral("charts: margin of %1").arg(d.date.toString(Qt::ISODate)), sales - cost, d.margin, tags);
    }
    // The member and non-member shares add up only the days that LoadShopFigures returned.
    sameMoney(QStringLiteral("charts: members' sales"), member, f.memberSales, {});
    sameMoney(QStringLiteral("charts: others' sales"), other, f.otherSales, {});
}

}  // namespace kvtest::month
