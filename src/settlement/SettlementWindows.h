#pragma once
// The settlement folder's windows, made by the application's window catalogue.

#include <functional>

class QString;
class QWidget;

namespace kv {

class TKVBaseForm;

// salesScreenOpen: true while the sales screen is open in this program.
TKVBaseForm* NewSumPOSForm(QWidget* owner, std::function<bool()> salesScreenOpen);
TKVBaseForm* NewPOSQueryForm(QWidget* owner);
TKVBaseForm* NewSumPOSQueryForm(QWidget* owner);
TKVBaseForm* NewClientSellQueryForm(QWidget* owner);
TKVBaseForm* NewClientEndproductQueryForm(QWidget* owner);
TKVBaseForm* NewKVClientSellAnalyzeForm(QWidget* owner);
// Opened from the menu the finder runs at once; after SetBirthdayStartCondition (the
// main window's start-up reminder) the next one lists that condition instead.
TKVBaseForm* NewClientBirthdayQueryForm(QWidget* owner);
void SetBirthdayStartCondition(const QString& condition);

}  // namespace kv
