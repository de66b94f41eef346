/*
 * Exports a data set to an .xlsx workbook through libxlsxwriter. Export checks the source, asks
 * for a path through a replaceable chooser, and hands off to WriteWorkbook. WriteWorkbook writes
 * titles, a caption row, one row per record and a footer into a ".part" file beside the target,
 * then renames it over the target. SheetWriter decides, cell by cell, between text, plain number
 * and currency. ExcelExportFor turns a report definition into columns and computed footer totals,
 * and ExportReportToExcel joins the two steps.
 */
#include "printing/KVExcelUnit.h"

#include "data/Amounts.h"
#include "data/DataSet.h"
#include "data/GbkText.h"
#include "data/MessageService.h"
#include "printing/ReportEngine.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QRegularExpression>
#include <QUrl>
#include <cmath>
#include <optional>
#include <xlsxwriter.h>

namespace kv {

namespace {

const QString kWriteFailed = QStringLiteral("Excel打开过程发生错误");
// Money shows with the sign the printed pages use and still sums.
const char* const kCurrencyFormat = "\"￥\"#,##0.00;\"￥\"-#,##0.00";

// What a failed workbook says: what failed and where, in the system's words.
QString WorkbookError(lxw_error e, const QString& path) {
    const QString where = QDir::toNativeSeparators(path);
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE: return QStringLiteral("不能写入Excel文件:") + where;
    case LXW_ERROR_CREATING_TMPFILE: return QStringLiteral("不能建立临时文件,Excel文件没有保存:") + where;
    case LXW_ERROR_MEMORY_MALLOC_FAILED: return QStringLiteral("内存不足,Excel文件没有保存:") + where;
    default:
        return QStringLiteral("Excel文件保存过程发生错误(%1):").arg(QString::fromUtf8(lxw_strerror(e))) + where;
    }
}

// A text amount with the currency sign ("￥1,234.50", "-￥3"), as a number.
std::optional<double> SignedAmount(const QString& v) {
    // A minus is accepted before or after the sign, so "-￥3" and "￥-3" both give -3. Both
    // full-width and half-width yen signs match.
    static const QRegularExpression amount(QStringLiteral("^(-?)[￥¥](-?[\\d,]+(?:\\.\\d+)?)$"));
    const auto m = amount.match(v.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const double n = ParseMoney(m.captured(2));
    return m.captured(1).isEmpty() ? n : -n;
}

// A money column: a number field named for money or a price.
bool IsMoneyField(const TField* f) {
    // A null field is never money, so a column whose field is missing is written as plain text.
    return f && f->isNumeric() && (f->fieldName().contains(QLatin1String("MONEY")) || f->fieldName().contains(QLatin1String("PRICE")));
}

struct WorkbookCloser {
    lxw_workbook* wb = nullptr;
    ~WorkbookCloser() {
        // Every path that leaves WriteWorkbook early passes through here. A workbook closed
        // explicitly has wb set to null first, so it is not closed twice.
        if (wb) workbook_close(wb);  // an abandoned workbook still frees its memory
    }
};

class SheetWriter {
public:
    SheetWriter(lxw_worksheet* ws, lxw_format* text, lxw_format* currency) : ws_(ws), text_(text), currency_(currency) {}
    // Rows and columns count from 1, as the layout is described.
    void value(int row, int col, const QString& v) {
        // Text carrying a currency sign goes straight to the currency format.
        if (const auto n = SignedAmount(v)) return money(row, col, *n);
        lxw_error e = LXW_NO_ERROR;
        bool isNumber = false;
        double number = v.toDouble(&isNumber);
        // Money text with thousands separators ("1,234.50") is a number too, as a
        // spreadsheet program reads it when typed.
        static const QRegularExpression grouped(QStringLiteral("^-?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
        if (!isNumber && grouped.match(v).hasMatch()) {
            number = ParseMoney(v);
            isNumber = true;
        }
        // Checked before the number test, so a code such as "00012345" stays text in the "@"
        // format instead of losing its zeros.
        if (ExcelKeepsAsText(v)) {
            e = worksheet_write_string(ws_, lxw_row_t(row - 1), lxw_col_t(col - 1), v.toUtf8().constData(), text_);
        } else if (isNumber && std::isfinite(number)) {
            e = worksheet_write_number(ws_, lxw_row_t(row - 1), lxw_col_t(col - 1), number, nullptr);
        } else if (!v.isEmpty()) {
            e = worksheet_write_string(ws_, lxw_row_t(row - 1), lxw_col_t(col - 1), v.toUtf8().constData(), nullptr);
        }
        // The flag is only ever set, so one failed cell marks the whole workbook.
        if (e != LXW_NO_ERROR) failed = true;
    }
    void number(int row, int col, double n) {
        if (worksheet_write_number(ws_, lxw_row_t(row - 1), lxw_col_t(col - 1), n, nullptr) != LXW_NO_ERROR) failed = true;
    }
    void money(int row, int col, double n) {
        if (worksheet_write_number(ws_, lxw_row_t(row - 1), lxw_col_t(col - 1), n, currency_) != LXW_NO_ERROR) failed = true;
    }
    // A total as money when it reads as an amount ("1,234.50", "￥3"), else as it is.
    void money(int row, int col, const QString& v) {
        // A leading digit is required, so "￥3" fails here and reaches value, whose SignedAmount
        // check still writes it as money.
        static const QRegularExpression amount(QStringLiteral("^-?\\d[\\d,]*(?:\\.\\d+)?$"));
        if (amount.match(v.trimmed()).hasMatch()) money(row, col, ParseMoney(v.trimmed()));
        else value(row, col, v);
    }
    bool failed = false;

private:
    lxw_worksheet* ws_;
    lxw_format* text_;
    lxw_format* currency_;
};

bool Replace(const QString& from, const QString& to) {
    // QFile::rename does not overwrite an existing file, so the old target is removed first.
    QFile::remove(to);
    return QFile::rename(from, to);
}

}  // namespace

QString ExcelSheetName(const QString& name) {
    // Excel refuses : \ / ? * [ ] in a sheet name: their full-width forms read the same.
    static const std::pair<char16_t, char16_t> kForbidden[] = {{u':', u'：'}, {u'\\', u'＼'}, {u'/', u'／'}, {u'?', u'？'},
                                                               {u'*', u'＊'}, {u'[', u'［'}, {u']', u'］'}};
    QString out = name.trimmed();
    for (const auto& [bad, good] : kForbidden) out.replace(QChar(bad), QChar(good));
    // At most 31 characters, not beginning or ending with an apostrophe.
    const QList<uint> chars = out.toUcs4();
    // Truncation counts code points, so a character outside the BMP counts as one, not as a
    // surrogate pair.
    if (chars.size() > 31) out = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), 31);
    while (out.startsWith(u'\'')) out.remove(0, 1);
    while (out.endsWith(u'\'')) out.chop(1);
    out = out.trimmed();
    // A name left empty by trimming, or by stripping apostrophes, falls back to "Sheet1".
    if (out.isEmpty()) out = QStringLiteral("Sheet1");
    if (out.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) out += QLatin1Char('1');  // reserved by Excel
    return out;
}

bool ExcelKeepsAsText(const QString& value) {
    // Length is counted in GBK bytes, where a Chinese character counts as two. "123456789" (9
    // bytes, no point) stays text, "1234567.89" (10 bytes with a point) is a number, and any text
    // over 10 bytes stays text.
    const int bytes = GbkLength(value);
    const bool point = value.contains(u'.');
    if (bytes > 10) return true;
    if (bytes >= 9 && !point) return true;
    // A leading zero would be lost as a number ("00012345"); "0" alone and "0.5" are numbers.
    return bytes >= 2 && value.startsWith(u'0') && !point;
}

std::function<QString(const QString&)>& TKVExcel::SaveFileChooser() {
    // Returned by reference, so callers can replace the dialog with their own chooser.
    static std::function<QString(const QString&)> chooser = [](const QString& proposed) {
        return QFileDialog::getSaveFileName(nullptr, QStringLiteral("导到Excel"), proposed,
                                            QStringLiteral("Excel工作簿 (*.xlsx)"));
    };
    return chooser;
}

std::function<bool(const QString&)>& TKVExcel::FileOpener() {
    static std::function<bool(const QString&)> opener = [](const QString& path) {
        return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

QString TKVExcel::WriteWorkbook(const QString& fileName, const TExcelFieldArray& columns, const TExcelFieldArray& titles,
                                const TExcelFieldArray& footer) {
    auto refuse = [](const QString& text) {
        // Every refusal is both shown and returned, so an empty result means the file was written.
        ShowWarning(text);
        return text;
    };
    if (!DataSet || !DataSet->active()) return refuse(QStringLiteral("没有数据源"));
    if (ReportName.trimmed().isEmpty()) return refuse(QStringLiteral("没有报表名称"));
    if (DataSet->isEmpty()) return refuse(QStringLiteral("没有数据"));

    // Written beside the target first: a refused workbook leaves no file behind and
    // an older file of that name untouched.
    const QString part = fileName + QStringLiteral(".part");
    struct Cleanup {
        QString path;
        // Runs on every return. After a successful rename the ".part" path no longer exists, so
        // the removal does nothing.
        ~Cleanup() { QFile::remove(path); }
    } cleanup{part};
    WorkbookCloser book;
    book.wb = workbook_new(QFile::encodeName(part).constData());
    // A null workbook from workbook_new is reported as a memory failure.
    if (!book.wb) return refuse(WorkbookError(LXW_ERROR_MEMORY_MALLOC_FAILED, fileName));
    const QString sheetName = ExcelSheetName(ReportName);
    lxw_worksheet* ws = workbook_add_worksheet(book.wb, sheetName.toUtf8().constData());
    // workbook_add_worksheet returns null when it rejects the name.
    if (!ws) return refuse(QStringLiteral("Excel工作表名称不能使用:") + sheetName);
    lxw_format* text = workbook_add_format(book.wb);
    format_set_num_format_index(text, 49);  // the built-in text format "@"
    lxw_format* currency = workbook_add_format(book.wb);
    format_set_num_format(currency, kCurrencyFormat);
    SheetWriter out(ws, text, currency);

    // Titles: label above its value, or the value alone on row 1.
    int heading = 1;
    // Titles share one or two top rows. With a caption the label goes on row 1 and the value on
    // row 2, and the caption row moves to 3. Without one the value goes on row 1 and the caption
    // row moves to 2. The last non-empty title decides which.
    for (size_t i = 0; i < titles.size(); ++i) {
        if (titles[i].Name.isEmpty()) continue;
        if (!titles[i].Caption.isEmpty()) {
            out.value(1, int(i) + 1, titles[i].Caption);
            out.value(2, int(i) + 1, titles[i].Name);
            heading = 3;
        } else {
            out.value(1, int(i) + 1, titles[i].Name);
            heading = 2;
        }
    }
    // With a serial column on, every data column moves one place right.
    const int offset = ID ? 1 : 0;
    if (ID) out.value(heading, 1, QStringLiteral("序号"));
    for (size_t i = 0; i < columns.size(); ++i) out.value(heading, int(i) + 1 + offset, columns[i].Caption);

    int row = heading;
    // The current record is saved before iterating, so the grid can be put back on it afterwards.
    const int at = DataSet->recNo();
    // Keeps bound controls from redrawing while the export walks every record.
    DataSet->disableControls();
    try {
        int serial = 0;
        for (DataSet->first(); !DataSet->eof(); DataSet->next()) {
            ++row;
            ++serial;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].Name.isEmpty()) continue;
                if (ID) out.number(row, 1, serial);
                TField* f = DataSet->findField(columns[i].Name);
                const QString v = f ? f->asString().trimmed() : QString();
                // A null money field falls through to value with an empty text, which leaves the
                // cell blank.
                if (IsMoneyField(f) && !f->isNull()) out.money(row, int(i) + 1 + offset, f->asFloat());
                else out.value(row, int(i) + 1 + offset, v);
            }
        }
    } catch (const std::exception&) {
        // An exception stops the rows but not the restore below. The export then ends as a
        // failure.
        out.failed = true;
    }
    // Put back on its row: a grid showing the data set should not jump to the end.
    if (at >= 0) DataSet->setRecNo(at);
    DataSet->enableControls();

