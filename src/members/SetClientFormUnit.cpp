/*
 * Builds the birthday-reminder dialog. A check box is loaded from the stored switch named by
 * kSwitch. An OK button, also bound to F3, writes the box's state back under that same name as
 * kYes or kNo, then closes the dialog as accepted.
 */
#include "members/SetClientFormUnit.h"

#include "data/Switches.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// The switch name read in the constructor and written on OK; both places must use this one key, or
// the box would show a value other than the one saved.
const QString kSwitch = QStringLiteral("会员生日提醒");
}

TSetClientForm::TSetClientForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("SetClientForm"));
    setWindowTitle(QStringLiteral("会员生日提醒设置窗口"));
    reminder_ = new QCheckBox(QStringLiteral("启动会员生日提醒设置"), this);
    reminder_->setChecked(IsAutoNumbered(kSwitch));
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    connect(ok_, &QPushButton::clicked, this, [this] {
        SaveAutoNumbered(kSwitch, QString::fromUtf8(reminder_->isChecked() ? kYes : kNo));
        accept();
    });
    bindKey(Qt::Key_F3, ok_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(reminder_);
    layout->addLayout(buttons);
    resize(300, 100);
}

}  // namespace kv
