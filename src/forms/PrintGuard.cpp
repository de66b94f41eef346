/*
 * A list counts as printable only when it is open and has a row; otherwise the no-data warning is
 * shown.
 */
#include "forms/PrintGuard.h"

#include "data/DataSet.h"
#include "data/MessageService.h"

namespace kv {

bool HasRowsToPrint(const TDataSet& list) {
    if (list.active() && !list.isEmpty()) return true;
    ShowWarning(QStringLiteral("没有数据，不能打印"));
    return false;
}

}  // namespace kv
