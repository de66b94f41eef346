#pragma once
// What the sales screen calls of the front desk's devices and their settings. The
// ticket it passes is the saved one: the sale is written before anything is printed,
// and no device failure undoes or stops it (each failure is told once).

#include "pos/PosSettings.h"  // PosSettings, AppPosLetter, AppSellType, LoadPosSettings()
#include "pos/ReceiptTicket.h"    // ReceiptTicket, LoadReceiptTicket()

class QWidget;

// The sales screen's part, in order:
//   on show:        LoadPosSettings(); ShowOnCustomerDisplay("0");
//   totals changed: ShowOnCustomerDisplay(the "应付金额" box's text);
//   F8: OpenDrawer();
//   after a payment, once the ticket row and its tenders are saved:
//       with "自动开启钱箱", when cash was taken or given: OpenDrawer();
//       ReceiptTicket t = *LoadReceiptTicket(SELL_RECORD_ID, AppSellType);
//       t.MemberId = TicketMemberId;   // the member on the screen
//       PrintReceipt(t, true, tendered, change);   // credit: (t, false, paid part, credit)
//       ShowChangeOnCustomerDisplay(change);
//   reprint: t.Reprinted = now; PrintReceipt(t, ReceiptPaymentOf(t)...), audited.
//   F7: EditPosSettings(this), then LoadPosSettings();   Home: ShowRunningTotals(this).
// A template receipt ("普通打印机") uses the screen's buffers when it registers them as
// "SellPosForm.Query" and "SellPosForm.QyDetail" (printing/PrintTemplate.h), else the
// saved rows.

namespace kv {

// The receipt of the ticket: paid (tendered, change) after a payment, not paid (paid
// part, credit) after a credit sale. True when it went out.
bool PrintReceipt(const ReceiptTicket& ticket, bool paid, double amountA, double amountB);
// F8, and before the payment and credit dialogs with "自动开启钱箱".
bool OpenDrawer();
// The "应付金额" text on the customer display (an empty text shows 0.00).
bool ShowOnCustomerDisplay(const QString& amountText);
// "找零: " and the change on the customer display, after a payment.
bool ShowChangeOnCustomerDisplay(double change);
// F7: "系统设置窗口", modal. True when saved; PosSettings and AppSellType then hold
// the new values (the sales screen loads them again anyway).
bool EditPosSettings(QWidget* owner);
// Home: "商品销售金额统计数据显示窗口", modal.
void ShowRunningTotals(QWidget* owner);

}  // namespace kv
