/*
 * Edits the shop's tender list in KV_TENDER_TABLE through Query, with a grid above and field
 * editors below. stamp rebuilds the values written on insert and on edit: the user, the date and,
 * for inserts, the next free id. It runs in the constructor and again before each add or edit, so
 * these values are current at the moment of the command. Deleting and saving each ask TenderLogic
 * for a refusal first, and a refusal is shown as a warning and the command is aborted. The save
 * step also writes the key back in normalized form.
 */
#include "pos/TenderFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/Tag.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "forms/FieldPanel.h"
#include "pos/TenderLogic.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

TTenderForm::TTenderForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("TenderForm"));
    setWindowTitle(QStringLiteral("付款方式设置窗口"));
    // Administrators only (the menu checks): no rights row of its own.

    Query.setTableName(QStringLiteral("KV_TENDER_TABLE"));
    // The ids made by NextTenderId are zero-padded to at least two digits, so this text ordering
    // follows their numbers up to 99.
    Query.setSql(QStringLiteral("SELECT * FROM KV_TENDER_TABLE ORDER BY TENDER_ID"));
    Query.useTableStatements();
    Query.FieldsData = {
        {.FieldName = "TENDER_ID", .DisplayLabel = "编号", .DisplayWidth = 5},
        {.FieldName = "TENDER_NAME", .DisplayLabel = "付款方式", .DisplayWidth = 10, .Required = true},
        {.FieldName = "TENDER_KEY", .DisplayLabel = "按键", .DisplayWidth = 5, .Required = true},
        {.FieldName = "CODE_PREFIX", .DisplayLabel = "付款码开头", .DisplayWidth = 20},
        {.FieldName = "CASH_TENDER", .DisplayLabel = "现金", .DisplayWidth = 5},
        {.FieldName = "STATUS", .DisplayLabel = "状态", .DisplayWidth = 5},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
    };
    // Rejects a tender name that is already in the table, with the message given.
    Query.CheckData = {{.Fields = {{.FieldName = "TENDER_NAME", .ColumnName = "TENDER_NAME"}},
                        .Message = "已有此付款方式,付款方式名称重复",
                        .KeyField = "TENDER_ID",
                        .SqlHead = "SELECT TENDER_NAME FROM KV_TENDER_TABLE WHERE ",
                        .IsDuplicateCheck = true}};
    // Called here so that the insert values already exist before the first add.
    stamp();

    grid = new TKVNDBGrid(body());
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, body(), 3);
    SetTag(panel->edit(QStringLiteral("编号"), QStringLiteral("TENDER_ID")), 3);
    nameEdit = panel->edit(QStringLiteral("付款方式"), QStringLiteral("TENDER_NAME"));
    // The limit counts bytes, not characters.
    nameEdit->setMaxBytes(10);
    keyEdit = panel->edit(QStringLiteral("按键"), QStringLiteral("TENDER_KEY"));
    // One character, upper-cased, matching the single letter A to Z that TenderSaveRefusal
    // demands.
    keyEdit->setMaxLength(1);
    keyEdit->setUpperCase(true);
    prefixEdit = panel->edit(QStringLiteral("付款码开头"), QStringLiteral("CODE_PREFIX"));
    prefixEdit->setMaxBytes(40);
    SetTag(panel->edit(QStringLiteral("现金"), QStringLiteral("CASH_TENDER")), 3);
    // Only the active and retired statuses can be chosen.
    statusBox = panel->combo(QStringLiteral("状态"), QStringLiteral("STATUS"),
                             {QString::fromUtf8(kTenderActive), QString::fromUtf8(kTenderRetired)});
    panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"))->setMaxBytes(40);
    // A short list on the screen: nothing to find or print.
    for (QToolButton* b : {button_find, button_print}) b->hide();
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(grid, 1);
    layout->addWidget(panel);
    resize(760, 460);
}

// Inserts start as not cash, active, and with NextTenderId. NextTenderId reads the table each time
// stamp runs, so every add gets the highest id found then plus one.
void TTenderForm::stamp() {
    Query.InsertData = {{.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
                        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
                        {.FieldName = "CASH_TENDER", .Label = "现金", .Value = "否", .Kind = "A"},
                        {.FieldName = "STATUS", .Label = "状态", .Value = QString::fromUtf8(kTenderActive), .Kind = "A"},
                        {.FieldName = "TENDER_ID", .Label = "编号", .Value = NextTenderId(), .Kind = "A"}};
    Query.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                      {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

void TTenderForm::firstShow() {
    TKVDForm::firstShow();
    // Administrators only reach this window; inside it every command is theirs.
    FormRights = TFormRights::all();
    // The data source is prepared before the query is opened, and the columns are arranged once
    // the query is open.
    prepareDataSource(*DS);
    Query.open();
    ArrangeColumns(grid, Query.FieldsData);
}

void TTenderForm::addClick() {
    // stamp runs after LoadToday, so the stamped date and next id are those of the moment of
    // adding, not of when the window was built.
    LoadToday();
    stamp();
    TKVDForm::addClick();
    nameEdit->setFocus();
}

void TTenderForm::editClick() {
    LoadToday();
    stamp();
    TKVDForm::editClick();
    // Focus moves only if the base command actually put the query into editing.
    if (Query.editing()) nameEdit->setFocus();
}

void TTenderForm::deleteClick() {
    // Nothing is deleted when the query is closed or has no rows.
    if (!Query.active() || Query.isEmpty()) return;
    // Refuses for the cash tender or for a tender already used on stored tickets.
    const QString refusal = TenderDeleteRefusal(Query.fieldByName(QStringLiteral("TENDER_ID")).asString());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    TKVDForm::deleteClick();
}

void TTenderForm::saveClick() {
    if (Query.editing()) {
        // Posts the editors into the record first, so the fieldByName reads below see what was
        // typed.
        Query.updateRecord();
        const auto text = [this](const char* f) { return Query.fieldByName(QString::fromLatin1(f)).asString(); };
        Tender t;
        t.id = text("TENDER_ID");
        t.name = text("TENDER_NAME");
        // Normalized the same way LoadTenders normalizes, so the duplicate-key check compares like
        // with like.
        t.key = text("TENDER_KEY").trimmed().toUpper();
        t.codePrefix = text("CODE_PREFIX");
        t.cash = text("CASH_TENDER") == QStringLiteral("是");
        // Any status other than the retired one counts as active.
        t.active = text("STATUS") != QString::fromUtf8(kTenderRetired);
        const QString refusal = TenderSaveRefusal(t);
        if (!refusal.isEmpty()) {
            ShowWarning(refusal);
            AbortAction();
        }
        // Stores the normalized key; for example, " x" is saved as "X".
        Query.fieldByName(QStringLiteral("TENDER_KEY")).setValue(t.key);
    }
    TKVDForm::saveClick();
}

TKVBaseForm* NewTenderForm(QWidget* owner) { return new TTenderForm(owner); }

}  // namespace kv
