#pragma once
// Fixed print layouts declared as data. A report is a title, columns and paper; the
// engine lays the rows of a data set out on pages in two passes (so every page footer
// knows the page count) and paints the pages on any device: the preview, a printer,
// a PDF file. Window code describes its report; it never paints.
//
// Units: positions in millimetres; column widths in GBK bytes (a Chinese character
// takes 2), so a width of 14 holds 7 Chinese characters or 14 digits.
//
// A printed value is never cut. Columns whose values are codes, dates, times or
// numbers are at least as wide as their widest value and heading, measured with the
// font that draws them; the other columns are text and wrap inside the width that is
// left. A table too wide for the paper prints in smaller type (7 points at least);
// when even that cannot hold the whole-value columns, the layout says so (`problem`)
// and its page shows the notice instead of the table.

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QPainter;
class QPrinter;

namespace kv {

class TDataSet;

enum class PaperSize { A4, A5, Custom };

struct TReportPaper {
    PaperSize size = PaperSize::A4;
    bool landscape = false;
    double widthMm = 0;    // Custom only: the sheet as fed, width and length
    double heightMm = 0;
    double marginMm = 10;  // every side

    QSizeF sizeMm() const;  // the page as printed, orientation applied
    static TReportPaper A4Portrait();
    static TReportPaper A4Landscape();
    static TReportPaper A5Landscape();
    static TReportPaper Custom(double widthMm, double heightMm);
};

struct TReportColumn {
    QString caption;
    QString field;          // the data set column; empty: the row's serial number 1, 2, ...
    int width = 10;         // GBK bytes: the width wished for; values and heading widen it
    Qt::Alignment alignment = Qt::AlignLeft;
    bool total = false;     // summed on the totals row, printed through FormatMoney
    int decimals = -1;      // numbers shown with this many decimals; -1: as stored
    bool wrap = false;      // text broken every `width` bytes (codes and numbers never); any text wraps when it must
    double wrappedPointSize = 0;  // a cell that fills its width or wraps prints at this size; 0: the report's
    bool quantity = false;  // its total is a quantity: the number alone, never money
};

struct TReportDefinition {
    QString title;
    QStringList headerLines;   // under the title on every page ("供应商:...")
    std::vector<TReportColumn> columns;
    TReportPaper paper;
    double fontPt = 10;
    int rowsPerPage = 0;       // detail rows a page holds; 0: as many as fit
    bool padRows = false;      // fill short pages with empty rows up to rowsPerPage
    bool isSummary = false;    // with padRows: once the data has ended, one row fewer
    QString totalCaption = QStringLiteral("合计");
    int totalDecimals = 2;
    bool totalSign = false;    // totals with the currency sign
    QString groupField;        // a subtotal row each time this column's value changes
    QStringList summaryLines;  // after the totals, on the last page
    QString footerText;        // left of every page footer ("制表人:...")
    bool pageNumbers = true;   // "共n页 第p页" right of every page footer
    QString reportName;        // export sheet name; empty: the title
    // Text of a cell of a column with a field; the default shows the field's text
    // (numbers with `decimals`). Serial columns are numbered by the engine.
    std::function<QString(const TReportColumn&, TDataSet&)> cellText;
};

// One thing painted on a page, in millimetres from the page's top-left corner.
struct TReportItem {
    enum Kind { Text, Line, Box };
    Kind kind = Text;
    QRectF rect;            // a Line runs from topLeft to bottomRight
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    double pointSize = 10;
    bool bold = false;
};

struct TReportPage {
    std::vector<TReportItem> items;
    int detailRows = 0;     // data rows on the page
    int fillerRows = 0;     // empty rows padding the page
    int groupRows = 0;      // subtotal rows of the group band
};

struct TReportLayout {
    QSizeF pageMm;
    TReportPaper paper;
    std::vector<TReportPage> pages;
    QString problem;        // why the table cannot be printed on this paper; empty when it can
    int pageCount() const { return int(pages.size()); }
};

// A report's pages made as they are asked for. The rows' texts, the column widths and
// where every page begins are settled when it is made (so every footer knows the page
// count); a page's items are made when it is shown, printed or written, so a report of
// thousands of pages holds its texts only. Copies share the pages.
class TReportPages {
public:
    TReportPages();
    TReportPages(const TReportDefinition& report, TDataSet& data);  // the data set back on its row
    TReportPages(const TReportDefinition& report, const std::vector<QStringList>& rows);
    explicit TReportPages(TReportLayout laidOut);                    // pages already made
    ~TReportPages();
    TReportPages(const TReportPages&);
    TReportPages& operator=(const TReportPages&);

