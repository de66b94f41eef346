#include "printing/ReportEngine.h"

#include "data/Amounts.h"
#include "data/DataSet.h"
#include "data/GbkText.h"
#include "platform/Settings.h"
#include "printing/PdfTextLayer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>
#include <map>

namespace kv {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kCellPadMm = 0.8;  // each side of a cell's text
// Room beyond the measured text: a printer's driver may place glyphs a little wider.
constexpr double kSlackMm = 0.5;
// A table too wide for the paper prints in smaller type, down to this size, before the
// layout gives up.
constexpr double kSmallestPt = 7;

double LineHeightMm(double pt) { return pt * kMmPerPoint * 1.6; }

// Fonts are sized in pixels of a tenth of a millimetre (see PaintReportPage); without
// hinting the measured advances are those the PDF and the printer draw.
QFont ReportFont(double pt, bool bold) {
    QFont f(QStringLiteral("Noto Sans CJK SC"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, int(std::lround(pt * kMmPerPoint * 10))));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    // Latin runs unshaped: a digit beside a letter ("5kg", "330ml") keeps the glyph the
    // font maps it to; a shaped variant has no character in the PDF's text layer.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

const QString kBreak = QStringLiteral("\r\n");

// Pieces a line is broken between: a run of printable ASCII without blanks (a code,
// an amount, a word; with its currency sign) stays together, anything else is one
// character (a surrogate pair stays together).
QStringList Pieces(const QString& line) {
    QStringList out;
    auto run = [](QChar c) { return (c.unicode() > 0x20 && c.unicode() < 0x7f) || c == u'￥' || c == u'¥'; };
    for (qsizetype i = 0; i < line.size();) {
        qsizetype end = i + 1;
        if (run(line[i]))
            while (end < line.size() && run(line[end])) ++end;
        else if (line[i].isHighSurrogate() && end < line.size())
            ++end;
        out << line.mid(i, end - i);
        i = end;
    }
    return out;
}

// Breaks one line into lines no wider than `widthMm`: between words and characters,
// inside a word only when the word alone is wider than the line.
QStringList BreakLine(const QString& line, double widthMm, double pt) {
    if (TextWidthMm(line, pt) <= widthMm) return {line};
    QStringList out;
    QString current;
    auto flush = [&] {
        while (current.endsWith(u' ')) current.chop(1);
        out << current;
        current.clear();
    };
    for (const QString& piece : Pieces(line)) {
        if (current.isEmpty() && !out.isEmpty() && piece == QStringLiteral(" ")) continue;  // no blank starts a line
        if (TextWidthMm(current + piece, pt) <= widthMm) {
            current += piece;
            continue;
        }
        if (!current.trimmed().isEmpty()) flush();
        else current.clear();
        if (piece == QStringLiteral(" ")) continue;
        if (TextWidthMm(piece, pt) <= widthMm) {
            current = piece;
            continue;
        }
        for (const QChar ch : piece) {  // a word wider than the line
            if (!current.isEmpty() && TextWidthMm(current + ch, pt) > widthMm) flush();
            current += ch;
        }
    }
    if (!current.isEmpty() || out.isEmpty()) flush();
    return out;
}

QStringList BreakText(const QString& text, double widthMm, double pt) {
    QStringList out;
    for (const QString& line : text.split(kBreak)) out << BreakLine(line, widthMm, pt);
    return out;
}

// A cell as it is drawn: its lines and their size.
struct Cell {
    QStringList lines;
    double pt = 10;
};

// A table row ready to place.
struct Row {
    enum Kind { Detail, Group, Total };
    Kind kind = Detail;
    std::vector<Cell> cells;
    double height = 0;
};

// The widths of the columns and how each is filled.
struct Plan {
    double pt = 10;               // the table's type size
    std::vector<double> widths;   // mm
    std::vector<bool> whole;      // values print whole on one line
    QString problem;
};

// What the rows hold before layout: the texts of every row and the captions of the
// totals rows (which widen their column but never decide its kind).
struct Table {
    std::vector<QStringList> rows;
    std::vector<Row::Kind> kinds;
    std::vector<int> captionAt;  // per row: the column holding a caption, -1 none
};

double SmallerPt(const TReportDefinition& r, size_t column, double pt) {
    return column < r.columns.size() && r.columns[column].wrappedPointSize > 0 ? std::min(pt, r.columns[column].wrappedPointSize) : 0;
}

// A text cell of a wrapping column is first broken every `width` bytes, as declared.
QString PreWrapped(const TReportColumn& c, const QString& raw) { return c.wrap ? WrapText(raw, c.width) : raw; }

Plan PlanColumns(const TReportDefinition& r, const Table& t, double usableMm, double pt) {
    const size_t n = r.columns.size();
    Plan plan;
    plan.pt = pt;
    plan.widths.assign(n, 0);
    plan.whole.assign(n, true);
    std::vector<double> least(n, 0), wish(n, 0), most(n, 0);
    const double pad = 2 * kCellPadMm + kSlackMm;
    for (size_t i = 0; i < n; ++i) {
        const TReportColumn& c = r.columns[i];
        // By what it holds: a column declared to wrap still prints its codes whole.
        bool whole = true;
        for (size_t row = 0; row < t.rows.size() && whole; ++row) {
            if (t.captionAt[row] == int(i)) continue;
            const QString v = t.rows[row].value(int(i));
            whole = v.isEmpty() || IsWholeValue(v);
        }
        plan.whole[i] = whole;
        double widest = 0, captions = 0;
        for (size_t row = 0; row < t.rows.size(); ++row) {
            const QString v = t.rows[row].value(int(i));
            if (v.isEmpty()) continue;
            const bool bold = t.kinds[row] != Row::Detail;
            if (t.captionAt[row] == int(i)) {
                captions = std::max(captions, TextWidthMm(v, pt, bold));
                continue;
            }
            if (whole) {
                widest = std::max(widest, TextWidthMm(v, pt, bold));
                continue;
            }
            const QString wrapped = PreWrapped(c, v);
            const double smaller = SmallerPt(r, i, pt);
            const bool filled = wrapped.contains(kBreak) || GbkLength(v) >= c.width;
            const double cellPt = smaller > 0 && filled ? smaller : pt;
            for (const QString& line : wrapped.split(kBreak)) widest = std::max(widest, TextWidthMm(line, cellPt, bold));
        }
        const double heading = TextWidthMm(c.caption, pt, true);
        const double declared = ColumnWidthMm(c.width, pt);
        least[i] = std::max({heading, captions, whole ? widest : 0.0}) + pad;
        wish[i] = std::max(least[i], declared);
        most[i] = whole ? wish[i] : std::max(wish[i], widest + pad);
    }
    double leastSum = 0, wishSum = 0;
    for (size_t i = 0; i < n; ++i) {
        leastSum += least[i];
        wishSum += wish[i];
    }
    if (leastSum > usableMm + 0.01) {
        plan.problem = QStringLiteral("报表的列需要%1毫米宽,纸张上只有%2毫米,打印出来的数据会不完整,不能打印。请选择横向打印或较宽的纸张")
                           .arg(std::ceil(leastSum))
                           .arg(std::floor(usableMm));
        plan.widths = least;
        return plan;
    }
    plan.widths = wish;
    if (wishSum > usableMm) {
        // Too wide: the whole-value columns give up their spare room first, then the text columns.
        double over = wishSum - usableMm;
        for (bool wholeFirst : {true, false}) {
            double spare = 0;
            for (size_t i = 0; i < n; ++i)
                if (plan.whole[i] == wholeFirst) spare += wish[i] - least[i];
            if (spare <= 0 || over <= 0) continue;
            const double share = std::min(1.0, over / spare);
            for (size_t i = 0; i < n; ++i)
                if (plan.whole[i] == wholeFirst) plan.widths[i] -= (wish[i] - least[i]) * share;
            over -= std::min(over, spare);
        }
    } else {
        // Room to spare: text columns grow towards their longest line.
        double want = 0;
        for (size_t i = 0; i < n; ++i) want += most[i] - wish[i];
        if (want > 0) {
            const double share = std::min(1.0, (usableMm - wishSum) / want);
            for (size_t i = 0; i < n; ++i) plan.widths[i] += (most[i] - wish[i]) * share;
        }
    }
    return plan;
}

// Where the layout pass stands: the page being filled and its free height.
class PageBuilder {
public:
    PageBuilder(const TReportDefinition& r, const Plan& plan) : r_(r), plan_(plan) {
        page_ = r.paper.sizeMm();
        lh_ = LineHeightMm(r.fontPt);
        rowLh_ = LineHeightMm(plan.pt);
        usable_ = page_.width() - 2 * r.paper.marginMm;
        double total = 0;
        for (double w : plan_.widths) total += w;
        tableWidth_ = std::min(total, usable_);
        left_ = r.paper.marginMm + (usable_ - tableWidth_) / 2;
        // Lines above and below the table take the table's width, or the paper's when
        // one of them needs more.
        double widest = TextWidthMm(r.footerText, r.fontPt) + TextWidthMm(PageFooterText(99, 99), r.fontPt) + 4;
        for (const QString& l : r.headerLines + r.summaryLines) widest = std::max(widest, TextWidthMm(l, r.fontPt));
        bandWidth_ = widest > tableWidth_ ? usable_ : tableWidth_;
        bandLeft_ = widest > tableWidth_ ? r.paper.marginMm : left_;
        footerLines_ = r.footerText.isEmpty() && !r.pageNumbers ? 0
                       : (!r.footerText.isEmpty() && r.pageNumbers &&
                          TextWidthMm(r.footerText, r.fontPt) + TextWidthMm(PageFooterText(99, 99), r.fontPt) + 4 > bandWidth_)
                           ? 2
                           : 1;
        bottom_ = page_.height() - r.paper.marginMm - (footerLines_ == 0 ? 0 : lh_ * (footerLines_ + 0.5));
        for (const QString& l : r.headerLines) headerLines_ << BreakLine(l, bandWidth_, r.fontPt);
        for (const QString& l : r.summaryLines) summaryLines_ << BreakLine(l, bandWidth_, r.fontPt);
        titleLines_ = r.title.isEmpty() ? QStringList() : BreakLine(r.title, usable_, r.fontPt * 1.6);
    }

    TReportLayout layout;

    // A page with the title, the lines under it and, when `table`, the column heading.
    void newPage(bool table = true) {
        layout.pages.emplace_back();
        y_ = r_.paper.marginMm;
        const double titlePt = r_.fontPt * 1.6;
        for (const QString& line : titleLines_) {
            text(QRectF(r_.paper.marginMm, y_, usable_, LineHeightMm(titlePt)), line, Qt::AlignCenter, titlePt, true);
            y_ += LineHeightMm(titlePt);
        }
        if (!titleLines_.isEmpty()) y_ += lh_ * 0.3;
        for (const QString& line : headerLines_) {
            text(QRectF(bandLeft_, y_, bandWidth_, lh_), line, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false);
            y_ += lh_;
        }
        if (!table) return;
        Row heading;
        for (const TReportColumn& c : r_.columns) heading.cells.push_back({{c.caption}, plan_.pt});
        heading.height = rowLh_ * 1.2;
        std::vector<Qt::Alignment> centred(r_.columns.size(), Qt::AlignCenter);
        row(heading, centred, true);
        firstRowY_ = y_;
    }

    TReportPage& page() { return layout.pages.back(); }
    bool fits(double height) const { return y_ + height <= bottom_ + 0.01; }
    // Whether an empty page holds that much under its heading.
    bool pageHolds(double height) const { return firstRowY_ + height <= bottom_ + 0.01; }
    double lineHeight() const { return rowLh_; }
    double summaryHeight() const { return lh_ * double(summaryLines_.size()); }
    bool hasSummary() const { return !summaryLines_.isEmpty(); }

    // One row of boxed cells; each cell may hold several lines.
    void row(const Row& cells, const std::vector<Qt::Alignment>& align, bool bold) {
        double x = left_;
        for (size_t i = 0; i < plan_.widths.size(); ++i) {
            const double w = plan_.widths[i];
            TReportItem box;
            box.kind = TReportItem::Box;
            box.rect = QRectF(x, y_, w, cells.height);
            page().items.push_back(box);
            if (i < cells.cells.size()) {
                const Cell& c = cells.cells[i];
                const double lineH = c.lines.size() > 1 ? rowLh_ : cells.height;
                for (int l = 0; l < c.lines.size(); ++l) {
                    if (c.lines[l].isEmpty()) continue;
                    text(QRectF(x + kCellPadMm, y_ + l * lineH, std::max(0.0, w - 2 * kCellPadMm), lineH), c.lines[l],
                         (align[i] & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, c.pt, bold);
                }
            }
            x += w;
        }
        y_ += cells.height;
    }

    void summary() {
        for (const QString& t : summaryLines_) {
            text(QRectF(bandLeft_, y_, bandWidth_, lh_), t, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false);
            y_ += lh_;
        }
    }

    // The notice that takes the table's place.
    void notice(const QString& message) {
        for (const QString& line : BreakLine(message, usable_, r_.fontPt)) {
            text(QRectF(r_.paper.marginMm, y_, usable_, lh_), line, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, true);
            y_ += lh_;
        }
    }

    void footers() {
        const int count = layout.pageCount();
        for (int p = 0; p < count; ++p) {
            const QRectF band(bandLeft_, page_.height() - r_.paper.marginMm - lh_, bandWidth_, lh_);
            const QRectF upper = band.translated(0, footerLines_ == 2 ? -lh_ : 0);
            auto& items = layout.pages[size_t(p)].items;
            if (!r_.footerText.isEmpty())
                items.push_back({TReportItem::Text, upper, r_.footerText, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false});
            if (r_.pageNumbers)
                items.push_back({TReportItem::Text, band, PageFooterText(p + 1, count), Qt::AlignRight | Qt::AlignVCenter,
                                 r_.fontPt, false});
        }
    }

private:
    void text(const QRectF& rect, const QString& t, Qt::Alignment a, double pt, bool bold) {
        page().items.push_back({TReportItem::Text, rect, t, a, pt, bold});
    }
    const TReportDefinition& r_;
    const Plan& plan_;
    QSizeF page_;
    QStringList titleLines_, headerLines_, summaryLines_;
    double lh_ = 5;       // lines above and below the table
    double rowLh_ = 5;    // lines of the table
    double usable_ = 190;
    double left_ = 10;
    double tableWidth_ = 0;
    double bandLeft_ = 10;
    double bandWidth_ = 0;
    int footerLines_ = 1;
    double y_ = 0;
    double firstRowY_ = 0;
    double bottom_ = 0;
};

// The detail rows and their group keys, gathered before layout.
struct Gathered {
    std::vector<QStringList> rows;
    QStringList groups;
};

// The rows of the table: details, a subtotal closing each group, the totals last.
Table Rows(const TReportDefinition& r, const Gathered& data, bool& anyTotal) {
    Table t;
    std::vector<double> totals(r.columns.size(), 0), groupTotals(r.columns.size(), 0);
    anyTotal = false;
    for (const TReportColumn& c : r.columns) anyTotal = anyTotal || c.total;
    // The caption takes the first data column that is no total (a serial column is
    // too narrow), else the first column that is no total.
    int at = -1;
    for (size_t i = 0; i < r.columns.size() && at < 0; ++i)
        if (!r.columns[i].total && !r.columns[i].field.isEmpty()) at = int(i);
    for (size_t i = 0; i < r.columns.size() && at < 0; ++i)
        if (!r.columns[i].total) at = int(i);
    auto totalsRow = [&](const QString& caption, const std::vector<double>& sums, Row::Kind kind) {
        QStringList cells;
        for (size_t i = 0; i < r.columns.size(); ++i)
            cells << (r.columns[i].total ? ColumnTotalText(r, r.columns[i], sums[i]) : QString());
        if (at >= 0) cells[at] = caption;
        t.rows.push_back(cells);
        t.kinds.push_back(kind);
        t.captionAt.push_back(at);
    };
    const bool grouped = !r.groupField.isEmpty();
    for (size_t n = 0; n < data.rows.size(); ++n) {
        QStringList cells = data.rows[n];
        while (cells.size() < qsizetype(r.columns.size())) cells << QString();
        t.rows.push_back(cells);
        t.kinds.push_back(Row::Detail);
        t.captionAt.push_back(-1);
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].total) {
                const double v = ParseMoney(cells[int(i)]);
                totals[i] += v;
                groupTotals[i] += v;
            }
        if (grouped && (n + 1 == data.rows.size() || data.groups[int(n + 1)] != data.groups[int(n)])) {
            totalsRow(data.groups[int(n)] + QStringLiteral(" 小计"), groupTotals, Row::Group);
            std::fill(groupTotals.begin(), groupTotals.end(), 0);
        }
    }
    if (anyTotal) totalsRow(r.totalCaption, totals, Row::Total);
    return t;
}

// A row's cells broken into lines that fit their columns.
Row Prepare(const TReportDefinition& r, const Plan& plan, const QStringList& texts, Row::Kind kind, double lineHeight) {
    Row row;
    row.kind = kind;
    qsizetype most = 1;
    for (size_t i = 0; i < r.columns.size(); ++i) {
        const QString raw = texts.value(int(i));
        const double inner = std::max(1.0, plan.widths[i] - 2 * kCellPadMm - kSlackMm / 2);
        Cell cell;
        cell.pt = plan.pt;
        if (raw.isEmpty()) {
            cell.lines = QStringList{QString()};
        } else if (plan.whole[i] || kind != Row::Detail) {
            cell.lines = BreakText(raw, inner, plan.pt);
        } else {
            const TReportColumn& c = r.columns[i];
            QString wrapped = PreWrapped(c, raw);
            const double smaller = SmallerPt(r, i, plan.pt);
            const bool filled = wrapped.contains(kBreak) || GbkLength(raw) >= c.width ||
                                TextWidthMm(wrapped.section(kBreak, 0, 0), plan.pt) > inner;
            if (smaller > 0 && filled) cell.pt = smaller;
            // The declared breaks hold only while their lines fit; a narrower column breaks afresh.
            for (const QString& line : wrapped.split(kBreak))
                if (TextWidthMm(line, cell.pt) > inner) wrapped = raw;
            cell.lines = BreakText(wrapped, inner, cell.pt);
        }
        most = std::max(most, cell.lines.size());
        row.cells.push_back(cell);
    }
    row.height = lineHeight * double(most);
    return row;
}

void Lay(PageBuilder& b, const TReportDefinition& r, const Plan& plan, const Table& t, bool anyTotal) {
    std::vector<Qt::Alignment> align;
    for (const TReportColumn& c : r.columns) align.push_back(c.alignment);
    std::vector<Row> rows;
    for (size_t n = 0; n < t.rows.size(); ++n) rows.push_back(Prepare(r, plan, t.rows[n], t.kinds[n], b.lineHeight()));
    Row totals;
    if (anyTotal) {
        totals = rows.back();
        rows.pop_back();
    }
    // What must not stand alone on the last page: the totals and the summary lines.
    const double tail = (anyTotal ? totals.height : 0) + b.summaryHeight();
    // ... kept with the last detail row and the subtotal rows after it.
    size_t lastDetail = rows.size();
    for (size_t n = 0; n < rows.size(); ++n)
        if (rows[n].kind == Row::Detail) lastDetail = n;
    double afterLast = 0;
    for (size_t n = lastDetail + 1; n < rows.size(); ++n) afterLast += rows[n].height;

    b.newPage();
    for (size_t n = 0; n < rows.size(); ++n) {
        const Row& row = rows[n];
        TReportPage& p = b.page();
        const int used = p.detailRows + p.groupRows;
        bool fresh = (r.rowsPerPage > 0 && used >= r.rowsPerPage) || (!b.fits(row.height) && used > 0);
        if (!fresh && n == lastDetail && tail > 0 && used > 0) {
            const double together = row.height + afterLast + tail;
            fresh = !b.fits(together) && b.pageHolds(together);
        }
        if (fresh) b.newPage();
        b.row(row, align, row.kind != Row::Detail);
        if (row.kind == Row::Detail) ++b.page().detailRows;
        else ++b.page().groupRows;
    }
    if (r.padRows && r.rowsPerPage > 0) {
        // Empty rows up to the page's count; a summary report leaves one row for itself.
        Row empty;
        empty.height = b.lineHeight();
        const int want = r.rowsPerPage - (r.isSummary ? 1 : 0);
        while (b.page().detailRows + b.page().groupRows + b.page().fillerRows < want) {
            if (!b.fits(empty.height + (b.page().detailRows > 0 ? tail : 0))) break;
            b.row(empty, align, false);
            ++b.page().fillerRows;
        }
    }
    if (anyTotal) {
        if (!b.fits(totals.height)) b.newPage();
        b.row(totals, align, true);
    }
    if (b.hasSummary()) {
        if (!b.fits(b.summaryHeight())) b.newPage();
        b.summary();
    }
    b.footers();
}

TReportLayout Finish(const TReportDefinition& r, const Gathered& data) {
    bool anyTotal = false;
    const Table table = Rows(r, data, anyTotal);
    const QSizeF page = r.paper.sizeMm();
    const double usable = page.width() - 2 * r.paper.marginMm;
    Plan plan = PlanColumns(r, table, usable, r.fontPt);
    // Too wide: smaller type, until it fits or the smallest size says how wide it is.
    for (double pt = r.fontPt - 0.5; !plan.problem.isEmpty() && pt >= kSmallestPt - 0.01; pt -= 0.5)
        plan = PlanColumns(r, table, usable, pt);
    PageBuilder b(r, plan);
    b.layout.pageMm = page;
    b.layout.paper = r.paper;
    b.layout.problem = plan.problem;
    if (!plan.problem.isEmpty()) {
        // No cut digit on paper: the page says why the table is not there.
        b.newPage(false);
        b.notice(plan.problem);
        b.footers();
    } else {
        Lay(b, r, plan, table, anyTotal);
    }
    return std::move(b.layout);
}

QString DefaultCell(const TReportColumn& c, TDataSet& data, int serial) {
    if (c.field.isEmpty()) return QString::number(serial);
    TField* f = data.findField(c.field);
    if (!f || f->isNull()) return {};
    if (c.decimals >= 0 && f->isNumeric()) return Fixed(c.decimals, f->asFloat());
    return f->asString().trimmed();
}

}  // namespace

