#pragma once
// "礼品赠送窗口": the till's gift pop-up. It lists only the gifts added in this visit;
// its OK button verifies ("审核[F3]") or resets ("重置[F3]") the current one.

#include "data/GoodsStock.h"
#include "forms/KVAppPopFormUnit.h"

#include <memory>

namespace kv {

class GiftFields;

class TSelectClientGiftForm : public TKVAppPopForm {
    Q_OBJECT
public:
    TSelectClientGiftForm(const QString& ticketMemberId, const Rounding& money, QWidget* parent = nullptr);
    ~TSelectClientGiftForm() override;

    QString TicketMemberId;
    Rounding money;
    GiftFields* fields;

protected:
    void addClick() override;
    void editClick() override;

private:
    class Watch;
    void verify();
    void showCaption();
    bool autoNumber_;
    std::unique_ptr<Watch> watch_;
};

}  // namespace kv
