#pragma once
// "会员资料显示窗口": one member card's particulars and totals, for reference.

#include "forms/KVAppPopShowFormUnit.h"

namespace kv {

class TSelectClientForm : public TKVAppPopShowForm {
    Q_OBJECT
public:
    explicit TSelectClientForm(const QString& cardId, QWidget* parent = nullptr);
};

}  // namespace kv
