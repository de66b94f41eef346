#pragma once
// "商品入出库明细显示窗口": every verified purchase and return and every settled or
// credit sale and customer return of one goods item, with the net quantity.

#include "controls/KVDialog.h"
#include "data/KVQuery.h"

class QLabel;

namespace kv {

class TKVNDBGrid;

class TShowIntoOutEndproductFindForm : public TKVDialog {
    Q_OBJECT
public:
    TShowIntoOutEndproductFindForm(const QString& goodsId, const QString& goodsName, QWidget* parent = nullptr);
    QLabel* LabelHead;
    QLabel* LabelNet;  // "入出库数量合计: " and the net quantity
    TKVQuery Query;    // the rows live in its cache only
    TKVNDBGrid* DBGrid1;
    void fill(const QString& extraCondition = {});

private:
    QString goodsId_, goodsName_;
};

}  // namespace kv
