/*
 * Lists and edits the employees in KV_EMPLOYEE_TABLE by the department chosen in a tree.
 * listEmployees reopens the grid's query from the current node, whether it is the root, and the
 * only-this-department box, skipping the reload when the same id is already listed. Add, edit and
 * transfer stamp audit fields through StampEmployeeAudit before changing a row. The auto-numbering
 * switch read in firstShow decides whether the employee id is generated and locked. Find limits
 * its search to the current department unless the root is selected, and print previews the rows
 * listed.
 */
#include "organisation/OperationManFormUnit.h"

#include "controls/SelectCodeFormUnit.h"

#include "controls/FindFormDialog.h"
#include "controls/KVDBEdit.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/LookupPickers.h"
#include "controls/ModalRunner.h"
#include "controls/ReopenCounted.h"
#include "controls/SelectTreeFormUnit.h"
#include "controls/TreePickLogic.h"
#include "data/AppValues.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/Switches.h"
#include "forms/FieldPanel.h"
#include "organisation/OrganisationLogic.h"
#include "organisation/OrganisationTree.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {
// Shows a grid's columns in the order of its field descriptions.
void arrangeColumns(TKVNDBGrid* grid, const std::vector<TFieldsData>& fields) {
    QHeaderView* header = grid->horizontalHeader();
    int place = 0;
    for (const TFieldsData& d : fields) {
        const int c = grid->columnOf(d.FieldName);
        // A field with no column takes no place: fields A, B, C with B missing put A first and C
        // second.
        if (c >= 0) header->moveSection(header->visualIndex(c), place++);
    }
}
}  // namespace

TOperationManForm::TOperationManForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("OperationManForm"));
    setWindowTitle(QStringLiteral("门店员工资料录入编辑窗口"));
    setAttribute(Qt::WA_DeleteOnClose);
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("门店员工资料录入编辑");
    HelpContext = 12;
    // Described here without auto-numbering; firstShow describes the query again once the switch
    // has been read.
    DescribeEmployeeQuery(Query, false);
    Query.setSql(EmployeeListSql(QString::fromLatin1(kStoreId), true, false));

    auto* split = new QSplitter(body());
    auto* left = new QWidget(split);
    tree = new TKVTreeView(left);
    PrepareDeptTree(tree);
    // A node change reloads only for a new id; the check box forces a reload because it changes
    // the SQL for the same id.
    tree->OnChange = [this](QTreeWidgetItem*) { run([this] { listEmployees(false); }); };
    onlyThisDept = new QCheckBox(QStringLiteral("不显示下级部门人员记录"), left);
    connect(onlyThisDept, &QCheckBox::toggled, this, [this] { run([this] { listEmployees(true); }); });
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(tree, 1);
    leftLayout->addWidget(onlyThisDept);

    auto* right = new QWidget(split);
    grid = new TKVNDBGrid(right);
    grid->LayoutFormName = QStringLiteral("OperationManForm");
    grid->LayoutTable = QStringLiteral("SYS_OPERATION_TABLE");
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, right, 2);
    idEdit = panel->edit(QStringLiteral("员工编号"), QStringLiteral("EMPLOYEE_ID"));
    nameEdit = panel->edit(QStringLiteral("员工姓名"), QStringLiteral("EMPLOYEE_NAME"));
    postEdit = panel->buttonEdit(QStringLiteral("职务"), QStringLiteral("EMPLOYEE_POST"), [this] { run([this] { pickPost(); }); });
    // Enter on an empty post picks it; a closed list keeps the focus there.
    postEdit->OnSelect = [this](bool& handled) {
        // Enter opens the picker only while editing with a blank post; otherwise it keeps its
        // normal handling.
        if (!Query.editing() || !postEdit->text().trimmed().isEmpty()) return;
        handled = true;
        run([this] { pickPost(); });
    };
    panel->edit(QStringLiteral("联系电话"), QStringLiteral("EMPLOYEE_PHONE"));
    handsetEdit = panel->edit(QStringLiteral("手机"), QStringLiteral("EMPLOYEE_HANDSET"));
    panel->edit(QStringLiteral("身份证"), QStringLiteral("EMPLOYEE_CARD"));
    panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid, 1);
    rightLayout->addWidget(panel);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 600});
    auto* layout = new QHBoxLayout(body());
    layout->addWidget(split);

    // The form's other button is the transfer action, run by otherClick.
    Button_Other->setText(QStringLiteral("调动F3"));
    Button_Other->show();
    DS->OnStateChange = [this] {
        tree->setEnabled(!Query.editing());
        onlyThisDept->setEnabled(!Query.editing());
        // Transfer needs the add right and no edit in progress. With auto-numbering the id edit is
        // locked again after every state change.
        Button_Other->setEnabled(!Query.editing() && FormRights.add());
        if (autoNumber_) idEdit->setReadOnly(true);
    };

    findDialog_ = new TFindFormDialog(this);
    findDialog_->Caption = QStringLiteral("公司员工资料");
    // Only the post field gets a popup in the find dialog; the picked post is both the shown text
    // and the value, and any non-zero result from PickEmployeePost gives no pick.
    findDialog_->PopupWindow = [](const TFieldsData& f, const QString& text) -> std::optional<TFindPick> {
        if (f.FieldName != QLatin1String("EMPLOYEE_POST")) return std::nullopt;
        QString value = text, marker;
        if (PickEmployeePost(value, marker) != 0) return std::nullopt;
        return TFindPick{value, value};
    };
    resize(860, 520);
}

