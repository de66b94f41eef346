#pragma once
// The department tree of both windows: root "G001" captioned with the store's name.

class QTreeWidgetItem;

namespace kv {

class TKVTreeView;

void PrepareDeptTree(TKVTreeView* tree);
// Reads the first level again with the root open and current.
QTreeWidgetItem* BuildDeptTree(TKVTreeView* tree);

}  // namespace kv
