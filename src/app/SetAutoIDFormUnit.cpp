#include "app/SetAutoIDFormUnit.h"

#include "controls/Colors.h"
#include "data/AppValues.h"
#include "data/Switches.h"

#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {

struct Choice {
    const char* caption;
    const char* switchName;
    bool inverted;  // checked stores "否"
};
constexpr Choice kChoices[5] = {
    {"系统自动填写商品资料编码", "商品资料录入编辑", false},
    {"系统自动填写门店员工编号", "员工编号", false},
    {"系统自动填写商品采购入库单编号", "商品采购入库单管理", false},
    {"系统自动填写商品采购退货单编号", "商品采购退货单管理", false},
    {"系统自动备份数据", "不自动数据备份", true},
};

}  // namespace

TSetAutoIDForm::TSetAutoIDForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("编号方式设置窗口"));
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        boxes_[i] = new QCheckBox(QString::fromUtf8(kChoices[i].caption), this);
        layout->addWidget(boxes_[i]);
    }
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    layout->addWidget(ok_, 0, Qt::AlignRight);
    bindKey(Qt::Key_F3, ok_);
    // Space ticks a box, the arrows and Tab move, Enter confirms the five at once.
    bindKey(Qt::Key_Return, ok_);
    bindKey(Qt::Key_Enter, ok_);
    // The box with the focus wears the focus colour, as the edits of every window do.
    setStyleSheet(QStringLiteral("QCheckBox:focus { background-color: %1; }").arg(ColorFromBgr(AppFocusColor).name()));
    connect(ok_, &QPushButton::clicked, this, [this] {
        save();
        accept();
    });
}

void TSetAutoIDForm::showEvent(QShowEvent* e) {
    load();
    TKVDialog::showEvent(e);
    boxes_[0]->setFocus();
}

void TSetAutoIDForm::load() {
    for (int i = 0; i < 5; ++i)
        boxes_[i]->setChecked(IsAutoNumbered(QString::fromUtf8(kChoices[i].switchName)) != kChoices[i].inverted);
}

void TSetAutoIDForm::save() {
    for (int i = 0; i < 5; ++i) {
        const bool on = boxes_[i]->isChecked() != kChoices[i].inverted;
        SaveAutoNumbered(QString::fromUtf8(kChoices[i].switchName), QString::fromUtf8(on ? kYes : kNo));
    }
}

}  // namespace kv
