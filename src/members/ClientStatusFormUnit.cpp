/*
 * Shows a small modal dialog that picks one of the three card statuses for the member window's
 * status command. The combo box starts with no choice, and "确定" is refused until a choice is made.
 * ChooseCardStatus runs the dialog and returns the chosen text only when the dialog was accepted.
 */
#include "members/ClientStatusFormUnit.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"
#include "members/MemberLogic.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TClientStatusForm::TClientStatusForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("ClientStatusForm"));
    setWindowTitle(QStringLiteral("状态选择窗口"));
    status_ = new QComboBox(this);
    status_->addItems({QString::fromUtf8(kCardNew), QString::fromUtf8(kCardValid), QString::fromUtf8(kCardVoid)});
    status_->setCurrentIndex(-1);  // nothing chosen at first
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    connect(ok_, &QPushButton::clicked, this, [this] { confirm(); });
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // F3 and F4 press the same buttons that clicking does.
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, close_);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("状态"), this));
    row->addWidget(status_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    resize(300, 110);
}

// Index -1, the starting state, gives an empty string, which confirm treats as no choice.
QString TClientStatusForm::chosen() const { return status_->currentIndex() < 0 ? QString() : status_->currentText(); }

void TClientStatusForm::confirm() {
    if (chosen().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须选择状态"));
        return;
    }
    accept();
}

std::optional<QString> ChooseCardStatus(QWidget* parent) {
    TClientStatusForm form(parent);
    // Anything but acceptance, including "关闭" or closing the window, gives no status.
    if (RunModal(form) != QDialog::Accepted) return std::nullopt;
    return form.chosen();
}

}  // namespace kv