    // The footer starts on the row after the last record. An item with a caption puts the caption
    // there and its value one row lower.
    const int r = row + 1;
    for (size_t i = 0; i < footer.size(); ++i) {
        if (footer[i].Name.isEmpty()) continue;
        // A total under a money column is money, with or without its sign.
        const bool money = i < columns.size() && IsMoneyField(DataSet->findField(columns[i].Name));
        const int at = footer[i].Caption.isEmpty() ? r : r + 1;
        if (!footer[i].Caption.isEmpty()) out.value(r, int(i) + 2, footer[i].Caption);
        // Under a money column, a total such as "1,234.50" is written as a currency number.
        if (money) out.money(at, int(i) + 2, footer[i].Name);
        else out.value(at, int(i) + 2, footer[i].Name);
    }
    if (out.failed) {
        // What was written stays in the file.
        const bool closed = workbook_close(book.wb) == LXW_NO_ERROR;
        book.wb = nullptr;
        if (closed) Replace(part, fileName);
        return refuse(kWriteFailed);
    }
    const lxw_error closed = workbook_close(book.wb);
    book.wb = nullptr;
    if (closed != LXW_NO_ERROR) return refuse(WorkbookError(closed, fileName));
    if (!Replace(part, fileName)) return refuse(QStringLiteral("不能写入Excel文件:") + QDir::toNativeSeparators(fileName));
    return {};
}

