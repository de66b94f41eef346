#pragma once
// "商品入出库明细显示窗口": every verified purchase and return and every settled or
// credit sale and customer return of one goods item, with the net quantity. A pop-up
// list with find, print (templates and the spreadsheet export) and close.

#include "forms/KVAppPopFormUnit.h"

#include <optional>

class QLabel;

namespace kv {

class TFindFormDialog;
class TSelectPrintTableForm;

class TShowIntoOutEndproductFindForm : public TKVAppPopForm {
    Q_OBJECT
public:
    TShowIntoOutEndproductFindForm(const QString& goodsId, const QString& goodsName, QWidget* parent = nullptr);
    QLabel* LabelHead;
    QLabel* LabelNet;  // "入出库数量合计: " and the net quantity
    TFindFormDialog* FindDialog;
    // The rows live in the query's cache only. Empty extra: every row.
    void fill(const QString& extraCondition = {});
    // The template window is shown through this (a test may look at it instead).
    std::function<void(TSelectPrintTableForm&)> PrintWindow;

protected:
    void showEvent(QShowEvent* e) override;
    void findClick() override;
    void printClick() override;

private:
    // The dialog's condition ("" for all rows); nothing when it was closed.
    std::optional<QString> askCondition();
    QString goodsId_, goodsName_;
    bool opened_ = false;
};

}  // namespace kv