double TextWidthMm(const QString& text, double pointSize, bool bold) {
    if (text.isEmpty()) return 0;
    const QFont font = ReportFont(pointSize, bold);
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // No fonts without a GUI application: a generous estimate (Latin 0.6 em, Chinese 1 em).
        double em = 0;
        for (const QChar c : text) em += c.unicode() < 0x2e80 ? 0.6 : (c.isLowSurrogate() ? 0 : 1.0);
        return em * font.pixelSize() / 10.0;
    }
    // Each character's advance, kept per size and weight: a long report measures every
    // cell, and adding advances never comes out narrower than the shaped text (kerning
    // only tightens).
    static std::map<int, std::pair<QFontMetricsF, QHash<char32_t, double>>> sizes;
    const int key = font.pixelSize() * 2 + (bold ? 1 : 0);
    auto it = sizes.find(key);
    if (it == sizes.end()) it = sizes.emplace(key, std::make_pair(QFontMetricsF(font), QHash<char32_t, double>())).first;
    auto& [metrics, advances] = it->second;
    double width = 0;
    for (const char32_t c : QStringView(text).toUcs4()) {
        auto found = advances.constFind(c);
        if (found == advances.constEnd())
            found = advances.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
        width += *found;
    }
    return width / 10.0;
}

bool IsWholeValue(const QString& text) {
    // Printable ASCII without blanks (codes, numbers, "2026-12-13", "09:41"), a date
    // with its time, or an amount with the currency sign.
    static const QRegularExpression whole(
        QStringLiteral("^[￥¥]?[\\x21-\\x7e]+(?: \\d{1,2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?)?$"));
    return whole.match(text).hasMatch();
}

