#pragma once
// Spreadsheet export: the rows of an open data set written into a new .xlsx workbook
// (titles above, a heading row, optional serial numbers, a footer below), which is
// then opened with the desktop's default program.

#include <QString>
#include <functional>
#include <vector>

namespace kv {

class TDataSet;
struct TReportDefinition;

// A column (field name, heading), a title (value, label) or a footer entry (value, label).
struct TExcelFieldName {
    QString Name;
    QString Caption;
};
using TExcelFieldArray = std::vector<TExcelFieldName>;

// Everything an export needs, so a window can hand it on to a preview.
struct TExcelExport {
    TExcelFieldArray Fields;
    TExcelFieldArray Titles;
    TExcelFieldArray Footer;
    bool Serial = false;
    QString ReportName;
    bool enabled() const { return !Fields.empty(); }
};

// The text rule: written as text (cell format "@") when longer than 10 GBK bytes, 9 or
// 10 bytes without a ".", or a leading zero without a "." ("00012345" keeps its zeros).
bool ExcelKeepsAsText(const QString& value);
// The sheet name a title gives: the characters Excel refuses (: \ / ? * [ ]) in their
// full-width forms, at most 31 characters, no apostrophe at either end.
QString ExcelSheetName(const QString& name);

class TKVExcel {
public:
    TDataSet* DataSet = nullptr;
    QString ReportName;
    bool ID = false;  // serial-number column "序号" in front

    // Checks, asks where to save (proposing ReportName.xlsx in the documents folder),
    // writes the workbook and opens it. Every outcome is shown to the user.
    void Export(const TExcelFieldArray& columns, const TExcelFieldArray& titles, const TExcelFieldArray& footer);
    void Export(const TExcelExport& e);

    // The checks and the writing without dialogs: empty on success, else the message
    // (already shown). The data set goes back to its row.
    QString WriteWorkbook(const QString& fileName, const TExcelFieldArray& columns, const TExcelFieldArray& titles,
                          const TExcelFieldArray& footer);

    // Seams: where to save (empty: cancelled) and how to open the written file.
    static std::function<QString(const QString& proposedPath)>& SaveFileChooser();
    static std::function<bool(const QString& path)>& FileOpener();
};

// Export values for a report: its columns (serial columns left out), its totals as
// footer entries under their columns, the sheet named after the report.
TExcelExport ExcelExportFor(const TReportDefinition& report, TDataSet& data);
// Exports the data set through the report's columns (the "导到Excel" of a list).
void ExportReportToExcel(const TReportDefinition& report, TDataSet& data);

}  // namespace kv
