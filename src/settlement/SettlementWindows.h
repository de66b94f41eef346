#pragma once
// The settlement folder's windows, made by the application's window catalogue.

#include <functional>

class QWidget;

namespace kv {

class TKVBaseForm;

// salesScreenOpen: true while the sales screen is open in this program.
TKVBaseForm* NewSumPOSForm(QWidget* owner, std::function<bool()> salesScreenOpen);
TKVBaseForm* NewPOSQueryForm(QWidget* owner);
TKVBaseForm* NewSumPOSQueryForm(QWidget* owner);

}  // namespace kv