TOperationManForm::~TOperationManForm() {
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

void TOperationManForm::firstShow() {
    TKVDForm::firstShow();
    // The numbering switch is read only here, so the id edit's lock and the generated id follow
    // its value at first show.
    autoNumber_ = IsAutoNumbered(QString::fromUtf8(kEmployeeNumbering));
    // Redescribing adds the generated EMPLOYEE_ID to the insert data when numbering is on.
    DescribeEmployeeQuery(Query, autoNumber_);
    if (autoNumber_) {
        idEdit->setReadOnly(true);
        idEdit->setFocusPolicy(Qt::NoFocus);
        QPalette p = idEdit->palette();
        p.setColor(QPalette::Text, Qt::blue);
        idEdit->setPalette(p);
    }
    findDialog_->setFields(Query.FieldsData);
    Button_Other->setEnabled(FormRights.add());
    BuildDeptTree(tree);
    listEmployees(true);
}

QTreeWidgetItem* TOperationManForm::requireNode() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个部门(节点)"));
        AbortAction();
    }
    return node;
}

void TOperationManForm::listEmployees(bool force) {
    QTreeWidgetItem* node = tree->currentItem();
    // Nothing is reloaded with no current node or while a row is being edited.
    if (!node || Query.editing()) return;
    const QString id = TKVTreeView::NodeId(node);
    if (!force && id == listedId_ && Query.active()) return;
    ReopenQuery(Query, EmployeeListSql(id, node == tree->rootNode(), onlyThisDept->isChecked()));
    // After each reopen the columns are put back in the order of the field descriptions.
    arrangeColumns(grid, Query.FieldsData);
    listedId_ = id;
}

void TOperationManForm::addClick() {
    QTreeWidgetItem* node = requireNode();
    LoadToday();
    StampEmployeeAudit(Query, autoNumber_);
    TKVDForm::addClick();
    // The new employee belongs to the selected node's department; focus goes to the name when the
    // id is generated, otherwise to the id.
    Query.fieldByName(QStringLiteral("COMPANY_ID")).setValue(TKVTreeView::NodeId(node));
    (autoNumber_ ? nameEdit : idEdit)->setFocus();
}

void TOperationManForm::editClick() {
    requireNode();
    LoadToday();
    // Passing false leaves the generated id out of the stamps, so an edit never renumbers an
    // employee.
    StampEmployeeAudit(Query, false);
    TKVDForm::editClick();
    if (Query.editing()) (autoNumber_ ? nameEdit : idEdit)->setFocus();
}

