/*
 * Shows one cost price field in a small dialog, editable or read-only as the caller chooses. OK,
 * F3, or Enter in the field accepts the dialog, and costPrice() then returns the trimmed text.
 */
#include "purchasing/CostPriceFormUnit.h"

#include "data/MessageService.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace kv {

TCostPriceForm::TCostPriceForm(const QString& costPrice, bool editable, QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("CostPriceForm"));
    setWindowTitle(QStringLiteral("商品成本价格输入、编辑、显示窗口"));
    EditCost = new QLineEdit(costPrice, this);
    // At most 12 characters, and standard notation keeps exponent forms such as 1e3 out of the
    // field.
    EditCost->setMaxLength(12);
    EditCost->setReadOnly(!editable);
    auto* validator = new QDoubleValidator(this);
    validator->setNotation(QDoubleValidator::StandardNotation);
    EditCost->setValidator(validator);
    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* cancel = new QPushButton(QStringLiteral("取消[F4]"), this);
    // Auto-default is off on both buttons, so Enter is not taken by either button.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F4, cancel);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("库存成本价格"), this), 0, 0);
    grid->addWidget(EditCost, 0, 1, 1, 2);
    grid->addWidget(ok, 1, 1);
    grid->addWidget(cancel, 1, 2);
    resize(340, 100);
}

QString TCostPriceForm::costPrice() const { return EditCost->text().trimmed(); }

// Enter accepts only from the price field, and does so even when the field is read-only. Other
// widgets return false, leaving Enter to the base dialog.
bool TCostPriceForm::enterPressed(QWidget* field) {
    if (field != EditCost) return false;
    accept();
    return true;
}

}  // namespace kv
