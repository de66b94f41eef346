/*
 * Describes the gift query and carries out verification and its reversal. ToggleGiftVerification
 * takes the direction from the button caption, locks the gift row and compares the stored status
 * with the one shown. It then lets UpdateMemberForGift move the member's received-gift total and
 * points before the new status is written. A failing step returns false without committing.
 * StampGiftAudit rebuilds the insert and edit values from the current user and date, so it must
 * run again before every add or edit.
 */
#include "members/GiftLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/MessageService.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/Switches.h"
#include "members/MemberLogic.h"

namespace kv {

namespace {
// Name of the database that every statement here runs against.
const QString kDb = QString::fromUtf8(kDatabaseName);
}

bool GiftAutoNumbered() { return IsAutoNumbered(QStringLiteral("礼品增送管理")); }

void DescribeGiftQuery(TKVQuery& q, bool autoNumber) {
    q.setTableName(QStringLiteral("KV_CLIENT_GIFT_TABLE"));
    q.useTableStatements();
    q.ActiveStatus = true;
    q.addStatusEditValue(QString::fromUtf8(kGiftNew));
    q.FieldsData = {
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 8, .Footer = "合计:", .Extra = "已审核;未审核",
         .FindKind = "B"},
        {.FieldName = "GIFT_ORDER_ID", .DisplayLabel = "赠送编号", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "GIFT_DATE", .DisplayLabel = "赠送日期", .DisplayWidth = 11, .Footer = "@Count", .Kind = "D",
         .FindKind = "D"},
        {.FieldName = "CLIENT_ID", .DisplayLabel = "会员卡号", .DisplayWidth = 14, .FindKind = "T"},
        {.FieldName = "GIFT_NAME", .DisplayLabel = "礼品名称", .DisplayWidth = 16, .FindKind = "DT"},
        {.FieldName = "GIFT_NUMBER", .DisplayLabel = "赠送数量", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N",
         .FindKind = "N"},
        {.FieldName = "GIFT_MONEY", .DisplayLabel = "礼品价值", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N",
         .FindKind = "N"},
        {.FieldName = "DEC_INTEGRAL", .DisplayLabel = "减去积分", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N",
         .FindKind = "N"},
        {.FieldName = "EMPLOYEE_NAME", .DisplayLabel = "经办人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24, .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "VERIFY_NAME", .DisplayLabel = "审核人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "VERIFY_DATE", .DisplayLabel = "审核日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
    };
    // The first check refuses a duplicate order number; the second only asks before saving a card
    // that the member table does not have.
    q.CheckData = {
        {.Fields = {{.FieldName = "GIFT_ORDER_ID", .ColumnName = "GIFT_ORDER_ID"}},
         .Message = "已有此编号的记录,赠送编号重复",
         .KeyField = "GIFT_ORDER_ID",
         .SqlHead = "SELECT GIFT_ORDER_ID FROM KV_CLIENT_GIFT_TABLE WHERE ",
         .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "CLIENT_ID", .ColumnName = "CLIENT_ID"}},
         .Message = "会员数据库中无此会员卡号的会员资料,是否保存",
         .KeyField = "CLIENT_ID",
         .SqlHead = "SELECT CLIENT_ID FROM KV_CLIENT_TABLE WHERE ",
         .AskInstead = true},
    };
    StampGiftAudit(q, autoNumber);
}

void StampGiftAudit(TKVQuery& q, bool autoNumber, const QString& memberId) {
    // Rebuilt whole on each call, so no value from an earlier stamp or member lingers.
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "GIFT_DATE", .Label = "赠送日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "STATUS", .Label = "状态", .Value = QString::fromUtf8(kGiftNew), .Kind = "A"},
    };
    // The pop-up fills in the ticket's member ("A" refuses an empty value: none then).
    if (!memberId.isEmpty())
        q.InsertData.push_back({.FieldName = "CLIENT_ID", .Label = "会员卡号", .Value = memberId, .Kind = "A"});
    // Only generated numbers get this entry; otherwise the user types the number.
    if (autoNumber) q.InsertData.push_back({.FieldName = "GIFT_ORDER_ID", .Label = "赠送编号", .Width = 12, .Kind = "Y"});
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

QString GiftButtonCaption(const TDataSet& gifts) {
    const TField* status = gifts.findField(QStringLiteral("STATUS"));
    // Every case but an open, non-empty set on a "已审核" record gives "审核", including a missing
    // STATUS field.
    const bool verified = gifts.active() && !gifts.isEmpty() && status && status->asString() == QString::fromUtf8(kGiftVerified);
    return verified ? QStringLiteral("重置") : QStringLiteral("审核");
}

