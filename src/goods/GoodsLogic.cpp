/*
 * Holds the rules behind the goods, category, unit, label and picture windows and the goods
 * reports, all working on the main database. The Describe functions fill a TKVQuery with its
 * columns, duplicate checks and creation and edit stamps, and the Stamp functions can be called
 * again later to replace those stamps. Every goods query computes its amount and category-name
 * columns from the shared categoryNames map. That map is empty until LoadCategoryNames has run,
 * and until then every category name shows blank. Other functions build SQL text around values
 * passed through Quoted, or run several writes inside one Transaction and return an empty string
 * on success or the message of the step that failed.
 */
#include "goods/GoodsLogic.h"

#include "data/Amounts.h"
#include "data/AppValues.h"
#include "data/Database.h"
#include "data/GbkText.h"
#include "data/Numbering.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"
#include "data/SubtreeCondition.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <cstdio>
#include <memory>

namespace kv {

namespace {

// Db names the database that every statement here uses; Root is the id of the top node of the
// category tree, which stands for the whole catalogue in filters and listings.
const QString Db = QString::fromUtf8(kDatabaseName);
const QString Root = QString::fromLatin1(kGoodsRoot);

// Category names for the goods list's look-up column, shared by the goods queries.
QHash<QString, QString>& categoryNames() {
    static QHash<QString, QString> names;
    return names;
}

// A null price or quantity gives a null amount, so the cell stays empty rather than showing 0.
// Example: 2.5 × 3 = 7.5, cents 750.0, whose fraction is far from .5, so the fast path gives
// round(750)/100 = 7.5. For -7.456, cents is 745.6, which rounds to 746, and copysign gives -7.46.
// Amounts of 1e13 cents or more always go through RoundText.
QVariant moneyValue(const QVariant& price, const QVariant& number) {
    if (price.isNull() || number.isNull()) return {};
    const double v = price.toDouble() * number.toDouble();
    // Away from a half cent, plain rounding gives what RoundText gives, much faster;
    // near one the decimal rounding of RoundText decides.
    const double cents = std::fabs(v) * 100.0;
    if (std::fabs(cents - std::floor(cents) - 0.5) > 1e-6 && cents < 1e13) return std::copysign(std::round(cents), v) / 100.0;
    return RoundText(2, QStringLiteral("四舍五入"), v).toDouble();
}

}  // namespace

// ---- the goods list ----

QStringList GoodsOrderChoices() {
    return {QStringLiteral("按商品编码排序"), QStringLiteral("按商品名称排序"), QStringLiteral("按商品类别排序"),
            QStringLiteral("按商品数量排序")};
}

// The four choices of GoodsOrderChoices are numbered 1 to 4 here in the same order; any other
// number, 0 included, adds no ORDER BY. The second key of each clause keeps the order of ties
// fixed.
QString GoodsOrderClause(int choice) {
    switch (choice) {
    case 1: return QStringLiteral(" ORDER BY ENDPRODUCT_ID,ENDPRODUCT_TYPE_ID");
    case 2: return QStringLiteral(" ORDER BY ENDPRODUCT_NAME,ENDPRODUCT_TYPE_ID");
    case 3: return QStringLiteral(" ORDER BY ENDPRODUCT_TYPE_ID,ENDPRODUCT_NAME");
    case 4: return QStringLiteral(" ORDER BY ENDPRODUCT_NUMBER,ENDPRODUCT_NAME");
    default: return {};
    }
}

// Returns a condition without the word WHERE, padded with spaces. The whole catalogue gives no
// condition, unless only this category is asked for; then it gives only the goods filed directly
// under the root. For any other node it gives the node's own goods, ORed with the condition
// SubtreeCondition writes for the nodes below it. The parentheses let GoodsFindHead join the
// result with AND safely. When SubtreeCondition leaves the text empty, the node's own condition is
// used alone.
QString GoodsCategoryFilter(const QString& nodeId, bool onlyThisCategory) {
    if (nodeId.isEmpty() || nodeId == Root)
        return onlyThisCategory ? QStringLiteral(" ENDPRODUCT_TYPE_ID = ") + Quoted(Root) + QLatin1Char(' ') : QString();
    const QString own = QStringLiteral(" ENDPRODUCT_TYPE_ID = ") + Quoted(nodeId);
    if (onlyThisCategory) return own + QLatin1Char(' ');
    QString below;
    SubtreeCondition(TreeTable::GoodsType, nodeId, below, QString());
    if (below.isEmpty()) return own + QLatin1Char(' ');
    return QStringLiteral(" (ENDPRODUCT_TYPE_ID = ") + Quoted(nodeId) + QStringLiteral(" OR ") + below + QStringLiteral(") ");
}

// order comes from GoodsOrderClause, which begins with a space, so it can follow the table name or
// the filter directly.
QString GoodsListSql(const QString& filter, const QString& order) {
    if (filter.isEmpty()) return QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE ") + order;
    return QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ") + filter + order;
}

// The head ends in "WHERE " or " AND ", so the caller must append a find condition; without one
// the SQL would end in a bare keyword.
QString GoodsFindHead(const QString& filter) {
    if (filter.isEmpty()) return QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ");
    return QStringLiteral("SELECT * FROM BOM_ENDPRODUCT_TABLE WHERE ") + filter + QStringLiteral(" AND ");
}

void DescribeGoodsQuery(TKVQuery& q, bool currencyRight) {
    q.setTableName(QStringLiteral("BOM_ENDPRODUCT_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "ENDPRODUCT_TYPE_NAME", .DisplayLabel = "商品类别", .DisplayWidth = 12, .Footer = "合计:",
         .FindCaption = "商品类别", .FindKind = "BF"},
        {.FieldName = "ENDPRODUCT_ID", .DisplayLabel = "商品编码", .DisplayWidth = 17, .Footer = "@Count", .FindKind = "T"},
        {.FieldName = "ENDPRODUCT_NAME", .DisplayLabel = "商品名称", .DisplayWidth = 24, .FindKind = "T", .Required = true},
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 6, .FindKind = "T"},
        {.FieldName = "COST_PRICE", .DisplayLabel = "商品成本", .DisplayWidth = 10, .Kind = "N", .FindKind = "N",
         .Visible = currencyRight},
        {.FieldName = "SELL_PRICE", .DisplayLabel = "商品售价", .DisplayWidth = 10, .Kind = "N", .FindKind = "N"},
        {.FieldName = "CLIENT_SELL_PRICE", .DisplayLabel = "会员售价", .DisplayWidth = 10, .Kind = "N", .FindKind = "N"},
        {.FieldName = "ENDPRODUCT_NUMBER", .DisplayLabel = "现存数量", .DisplayWidth = 10, .Footer = "@Sum", .Kind = "N",
         .FindKind = "N"},
        {.FieldName = "ENDPRODUCT_MIN_NUMBER", .DisplayLabel = "库存下限", .DisplayWidth = 10, .Kind = "N", .FindKind = "N"},
        {.FieldName = "ENDPRODUCT_MAX_NUMBER", .DisplayLabel = "库存上限", .DisplayWidth = 10, .Kind = "N", .FindKind = "N"},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 20, .FindKind = "T"},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10, .FindKind = "T"},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D", .FindKind = "D"},
        {.FieldName = "COST_MONEY_STOREROOM", .DisplayLabel = "成本金额", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N",
         .Visible = currencyRight},
        {.FieldName = "SELL_MONEY_STOREROOM", .DisplayLabel = "售价金额", .DisplayWidth = 12, .Footer = "@Sum", .Kind = "N"},
        {.FieldName = "ENDPRODUCT_TYPE_ID", .DisplayLabel = "商品类别编号", .Visible = false},
        {.FieldName = "ENDPRODUCT_RECORD_ID", .DisplayLabel = "纪录编号", .Visible = false},
        {.FieldName = "ENDPRODUCT_PICTURE", .DisplayLabel = "图片", .Visible = false},
    };
    // Each check adds its field conditions to this head. The first refuses a row whose code and
    // name both match a stored row, even when they are empty. The second only asks when the code
    // alone matches, and is skipped for an empty code. The third refuses a repeated record number.
    const QString head = QStringLiteral("SELECT ENDPRODUCT_ID FROM BOM_ENDPRODUCT_TABLE WHERE ");
    // The refusal comes before the question: asking "save anyway?" for a row that is
    // then refused would only mislead.
    q.CheckData = {
        {.Fields = {{.FieldName = "ENDPRODUCT_ID", .ColumnName = "ENDPRODUCT_ID"},
                    {.FieldName = "ENDPRODUCT_NAME", .ColumnName = "ENDPRODUCT_NAME"}},
         .Message = "已有该商品编码、商品名称的商品记录，记录重复不能保存", .KeyField = "ENDPRODUCT_ID", .SqlHead = head,
         .IsDuplicateCheck = true, .SkipWhenEmpty = false},
        {.Fields = {{.FieldName = "ENDPRODUCT_ID", .ColumnName = "ENDPRODUCT_ID"}}, .Message = "已有该商品编码的商品记录，是否保存",
         .KeyField = "ENDPRODUCT_ID", .SqlHead = head, .IsDuplicateCheck = true, .SkipWhenEmpty = true, .AskInstead = true},
        {.Fields = {{.FieldName = "ENDPRODUCT_RECORD_ID", .ColumnName = "ENDPRODUCT_RECORD_ID"}}, .Message = "纪录编号重复",
         .KeyField = "ENDPRODUCT_RECORD_ID", .SqlHead = head, .IsDuplicateCheck = true},
    };
    // Describing the same query again must not add the calculated fields twice;
    // COST_MONEY_STOREROOM stands as the marker for all three.
    if (!q.findField(QStringLiteral("COST_MONEY_STOREROOM"))) {
        q.addCalculatedField(QStringLiteral("ENDPRODUCT_TYPE_NAME"), ColumnType::Text);
        q.addCalculatedField(QStringLiteral("COST_MONEY_STOREROOM"), ColumnType::Float);
        q.addCalculatedField(QStringLiteral("SELL_MONEY_STOREROOM"), ColumnType::Float);
    }
    // The fields are looked up once per column layout, not once per row: the whole
    // catalogue is computed when the list opens.
    struct Fields {
        // A count of -1 forces the lookup on the first call. A different field count means another
        // layout, whose indexes and field pointers replace the stored ones.
        int count = -1;
        int number, cost, sell, type;
        TField *costMoney, *sellMoney, *typeName;
    };
    // Shared, so every copy of the callback uses one cache instead of looking the fields up again.
    auto f = std::make_shared<Fields>();
    // The amounts are rounded row by row as RoundText rounds: summed from the rows, of
    // these fields only.
    q.calcSources = {QStringLiteral("ENDPRODUCT_NUMBER"), QStringLiteral("COST_PRICE"), QStringLiteral("SELL_PRICE")};
    q.OnCalcFields = [f](TDataSet& ds) {
        if (f->count != ds.fieldCount()) {
            f->number = ds.fieldByName(QStringLiteral("ENDPRODUCT_NUMBER")).index();
            f->cost = ds.fieldByName(QStringLiteral("COST_PRICE")).index();
            f->sell = ds.fieldByName(QStringLiteral("SELL_PRICE")).index();
            f->type = ds.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_ID")).index();
            f->costMoney = &ds.fieldByName(QStringLiteral("COST_MONEY_STOREROOM"));
            f->sellMoney = &ds.fieldByName(QStringLiteral("SELL_MONEY_STOREROOM"));
            f->typeName = &ds.fieldByName(QStringLiteral("ENDPRODUCT_TYPE_NAME"));
            f->count = ds.fieldCount();
        }
        // While a row is typed the edit buffer holds its values; otherwise the row does.
        const auto value = [&ds](int column) { return ds.field(column)->value(); };
        const QVariant number = value(f->number);
        f->costMoney->setValue(moneyValue(value(f->cost), number));
        f->sellMoney->setValue(moneyValue(value(f->sell), number));
        // An id missing from the map, or a map not yet loaded, gives an empty name.
        f->typeName->setValue(categoryNames().value(value(f->type).toString()));
    };
    // The list window itself does not number new goods; StampGoodsAudit can be called again with
    // true to add the code.
    StampGoodsAudit(q, false);
}

