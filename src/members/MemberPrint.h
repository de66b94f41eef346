#pragma once
// The printed lists of the member windows: the report with its preview, page count and
// spreadsheet export.

class QWidget;

namespace kv {

class TDataSet;

// "会员卡资料报表" over the member window's rows.
void PrintMemberList(TDataSet& clients, QWidget* parent);
// "会员礼品赠送资料报表" over the gift window's rows.
void PrintGiftList(TDataSet& gifts, QWidget* parent);

}  // namespace kv
