#pragma once
// The printed stock-in and stock-return documents and lists.

#include "printing/ReportEngine.h"
#include "purchasing/StockBillLogic.h"

class QWidget;

namespace kv {

class TDataSet;

// The document of one head (its lines are the data set); withCode adds the goods code.
TReportDefinition StockBillReport(StockBillKind kind, const TDataSet& head, bool withCode, int paperOption);
// The list; paidColumns: "实购金额", "已付金额", "未付金额" instead of the amount, tax and due.
TReportDefinition StockBillListReport(StockBillKind kind, bool paidColumns);

void PrintStockBill(StockBillKind kind, const QString& billRecordId, QWidget* owner);
void PrintStockBillList(StockBillKind kind, TDataSet& heads, QWidget* owner);

}  // namespace kv
