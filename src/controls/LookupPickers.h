#pragma once
// The look-up pickers over the small tables. Each shows the rows whose name contains
// the search text; on OK the text becomes the chosen name and the marker is set
// ("G", the code or the name again, by picker) and the result is 0; when nothing was
// found (after the picker's own warning) or the window was closed the result is 1 and
// both stay as they were.

#include "controls/PickerLogic.h"

class QWidget;

namespace kv {

int PickFromTable(PickerKind kind, QString& text, QString& marker, QWidget* parent = nullptr);

int PickUserName(QString& text, QString& marker);
int PickGoodsByName(QString& name, QString& goodsId);
int PickProviderStatus(QString& text, QString& marker);
int PickEmployeePost(QString& text, QString& marker);
int PickCardType(QString& text, QString& marker);
int PickGiftName(QString& text, QString& marker);
int PickProviderKind(QString& text, QString& marker);
int PickProvider(QString& name, QString& providerId);
int PickMoneyName(QString& text, QString& marker);  // lists every row, whatever the text
// These three tell a pick only by the marker.
void PickInvoiceType(QString& text, QString& marker);
void PickPayMode(QString& text, QString& marker);
void PickBillType(QString& text, QString& marker);

}  // namespace kv
