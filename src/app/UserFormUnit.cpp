/*
 * Builds the user window: a list page with a grid and field editors over one user query, and a
 * rights page whose editor reads and writes rights through KVChild. Record commands go to the
 * helpers in UserLogic: audit values are stamped before add and edit, names are trimmed and
 * administrators checked before save, and administrators are refused on delete. On the rights page
 * the record commands are disabled, and a page switch is refused while the query is editing.
 * Destroying the window removes the grid layouts of users that no longer exist.
 */
#include "app/UserFormUnit.h"

#include "app/UserRightsPage.h"
#include "controls/Colors.h"
#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVPanel.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "forms/FieldPanel.h"
#include "printing/PrevFormUnit.h"

#include <QPushButton>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Background of administrator rows, given in BGR order for ColorFromBgr.
const QColor kAdministratorRow = ColorFromBgr(0xD6FFC8);
}

TUserForm::TUserForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("UserForm"));
    setWindowTitle(QStringLiteral("用户管理"));
    HelpContext = 27;
    DescribeUserQuery(Query);

    PageControl1 = new TKVPageControl(body());
    // The page cannot change while the query is editing, so the rights page never works on a row
    // that is not yet saved.
    PageControl1->canChangePage = [this] { return !Query.editing(); };

    auto* listPage = new QWidget(PageControl1);
    grid = new TKVNDBGrid(listPage);
    grid->setDataSet(&Query);
    // Runs for each painted cell. A row whose SYS_USER value is "是" gets the administrator
    // background with black text. Selected rows keep the selection colors, and nothing changes
    // when the query has no SYS_USER field.
    grid->OnApplyCellAttr = [this](TKVNDBGrid&, TField&, QStyleOptionViewItem& o) {
        const TField* admin = Query.findField(QStringLiteral("SYS_USER"));
        if (!admin || (o.state & QStyle::State_Selected)) return;
        if (Query.valueAt(o.index.row(), admin->index()).toString() == QStringLiteral("是")) {
            o.backgroundBrush = kAdministratorRow;
            o.palette.setColor(QPalette::Text, Qt::black);
        }
    };
    auto* fields = new FieldPanel(DS, listPage);
    idEdit = fields->edit(QStringLiteral("用户编号"), QStringLiteral("USE_ID"));
    nameEdit = fields->edit(QStringLiteral("用户姓名"), QStringLiteral("USE_NAME"));
    statusBox = fields->combo(QStringLiteral("用户状态"), QStringLiteral("STOP_RIGHT"),
                              {QStringLiteral("有效"), QStringLiteral("停用")});
    statusBox->lineEdit()->setReadOnly(true);  // one of the two states, nothing typed
    noteEdit = fields->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    auto* listLayout = new QVBoxLayout(listPage);
    listLayout->addWidget(grid, 1);
    listLayout->addWidget(fields);
    PageControl1->addTab(listPage, QStringLiteral("用户列表"));

    rightsPage = new UserRightsPage(Query, PageControl1);
    // Rights are read and written through KVChild's readRight and writeRight, replacing the
    // editor's defaults ReadRight and WriteRight.
    rightsPage->editor.Read = [this](const QString& user, int group, int program, int index) {
        return KVChild->readRight(user, group, program, index);
    };
    rightsPage->editor.Write = [this](const QString& user, int group, int program, const QString& value, int index) {
        return KVChild->writeRight(user, group, program, value, index);
    };
    PageControl1->addTab(rightsPage, QStringLiteral("用户权限"));
    ToolBar1->bindKey((Qt::CTRL | Qt::Key_A).toCombined(), rightsPage->selectAllButton);
    ToolBar1->bindKey((Qt::CTRL | Qt::Key_I).toCombined(), rightsPage->invertButton);
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { run([this] { pageChanged(); }); });

    findDialog = new TFindSimpleFormDialog(this);
    findDialog->Caption = QStringLiteral("用户");
    findDialog->AllRowsSql = UserAllRowsSql();

    // The list goes to the print preview, which also saves a PDF and exports the rows.
    OnPrint = [this](const TListReport& list, TDataSet& data) {
        std::vector<std::pair<QString, QString>> columns;
        // ListReportFor takes (field, caption) pairs, so the list's columns are copied into that
        // form.
        for (const TListReportColumn& c : list.columns) columns.emplace_back(c.field, c.caption);
        TReportDefinition report = ListReportFor(list.title, columns, data);
        report.footerText = QStringLiteral("打印人:") + AppUserName;
        TPreviewOptions paper;
        paper.PrintOptionMode = true;
        // Portrait comes first here and landscape second. The index saved under "RepUserList",
        // with 0 passed as its default, picks between them.
        paper.PrintOptions = QStringLiteral("A4;A4横向打印");
        paper.PrintSettingName = QStringLiteral("RepUserList");
        paper.PrintOptionIndex = ReadPrintOption(paper.PrintSettingName, 0);
        report.paper = PaperFromOption(OptionItem(paper.PrintOptions, paper.PrintOptionIndex));
        PreviewReport(report, data, paper, this);
    };

    // Every state change of the data source reaches stateChanged, which locks the id while a saved
    // row is edited.
    DS->OnStateChange = [this] { stateChanged(); };
    auto* layout = new QVBoxLayout(body());
    layout->addWidget(PageControl1);
    resize(760, 520);
}

