#pragma once
// The sales document queries without widgets: profits computed when a row is shown
// (never stored) for kept tickets, settlements and settlement goods rows.

#include "data/KVQuery.h"

namespace kv {

// Adds the profit fields and their computation to a query over KV_POS_MASTER_TABLE:
// SELL_GAIN_MONEY = real − cost, RETURN_GAIN_MONEY = cost − real, BILL_GAIN_MONEY the
// ticket's own group (the return one when SELL_TYPE is not "商品销售").
void AddTicketProfits(TKVQuery& q);
// The same over KV_SUM_POS_MASTER_TABLE (SELL_SUM_GAIN_MONEY, RETURN_SUM_GAIN_MONEY)
// or KV_SUM_POS_DETAIL_TABLE (SELL_GAIN_MONEY, RETURN_GAIN_MONEY), two decimals.
void AddSettlementProfits(TKVQuery& q, bool goodsRows);

}  // namespace kv
