#pragma once
// Grid columns shown in the order of the query's field descriptions (the labels' order),
// not in the order the statement returns them.

#include <vector>

namespace kv {

class TKVNDBGrid;
struct TFieldsData;

void ArrangeColumns(TKVNDBGrid* grid, const std::vector<TFieldsData>& fields);

}  // namespace kv
