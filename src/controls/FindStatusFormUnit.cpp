/*
 * Offers the choice between two stock-limit states as exclusive radio buttons. OK stays refused
 * while neither state is checked. PickStockLimitCondition runs the form modally. It turns the
 * confirmed state into a name through StockLimitName and a condition through StockLimitCondition,
 * and reports 0 on OK or 1 when closed.
 */
#include "controls/FindStatusFormUnit.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TFindStatusForm::TFindStatusForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("库存状态选择窗口"));
    auto* box = new QGroupBox(QStringLiteral("状态"), this);
    // The captions come from StockLimitName, so they match the name PickStockLimitCondition
    // returns.
    below_ = new QRadioButton(StockLimitName(StockLimit::BelowMinimum), box);
    above_ = new QRadioButton(StockLimitName(StockLimit::AboveMaximum), box);
    // The group makes the two buttons mutually exclusive and is owned by the form.
    auto* group = new QButtonGroup(this);
    group->addButton(below_);
    group->addButton(above_);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(24, 12, 24, 12);
    boxLayout->addWidget(below_);
    boxLayout->addWidget(above_);
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F12, close_);
    connect(ok_, &QPushButton::clicked, this, &TFindStatusForm::confirm);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setMinimumWidth(280);
}

StockLimit TFindStatusForm::chosen() const {
    if (below_->isChecked()) return StockLimit::BelowMinimum;
    if (above_->isChecked()) return StockLimit::AboveMaximum;
    // None is returned when neither button is checked, as on a freshly built form.
    return StockLimit::None;
}

void TFindStatusForm::setChosen(StockLimit limit) {
    // Exclusivity is switched off for a moment because an exclusive group does not let its checked
    // button be unchecked. With it off, setChosen(StockLimit::None) clears both buttons.
    below_->group()->setExclusive(false);
    below_->setChecked(limit == StockLimit::BelowMinimum);
    above_->setChecked(limit == StockLimit::AboveMaximum);
    below_->group()->setExclusive(true);
}

void TFindStatusForm::confirm() {
    // The warning keeps the dialog open for a choice.
    if (chosen() == StockLimit::None) {
        ShowWarningOn(this, QStringLiteral("必须选择状态"));
        return;
    }
    accept();
}

int PickStockLimitCondition(QString& name, QString& condition, QWidget* parent) {
    // The form lives on the stack and is destroyed when the function returns.
    TFindStatusForm form(parent);
    // When the form is closed, name and condition are left untouched.
    if (RunModal(form) != QDialog::Accepted) return 1;
    name = StockLimitName(form.chosen());
    condition = StockLimitCondition(form.chosen());
    return 0;
}

}  // namespace kv
