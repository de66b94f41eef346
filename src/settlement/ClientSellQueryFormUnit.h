#pragma once
// Two member query windows over the settled tickets: one member's tickets and totals
// in a period, and the goods one member bought (or the members who bought one goods).

#include "forms/KVAnalyzeFormUnit.h"
#include "settlement/MemberQueryLogic.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace kv {

class TKVComboEdit;
class TKVEdit;

// What both windows show above their list: the period, the key field, the kind of
// tickets and the three totals of a member.
class MemberQueryPanel : public QWidget {
    Q_OBJECT
public:
    explicit MemberQueryPanel(const QString& keyCaption, const QStringList& kindCaptions, QWidget* parent);
    TKVComboEdit* EditFromDate;
    TKVComboEdit* EditToDate;
    QLabel* KeyLabel;
    TKVEdit* EditKey;  // Enter here runs the query
    QButtonGroup* Kinds;
    QLineEdit* EditSales;    // "合计消费"
    QLineEdit* EditReturns;  // "合计退货"
    QLineEdit* EditPoints;   // "合计积分"
    TicketKinds kinds() const;
    // The period checks, then the key; a refusal is shown and the focus put on its field.
    std::optional<PeriodCheck> checked(const QString& emptyKeyMessage);
    void clearTotals();
    // The totals of the member, or the message of no tickets (false).
    bool showTotals(const QString& card, const PeriodCheck& period, TicketKinds kinds);
};

class TClientSellQueryForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    explicit TClientSellQueryForm(QWidget* owner = nullptr);
    MemberQueryPanel* Panel;
    void statistic() override;

protected:
    void firstShow() override;
    void analyzeClick() override { statistic(); }
    void printClick() override;
};

class TClientEndproductQueryForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    explicit TClientEndproductQueryForm(QWidget* owner = nullptr);
    MemberQueryPanel* Panel;
    QRadioButton* ByCard;   // "按会员卡号查询"
    QRadioButton* ByGoods;  // "按商品编码查询"
    QButtonGroup* Orders;   // by quantity, by amount, by goods code
    void statistic() override;

protected:
    void firstShow() override;
    void analyzeClick() override { statistic(); }
    void printClick() override;

private:
    void modeChanged();
    bool listedByCard_ = true;
};

}  // namespace kv