QSizeF TReportPaper::sizeMm() const {
    QSizeF s = size == PaperSize::A4 ? QSizeF(210, 297) : size == PaperSize::A5 ? QSizeF(148, 210) : QSizeF(widthMm, heightMm);
    return landscape ? s.transposed() : s;
}

TReportPaper TReportPaper::A4Portrait() { return {}; }
TReportPaper TReportPaper::A4Landscape() { return {PaperSize::A4, true}; }
TReportPaper TReportPaper::A5Landscape() { return {PaperSize::A5, true}; }
TReportPaper TReportPaper::Custom(double w, double h) { return {PaperSize::Custom, false, w, h}; }

double ColumnWidthMm(int bytes, double pointSize) {
    // A Chinese character is one em wide and two bytes long.
    return std::max(1, bytes) * pointSize * kMmPerPoint / 2.0 + 2 * kCellPadMm;
}

QString ColumnTotalText(const TReportDefinition& report, const TReportColumn& column, double sum) {
    return column.quantity ? QuantityText(sum) : FormatMoney(report.totalDecimals, report.totalSign, sum);
}

QString PageFooterText(int page, int pageCount) {
    return QStringLiteral("共%1页  第%2页").arg(pageCount).arg(page);
}

TReportDefinition ListReportFor(const QString& title, const std::vector<std::pair<QString, QString>>& fieldCaptions,
                                const TDataSet& data) {
    TReportDefinition r;
    r.title = title;
    r.columns.push_back({QStringLiteral("序号"), {}, 4, Qt::AlignRight});
    for (const auto& [field, caption] : fieldCaptions) {
        TReportColumn c{caption, field, GbkLength(caption)};
        if (const TField* f = data.findField(field)) {
            if (f->isNumeric()) {
                c.width = std::max(c.width, 12);
                c.alignment = Qt::AlignRight;
            } else if (f->dataType() == ColumnType::Date) {
                c.width = std::max(c.width, 10);
            } else {
                c.width = std::max(c.width, std::min(f->size() > 0 ? f->size() : 20, 40));
                c.wrap = f->size() > 40;
            }
        } else {
            c.width = std::max(c.width, 10);
        }
        r.columns.push_back(c);
    }
    return r;
}

