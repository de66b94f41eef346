#pragma once
// The sales document queries without widgets: the fields of a ticket and of a line
// taken from their own group, and the profits computed when a row is shown (never
// stored) for kept tickets, settlements and settlement goods rows.

#include "data/KVQuery.h"

namespace kv {

// Adds the fields of a ticket's own group (the RETURN_ columns when SELL_TYPE is not
// "商品销售", else the SELL_ ones) to a query over the working or the kept tickets:
// BILL_DATE_TIME (date + " " + time), BILL_TOTAL_MONEY, BILL_KICKBACK_PERCENT,
// BILL_KICKBACK_MONEY, BILL_TOTAL_REAL_MONEY, BILL_TOTAL_OWE_MONEY.
void AddTicketBillFields(TKVQuery& q);
// The ticket fields above plus the profits of a kept ticket: SELL_GAIN_MONEY = real −
// cost, RETURN_GAIN_MONEY = cost − real, BILL_GAIN_MONEY the ticket's own group.
void AddTicketProfits(TKVQuery& q);
// A line's fields from the group of its ticket (`tickets` is the list the lines follow):
// ENDPRODUCT_NUMBER, _PRICE, _MONEY, _KICKBACK_PERCENT, _KICKBACK_MONEY, _REAL_MONEY,
// _COST_PRICE.
void AddLineBillFields(TKVQuery& lines, TDataSet& tickets);
// The same over KV_SUM_POS_MASTER_TABLE (SELL_SUM_GAIN_MONEY, RETURN_SUM_GAIN_MONEY)
// or KV_SUM_POS_DETAIL_TABLE (SELL_GAIN_MONEY, RETURN_GAIN_MONEY), two decimals.
void AddSettlementProfits(TKVQuery& q, bool goodsRows);

// The columns of a kept-ticket list in their order, with labels and footers (the
// profit and BILL_ fields need AddTicketProfits).
std::vector<TFieldsData> KeptTicketFields();

// True for a return ticket row (SELL_TYPE "客户退货").
bool IsReturnTicket(TDataSet& ticket);

}  // namespace kv
