#pragma once
// The two read-mostly windows over what settlements kept: the settled tickets (with the
// later credit change) and the settlements with their goods rows.

#include "forms/KVBillFormUnit.h"

namespace kv {

class TPOSQueryForm : public TKVBillForm {
    Q_OBJECT
public:
    explicit TPOSQueryForm(QWidget* owner = nullptr);
    void changeCredit();

protected:
    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;
    void printClick() override;
};

class TSumPOSQueryForm : public TKVBillForm {
    Q_OBJECT
public:
    explicit TSumPOSQueryForm(QWidget* owner = nullptr);

protected:
    void firstShow() override;
    bool formKeyDown(QKeyEvent* key) override;
    void printClick() override;
};

}  // namespace kv