TReportLayout LayoutReport(const TReportDefinition& r, TDataSet& data) {
    Gathered g;
    if (data.active()) {
        const int at = data.recNo();
        data.disableControls();
        try {
            int serial = 0;
            for (data.first(); !data.eof(); data.next()) {
                ++serial;
                QStringList cells;
                for (const TReportColumn& c : r.columns)
                    cells << (r.cellText && !c.field.isEmpty() ? r.cellText(c, data) : DefaultCell(c, data, serial));
                g.rows.push_back(cells);
                if (!r.groupField.isEmpty()) {
                    TField* f = data.findField(r.groupField);
                    g.groups << (f ? f->asString() : QString());
                }
            }
        } catch (...) {
            if (at >= 0) data.setRecNo(at);
            data.enableControls();
            throw;
        }
        if (at >= 0) data.setRecNo(at);
        data.enableControls();
    }
    return Finish(r, g);
}

TReportLayout LayoutReportRows(const TReportDefinition& r, const std::vector<QStringList>& rows) {
    Gathered g;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (size_t i = 0; i < r.columns.size(); ++i) cells << row.value(int(i));
        g.rows.push_back(cells);
        g.groups << QString();
    }
    return Finish(r, g);
}

void PaintReportPage(QPainter& painter, const TReportLayout& layout, int page, double unitsPerMm) {
    if (page < 0 || page >= layout.pageCount()) return;
    painter.save();
    // Tenths of a millimetre: fonts take whole pixel sizes, so a coarser unit would round them.
    painter.scale(unitsPerMm / 10.0, unitsPerMm / 10.0);
    QPen pen(Qt::black);
    pen.setWidthF(2);  // 0.2 mm
    painter.setPen(pen);
    auto tenth = [](const QRectF& r) { return QRectF(r.x() * 10, r.y() * 10, r.width() * 10, r.height() * 10); };
    for (const TReportItem& it : layout.pages[size_t(page)].items) {
        switch (it.kind) {
        case TReportItem::Box:
            painter.drawRect(tenth(it.rect));
            break;
        case TReportItem::Line:
            painter.drawLine(tenth(it.rect).topLeft(), tenth(it.rect).bottomRight());
            break;
        case TReportItem::Text: {
            painter.setFont(ReportFont(it.pointSize, it.bold));
            painter.drawText(tenth(it.rect), int(it.alignment) | Qt::TextSingleLine, it.text);
            break;
        }
        }
    }
    painter.restore();
}

