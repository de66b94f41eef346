#pragma once
// What the tree pickers and the stock status window need without a window: the
// level statements of each tree, the employee list of a department, and the
// stock-limit conditions.

#include "data/SubtreeCondition.h"

#include <QString>

namespace kv {

inline constexpr const char* kTreeRootId = "G001";

struct TreePickInfo {
    TreeTable table;
    QString tableName;
    QString idColumn;
    QString nameColumn;
    // Nodes at this level and deeper are not asked for children (0: no limit).
    int leafLevel = 0;
};

TreePickInfo GoodsTypeTree();       // four levels of categories below the root
TreePickInfo ProviderRegionTree();  // four levels of regions below the root
TreePickInfo DepartmentTree();      // departments below the store, any depth

// The statements a node of the given level reads when it is opened:
// the children of the root are asked for by the root's own id written in the head.
struct TreeLevel {
    QString childHead;
    QString childKeyKind;  // "" for the root's complete head, "C" for a quoted id
    QString childTail;
    QString countHead;     // empty: the children are leaves
};
TreeLevel TreeLevelFor(const TreePickInfo& info, int level);

// The employees listed for a department node: with onlyThisDepartment the node's own
// employees, otherwise the node's and those of every department below it; at the root
// without the box every employee.
QString EmployeeListSql(const QString& departmentId, bool isRoot, bool onlyThisDepartment);

enum class StockLimit { None, BelowMinimum, AboveMaximum };
QString StockLimitName(StockLimit limit);       // "库存下限" / "库存上限"
QString StockLimitCondition(StockLimit limit);  // the ready-made find condition, ending in "@"

}  // namespace kv
