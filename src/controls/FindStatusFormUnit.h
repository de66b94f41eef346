#pragma once
// "库存状态选择窗口": goods below their lower stock limit or above their upper one.

#include "controls/KVDialog.h"
#include "controls/TreePickLogic.h"

class QPushButton;
class QRadioButton;

namespace kv {

class TFindStatusForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFindStatusForm(QWidget* parent = nullptr);
    StockLimit chosen() const;
    void setChosen(StockLimit limit);
    QRadioButton* belowMinimum() const { return below_; }
    QRadioButton* aboveMaximum() const { return above_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

private:
    void confirm();
    QRadioButton* below_;
    QRadioButton* above_;
    QPushButton* ok_;
    QPushButton* close_;
};

// On OK the chosen status as name and its ready-made condition, and 0; 1 when closed.
int PickStockLimitCondition(QString& name, QString& condition, QWidget* parent = nullptr);

}  // namespace kv
