#include "purchasing/ProviderRegionFormUnit.h"

#include "controls/KVNDBGridUnit.h"
#include "controls/KVTreeViewUnit.h"
#include "controls/SelectOptionFormUnit.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/Errors.h"
#include "data/MessageService.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "forms/FieldPanel.h"
#include "goods/GoodsTree.h"
#include "printing/PrevFormUnit.h"
#include "printing/ReportEngine.h"
#include "purchasing/ProviderLogic.h"
#include "purchasing/ProviderTree.h"

#include <QHBoxLayout>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);
QString RegionSql(const QString& id) {
    return QStringLiteral("SELECT * FROM KV_PROVIDER_REGION_TABLE WHERE PROVIDER_REGION_ID = ") + Quoted(id);
}
// Depth first, each name indented by its level.
void CollectRegions(const QString& parent, int level, std::vector<QStringList>& rows) {
    auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT PROVIDER_REGION_ID,PROVIDER_REGION_NAME,NOTE FROM KV_PROVIDER_REGION_TABLE "
                                              "WHERE PRIOR_ID = ") + Quoted(parent) + QStringLiteral(" ORDER BY ORDER_ID"));
    std::vector<std::pair<QString, QStringList>> children;
    for (q->first(); !q->eof(); q->next())
        children.push_back({q->field(0)->asString(), {QString(level * 2, QLatin1Char(' ')) + q->field(1)->asString(), q->field(2)->asString()}});
    for (auto& [id, row] : children) {
        rows.push_back(row);
        if (level < 4) CollectRegions(id, level + 1, rows);
    }
}
}  // namespace

TProviderRegionForm::TProviderRegionForm(QWidget* owner) : TKVDForm(owner) {
    setObjectName(QStringLiteral("ProviderRegionForm"));
    setWindowTitle(QStringLiteral("厂商区域资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("厂商区域资料录入编辑");
    DescribeRegionQuery(Query, QString::fromLatin1(kRegionRoot));
    Query.setSql(RegionSql(QString::fromLatin1(kRegionRoot)));

    auto* split = new QSplitter(body());
    tree = new TKVTreeView(split);
    PrepareProviderRegionTree(tree, QStringLiteral("供货厂商区域"));
    tree->OnChange = [this](QTreeWidgetItem* node) {
        run([this, node] {
            if (node && !Query.editing()) showNode(TKVTreeView::NodeId(node));
        });
    };
    auto* right = new QWidget(split);
    grid = new TKVNDBGrid(right);
    grid->setDataSet(&Query);
    auto* panel = new FieldPanel(DS, right, 1);
    orderEdit = panel->edit(QStringLiteral("序号"), QStringLiteral("ORDER_ID"), TEditTypes::etInteger);
    nameEdit = panel->edit(QStringLiteral("区域名称"), QStringLiteral("PROVIDER_REGION_NAME"));
    noteEdit = panel->edit(QStringLiteral("备注"), QStringLiteral("NOTE"));
    Query.CheckData[0].FocusControl = orderEdit;
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(grid, 1);
    rightLayout->addWidget(panel);
    split->setStretchFactor(1, 1);
    split->setSizes({240, 560});
    DS->OnStateChange = [this] { tree->setEnabled(!Query.editing()); };
    auto* layout = new QHBoxLayout(body());
    layout->addWidget(split);
    resize(820, 520);
}

TProviderRegionForm::~TProviderRegionForm() {
    tree->OnChange = nullptr;
    tree->OnExpanding = nullptr;
}

void TProviderRegionForm::firstShow() {
    TKVDForm::firstShow();
    Query.open();
    BuildProviderRegionTree(tree);
}

void TProviderRegionForm::showNode(const QString& id) {
    ReopenQuery(Query, RegionSql(id));
    ArrangeColumns(grid, Query.FieldsData);
}

QTreeWidgetItem* TProviderRegionForm::requireNode() {
    QTreeWidgetItem* node = tree->currentItem();
    if (!node) {
        ShowWarning(QStringLiteral("必须选择一个节点"));
        AbortAction();
    }
    return node;
}

void TProviderRegionForm::addClick() {
    QTreeWidgetItem* node = requireNode();
    if (TKVTreeView::NodeLevel(node) >= 4) {
        ShowWarning(QStringLiteral("挡案类别只能有四级"));
        AbortAction();
    }
    LoadToday();
    StampRegionAudit(Query, TKVTreeView::NodeId(node));
    addParent_ = node;
    TKVDForm::addClick();
    nameEdit->setFocus();
}

void TProviderRegionForm::editClick() {
    QTreeWidgetItem* node = requireNode();
    if (!node->parent()) return;
    LoadToday();
    StampRegionAudit(Query, TKVTreeView::NodeId(node->parent()));
    addParent_ = nullptr;
    TKVDForm::editClick();
    if (Query.editing()) nameEdit->setFocus();
}

void TProviderRegionForm::saveClick() {
    if (!Query.editing()) return;
    const bool inserting = Query.state() == DataSetState::Insert;
    TKVDForm::saveClick();
    if (Query.editing()) return;
    const QString id = Query.fieldByName(QStringLiteral("PROVIDER_REGION_ID")).asString();
    const QString name = Query.fieldByName(QStringLiteral("PROVIDER_REGION_NAME")).asString();
    if (inserting && addParent_) {
        if (!TKVTreeView::IsPending(addParent_)) tree->AddNode(addParent_, name, id);
        addParent_->setExpanded(true);
    } else if (QTreeWidgetItem* node = tree->currentItem()) {
        TKVTreeView::SetNodeName(node, name);
    }
    addParent_ = nullptr;
}

void TProviderRegionForm::cancelClick() {
    TKVDForm::cancelClick();
    addParent_ = nullptr;
    if (tree->currentItem()) showNode(TKVTreeView::NodeId(tree->currentItem()));
}

void TProviderRegionForm::deleteClick() {
    QTreeWidgetItem* node = requireNode();
    const QString id = TKVTreeView::NodeId(node);
    const QString refusal = RegionDeleteRefusal(id, !node->parent(), node->childCount() > 0);
    if (!refusal.isEmpty()) {
        ShowWarning(refusal);
        AbortAction();
    }
    if (Query.isEmpty()) showNode(id);
    TKVDForm::deleteClick();
    if (QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_REGION_TABLE WHERE PROVIDER_REGION_ID = ") + Quoted(id)) == 0) {
        QTreeWidgetItem* parent = node->parent();
        tree->DeleteNode(node, true);
        if (parent) tree->setCurrentItem(parent);
    }
}

void TProviderRegionForm::printClick() {
    const int choice = ChooseOption(QStringLiteral("打印选择窗口"), QStringLiteral("不打印序号"), QStringLiteral("打印序号"), this);
    if (choice == 0) return;
    std::vector<QStringList> rows;
    CollectRegions(QString::fromLatin1(kRegionRoot), 0, rows);
    if (rows.empty()) {
        ShowWarning(QStringLiteral("没有数据，不能打印"));
        return;
    }
    TReportDefinition r;
    r.title = QStringLiteral("供货厂商区域列表");
    r.headerLines = {AppStoreName};
    if (choice == 2) r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
    r.columns.push_back({QStringLiteral("区域名称"), {}, 40});
    r.columns.push_back({QStringLiteral("备注"), {}, 40, Qt::AlignLeft, false, -1, true});
    if (choice == 2)
        for (size_t i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
    auto* preview = new TPrevForm(this);
    preview->setReport(LayoutReportRows(r, rows));
    preview->show();
}

}  // namespace kv
