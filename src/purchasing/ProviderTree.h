#pragma once
// The provider-region tree, read a level at a time below its root "G001".

#include <QString>

class QTreeWidgetItem;

namespace kv {

class TKVTreeView;

// Sets the tree's database, root (with the caption given) and level statements.
void PrepareProviderRegionTree(TKVTreeView* tree, const QString& rootText);
// Reads the first level again with the root open and current.
QTreeWidgetItem* BuildProviderRegionTree(TKVTreeView* tree);

}  // namespace kv
