/*
 * A dialog asking for the year up to which old data are deleted. OK (also F3) accepts only when
 * CheckDeleteYear returns an empty message; otherwise it shows the warning and puts focus back in
 * the box. Close (also F4) rejects. year() gives the text trimmed.
 */
#include "maintenance/YearFormUnit.h"

#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "maintenance/DeleteDataLogic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TYearForm::TYearForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("删除年份输入窗口"));
    year_ = new TKVEdit(this);
    // At most 8 characters can be typed.
    year_->setMaxLength(8);
    year_->setColor(ColorFromBgr(AppEditColor));
    year_->ColorOnFocus = ColorFromBgr(AppFocusColor);
    ok_ = new QPushButton(QStringLiteral("确定"), this);
    close_ = new QPushButton(QStringLiteral("关闭"), this);
    ok_->setAutoDefault(true);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, close_);
    connect(ok_, &QPushButton::clicked, this, &TYearForm::confirm);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("删除年份"), this));
    row->addWidget(year_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addLayout(buttons);
    setTabOrder(year_, ok_);
    setTabOrder(ok_, close_);
    setMinimumWidth(280);
}

QString TYearForm::year() const { return year_->text().trimmed(); }

void TYearForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Focus is set after the base handling, so the year box has it every time the dialog appears.
    year_->setFocus();
}

void TYearForm::confirm() {
    const QString message = CheckDeleteYear(year_->text());
    // An empty message means the year is acceptable.
    if (message.isEmpty()) return accept();
    ShowWarningOn(this, message);
    year_->setFocus();
}

}  // namespace kv