void ApplyPaper(QPrinter& printer, const TReportPaper& paper) {
    printer.setFullPage(true);
    const QSizeF portrait = paper.landscape ? paper.sizeMm().transposed() : paper.sizeMm();
    QPageSize size = paper.size == PaperSize::A4   ? QPageSize(QPageSize::A4)
                     : paper.size == PaperSize::A5 ? QPageSize(QPageSize::A5)
                                                   : QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    printer.setPageLayout(QPageLayout(size, paper.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
}

bool PrintReportLayout(const TReportLayout& layout, QPrinter& printer) {
    ApplyPaper(printer, layout.paper);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double unitsPerMm = printer.resolution() / 25.4;
    for (int p = 0; p < layout.pageCount(); ++p) {
        if (p > 0 && !printer.newPage()) return false;
        PaintReportPage(painter, layout, p, unitsPerMm);
    }
    return painter.end();
}

bool SaveReportPdf(const TReportLayout& layout, const QString& fileName) {
    const auto setUp = [&layout](QPdfWriter& pdf) {
        pdf.setPageLayout(QPageLayout(QPageSize(layout.pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("kvshop"));
    };
    const auto paint = [&layout](QPainter& painter, QPdfWriter& pdf) {
        for (int p = 0; p < layout.pageCount(); ++p) {
            if (p > 0) pdf.newPage();
            PaintReportPage(painter, layout, p, 300 / 25.4);
        }
        return true;
    };
    // The page's text reads as printed: 月 and 米, not the radicals that share their glyphs.
    QString printed;
    for (const TReportPage& page : layout.pages)
        for (const TReportItem& item : page.items) printed += item.text;
    return WritePdfFile(fileName, PrintedCharacters(printed, {ReportFont(10, false), ReportFont(10, true)}), setUp, paint);
}

TReportPaper PaperFromOption(const QString& optionText) {
    const QString t = optionText.trimmed();
    if (t == QStringLiteral("A4横向打印")) return TReportPaper::A4Landscape();
    if (t == QStringLiteral("A5横向打印")) return TReportPaper::A5Landscape();
    if (t.startsWith(QStringLiteral("自定义:"))) {
        static const QRegularExpression size(QStringLiteral("(\\d+(?:\\.\\d+)?)\\s*[×xX*]\\s*(\\d+(?:\\.\\d+)?)"));
        const auto m = size.match(t);
        if (m.hasMatch()) return TReportPaper::Custom(m.captured(1).toDouble(), m.captured(2).toDouble());
    }
    return TReportPaper::A4Portrait();
}

QString OptionItem(const QString& optionList, int index) {
    const QStringList items = optionList.split(u';', Qt::SkipEmptyParts);
    return index >= 0 && index < items.size() ? items[index] : QString();
}

int ReadPrintOption(const QString& settingName, int fallback) {
    bool ok = false;
    const int v = ReadSetting(settingName).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace kv