void TUserForm::firstShow() {
    TKVDForm::firstShow();
    // Administrators only reach this window; inside it every command is theirs.
    FormRights = TFormRights::all();
    // The data source and the find fields are prepared before the query opens. The rights page
    // opens after the users, so its user list has rows. pageChanged then sets the commands for the
    // page shown first.
    prepareDataSource(*DS);
    findDialog->setFields(Query.FieldsData);
    Query.open();
    rightsPage->open();
    pageChanged();
}

void TUserForm::pageChanged() {
    if (PageControl1->currentWidget() != rightsPage) {
        // On the list page, DS->applyLook sets the look; the buttons below are disabled only on
        // the rights page.
        DS->applyLook();
        return;
    }
    // Rights are written by the page's boxes directly, not by the query's save, so all seven
    // record commands are switched off there.
    for (QToolButton* b : {button_add, button_edit, button_delete, button_save, button_cancel, button_find, button_print})
        b->setEnabled(false);
    // shown() moves the boxes to the user row chosen on the list page when they show another user.
    rightsPage->shown();
}

void TUserForm::stateChanged() {
    // The id of a saved user is its key: it cannot change once saved.
    if (Query.state() != DataSetState::Edit) return;
    idEdit->setReadOnly(true);
    idEdit->setColor(ColorFromBgr(AppBrowseColor));
    idEdit->ColorOnFocus = ColorFromBgr(AppBrowseColor);
}

void TUserForm::addClick() {
    // The working date is loaded first, so the stamp takes today's date and the logged-on user's
    // name as they are at the moment of the click.
    LoadToday();
    StampUserAudit(Query);
    TKVDForm::addClick();
    idEdit->setFocus();
}

void TUserForm::editClick() {
    LoadToday();
    StampUserAudit(Query);
    TKVDForm::editClick();
    // Focus goes to the name only if the base command actually started editing.
    if (Query.editing()) nameEdit->setFocus();
}

void TUserForm::deleteClick() { DeleteUser(Query); }

void TUserForm::saveClick() {
    // PrepareUserSave may stop the save when an administrator is set to stopped.
    if (Query.editing()) PrepareUserSave(Query);
    // The state is read before the save, so the password message is shown only for a row that was
    // being inserted.
    const bool added = Query.state() == DataSetState::Insert;
    TKVDForm::saveClick();
    if (added) ShowWarning(NewUserMessage());
}

void TUserForm::findClick() {
    if (!Query.active()) AbortAction();
    // The find statement is the user table with the dialog's condition placed between head and
    // tail, ordered by USE_ID.
    if (const auto sql = FindStatement(*findDialog, QString::fromLatin1(kUserFindHead), QString::fromLatin1(kUserFindTail)))
        ReopenQuery(Query, *sql);
}

void TUserForm::printClick() {
    // When OnPrint is unset, the print command does nothing.
    if (OnPrint) OnPrint(UserListReport(), Query);
}

// When the form is destroyed, layout rows of users that no longer exist are removed.
void TUserForm::formDestroy() { RemoveLayoutsOfDeletedUsers(); }

}  // namespace kv
