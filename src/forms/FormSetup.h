#pragma once
// What every window of the framework does the same way, whether it is a business
// window or a pop-up: its component set up from the shared values, its queries given
// the working date and user, its data sources given the rights and colours.

#include "data/UserRights.h"

#include <QString>

class QWidget;

namespace kv {

class FormQueryHooks;
class TKVChild;
class TKVDataSource;
class TKVQuery;

// Database, language, colours and SQL type from the shared application values.
void SetupChild(TKVChild& child);

// Working month and day, user and date for audit columns and numbering; the window's
// grids and controls answer the query's questions through the hooks.
void PrepareFormQuery(TKVQuery& query, FormQueryHooks& hooks, QWidget* window);

// Add, edit and delete follow the add right, print and check their own; the shared
// colours; the buttons set for the data set's current state.
void PrepareFormDataSource(TKVDataSource& source, const TFormRights& rights, FormQueryHooks& hooks);

// The user's rights on the window's program. A window without names (a tool window
// opened from code) gets the add right only, as the master-data windows do.
TFormRights LoadWindowRights(const TKVChild& child, const QString& group, const QString& program);

}  // namespace kv
