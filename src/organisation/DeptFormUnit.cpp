/*
 * Edits the store's row and its department rows in SYS_COMPANY_TABLE through a tree on the left
 * and one of two field panels on the right. Query is opened on the current node's COMPANY_ID by
 * followNode, which also shows the store panel for the root node and the department panel for any
 * other; shownId_ records which id is loaded so reselecting it costs no query. Add, edit, delete,
 * save and cancel each run the base form's action and then keep the tree in step. Printing builds
 * indented lines from the stored hierarchy and hands them to OnPrint or PreviewDeptLines.
 */
#include "organisation/DeptFormUnit.h"

#include "controls/KVDBEdit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "controls/TreePickLogic.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "organisation/OrganisationLogic.h"
#include "organisation/OrganisationTree.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
// Database name for the direct count after a delete and for the in-memory print list.
const QString Db = QString::fromUtf8(kDatabaseName);
// Id of the store's own row: the root node's row and the value shownId_ falls back to.
const QString Store = QString::fromLatin1(kStoreId);

// Wraps a field panel under a bold heading, with a stretch below so the fields stay at the top
// when the stacked page is taller than the panel.
QWidget* headed(const QString& heading, FieldPanel* panel, QWidget* parent) {
    auto* w = new QWidget(parent);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(heading, w);
    QFont f = title->font();
    f.setBold(true);
    title->setFont(f);
    l->addWidget(title);
    l->addWidget(panel);
    l->addStretch(1);
    return w;
}
}  // namespace