bool UpdateMemberForGift(const TDataSet& gift, GiftDirection direction, const Rounding& money) {
    // The card comes from the record as shown; it is not read again.
    const QString card = gift.fieldByName(QStringLiteral("CLIENT_ID")).asString();
    // The totals are read, moved and written back: the member's row stays ours meanwhile.
    Transaction tx(kDb);
    LockRows(Database::main(), QStringLiteral("KV_CLIENT_TABLE"), QStringLiteral("CLIENT_ID = :C"), {{QStringLiteral("C"), card}});
    auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT SUM_INTEGRAL,SUM_GUERDON_MONEY FROM KV_CLIENT_TABLE WHERE CLIENT_ID = ") +
                                   Quoted(card));
    double integral = 0, guerdon = 0;
    // Once the user agrees, a card missing from the member table counts as having totals of zero.
    if (!q || q->isEmpty()) {
        const QString act = direction == GiftDirection::Verify ? QStringLiteral("审核") : QStringLiteral("重置");
        if (!AskYesNo(QStringLiteral("会员卡号：") + card + QLatin1Char('\n') +
                      QStringLiteral("会员卡资料数据库中没有该卡号的会员卡记录,是否") + act))
            return false;
    } else {
        q->first();
        integral = ParseMoney(q->fieldByName(QStringLiteral("SUM_INTEGRAL")).asString());
        guerdon = ParseMoney(q->fieldByName(QStringLiteral("SUM_GUERDON_MONEY")).asString());
    }
    // Releases the read query before the update runs.
    q.reset();
    const double value = ParseMoney(gift.fieldByName(QStringLiteral("GIFT_MONEY")).asString());
    const double points = ParseMoney(gift.fieldByName(QStringLiteral("DEC_INTEGRAL")).asString());
    // Worked example: verifying a gift worth 30 that takes 200 points, from a member at 100
    // received and 500 points, gives 130 and 300. Resetting the same gift from 130 and 300 gives
    // back 100 and 500.
    const int sign = direction == GiftDirection::Verify ? 1 : -1;
    const QString newGuerdon = RoundText(money.decimals, money.mode, guerdon + sign * value);
    // Points round to PointDecimals (0 or 2 places) with "四舍五入"; money uses the sales rounding
    // passed in.
    const QString newIntegral = RoundText(PointDecimals(), QStringLiteral("四舍五入"), integral - sign * points);
    if (!ExecSql(kDb, QStringLiteral("UPDATE KV_CLIENT_TABLE SET SUM_GUERDON_MONEY = ") + newGuerdon +
                          QStringLiteral(",SUM_INTEGRAL =") + newIntegral + QStringLiteral(" WHERE CLIENT_ID = ") +
                          Quoted(card))) {
        ShowError(QStringLiteral("会员卡号：") + card + QLatin1Char('\n') +
                  QStringLiteral("该会员积分累计和赠送累计数据修改过程发生错误"));
        return false;
    }
    tx.commit();
    return true;
}

bool ToggleGiftVerification(TKVQuery& gifts, const Rounding& money) {
    if (!gifts.active() || gifts.isEmpty()) return false;
    const QString status = gifts.fieldByName(QStringLiteral("STATUS")).asString();
    // The direction follows the caption: "审核" verifies and "重置" resets.
    const bool verify = GiftButtonCaption(gifts) == QStringLiteral("审核");
    // A record already in the target status is left alone, so a repeated press never moves the
    // totals twice.
    if (verify && status == QString::fromUtf8(kGiftVerified)) return false;
    if (!verify && status == QString::fromUtf8(kGiftNew)) return false;
    // The member's totals and the record's status change together or not at all.
    Transaction tx(gifts.databaseName);
    // Another user may have verified or reset the gift since it was shown: only what is
    // stored now counts, or both would move the member's totals.
    const QString order = gifts.fieldByName(QStringLiteral("GIFT_ORDER_ID")).asString();
    LockRows(Database::main(), QStringLiteral("KV_CLIENT_GIFT_TABLE"), QStringLiteral("GIFT_ORDER_ID = :O"),
             {{QStringLiteral("O"), order}});
    // (A gift gone meanwhile is told when its status is saved.)
    const QVariant stored = QueryValue(kDb, QStringLiteral("SELECT STATUS FROM KV_CLIENT_GIFT_TABLE WHERE GIFT_ORDER_ID = ") + Quoted(order));
    // An invalid result, such as no stored row, lets the toggle go on; only a differing stored
    // status stops it.
    if (stored.isValid() && stored.toString() != status) return false;
    if (!UpdateMemberForGift(gifts, verify ? GiftDirection::Verify : GiftDirection::Undo, money)) return false;
    // Written after the totals, so a failed member update leaves the status as it was.
    gifts.SetStatus(QString::fromUtf8(verify ? kGiftVerified : kGiftNew));
    tx.commit();
    return true;
}

// Opened by the gift window's first show when the search dialog is closed.
QString GiftEmptyListSql() { return QString::fromLatin1(kGiftFindHead) + QStringLiteral(" GIFT_ORDER_ID ='0'"); }

// Choices 1 to 4 match the four buttons of the sort window in order.
QString GiftOrderTail(int choice) {
    switch (choice) {
    case 1: return QStringLiteral(" ORDER BY GIFT_ORDER_ID,GIFT_DATE");
    case 2: return QStringLiteral(" ORDER BY GIFT_DATE,GIFT_ORDER_ID");
    case 3: return QStringLiteral(" ORDER BY CLIENT_ID,GIFT_DATE,GIFT_ORDER_ID");
    case 4: return QStringLiteral(" ORDER BY GIFT_NAME,GIFT_DATE,GIFT_ORDER_ID");
    default: return {};
    }
}

QString MemberDisplaySql(const QString& cardId) {
    return QStringLiteral("SELECT * FROM KV_CLIENT_TABLE WHERE CLIENT_ID  = ") + Quoted(cardId);
}

}  // namespace kv
