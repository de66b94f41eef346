#pragma once
// What the sales query windows print, as data: the settled-ticket list and the
// settlement list in the design a per-machine setting chooses, and the goods of one
// settlement. Every sum starts from zero at each printing. No widgets.

#include "members/MemberReports.h"
#include "pos/TenderLogic.h"

namespace kv {

class TDataSet;

// A number other than 0 in the setting selects the second design.
bool SecondDesignChosen(const QString& settingName);

// "商品销售单据列表" (setting "RepQuerySellList"), one line per kept ticket.
TListPrint SettledTicketsPrint(TDataSet& tickets, bool secondDesign);
// "商品销售日结记录" (setting "RepSellListGain"), one line per settlement.
TListPrint SettlementsPrint(TDataSet& settlements, bool secondDesign);
// "商品销售数据统计报表": the goods rows of the settlement of that date, with what each
// tender took and the cash count under its date.
TListPrint SettlementGoodsPrint(TDataSet& goods, const QString& sumDate, const QString& sumRecordId = {});
// What each tender took and paid back over the kept tickets of the data set, cash
// first: cash is what the tickets took (less credit) that no other tender took.
QList<TenderTotal> KeptTicketTenders(TDataSet& tickets);
// The tenders of settlements as report lines: "付款方式:" and each tender's net, and the
// cash counted with its difference; none for settlements of cash only, not counted.
QStringList SettlementTenderReportLines(const QStringList& sumRecordIds);

}  // namespace kv
