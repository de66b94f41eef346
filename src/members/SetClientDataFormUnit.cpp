/*
 * The points settings window over KV_SET_INTEGRAL_TABLE, with cached updates. The constructor
 * reads the two switches and builds the editors; firstShow loads the rights and audit values,
 * opens the query and, when the user may add, appends the single row if there is none or edits the
 * existing one. Closing does all the saving: formCloseQuery checks the three number edits, writes
 * both switches, then posts the row, dropping it if the post throws. F4 closes, and Escape never
 * reaches the key bindings.
 */
#include "members/SetClientDataFormUnit.h"

#include "controls/KVDBEdit.h"
#include "controls/KVDataSource.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "data/Switches.h"
#include "members/MemberLogic.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace kv {

namespace {

// The same switch names that LoadPointSwitches reads into PointsOn and BirthdayReminderOn.
const QString kPointsSwitch = QStringLiteral("积分设置");
const QString kBirthdaySwitch = QStringLiteral("生日提醒设置");

// Blank, or a whole number of at most `digits` digits.
bool WholeNumberText(const QString& text, int digits) {
    static const QRegularExpression tenDigits(QStringLiteral("^[0-9]{1,10}$"));
    static const QRegularExpression oneDigit(QStringLiteral("^[0-9]$"));
    const QString t = text.trimmed();
    return t.isEmpty() || (digits == 1 ? oneDigit : tenDigits).match(t).hasMatch();
}

}  // namespace

TSetClientDataForm::TSetClientDataForm(QWidget* owner) : TKVBaseForm(owner) {
    setObjectName(QStringLiteral("SetClientDataForm"));
    setWindowTitle(QStringLiteral("会员积分设置窗口"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    RightGroupName = QStringLiteral("会员管理");
    RightProgramName = QStringLiteral("会员积分设置");
    LoadPointSwitches();

    Query.name = QStringLiteral("Query");
    Query.cachedUpdates = true;
    Query.setTableName(QStringLiteral("KV_SET_INTEGRAL_TABLE"));
    Query.useTableStatements();
    // Saved on closing, so the edit never stops the window from closing.
    addDataSet(&Query, 1);
    DS = new TKVDataSource(&Query, this);

    pointsOnBox = new QCheckBox(QStringLiteral("启用该项积分方式"), this);
    birthdayOnBox = new QCheckBox(QStringLiteral("启用会员生日提醒"), this);
    // Each number edit is an integer edit whose maximum length matches the digit count
    // formCloseQuery checks on closing.
    const auto numberEdit = [this](const QString& field, int digits) {
        auto* e = new TKVDBEdit(this);
        e->EditType = TEditTypes::etInteger;
        e->setDataBinding(DS, field);
        e->setMaxLength(digits);
        return e;
    };
    unitEdit = numberEdit(QStringLiteral("BUY_MONEY_INTEGRAL"), 10);
    minimumEdit = numberEdit(QStringLiteral("BUY_MIN_INTEGRAL"), 10);
    advanceEdit = numberEdit(QStringLiteral("ADVANCE_BIRTHDAY_NUMBER"), 1);
    fractionBox = new TKVDBComboBox(this);
    fractionBox->addItems({QStringLiteral("是"), QStringLiteral("否")});
    fractionBox->setDataBinding(DS, QStringLiteral("USE_DECIMAL_INTEGRAL"));
    noteEdit = new TKVDBEdit(this);
    noteEdit->setDataBinding(DS, QStringLiteral("INTEGRAL_NOTE"));
    button_close = new QPushButton(QStringLiteral("关闭[F4]"), this);
    // F4 presses the close button, so it goes through the same close path and its checks.
    keys_.bind(Qt::Key_F4, button_close);
    connect(button_close, &QPushButton::clicked, this, [this] { close(); });

    auto* g = new QGridLayout;
    int row = 0;
    g->addWidget(pointsOnBox, row++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("每消费"), this), row, 0, Qt::AlignRight);
    g->addWidget(unitEdit, row, 1);
    g->addWidget(new QLabel(QStringLiteral("元积一分"), this), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("每次最低消费"), this), row, 0, Qt::AlignRight);
    g->addWidget(minimumEdit, row, 1);
    g->addWidget(new QLabel(QStringLiteral("元才能积分"), this), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("不够积一分是否保留小数位"), this), row, 0, Qt::AlignRight);
    g->addWidget(fractionBox, row++, 1);
    g->addWidget(birthdayOnBox, row++, 0, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("生日提前"), this), row, 0, Qt::AlignRight);
    g->addWidget(advanceEdit, row, 1);
    g->addWidget(new QLabel(QStringLiteral("天提醒"), this), row++, 2);
    g->addWidget(new QLabel(QStringLiteral("备注"), this), row, 0, Qt::AlignRight);
    g->addWidget(noteEdit, row++, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(g);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(460, 300);
}

