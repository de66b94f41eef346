#pragma once
// The pop-ups of the payables: the payments against one payable or the receipts
// against one receivable, with the account's paid amount written back after each
// save and delete; the read-only display of one manual account; and the helpers
// that show where an account or a money row came from.

#include "forms/KVAppPopFormUnit.h"
#include "forms/KVAppPopShowFormUnit.h"
#include "purchasing/PayablesLogic.h"

class QLabel;

namespace kv {

class TKVDBEdit;

class TStockPlanMoneyEditForm : public TKVAppPopForm {
    Q_OBJECT
public:
    TStockPlanMoneyEditForm(AccountKind kind, const QString& accountKey, const QString& providerId,
                            const QString& providerName, const QString& regionId, QWidget* parent);

    QLabel* LabelProviderId;
    QLabel* LabelProviderName;
    QLabel* LabelShould;
    QLabel* LabelPaid;
    QLabel* LabelOwe;
    TKVDBEdit* EditAmount;
    QPushButton* button_verify;  // "审核[F3]" / "重置[F3]"
    // Whether the account's paid amount was written during the window's life.
    bool paidChanged() const { return paidChanged_; }

protected:
    void saveClick() override;
    void deleteClick() override;

private:
    void writeBack();
    void showAmounts();
    void toggleVerified();
    void followRow();
    AccountKind kind_;
    QString key_, providerId_, providerName_, regionId_, billType_;
    Rounding rounding_;
    bool paidChanged_ = false;
};

// "商品采购应付帐款的付款记录录入编辑窗口"
class TSelectStockPlanPayMneyEditForm : public TStockPlanMoneyEditForm {
    Q_OBJECT
public:
    TSelectStockPlanPayMneyEditForm(const QString& key, const QString& providerId, const QString& providerName,
                                    const QString& regionId, QWidget* parent = nullptr)
        : TStockPlanMoneyEditForm(AccountKind::Payable, key, providerId, providerName, regionId, parent) {}
};

// "商品采购应收帐款的收款记录录入编辑窗口"
class TSelectStockPlanReturnMneyEditForm : public TStockPlanMoneyEditForm {
    Q_OBJECT
public:
    TSelectStockPlanReturnMneyEditForm(const QString& key, const QString& providerId, const QString& providerName,
                                       const QString& regionId, QWidget* parent = nullptr)
        : TStockPlanMoneyEditForm(AccountKind::Receivable, key, providerId, providerName, regionId, parent) {}
};

// One account's fields, read-only.
class TStockPlanShowForm : public TKVAppPopShowForm {
    Q_OBJECT
public:
    TStockPlanShowForm(AccountKind kind, const QString& accountKey, QWidget* parent);
};
class TSelectStockPlanPayShowForm : public TStockPlanShowForm {
    Q_OBJECT
public:
    explicit TSelectStockPlanPayShowForm(const QString& key, QWidget* parent = nullptr)
        : TStockPlanShowForm(AccountKind::Payable, key, parent) {}
};
class TSelectStockPlanReturnShowForm : public TStockPlanShowForm {
    Q_OBJECT
public:
    explicit TSelectStockPlanReturnShowForm(const QString& key, QWidget* parent = nullptr)
        : TStockPlanShowForm(AccountKind::Receivable, key, parent) {}
};

// Opens the payment (receipt) pop-up for an account; true when its paid amount changed.
bool EditAccountMoney(AccountKind kind, const QString& accountKey, const QString& providerId, const QString& providerName,
                      const QString& regionId, QWidget* parent);
// The account-name button of a money row outside editing: the direct row's text, the
// stock document's display or the manual account's display.
void ShowMoneyRowOrigin(const QString& moneyRecordId, const QString& accountKey, const QString& moneyType, QWidget* parent);
// The document behind an account: the stock-in display for a payable, the
// stock-return display for a receivable; a manual account is said to be neither.
void ShowAccountDocument(const QString& accountKey, const QString& planType, QWidget* parent);

}  // namespace kv
