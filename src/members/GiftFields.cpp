/*
 * Builds the gift record's entry panel, bound to the given data source. It attaches pickers to the
 * date, gift name and employee fields, and each picker hands focus to the following field once a
 * value is chosen. With automatic numbering the order number is made read-only and blue, and
 * firstField then points past it to the date.
 */
#include "members/GiftFields.h"

#include "controls/KVDBEdit.h"
#include "controls/Tag.h"
#include "forms/FieldPanel.h"
#include "members/MemberFieldPickers.h"
#include "members/MemberWindows.h"

#include <QVBoxLayout>

namespace kv {

GiftFields::GiftFields(TKVDataSource* source, TKVQuery& gifts, bool autoNumber, QWidget* parent)
    : QWidget(parent), autoNumber_(autoNumber) {
    auto* panel = new FieldPanel(source, this, 3);
    statusEdit = panel->edit(QStringLiteral("状态"), QStringLiteral("STATUS"));
    SetTag(statusEdit, 3);  // changed by the verification button only
    orderEdit = panel->edit(QStringLiteral("赠送编号"), QStringLiteral("GIFT_ORDER_ID"));
    if (autoNumber) {
        SetTag(orderEdit, 3);  // read-only and skipped by the focus
        QPalette p = orderEdit->palette();
        p.setColor(QPalette::Text, Qt::blue);
        orderEdit->setPalette(p);
    }
    dateEdit = panel->buttonEdit(QStringLiteral("赠送日期"), QStringLiteral("GIFT_DATE"), {});
    clientEdit = panel->buttonEdit(QStringLiteral("会员卡号"), QStringLiteral("CLIENT_ID"), {});
    giftNameEdit = panel->buttonEdit(QStringLiteral("礼品名称"), QStringLiteral("GIFT_NAME"), {});
    numberEdit = panel->edit(QStringLiteral("赠送数量"), QStringLiteral("GIFT_NUMBER"), TEditTypes::etFloat);
    moneyEdit = panel->edit(QStringLiteral("礼品价值"), QStringLiteral("GIFT_MONEY"), TEditTypes::etFloat);
    integralEdit = panel->edit(QStringLiteral("减去积分"), QStringLiteral("DEC_INTEGRAL"), TEditTypes::etFloat);
    // Each of the three amounts is limited to 12 characters.
    for (TKVDBEdit* e : {numberEdit, moneyEdit, integralEdit}) e->setMaxLength(12);
    employeeEdit = panel->buttonEdit(QStringLiteral("经办人员"), QStringLiteral("EMPLOYEE_NAME"), {});
    panel->newRow();
    noteEdit = panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));

    // Enter opens the calendar only while the date is empty, so a stamped date is kept. A chosen
    // date sends focus to the card number.
    AttachDatePicker(dateEdit, gifts, clientEdit, DateEnter::WhenEmpty);
    // After the gift name comes the quantity; after the employee comes the note.
    AttachCodePicker(giftNameEdit, gifts, QStringLiteral("GIFT_NAME"), numberEdit);
    AttachCodePicker(employeeEdit, gifts, QStringLiteral("EMPLOYEE_NAME"), noteEdit);
    // The button shows the member; Enter only moves on.
    clientEdit->OnButtonClick = [this] { ShowMemberCard(clientEdit->text(), window()); };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
}

// A generated order number is skipped, so entry starts at the date.
QWidget* GiftFields::firstField() const { return autoNumber_ ? static_cast<QWidget*>(dateEdit) : orderEdit; }

}  // namespace kv
