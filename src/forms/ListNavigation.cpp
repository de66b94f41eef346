/*
 * Moves a data set's cursor for one navigation button. An inactive or empty set changes nothing
 * and warns only when Warn is passed; prior and next step first, then warn if the step reached the
 * beginning or end.
 */
#include "forms/ListNavigation.h"

#include "data/DataSet.h"
#include "data/MessageService.h"

namespace kv {

void MoveInList(TDataSet& ds, ListMove move, EmptyList empty) {
    if (!ds.active() || ds.isEmpty()) {
        if (empty == EmptyList::Warn) ShowWarning(QStringLiteral("没有数据记录"));
        return;
    }
    switch (move) {
    case ListMove::First: ds.first(); break;
    case ListMove::Last: ds.last(); break;
    case ListMove::Prior:
        ds.prior();
        if (ds.bof()) ShowWarning(QStringLiteral("已到第一个纪录"));
        break;
    case ListMove::Next:
        ds.next();
        if (ds.eof()) ShowWarning(QStringLiteral("已到最后一个纪录"));
        break;
    }
}

}  // namespace kv