TDeptForm::TDeptForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("DeptForm"));
    setWindowTitle(QStringLiteral("公司部门资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("门店部门资料录入编辑");
    HelpContext = 11;
    // The fields, duplicate checks and insert/edit stamps are set before the first SQL, which
    // reads the store's own row.
    DescribeDeptQuery(Query);
    Query.setSql(DeptRowSql(Store));

    auto* split = new QSplitter(body());
    tree = new TKVTreeView(split);
    PrepareDeptTree(tree);
    tree->OnChange = [this](QTreeWidgetItem* node) { run([this, node] { nodeChanged(node); }); };

    auto* right = new QWidget(split);
    panels = new QStackedWidget(right);
    // Both panels bind to the same DS, so they show the same current row; only the stacked page
    // decides which fields are seen.
    auto* store = new FieldPanel(DS, nullptr, 1);
    storeNameEdit = store->edit(QStringLiteral("公司名称"), QStringLiteral("COMPANY_NAME"));
    store->edit(QStringLiteral("单位地址"), QStringLiteral("COMPANY_ADDRESS"));
    store->edit(QStringLiteral("邮编"), QStringLiteral("COMPANY_POSTCODE"));
    store->edit(QStringLiteral("电话"), QStringLiteral("COMPANY_PHONE"));
    store->edit(QStringLiteral("传真"), QStringLiteral("COMPANY_FAX"));
    store->edit(QStringLiteral("公司帐号"), QStringLiteral("ACCOUNT_NUMBER"));
    store->edit(QStringLiteral("开户银行"), QStringLiteral("COMPANY_BANK"));
    store->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    store->edit(QStringLiteral("E_MAIL"), QStringLiteral("COMPANY_EMAIL"));
    storePanel = headed(QStringLiteral("公司资料"), store, panels);
    auto* dept = new FieldPanel(DS, nullptr, 1);
    // The department name edits COMPANY_NAME, the same column as storeNameEdit on the other page.
    deptNameEdit = dept->edit(QStringLiteral("部门名称"), QStringLiteral("COMPANY_NAME"));
    deptPhoneEdit = dept->edit(QStringLiteral("部门电话"), QStringLiteral("COMPANY_PHONE"));
    orderEdit = dept->edit(QStringLiteral("序号"), QStringLiteral("ORDER_ID"), TEditTypes::etInteger);
    deptNoteEdit = dept->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    deptPanel = headed(QStringLiteral("部门资料"), dept, panels);
    panels->addWidget(storePanel);
    panels->addWidget(deptPanel);
    // The first check from DescribeDeptQuery is the PRIOR_ID/ORDER_ID duplicate check, so a
    // repeated order number puts the focus on the order edit.
    Query.CheckData[0].FocusControl = orderEdit;

    // The audit fields sit under both pages and are read-only; their values come from the query's
    // insert and edit data set by StampDeptAudit and StampDeptEdit.
    auto* audit = new FieldPanel(DS, right, 2);
    for (const auto& [label, field] : {std::pair{"修改人员", "EDIT_NAME"}, {"修改日期", "EDIT_DATE"}, {"建档人员", "CREATE_NAME"},
                                       {"建档日期", "CREATE_DATE"}})
        audit->edit(QString::fromUtf8(label), QString::fromLatin1(field))->setReadOnly(true);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(panels, 1);
    rightLayout->addWidget(audit);
    split->setStretchFactor(1, 1);
    // The tree starts at 240 pixels and the panels at 520; the stretch factor gives any extra
    // width to the panels side.
    split->setSizes({240, 520});

    // The tree cannot change under a row being edited.
    DS->OnStateChange = [this] {
        tree->setEnabled(!Query.editing());
        // editClick makes storeNameEdit read-only for the store row, and leaving edit state here
        // is what makes it editable again for department rows.
        if (!Query.editing()) storeNameEdit->setReadOnly(false);
    };
    auto* layout = new QHBoxLayout(body());
    layout->addWidget(split);
    resize(780, 480);
}

TDeptForm::~TDeptForm() {
    // Clears the tree's callbacks so a late change during teardown does not call into a form that
    // is being destroyed.
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

void TDeptForm::firstShow() {
    TKVDForm::firstShow();
    // followNode(true) below reloads anyway for whichever node BuildDeptTree leaves current, and
    // shows the matching panel.
    Query.open();
    shownId_ = Store;
    BuildDeptTree(tree);
    followNode(true);
}

// Returns the current tree node; with none selected it warns and calls AbortAction before
// returning null.
QTreeWidgetItem* TDeptForm::requireNode() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    return node;
}

// With no current node the query is closed and shownId_ falls back to the store id. Without
// reload, a node whose id is already loaded in an open query keeps its row, so moving back to the
// same node costs no query; the panel switch still happens every time.
void TDeptForm::followNode(bool reload) {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        Query.close();
        shownId_ = Store;
        return;
    }
    const QString id = TKVTreeView::NodeId(node);
    panels->setCurrentWidget(node == tree->rootNode() ? storePanel : deptPanel);
    if (!reload && id == shownId_ && Query.active()) return;
    ReopenQuery(Query, DeptRowSql(id));
    shownId_ = id;
}

void TDeptForm::nodeChanged(QTreeWidgetItem*) {
    // The tree is disabled while editing, and the loaded row must stay the one under edit, so
    // selection changes are ignored then.
    if (Query.editing()) return;
    followNode(false);
}

// A new department goes under the selected node. StampDeptAudit puts the node's id into PRIOR_ID
// and limits ORDER_ID to that parent's children; LoadToday runs first because the stamps read
// AppToday. addParent_ lets saveClick add the tree item once the row is saved.
void TDeptForm::addClick() {
    QTreeWidgetItem* node = requireNode();
    LoadToday();
    StampDeptAudit(Query, TKVTreeView::NodeId(node));
    addParent_ = node;
    panels->setCurrentWidget(deptPanel);
    TKVDForm::addClick();
    Query.fieldByName(QStringLiteral("PRIOR_ID")).setValue(TKVTreeView::NodeId(node));
    deptNameEdit->setFocus();
}

