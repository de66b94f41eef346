#pragma once
// "商品订货建议": per provider, the goods below their lower limit or running out within
// the days typed at the top (Enter reads the list again with them); F5 makes the
// provider of the current line a draft stock-in document of all its lines; F11 prints
// the list.

#include "forms/KVAppUnit.h"
#include "purchasing/OrderSuggestLogic.h"

class QLabel;
class QTableWidget;

namespace kv {

class TKVEdit;
class TPrevForm;

class TOrderSuggestForm : public TKVAppForm {
    Q_OBJECT
public:
    explicit TOrderSuggestForm(QWidget* owner = nullptr);

    TKVEdit* EditDays;
    QLabel* LabelTotals;
    QTableWidget* Table;
    const QVector<OrderLine>& lines() const { return lines_; }
    QString lastDraft() const { return lastDraft_; }
    TPrevForm* lastPreview() const { return preview_; }

protected:
    void firstShow() override;
    void addClick() override;    // F5: a draft stock-in for the provider of the line
    void findClick() override;   // F10: the suggestion again
    void printClick() override;  // F11

private:
    void reload();
    QVector<OrderLine> lines_;
    QString lastDraft_;
    TPrevForm* preview_ = nullptr;
};

TKVBaseForm* NewOrderSuggestForm(QWidget* owner);

}  // namespace kv