void TOperationManForm::deleteClick() {
    requireNode();
    TKVDForm::deleteClick();
}

void TOperationManForm::findClick() {
    QTreeWidgetItem* node = requireNode();
    const bool root = node == tree->rootNode();
    const QString id = TKVTreeView::NodeId(node);
    findDialog_->AllRowsSql = EmployeeShowAllSql(id, root);
    // The statement head limits the search to the node's own department unless the root is
    // selected; non-root results pass a message naming the department path to ReopenQueryCounted.
    const auto found = FindStatement(*findDialog_, EmployeeFindHead(id, root), QStringLiteral(" ORDER BY EMPLOYEE_ID"));
    if (!found) return;
    if (root) ReopenQueryCounted(Query, *found);
    else
        ReopenQueryCounted(Query, *found,
                           QStringLiteral("当前部门：") + DepartmentPath(id) + QLatin1Char('\n') +
                               QStringLiteral("在该部门下不能找到符合查找条件的员工资料"));
}

// The posts' own list window: a post not on it yet is added there and taken.
void TOperationManForm::pickPost() {
    if (!Query.editing()) return;
    const std::optional<QString> post =
        SelectCodeValue(QStringLiteral("EMPLOYEE_POST"), Query.fieldByName(QStringLiteral("EMPLOYEE_POST")).asString(), this);
    if (!post) return;
    Query.fieldByName(QStringLiteral("EMPLOYEE_POST")).setValue(*post);
    // After a pick, focus moves on to the handset field.
    handsetEdit->setFocus();
}

TSelectDeptForm* TOperationManForm::deptPicker() {
    if (!deptPicker_) deptPicker_ = new TSelectDeptForm(this);
    return deptPicker_;
}

// Moves the current employee to another department. Choosing nothing, or the department the
// employee is already in, changes nothing. Otherwise the row is edited and posted at once with the
// new COMPANY_ID and COMPANY_NAME, carrying the edit name and date.
void TOperationManForm::transfer() {
    if (!Query.active() || Query.isEmpty()) {
        ShowWarning(QStringLiteral("没有员工记录"));
        AbortAction();
    }
    TSelectDeptForm* picker = deptPicker();
    if (RunModal(*picker) != QDialog::Accepted) return;
    const QString id = picker->chosenId();
    const QString name = picker->chosenName();
    if (id.isEmpty() || id == Query.fieldByName(QStringLiteral("COMPANY_ID")).asString()) return;
    LoadToday();
    StampEmployeeAudit(Query, false);
    Query.edit();
    Query.fieldByName(QStringLiteral("COMPANY_ID")).setValue(id);
    Query.fieldByName(QStringLiteral("COMPANY_NAME")).setValue(name);
    Query.post();
}

void TOperationManForm::printClick() {
    QTreeWidgetItem* node = requireNode();
    if (!Query.active() || Query.isEmpty()) return;
    TReportDefinition r;
    r.title = QStringLiteral("员工资料");
    // The heading is the department path, or the store name when no path is found.
    r.headerLines = {DepartmentPath(TKVTreeView::NodeId(node))};
    if (r.headerLines[0].isEmpty()) r.headerLines[0] = AppStoreName;
    r.columns = {{QStringLiteral("员工姓名"), QStringLiteral("EMPLOYEE_NAME"), 12},
                 {QStringLiteral("职务"), QStringLiteral("EMPLOYEE_POST"), 12},
                 {QStringLiteral("编号"), QStringLiteral("EMPLOYEE_ID"), 10},
                 {QStringLiteral("联系电话"), QStringLiteral("EMPLOYEE_PHONE"), 16},
                 {QStringLiteral("手机"), QStringLiteral("EMPLOYEE_HANDSET"), 16},
                 {QStringLiteral("身份证编号"), QStringLiteral("EMPLOYEE_CARD"), 20}};
    r.rowsPerPage = 35;
    TPreviewOptions options;
    // This preview is shown with export turned off.
    options.Export = false;
    PreviewReport(r, Query, options, this);
}

}  // namespace kv
