/*
 * Three provider pickers built on the shared query-backed forms. TSelectProviderForm lists
 * KV_PROVIDER_TABLE by name and lets the user add, edit or delete rows, but it checks the row's
 * creator and creation date through ProviderChangeableFromPicker before an edit or delete goes on.
 * TFindProviderForm keeps a name and a code in two line edits. Each "..." button opens a
 * TSelectProviderForm narrowed to rows containing the typed text, then copies the chosen row's
 * name and code back. ShowProvider opens a read-only TSelectProviderShowForm for one code-and-name
 * pair, and warns instead when no row matches.
 */
#include "purchasing/ProviderPickersUnit.h"

#include "controls/CommandGuard.h"
#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/ModalRunner.h"
#include "controls/SelectTreeFormUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "purchasing/PayablesLogic.h"
#include "purchasing/ProviderLogic.h"

#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString S(const char* s) { return QString::fromUtf8(s); }
// AppToday replaces the system date whenever it is set; otherwise the current date is given as ISO
// yyyy-MM-dd text, the same form the creation-date check compares against.
QString Today() { return AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday; }
}  // namespace

TSelectProviderForm::TSelectProviderForm(QWidget* parent) : TKVAppPopForm(parent) {
    setObjectName(QStringLiteral("SelectProviderForm"));
    setWindowTitle(S("供货厂商选择窗口"));
    // The query's fields are described here; the find dialog later takes its field list from
    // Query.FieldsData.
    DescribeProviderQuery(Query, false);
    Query.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE ORDER BY PROVIDER_NAME"));
    auto* fields = new FieldPanel(DS, this, 3);
    fields->edit(S("厂商编号"), QStringLiteral("PROVIDER_ID"));
    fields->edit(S("厂商名称"), QStringLiteral("PROVIDER_NAME"));
    // The region is not typed in; it can only be set through pickRegion, which acts only while a
    // row is being edited.
    fields->buttonEdit(S("厂商区域"), QStringLiteral("PROVIDER_REGION_ID"), [this] { pickRegion(); })->setDirectInput(false);
    fields->edit(S("厂商地址"), QStringLiteral("PROVIDER_ADD"));
    fields->edit(S("厂商电话"), QStringLiteral("PROVIDER_PHONE"));
    fields->edit(S("厂商传真"), QStringLiteral("PROVIDER_FAX"));
    bodyLayout()->addWidget(fields);
    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = S("供货厂商");
    findDialog_->setFields(Query.FieldsData);
    // Kept identical to the statement set on Query above, so the full list the find dialog falls
    // back to matches the starting list.
    findDialog_->AllRowsSql = QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE ORDER BY PROVIDER_NAME");
    // Double-clicks are ignored while a row is being added or edited, so a click inside an edit
    // does not choose a half-entered row.
    connect(DBGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (!Query.editing()) chooseCurrent();
    });
    Query.open();
    resize(860, 500);
}

// Each getter returns empty text when the query is closed or has no rows, and callers copy that
// empty text as is.
QString TSelectProviderForm::providerId() const { return Query.active() && !Query.isEmpty() ? Query.fieldByName(QStringLiteral("PROVIDER_ID")).asString() : QString(); }
QString TSelectProviderForm::providerName() const { return Query.active() && !Query.isEmpty() ? Query.fieldByName(QStringLiteral("PROVIDER_NAME")).asString() : QString(); }
QString TSelectProviderForm::regionId() const { return Query.active() && !Query.isEmpty() ? Query.fieldByName(QStringLiteral("PROVIDER_REGION_ID")).asString() : QString(); }

void TSelectProviderForm::listRows(const QString& sql) { ReopenQuery(Query, sql); }

