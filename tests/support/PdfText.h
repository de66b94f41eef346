#pragma once
// Pages written as PDF read back with pdftotext -bbox (poppler-utils): the words with
// their boxes, and whether the words of a laid-out table lie inside their cells.

#include "printing/ReportEngine.h"

#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace kvtest {

struct PdfWord {
    QString text;
    QRectF box;  // points, from the page's top-left corner
};
using PdfPage = QList<PdfWord>;

// True when pdftotext is installed.
bool CanReadPdf();
// The words of every page, in the order pdftotext gives them.
QList<PdfPage> ReadPdfWords(const QString& file);

// Words whose middle lies in a cell of the page but which reach beyond the cell: a
// value drawn wider than its column (clipped on paper, whole in the text layer).
QStringList WordsOutsideTheirCells(const kv::TReportPage& page, const PdfPage& words);
// The text each cell shows: words of a line joined by a blank, the lines of a
// wrapped cell by a line break.
QStringList CellTexts(const kv::TReportPage& page, const PdfPage& words);
// Whether one cell shows the value whole: a code, number or time on one line, a text
// over the lines of its cell. Thousands separators and the currency sign are not
// compared ("￥1,234.50" shows "1234.50").
bool CellShows(const QStringList& cellTexts, const QString& value);

// The page's text layer against what it printed: its characters (blanks left out) as
// pdftotext reads them and as the page's texts hold them. Empty when they are the same,
// else what differs.
QString TextLayerDifference(const kv::TReportPage& page, const PdfPage& words);

// With KVSHOP_SHOTS set to a folder: the PDF's pages as pictures there (pdftoppm),
// NAME-1.png ..., and the PDF itself as NAME.pdf, to look at. Nothing otherwise.
void ShootPdf(const QString& pdf, QString name);

}  // namespace kvtest