    int pageCount() const;
    QSizeF pageMm() const;
    TReportPaper paper() const;
    QString problem() const;
    TReportPage page(int index) const;  // 0-based
    TReportLayout all() const;          // every page made

private:
    struct Impl;
    std::shared_ptr<const Impl> d_;
};

// A plain list: a serial column, then one column per (field, caption) sized from the
// data set's field (text: its width up to 40 bytes, numbers right-aligned).
TReportDefinition ListReportFor(const QString& title, const std::vector<std::pair<QString, QString>>& fieldCaptions,
                                const TDataSet& data);

// Lays the data set's rows out from its first row, every page made; the data set goes
// back to its row.
TReportLayout LayoutReport(const TReportDefinition& report, TDataSet& data);
// Lays out pages from explicit rows of cell texts (no data set).
TReportLayout LayoutReportRows(const TReportDefinition& report, const std::vector<QStringList>& rows);

// A column's total as printed: a quantity as a plain number, money through FormatMoney
// with the report's decimals and sign.
QString ColumnTotalText(const TReportDefinition& report, const TReportColumn& column, double sum);
// The page count footer text: "共" n "页  第" p "页".
QString PageFooterText(int page, int pageCount);
// Width in millimetres of a column of `bytes` GBK bytes at the point size.
double ColumnWidthMm(int bytes, double pointSize);
// Width in millimetres of the text as the engine draws it at the point size.
double TextWidthMm(const QString& text, double pointSize, bool bold = false);
double TextWidthMm(QStringView text, double pointSize, bool bold = false);
// True for what must print on one line, whole: codes, numbers, amounts, dates, times.
bool IsWholeValue(const QString& text);
bool IsWholeValue(QStringView text);

// Paints page `page` (0-based) with the painter's current transform scaled so one
// unit is `unitsPerMm` device pixels.
void PaintReportPage(QPainter& painter, const TReportLayout& layout, int page, double unitsPerMm);
void PaintReportPage(QPainter& painter, const TReportPage& page, double unitsPerMm);
// Paints every page on the printer (paper set from the layout); false on failure.
bool PrintReportLayout(const TReportLayout& layout, QPrinter& printer);
// The same page by page; `progress` hears each page's number before it is made and
// stops the job (aborted, false) when it answers false.
bool PrintReportPages(const TReportPages& pages, QPrinter& printer, const std::function<bool(int page)>& progress = {});
// Writes the pages as a PDF file; false when the file cannot be written (or, with
// `progress`, when it stopped the writing: no file is left).
bool SaveReportPdf(const TReportLayout& layout, const QString& fileName);
bool SaveReportPdf(const TReportPages& pages, const QString& fileName, const std::function<bool(int page)>& progress = {});
// Sets the printer's page size, orientation and full-page mode for the paper.
void ApplyPaper(QPrinter& printer, const TReportPaper& paper);

// A report's paper options: "A4", "A4横向打印", "A5横向打印", "自定义:210 ×140".
// Any other text gives A4 portrait.
TReportPaper PaperFromOption(const QString& optionText);
// The item at `index` of an option list ("A4;A4横向打印"), empty items dropped.
QString OptionItem(const QString& optionList, int index);
// The stored option index of a setting name, `fallback` when unset.
int ReadPrintOption(const QString& settingName, int fallback = 0);

}  // namespace kv
