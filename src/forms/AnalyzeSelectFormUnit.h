#pragma once
// The base of the statistics windows' selection windows: a date range ("from" and
// "to" dates with calendar buttons) and room for the statistic's own choices. The
// window keeps its choices between shows.

#include "controls/KVDialog.h"

#include <QDate>
#include <functional>

class QPushButton;
class QVBoxLayout;

namespace kv {

class TKVComboEdit;

class TKVAnalyzeSelectForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TKVAnalyzeSelectForm(const QString& caption, QWidget* parent = nullptr);

    TKVComboEdit* EditFromDate;
    TKVComboEdit* EditToDate;
    QPushButton* ButtonOK;      // "确定[F3]"
    QPushButton* ButtonCancel;  // "取消[F4]"

    QDate fromDate() const;
    QDate toDate() const;
    void setRange(const QDate& from, const QDate& to);
    // Where a statistic puts its own choices (sort order, category ...), below the dates.
    QVBoxLayout* choicesLayout() const { return choices_; }

    // Shows the window modally; true on OK.
    bool execute();

    // The calendar behind the date buttons: the initial text in, the chosen day
    // ("YYYY/MM/DD" or "YYYY-MM-DD") out, empty when closed. The calendar window by default.
    std::function<QString(const QString& initial)> PickDate;

protected:
    // The dates are checked before OK closes; a window adds its own checks.
    virtual bool checkChoices();

private:
    void pick(TKVComboEdit* edit);
    void confirm();
    QVBoxLayout* choices_;
};

}  // namespace kv