// The root node edits the store's row, any other node a department row. For the root, an empty
// query means the store row does not exist yet, so the edit becomes an insert with the store id,
// the store parent id and order 0. Its insert data are cut to creator name and date, so no
// generated id or order is applied.
void TDeptForm::editClick() {
    QTreeWidgetItem* node = requireNode();
    LoadToday();
    addParent_ = nullptr;
    if (node != tree->rootNode()) {
        StampDeptEdit(Query);
        panels->setCurrentWidget(deptPanel);
        TKVDForm::editClick();
        // The base editClick may leave the query unedited, so focus moves only when editing began.
        if (Query.editing()) deptNameEdit->setFocus();
        return;
    }
    panels->setCurrentWidget(storePanel);
    if (Query.isEmpty()) {
        // No store row yet: the first edit makes it.
        Query.InsertData = {{.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
                            {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"}};
        TKVDForm::addClick();
        Query.fieldByName(QStringLiteral("COMPANY_ID")).setValue(Store);
        Query.fieldByName(QStringLiteral("PRIOR_ID")).setValue(QString::fromLatin1(kStoreParentId));
        Query.fieldByName(QStringLiteral("ORDER_ID")).setValue(0);
    } else {
        StampDeptEdit(Query);
        TKVDForm::editClick();
    }
    if (!Query.editing()) return;
    // The store's name is the program's, not changed here.
    Query.fieldByName(QStringLiteral("COMPANY_NAME")).setValue(AppStoreName);
    storeNameEdit->setReadOnly(true);
    // The locked name gets the browse colour so it looks uneditable, and focus skips past it to
    // the next field.
    QPalette p = storeNameEdit->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(AppBrowseColor));
    storeNameEdit->setPalette(p);
    storeNameEdit->nextInFocusChain()->setFocus();
}

// DeptDeleteRefusal refuses the root, a node with children and a department with employees. The
// row is reloaded first when it is not the selected node's, so the base delete acts on the
// selected department. The tree node is dropped and its parent selected only if a count afterwards
// finds no row with that id, so a cancelled or failed delete keeps the node.
void TDeptForm::deleteClick() {
    QTreeWidgetItem* node = requireNode();
    const QString id = TKVTreeView::NodeId(node);
    const QString refusal = DeptDeleteRefusal(id, node == tree->rootNode(), TKVTreeView::HasChildren(node));
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    if (shownId_ != id || Query.isEmpty()) followNode(true);
    TKVDForm::deleteClick();
    if (QueryNumber(Db, QStringLiteral("SELECT COUNT(*) FROM SYS_COMPANY_TABLE WHERE COMPANY_ID = ") + Quoted(id)) == 0) {
        QTreeWidgetItem* parent = node->parent();
        tree->DeleteNode(node, true);
        if (parent) tree->setCurrentItem(parent);
        followNode(true);
    }
}

void TDeptForm::saveClick() {
    if (!Query.editing()) return;
    // The insert state must be read before the base save, since posting ends it.
    const bool inserting = Query.state() == DataSetState::Insert;
    TKVDForm::saveClick();
    // Still editing after the base save means the save failed or was refused, and the tree is left
    // unchanged.
    if (Query.editing()) return;
    const QString id = Query.fieldByName(QStringLiteral("COMPANY_ID")).asString();
    const QString name = Query.fieldByName(QStringLiteral("COMPANY_NAME")).asString();
    // A new department is added under addParent_. An edited department node takes the saved name
    // and id. The root's item is never renamed here.
    if (inserting && addParent_) {
        // A parent whose level is still unread shows the new node when it is opened.
        if (!TKVTreeView::IsPending(addParent_)) tree->AddNode(addParent_, name, id);
    } else if (QTreeWidgetItem* node = tree->currentItem(); node && node != tree->rootNode()) {
        TKVTreeView::SetNodeName(node, name);
        node->setData(0, Qt::UserRole + 1, id);  // the tree keeps the id there
    }
    addParent_ = nullptr;
    followNode(true);
}

// Forgets the pending parent and reloads the current node's row, which also restores that node's
// panel.
void TDeptForm::cancelClick() {
    TKVDForm::cancelClick();
    addParent_ = nullptr;
    followNode(true);
}

void TDeptForm::printClick() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) return;
    // Choice 0 ends without printing; choice 1 gives the numbered lines.
    const int choice = ChooseOption(QStringLiteral("打印选择窗口"), QStringLiteral("不打印序号"), QStringLiteral("打印序号"), this);
    if (choice == 0) return;
    const bool numbered = choice == 1;
    // The root prints the whole tree from the store id, any other node its own row and then its
    // subtree.
    const auto lines = DeptPrintLines(node == tree->rootNode() ? Store : TKVTreeView::NodeId(node), numbered);
    // Only the plain print stops on an empty list; the numbered print goes on even with no lines.
    if (!numbered && lines.empty()) {
        ShowWarning(QStringLiteral("没有数据，不能打印"));
        return;
    }
    if (OnPrint) OnPrint(lines, numbered);
    else PreviewDeptLines(lines, numbered, this);
}

