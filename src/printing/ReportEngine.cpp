#include "printing/ReportEngine.h"

#include "data/Amounts.h"
#include "data/DataSet.h"
#include "data/GbkText.h"
#include "platform/Settings.h"

#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QRegularExpression>
#include <cmath>

namespace kv {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;
constexpr double kCellPadMm = 0.8;  // each side of a cell's text

double LineHeightMm(double pt) { return pt * kMmPerPoint * 1.6; }

// Where the layout pass stands: the page being filled and its free height.
class PageBuilder {
public:
    PageBuilder(const TReportDefinition& r, std::vector<double> widths)
        : r_(r), widths_(std::move(widths)) {
        page_ = r.paper.sizeMm();
        lh_ = LineHeightMm(r.fontPt);
        double total = 0;
        for (double w : widths_) total += w;
        const double usable = page_.width() - 2 * r.paper.marginMm;
        if (total > usable && total > 0) {
            // Too wide for the paper: every column gives up its share.
            for (double& w : widths_) w *= usable / total;
            total = usable;
        }
        left_ = r.paper.marginMm + (usable - total) / 2;
        tableWidth_ = total;
        bottom_ = page_.height() - r.paper.marginMm - (r.footerText.isEmpty() && !r.pageNumbers ? 0 : lh_ * 1.5);
    }

    TReportLayout layout;

    void newPage() {
        layout.pages.emplace_back();
        y_ = r_.paper.marginMm;
        const double titlePt = r_.fontPt * 1.6;
        if (!r_.title.isEmpty()) {
            text(QRectF(r_.paper.marginMm, y_, page_.width() - 2 * r_.paper.marginMm, LineHeightMm(titlePt)), r_.title,
                 Qt::AlignCenter, titlePt, true);
            y_ += LineHeightMm(titlePt) + lh_ * 0.3;
        }
        for (const QString& line : r_.headerLines) {
            text(QRectF(left_, y_, tableWidth_, lh_), line, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false);
            y_ += lh_;
        }
        QStringList captions;
        for (const TReportColumn& c : r_.columns) captions << c.caption;
        std::vector<Qt::Alignment> centred(r_.columns.size(), Qt::AlignCenter);
        row(captions, centred, lh_ * 1.2, true);
    }

    TReportPage& page() { return layout.pages.back(); }
    double rowHeight(const QList<QStringList>& lines) const {
        qsizetype most = 1;
        for (const QStringList& l : lines) most = std::max(most, l.size());
        return lh_ * double(most);
    }
    bool fits(double height) const { return y_ + height <= bottom_ + 0.01; }
    double lineHeight() const { return lh_; }

