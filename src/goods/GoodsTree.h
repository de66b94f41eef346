#pragma once
// What the goods windows share: the lazily read category tree below "商品类别" and
// the unit list picker.

#include "controls/GridColumns.h"

#include <QString>
#include <vector>

class QTreeWidgetItem;
class QWidget;

namespace kv {

class TKVNDBGrid;
class TKVTreeView;
struct TFieldsData;

// Sets the tree's database, root and level statements (four levels of categories).
void PrepareGoodsTypeTree(TKVTreeView* tree);
// Reads the first level again with the root open and current.
QTreeWidgetItem* BuildGoodsTypeTree(TKVTreeView* tree);
bool IsGoodsRoot(const QTreeWidgetItem* node);

// The unit list ("单位", "单位小数位数"): with onlyOneSilently a single unit is taken
// without showing the list. False when the list is empty (warned) or closed.
bool PickUnit(QString& unit, bool onlyOneSilently, QWidget* parent = nullptr);

}  // namespace kv
