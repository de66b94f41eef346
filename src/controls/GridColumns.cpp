/*
 * Reorders a grid's header sections to follow the field descriptions' order, each matched column
 * taking the next visual place.
 */
#include "controls/GridColumns.h"

#include "controls/KVNDBGridUnit.h"
#include "data/KVQuery.h"

#include <QHeaderView>

namespace kv {

void ArrangeColumns(TKVNDBGrid* grid, const std::vector<TFieldsData>& fields) {
    QHeaderView* header = grid->horizontalHeader();
    int place = 0;
    for (const TFieldsData& d : fields) {
        const int c = grid->columnOf(d.FieldName);
        // A field with no column takes no place, so the columns after it close up.
        if (c >= 0) header->moveSection(header->visualIndex(c), place++);
    }
}

}  // namespace kv