// Copies the lines into an in-memory query and previews them. Plain output adds the print date,
// taken from AppToday or else today's ISO date, and a serial column. Numbered output has neither,
// because the numbers are already in the names.
void PreviewDeptLines(const std::vector<DeptLine>& lines, bool numbered, QWidget* owner) {
    // The list lives in memory: a cached query that reads no stored row and is never applied.
    auto* list = new TKVQuery;
    list->databaseName = Db;
    list->cachedUpdates = true;
    // WHERE 1 = 0 gives the three columns with no rows, so the list holds only the appended lines.
    list->setSql(QStringLiteral("SELECT COMPANY_NAME,COMPANY_PHONE,NOTE FROM SYS_COMPANY_TABLE WHERE 1 = 0"));
    list->open();
    for (const DeptLine& l : lines) {
        try {
            list->append();
            list->fieldByName(QStringLiteral("COMPANY_NAME")).setValue(l.name);
            list->fieldByName(QStringLiteral("COMPANY_PHONE")).setValue(l.phone);
            list->fieldByName(QStringLiteral("NOTE")).setValue(l.note);
            list->post();
        } catch (const std::exception&) {
            if (list->editing()) list->cancel();  // a row that cannot be posted is left out
        }
    }
    list->first();
    TReportDefinition r;
    r.title = QStringLiteral("公司部门资料");
    r.headerLines = {AppStoreName};
    if (!numbered) {
        r.headerLines << QStringLiteral("打印日期:") + (AppToday.isEmpty() ? QDate::currentDate().toString(Qt::ISODate) : AppToday);
        r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
    }
    r.columns.push_back({QStringLiteral("名称"), QStringLiteral("COMPANY_NAME"), 40});
    r.columns.push_back({QStringLiteral("联系电话"), QStringLiteral("COMPANY_PHONE"), 20});
    r.columns.push_back({QStringLiteral("备注"), QStringLiteral("NOTE"), 40, Qt::AlignLeft, false, -1, true});
    r.rowsPerPage = 35;
    // The indentation is the tree's shape: names keep their leading blanks.
    r.cellText = [](const TReportColumn& c, TDataSet& data) -> QString {
        // A column with no field is the serial column: record number 0 prints as 1, record 4 as 5.
        if (c.field.isEmpty()) return QString::number(data.recNo() + 1);
        const TField* f = data.findField(c.field);
        return f ? f->asString() : QString();
    };
    r.reportName = numbered ? QStringLiteral("公司部门组织结构报表") : QStringLiteral("公司部门资料");
    auto* p = new TPrevForm(owner);
    p->Excel.Fields = {{QStringLiteral("COMPANY_NAME"), QStringLiteral("部门名称")},
                       {QStringLiteral("COMPANY_PHONE"), QStringLiteral("电话")},
                       {QStringLiteral("NOTE"), QStringLiteral("备注")}};
    p->Excel.Serial = !numbered;
    p->Excel.ReportName = r.reportName;
    p->setExcelDataSet(list);
    p->setPages(TReportPages(r, *list));
    // The list outlives this function; it is deleted only when the preview window is destroyed.
    QObject::connect(p, &QObject::destroyed, [list] { delete list; });
    p->show();
}

}  // namespace kv
