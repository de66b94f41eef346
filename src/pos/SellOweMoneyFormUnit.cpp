/*
 * Builds the credit amount dialog and decides whether the entered credit may be saved. The
 * constructor shows the amount due as a large caption and seeds the three edits from the caller's
 * values. Save runs OweMoneyRefusal on the stored due and the typed credit, and only an empty
 * refusal accepts the dialog. Callers then read credit(), client() and note() from it.
 */
#include "pos/SellOweMoneyFormUnit.h"

#include "data/Amounts.h"
#include "data/MessageService.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

QString OweMoneyRefusal(const QString& due, const QString& credit) {
    // Compares parsed amounts, not texts: due "10" with credit "9.5" or "10" passes, and only a
    // credit larger than the due gets the warning.
    if (ParseMoney(credit) <= ParseMoney(due)) return {};
    return QStringLiteral("须付金额：") + due + QStringLiteral("\n赊帐金额：") + credit +
           QStringLiteral("\n赊帐金额不能大于需付金额");
}

TSellOweMoneyForm::TSellOweMoneyForm(const QString& due, const QString& credit, const QString& client,
                                     const QString& note, QWidget* parent)
    : TKVDialog(parent), due_(due) {
    setObjectName(QStringLiteral("SellOweMoneyForm"));
    setWindowTitle(QStringLiteral("商品赊帐金额编辑修改窗口"));
    auto* dueLabel = new QLabel(QStringLiteral("需付金额：") + due, this);
    QFont big = dueLabel->font();
    big.setPointSize(big.pointSize() + 4);
    dueLabel->setFont(big);
    CreditEdit = new QLineEdit(credit, this);
    CreditEdit->setMaxLength(12);
    // The field may still be left empty, which credit() turns into "0".
    CreditEdit->setValidator(new QDoubleValidator(this));
    ClientEdit = new QLineEdit(client, this);
    ClientEdit->setMaxLength(20);
    NoteEdit = new QLineEdit(note, this);
    NoteEdit->setMaxLength(160);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("赊帐金额"), CreditEdit);
    form->addRow(QStringLiteral("客户名称"), ClientEdit);
    form->addRow(QStringLiteral("备注"), NoteEdit);
    auto* saveButton = new QPushButton(QStringLiteral("保存"), this);
    // Save does not become the dialog's default button just because it takes focus.
    saveButton->setAutoDefault(false);
    connect(saveButton, &QPushButton::clicked, this, &TSellOweMoneyForm::save);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dueLabel);
    layout->addLayout(form);
    layout->addWidget(saveButton, 0, Qt::AlignRight);
    CreditEdit->setFocus();
    resize(360, sizeHint().height());
}

QString TSellOweMoneyForm::credit() const {
    const QString t = CreditEdit->text().trimmed();
    // A blank credit counts as "0", so OweMoneyRefusal and the callers never get an empty amount.
    return t.isEmpty() ? QStringLiteral("0") : t;
}
QString TSellOweMoneyForm::client() const { return ClientEdit->text(); }
QString TSellOweMoneyForm::note() const { return NoteEdit->text(); }

void TSellOweMoneyForm::save() {
    const QString refusal = OweMoneyRefusal(due_, credit());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        // After a refusal the dialog stays open with the cursor back on the credit amount.
        CreditEdit->setFocus();
        return;
    }
    accept();
}

}  // namespace kv
