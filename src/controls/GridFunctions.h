#pragma once
// Common functions that need a grid or a window.

#include "data/Query.h"

#include <QString>
#include <memory>

class QWidget;

namespace kv {

class TKVNDBGrid;

// The footer text of the first column showing the field; empty when the grid has at
// most one column or no such column.
QString GridFooterValue(const TKVNDBGrid* grid, const QString& fieldName);

// OpenSqlQuery; when it fails the window is brought forward before the error goes on
// to the caller, so the message that follows stands over it.
std::unique_ptr<TQuery> OpenSqlQueryFocus(const QString& database, const QString& sql, QWidget* window);

}  // namespace kv
