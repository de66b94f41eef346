/*
 * Runs the window that edits goods units: a grid over the unit query, with a panel of three bound
 * edits below it. Adding and editing stamp the audit fields first. Deleting asks the goods logic
 * whether the unit may go. Saving checks the decimals before the base save and then drops the
 * remembered unit decimals.
 */
#include "goods/EndproductUnitFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "data/Decimals.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsLogic.h"
#include "goods/GoodsTree.h"

#include <QVBoxLayout>

namespace kv {

TEndproductUnitForm::TEndproductUnitForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("EndproductUnitForm"));
    setWindowTitle(QStringLiteral("商品单位资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("商品单位资料录入编辑");
    DescribeUnitQuery(Query);

    grid = new TKVNDBGrid(body());
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, body(), 3);
    unitEdit = panel->edit(QStringLiteral("单位名称"), QStringLiteral("ENDPRODUCT_UNIT"));
    decimalsEdit = panel->edit(QStringLiteral("小数位数"), QStringLiteral("DECIMAL_NUMBER"), TEditTypes::etInteger);
    // One character, so the decimals field takes a single digit.
    decimalsEdit->setMaxLength(1);
    noteEdit = panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(grid, 1);
    layout->addWidget(panel);
    resize(720, 480);
}

void TEndproductUnitForm::firstShow() {
    TKVDForm::firstShow();
    Query.open();
    ArrangeColumns(grid, Query.FieldsData);
}

void TEndproductUnitForm::addClick() {
    // Today's date is loaded before StampUnitAudit writes the audit fields; only then does the
    // base class start the insert.
    LoadToday();
    StampUnitAudit(Query);
    TKVDForm::addClick();
    unitEdit->setFocus();
}

void TEndproductUnitForm::editClick() {
    LoadToday();
    StampUnitAudit(Query);
    TKVDForm::editClick();
    // Focus moves only when the base class actually put the query into editing.
    if (Query.editing()) unitEdit->setFocus();
}

void TEndproductUnitForm::deleteClick() {
    // With the query closed or empty there is no current unit to check, so nothing happens.
    if (!Query.active() || Query.isEmpty()) return;
    const QString refusal = UnitDeleteRefusal(Query.fieldByName(QStringLiteral("ENDPRODUCT_UNIT")).asString());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    TKVDForm::deleteClick();
}

void TEndproductUnitForm::saveClick() {
    if (Query.editing()) {
        // Writes the edits into the current record, so the decimals check below reads what was
        // typed.
        Query.updateRecord();
        const QString refusal = UnitDecimalsRefusal(Query.fieldByName(QStringLiteral("DECIMAL_NUMBER")).value());
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            decimalsEdit->setFocus();
            AbortAction();
        }
    }
    TKVDForm::saveClick();
    // Quantities in the sales and purchase windows take the new decimals.
    ForgetUnitDecimals();
}

}  // namespace kv
