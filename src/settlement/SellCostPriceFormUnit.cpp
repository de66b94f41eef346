/*
 * Dialog for editing one price: a prefilled, selected line edit that accepts C-locale decimals,
 * and a save button; both it and Esc accept, and price() hands back the trimmed text or "0".
 */
#include "settlement/SellCostPriceFormUnit.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TSellCostPriceForm::TSellCostPriceForm(const QString& price, QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("SellCostPriceForm"));
    setWindowTitle(QStringLiteral("商品成本价格编辑修改窗口"));
    PriceEdit = new QLineEdit(price, this);
    PriceEdit->setMaxLength(12);
    auto* validator = new QDoubleValidator(this);
    validator->setLocale(QLocale::c());
    PriceEdit->setValidator(validator);
    SaveButton = new QPushButton(QStringLiteral("保存"), this);
    // Not auto-default, so the button does not become the default button when it takes focus.
    SaveButton->setAutoDefault(false);
    connect(SaveButton, &QPushButton::clicked, this, &QDialog::accept);
    // Esc presses save; with reject() overridden to accept as well, closing the dialog never
    // discards the typed price.
    bindKey(Qt::Key_Escape, SaveButton);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("成本价格"), PriceEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(SaveButton, 0, Qt::AlignRight);
    PriceEdit->setFocus();
    PriceEdit->selectAll();
    resize(300, sizeHint().height());
}

QString TSellCostPriceForm::price() const {
    const QString t = PriceEdit->text().trimmed();
    // An empty field gives "0", so the caller always gets a number to store.
    return t.isEmpty() ? QStringLiteral("0") : t;
}

}  // namespace kv