void TSelectProviderForm::pickRegion() {
    // The region is written into the current row, so outside an edit there is nothing to write to.
    if (!Query.editing()) return;
    TSelectProviderRegionForm picker(this);
    // The root node cannot be chosen; picking it brings up the RootRefusal text.
    picker.AllowRoot = false;
    picker.RootRefusal = S("必须选择一个厂商区域节点");
    if (RunModal(picker) != QDialog::Accepted) return;
    Query.fieldByName(QStringLiteral("PROVIDER_REGION_ID")).setValue(picker.chosenId());
}

void TSelectProviderForm::addClick() {
    // Today is reloaded and the audit fields are stamped, taking the auto-code setting into
    // account, before the base class starts the insert.
    LoadToday();
    StampProviderAudit(Query, IsAutoProviderCode());
    TKVAppPopForm::addClick();
}

void TSelectProviderForm::refuseOthersRow(bool deleting) {
    // With no current row there is no creator to check, so the action is aborted.
    if (!Query.active() || Query.isEmpty()) AbortAction();
    // Rows pass only when ProviderChangeableFromPicker accepts the row's creator name and creation
    // date against the current user and Today(); all others get a warning that names the full
    // provider window.
    if (ProviderChangeableFromPicker(Query.fieldByName(QStringLiteral("CREATE_NAME")).asString(),
                                     Query.fieldByName(QStringLiteral("CREATE_DATE")).asString(), AppUserName, Today()))
        return;
    ShowWarning(deleting ? S("该厂商资料不是您当天录入的，不能被删除,只能在厂商资料录入编辑窗口里删除")
                         : S("该厂商资料不是您当天录入的，不能被编辑,只能在厂商资料录入编辑窗口里编辑"));
    AbortAction();
}

void TSelectProviderForm::editClick() {
    // The ownership check runs before the audit stamp and the base edit.
    refuseOthersRow(false);
    LoadToday();
    StampProviderAudit(Query, IsAutoProviderCode());
    TKVAppPopForm::editClick();
}

void TSelectProviderForm::deleteClick() {
    refuseOthersRow(true);
    // An empty refusal text means the provider may be deleted; any other text is shown and the
    // delete is aborted.
    const QString refusal = ProviderDeleteRefusal(Query.fieldByName(QStringLiteral("PROVIDER_RECORD_ID")).asString());
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    TKVAppPopForm::deleteClick();
}

void TSelectProviderForm::findClick() {
    // When FindStatement yields no statement, the current list stays as it is.
    const auto sql = FindStatement(*findDialog_, QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE "), QStringLiteral(" ORDER BY PROVIDER_NAME"));
    if (sql) ReopenQuery(Query, *sql);
}

TFindProviderForm::TFindProviderForm(QWidget* parent) : TKVDialog(parent) {
    setObjectName(QStringLiteral("FindProviderForm"));
    setWindowTitle(S("厂商选择窗口"));
    EditName = new QLineEdit(this);
    EditId = new QLineEdit(this);
    auto* pickName = new QPushButton(S("..."), this);
    auto* pickId = new QPushButton(S("..."), this);
    connect(pickName, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { pick(true); }); });
    connect(pickId, &QPushButton::clicked, this, [this] { RunGuarded(this, [this] { pick(false); }); });
    auto* ok = new QPushButton(S("确定[F3]"), this);
    auto* cancel = new QPushButton(S("取消[F4]"), this);
    // With auto-default off, Enter in a line edit does not press either button; F3 and F4 are
    // bound to them instead.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, [this] { confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bindKey(Qt::Key_F3, ok);
    bindKey(Qt::Key_F4, cancel);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(S("厂商名称"), this), 0, 0);
    grid->addWidget(EditName, 0, 1);
    grid->addWidget(pickName, 0, 2);
    grid->addWidget(new QLabel(S("厂商编号"), this), 1, 0);
    grid->addWidget(EditId, 1, 1);
    grid->addWidget(pickId, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    grid->addLayout(buttons, 2, 0, 1, 3);
    resize(420, 130);
}

