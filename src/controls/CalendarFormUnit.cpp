/*
 * Builds the date picker dialog: a Chinese-locale month grid starting on Sunday, with confirm on
 * F3 and close on F12. RunCalendar sets the start day, runs the dialog modally and returns the
 * selected day only when the dialog was accepted.
 */
#include "controls/CalendarFormUnit.h"

#include "controls/ModalRunner.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TCalendarForm::TCalendarForm(QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(QStringLiteral("日期选择窗口"));
    calendar_ = new QCalendarWidget(this);
    calendar_->setLocale(QLocale(QLocale::Chinese, QLocale::China));
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar_->setMinimumSize(360, 240);
    ok_ = new QPushButton(QStringLiteral("确认[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    bindKey(Qt::Key_F3, ok_);
    bindKey(Qt::Key_F12, close_);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Enter on the grid and a double click on a day both arrive here.
    connect(calendar_, &QCalendarWidget::activated, this, &QDialog::accept);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(calendar_);
    layout->addLayout(buttons);
}

QDate TCalendarForm::date() const { return calendar_->selectedDate(); }

void TCalendarForm::setDate(const QDate& date) {
    // An invalid start, such as a default QDate, opens on today.
    calendar_->setSelectedDate(date.isValid() ? date : QDate::currentDate());
}

void TCalendarForm::showEvent(QShowEvent* e) {
    TKVDialog::showEvent(e);
    // Focus goes to the grid each time the dialog is shown, so the arrow keys move the day and
    // Enter confirms at once.
    calendar_->setFocus();
}

QDate RunCalendar(const QDate& start, QWidget* parent) {
    // With no parent given, the active window becomes the dialog's parent.
    TCalendarForm form(parent ? parent : QApplication::activeWindow());
    form.setDate(start);
    // Any result other than Accepted, such as F12 or the window's close box, yields an invalid
    // QDate.
    if (RunModal(form) != QDialog::Accepted) return {};
    return form.date();
}

}  // namespace kv
