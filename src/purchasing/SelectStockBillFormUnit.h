#pragma once
// The read-only display of one stock document and its lines, opened by other
// windows from a record id: TSelectStockIntoForm ("商品采购入库单据显示窗口"),
// TSelectStockReturnForm ("商品采购退货单据显示窗口") and TSelectStockOutForm
// ("商品采购出货单据显示窗口", a stock-in without the goods code column).

#include "controls/KVDialog.h"
#include "data/KVQuery.h"
#include "purchasing/StockBillLogic.h"

class QLabel;

namespace kv {

class TKVNDBGrid;

class TSelectStockBillForm : public TKVDialog {
    Q_OBJECT
public:
    TSelectStockBillForm(StockBillKind kind, bool withCode, const QString& billRecordId, QWidget* parent);
    QLabel* LabelHead;
    TKVQuery QyDetail;
    TKVNDBGrid* DBGrid1;
};

class TSelectStockIntoForm : public TSelectStockBillForm {
    Q_OBJECT
public:
    TSelectStockIntoForm(const QString& id, QWidget* parent = nullptr)
        : TSelectStockBillForm(StockBillKind::Into, true, id, parent) {}
};
class TSelectStockReturnForm : public TSelectStockBillForm {
    Q_OBJECT
public:
    TSelectStockReturnForm(const QString& id, QWidget* parent = nullptr)
        : TSelectStockBillForm(StockBillKind::Return, true, id, parent) {}
};
class TSelectStockOutForm : public TSelectStockBillForm {
    Q_OBJECT
public:
    TSelectStockOutForm(const QString& id, QWidget* parent = nullptr)
        : TSelectStockBillForm(StockBillKind::Into, false, id, parent) {}
};

}  // namespace kv