// The text is trimmed, so a field holding only spaces counts as empty in confirm.
QString TFindProviderForm::providerName() const { return EditName->text().trimmed(); }
QString TFindProviderForm::providerId() const { return EditId->text().trimmed(); }

void TFindProviderForm::pick(bool byName) {
    const QString text = (byName ? EditName : EditId)->text().trimmed();
    // Typing abc and picking by name gives WHERE PROVIDER_NAME LIKE with the quoted pattern %abc%,
    // ordered by name. Empty text gives %% and matches every row.
    const QString sql = byName ? QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE PROVIDER_NAME  LIKE ") + Quoted(QLatin1Char('%') + text + QLatin1Char('%')) +
                                     QStringLiteral(" ORDER BY PROVIDER_NAME")
                               : QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID  LIKE ") + Quoted(QLatin1Char('%') + text + QLatin1Char('%')) +
                                     QStringLiteral(" ORDER BY PROVIDER_ID");
    TSelectProviderForm picker(this);
    // The narrowed list replaces the constructor's full list before the picker is shown.
    picker.listRows(sql);
    if (RunModal(picker) != QDialog::Accepted) return;
    // Both edits are overwritten whichever button was used, so picking by name also fills the
    // code.
    EditName->setText(picker.providerName());
    EditId->setText(picker.providerId());
}

void TFindProviderForm::confirm() {
    // The name is checked before the code, and focus goes to the first empty field.
    if (providerName().isEmpty()) {
        ShowWarning(S("必须输入厂商名称"));
        EditName->setFocus();
        return;
    }
    if (providerId().isEmpty()) {
        ShowWarning(S("必须输入厂商编号"));
        EditId->setFocus();
        return;
    }
    accept();
}

TSelectProviderShowForm::TSelectProviderShowForm(const QString& id, const QString& name, QWidget* parent) : TKVAppPopShowForm(parent) {
    setObjectName(QStringLiteral("SelectProviderShowForm"));
    setWindowTitle(S("厂商资料显示窗口"));
    // Both code and name must match, so a known code stored under another name finds nothing.
    Query.setSql(QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = ") + Quoted(id) + QStringLiteral(" AND PROVIDER_NAME = ") +
                 Quoted(name));
    auto* fields = new FieldPanel(DS, this, 2);
    const char* shown[][2] = {{"厂商编号", "PROVIDER_ID"},       {"厂商名称", "PROVIDER_NAME"},   {"厂商地址", "PROVIDER_ADD"},
                              {"厂商邮编", "PROVIDER_POSTCODE"}, {"厂商电话", "PROVIDER_PHONE"},  {"厂商传真", "PROVIDER_FAX"},
                              {"厂商主页", "PROVIDER_HOME"},     {"电子邮箱", "PROVIDER_EMAIL"},  {"银行账号", "PROVIDER_ACCOUNT_NUMBER"},
                              {"开户银行", "PROVIDER_BANK"},     {"厂商类别", "PROVIDER_KIND_NAME"}, {"厂商状态", "PROVIDER_STATUS"},
                              {"往来日期", "TRUCK_DATE"},        {"主管员工", "EMPLOYEE_NAME"},   {"备注", "NOTE"}};
    // Each pair is a label and its column; every field is read-only.
    for (const auto& s : shown) fields->edit(S(s[0]), QString::fromLatin1(s[1]))->setReadOnly(true);
    // The grid is hidden and the single record is shown only through the fields.
    DBGrid->hide();
    bodyLayout()->addWidget(fields);
    Query.open();
    resize(620, 360);
}

bool TSelectProviderShowForm::found() const { return Query.active() && !Query.isEmpty(); }

void ShowProvider(const QString& id, const QString& name, QWidget* parent) {
    TSelectProviderShowForm form(id, name, parent);
    // The query was opened in the constructor, so a missing provider is reported without ever
    // showing the empty form.
    if (!form.found()) {
        ShowWarning(MissingProviderText(id, name));
        return;
    }
    RunModal(form);
}

}  // namespace kv
