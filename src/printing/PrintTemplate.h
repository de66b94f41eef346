#pragma once
// User-designed print templates: a grid of cells the user types into, stored as a
// JSON body file named by the template's PRINT_ID. A cell holds text, "{caption}"
// (a single value of the master row), "[caption]" (one line per row of its data set)
// and the variable "<单位名称>". Rows holding a "[...]" repeat; the rows above them
// head every page, the rows below them close the last page.
//
// Body file (UTF-8 JSON):
//   {"format": "kvshop-print-template", "version": 1, "type": "M" | "MD",
//    "paper": {"size": "A4" | "A5" | "Custom", "landscape": false,
//              "width": 210, "height": 140, "margin": 10},      // millimetres
//    "font": 10,                                                 // points
//    "columns": [30, 45, 20],                                    // widths in mm
//    "rows": [{"height": 6, "border": false, "cells": ["<单位名称>", "", ""]},
//             {"height": 6, "border": true,  "cells": ["[商品名称]", "[数量]", "[金额]"]}]}
// Unknown keys are ignored, so later versions may add to it.

#include "printing/ReportEngine.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kv {

class TDataSet;

// One printable field offered to a template.
struct TPrintFields {
    QString FieldName;
    QString Caption;
    QString DataSetName = QStringLiteral("M");  // "M" master, "D" detail
    bool AsValue = true;    // "{Caption}"
    bool AsColumn = false;  // "[Caption]"
};
using TPrintFieldsArray = std::vector<TPrintFields>;

struct TTemplateRow {
    double heightMm = 6;
    bool border = false;
    QStringList cells;
};

struct TPrintTemplate {
    QString type = QStringLiteral("M");
    TReportPaper paper;
    double fontPt = 10;
    std::vector<double> columnsMm{40, 40, 40, 40};
    std::vector<TTemplateRow> rows;

    int columnCount() const { return int(columnsMm.size()); }
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);  // grows the grid as needed

    QByteArray toJson() const;
    // Null when the bytes are no template body; `error` says why.
    static std::optional<TPrintTemplate> fromJson(const QByteArray& body, QString* error = nullptr);
};

inline constexpr const char* kStoreNameVariable = "单位名称";

// What a template is printed with.
struct TTemplateData {
    TDataSet* master = nullptr;   // "M": the single table; "MD": the master row
    TDataSet* detail = nullptr;   // "MD": the detail rows
    TPrintFieldsArray fields;
    QString storeName;            // "<单位名称>"
    bool rollPaper = false;       // one page as long as its lines
    bool fillPage = false;        // empty repeating rows down to the page end
};

// Lays the template out as pages; every data set goes back to its row.
TReportLayout LayoutTemplate(const TPrintTemplate& t, const TTemplateData& data);

// Data bindings by name: a window registers its query as "SellPosForm.Query" and a
// template window is told "M,SellPosForm.Query".
void RegisterDataBinding(const QString& name, TDataSet* data);
void UnregisterDataBinding(const QString& name);
// "M,SellPosForm.Query" or "SellPosForm.Query"; null when not registered.
TDataSet* FindDataBinding(const QString& binding);
// The letter of a binding ("M"), empty when it has none.
QString BindingLetter(const QString& binding);

// Registers for the lifetime of the object (a window keeps one per query).
class ScopedDataBinding {
public:
    ScopedDataBinding(QString name, TDataSet* data);
    ~ScopedDataBinding();
    ScopedDataBinding(const ScopedDataBinding&) = delete;
    ScopedDataBinding& operator=(const ScopedDataBinding&) = delete;

private:
    QString name_;
};

}  // namespace kv
