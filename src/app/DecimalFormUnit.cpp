/*
 * Builds the settings window over KV_DECIMAL_TABLE, with a grid and a field panel bound to the
 * same query. The add, delete, find and print buttons are hidden, so the window only edits rows
 * that already exist. Before each edit the editor's name and date are refreshed. Before each post
 * the decimals value goes through DecimalNumberRefusal, and a refusal aborts the save. The query
 * opens only on the first show.
 */
#include "app/DecimalFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/Tag.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "forms/FieldPanel.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Its tax rate is the purchase price's, not an invoice's: it is never edited here.
const QString kNoTaxRow = QStringLiteral("商品资料中商品进价");
}

// Text that is not a whole number converts to 0 and so counts as zero decimals; for example " 3 "
// trims to 3 and is refused as more than two.
QString DecimalNumberRefusal(const QString& text) {
    const int n = text.trimmed().toInt();
    if (n < 0) return QStringLiteral("金额小数位数不能小于零");
    if (n > 2) return QStringLiteral("金额小数位数不能大于二");
    return {};
}

TDecimalForm::TDecimalForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("DecimalForm"));
    setWindowTitle(QStringLiteral("金额小数位数及进位方式设置"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("金额小数位数及进位方式设置");

    Query.setTableName(QStringLiteral("KV_DECIMAL_TABLE"));
    Query.setSql(QStringLiteral("SELECT  *  FROM  KV_DECIMAL_TABLE ORDER BY FORM_NAME"));
    Query.useTableStatements();
    Query.FieldsData = {
        {.FieldName = "FORM_NAME", .DisplayLabel = "窗口名称", .DisplayWidth = 24},
        {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "金额小数位数", .DisplayWidth = 12, .Kind = "N", .Required = true},
        {.FieldName = "SET_ABANDON", .DisplayLabel = "进位方式", .DisplayWidth = 10},
        {.FieldName = "SELL_TAX", .DisplayLabel = "开票税率", .DisplayWidth = 10, .Kind = "N"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员"},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .Kind = "D"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员"},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .Kind = "D"},
    };
    Query.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                      {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
    // EditData was filled when the window was built; refreshing it here stamps each edit with the
    // current user and date rather than those from construction time.
    Query.BeforeEdit = [this](TDataSet&) {
        Query.EditData[0].Value = AppUserName;
        Query.EditData[1].Value = AppToday;
    };
    // AbortAction after the warning stops the post, so the row stays in edit with the focus on the
    // decimals field.
    Query.BeforePost = [this](TDataSet&) {
        const QString refusal = DecimalNumberRefusal(Query.fieldByName(QStringLiteral("DECIMAL_NUMBER")).asString());
        if (refusal.isEmpty()) return;
        ShowWarning(refusal);
        DecimalEdit->setFocus();
        AbortAction();
    };

    DBGrid1 = new TKVNDBGrid(body());
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->LayoutFormName = QStringLiteral("DecimalForm");
    DBGrid1->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, body());
    FormNameEdit = panel->edit(QStringLiteral("窗口名称"), QStringLiteral("FORM_NAME"));
    SetTag(FormNameEdit, 2);  // the rows are the system's own document kinds
    DecimalEdit = panel->edit(QStringLiteral("金额小数位数"), QStringLiteral("DECIMAL_NUMBER"), TEditTypes::etInteger);
    AbandonBox = panel->combo(QStringLiteral("进位方式"), QStringLiteral("SET_ABANDON"),
                              {QStringLiteral("四舍五入"), QStringLiteral("五舍六入")});
    TaxEdit = panel->edit(QStringLiteral("开票税率"), QStringLiteral("SELL_TAX"), TEditTypes::etInteger);
    // This runs on each dataset state change and looks for the purchase-price row (kNoTaxRow)
    // while it is being edited.
    DS->OnStateChange = [this] {
        if (Query.editing() && Query.fieldByName(QStringLiteral("FORM_NAME")).asString() == kNoTaxRow)
            TaxEdit->setReadOnly(true);
    };
    Query.activeControlObject = DecimalEdit;

    // The document kinds are fixed: rows are neither added nor deleted, nor searched.
    for (QToolButton* b : {button_add, button_delete, button_find, button_print}) b->hide();

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(panel);
    resize(640, 420);
}

// The query opens here rather than in the constructor, after the base form's own first-show work.
void TDecimalForm::firstShow() {
    TKVDForm::firstShow();
    Query.open();
}

}  // namespace kv
