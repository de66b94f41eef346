/*
 * Shows the aged payables window: a date field above a grid of what each provider is owed, split
 * by age bucket, with a total row. reload() checks the ISO date, stores it in day_ and reopens
 * Aged with the SQL for that day. The first showing, Enter in the date field and F5 all go through
 * reload(). F11 previews either the whole table or one provider's statement, both built for day_
 * rather than for whatever the field holds now; Statement is opened only for that print.
 */
#include "purchasing/AgedPayablesFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/MessageService.h"
#include "printing/PrevFormUnit.h"
#include "purchasing/AgedPayablesLogic.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
QString S(const char* text) { return QString::fromUtf8(text); }
}  // namespace

TAgedPayablesForm::TAgedPayablesForm(QWidget* owner) : TKVAppForm(owner) {
    setObjectName(S("AgedPayablesForm"));
    setWindowTitle(S("应付帐款帐龄分析报表"));
    RightGroupName = S("数据统计报表");
    RightProgramName = S("应付帐款帐龄分析报表");
    button_add->setText(S("统计F5"));
    // The window only reads data, so the editing and lookup buttons are hidden; F5 is relabelled
    // to recompute, and the buttons not in this list stay.
    for (QToolButton* hidden : {button_edit, button_delete, button_save, button_cancel, button_find, button_check}) hidden->hide();

    EditDay = new TKVEdit(body());
    EditDay->setObjectName(S("EditDay"));
    EditDay->setMaximumWidth(120);
    // The bucket captions come from the logic, so the grid headings match the printed report.
    const QStringList b = AgeBucketCaptions();
    Aged.name = S("Aged");
    // Field names must match the column aliases produced by AgedPayablesSql. The Footer entries
    // give the grid its total row.
    Aged.FieldsData = {{.FieldName = "PROVIDER_ID", .DisplayLabel = "厂商编号", .DisplayWidth = 10, .Footer = "@Count"},
                       {.FieldName = "PROVIDER_NAME", .DisplayLabel = "厂商名称", .DisplayWidth = 24},
                       {.FieldName = "OWE_0_30", .DisplayLabel = b[0], .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
                       {.FieldName = "OWE_31_60", .DisplayLabel = b[1], .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
                       {.FieldName = "OWE_61_90", .DisplayLabel = b[2], .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
                       {.FieldName = "OWE_OVER_90", .DisplayLabel = b[3], .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
                       {.FieldName = "OWE_TOTAL", .DisplayLabel = "未付金额合计", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"}};
    Statement.name = S("Statement");
    addDataSet(&Aged, 1);
    addDataSet(&Statement, 1);
    Grid = new TKVNDBGrid(body());
    Grid->setObjectName(S("Grid"));
    Grid->setDataSet(&Aged);
    // Focus moves to the grid only when the date was valid. Otherwise reload has already put focus
    // on the date field for correction.
    connect(EditDay, &QLineEdit::returnPressed, this, [this] {
        run([this] {
            if (reload()) Grid->setFocus();
        });
    });

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(S("截止日期:"), body()));
    top->addWidget(EditDay);
    top->addStretch(1);
    auto* layout = new QVBoxLayout(body());
    layout->addLayout(top);
    layout->addWidget(Grid, 1);
    setTabOrder(EditDay, Grid);
    resize(900, 560);
}

void TAgedPayablesForm::firstShow() {
    TKVAppForm::firstShow();
    // The grid takes its columns and total row from the field descriptions at each opening.
    prepareQuery(Aged);
    // The field starts at the working date AppToday when it is set, else at the system date, in
    // ISO form so that reload can parse it.
    EditDay->setText(AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday);
    // The result of reload is not checked here, so the grid takes focus either way.
    reload();
    Grid->setFocus();
}

bool TAgedPayablesForm::reload() {
    // Only ISO text such as 2000-12-28 parses. Anything else, including an empty field, gives an
    // invalid date.
    const QDate day = QDate::fromString(EditDay->text().trimmed(), Qt::ISODate);
    if (!day.isValid()) {
        ShowWarning(S("错误的日期格式，正确的日期格式是如：2000-12-28，它表示2000年12月28日"));
        EditDay->setFocus();
        return false;
    }
    // day_ is set only after the date is checked, so printing keeps using the last good date,
    // which is the one Aged was opened for.
    day_ = day;
    Aged.close();
    Aged.setSql(AgedPayablesSql(day));
    Aged.open();
    // Columns are arranged again from FieldsData after each reopening.
    ArrangeColumns(Grid, Aged.FieldsData);
    return true;
}

void TAgedPayablesForm::addClick() {
    // F5 is the add button, so recomputing needs the add right.
    if (!FormRights.add()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    reload();
}

void TAgedPayablesForm::printClick() {
    if (!FormRights.print()) return ShowWarning(S("您没有在程序\"") + RightProgramName + S("\"中的权限"));
    // There is nothing to print when the query is closed or has no rows.
    if (!Aged.active() || Aged.isEmpty()) return ShowWarning(S("没有应付帐款"));
    // The two options return 1 and 2. Any other value prints nothing.
    const int choice = ChooseOption(S("打印选择窗口"), S("打印应付帐款帐龄分析表"), S("打印当前厂商对帐单"), this);
    if (choice == 1) {
        // preview_ keeps the latest preview window, so lastPreview() can return it.
        preview_ = PreviewReport(AgedPayablesReport(day_), Aged, {}, this);
    } else if (choice == 2) {
        // The statement is for the provider under the grid cursor, matched on both id and name as
        // in the grid's grouping.
        const QString id = Aged.fieldByName(S("PROVIDER_ID")).asString(), name = Aged.fieldByName(S("PROVIDER_NAME")).asString();
        Statement.close();
        Statement.setSql(ProviderStatementSql(id, name, day_));
        Statement.open();
        preview_ = PreviewReport(ProviderStatementReport(id, name, day_), Statement, {}, this);
    }
}

TKVBaseForm* NewAgedPayablesForm(QWidget* owner) { return new TAgedPayablesForm(owner); }

}  // namespace kv
