#pragma once
// "打印F11" on a report or query with no rows says so instead of doing nothing.

namespace kv {

class TDataSet;

// True when the list has rows to print; otherwise the warning "没有数据，不能打印" and false.
bool HasRowsToPrint(const TDataSet& list);

}  // namespace kv
