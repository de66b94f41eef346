#pragma once
// "商品销售金额统计数据显示窗口": the cashier's running totals since the last daily
// settlement, and their printout on the receipt printer.

#include "controls/KVDialog.h"
#include "pos/RunningTotals.h"

class QGridLayout;
class QLabel;
class QPushButton;

namespace kv {

class TShowMoneyForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TShowMoneyForm(QWidget* parent = nullptr);

    const RunningTotals& totals() const { return totals_; }
    // The value shown after a caption such as "现金合计:", or a tender's name and ":"
    // (what it took less what it paid back).
    QString shown(const QString& caption) const;
    QPushButton* printButton() const { return print_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void refresh();
    TotalsHeading heading() const;
    RunningTotals totals_;
    QList<QPair<QString, QLabel*>> values_;
    QGridLayout* tenderGrid_;
    QPushButton* print_;
    QPushButton* close_;
};

}  // namespace kv