    // One row of boxed cells; each cell may hold several lines.
    void row(const QStringList& cells, const std::vector<Qt::Alignment>& align, double height, bool bold) {
        double x = left_;
        for (size_t i = 0; i < widths_.size(); ++i) {
            TReportItem box;
            box.kind = TReportItem::Box;
            box.rect = QRectF(x, y_, widths_[i], height);
            page().items.push_back(box);
            const QString cell = int(i) < cells.size() ? cells[int(i)] : QString();
            const QStringList lines = cell.split(QStringLiteral("\r\n"));
            const double lineH = lines.size() > 1 ? lh_ : height;
            const double smaller = i < r_.columns.size() ? r_.columns[i].wrappedPointSize : 0;
            const bool filled = lines.size() > 1 || GbkLength(cell) >= r_.columns[i].width;
            const double pt = smaller > 0 && filled ? smaller : r_.fontPt;
            for (int l = 0; l < lines.size(); ++l) {
                if (lines[l].isEmpty()) continue;
                text(QRectF(x + kCellPadMm, y_ + l * lineH, std::max(0.0, widths_[i] - 2 * kCellPadMm), lineH), lines[l],
                     (align[i] & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter, pt, bold);
            }
            x += widths_[i];
        }
        y_ += height;
    }

    void lines(const QStringList& texts) {
        for (const QString& t : texts) {
            text(QRectF(left_, y_, tableWidth_, lh_), t, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false);
            y_ += lh_;
        }
    }

    void footers() {
        const int count = layout.pageCount();
        for (int p = 0; p < count; ++p) {
            const QRectF band(left_, page_.height() - r_.paper.marginMm - lh_, tableWidth_, lh_);
            auto& items = layout.pages[size_t(p)].items;
            if (!r_.footerText.isEmpty())
                items.push_back({TReportItem::Text, band, r_.footerText, Qt::AlignLeft | Qt::AlignVCenter, r_.fontPt, false});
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
    std::vector<double> widths_;
    QSizeF page_;
    double lh_ = 5;
    double left_ = 10;
    double tableWidth_ = 0;
    double y_ = 0;
    double bottom_ = 0;
};

QString CellText(const TReportColumn& c, const QString& raw) {
    if (c.wrap) return WrapText(raw, c.width);
    return GbkLeft(raw, c.width);
}

// The detail rows, their group keys and the totals, gathered before layout.
struct Gathered {
    std::vector<QStringList> rows;
    QStringList groups;
};

void Lay(PageBuilder& b, const TReportDefinition& r, const Gathered& data) {
    std::vector<Qt::Alignment> align;
    std::vector<double> totals(r.columns.size(), 0), groupTotals(r.columns.size(), 0);
    bool anyTotal = false;
    for (const TReportColumn& c : r.columns) {
        align.push_back(c.alignment);
        anyTotal = anyTotal || c.total;
    }
    auto totalsRow = [&](const QString& caption, const std::vector<double>& sums) {
        QStringList cells;
        for (size_t i = 0; i < r.columns.size(); ++i)
            cells << (r.columns[i].total ? FormatMoney(r.totalDecimals, r.totalSign, sums[i]) : QString());
        // The caption takes the first data column that is no total (a serial column is
        // too narrow), else the first column that is no total.
        int at = -1;
        for (size_t i = 0; i < r.columns.size() && at < 0; ++i)
            if (!r.columns[i].total && !r.columns[i].field.isEmpty()) at = int(i);
        for (size_t i = 0; i < r.columns.size() && at < 0; ++i)
            if (!r.columns[i].total) at = int(i);
        if (at >= 0) cells[at] = caption;
        return cells;
    };
    auto place = [&](const QStringList& cells, bool bold, bool detail) {
        QList<QStringList> split;
        for (const QString& c : cells) split << c.split(QStringLiteral("\r\n"));
        const double h = b.rowHeight(split);
        TReportPage& p = b.page();
        const int used = p.detailRows + p.groupRows;
        const bool full = r.rowsPerPage > 0 && used >= r.rowsPerPage;
        if (full || (!b.fits(h) && used > 0)) b.newPage();
        b.row(cells, align, h, bold);
        if (detail) ++b.page().detailRows;
        else ++b.page().groupRows;
    };

    b.newPage();
    const bool grouped = !r.groupField.isEmpty();
    for (size_t n = 0; n < data.rows.size(); ++n) {
        const QStringList& cells = data.rows[n];
        place(cells, false, true);
        for (size_t i = 0; i < r.columns.size(); ++i)
            if (r.columns[i].total) {
                const double v = ParseMoney(cells[int(i)]);
                totals[i] += v;
                groupTotals[i] += v;
            }
        if (grouped && (n + 1 == data.rows.size() || data.groups[int(n + 1)] != data.groups[int(n)])) {
            place(totalsRow(data.groups[int(n)] + QStringLiteral(" 小计"), groupTotals), true, false);
            std::fill(groupTotals.begin(), groupTotals.end(), 0);
        }
    }
    if (r.padRows && r.rowsPerPage > 0) {
        // Empty rows up to the page's count; a summary report leaves one row for itself.
        const QStringList empty;
        int want = r.rowsPerPage - (r.isSummary ? 1 : 0);
        while (b.page().detailRows + b.page().groupRows + b.page().fillerRows < want) {
            QList<QStringList> one{{QString()}};
            if (!b.fits(b.rowHeight(one))) break;
            b.row(empty, align, b.lineHeight(), false);
            ++b.page().fillerRows;
        }
    }
    if (anyTotal) {
        const QStringList cells = totalsRow(r.totalCaption, totals);
        if (!b.fits(b.lineHeight())) b.newPage();
        b.row(cells, align, b.lineHeight(), true);
    }
    if (!r.summaryLines.isEmpty()) {
        if (!b.fits(b.lineHeight() * r.summaryLines.size())) b.newPage();
        b.lines(r.summaryLines);
    }
    b.footers();
}

TReportLayout Finish(const TReportDefinition& r, const Gathered& data) {
    std::vector<double> widths;
    for (const TReportColumn& c : r.columns) widths.push_back(ColumnWidthMm(c.width, r.fontPt));
    PageBuilder b(r, widths);
    b.layout.pageMm = r.paper.sizeMm();
    b.layout.paper = r.paper;
    Lay(b, r, data);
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
                    cells << CellText(c, r.cellText ? r.cellText(c, data) : DefaultCell(c, data, serial));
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
        for (size_t i = 0; i < r.columns.size(); ++i) cells << CellText(r.columns[i], row.value(int(i)));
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
            QFont f(QStringLiteral("Noto Sans CJK SC"));
            f.setStyleHint(QFont::SansSerif);
            f.setPixelSize(std::max(1, int(std::lround(it.pointSize * kMmPerPoint * 10))));
            f.setBold(it.bold);
            painter.setFont(f);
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
    QPdfWriter pdf(fileName);
    if (!pdf.setPageLayout(QPageLayout(QPageSize(layout.pageMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                                       QPageLayout::Portrait, QMarginsF())))
        return false;
    pdf.setResolution(300);
    pdf.setCreator(QStringLiteral("kvshop"));
    QPainter painter;
    if (!painter.begin(&pdf)) return false;
    for (int p = 0; p < layout.pageCount(); ++p) {
        if (p > 0) pdf.newPage();
        PaintReportPage(painter, layout, p, 300 / 25.4);
    }
    return painter.end();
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
