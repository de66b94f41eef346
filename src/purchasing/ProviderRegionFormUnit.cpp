/*
 * Provider-region maintenance window built on TKVTreeCodeForm. It hands the base form the region
 * table, its id and name columns, the root kRegionRoot, a depth-limit message, and hooks from
 * ProviderLogic and ProviderTree for query setup, tree building, audit stamping and delete
 * refusal. Printing walks the tree depth first from the root, collecting an indented name and a
 * note for each region. It then shows the rows in a report preview, numbered if the user asks.
 */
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
// Depth first, each name indented by its level.
void CollectRegions(const QString& parent, int level, std::vector<QStringList>& rows) {
    // The children of one parent are read in ORDER_ID order.
    auto q = OpenSqlQuery(kDb, QStringLiteral("SELECT PROVIDER_REGION_ID,PROVIDER_REGION_NAME,NOTE FROM KV_PROVIDER_REGION_TABLE "
                                              "WHERE PRIOR_ID = ") + Quoted(parent) + QStringLiteral(" ORDER BY ORDER_ID"));
    // All children of a level are gathered first, then each is followed at once by its own
    // subtree, which gives depth-first order.
    std::vector<std::pair<QString, QStringList>> children;
    for (q->first(); !q->eof(); q->next())
        children.push_back({q->field(0)->asString(), {QString(level * 2, QLatin1Char(' ')) + q->field(1)->asString(), q->field(2)->asString()}});
    for (auto& [id, row] : children) {
        rows.push_back(row);
        // Regions at level 4 are still listed, but their children are not read, so levels 0 to 4
        // appear.
        if (level < 4) CollectRegions(id, level + 1, rows);
    }
}
}  // namespace

TProviderRegionForm::TProviderRegionForm(QWidget* owner)
    : TKVTreeCodeForm(
          {QStringLiteral("KV_PROVIDER_REGION_TABLE"), QStringLiteral("PROVIDER_REGION_ID"),
           QStringLiteral("PROVIDER_REGION_NAME"), QString::fromLatin1(kRegionRoot), QStringLiteral("区域名称"),
           QStringLiteral("挡案类别只能有四级"),
           [](TKVQuery& q) { DescribeRegionQuery(q, QString::fromLatin1(kRegionRoot)); },
           [](TKVTreeView* t) { PrepareProviderRegionTree(t, QStringLiteral("供货厂商区域")); },
           [](TKVTreeView* t) { BuildProviderRegionTree(t); }, StampRegionAudit, RegionDeleteRefusal},
          owner) {
    setObjectName(QStringLiteral("ProviderRegionForm"));
    setWindowTitle(QStringLiteral("厂商区域资料录入编辑窗口"));
    RightGroupName = QStringLiteral("基本数据录入编辑");
    RightProgramName = QStringLiteral("厂商区域资料录入编辑");
}

void TProviderRegionForm::printClick() {
    // A choice of 0 ends without printing; 2 adds numbering; any other nonzero choice prints
    // without numbers.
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
    // The number column comes first, to line up with the number prepended to each row below.
    if (choice == 2) r.columns.push_back({QStringLiteral("序号"), {}, 6, Qt::AlignRight});
    r.columns.push_back({QStringLiteral("区域名称"), {}, 40});
    r.columns.push_back({QStringLiteral("备注"), {}, 40, Qt::AlignLeft, false, -1, true});
    if (choice == 2)
        for (size_t i = 0; i < rows.size(); ++i) rows[i].prepend(QString::number(i + 1));
    // The preview is parented to this form and shown without blocking.
    auto* preview = new TPrevForm(this);
    preview->setPages(TReportPages(r, rows));
    preview->show();
}

}  // namespace kv
