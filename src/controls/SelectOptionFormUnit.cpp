/*
 * Builds a radio group from the given texts, with an OK button and an optional close button, and
 * returns the 1-based number of the checked item. setChosen applies the preselection, chosen finds
 * the checked button, and confirm refuses OK while nothing is checked. The ChooseOption functions
 * differ only in item count, preselection and whether the close button exists; each runs the form
 * modally through Choose and returns 0 when the form was not accepted.
 */
#include "controls/SelectOptionFormUnit.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TSelectOptionForm::TSelectOptionForm(const QString& caption, const QStringList& items, int preselect,
                                     bool closeButton, QWidget* parent)
    : TKVDialog(parent) {
    // An empty caption falls back to the print selection title.
    setWindowTitle(caption.isEmpty() ? QStringLiteral("打印选择窗口") : caption);
    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(24, 12, 24, 12);
    boxLayout->setSpacing(10);
    auto* group = new QButtonGroup(this);
    for (const QString& text : items) {
        auto* r = new QRadioButton(text, box);
        group->addButton(r);
        boxLayout->addWidget(r);
        items_ << r;
    }
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    bindKey(Qt::Key_F3, ok_);
    connect(ok_, &QPushButton::clicked, this, &TSelectOptionForm::confirm);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    // Without a close button no button rejects the window, and F12 stays unbound.
    if (closeButton) {
        close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
        bindKey(Qt::Key_F12, close_);
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        buttons->addWidget(close_);
    }
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons);
    setMinimumWidth(300);
    // Zero or less becomes 1, so the first item starts checked; a number past the items leaves all
    // of them unchecked, e.g. 5 with three items.
    setChosen(preselect <= 0 ? 1 : preselect);
}

int TSelectOptionForm::chosen() const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->isChecked()) return i + 1;
    // Reached when no button is checked, which confirm treats as no choice.
    return 0;
}

void TSelectOptionForm::setChosen(int item) {
    // An exclusive group keeps one button checked; unchecking them all needs it off.
    auto* group = items_.isEmpty() ? nullptr : items_.first()->group();
    if (group) group->setExclusive(false);
    for (int i = 0; i < items_.size(); ++i) items_[i]->setChecked(i + 1 == item);
    if (group) group->setExclusive(true);
    // The focus goes to the chosen item so that the arrows move from it; with no valid item the
    // focus is not touched.
    if (item >= 1 && item <= items_.size()) items_[item - 1]->setFocus();
}

// A cashier picks with the arrows and Enter, as in a list.
bool TSelectOptionForm::enterPressed(QWidget* field) {
    // Enter on any other field keeps the dialog's own handling.
    if (!qobject_cast<QRadioButton*>(field)) return TKVDialog::enterPressed(field);
    confirm();
    return true;
}

void TSelectOptionForm::confirm() {
    if (chosen() == 0) {
        ShowWarningOn(this, QStringLiteral("必须选择一个选项"));
        return;
    }
    accept();
}

namespace {
int Choose(const QString& caption, const QStringList& items, int preselect, bool closeButton, QWidget* parent) {
    TSelectOptionForm form(caption, items, preselect, closeButton, parent);
    // Any result other than Accepted gives 0, the same as no choice.
    return RunModal(form) == QDialog::Accepted ? form.chosen() : 0;
}
}  // namespace

int ChooseOption(const QString& caption, const QString& item1, const QString& item2, QWidget* parent) {
    // Two items, the first preselected, with a close button.
    return Choose(caption, {item1, item2}, 1, true, parent);
}

int ChooseOption3(const QString& caption, const QString& item1, const QString& item2, const QString& item3,
                  int preselect, QWidget* parent) {
    // No close button; the caller sets the preselection.
    return Choose(caption, {item1, item2, item3}, preselect, false, parent);
}

int ChooseOption4(const QString& caption, const QString& item1, const QString& item2, const QString& item3,
                  const QString& item4, ChoiceButtons buttons, QWidget* parent) {
    return Choose(caption, {item1, item2, item3, item4}, 1, buttons == ChoiceButtons::OkAndClose, parent);
}

}  // namespace kv
