/*
 * Reads the words of a PDF with their boxes by running pdftotext -bbox and picking the word
 * elements out of its output, page by page. It then checks those words against a laid-out
 * kv::TReportPage. The page's Box items are its cells, given in millimetres and turned into points
 * before any comparison, and a word belongs to a cell when the word's centre lies inside it.
 * WordsOutsideTheirCells and CellTexts work from that placement, CellShows searches the texts
 * CellTexts gives, and TextLayerDifference compares only the characters, not where they stand.
 */
#include "PdfText.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <algorithm>
#include <iterator>

namespace kvtest {

namespace {

// 72 points to the inch over 25.4 mm to the inch: 10 mm is about 28.35 points.
constexpr double kPointsPerMm = 72.0 / 25.4;
// A word may pass its cell's left or right edge by this much before it counts as outside.
constexpr double kTolerance = 0.3;  // points

// Scales the origin and the size alike: a cell at x = 10 mm, 20 mm wide, becomes x ≈ 28.35 and
// width ≈ 56.69 points.
QRectF InPoints(const QRectF& mm) {
    return QRectF(mm.x() * kPointsPerMm, mm.y() * kPointsPerMm, mm.width() * kPointsPerMm, mm.height() * kPointsPerMm);
}

// Undoes the entity escaping in pdftotext's output; &amp; goes last, so "&amp;lt;" ends as "&lt;"
// and not as "<".
QString Unescaped(QString t) {
    t.replace(QStringLiteral("&apos;"), QStringLiteral("'")).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    t.replace(QStringLiteral("&lt;"), QStringLiteral("<")).replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    return t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
}

// Drops thousands commas and both the full-width and the half-width currency sign, so "￥1,234.50"
// becomes "1234.50".
QString Plain(QString t) { return t.remove(u',').remove(QStringLiteral("￥")).remove(QStringLiteral("¥")); }

// QStringView::mid clips at the end of the text, so near the end the view is shorter than wanted
// and the comparison fails instead of reading past.
bool SameAt(const QString& text, qsizetype at, const QString& wanted) { return QStringView(text).mid(at, wanted.size()) == wanted; }

}  // namespace

bool CanReadPdf() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

QList<PdfPage> ReadPdfWords(const QString& file) {
    QProcess p;
    // "-" as the output file sends the bbox output to standard output.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    // Waits up to a minute. If pdftotext is missing or too slow, only what it wrote so far is
    // parsed, which may be nothing and then gives no pages.
    p.waitForFinished(60000);
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression page(QStringLiteral("<page "));
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<PdfPage> pages;
    // Splitting on "<page " leaves the header before the first page as chunk 0, so mid(1) keeps
    // exactly one chunk per page. A page without words still gives an empty PdfPage, so page
    // indexes line up.
    for (const QString& chunk : html.split(page).mid(1)) {
        PdfPage words;
        for (auto it = word.globalMatch(chunk); it.hasNext();) {
            const auto m = it.next();
            // xMin/yMin and xMax/yMax become the box's top-left and bottom-right corners.
            const QPointF from(m.captured(1).toDouble(), m.captured(2).toDouble());
            const QPointF to(m.captured(3).toDouble(), m.captured(4).toDouble());
            words.push_back({Unescaped(m.captured(5)), QRectF(from, to)});
        }
        pages << words;
    }
    return pages;
}

// Each word's cell is the first Box item that holds its centre. The break after that item stops
// the search whether or not the word was reported, so a word under overlapping cells is reported
// once at most.
QStringList WordsOutsideTheirCells(const kv::TReportPage& page, const PdfPage& words) {
    QStringList out;
    for (const PdfWord& w : words)
        for (const kv::TReportItem& it : page.items) {
            if (it.kind != kv::TReportItem::Box) continue;
            const QRectF cell = InPoints(it.rect);
            if (!cell.contains(w.box.center())) continue;
            // Only the horizontal edges are checked: a word 0.2 points past the cell's right edge
            // is still inside, one 0.5 points past is listed.
            if (w.box.left() < cell.left() - kTolerance || w.box.right() > cell.right() + kTolerance)
                out << QStringLiteral("%1 [%2..%3] in a cell [%4..%5]")
                           .arg(w.text)
                           .arg(w.box.left(), 0, 'f', 1)
                           .arg(w.box.right(), 0, 'f', 1)
                           .arg(cell.left(), 0, 'f', 1)
                           .arg(cell.right(), 0, 'f', 1);
            break;
        }
    return out;
}

// Cells with no words are left out, so the list's positions do not match the positions of the
// page's cells.
QStringList CellTexts(const kv::TReportPage& page, const PdfPage& words) {
    QStringList out;
    for (const kv::TReportItem& it : page.items) {
        if (it.kind != kv::TReportItem::Box) continue;
        const QRectF cell = InPoints(it.rect);
        PdfPage inside;
        for (const PdfWord& w : words)
            if (cell.contains(w.box.center())) inside << w;
        if (inside.isEmpty()) continue;
        // Words whose tops differ by more than one point lie on different lines, the upper first;
        // otherwise they are ordered left to right.
        std::sort(inside.begin(), inside.end(), [](const PdfWord& a, const PdfWord& b) {
            if (qAbs(a.box.top() - b.box.top()) > 1) return a.box.top() < b.box.top();
            return a.box.left() < b.box.left();
        });
        QString text = inside[0].text;
        // For example, "1,234" with its top at 100 and "50" with its top at 100.4 join with a
        // blank, while a word with its top at 112 starts a new line.
        for (qsizetype i = 1; i < inside.size(); ++i)
            text += (qAbs(inside[i].box.top() - inside[i - 1].box.top()) > 1 ? QStringLiteral("\n") : QStringLiteral(" ")) +
                    inside[i].text;
        out << text;
    }
    return out;
}

bool CellShows(const QStringList& cellTexts, const QString& value) {
    const QString wanted = Plain(value);
    // Codes, numbers and times on one line; a text may run over the lines of its cell.
    const bool whole = kv::IsWholeValue(value);
    return std::any_of(cellTexts.begin(), cellTexts.end(), [&](const QString& cell) {
        const QString t = whole ? Plain(cell) : Plain(cell).remove(u'\n');
        // Tries every start position. An empty wanted value matches any cell, and with no cells at
        // all the answer is false.
        for (qsizetype at = 0; at + wanted.size() <= t.size(); ++at)
            if (SameAt(t, at, wanted)) return true;
        return false;
    });
}

void ShootPdf(const QString& pdf, QString name) {
    const QString shots = qEnvironmentVariable("KVSHOP_SHOTS");
    if (shots.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty()) return;
    // Blanks become dashes and commas are dropped, so "sales report, day" gives the file names
    // "sales-report-day-1.png" and so on.
    name = name.replace(QLatin1Char(' '), QLatin1Char('-')).remove(QLatin1Char(','));
    const QString base = QDir(shots).filePath(name);
    // pdftoppm writes one PNG per page at 80 dpi, named from base; its exit code is not looked at.
    QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), pdf, base});
    // The old copy is removed first because QFile::copy does not overwrite a file that already
    // exists.
    QFile::remove(base + QStringLiteral(".pdf"));
    QFile::copy(pdf, base + QStringLiteral(".pdf"));
}

QString TextLayerDifference(const kv::TReportPage& page, const PdfPage& words) {
    QString printed, read;
    // Only Text items count; their texts are run together with nothing between them.
    for (const kv::TReportItem& it : page.items)
        if (it.kind == kv::TReportItem::Text) printed += it.text;
    for (const PdfWord& w : words) read += w.text;
    printed.remove(u' ');
    read.remove(u' ');
    // Sorting both sides turns each string into a multiset of characters, so the order of the
    // words and where pdftotext split them no longer matter, only how often each character occurs.
    std::sort(printed.begin(), printed.end());
    std::sort(read.begin(), read.end());
    if (printed == read) return {};
    QString onlyPrinted, onlyRead;
    // set_difference on sorted ranges keeps counts: a printed "aab" against a read "ab" leaves "a"
    // printed but not read.
    std::set_difference(printed.begin(), printed.end(), read.begin(), read.end(), std::back_inserter(onlyPrinted));
    std::set_difference(read.begin(), read.end(), printed.begin(), printed.end(), std::back_inserter(onlyRead));
    return QStringLiteral("printed but not read back: \"%1\"; read back but not printed: \"%2\"").arg(onlyPrinted, onlyRead);
}

}  // namespace kvtest
