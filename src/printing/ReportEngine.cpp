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
#include <QSet>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>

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
qsizetype PieceEnd(QStringView line, qsizetype i) {
    const auto run = [](QChar c) { return (c.unicode() > 0x20 && c.unicode() < 0x7f) || c == u'￥' || c == u'¥'; };
    qsizetype end = i + 1;
    if (run(line[i]))
        while (end < line.size() && run(line[end])) ++end;
    else if (line[i].isHighSurrogate() && end < line.size())
        ++end;
    return end;
}

QStringList Pieces(const QString& line) {
    QStringList out;
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype end = PieceEnd(line, i);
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

// How many lines BreakLine makes of a line, found the same way without making them.
int CountBreakLine(QStringView line, double widthMm, double pt) {
    if (TextWidthMm(line, pt) <= widthMm) return 1;
    int out = 0;
    qsizetype from = 0, to = 0;  // the current line: line[from, to)
    const auto current = [&] { return line.mid(from, to - from); };
    const auto flush = [&] {
        ++out;
        from = to;
    };
    for (qsizetype i = 0; i < line.size();) {
        const qsizetype end = PieceEnd(line, i);
        const QStringView piece = line.mid(i, end - i);
        const bool blank = piece.size() == 1 && piece[0] == u' ';
        i = end;
        if (from == to && out > 0 && blank) {  // no blank starts a line
            from = to = i;
            continue;
        }
        if (TextWidthMm(line.mid(from, end - from), pt) <= widthMm) {
            to = end;
            continue;
        }
        if (!current().trimmed().isEmpty()) flush();
        from = to = end - piece.size();
        if (blank) {
            from = to = end;
            continue;
        }
        if (TextWidthMm(piece, pt) <= widthMm) {
            to = end;
            continue;
        }
        for (qsizetype k = end - piece.size(); k < end; ++k) {  // a word wider than the line
            if (to > from && TextWidthMm(line.mid(from, k + 1 - from), pt) > widthMm) flush();
            to = k + 1;
        }
    }
    if (to > from || out == 0) flush();
    return out;
}

int CountBreakText(QStringView text, double widthMm, double pt) {
    int lines = 0;
    for (const QStringView line : text.split(kBreak)) lines += CountBreakLine(line, widthMm, pt);
    return lines;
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
    enum Kind : unsigned char { Detail, Group, Total };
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

// Cells of a row are kept in one text, split by this character (a long report keeps
// one string a row, not one a cell).
constexpr char16_t kCellSep = 0x1f;

// What the rows hold before layout: the texts of every row and the captions of the
// totals rows (which widen their column but never decide its kind).
struct Table {
    std::vector<QString> rows;
    std::vector<Row::Kind> kinds;
    std::vector<int> captionAt;  // per row: the column holding a caption, -1 none

    void add(const QStringList& cells, Row::Kind kind, int caption) {
        qsizetype length = cells.size();
        for (const QString& cell : cells) length += cell.size();
        QString joined;
        joined.reserve(length);
        for (qsizetype i = 0; i < cells.size(); ++i) {
            if (i > 0) joined += QChar(kCellSep);
            if (!cells[i].contains(QChar(kCellSep))) {
                joined += cells[i];
                continue;
            }
            QString cell = cells[i];
            joined += cell.replace(QChar(kCellSep), QLatin1Char(' '));
        }
        rows.push_back(std::move(joined));
        kinds.push_back(kind);
        captionAt.push_back(caption);
    }
    size_t size() const { return rows.size(); }
};

// The cells of a stored row, `columns` of them (missing ones empty).
void SplitCells(const QString& row, size_t columns, std::vector<QStringView>& out) {
    out.assign(columns, QStringView());
    const QStringView all(row);
    qsizetype from = 0;
    for (size_t i = 0; i < columns; ++i) {
        const qsizetype sep = all.indexOf(QChar(kCellSep), from);
        out[i] = all.mid(from, (sep < 0 ? all.size() : sep) - from);
        if (sep < 0) break;
        from = sep + 1;
    }
}

QStringList CellsOf(const QString& row, size_t columns) {
    std::vector<QStringView> views;
    SplitCells(row, columns, views);
    QStringList cells;
    for (const QStringView v : views) cells << v.toString();
    return cells;
}

double SmallerPt(const TReportDefinition& r, size_t column, double pt) {
    return column < r.columns.size() && r.columns[column].wrappedPointSize > 0 ? std::min(pt, r.columns[column].wrappedPointSize) : 0;
}

// A text cell of a wrapping column is first broken every `width` bytes, as declared.
QString PreWrapped(const TReportColumn& c, const QString& raw) { return c.wrap ? WrapText(raw, c.width) : raw; }

// How wide each column's values need it, measured at one type size.
struct ColumnNeeds {
    bool whole = true;
    double widestWhole = 0, widestText = 0, captions = 0;
};

// A cell that may decide its column's width at another type size: one of the widest.
struct Candidate {
    QString text;
    bool bold = false, caption = false;
    double width = 0;  // at the size first measured
};
using Candidates = std::vector<std::vector<Candidate>>;  // per column
constexpr size_t kCandidates = 24;

// Measures one cell into its column's needs; the width it decides by.
double MeasureCell(const TReportDefinition& r, size_t i, QStringView v, bool bold, bool caption, double pt, ColumnNeeds& need,
                   bool decideWhole, double* plainWidth = nullptr) {
    if (caption) {
        const double w = TextWidthMm(v, pt, bold);
        need.captions = std::max(need.captions, w);
        return w;
    }
    // By what it holds: a column declared to wrap still prints its codes whole.
    const double w = TextWidthMm(v, pt, bold);
    if (plainWidth) *plainWidth = w;
    if (decideWhole && need.whole && !IsWholeValue(v)) need.whole = false;
    need.widestWhole = std::max(need.widestWhole, w);
    const TReportColumn& c = r.columns[i];
    const double smaller = SmallerPt(r, i, pt);
    if (!c.wrap && smaller <= 0 && !v.contains(kBreak)) {
        need.widestText = std::max(need.widestText, w);
        return w;
    }
    const QString raw = v.toString();
    const QString wrapped = PreWrapped(c, raw);
    const bool filled = wrapped.contains(kBreak) || GbkLength(raw) >= c.width;
    const double cellPt = smaller > 0 && filled ? smaller : pt;
    double widest = w;
    for (const QString& line : wrapped.split(kBreak)) {
        const double lw = TextWidthMm(line, cellPt, bold);
        need.widestText = std::max(need.widestText, lw);
        widest = std::max(widest, lw);
    }
    return widest;
}

// Every cell measured at one size; the widest cells of each column kept, for measuring
// again at a smaller size (widths follow the size, so the widest stay among them).
std::vector<ColumnNeeds> MeasureColumns(const TReportDefinition& r, const Table& t, double pt, Candidates& keep,
                                        std::vector<double>& cellWidths) {
    const size_t n = r.columns.size();
    std::vector<ColumnNeeds> needs(n);
    keep.assign(n, {});
    cellWidths.assign(t.size() * n, 0);
    std::vector<QStringView> cells;
    const auto byWidth = [](const Candidate& a, const Candidate& b) { return a.width > b.width; };
    for (size_t row = 0; row < t.size(); ++row) {
        SplitCells(t.rows[row], n, cells);
        const bool bold = t.kinds[row] != Row::Detail;
        for (size_t i = 0; i < n; ++i) {
            const QStringView v = cells[i];
            if (v.isEmpty()) continue;
            const bool caption = t.captionAt[row] == int(i);
            const double w = MeasureCell(r, i, v, bold, caption, pt, needs[i], true, bold ? nullptr : &cellWidths[row * n + i]);
            std::vector<Candidate>& kept = keep[i];
            if (kept.size() == kCandidates && w <= kept.front().width) continue;
            kept.push_back({v.toString(), bold, caption, w});
            std::push_heap(kept.begin(), kept.end(), byWidth);
            if (kept.size() > kCandidates) {
                std::pop_heap(kept.begin(), kept.end(), byWidth);
                kept.pop_back();
            }
        }
    }
    return needs;
}

std::vector<ColumnNeeds> MeasureCandidates(const TReportDefinition& r, const Candidates& keep, const std::vector<ColumnNeeds>& first,
                                           double pt) {
    std::vector<ColumnNeeds> needs(keep.size());
    for (size_t i = 0; i < keep.size(); ++i) {
        needs[i].whole = first[i].whole;
        for (const Candidate& c : keep[i]) MeasureCell(r, i, c.text, c.bold, c.caption, pt, needs[i], false);
    }
    return needs;
}

Plan PlanColumns(const TReportDefinition& r, const std::vector<ColumnNeeds>& needs, double usableMm, double pt) {
    const size_t n = r.columns.size();
    Plan plan;
    plan.pt = pt;
    plan.widths.assign(n, 0);
    plan.whole.assign(n, true);
    std::vector<double> least(n, 0), wish(n, 0), most(n, 0);
    const double pad = 2 * kCellPadMm + kSlackMm;
    for (size_t i = 0; i < n; ++i) {
        const TReportColumn& c = r.columns[i];
        const bool whole = needs[i].whole;
        plan.whole[i] = whole;
        const double widest = whole ? needs[i].widestWhole : needs[i].widestText;
        const double heading = TextWidthMm(c.caption, pt, true);
        const double declared = ColumnWidthMm(c.width, pt);
        least[i] = std::max({heading, needs[i].captions, whole ? widest : 0.0}) + pad;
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
    // A measuring builder only moves down the page: it finds where pages break.
    PageBuilder(const TReportDefinition& r, const Plan& plan, bool measuring = false) : r_(r), plan_(plan), measuring_(measuring) {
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
        if (measuring_) {
            y_ += cells.height;
            return;
        }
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

    // The footer of the last page made, page `p` (0-based) of `count`.
    void footer(int p, int count) {
        const QRectF band(bandLeft_, page_.height() - r_.paper.marginMm - lh_, bandWidth_, lh_);
        const QRectF upper = band.translated(0, footerLines_ == 2 ? -lh_ : 0);
        auto& items = page().items;
        if (!r_.footerText.isEmpty())
            items.push_back({TReportItem::Text, upper, r_.footerText, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false});
        if (r_.pageNumbers)
            items.push_back({TReportItem::Text, band, PageFooterText(p + 1, count), Qt::AlignRight | Qt::AlignVCenter, r_.fontPt, false});
    }

private:
    void text(const QRectF& rect, const QString& t, Qt::Alignment a, double pt, bool bold) {
        if (measuring_) return;
        page().items.push_back({TReportItem::Text, rect, t, a, pt, bold});
    }
    const TReportDefinition& r_;
    const Plan& plan_;
    bool measuring_ = false;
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

// "-123.45": digits with at most one point and fifteen digits, read as the nearest double
// (the integer of the digits divided by a power of ten, both exact, rounds as strtod does).
bool PlainDecimal(QStringView text, double& value) {
    static const double tens[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    qsizetype i = 0;
    const bool minus = !text.isEmpty() && text[0] == u'-';
    if (minus) ++i;
    long long digits = 0;
    int count = 0, decimals = -1;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || ++count > 15) return false;
        digits = digits * 10 + (c - u'0');
        if (decimals >= 0) ++decimals;
    }
    if (count == 0) return false;
    value = double(digits) / tens[decimals < 0 ? 0 : decimals];
    if (minus) value = -value;
    return true;
}

// The rows of the table as they are gathered: details, a subtotal closing each group,
// the totals last.
class TableBuilder {
public:
    explicit TableBuilder(const TReportDefinition& r) : r_(r), totals_(r.columns.size(), 0), groupTotals_(r.columns.size(), 0) {
        for (const TReportColumn& c : r.columns) anyTotal_ = anyTotal_ || c.total;
        // The caption takes the first data column that is no total (a serial column is
        // too narrow), else the first column that is no total.
        for (size_t i = 0; i < r.columns.size() && at_ < 0; ++i)
            if (!r.columns[i].total && !r.columns[i].field.isEmpty()) at_ = int(i);
        for (size_t i = 0; i < r.columns.size() && at_ < 0; ++i)
            if (!r.columns[i].total) at_ = int(i);
    }

    // `values` holds each column's stored number where there is one (NaN elsewhere): totals
    // add what was stored, not the cells rounded for printing.
    void detail(QStringList cells, const QString& group, const std::vector<double>* values = nullptr) {
        if (!r_.groupField.isEmpty() && details_ > 0 && group != group_) closeGroup();
        group_ = group;
        ++details_;
        while (cells.size() < qsizetype(r_.columns.size())) cells << QString();
        for (size_t i = 0; i < r_.columns.size(); ++i)
            if (r_.columns[i].total) {
                // A plain decimal (the engine's own cells) parses at once; money text as ParseMoney reads it.
                double v = 0;
                if (values && i < values->size() && !std::isnan((*values)[i])) v = (*values)[i];
                else if (!PlainDecimal(cells[int(i)], v)) v = ParseMoney(cells[int(i)]);
                totals_[i] += v;
                groupTotals_[i] += v;
            }
        table_.add(cells, Row::Detail, -1);
    }

    Table finish(bool& anyTotal) {
        if (!r_.groupField.isEmpty() && details_ > 0) closeGroup();
        if (anyTotal_) totalsRow(r_.totalCaption, totals_, Row::Total);
        anyTotal = anyTotal_;
        return std::move(table_);
    }

private:
    void closeGroup() {
        totalsRow(group_ + QStringLiteral(" 小计"), groupTotals_, Row::Group);
        std::fill(groupTotals_.begin(), groupTotals_.end(), 0);
    }
    void totalsRow(const QString& caption, const std::vector<double>& sums, Row::Kind kind) {
        QStringList cells;
        for (size_t i = 0; i < r_.columns.size(); ++i)
            cells << (r_.columns[i].total ? ColumnTotalText(r_, r_.columns[i], sums[i]) : QString());
        if (at_ >= 0) cells[at_] = caption;
        table_.add(cells, kind, at_);
    }
    const TReportDefinition& r_;
    Table table_;
    std::vector<double> totals_, groupTotals_;
    bool anyTotal_ = false;
    int at_ = -1;
    int details_ = 0;
    QString group_;
};

double InnerWidth(const Plan& plan, size_t i) { return std::max(1.0, plan.widths[i] - 2 * kCellPadMm - kSlackMm / 2); }

// A cell broken into lines that fit its column.
Cell MakeCell(const TReportDefinition& r, const Plan& plan, size_t i, const QString& raw, Row::Kind kind) {
    const double inner = InnerWidth(plan, i);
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
    return cell;
}

// How many lines a cell takes, as MakeCell breaks it, without making the lines.
int CellLineCount(const TReportDefinition& r, const Plan& plan, size_t i, QStringView raw, Row::Kind kind) {
    if (raw.isEmpty()) return 1;
    const double inner = InnerWidth(plan, i);
    if (plan.whole[i] || kind != Row::Detail) return CountBreakText(raw, inner, plan.pt);
    const TReportColumn& c = r.columns[i];
    const double smaller = SmallerPt(r, i, plan.pt);
    // Broken every `width` bytes only when longer (a character takes two bytes at most).
    QString declared;
    QStringView wrapped = raw;
    if (c.wrap && 2 * raw.size() > c.width) {
        declared = WrapText(raw.toString(), c.width);
        wrapped = declared;
    }
    double cellPt = plan.pt;
    if (smaller > 0) {
        const qsizetype cut = wrapped.indexOf(kBreak);
        const QStringView firstLine = cut < 0 ? wrapped : wrapped.left(cut);
        const bool filled = cut >= 0 || GbkLength(raw.toString()) >= c.width || TextWidthMm(firstLine, plan.pt) > inner;
        if (filled) cellPt = smaller;
    }
    // The declared breaks hold only while their lines fit; a narrower column breaks afresh.
    for (const QStringView line : wrapped.split(kBreak))
        if (TextWidthMm(line, cellPt) > inner) {
            wrapped = raw;
            break;
        }
    return CountBreakText(wrapped, inner, cellPt);
}

// A row's cells broken into lines that fit their columns.
Row Prepare(const TReportDefinition& r, const Plan& plan, const QString& stored, Row::Kind kind, double lineHeight) {
    Row row;
    row.kind = kind;
    qsizetype most = 1;
    const QStringList texts = CellsOf(stored, r.columns.size());
    for (size_t i = 0; i < r.columns.size(); ++i) {
        row.cells.push_back(MakeCell(r, plan, i, texts.value(int(i)), kind));
        most = std::max(most, row.cells.back().lines.size());
    }
    row.height = lineHeight * double(most);
    return row;
}

// What one page holds: table rows [first, end), then filler rows, the totals row and
// the summary lines when they fall on it.
struct Span {
    size_t first = 0, end = 0;
    int fillers = 0;
    bool totals = false, summary = false;
};

// The pages' spans, found with the rows' heights alone (a measuring builder).
std::vector<Span> Paginate(PageBuilder& b, const TReportDefinition& r, const Table& t, const std::vector<std::uint16_t>& lines,
                           bool anyTotal) {
    const double lh = b.lineHeight();
    const size_t count = anyTotal ? t.size() - 1 : t.size();
    const auto height = [&](size_t n) { return lh * double(lines[n]); };
    // What must not stand alone on the last page: the totals and the summary lines.
    const double tail = (anyTotal ? height(count) : 0) + b.summaryHeight();
    // ... kept with the last detail row and the subtotal rows after it.
    size_t lastDetail = count;
    for (size_t n = 0; n < count; ++n)
        if (t.kinds[n] == Row::Detail) lastDetail = n;
    double afterLast = 0;
    for (size_t n = lastDetail + 1; n < count; ++n) afterLast += height(n);

    std::vector<Span> spans(1);
    Row step;
    const std::vector<Qt::Alignment> align;
    b.newPage();
    for (size_t n = 0; n < count; ++n) {
        step.height = height(n);
        TReportPage& p = b.page();
        const int used = p.detailRows + p.groupRows;
        bool fresh = (r.rowsPerPage > 0 && used >= r.rowsPerPage) || (!b.fits(step.height) && used > 0);
        if (!fresh && n == lastDetail && tail > 0 && used > 0) {
            const double together = step.height + afterLast + tail;
            fresh = !b.fits(together) && b.pageHolds(together);
        }
        if (fresh) {
            spans.back().end = n;
            b.newPage();
            spans.push_back({n, n});
        }
        b.row(step, align, false);
        if (t.kinds[n] == Row::Detail) ++b.page().detailRows;
        else ++b.page().groupRows;
    }
    spans.back().end = count;
    if (r.padRows && r.rowsPerPage > 0) {
        // Empty rows up to the page's count; a summary report leaves one row for itself.
        step.height = lh;
        const int want = r.rowsPerPage - (r.isSummary ? 1 : 0);
        while (b.page().detailRows + b.page().groupRows + b.page().fillerRows < want) {
            if (!b.fits(step.height + (b.page().detailRows > 0 ? tail : 0))) break;
            b.row(step, align, false);
            ++b.page().fillerRows;
            ++spans.back().fillers;
        }
    }
    if (anyTotal) {
        step.height = height(count);
        if (!b.fits(step.height)) {
            b.newPage();
            spans.push_back({count, count});
        }
        b.row(step, align, true);
        spans.back().totals = true;
    }
    if (b.hasSummary()) {
        if (!b.fits(b.summaryHeight())) {
            b.newPage();
            spans.push_back({count, count});
        }
        b.summary();
        spans.back().summary = true;
    }
    return spans;
}

QString DefaultCell(const TReportColumn& c, TDataSet& data, int serial) {
    if (c.field.isEmpty()) return QString::number(serial);
    TField* f = data.findField(c.field);
    if (!f || f->isNull()) return {};
    if (c.decimals >= 0 && f->isNumeric()) return Fixed(c.decimals, f->asFloat());
    return f->asString().trimmed();
}

// The text of the cells of every row, read by row number (the cursor stays); with the
// window's own cell texts, by walking the cursor.
void Gather(const TReportDefinition& r, TDataSet& data, TableBuilder& table) {
    if (!data.active()) return;
    TField* group = r.groupField.isEmpty() ? nullptr : data.findField(r.groupField);
    if (r.cellText) {
        const int at = data.recNo();
        data.disableControls();
        try {
            int serial = 0;
            for (data.first(); !data.eof(); data.next()) {
                ++serial;
                QStringList cells;
                for (const TReportColumn& c : r.columns)
                    cells << (!c.field.isEmpty() ? r.cellText(c, data) : DefaultCell(c, data, serial));
                table.detail(cells, group ? group->asString() : QString());
            }
        } catch (...) {
            if (at >= 0) data.setRecNo(at);
            data.enableControls();
            throw;
        }
        if (at >= 0) data.setRecNo(at);
        data.enableControls();
        return;
    }
    std::vector<TField*> fields;
    for (const TReportColumn& c : r.columns) fields.push_back(c.field.isEmpty() ? nullptr : data.findField(c.field));
    const int rows = data.recordCount();
    QStringList cells;
    std::vector<double> values(r.columns.size());
    for (int row = 0; row < rows; ++row) {
        cells.clear();
        std::fill(values.begin(), values.end(), std::nan(""));
        for (size_t i = 0; i < r.columns.size(); ++i) {
            const TReportColumn& c = r.columns[i];
            TField* f = fields[i];
            if (c.field.isEmpty()) {
                cells << QString::number(row + 1);
                continue;
            }
            const QVariant v = f ? data.valueAt(row, f->index()) : QVariant();
            if (!v.isValid() || v.isNull()) {
                cells << QString();
            } else if (c.decimals >= 0 && f->isNumeric()) {
                values[i] = v.toDouble();
                cells << Fixed(c.decimals, values[i]);
            } else {
                cells << ValueText(v, f->dataType()).trimmed();
            }
        }
        table.detail(cells, group ? ValueText(data.valueAt(row, group->index()), group->dataType()) : QString(), &values);
    }
}

}  // namespace

struct TReportPages::Impl {
    TReportDefinition r;
    Table table;
    Plan plan;
    bool anyTotal = false;
    std::vector<std::uint16_t> lines;  // per table row
    std::vector<Span> spans;
    TReportLayout laid;                // a layout handed over whole: its pages, nothing to make
    bool ready = false;

    void settle(Table t, bool total) {
        table = std::move(t);
        anyTotal = total;
        r.cellText = nullptr;  // the texts are gathered: the data set may go
        laid.pageMm = r.paper.sizeMm();
        laid.paper = r.paper;
        const double usable = laid.pageMm.width() - 2 * r.paper.marginMm;
        Candidates widest;
        std::vector<double> cellWidths;  // each detail cell's width at the report's size
        const std::vector<ColumnNeeds> needs = MeasureColumns(r, table, r.fontPt, widest, cellWidths);
        plan = PlanColumns(r, needs, usable, r.fontPt);
        // Too wide: smaller type, until it fits or the smallest size says how wide it is.
        for (double pt = r.fontPt - 0.5; !plan.problem.isEmpty() && pt >= kSmallestPt - 0.01; pt -= 0.5)
            plan = PlanColumns(r, MeasureCandidates(r, widest, needs, pt), usable, pt);
        laid.problem = plan.problem;
        if (!plan.problem.isEmpty()) {
            // No cut digit on paper: one page says why the table is not there.
            spans.assign(1, Span{});
            return;
        }
        lines.resize(table.size());
        std::vector<QStringView> cells;
        const size_t columns = r.columns.size();
        for (size_t n = 0; n < table.size(); ++n) {
            SplitCells(table.rows[n], columns, cells);
            int most = 1;
            for (size_t i = 0; i < columns; ++i) {
                // A detail cell already measured at this size that fits its column on one line.
                const QStringView v = cells[i];
                const TReportColumn& c = r.columns[i];
                if (table.kinds[n] == Row::Detail && plan.pt == r.fontPt && !v.contains(kBreak) &&
                    (plan.whole[i] || (SmallerPt(r, i, plan.pt) <= 0 && (!c.wrap || 2 * v.size() <= c.width))) &&
                    cellWidths[n * columns + i] <= InnerWidth(plan, i))
                    continue;
                most = std::max(most, CellLineCount(r, plan, i, v, table.kinds[n]));
            }
            lines[n] = std::uint16_t(std::min(most, 65535));
        }
        PageBuilder measure(r, plan, true);
        spans = Paginate(measure, r, table, lines, anyTotal);
    }

    TReportPage make(int index) const {
        PageBuilder b(r, plan);
        const int count = int(spans.size());
        if (!plan.problem.isEmpty()) {
            b.newPage(false);
            b.notice(plan.problem);
            b.footer(index, count);
            return std::move(b.layout.pages.back());
        }
        std::vector<Qt::Alignment> align;
        for (const TReportColumn& c : r.columns) align.push_back(c.alignment);
        const Span& s = spans[size_t(index)];
        b.newPage();
        for (size_t n = s.first; n < s.end; ++n) {
            const Row row = Prepare(r, plan, table.rows[n], table.kinds[n], b.lineHeight());
            b.row(row, align, row.kind != Row::Detail);
            if (row.kind == Row::Detail) ++b.page().detailRows;
            else ++b.page().groupRows;
        }
        Row empty;
        empty.height = b.lineHeight();
        for (int f = 0; f < s.fillers; ++f) {
            b.row(empty, align, false);
            ++b.page().fillerRows;
        }
        if (s.totals) b.row(Prepare(r, plan, table.rows.back(), Row::Total, b.lineHeight()), align, true);
        if (s.summary) b.summary();
        b.footer(index, count);
        return std::move(b.layout.pages.back());
    }
};

TReportPages::TReportPages() = default;
TReportPages::~TReportPages() = default;
TReportPages::TReportPages(const TReportPages&) = default;
TReportPages& TReportPages::operator=(const TReportPages&) = default;

TReportPages::TReportPages(const TReportDefinition& report, TDataSet& data) {
    auto d = std::make_shared<Impl>();
    d->r = report;
    TableBuilder table(d->r);
    Gather(report, data, table);
    bool anyTotal = false;
    Table laid = table.finish(anyTotal);
    d->settle(std::move(laid), anyTotal);
    d_ = std::move(d);
}

TReportPages::TReportPages(const TReportDefinition& report, const std::vector<QStringList>& rows) {
    auto d = std::make_shared<Impl>();
    d->r = report;
    TableBuilder table(d->r);
    for (const QStringList& row : rows) {
        QStringList cells;
        for (size_t i = 0; i < report.columns.size(); ++i) cells << row.value(int(i));
        table.detail(cells, QString());
    }
    bool anyTotal = false;
    Table laid = table.finish(anyTotal);
    d->settle(std::move(laid), anyTotal);
    d_ = std::move(d);
}

TReportPages::TReportPages(TReportLayout laidOut) {
    auto d = std::make_shared<Impl>();
    d->laid = std::move(laidOut);
    d->ready = true;
    d_ = std::move(d);
}

int TReportPages::pageCount() const {
    if (!d_) return 0;
    return d_->ready ? d_->laid.pageCount() : int(d_->spans.size());
}

QSizeF TReportPages::pageMm() const { return d_ ? d_->laid.pageMm : QSizeF(); }

TReportPaper TReportPages::paper() const { return d_ ? d_->laid.paper : TReportPaper(); }

QString TReportPages::problem() const { return d_ ? d_->laid.problem : QString(); }

TReportPage TReportPages::page(int index) const {
    if (!d_ || index < 0 || index >= pageCount()) return {};
    if (d_->ready) return d_->laid.pages[size_t(index)];
    return d_->make(index);
}

TReportLayout TReportPages::all() const {
    if (!d_) return {};
    if (d_->ready) return d_->laid;
    TReportLayout out;
    out.pageMm = d_->laid.pageMm;
    out.paper = d_->laid.paper;
    out.problem = d_->laid.problem;
    for (int p = 0; p < pageCount(); ++p) out.pages.push_back(d_->make(p));
    return out;
}

double TextWidthMm(const QString& text, double pointSize, bool bold) { return TextWidthMm(QStringView(text), pointSize, bold); }

double TextWidthMm(QStringView text, double pointSize, bool bold) {
    if (text.isEmpty()) return 0;
    // The pixel size ReportFont gives, without making the font for every cell.
    const int pixels = std::max(1, int(std::lround(pointSize * kMmPerPoint * 10)));
    // Asked once per application object: a long report measures a million cells.
    static const QCoreApplication* seenApp = nullptr;
    static bool gui = false;
    if (QCoreApplication::instance() != seenApp) {
        seenApp = QCoreApplication::instance();
        gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    }
    if (!gui) {
        // No fonts without a GUI application: a generous estimate (Latin 0.6 em, Chinese 1 em).
        double em = 0;
        for (const QChar c : text) em += c.unicode() < 0x2e80 ? 0.6 : (c.isLowSurrogate() ? 0 : 1.0);
        return em * pixels / 10.0;
    }
    // Each character's advance, kept per size and weight: a long report measures every
    // cell, and adding advances never comes out narrower than the shaped text (kerning
    // only tightens). The basic plane is a table (advances are 64ths of a pixel, which a
    // float holds exactly); the rest a hash.
    struct Advances {
        QFontMetricsF metrics;
        std::vector<float> basic = std::vector<float>(0x10000, -1.0f);
        QHash<char32_t, double> other;
        explicit Advances(const QFont& f) : metrics(f) {}
        double of(char32_t c) {
            if (c < 0x10000) {
                float& a = basic[c];
                if (a < 0) a = float(metrics.horizontalAdvance(QString(QChar(char16_t(c)))));
                return a;
            }
            auto found = other.constFind(c);
            if (found == other.constEnd()) found = other.insert(c, metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
            return *found;
        }
    };
    static std::map<int, Advances> sizes;
    static int lastKey = -1;
    static Advances* last = nullptr;
    const int key = pixels * 2 + (bold ? 1 : 0);
    if (key != lastKey) {
        auto it = sizes.find(key);
        if (it == sizes.end()) it = sizes.emplace(key, Advances(ReportFont(pointSize, bold))).first;
        last = &it->second;
        lastKey = key;
    }
    Advances& advances = *last;
    double width = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i].unicode(), text[i + 1].unicode());
            ++i;
        }
        width += advances.of(c);
    }
    return width / 10.0;
}

