/*
 * Shows one card's particulars in a modal pop-up. The constructor takes the member window's query
 * description, swaps in the display statement for the card, hides the inherited grid for a
 * two-column field panel and opens the query last. ShowMemberCard refuses a blank number before
 * any window is built.
 */
#include "members/SelectClientFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "controls/Tag.h"
#include "data/MessageService.h"
#include "forms/FieldPanel.h"
#include "members/GiftLogic.h"
#include "members/MemberLogic.h"
#include "members/MemberWindows.h"

#include <QVBoxLayout>

namespace kv {

TSelectClientForm::TSelectClientForm(const QString& cardId, QWidget* parent) : TKVAppPopShowForm(parent) {
    setObjectName(QStringLiteral("SelectClientForm"));
    setWindowTitle(QStringLiteral("会员资料显示窗口"));
    DescribeClientQuery(Query);
    // setSql replaces the member window's statement with one for this card alone.
    Query.setSql(MemberDisplaySql(cardId));
    DBGrid->hide();  // one card: its fields say it all
    auto* panel = new FieldPanel(DS, this, 2);
    const std::pair<const char*, const char*> shown[] = {
        {"会员卡号", "CLIENT_ID"},      {"状态", "STATUS"},           {"会员名称", "CLIENT_NAME"},
        {"性别", "CLIENT_SEX"},         {"办卡日期", "CLIENT_DATE"},  {"出生日期", "CLIENT_BIRTHDAY"},
        {"证件类别", "CLIENT_CARD_TYPE"}, {"证件编号", "CLIENT_CARD_ID"}, {"联系电话", "CLIENT_PHONE"},
        {"作废日期", "REJECT_DATE"},    {"消费累计", "SUM_USE_MONEY"}, {"积分累计", "SUM_INTEGRAL"},
        {"赠送累计", "SUM_GUERDON_MONEY"}, {"会员地址", "CLIENT_ADD"}, {"备注", "NOTE"}};
    for (const auto& [label, field] : shown) SetTag(panel->edit(QString::fromUtf8(label), QString::fromLatin1(field)), 3);
    bodyLayout()->addWidget(panel);
    // Opened only after every panel edit is bound, as the final step before sizing.
    Query.open();
    resize(520, 360);
}

void ShowMemberCard(const QString& cardId, QWidget* parent) {
    // Trimmed first, so a number of spaces alone also counts as empty.
    if (cardId.trimmed().isEmpty()) {
        ShowWarningOn(parent, QStringLiteral("必须输入会员卡号"));
        return;
    }
    // The form is on the stack and goes away as soon as RunModal returns.
    TSelectClientForm form(cardId, parent);
    RunModal(form);
}

}  // namespace kv
