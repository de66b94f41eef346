#pragma once
// Member gifts without widgets: the gift record's query, and verification ("审核") and
// its undoing ("重置"), which change the member's points and received gifts together
// with the record's status.

#include "data/GoodsStock.h"
#include "data/KVQuery.h"

#include <QString>

namespace kv {

inline constexpr const char* kGiftNew = "未审核";
inline constexpr const char* kGiftVerified = "已审核";

// Field descriptions, checks (new number, known card with a question), audit values and
// numbering of a gift query over KV_CLIENT_GIFT_TABLE. Call StampGiftAudit before add
// and edit; `autoNumber` is the switch "礼品增送管理".
void DescribeGiftQuery(TKVQuery& gifts, bool autoNumber);
void StampGiftAudit(TKVQuery& gifts, bool autoNumber, const QString& memberId = {});
bool GiftAutoNumbered();

// The caption of the verification button for the current record: "重置" while it is
// "已审核", "审核" otherwise.
QString GiftButtonCaption(const TDataSet& gifts);

enum class GiftDirection { Verify, Undo };
// The member's totals for the current record in one direction; asks about an unknown card
// (No: false). Shows the error and gives false when the update fails. Run inside the
// caller's transaction.
bool UpdateMemberForGift(const TDataSet& gift, GiftDirection direction, const Rounding& money);

// The verification button: the member update and the status change in one transaction.
// True when the record changed.
bool ToggleGiftVerification(TKVQuery& gifts, const Rounding& money);

inline constexpr const char* kGiftFindHead = "SELECT * FROM KV_CLIENT_GIFT_TABLE WHERE ";
inline constexpr const char* kGiftAllRows = "SELECT * FROM KV_CLIENT_GIFT_TABLE ";
inline constexpr const char* kGiftFirstOrder = " ORDER BY GIFT_ORDER_ID";
QString GiftEmptyListSql();
// The pop-up's list: no rows, so only the gifts added in this visit show.
inline constexpr const char* kGiftVisitSql = "SELECT  *  FROM  KV_CLIENT_GIFT_TABLE WHERE GIFT_ORDER_ID = 'GAO000000'";
// The order tails of the sort choice, 1-based; empty for any other choice.
QString GiftOrderTail(int choice);

// The member display pop-up's statement.
QString MemberDisplaySql(const QString& cardId);

}  // namespace kv
