/*
 * Holds two small dialogs of the goods window: one turns the minimum and maximum stock reminders
 * on or off, and one asks how many labels to print. Each binds F3 to its confirm button and F4 to
 * cancel. Confirm checks or saves before accepting, so a failure leaves the dialog open.
 * AskLabelCount runs the count dialog modally and returns its number, with 0 meaning cancelled.
 */
#include "goods/GoodsSmallFormsUnit.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"
#include "data/Switches.h"
#include "goods/GoodsLogic.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// The stretch comes first, so both buttons sit at the right edge.
QHBoxLayout* buttonRow(QPushButton* ok, QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    return row;
}
}  // namespace

TSetEndproductMaxMinNumberForm::TSetEndproductMaxMinNumberForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("商品库存提醒设置窗口"));
    minimumBox = new QCheckBox(QString::fromUtf8(kRemindMinimum), this);
    maximumBox = new QCheckBox(QString::fromUtf8(kRemindMaximum), this);
    // The boxes start from the stored switches, read under the same names they are saved under.
    minimumBox->setChecked(IsAutoNumbered(QString::fromUtf8(kRemindMinimum)));
    maximumBox->setChecked(IsAutoNumbered(QString::fromUtf8(kRemindMaximum)));
    okButton = new QPushButton(QStringLiteral("确定[F3]"), this);
    closeButton = new QPushButton(QStringLiteral("取消[F4]"), this);
    bindKey(Qt::Key_F3, okButton);
    bindKey(Qt::Key_F4, closeButton);
    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(minimumBox);
    layout->addWidget(maximumBox);
    layout->addLayout(buttonRow(okButton, closeButton));
}

void TSetEndproductMaxMinNumberForm::confirm() {
    const auto yesNo = [](bool on) { return QString::fromUtf8(on ? kYes : kNo); };
    // Each switch is saved separately as yes or no, and a failed save keeps the dialog open. If
    // the maximum save fails, the minimum one may already be stored.
    if (!SaveAutoNumbered(QString::fromUtf8(kRemindMinimum), yesNo(minimumBox->isChecked()))) return;
    if (!SaveAutoNumbered(QString::fromUtf8(kRemindMaximum), yesNo(maximumBox->isChecked()))) return;
    accept();
}

TSelectNumberForm::TSelectNumberForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("条码打印数量输入窗口"));
    countEdit = new QLineEdit(this);
    // Three characters and a 0–999 validator keep the count in range. 0 passes the validator but
    // is refused on confirm.
    countEdit->setMaxLength(3);
    countEdit->setValidator(new QIntValidator(0, 999, countEdit));
    okButton = new QPushButton(QStringLiteral("确定[F3]"), this);
    closeButton = new QPushButton(QStringLiteral("取消[F4]"), this);
    bindKey(Qt::Key_F3, okButton);
    bindKey(Qt::Key_F4, closeButton);
    connect(okButton, &QPushButton::clicked, this, [this] { confirm(); });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("打印数量"), countEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttonRow(okButton, closeButton));
}

// Empty text converts to 0.
int TSelectNumberForm::count() const { return countEdit->text().toInt(); }

void TSelectNumberForm::confirm() {
    // Empty and zero are both refused, and focus goes back to the edit for another try.
    if (count() <= 0) {
        ShowWarningOn(this, QStringLiteral("必须输入打印数量"));
        countEdit->setFocus();
        return;
    }
    accept();
}

int AskLabelCount(QWidget* parent) {
    TSelectNumberForm form(parent);
    // Because confirm never accepts 0, a 0 result can only mean cancel, and callers can treat it
    // as "print nothing".
    if (RunModal(form) != QDialog::Accepted) return 0;
    return form.count();
}

}  // namespace kv
