#pragma once
// "挂单的客户消费单据选择窗口": the tickets on hold, and below them the lines of the one
// selected, so the cashier tells two baskets apart before recalling one.

#include "controls/GridViewHooks.h"
#include "controls/KVDialog.h"
#include "data/GoodsStock.h"
#include "data/KVQuery.h"

class QPushButton;

namespace kv {

class TKVNDBGrid;

class TSelectStopSellEndproductForm : public TKVDialog {
    Q_OBJECT
public:
    // Money columns are shown with the decimals of the sales document.
    explicit TSelectStopSellEndproductForm(const Rounding& money, QWidget* parent = nullptr);
    ~TSelectStopSellEndproductForm() override;

    TKVQuery Query;     // the held tickets
    TKVQuery QyDetail;  // the lines of the current one
    TKVNDBGrid* tickets() const { return tickets_; }
    TKVNDBGrid* lines() const { return lines_; }
    // The current ticket's SELL_RECORD_ID; empty when none is held.
    QString currentRecordId() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openLines();
    void choose();
    GridViewHooks hooks_;
    TKVNDBGrid* tickets_;
    TKVNDBGrid* lines_;
    QString linesOf_;
};

// Shows the held tickets; the chosen ticket's SELL_RECORD_ID, empty when closed.
QString PickHeldTicket(const Rounding& money, QWidget* parent);

}  // namespace kv
