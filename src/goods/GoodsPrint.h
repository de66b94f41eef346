#pragma once
// The goods window's printouts as data for the report engine: the price list, the
// stock report (sales or cost variant), the spreadsheet export of the goods list, and
// pages of EAN-13 labels laid out from libzint's bars.

#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"

#include <QStringList>

class QWidget;

namespace kv {

class TDataSet;
class TPrevForm;

inline constexpr const char* kLabelTitle = "商品条码（EAN13码）";

TReportDefinition GoodsPriceListReport();
TReportDefinition GoodsStockReport(bool costVariant);
// The goods list's columns (no cost columns without the currency right) with the
// stock totals "库存成本金额合计" (currency right only) and "库存销售金额合计".
TExcelExport GoodsListExport(TDataSet& goods, bool currencyRight);

// One label per code: the code as text and its EAN-13 bars with the digits below, or
// "不是有效的EAN-13条码". A5 for single-goods labels, A4 for the listed goods.
TReportLayout GoodsLabelLayout(const QStringList& codes, bool a5);
int LabelsPerPage(bool a5);
// The code's EAN-13 bars and digits stretched into the field, or "不是有效的EAN-13条码".
void AppendEan13Items(std::vector<TReportItem>& items, const QString& code, const QRectF& field);

// The preview windows (they free themselves when closed).
TPrevForm* PreviewGoodsReport(const TReportDefinition& report, TDataSet& goods, const TExcelExport& excel, QWidget* owner);
TPrevForm* PreviewLabels(const QStringList& codes, bool a5, QWidget* owner);

}  // namespace kv