void TKVExcel::Export(const TExcelFieldArray& columns, const TExcelFieldArray& titles, const TExcelFieldArray& footer) {
    // The refusals come before the file is asked for.
    if (!DataSet || !DataSet->active()) return ShowWarning(QStringLiteral("没有数据源"));
    if (ReportName.trimmed().isEmpty()) return ShowWarning(QStringLiteral("没有报表名称"));
    if (DataSet->isEmpty()) return ShowWarning(QStringLiteral("没有数据"));
    QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (dir.isEmpty()) dir = QDir::homePath();
    // The proposed path is the report name plus ".xlsx" in Documents, or in the home directory
    // when Documents is unknown.
    QString path = SaveFileChooser()(QDir(dir).filePath(ReportName.trimmed() + QStringLiteral(".xlsx")));
    if (path.isEmpty()) return;
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) path += QStringLiteral(".xlsx");
    // WriteWorkbook has already shown its own refusal, so nothing more is said here.
    if (!WriteWorkbook(path, columns, titles, footer).isEmpty()) return;
    if (!FileOpener()(path))
        ShowWarning(QStringLiteral("没有找到可以打开工作簿的程序,数据已导出到文件:") + QDir::toNativeSeparators(path));
}

void TKVExcel::Export(const TExcelExport& e) {
    // The serial column follows the export settings; the report name is replaced only when one is
    // given.
    ID = e.Serial;
    if (!e.ReportName.isEmpty()) ReportName = e.ReportName;
    Export(e.Fields, e.Titles, e.Footer);
}