// Each call replaces both lists. Inserts stamp the creator, the date and a record number prefixed
// "C", and with autoCode also a generated goods code. Edits stamp only the editor and the date.
void StampGoodsAudit(TKVQuery& q, bool autoCode) {
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "ENDPRODUCT_RECORD_ID", .Label = "纪录编号", .Kind = "T", .Prefix = "C"},
    };
    // One width for every window that numbers goods: the year and an 8-digit serial.
    if (autoCode) q.InsertData.push_back({.FieldName = "ENDPRODUCT_ID", .Label = "商品编码", .Width = 12, .Kind = "Y"});
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

// Builds a fresh map and swaps it in at the end, so deleted categories drop out and readers never
// see a map that is half filled.
void LoadCategoryNames(TKVQuery&) {
    QHash<QString, QString> names;
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME FROM BOM_ENDPRODUCT_TYPE_TABLE"));
    for (q->first(); !q->eof(); q->next()) names.insert(q->field(0)->asString(), q->field(1)->asString());
    categoryNames() = names;
}

// Does nothing unless a row is being edited. A field is written back only when trimming changed
// it, so stored codes and names keep no leading or trailing spaces.
void PrepareGoodsSave(TKVQuery& q) {
    if (!q.editing()) return;
    for (const char* name : {"ENDPRODUCT_ID", "ENDPRODUCT_NAME"}) {
        TField& f = q.fieldByName(QString::fromLatin1(name));
        const QString trimmed = f.asString().trimmed();
        if (trimmed != f.asString()) f.setValue(trimmed);
    }
}

