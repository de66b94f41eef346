/*
 * A modal dialog asking for the date range of a statistic. Each date edit opens a picker through
 * its button, F3 and F4 press OK and Cancel, and OK accepts only when both dates pass the checks.
 * Further controls can go into choices_, between the range box and the buttons. The range starts
 * at the first of the current month and ends today, where today comes from AppToday.
 */
#include "forms/AnalyzeSelectFormUnit.h"

#include "controls/DatePickers.h"
#include "controls/KVComboEdit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QDate Today() {
    // AppToday is read as an ISO date; when it is not a valid date the system clock gives today.
    const QDate d = QDate::fromString(AppToday, Qt::ISODate);
    return d.isValid() ? d : QDate::currentDate();
}
}  // namespace

TKVAnalyzeSelectForm::TKVAnalyzeSelectForm(const QString& caption, QWidget* parent) : TKVDialog(parent) {
    setWindowTitle(caption);
    const auto dateEdit = [this] {
        auto* e = new TKVComboEdit(this);
        e->EditType = TEditTypes::etDate;
        e->setGlyphKind(TGlyphKind::gkEllipsis);
        // Every edit's button sends that same edit to pick(), so the chosen day lands in the edit
        // whose button was pressed.
        e->OnButtonClick = [this, e] { pick(e); };
        return e;
    };
    EditFromDate = dateEdit();
    EditToDate = dateEdit();
    auto* range = new QGroupBox(QStringLiteral("统计日期"), this);
    auto* form = new QFormLayout(range);
    form->addRow(QStringLiteral("起始日期"), EditFromDate);
    form->addRow(QStringLiteral("终止日期"), EditToDate);

    ButtonOK = new QPushButton(QStringLiteral("确定[F3]"), this);
    ButtonCancel = new QPushButton(QStringLiteral("取消[F4]"), this);
    bindKey(Qt::Key_F3, ButtonOK);
    bindKey(Qt::Key_F4, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { confirm(); });
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    buttons->addStretch();

    choices_ = new QVBoxLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(range);
    layout->addLayout(choices_);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    const QDate today = Today();
    setRange(QDate(today.year(), today.month(), 1), today);
    // PickDate can be replaced or cleared, and pick() does nothing when it is empty. The default
    // opens the picker at the edit's text with AppToday as today.
    PickDate = [](const QString& initial) { return kv::PickDate(initial, AppToday); };
}

// The text must be ISO with dashes; anything else gives an invalid QDate.
QDate TKVAnalyzeSelectForm::fromDate() const { return QDate::fromString(EditFromDate->text().trimmed(), Qt::ISODate); }
QDate TKVAnalyzeSelectForm::toDate() const { return QDate::fromString(EditToDate->text().trimmed(), Qt::ISODate); }

void TKVAnalyzeSelectForm::setRange(const QDate& from, const QDate& to) {
    EditFromDate->setText(from.toString(Qt::ISODate));
    EditToDate->setText(to.toString(Qt::ISODate));
}

bool TKVAnalyzeSelectForm::execute() { return RunModal(*this) == QDialog::Accepted; }

void TKVAnalyzeSelectForm::pick(TKVComboEdit* edit) {
    if (!PickDate) return;
    QString day = PickDate(edit->text());
    if (day.isEmpty()) return;
    // An empty answer leaves the text unchanged. Slashes in the picker's answer become dashes so
    // fromDate() and toDate() can read it as ISO.
    edit->setText(day.replace(QLatin1Char('/'), QLatin1Char('-')));
}

bool TKVAnalyzeSelectForm::checkChoices() {
    // An empty date is refused out loud as well: the date check says nothing about it.
    for (auto [edit, label] : {std::pair{EditFromDate, QStringLiteral("起始日期")}, std::pair{EditToDate, QStringLiteral("终止日期")}}) {
        // The first edit that fails, whether empty or refused by CheckDateText, gets the focus and
        // stops the check. An edit that passes goes on to the next one.
        if (edit->text().trimmed().isEmpty()) ShowWarning(label + QStringLiteral("必须有一个值"));
        else if (CheckDateText(edit->text(), label)) continue;
        edit->setFocus();
        return false;
    }
    return true;
}

void TKVAnalyzeSelectForm::confirm() {
    // A failed check leaves the dialog open on the failing edit.
    if (checkChoices()) accept();
}

}  // namespace kv