TExcelExport ExcelExportFor(const TReportDefinition& report, TDataSet& data) {
    TExcelExport e;
    e.ReportName = report.reportName.isEmpty() ? report.title : report.reportName;
    bool anyTotal = false;
    std::vector<double> sums;
    for (const TReportColumn& c : report.columns) {
        // A column with no field stands for the serial column: it switches the serial column on
        // and is not exported.
        if (c.field.isEmpty()) {
            e.Serial = true;
            continue;
        }
        e.Fields.push_back({c.field, c.caption});
        anyTotal = anyTotal || c.total;
    }
    // Without any totalled column there is no footer.
    if (!anyTotal) return e;
    // Totals under their columns: the footer stands one column right, where the
    // data columns are once the serial column is on.
    e.Serial = true;
    std::vector<double> totals(e.Fields.size(), 0);
    if (data.active()) {
        const int at = data.recNo();
        data.disableControls();
        for (data.first(); !data.eof(); data.next())
            for (size_t i = 0; i < e.Fields.size(); ++i)
                if (TField* f = data.findField(e.Fields[i].Name)) totals[i] += f->asFloat();
        if (at >= 0) data.setRecNo(at);
        data.enableControls();
    }
    bool captionPlaced = false;
    size_t i = 0;
    // Walks the same columns, skipping those without a field, so i stays aligned with Fields. For
    // columns code, name, qty* and money* (* totalled), the footer becomes totalCaption, empty,
    // the qty sum and the money sum.
    for (const TReportColumn& c : report.columns) {
        if (c.field.isEmpty()) continue;
        if (c.total) {
            // Quantities use QuantityText; any other totalled column is formatted as money with
            // the report's totalDecimals.
            e.Footer.push_back({c.quantity ? QuantityText(totals[i]) : FormatMoney(report.totalDecimals, true, totals[i]), {}});
        } else if (!captionPlaced) {
            e.Footer.push_back({report.totalCaption, {}});
            captionPlaced = true;
        } else {
            e.Footer.push_back({});
        }
        ++i;
    }
    return e;
}

void ExportReportToExcel(const TReportDefinition& report, TDataSet& data) {
    TKVExcel excel;
    excel.DataSet = &data;
    // The report's columns, titles and footer are computed first and then exported from this data
    // set.
    excel.Export(ExcelExportFor(report, data));
}

}  // namespace kv