// The maximum is tested first, so when a minimum exceeds the maximum, "above" wins. Both tests are
// strict: a quantity of 5 with a minimum of 5 gets no colour here, yet GoodsAtOrBelowMinimum
// counts it.
StockColour GoodsStockColour(const QVariant& number, const QVariant& minimum, const QVariant& maximum) {
    if (number.isNull()) return StockColour::None;
    const double n = number.toDouble();
    if (!maximum.isNull() && n > maximum.toDouble()) return StockColour::AboveMaximum;
    if (!minimum.isNull() && n < minimum.toDouble()) return StockColour::BelowMinimum;
    return StockColour::None;
}

// The goods row is found by record number, but the sales, daily-sales and stock detail rows are
// found by code and name, so code and name must be the stored values. Returns empty on success,
// otherwise the message of the first failing step. The early return skips tx.commit().
QString MoveGoods(const QString& recordId, const QString& code, const QString& name, const QString& newTypeId) {
    const QString match = QStringLiteral(" WHERE ENDPRODUCT_ID = ") + Quoted(code) + QStringLiteral(" AND ENDPRODUCT_NAME = ") + Quoted(name);
    const QString set = QStringLiteral(" SET ENDPRODUCT_TYPE_ID = ") + Quoted(newTypeId);
    const struct {
        QString sql;
        const char* failure;
    } steps[] = {
        {QStringLiteral("UPDATE BOM_ENDPRODUCT_TABLE") + set + QStringLiteral(" WHERE ENDPRODUCT_RECORD_ID = ") + Quoted(recordId),
         "数据保存过程发生错误"},
        {QStringLiteral("UPDATE KV_POS_SELL_DETAIL_TABLE") + set + match, "修改该商品在商品销售单据中的商品类别发生错误"},
        {QStringLiteral("UPDATE KV_POS_DETAIL_TABLE") + set + match, "修改该商品在商品销售单据中的商品类别发生错误"},
        {QStringLiteral("UPDATE KV_STOCK_DETAIL_TABLE") + set + match, "修改该商品在商品采购单据中的商品类别发生错误"},
    };
    // The goods row and its copies move together or not at all.
    Transaction tx(Db);
    for (const auto& s : steps)
        if (!ExecSql(Db, s.sql)) return QString::fromUtf8(s.failure);
    tx.commit();
    return {};
}

