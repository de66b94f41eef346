/*
 * Builds the two small windows of the template designer: the template title window and the custom
 * paper size window. Each lays out its fields in a form layout above a centred OK/Close row and
 * binds F3 to OK and F12 to Close. OK goes through the window's own confirm(), which accepts only
 * when the required fields are filled; otherwise it warns and puts focus back on the field that
 * failed. AskTemplateTitle runs the title window modally and hands back the trimmed title only
 * when it was accepted.
 */
#include "printing/TemplateDialogs.h"

#include "controls/ModalRunner.h"
#include "data/MessageService.h"

#include <QDoubleValidator>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Stretches on both sides keep the two buttons centred at any dialog width.
QHBoxLayout* Buttons(QPushButton* ok, QPushButton* close) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(close);
    row->addStretch();
    return row;
}
}  // namespace

TSavePrintTableForm::TSavePrintTableForm(const QString& title, QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("报表模板标题录入编辑选择窗口"));
    titleEdit = new QLineEdit(title, this);
    okButton = new QPushButton(QStringLiteral("确定[F3]"), this);
    closeButton = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, okButton);
    bindKey(Qt::Key_F12, closeButton);
    connect(okButton, &QPushButton::clicked, this, &TSavePrintTableForm::confirm);
    // Close only rejects and skips confirm, so an empty title never stops the user from leaving
    // the window.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("报表模板标题"), titleEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Buttons(okButton, closeButton));
    setMinimumWidth(360);
}

// Trimmed, so a title of only spaces counts as empty in confirm, and callers never get leading or
// trailing blanks.
QString TSavePrintTableForm::title() const { return titleEdit->text().trimmed(); }

void TSavePrintTableForm::confirm() {
    if (title().isEmpty()) {
        ShowWarningOn(this, QStringLiteral("必须输入报表模板标题"));
        titleEdit->setFocus();
        return;
    }
    accept();
}

// The form lives on the stack, so title() is read before it is destroyed. Any result other than
// Accepted gives nullopt.
std::optional<QString> AskTemplateTitle(const QString& current, QWidget* parent) {
    TSavePrintTableForm form(current, parent);
    if (RunModal(form) != QDialog::Accepted) return std::nullopt;
    return form.title();
}

TCustomPaperForm::TCustomPaperForm(double widthMm, double heightMm, QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("自定义纸张大小设置窗口"));
    // A value of zero or below starts the field empty instead of showing 0, so confirm then asks
    // for it. The validator allows 1 to 5000 with one decimal and is parented to the edit.
    auto number = [this](double v) {
        auto* e = new QLineEdit(v > 0 ? QString::number(v) : QString(), this);
        e->setValidator(new QDoubleValidator(1, 5000, 1, e));
        return e;
    };
    widthEdit = number(widthMm);
    heightEdit = number(heightMm);
    okButton = new QPushButton(QStringLiteral("确定[F3]"), this);
    closeButton = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, okButton);
    bindKey(Qt::Key_F12, closeButton);
    connect(okButton, &QPushButton::clicked, this, &TCustomPaperForm::confirm);
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
    auto* form = new QFormLayout;
    form->addRow(new QLabel(QStringLiteral("单位:毫米"), this));
    form->addRow(QStringLiteral("纸张宽度"), widthEdit);
    form->addRow(QStringLiteral("纸张高度"), heightEdit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(Buttons(okButton, closeButton));
}

double TCustomPaperForm::widthMm() const { return widthEdit->text().toDouble(); }
double TCustomPaperForm::heightMm() const { return heightEdit->text().toDouble(); }

// Width is checked first, so when both fields are empty only the width warning appears and focus
// goes to the width field.
void TCustomPaperForm::confirm() {
    if (widthMm() <= 0) {
        ShowWarningOn(this, QStringLiteral("必须输入纸张宽度"));
        widthEdit->setFocus();
        return;
    }
    if (heightMm() <= 0) {
        ShowWarningOn(this, QStringLiteral("必须输入纸张高度"));
        heightEdit->setFocus();
        return;
    }
    accept();
}

}  // namespace kv
