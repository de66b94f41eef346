/*
 * Lets a user choose one deletion of old data and run it. The radio buttons are built from
 * DeleteOptionTexts(), and confirm() casts the checked radio's index straight to DeleteOption, so
 * the two lists must stay in the same order. confirm() collects what the chosen option needs: a
 * settlement date, a year from the shared TYearForm, or one or two yes/no answers. It then calls
 * RunDeleteOption while a progress window shows, and reports the outcome. Rights are loaded on the
 * first show and decide whether the options can be chosen at all.
 */
#include "maintenance/DeleteDataFormUnit.h"

#include "controls/DatePickers.h"
#include "controls/KVThreadUnit.h"
#include "controls/ModalRunner.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "maintenance/DeleteDataLogic.h"
#include "maintenance/MaintenanceWindows.h"
#include "maintenance/YearFormUnit.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv {

TDeleteDataForm::TDeleteDataForm(QWidget* owner) : TKVBaseForm(owner) {
    setObjectName(QStringLiteral("DeleteDataForm"));
    setWindowTitle(QStringLiteral("数据删除选择窗口"));
    // firstShow() uses these two names to load the user's rights.
    RightGroupName = QStringLiteral("系统管理");
    RightProgramName = QStringLiteral("过时数据删除");
    HelpContext = 13;

    options_ = new QGroupBox(this);
    auto* list = new QVBoxLayout(options_);
    // A radio's index in radios_ equals the DeleteOption value it stands for. selected() and
    // confirm() depend on this.
    for (const QString& text : DeleteOptionTexts()) {
        auto* r = new QRadioButton(text, options_);
        radios_ << r;
        list->addWidget(r);
    }
    ok_ = new QPushButton(QStringLiteral("确定[F3]"), this);
    close_ = new QPushButton(QStringLiteral("关闭[F12]"), this);
    keys_.bind(Qt::Key_F3, ok_);
    keys_.bind(Qt::Key_F12, close_);
    // The OK button does its work through run() instead of calling confirm() directly.
    connect(ok_, &QPushButton::clicked, this, [this] { run([this] { confirm(); }); });
    connect(close_, &QPushButton::clicked, this, &QWidget::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(close_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(options_);
    layout->addLayout(buttons);
}

TDeleteDataForm::~TDeleteDataForm() = default;

void TDeleteDataForm::firstShow() {
    TKVBaseForm::firstShow();
    // Rights are loaded on the first show, not in the constructor. Without the add right the group
    // is disabled. Then no radio can be checked, so confirm() stops at its "must choose" warning.
    FormRights = LoadRights(RightGroupName, RightProgramName, AppUserId);
    options_->setEnabled(FormRights.add());
}

// Escape is never passed to keys_, and for it the method returns false. Other keys count as
// handled only as keys_.press reports, which covers the bound F3 and F12.
bool TDeleteDataForm::formKeyDown(QKeyEvent* key) { return key->key() != Qt::Key_Escape && keys_.press(key); }

int TDeleteDataForm::selected() const {
    // Returns the index of the first checked radio, or -1 when none is checked, as before any
    // click.
    for (int i = 0; i < radios_.size(); ++i)
        if (radios_[i]->isChecked()) return i;
    return -1;
}

void TDeleteDataForm::confirm() {
    const int option = selected();
    if (option < 0) {
        ShowWarningOn(this, QStringLiteral("必须选择一个删除选项"));
        return;
    }
    QString value;
    switch (DeleteOption(option)) {
    case DeleteOption::SettlementDate: {
        // An empty result means the date pick was cancelled.
        const QString date = PickDate(AppToday, AppToday);  // "YYYY/MM/DD"
        if (date.isEmpty()) return;
        if (!AskYesNoOn(this, QStringLiteral("是否删除：") + date + QStringLiteral("的日结数据(包含该日结里的商品销售数据)")))
            return;
        // The picker gives year/month/day, but DeleteStatements wants month/day/year for this
        // option. The date is parsed and written out again in that order.
        value = QDate::fromString(date, QStringLiteral("yyyy/MM/dd")).toString(QStringLiteral("MM/dd/yyyy"));
        break;
    }
    case DeleteOption::SalesYear:
    case DeleteOption::GiftsYear:
    case DeleteOption::StockYear:
        // Created with this form as parent on first use, then reused. Only an Accepted result lets
        // the deletion go ahead.
        if (!yearForm_) yearForm_ = new TYearForm(this);
        if (RunModal(*yearForm_) != QDialog::Accepted) return;
        value = yearForm_->year();
        break;
    // These empty whole tables: never without a question, everything only after two.
    case DeleteOption::Members:
        if (!AskYesNoOn(this, QStringLiteral("是否删除全部会员资料"))) return;
        break;
    case DeleteOption::Everything:
        if (!AskYesNoOn(this, QStringLiteral("是否删除包括商品资料、厂商资料、会员资料等全部资料"))) return;
        if (!AskYesNoOn(this, QStringLiteral("全部资料删除后不能恢复,是否确定删除全部资料"))) return;
        break;
    }
    // The progress window is shown for the lifetime of shown, which is exactly the RunDeleteOption
    // call. The inner block closes it before any result message appears.
    TKVThread progress;
    progress.Caption = QStringLiteral("正在删除数据.....");
    progress.Kind = TOptionKind::crDelete;
    QString error;
    {
        ProgressRun shown(progress);
        error = RunDeleteOption(DeleteOption(option), value);
    }
    if (!error.isEmpty()) ShowErrorOn(this, error);
    else ShowWarningOn(this, QStringLiteral("数据成功删除"));
}

// Gives the owner a new form on the heap; this function does not delete it.
TKVBaseForm* NewDeleteDataForm(QWidget* owner) { return new TDeleteDataForm(owner); }

}  // namespace kv