// A row with no minimum is excluded explicitly. A row with a null quantity also drops out, because
// a comparison with NULL is never true.
int GoodsAtOrBelowMinimum() {
    return int(QueryNumber(Db, QStringLiteral("SELECT COUNT(ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE WHERE (ENDPRODUCT_NUMBER <= "
                                              "ENDPRODUCT_MIN_NUMBER) AND (NOT(ENDPRODUCT_MIN_NUMBER IS NULL))")));
}

int GoodsAtOrAboveMaximum() {
    return int(QueryNumber(Db, QStringLiteral("SELECT COUNT(ENDPRODUCT_ID) FROM BOM_ENDPRODUCT_TABLE WHERE (ENDPRODUCT_NUMBER >= "
                                              "ENDPRODUCT_MAX_NUMBER) AND (NOT(ENDPRODUCT_MAX_NUMBER IS NULL))")));
}

// ---- categories ----

void DescribeCategoryQuery(TKVQuery& q) {
    // Sequence numbers must be unique among the children of one parent and are compared as
    // numbers. Until StampCategoryAudit is called again with another parent, new categories go
    // under the root.
    q.setTableName(QStringLiteral("BOM_ENDPRODUCT_TYPE_TABLE"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "ORDER_ID", .DisplayLabel = "序号", .DisplayWidth = 6, .Kind = "N", .Required = true},
        {.FieldName = "ENDPRODUCT_TYPE_ID", .DisplayLabel = "纪录编号", .DisplayWidth = 14},
        {.FieldName = "ENDPRODUCT_TYPE_NAME", .DisplayLabel = "商品类别", .DisplayWidth = 16, .Required = true},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "PRIOR_ID", .Visible = false},
        {.FieldName = "CLIENT_AGIO", .Visible = false},
    };
    const QString head = QStringLiteral("SELECT ENDPRODUCT_TYPE_ID FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ");
    q.CheckData = {
        {.Fields = {{.FieldName = "PRIOR_ID", .ColumnName = "PRIOR_ID"},
                    {.FieldName = "ORDER_ID", .ColumnName = "ORDER_ID", .Kind = "N"}},
         .Message = "序号重复", .KeyField = "ORDER_ID", .SqlHead = head, .IsDuplicateCheck = true},
        {.Fields = {{.FieldName = "ENDPRODUCT_TYPE_ID", .ColumnName = "ENDPRODUCT_TYPE_ID"}}, .Message = "纪录编号重复",
         .KeyField = "ENDPRODUCT_TYPE_ID", .SqlHead = head, .IsDuplicateCheck = true},
    };
    StampCategoryAudit(q, Root);
}

