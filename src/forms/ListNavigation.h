#pragma once
// The navigation buttons of every list: first and last without a word, prior and next
// with a message at the ends. An empty list says "没有数据记录" in the editing windows
// and nothing in the read-only ones (analysis windows and pop-ups).

namespace kv {

class TDataSet;

enum class ListMove { First, Prior, Next, Last };
enum class EmptyList { Quiet, Warn };

void MoveInList(TDataSet& ds, ListMove move, EmptyList empty = EmptyList::Quiet);

}  // namespace kv
