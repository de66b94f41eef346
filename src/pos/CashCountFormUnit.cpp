/*
 * A modal dialog that shows the count's kind, whose cash it is and the expected amount, and takes
 * the counted amount. The difference label is recomputed on every keystroke. confirm accepts only
 * when something was typed. AskCashCount runs the form and reads the count while the form is still
 * alive, giving nothing when the dialog was left any other way than accepted.
 */
#include "pos/CashCountFormUnit.h"

#include "controls/Colors.h"
#include "controls/KVEdit.h"
#include "controls/ModalRunner.h"
#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/MessageService.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Same rounding as the stored count, so the live difference matches what CashCountText will show.
QString Two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v); }
}  // namespace

TCashCountForm::TCashCountForm(const QString& kind, const QString& whose, double expected, QWidget* parent)
    : TKVDialog(parent), expected_(expected) {
    setObjectName(QStringLiteral("CashCountForm"));
    setWindowTitle(QStringLiteral("现金清点窗口"));
    // The 14-point font is set on the dialog, so the labels and fields created after it inherit
    // it.
    QFont big = font();
    big.setPointSize(14);
    setFont(big);
    counted_ = new TKVEdit(this);
    // Float entry, at most 12 characters.
    counted_->EditType = TEditTypes::etFloat;
    counted_->setMaxLength(12);
    counted_->setColor(ColorFromBgr(AppEditColor));
    counted_->ColorOnFocus = ColorFromBgr(AppFocusColor);
    difference_ = new QLabel(this);
    auto* grid = new QGridLayout;
    int row = 0;
    // Puts the caption in column 0 and the widget in column 1, then advances row, which is
    // captured by reference so each call takes the next row.
    const auto add = [&](const QString& caption, QWidget* w) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(w, row++, 1);
    };
    add(QStringLiteral("清点类别"), new QLabel(kind, this));
    add(QStringLiteral("收银员"), new QLabel(whose, this));
    add(QStringLiteral("应有现金"), new QLabel(Two(expected), this));
    add(QStringLiteral("实点现金"), counted_);
    add(QStringLiteral("现金差额"), difference_);
    // Blank input clears the label instead of showing −expected. E.g. expected 180 and "175.5"
    // typed shows Two(−4.5).
    connect(counted_, &QLineEdit::textChanged, this, [this](const QString& text) {
        difference_->setText(text.trimmed().isEmpty() ? QString() : Two(ParseMoney(text) - expected_));
    });
    auto* ok = new QPushButton(QStringLiteral("确定[F3]"), this);
    auto* skip = new QPushButton(QStringLiteral("不清点[F12]"), this);
    // F3 and F12 act as clicks on these buttons, so they follow the same confirm and reject paths.
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F12, skip);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(skip, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(skip);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

QString TCashCountForm::differenceText() const { return difference_->text(); }
double TCashCountForm::counted() const { return ParseMoney(counted_->text()); }

// Focus is set after the base show so the cashier can type the amount at once.
void TCashCountForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    counted_->setFocus();
}

// Enter in any field confirms; returning true marks the key as handled.
bool TCashCountForm::enterPressed(QWidget*) {
    confirm();
    return true;
}

// Only blank input is refused; "0" passes, so a zero count is stored as counted.
void TCashCountForm::confirm() {
    if (counted_->text().trimmed().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须输入实点现金"));
        counted_->setFocus();
        return;
    }
    accept();
}

// Rejection through F12 or closing the window gives nullopt; counted() is read while the form
// still exists.
std::optional<double> AskCashCount(const QString& kind, const QString& whose, double expected, QWidget* parent) {
    TCashCountForm form(kind, whose, expected, parent);
    if (RunModal(form) != QDialog::Accepted) return std::nullopt;
    return form.counted();
}

}  // namespace kv