// Each call replaces both lists. ORDER_ID is numbered only among the rows whose PRIOR_ID matches
// priorId, so every group of siblings counts on its own.
void StampCategoryAudit(TKVQuery& q, const QString& priorId) {
    q.InsertData = {
        {.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
        {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"},
        {.FieldName = "PRIOR_ID", .Label = "上级类别", .Value = priorId, .Kind = "A"},
        {.FieldName = "ENDPRODUCT_TYPE_ID", .Label = "纪录编号", .Kind = "T"},
        {.FieldName = "ORDER_ID", .Label = "序号", .ExtraCondition = "PRIOR_ID = " + Quoted(priorId), .Kind = "C"},
    };
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

// The refusals are tested in this order and the first one found is returned; empty means the
// delete may go ahead. The child query runs only when hasChildren is false.
QString CategoryDeleteRefusal(const QString& id, bool isRoot, bool hasChildren) {
    if (isRoot || id == Root) return QStringLiteral("根节点不能删除");
    if (hasChildren || QueryNumber(Db, QStringLiteral("SELECT COUNT(ENDPRODUCT_TYPE_ID) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE PRIOR_ID = ") +
                                           Quoted(id)) > 0)
        return QStringLiteral("请先删除该商品类别的下级商品类别");
    const struct {
        const char* table;
        const char* message;
    } refs[] = {
        {"BOM_ENDPRODUCT_TABLE", "商品数据库中有对该纪录的引用，记录不能删除"},
        {"KV_PROVIDER_ENDPRODUCT_TABLE", "有该厂商所供商品纪录，请先删除该厂商的所供商品记录"},
        {"KV_STOCK_DETAIL_TABLE", "商品进出库数据库中有对该纪录的引用，记录不能删除"},
        {"KV_POS_SELL_DETAIL_TABLE", "商品销售数据库中有对该纪录的引用，记录不能删除"},
        {"KV_POS_DETAIL_TABLE", "商品销售日结数据库中有对该纪录的引用，记录不能删除"},
    };
    for (const auto& r : refs) {
        const QString sql = QStringLiteral("SELECT COUNT(ENDPRODUCT_TYPE_ID) FROM ") + QLatin1String(r.table) +
                            QStringLiteral(" WHERE ENDPRODUCT_TYPE_ID =") + Quoted(id);
        if (QueryNumber(Db, sql) > 0) return QString::fromUtf8(r.message);
    }
    return {};
}

// Counts the steps up the PRIOR_ID chain: a child of the root is level 1, and an empty id or the
// root is 0. Any id that is not found in the chain gives 0. The cap of 8 bounds a looping chain.
// Example: A under the root yields Root, so the level is 1.
int CategoryLevel(const QString& id) {
    int level = 0;
    QString current = id;
    // Four levels at most; a damaged chain stops after a few more steps.
    while (!current.isEmpty() && current != Root && level < 8) {
        const QVariant prior =
            QueryValue(Db, QStringLiteral("SELECT PRIOR_ID FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(current));
        if (prior.isNull()) return 0;
        ++level;
        current = prior.toString();
    }
    return level;
}

// Given a path such as "A/B", splitting drops empty pieces, so "A//B" means the same; a piece of
// spaces alone is refused after trimming. Each name is looked up among the children of the
// previous level, and a missing one is created. Returns the id of the last level, or empty with
// the reason. When a later level fails, the levels before it have already been inserted.
QString EnsureCategoryPath(const QString& path, QString* reason) {
    const QStringList names = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const auto fail = [&](const QString& why) {
        if (reason) *reason = why;
        return QString();
    };
    if (names.isEmpty()) return fail(QStringLiteral("商品类别不能为空"));
    if (names.size() > 4) return fail(QStringLiteral("商品类别只能有四级"));
    QString prior = Root;
    for (QString name : names) {
        name = name.trimmed();
        if (name.isEmpty()) return fail(QStringLiteral("商品类别不能为空"));
        if (GbkLength(name) > 20) return fail(QStringLiteral("商品类别名称太长: ") + name);
        QString id = QueryString(Db, QStringLiteral("SELECT ENDPRODUCT_TYPE_ID FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE PRIOR_ID = ") +
                                         Quoted(prior) + QStringLiteral(" AND ENDPRODUCT_TYPE_NAME = ") + Quoted(name));
        if (id.isEmpty()) {
            // Many categories at once: the stamp with a counter (15 characters) never
            // waits for the clock and never meets an id the window stamps (12).
            static int serial = 0;
            // Three base-36 digits from a counter that wraps after 36³ = 46656; serial 35 gives
            // "00Z" and 36 gives "010". The counter lives for the whole process, and the loop
            // draws again until the id is unused.
            do id = TimeStampText() + QString::number(serial++ % 46656, 36).rightJustified(3, QLatin1Char('0')).toUpper();
            while (QueryNumber(Db, QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") +
                                       Quoted(id)) > 0);
            // The new category is placed after its current siblings.
            const int order = int(QueryNumber(Db, QStringLiteral("SELECT MAX(ORDER_ID) FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE PRIOR_ID = ") +
                                                      Quoted(prior))) + 1;
            const QString sql = QStringLiteral("INSERT INTO BOM_ENDPRODUCT_TYPE_TABLE (ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,PRIOR_ID,"
                                               "ORDER_ID,CREATE_NAME,CREATE_DATE) VALUES (:ID,:NAME,:PRIOR,:ORDER,:USER,:TODAY)");
            const QVariantHash values{{QStringLiteral("ID"), id},       {QStringLiteral("NAME"), name},
                                      {QStringLiteral("PRIOR"), prior}, {QStringLiteral("ORDER"), order},
                                      {QStringLiteral("USER"), AppUserName}, {QStringLiteral("TODAY"), WorkingDate()}};
            if (!ExecSql(Db, sql, values)) return fail(QStringLiteral("数据保存过程发生错误"));
        }
        // The next name is searched among the children of this category.
        prior = id;
    }
    return prior;
}

namespace {
// Depth-first: each category is followed by its whole subtree, indented two spaces per level.
// Numbers count within each group of siblings and are padded so that the dots line up. With 12
// siblings, for example, they read "1. " to "12."; with 120, "1.  ", "10. " and "100.". Nothing is
// listed at depth 8 or deeper.
void collectLines(const QString& parent, int depth, bool numbered, std::vector<CategoryLine>& out) {
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT ENDPRODUCT_TYPE_ID,ENDPRODUCT_TYPE_NAME,NOTE FROM BOM_ENDPRODUCT_TYPE_TABLE "
                                             "WHERE PRIOR_ID = ") +
                                  Quoted(parent) + QStringLiteral(" ORDER BY ORDER_ID"));
    struct Row {
        QString id, name, note;
    };
    // All rows are read before recursing, so this query is finished before the deeper calls open
    // their own.
    std::vector<Row> rows;
    for (q->first(); !q->eof(); q->next())
        rows.push_back({q->field(0)->asString(), q->field(1)->asString(), q->field(2)->asString()});
    const int digits = QString::number(rows.size()).size();
    for (size_t i = 0; i < rows.size() && depth < 8; ++i) {
        QString prefix;
        if (numbered) {
            const int pos = int(i) + 1;
            prefix = QString::number(pos) + QLatin1Char('.');
            if (digits == 2 && pos < 10) prefix += QLatin1Char(' ');
            if (digits >= 3) prefix += QString(pos < 10 ? 2 : pos < 100 ? 1 : 0, QLatin1Char(' '));
        }
        out.push_back({QString(depth * 2, QLatin1Char(' ')) + prefix + rows[i].name, rows[i].note});
        collectLines(rows[i].id, depth + 1, numbered, out);
    }
}
}  // namespace

// The root lists the whole tree from depth 0. Any other node gets its own line first, unindented
// and unnumbered, then its subtree from depth 1. An unknown id gives an empty list.
std::vector<CategoryLine> CategoryListLines(const QString& nodeId, bool numbered) {
    std::vector<CategoryLine> out;
    if (nodeId.isEmpty() || nodeId == Root) {
        collectLines(Root, 0, numbered, out);
        return out;
    }
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT ENDPRODUCT_TYPE_NAME,NOTE FROM BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") +
                                  Quoted(nodeId));
    if (q->isEmpty()) return out;
    out.push_back({q->field(0)->asString(), q->field(1)->asString()});
    collectLines(nodeId, 1, numbered, out);
    return out;
}

void DescribeCategoryDiscountQuery(TKVQuery& q) {
    q.setTableName(QStringLiteral("BOM_ENDPRODUCT_TYPE_TABLE"));
    q.useTableStatements();
    // The update sets only the discount and the edit stamps, matched by the row's old id, so this
    // window cannot change any other column of the category.
    q.modifySql = QStringLiteral("UPDATE BOM_ENDPRODUCT_TYPE_TABLE SET CLIENT_AGIO = :CLIENT_AGIO, EDIT_NAME = :EDIT_NAME, "
                                 "EDIT_DATE = :EDIT_DATE WHERE ENDPRODUCT_TYPE_ID = :OLD_ENDPRODUCT_TYPE_ID");
    q.FieldsData = {{.FieldName = "CLIENT_AGIO", .DisplayLabel = "会员折扣", .Kind = "N"}};
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

QString CategoryDiscountSql(const QString& id) {
    return QStringLiteral("SELECT  *  FROM  BOM_ENDPRODUCT_TYPE_TABLE WHERE ENDPRODUCT_TYPE_ID = ") + Quoted(id);
}

// ---- units ----

void DescribeUnitQuery(TKVQuery& q) {
    q.setTableName(QStringLiteral("KV_ENDPRODUCT_UNIT_TABLE"));
    // Units are listed by name, and a repeated name is refused by the check below.
    q.setSql(QStringLiteral("SELECT * FROM KV_ENDPRODUCT_UNIT_TABLE ORDER BY ENDPRODUCT_UNIT"));
    q.useTableStatements();
    q.FieldsData = {
        {.FieldName = "ENDPRODUCT_UNIT", .DisplayLabel = "单位", .DisplayWidth = 10, .Required = true},
        {.FieldName = "DECIMAL_NUMBER", .DisplayLabel = "单位小数位数", .DisplayWidth = 12, .Kind = "N", .Required = true},
        {.FieldName = "NOTE", .DisplayLabel = "备注", .DisplayWidth = 24},
        {.FieldName = "CREATE_NAME", .DisplayLabel = "建档人员", .DisplayWidth = 10},
        {.FieldName = "CREATE_DATE", .DisplayLabel = "建档日期", .DisplayWidth = 11, .Kind = "D"},
        {.FieldName = "EDIT_NAME", .DisplayLabel = "修改人员", .DisplayWidth = 10},
        {.FieldName = "EDIT_DATE", .DisplayLabel = "修改日期", .DisplayWidth = 11, .Kind = "D"},
    };
    q.CheckData = {{.Fields = {{.FieldName = "ENDPRODUCT_UNIT", .ColumnName = "ENDPRODUCT_UNIT"}},
                    .Message = "已有此商品单位,商品单位名称重复", .KeyField = "ENDPRODUCT_UNIT",
                    .SqlHead = "SELECT ENDPRODUCT_UNIT FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ", .IsDuplicateCheck = true}};
    StampUnitAudit(q);
}

void StampUnitAudit(TKVQuery& q) {
    q.InsertData = {{.FieldName = "CREATE_NAME", .Label = "建档人员", .Value = AppUserName, .Kind = "A"},
                    {.FieldName = "CREATE_DATE", .Label = "建档日期", .Value = AppToday, .Kind = "A"}};
    q.EditData = {{.FieldName = "EDIT_NAME", .Label = "修改人员", .Value = AppUserName},
                  {.FieldName = "EDIT_DATE", .Label = "修改日期", .Value = AppToday}};
}

// An empty value is not refused here. Only 0 to 4 pass; text that is not a number converts to 0
// and passes.
QString UnitDecimalsRefusal(const QVariant& decimals) {
    if (decimals.isNull() || decimals.toString().isEmpty()) return {};
    const int d = decimals.toInt();
    if (d < 0) return QStringLiteral("单位小数位数不能小于零");
    if (d > 4) return QStringLiteral("单位小数位数不能大于四");
    return {};
}

// Only the goods table is searched for the unit.
QString UnitDeleteRefusal(const QString& unit) {
    if (QueryNumber(Db, QStringLiteral("SELECT COUNT(ENDPRODUCT_TYPE_ID) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_UNIT =") + Quoted(unit)) > 0)
        return QStringLiteral("商品数据库中有对该纪录的引用，记录不能删除");
    return {};
}

// Matched whole and ignoring case, so "KG" gets 3 decimals while "kg " with a space gets 0.
int NewUnitDecimals(const QString& unit) {
    // Loose goods are weighed: their quantities carry grams.
    static const QStringList weights = {QStringLiteral("公斤"), QStringLiteral("千克"), QStringLiteral("斤"), QStringLiteral("克"),
                                        QStringLiteral("kg"), QStringLiteral("g")};
    return weights.contains(unit, Qt::CaseInsensitive) ? 3 : 0;
}

// An empty unit or one already stored succeeds without a write. Otherwise the unit is inserted
// with the decimals of NewUnitDecimals, and the result of that insert is returned.
bool EnsureUnit(const QString& unit) {
    if (unit.isEmpty()) return true;
    if (QueryNumber(Db, QStringLiteral("SELECT COUNT(*) FROM KV_ENDPRODUCT_UNIT_TABLE WHERE ENDPRODUCT_UNIT = ") + Quoted(unit)) > 0)
        return true;
    return ExecSql(Db,
                   QStringLiteral("INSERT INTO KV_ENDPRODUCT_UNIT_TABLE (ENDPRODUCT_UNIT,DECIMAL_NUMBER,CREATE_NAME,CREATE_DATE) "
                                  "VALUES (:UNIT,:DECIMALS,:USER,:TODAY)"),
                   {{QStringLiteral("UNIT"), unit},
                    {QStringLiteral("DECIMALS"), NewUnitDecimals(unit)},
                    {QStringLiteral("USER"), AppUserName},
                    {QStringLiteral("TODAY"), WorkingDate()}});
}

// ---- labels ----

QString FillLabelList(const QString& code, int count) {
    // Replaces the whole label table with count rows of the same code, numbered 1 to count; a
    // count of 0 or less leaves it empty. A failure returns before tx.commit().
    Transaction tx(Db);
    if (!ExecSql(Db, QStringLiteral("DELETE FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE"))) return QStringLiteral("临时数据删除错误");
    for (int i = 1; i <= count; ++i)
        if (!ExecSql(Db, QStringLiteral("INSERT INTO KV_ENDPRODUCT_EAN_NUMBER_TABLE (ENDPRODUCT_ID,ORDER_ID) VALUES (") + Quoted(code) +
                             QLatin1Char(',') + QString::number(i) + QLatin1Char(')')))
            return QStringLiteral("数据保存过程发生错误");
    tx.commit();
    return {};
}

// Read back in ORDER_ID order, the code appears once per label.
QStringList LabelCodes() {
    QStringList codes;
    auto q = OpenSqlQuery(Db, QStringLiteral("SELECT ENDPRODUCT_ID FROM KV_ENDPRODUCT_EAN_NUMBER_TABLE ORDER BY ORDER_ID"));
    for (q->first(); !q->eof(); q->next()) codes << q->field(0)->asString();
    return codes;
}

// ---- pictures ----

QString GoodsPictureDir() {
    // The install folder comes first, then the folder holding the data file, then the home folder.
    // The folder is created when missing.
    const QString base = !AppInstallDir.isEmpty() ? AppInstallDir
                         : !AppDataDir.isEmpty()  ? QFileInfo(AppDataDir).absolutePath()
                                                  : QDir::homePath();
    const QString dir = base + QStringLiteral("/picture");
    QDir().mkpath(dir);
    return dir;
}

// The picture file is named by the record number alone, with no extension.
QString GoodsPicturePath(const QString& recordId) { return GoodsPictureDir() + QLatin1Char('/') + recordId; }

// An empty record number would point at the folder itself, so it is refused. The copy goes to
// ".new" first, and a leftover from an earlier attempt is removed before it, since QFile::copy
// does not overwrite an existing file. Any failure removes the partial copy and returns false.
bool StoreGoodsPicture(const QString& recordId, const QString& sourceFile) {
    if (recordId.isEmpty()) return false;
    const QString target = GoodsPicturePath(recordId);
    const QString temporary = target + QStringLiteral(".new");
    QFile::remove(temporary);
    if (!QFile::copy(sourceFile, temporary)) {
        QFile::remove(temporary);
        return false;
    }
    // rename() replaces the old picture in one step.
    if (std::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) != 0) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

// ---- cost data and printing ----

std::vector<GoodsColumn> GoodsExportColumns(bool currencyRight) {
    // These match the visible columns of DescribeGoodsQuery, in the same order. Columns flagged as
    // cost are dropped without the currency right.
    const std::vector<GoodsColumn> all = {
        {"ENDPRODUCT_TYPE_NAME", "商品类别"}, {"ENDPRODUCT_ID", "商品编码"},  {"ENDPRODUCT_NAME", "商品名称"},
        {"ENDPRODUCT_UNIT", "单位"},          {"COST_PRICE", "商品成本", true}, {"SELL_PRICE", "商品售价"},
        {"CLIENT_SELL_PRICE", "会员售价"},    {"ENDPRODUCT_NUMBER", "现存数量"}, {"ENDPRODUCT_MIN_NUMBER", "库存下限"},
        {"ENDPRODUCT_MAX_NUMBER", "库存上限"}, {"NOTE", "备注"},              {"CREATE_NAME", "建档人员"},
        {"CREATE_DATE", "建档日期"},          {"EDIT_NAME", "修改人员"},       {"EDIT_DATE", "修改日期"},
        {"COST_MONEY_STOREROOM", "成本金额", true}, {"SELL_MONEY_STOREROOM", "售价金额"},
    };
    std::vector<GoodsColumn> out;
    for (const GoodsColumn& c : all)
        if (currencyRight || !c.isCost) out.push_back(c);
    return out;
}

QStringList GoodsReportChoices(bool currencyRight) {
    // The cost report is offered only with the currency right.
    if (!currencyRight) return {QStringLiteral("打印商品销售金额")};
    return {QStringLiteral("打印商品销售金额"), QStringLiteral("打印商品成本金额")};
}

std::vector<GoodsColumn> PriceListColumns() {
    // The "序号" column has an empty field name: there is no database field to read for it.
    return {{"", "序号"},        {"ENDPRODUCT_ID", "商品编码"}, {"ENDPRODUCT_NAME", "商品名称"},
            {"ENDPRODUCT_UNIT", "单位"}, {"SELL_PRICE", "商品售价"},  {"CLIENT_SELL_PRICE", "优惠售价"}};
}

std::vector<GoodsColumn> StockReportColumns(bool cost) {
    // cost switches the price and amount columns to the cost ones and flags them as cost;
    // otherwise the selling ones are used.
    return {{"", "序号"},
            {"ENDPRODUCT_ID", "商品编码"},
            {"ENDPRODUCT_NAME", "商品名称"},
            {"ENDPRODUCT_UNIT", "单位"},
            {cost ? "COST_PRICE" : "SELL_PRICE", cost ? "成本价格" : "销售价格", cost},
            {"ENDPRODUCT_NUMBER", "数量"},
            {cost ? "COST_MONEY_STOREROOM" : "SELL_MONEY_STOREROOM", "金额", cost}};
}

}  // namespace kv
