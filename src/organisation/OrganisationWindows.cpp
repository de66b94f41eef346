/*
 * Creates the department and employee entry windows on an owner widget, for callers that know only
 * TKVBaseForm.
 */
#include "organisation/OrganisationWindows.h"

#include "organisation/DeptFormUnit.h"
#include "organisation/OperationManFormUnit.h"

namespace kv {

TKVBaseForm* NewDeptForm(QWidget* owner) { return new TDeptForm(owner); }
TKVBaseForm* NewOperationManForm(QWidget* owner) { return new TOperationManForm(owner); }

}  // namespace kv
