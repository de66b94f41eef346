#pragma once
// What the member windows print, as data: the member list and the gift list with their
// closing totals line, and what their previews export. No widgets.

#include "printing/KVExcelUnit.h"
#include "printing/ReportEngine.h"

namespace kv {

class TDataSet;

struct TListPrint {
    TReportDefinition report;
    TExcelExport excel;
};

// "会员卡资料报表": the sums start from zero at each printing.
TListPrint MemberListPrint(TDataSet& clients);
// "会员礼品赠送资料报表".
TListPrint GiftListPrint(TDataSet& gifts);

// The sum of a number column over every row of the data set.
double ColumnSum(const TDataSet& data, const QString& field);

}  // namespace kv
