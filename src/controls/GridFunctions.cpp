/*
 * Helpers that read a grid's footer or keep a window in front while a query opens.
 */
#include "controls/GridFunctions.h"

#include "controls/ComboItems.h"
#include "controls/KVNDBGridUnit.h"
#include "data/SqlFunctions.h"

#include <QAbstractItemModel>

namespace kv {

QString GridFooterValue(const TKVNDBGrid* grid, const QString& fieldName) {
    if (!grid || !grid->model() || grid->model()->columnCount() <= 1) return {};
    return grid->footerText(grid->columnOf(fieldName));
}

std::unique_ptr<TQuery> OpenSqlQueryFocus(const QString& database, const QString& sql, QWidget* window) {
    try {
        return OpenSqlQuery(database, sql);
    } catch (...) {
        ForceFocus(window);
        throw;
    }
}

}  // namespace kv
