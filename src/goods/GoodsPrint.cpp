/*
 * Turns the goods list into report definitions, a spreadsheet export description and label page
 * layouts, and opens the preview windows that show them. The price list and the stock report are
 * column descriptions that the engine fills from the goods data set. The stock report takes its
 * columns from StockReportColumns, so its cost variant follows the same rules as the grid. Labels
 * are built in this order: gridFor gives the page geometry, GoodsLabelLayout places the cells, and
 * AppendEan13Items draws the bars in each cell. Printed dates come from AppToday when it is set,
 * and from the system clock otherwise.
 */
#include "goods/GoodsPrint.h"

#include "controls/KVNDBGridUnit.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/DataSet.h"
#include "goods/GoodsBarcode.h"
#include "goods/GoodsLogic.h"
#include "printing/PrevFormUnit.h"

#include <QDate>

namespace kv {

namespace {

// AppToday is used as it stands when it is not empty; otherwise today's system date is printed in
// ISO form (year-month-day).
QString printDate() { return QStringLiteral("打印日期:") + (AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday); }

double columnSum(TDataSet& data, const QString& field) {
    const TField* f = data.findField(field);
    if (!f) return 0;
    double sum = 0;
    for (int r = 0; r < data.recordCount(); ++r) sum += data.valueAt(r, f->index()).toDouble();
    return sum;
}

// Label geometry in millimetres.
struct LabelGrid {
    TReportPaper paper;
    // Columns times rows gives the labels per page: 3 × 7 = 21 on A4 and 2 × 5 = 10 on A5. Width
    // and height are the step from one cell to the next; each cell is drawn 2 mm smaller, which
    // leaves a gap.
    int columns;
    int rows;
    double width;
    double height;
};
// A5 has no preset here, so its paper is default-built with only the size set; its margins are
// TReportPaper's defaults.
LabelGrid gridFor(bool a5) {
    if (a5) {
        TReportPaper p;
        p.size = PaperSize::A5;
        return {p, 2, 5, 62, 34};
    }
    return {TReportPaper::A4Portrait(), 3, 7, 62, 36};
}

}  // namespace

TReportDefinition GoodsPriceListReport() {
    TReportDefinition r;
    r.title = QStringLiteral("商品价格表");
    r.headerLines = {AppStoreName};
    // The number column has no field. Both prices are shown with 2 decimals.
    r.columns = {{QStringLiteral("序号"), {}, 6, Qt::AlignRight},
                 {QStringLiteral("商品编码"), QStringLiteral("ENDPRODUCT_ID"), 16},
                 {QStringLiteral("商品名称"), QStringLiteral("ENDPRODUCT_NAME"), 40, Qt::AlignLeft, false, -1, true},
                 {QStringLiteral("单位"), QStringLiteral("ENDPRODUCT_UNIT"), 6},
                 {QStringLiteral("商品售价"), QStringLiteral("SELL_PRICE"), 10, Qt::AlignRight, false, 2},
                 {QStringLiteral("优惠售价"), QStringLiteral("CLIENT_SELL_PRICE"), 10, Qt::AlignRight, false, 2}};
    r.footerText = printDate();
    return r;
}

TReportDefinition GoodsStockReport(bool cost) {
    TReportDefinition r;
    r.title = QStringLiteral("商品资料报表");
    r.headerLines = {AppStoreName};
    // Each column gets a layout by kind. The number column has no field, is narrow and is
    // right-aligned. The code is 16 wide, the name 34 with the same trailing flag as the price
    // list's name, and the unit 6. Every other column is taken as an amount: 12 wide,
    // right-aligned, 2 decimals. Only the one captioned "金额" has its fifth value set, which goes
    // with the totals row "合计：".
    for (const GoodsColumn& c : StockReportColumns(cost)) {
        TReportColumn col{c.caption, c.field, 10, Qt::AlignLeft};
        if (c.caption == QStringLiteral("序号")) col = {c.caption, {}, 6, Qt::AlignRight};
        else if (c.field == QLatin1String("ENDPRODUCT_ID")) col.width = 16;
        else if (c.field == QLatin1String("ENDPRODUCT_NAME")) col = {c.caption, c.field, 34, Qt::AlignLeft, false, -1, true};
        else if (c.field == QLatin1String("ENDPRODUCT_UNIT")) col.width = 6;
        else col = {c.caption, c.field, 12, Qt::AlignRight, c.caption == QStringLiteral("金额"), 2};
        r.columns.push_back(col);
    }
    r.totalCaption = QStringLiteral("合计：");
    r.footerText = printDate();
    return r;
}

TExcelExport GoodsListExport(TDataSet& goods, bool currencyRight) {
    TExcelExport e;
    e.ReportName = QStringLiteral("商品资料");
    for (const GoodsColumn& c : GoodsExportColumns(currencyRight)) e.Fields.push_back({c.field, c.caption});
    // The cost total is added only with the currency right, matching the cost columns that
    // GoodsExportColumns leaves out. The sales total is always added. Both go through the pattern
    // ###,###.##.
    if (currencyRight)
        e.Footer.push_back({FormatNumber(QStringLiteral("###,###.##"), columnSum(goods, QStringLiteral("COST_MONEY_STOREROOM"))), QStringLiteral("库存成本金额合计")});
    e.Footer.push_back({FormatNumber(QStringLiteral("###,###.##"), columnSum(goods, QStringLiteral("SELL_MONEY_STOREROOM"))), QStringLiteral("库存销售金额合计")});
    return e;
}

// This is the count after which GoodsLabelLayout starts a new page: 21 on A4, 10 on A5.
int LabelsPerPage(bool a5) {
    const LabelGrid g = gridFor(a5);
    return g.columns * g.rows;
}

void AppendEan13Items(std::vector<TReportItem>& items, const QString& code, const QRectF& field) {
    const Ean13Symbol s = EncodeEan13(code);
    // An invalid code still fills its field, with a notice instead of bars, so the label grid
    // keeps its shape.
    if (!s.valid) {
        items.push_back({TReportItem::Text, field, QString::fromUtf8(kNotEan13), Qt::AlignCenter, 9});
        return;
    }
    // The bars stretched into the field. The engine draws lines 0.2 mm wide, so each
    // bar is filled with lines 0.1 mm apart.
    const double sx = field.width() / s.size.width();
    const double sy = field.height() / s.size.height();
    for (const QRectF& bar : s.bars) {
        const QRectF b(field.left() + bar.x() * sx, field.top() + bar.y() * sy, bar.width() * sx, bar.height() * sy);
        // For a bar 0.52 mm wide starting at L, lines are drawn at L+0.1, L+0.2, L+0.3 and L+0.4,
        // and the loop stops before L+0.47. With 0.2 mm lines this covers about L to L+0.5. The
        // −0.05 keeps a line from sitting on the bar's right edge.
        for (double x = b.left() + 0.1; x < b.right() - 0.05; x += 0.1)
            items.push_back({TReportItem::Line, QRectF(QPointF(x, b.top()), QPointF(x, b.bottom()))});
    }
    for (const Ean13Text& t : s.texts) {
        // The width is guessed as 0.6 of the height per character plus 2 mm. The box's bottom sits
        // at the given centre's y. Dividing by 0.3528 turns millimetres into points, and ×0.9
        // keeps the glyphs inside the box.
        const double h = t.size * sy;
        const double w = h * 0.6 * t.text.size() + 2;
        const double cx = field.left() + t.centre.x() * sx;
        const double by = field.top() + t.centre.y() * sy;
        items.push_back({TReportItem::Text, QRectF(cx - w / 2, by - h, w, h), t.text, Qt::AlignCenter, h / 0.3528 * 0.9});
    }
}

TReportLayout GoodsLabelLayout(const QStringList& codes, bool a5) {
    const LabelGrid g = gridFor(a5);
    TReportLayout layout;
    layout.paper = g.paper;
    layout.pageMm = g.paper.sizeMm();
    const double left = g.paper.marginMm;
    // The 9 mm title sits at the margin, so the cells start 12 mm lower.
    const double top = g.paper.marginMm + 12;  // under the title
    const int perPage = g.columns * g.rows;
    for (int i = 0; i < codes.size(); ++i) {
        // A new page with its own title starts at every multiple of perPage, e.g. at codes 0 and
        // 21 on A4.
        if (i % perPage == 0) {
            TReportPage page;
            page.items.push_back({TReportItem::Text, QRectF(left, g.paper.marginMm, layout.pageMm.width() - 2 * left, 9),
                                  QString::fromUtf8(kLabelTitle), Qt::AlignCenter, 14, true});
            layout.pages.push_back(page);
        }
        TReportPage& page = layout.pages.back();
        ++page.detailRows;
        const int n = i % perPage;
        // n counts labels within the page: the column is n % columns and the row is n / columns.
        // On A4, n = 4 gives column 1, row 1, which is left+62 and top+36.
        const QRectF cell(left + (n % g.columns) * g.width, top + (n / g.columns) * g.height, g.width - 2, g.height - 2);
        page.items.push_back({TReportItem::Box, cell});
        const QString code = codes[i];
        // The code text sits in a 5 mm strip at the top. The bars start 7 mm down, are inset 4 mm
        // on each side, and end 2 mm above the cell's bottom.
        page.items.push_back({TReportItem::Text, QRectF(cell.left() + 2, cell.top() + 1, cell.width() - 4, 5), code,
                              Qt::AlignCenter, 9});
        AppendEan13Items(page.items, code, QRectF(cell.left() + 4, cell.top() + 7, cell.width() - 8, cell.height() - 9));
    }
    // An empty code list still yields one blank page, so the preview has a page to show.
    if (layout.pages.empty()) layout.pages.push_back({});
    return layout;
}

TPrevForm* PreviewGoodsReport(const TReportDefinition& report, TDataSet& goods, const TExcelExport& excel, QWidget* owner) {
    TPreviewOptions o;
    // The engine's own export is switched off, and the form is given the goods export description
    // and the data set instead.
    o.Export = false;
    TPrevForm* form = PreviewReport(report, goods, o, owner);
    form->Excel = excel;
    form->setExcelDataSet(&goods);
    return form;
}

TPrevForm* PreviewLabels(const QStringList& codes, bool a5, QWidget* owner) {
    // Shown non-modally; the form is returned at once.
    auto* form = new TPrevForm(owner);
    form->setReport(GoodsLabelLayout(codes, a5));
    form->show();
    return form;
}

}  // namespace kv
