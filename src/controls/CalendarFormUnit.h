#pragma once
// "日期选择窗口": a month calendar; "确认[F3]", Enter or a double click on a day chooses.

#include "controls/KVDialog.h"

#include <QDate>

class QCalendarWidget;
class QPushButton;

namespace kv {

class TCalendarForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TCalendarForm(QWidget* parent = nullptr);
    QDate date() const;
    void setDate(const QDate& date);
    QCalendarWidget* calendar() const { return calendar_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* closeButton() const { return close_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    QCalendarWidget* calendar_;
    QPushButton* ok_;
    QPushButton* close_;
};

// Shows the calendar on `start` (today when invalid); the chosen day, or an invalid
// date when closed.
QDate RunCalendar(const QDate& start, QWidget* parent = nullptr);

}  // namespace kv
