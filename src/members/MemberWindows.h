#pragma once
// The member windows as the rest of the program reaches them: the main window's
// catalogue makes them through these factories, the till opens the pop-ups through
// the run functions. The logic the till needs without windows is in MemberLogic.h
// (PointsForAmount, LoadPointSettings, CleanCardNumber ...) and GiftLogic.h.

#include "data/GoodsStock.h"

#include <QString>

class QWidget;

namespace kv {

class TKVBaseForm;

TKVBaseForm* MakeClientForm(QWidget* owner);          // "ClientForm"
TKVBaseForm* MakeSetClientDataForm(QWidget* owner);   // "SetClientDataForm"
TKVBaseForm* MakeClientGiftForm(QWidget* owner);      // "ClientGiftForm"

// "会员生日提醒设置窗口", modal.
void RunSetClientForm(QWidget* parent);

// "会员资料显示窗口" for the card; an empty card number warns "必须输入会员卡号".
void ShowMemberCard(const QString& cardId, QWidget* parent);

// "礼品赠送窗口", the till's gift pop-up (Insert): the gifts of this visit, new ones for
// the ticket's member (empty when none), with the sales money decimals and rounding.
void RunClientGiftPopup(const QString& ticketMemberId, const Rounding& money, QWidget* parent);

}  // namespace kv
