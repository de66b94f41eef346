#pragma once
// "挂单的客户消费单据选择窗口": the tickets on hold, and below them the lines of the one
// selected, so the cashier tells two baskets apart before recalling one.

#include "controls/GridViewHooks.h"
#include "controls/KVDialog.h"
#include "data/GoodsStock.h"
#include "data/KVQuery.h"

class QCheckBox;
class QPushButton;

namespace kv {

class TKVNDBGrid;

class TSelectStopSellEndproductForm : public TKVDialog {
    Q_OBJECT
public:
    // Money columns are shown with the decimals of the sales document.
    // except: the ticket on the till's screen, which is not on hold.
    explicit TSelectStopSellEndproductForm(const Rounding& money, QWidget* parent = nullptr, const QString& except = {});
    ~TSelectStopSellEndproductForm() override;

    TKVQuery Query;     // the held tickets
    TKVQuery QyDetail;  // the lines of the current one
    TKVNDBGrid* tickets() const { return tickets_; }
    TKVNDBGrid* lines() const { return lines_; }
    QCheckBox* allTillsBox() const { return allTills_; }
    // The current ticket's SELL_RECORD_ID; empty when none is held.
    QString currentRecordId() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void openLines();
    void openTickets();
    void choose();
    GridViewHooks hooks_;
    TKVNDBGrid* tickets_;
    TKVNDBGrid* lines_;
    QString linesOf_;
    QString except_;
    QHash<QString, double> due_;  // by SELL_RECORD_ID
    QCheckBox* allTills_;
};

// Shows the held tickets of this till (of all tills on request); the chosen ticket's
// SELL_RECORD_ID, empty when closed.
QString PickHeldTicket(const Rounding& money, QWidget* parent, const QString& except = {});

}  // namespace kv
