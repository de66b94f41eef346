/*
 * The first-run registration dialog builds nine edits from one table, plus a hidden input-method
 * box. The fax edit is kept apart; the others are looked up by EnrolField. Confirm (F3) gathers
 * the texts into an EnrolInput and hands it to RunEnrol, with callbacks to focus a field, show the
 * numbering window and report progress. The dialog is accepted only when RunEnrol reports success;
 * Close (F4) rejects it.
 */
#include "app/EnrolFormUnit.h"

#include "data/PasswordHash.h"

#include "app/SetAutoIDFormUnit.h"
#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

TEnrolForm::TEnrolForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("注册窗口"));
    struct FieldSetup {
        const char* label;
        int bytes;
        EnrolField field;  // None: the fax
        bool upper;
        bool password;
    };
    // The entries are listed in screen and tab order. bytes is the limit given to setMaxBytes, and
    // upper makes the postcode and user id upper-case.
    const FieldSetup fields[] = {
        {"商店名称", 40, EnrolField::StoreName, false, false}, {"邮编", 6, EnrolField::Postcode, true, false},
        {"传真", 20, EnrolField::None, false, false},          {"电话", 40, EnrolField::Phone, false, false},
        {"商店地址", 40, EnrolField::Address, false, false},   {"用户编号", 6, EnrolField::UserId, true, false},
        {"用户姓名", 20, EnrolField::UserName, false, false},  {"口令", 0, EnrolField::Password, false, true},
        {"口令确认", 0, EnrolField::Confirmation, false, true},
    };
    auto* form = new QFormLayout;
    QWidget* previous = nullptr;
    for (const FieldSetup& s : fields) {
        auto* edit = new TKVEdit(this);
        edit->setMaxBytes(s.bytes);
        edit->setUpperCase(s.upper);
        edit->ColorOnFocus = ColorFromBgr(AppFocusColor);
        edit->setColor(ColorFromBgr(AppEditColor));
        edit->setMinimumWidth(260);
        if (s.password) {
            // Kept as a hash, so the password's length is no longer the column's width.
            edit->setPasswordMode();
            edit->setMaxLength(kPasswordMaxChars);
        }
        // Only the fax has no EnrolField, so it sits in its own member, and CheckEnrolInput never
        // requires it.
        if (s.field == EnrolField::None) fax_ = edit;
        else fields_.insert(s.field, edit);
        form->addRow(QString::fromUtf8(s.label), edit);
        // Chains the tab order in table order, each edit coming after the one before it.
        if (previous) setTabOrder(previous, edit);
        previous = edit;
    }
    imes_ = new QComboBox(this);  // the input methods of this machine; none to choose on most desktops
    imes_->setEditable(true);
    // The box stays hidden, yet its current text still becomes imeName in input().
    imes_->hide();

    ok_ = new QPushButton(QStringLiteral("确认F3"), this);
    close_ = new QPushButton(QStringLiteral("关闭F4"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F4, close_);
    connect(ok_, &QPushButton::clicked, this, &TEnrolForm::confirm);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);

    auto* hint = new QLabel(QStringLiteral("自己输入:单位名称、 用户编号、用户姓名、口令等！"), this);
    hint->setStyleSheet(QStringLiteral("color: #c00000;"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(hint);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Raises and activates this dialog first, so the modal numbering window opens over it; the
    // numbering window lives on the stack only for the modal run.
    showNumberingWindow = [this] {
        raise();
        activateWindow();
        TSetAutoIDForm numbering(this);
        RunModal(numbering);
    };
}

void TEnrolForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // The focus goes to the store name each time the dialog shows; the constructor's table always
    // puts StoreName into fields_.
    fields_.value(EnrolField::StoreName)->setFocus();
}

// These are the raw texts; trimming is left to the enrol logic.
EnrolInput TEnrolForm::input() const {
    EnrolInput in;
    in.storeName = fields_.value(EnrolField::StoreName)->text();
    in.postcode = fields_.value(EnrolField::Postcode)->text();
    in.fax = fax_->text();
    in.phone = fields_.value(EnrolField::Phone)->text();
    in.address = fields_.value(EnrolField::Address)->text();
    in.userId = fields_.value(EnrolField::UserId)->text();
    in.userName = fields_.value(EnrolField::UserName)->text();
    in.password = fields_.value(EnrolField::Password)->text();
    in.confirmation = fields_.value(EnrolField::Confirmation)->text();
    in.imeName = imes_->currentText();
    return in;
}

void TEnrolForm::confirm() {
    // The progress object lives only for this call, and RunEnrol receives it by pointer, so
    // RunEnrol must be done with it before confirm returns.
    TKVThread progress;
    progress.Caption = QStringLiteral("正在建立报表数据......");
    progress.ProgressBar1 = true;
    EnrolSteps steps;
    // fields_.value gives null for a field that is not in the map, such as None, and the callback
    // then focuses nothing.
    steps.focus = [this](EnrolField f) { if (TKVEdit* e = fields_.value(f)) e->setFocus(); };
    steps.showNumberingWindow = showNumberingWindow;
    steps.progress = &progress;
    // On failure the dialog stays open; RunEnrol has already shown its warning.
    if (RunEnrol(input(), steps)) accept();
}

}  // namespace kv
