#pragma once
// The navigation of the read-only lists (analysis windows and pop-ups): nothing on an
// empty list, first and last without a word, prior and next with a message at the ends.

namespace kv {

class TDataSet;

enum class ListMove { First, Prior, Next, Last };

void MoveInList(TDataSet& ds, ListMove move);

}  // namespace kv
