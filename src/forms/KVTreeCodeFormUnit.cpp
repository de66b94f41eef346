/*
 * Shows a code table as a tree. Picking a node reopens the query on that node's row, selected by
 * its id column, so the grid and field panel show that row. Add remembers the chosen node as the
 * parent; a save that inserted then adds a child under it, and any other save renames the current
 * node. Delete first asks codes_ for a refusal, then removes the tree node only once a count finds
 * the row gone. The tree is disabled while the query edits.
 */
#include "forms/KVTreeCodeFormUnit.h"

#include "controls/GridColumns.h"
#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {

TKVTreeCodeForm::TKVTreeCodeForm(TreeCodeTable codes, QWidget* owner) : TKVDForm(owner), codes_(std::move(codes)) {
    // codes_ must already hold the moved table here, since the member is set in the initializer
    // list.
    codes_.describe(Query);
    Query.setSql(rowSql(codes_.rootId));
    auto* split = new QSplitter(body());
    tree = new TKVTreeView(split);
    codes_.prepareTree(tree);
    tree->OnChange = [this](QTreeWidgetItem* node) {
        // Selecting a node while a row is being edited leaves the query alone.
        run([this, node] {
            if (node && !Query.editing()) showNode(TKVTreeView::NodeId(node));
        });
    };

    auto* right = new QWidget(split);
    grid = new TKVNDBGrid(right);
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, right, 1);
    orderEdit = panel->edit(QStringLiteral("序号"), QStringLiteral("ORDER_ID"), TEditTypes::etInteger);
    nameEdit = panel->edit(codes_.nameLabel, codes_.nameColumn);
    noteEdit = panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    // The first check rule that describe set up puts the focus on the order field.
    Query.CheckData[0].FocusControl = orderEdit;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid, 1);
    rightLayout->addWidget(panel);
    split->setStretchFactor(1, 1);
    // The tree starts at 240 pixels; the grid side takes any extra width.
    split->setSizes({240, 560});

    // The tree cannot change under a row being edited.
    DS->OnStateChange = [this] { tree->setEnabled(!Query.editing()); };
    auto* layout = new QHBoxLayout(body());
    layout->addWidget(split);
    resize(820, 520);
}

TKVTreeCodeForm::~TKVTreeCodeForm() {
    // The tree outlives this destructor as a child widget, so its callbacks are cleared to keep
    // them from reaching a half-destroyed form.
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

QString TKVTreeCodeForm::rowSql(const QString& id) const {
    // The id is quoted, so an id of abc gives WHERE idColumn = Quoted("abc") rather than raw text.
    return QStringLiteral("SELECT * FROM %1 WHERE %2 = ").arg(codes_.table, codes_.idColumn) + Quoted(id);
}

void TKVTreeCodeForm::firstShow() {
    TKVDForm::firstShow();
    // The query opens on the root row that the constructor set, before the tree is filled.
    Query.open();
    codes_.buildTree(tree);
}

void TKVTreeCodeForm::showNode(const QString& id) {
    ReopenQuery(Query, rowSql(id));
    // The columns are arranged again after each reopen, since the field list comes from the new
    // result.
    ArrangeColumns(grid, Query.FieldsData);
}

QTreeWidgetItem* TKVTreeCodeForm::requireNode() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        // A missing node warns before the action is handed to AbortAction.
        AbortAction();
    }
    return node;
}

void TKVTreeCodeForm::addClick() {
    QTreeWidgetItem* node = requireNode();
    // A node at level 4 or deeper gets no child; codes_.tooDeep explains why.
    if (TKVTreeView::NodeLevel(node) >= 4) {
        ShowWarning(codes_.tooDeep);
        AbortAction();
    }
    LoadToday();
    // An added row is stamped with the selected node as its parent; an edit stamps the node's own
    // parent instead.
    codes_.stampAudit(Query, TKVTreeView::NodeId(node));
    addParent_ = node;
    TKVDForm::addClick();
    nameEdit->setFocus();
}

void TKVTreeCodeForm::editClick() {
    QTreeWidgetItem* node = requireNode();
    if (!node->parent()) return;  // the root is no row of the table
    LoadToday();
    codes_.stampAudit(Query, TKVTreeView::NodeId(node->parent()));
    addParent_ = nullptr;
    TKVDForm::editClick();
    // The base editClick does nothing on an empty query, so the focus moves only when editing
    // actually started.
    if (Query.editing()) nameEdit->setFocus();
}

void TKVTreeCodeForm::saveClick() {
    if (!Query.editing()) return;
    // The insert state is read before the post, which returns the query to browse.
    const bool inserting = Query.state() == DataSetState::Insert;
    TKVDForm::saveClick();
    // A query still editing after the save means the post did not finish, so the tree is left as
    // it is.
    if (Query.editing()) return;
    const QString id = Query.fieldByName(codes_.idColumn).asString();
    const QString name = Query.fieldByName(codes_.nameColumn).asString();
    if (inserting && addParent_) {
        // A parent whose level is still unread shows the new node when it is opened.
        if (!TKVTreeView::IsPending(addParent_)) tree->AddNode(addParent_, name, id);
        addParent_->setExpanded(true);
    } else if (QTreeWidgetItem* node = tree->currentItem()) {
        // This branch covers an edit, or an insert without a remembered parent; the node takes the
        // saved name.
        TKVTreeView::SetNodeName(node, name);
    }
    addParent_ = nullptr;
}

void TKVTreeCodeForm::cancelClick() {
    TKVDForm::cancelClick();
    addParent_ = nullptr;
    // Reopening on the selected node drops whatever row the cancelled add or edit left showing.
    if (tree->currentItem()) showNode(TKVTreeView::NodeId(tree->currentItem()));
}

void TKVTreeCodeForm::deleteClick() {
    QTreeWidgetItem* node = requireNode();
    const QString id = TKVTreeView::NodeId(node);
    // The refusal is told whether the node is the root and whether it has children; an empty text
    // allows the delete.
    const QString refusal = codes_.deleteRefusal(id, !node->parent(), node->childCount() > 0);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    // The base delete skips an empty query, so the node's row is loaded first.
    if (Query.isEmpty()) showNode(id);
    TKVDForm::deleteClick();
    const QString count = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ").arg(codes_.table, codes_.idColumn);
    // The node goes only when no row with that id is left in the table.
    if (QueryNumber(QString::fromUtf8(kDatabaseName), count + Quoted(id)) == 0) {
        // The parent is taken before DeleteNode, since the node is gone afterwards.
        QTreeWidgetItem* parent = node->parent();
        tree->DeleteNode(node, true);
        if (parent) tree->setCurrentItem(parent);
    }
}

}  // namespace kv
