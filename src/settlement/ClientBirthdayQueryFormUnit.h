#pragma once
// The members whose birthday falls within the next days: the finder asks the number
// of days (kept per machine) and lists the valid cards; the main window's start-up
// reminder opens the window with a condition of its own instead.

#include "controls/KVDialog.h"
#include "forms/KVAnalyzeFormUnit.h"

#include <QDate>
#include <functional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace kv {

class TFindBirthdayForm : public TKVDialog {
    Q_OBJECT
public:
    explicit TFindBirthdayForm(const QDate& today, QWidget* parent = nullptr);
    QLineEdit* EditDays;
    QPushButton* ButtonFind;   // "开始查找"
    QPushButton* ButtonClose;  // "关闭"
    QProgressBar* Progress;
    // After a search: the heading of the report and the cards found, in card order.
    QString Heading;
    int Days = 0;
    QStringList Found;

    void search();  // "开始查找"

protected:
    bool enterPressed(QWidget* field) override;

private:
    QDate today_;
};

class TClientBirthdayQueryForm : public TKVAnalyzeForm {
    Q_OBJECT
public:
    // condition: the start-up reminder's; empty when opened from the menu (the finder runs).
    explicit TClientBirthdayQueryForm(const QString& condition = {}, QWidget* owner = nullptr);
    QString Heading;  // the finder's heading, for the print title
    // The finder, replaceable by tests: runs it and lists what it found; false when closed.
    bool find();
    std::function<void(TFindBirthdayForm&)> RunFinder;
    // The day the birthdays are counted from: the working date by default.
    std::function<QDate()> Today;

protected:
    void firstShow() override;
    void findClick() override { find(); }
    void printClick() override;

private:
    QString condition_;
};

// The start-up reminder's condition for the next birthday window made by the catalogue.
void SetBirthdayStartCondition(const QString& condition);

}  // namespace kv
