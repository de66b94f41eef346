#pragma once
// The sales screen's small line dialogs: the quantity or price change, the single-line
// discount and the customer name of a credit sale. Keys: Enter or F3 confirm, F12 closes.

#include "controls/KVDialog.h"
#include "data/GoodsStock.h"

class QLabel;
class QPushButton;

namespace kv {

class TKVEdit;

// "商品数量修改窗口" / "商品价格修改窗口": the value before and the new value.
class TPosChangeForm : public TKVDialog {
    Q_OBJECT
public:
    TPosChangeForm(const QString& caption, const QString& beforeLabel, const QString& afterLabel, const QString& value,
                   QWidget* parent = nullptr);
    QString value() const;
    TKVEdit* edit() const { return edit_; }

protected:
    bool enterPressed(QWidget* field) override;
    void showEvent(QShowEvent* e) override;

private:
    TKVEdit* edit_;
};

// "商品优惠金额输入窗口": percent and real money, each computing the other.
class TPosDiscountForm : public TKVDialog {
    Q_OBJECT
public:
    TPosDiscountForm(double money, const QString& percent, const QString& realMoney, const Rounding& r,
                     QWidget* parent = nullptr);
    QString percent() const;
    QString kickback() const;
    QString realMoney() const;
    TKVEdit* percentEdit() const { return percent_; }
    TKVEdit* realEdit() const { return real_; }

protected:
    bool enterPressed(QWidget* field) override;
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    double money_;
    Rounding rounding_;
    TKVEdit* percent_;
    TKVEdit* real_;
    QLabel* kickback_;
};

// "客户名称输入窗口": a name that may not be blank.
class TPosCustomerForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPosCustomerForm(QWidget* parent = nullptr);
    QString name() const;
    TKVEdit* edit() const { return edit_; }

protected:
    bool enterPressed(QWidget* field) override;

private:
    void confirm();
    TKVEdit* edit_;
};

// "会员卡号或名称输入窗口": a card number (as a card reader types it) or a member's name;
// confirms only a known member whose card is not void, with the birthday reminder.
class TPosMemberCardForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TPosMemberCardForm(QWidget* parent = nullptr);
    QString clientId() const { return clientId_; }
    TKVEdit* edit() const { return edit_; }

protected:
    bool enterPressed(QWidget* field) override;

private:
    void confirm();
    TKVEdit* edit_;
    QString clientId_;
};

}  // namespace kv