bool IsWholeValue(const QString& text) { return IsWholeValue(QStringView(text)); }

bool IsWholeValue(QStringView text) {
    // Printable ASCII without blanks (codes, numbers, "2026-12-13", "09:41"), a date
    // with its time, or an amount with the currency sign:
    // ^[￥¥]?[\x21-\x7e]+( \d{1,2}:\d{2}(:\d{2}(\.\d+)?)?)?$
    qsizetype i = 0;
    const qsizetype n = text.size();
    if (i < n && (text[i] == u'￥' || text[i] == u'¥')) ++i;
    const qsizetype start = i;
    while (i < n && text[i].unicode() >= 0x21 && text[i].unicode() <= 0x7e) ++i;
    if (i == start) return false;
    if (i == n) return true;
    // Only a time may follow, after one blank; the run before it gives back nothing a
    // time needs, as the run holds no blank.
    if (text[i] != u' ') return false;
    ++i;
    const auto digits = [&](int least, int most) {
        int k = 0;
        while (i < n && k < most && text[i].isDigit() && text[i].unicode() < 0x80) {
            ++i;
            ++k;
        }
        return k >= least;
    };
    if (!digits(1, 2) || i >= n || text[i] != u':') return false;
    ++i;
    if (!digits(2, 2)) return false;
    if (i == n) return true;
    if (text[i] != u':') return false;
    ++i;
    if (!digits(2, 2)) return false;
    if (i == n) return true;
    if (text[i] != u'.') return false;
    ++i;
    if (!digits(1, 1 << 30)) return false;
    return i == n;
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

TReportLayout LayoutReport(const TReportDefinition& r, TDataSet& data) { return TReportPages(r, data).all(); }

TReportLayout LayoutReportRows(const TReportDefinition& r, const std::vector<QStringList>& rows) {
    return TReportPages(r, rows).all();
}

void PaintReportPage(QPainter& painter, const TReportLayout& layout, int page, double unitsPerMm) {
    if (page < 0 || page >= layout.pageCount()) return;
    PaintReportPage(painter, layout.pages[size_t(page)], unitsPerMm);
}

void PaintReportPage(QPainter& painter, const TReportPage& page, double unitsPerMm) {
    painter.save();
    // Tenths of a millimetre: fonts take whole pixel sizes, so a coarser unit would round them.
    painter.scale(unitsPerMm / 10.0, unitsPerMm / 10.0);
    QPen pen(Qt::black);
    pen.setWidthF(2);  // 0.2 mm
    painter.setPen(pen);
    auto tenth = [](const QRectF& r) { return QRectF(r.x() * 10, r.y() * 10, r.width() * 10, r.height() * 10); };
    for (const TReportItem& it : page.items) {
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

bool PrintReportLayout(const TReportLayout& layout, QPrinter& printer) { return PrintReportPages(TReportPages(layout), printer); }

bool PrintReportPages(const TReportPages& pages, QPrinter& printer, const std::function<bool(int)>& progress) {
    ApplyPaper(printer, pages.paper());
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const double unitsPerMm = printer.resolution() / 25.4;
    for (int p = 0; p < pages.pageCount(); ++p) {
        if (progress && !progress(p)) {
            printer.abort();
            return false;
        }
        if (p > 0 && !printer.newPage()) return false;
        PaintReportPage(painter, pages.page(p), unitsPerMm);
    }
    return painter.end();
}

bool SaveReportPdf(const TReportLayout& layout, const QString& fileName) { return SaveReportPdf(TReportPages(layout), fileName); }

bool SaveReportPdf(const TReportPages& pages, const QString& fileName, const std::function<bool(int)>& progress) {
    const auto setUp = [&pages](QPdfWriter& pdf) {
        pdf.setPageLayout(QPageLayout(QPageSize(pages.pageMm(), QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF()));
        pdf.setResolution(300);
        pdf.setCreator(QStringLiteral("kvshop"));
    };
    // Each character printed, once: the pages are made one at a time and not kept.
    QString printed;
    QSet<char16_t> seen;
    const auto paint = [&](QPainter& painter, QPdfWriter& pdf) {
        for (int p = 0; p < pages.pageCount(); ++p) {
            if (progress && !progress(p)) return false;
            if (p > 0) pdf.newPage();
            const TReportPage page = pages.page(p);
            for (const TReportItem& item : page.items)
                for (QChar c : item.text)
                    if (!seen.contains(c.unicode())) {
                        seen.insert(c.unicode());
                        printed += c;
                    }
            PaintReportPage(painter, page, 300 / 25.4);
        }
        return true;
    };
    // The page's text reads as printed: 月 and 米, not the radicals that share their glyphs.
    return WritePdfFile(fileName, [&printed] { return PrintedCharacters(printed, {ReportFont(10, false), ReportFont(10, true)}); },
                        setUp, paint);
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
