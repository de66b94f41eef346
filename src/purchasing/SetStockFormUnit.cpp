/*
 * A one-box settings dialog for whether purchase verification leaves cost prices unchanged. The
 * box starts from PurchaseKeepsCostPrice. OK, Close and Enter each save it through store() before
 * closing, so even Close writes the box's current state.
 */
#include "purchasing/SetStockFormUnit.h"

#include "purchasing/StockVerifyLogic.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TSetStockForm::TSetStockForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("SetStockForm"));
    setWindowTitle(QStringLiteral("商品采购设置选择窗口"));
    CheckBox1 = new QCheckBox(QStringLiteral("采购入出库不修改库存成本价格"), this);
    CheckBox1->setChecked(PurchaseKeepsCostPrice());
    ButtonOk = new QPushButton(QStringLiteral("确定[F3]"), this);
    ButtonClose = new QPushButton(QStringLiteral("关闭[F4]"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOk);
    buttons->addWidget(ButtonClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addLayout(buttons);
    bindKey(Qt::Key_F3, ButtonOk);
    bindKey(Qt::Key_F4, ButtonClose);
    connect(ButtonOk, &QPushButton::clicked, this, [this] { store(); accept(); });
    connect(ButtonClose, &QPushButton::clicked, this, [this] { store(); reject(); });
}

// Enter saves and accepts just like OK, and returning true reports the key as handled.
bool TSetStockForm::enterPressed(QWidget*) {
    store();
    accept();
    return true;
}

void TSetStockForm::store() { SavePurchaseKeepsCostPrice(CheckBox1->isChecked()); }

}  // namespace kv
