/*
 * Builds the SQL text behind the tree pickers, the employee list and the stock-limit find, without
 * any window. Each tree is a table whose rows point at their parent through PRIOR_ID. TreeLevelFor
 * turns a tree's TreePickInfo into the statements a node of one level uses to read and count its
 * children. EmployeeListSql widens a department to its subtree through SubtreeCondition.
 */
#include "controls/TreePickLogic.h"

#include "data/SqlText.h"

namespace kv {

TreePickInfo GoodsTypeTree() {
    return {TreeTable::GoodsType, QStringLiteral("BOM_ENDPRODUCT_TYPE_TABLE"), QStringLiteral("ENDPRODUCT_TYPE_ID"),
            QStringLiteral("ENDPRODUCT_TYPE_NAME"), 4};
}

TreePickInfo ProviderRegionTree() {
    return {TreeTable::ProviderRegion, QStringLiteral("KV_PROVIDER_REGION_TABLE"), QStringLiteral("PROVIDER_REGION_ID"),
            QStringLiteral("PROVIDER_REGION_NAME"), 4};
}

// A leafLevel of 0 lets departments nest to any depth, so every level gets a count statement.
TreePickInfo DepartmentTree() {
    return {TreeTable::Company, QStringLiteral("SYS_COMPANY_TABLE"), QStringLiteral("COMPANY_ID"),
            QStringLiteral("COMPANY_NAME"), 0};
}

TreeLevel TreeLevelFor(const TreePickInfo& info, int level) {
    const QString select = QStringLiteral("SELECT ") + info.idColumn + QLatin1Char(',') + info.nameColumn +
                           QStringLiteral(",ORDER_ID FROM ") + info.tableName + QStringLiteral(" WHERE PRIOR_ID = ");
    TreeLevel l;
    // Level 0 gets a finished statement with the root id already in it. Deeper levels end at
    // "PRIOR_ID = ", and childKeyKind "C" tells the caller to append the opened node's id quoted.
    // With leafLevel 4, levels 0 to 3 get a countHead and level 4 gets none.
    if (level == 0) {
        l.childHead = select + Quoted(QString::fromLatin1(kTreeRootId));
    } else {
        l.childHead = select;
        l.childKeyKind = QStringLiteral("C");
    }
    l.childTail = QStringLiteral(" ORDER BY ORDER_ID");
    // A node opened at leafLevel reads its children without asking whether they have
    // any, so the tree ends one level below it.
    if (info.leafLevel == 0 || level < info.leafLevel)
        l.countHead = QStringLiteral("SELECT Count(") + info.idColumn + QStringLiteral(") FROM ") + info.tableName +
                      QStringLiteral(" WHERE PRIOR_ID = ");
    return l;
}

QString EmployeeListSql(const QString& departmentId, bool isRoot, bool onlyThisDepartment) {
    QString condition;
    const QString own = QStringLiteral(" COMPANY_ID = ") + Quoted(departmentId) + QLatin1Char(' ');
    // Three cases: only the department itself; a non-root department with everything below it; or
    // the root without onlyThisDepartment, which leaves condition empty, so no WHERE is added.
    if (onlyThisDepartment) {
        condition = own;
    } else if (!isRoot) {
        QString below;
        SubtreeCondition(departmentId, below);
        // When SubtreeCondition writes nothing, the department's own condition is used alone, with
        // no empty OR.
        condition = below.isEmpty() ? own
                                    : QStringLiteral(" (COMPANY_ID = ") + Quoted(departmentId) + QStringLiteral(" OR ") +
                                          below + QStringLiteral(") ");
    }
    QString sql = QStringLiteral("SELECT * FROM KV_EMPLOYEE_TABLE  ");
    if (!condition.isEmpty()) sql += QStringLiteral(" WHERE ") + condition;
    return sql + QStringLiteral(" ORDER BY EMPLOYEE_ID");
}

QString StockLimitName(StockLimit limit) {
    switch (limit) {
    case StockLimit::BelowMinimum: return QStringLiteral("库存下限");
    case StockLimit::AboveMaximum: return QStringLiteral("库存上限");
    case StockLimit::None: break;
    }
    // StockLimit::None falls through to an empty string.
    return {};
}

QString StockLimitCondition(StockLimit limit) {
    switch (limit) {
    case StockLimit::BelowMinimum: return QStringLiteral(" ENDPRODUCT_MIN_NUMBER > ENDPRODUCT_NUMBER @");
    case StockLimit::AboveMaximum: return QStringLiteral(" ENDPRODUCT_NUMBER > ENDPRODUCT_MAX_NUMBER @");
    case StockLimit::None: break;
    }
    return {};
}

}  // namespace kv