void TSetClientDataForm::firstShow() {
    TKVBaseForm::firstShow();
    // Rights are loaded at first show, not in the constructor.
    FormRights = KVChild->loadRights(RightGroupName, RightProgramName, AppUserId);
    prepareQuery(Query);
    // The audit values capture AppUserName and AppToday as they stand at first show.
    Query.InsertData = {
        {.FieldName = "SET_ID", .Label = "编号", .Kind = "T"},
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
    };
    Query.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                      {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
    prepareDataSource(*DS);
    // The boxes show the switches as the constructor's LoadPointSwitches read them.
    pointsOnBox->setChecked(PointsOn);
    birthdayOnBox->setChecked(BirthdayReminderOn);
    Query.open();
    // The add right governs both appending and editing; without it the boxes are disabled and the
    // query stays unedited.
    const bool mayChange = FormRights.add();
    pointsOnBox->setEnabled(mayChange);
    birthdayOnBox->setEnabled(mayChange);
    if (mayChange) {
        // The table holds one settings row at most: a row is appended only when the query is
        // empty.
        if (Query.isEmpty()) Query.append();
        else Query.edit();
    }
    unitEdit->setFocus();
}

bool TSetClientDataForm::formCloseQuery() {
    // Checked only while the row is being edited; a failing edit keeps the window open with focus
    // on it.
    if (Query.editing()) {
        const std::pair<TKVDBEdit*, QString> numbers[] = {
            {unitEdit, QStringLiteral("每消费…元积一分")},
            {minimumEdit, QStringLiteral("每次最低消费…元才能积分")},
            {advanceEdit, QStringLiteral("生日提前…天提醒")}};
        for (const auto& [edit, label] : numbers) {
            // The birthday advance is one digit, so "10" fails; the money fields allow up to ten
            // digits.
            const int digits = edit == advanceEdit ? 1 : 10;
            if (WholeNumberText(edit->text(), digits)) continue;
            ShowWarningOn(this, QStringLiteral("“") + label + QStringLiteral("”必须是不超过") + QString::number(digits) +
                                    QStringLiteral("位的整数"));
            edit->setFocus();
            return false;
        }
    }
    // Both switches are written on every close that passes the checks; with the boxes disabled
    // they rewrite the values that were loaded.
    SaveAutoNumbered(kPointsSwitch, QString::fromUtf8(pointsOnBox->isChecked() ? kYes : kNo));
    SaveAutoNumbered(kBirthdaySwitch, QString::fromUtf8(birthdayOnBox->isChecked() ? kYes : kNo));
    if (Query.editing()) {
        try {
            // Cached updates make this post the point where the row is written.
            Query.post();
        } catch (...) {
            // The row is given up; the window closes all the same.
            if (Query.editing()) Query.cancel();
        }
    }
    return true;
}

// Escape gives false without reaching the bindings; any other key is handed to keys_, whose result
// is returned.
bool TSetClientDataForm::formKeyDown(QKeyEvent* key) { return key->key() != Qt::Key_Escape && keys_.press(key); }

}  // namespace kv
