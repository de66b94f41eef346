#pragma once
// The goods catalogue without widgets: the goods, category and unit queries with their
// rules, the category filter of the goods list, Move, the refusals of category and
// unit deletes, the label list, goods pictures, and what cost data a user may see.

#include "data/KVQuery.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

namespace kv {

inline constexpr const char* kGoodsRoot = "G001";
inline constexpr const char* kGoodsRootText = "商品类别";
inline constexpr const char* kGoodsProgram = "商品资料录入编辑";
inline constexpr const char* kGoodsGroup = "商品库房管理";
// The numbering switch and the other yes/no options of the goods window.
inline constexpr const char* kAutoGoodsCode = "商品资料录入编辑";
inline constexpr const char* kCategoryDiscount = "启用商品类别会员折扣";
inline constexpr const char* kRemindMinimum = "启动最小库存提醒";
inline constexpr const char* kRemindMaximum = "启动最大库存提醒";

// ---- the goods list ----

// The four sort choices of "排序选择窗口" (1..4); 0 (cancelled) leaves the list unsorted.
QStringList GoodsOrderChoices();
QString GoodsOrderClause(int choice);

// The list filter for a tree node: the node alone, or with all its descendants
// depth-first; at the root nothing (all goods) or the root id (no goods).
QString GoodsCategoryFilter(const QString& nodeId, bool onlyThisCategory);
QString GoodsListSql(const QString& filter, const QString& order);
// The statement the find conditions are appended to (in parentheses).
QString GoodsFindHead(const QString& filter);

// Field descriptions, statements, checks and new-row values of the goods query.
// Without the currency right the cost columns stay hidden. The calculated amounts
// and the category name are added and kept up to date.
void DescribeGoodsQuery(TKVQuery& goods, bool currencyRight);
// New-row values: creator, date, record id and, with automatic codes, the code
// (the year and an 8-digit serial). Call before each add and edit.
void StampGoodsAudit(TKVQuery& goods, bool autoCode);
// Categories by id for the "商品类别" column; read again after the tree changes.
void LoadCategoryNames(TKVQuery& goods);
// Code and name trimmed of blanks (before the checks).
void PrepareGoodsSave(TKVQuery& goods);

enum class StockColour { None, BelowMinimum, AboveMaximum };
// Strictly below a set lower limit, strictly above a set upper one (the second wins).
StockColour GoodsStockColour(const QVariant& number, const QVariant& minimum, const QVariant& maximum);

// Moves a goods row to another category together with its copies in the sales lines,
// the settled sales lines and the purchase lines, all in one transaction. Empty on
// success, else the message of the first failure (nothing changed).
QString MoveGoods(const QString& recordId, const QString& code, const QString& name, const QString& newTypeId);

// The start-up reminders: counts of goods at or below / at or above their limits.
int GoodsAtOrBelowMinimum();
int GoodsAtOrAboveMaximum();

// ---- categories ----

void DescribeCategoryQuery(TKVQuery& categories);
void StampCategoryAudit(TKVQuery& categories, const QString& priorId);
// Why a category cannot be deleted, checked in the window's order; empty when it can.
QString CategoryDeleteRefusal(const QString& id, bool isRoot, bool hasChildren);
// Level of a category (1 under the root), 0 for the root or an unknown id.
int CategoryLevel(const QString& id);
// Creates the missing categories of a path "食品/饮料/果汁" and gives the last id;
// empty with a reason when the path is deeper than four levels or a name too long.
QString EnsureCategoryPath(const QString& path, QString* reason);

// The category list printout: the chosen category (none at the root) and all below it,
// depth-first, each level indented by two more blanks; numbered among siblings when asked.
struct CategoryLine {
    QString name;
    QString note;
};
std::vector<CategoryLine> CategoryListLines(const QString& nodeId, bool numbered);

// The member discount page: one top-level category row.
void DescribeCategoryDiscountQuery(TKVQuery& discount);
QString CategoryDiscountSql(const QString& id);

// ---- units ----

void DescribeUnitQuery(TKVQuery& units);
void StampUnitAudit(TKVQuery& units);
// Decimals 0 to 4; empty when the value passes.
QString UnitDecimalsRefusal(const QVariant& decimals);
QString UnitDeleteRefusal(const QString& unit);
// Creates the unit when it is not there yet: weights ("公斤", "斤", "kg" ...) with 3
// decimals, counted units with none. False on failure.
bool EnsureUnit(const QString& unit);
// Quantity decimals of a unit that EnsureUnit creates: 3 for weights, else 0.
int NewUnitDecimals(const QString& unit);

// ---- labels ----

// Empties the label list and puts count rows of the code in it (one transaction).
// Empty on success, else the message to show.
QString FillLabelList(const QString& code, int count);
QStringList LabelCodes();

// ---- pictures ----

// The folder goods pictures are kept in (created on demand).
QString GoodsPictureDir();
QString GoodsPicturePath(const QString& recordId);
// Copies the file in under the goods' record id: first to a temporary name, then the
// old picture is replaced, so a failed copy leaves the old picture in place.
bool StoreGoodsPicture(const QString& recordId, const QString& sourceFile);

// ---- cost data and printing ----

struct GoodsColumn {
    QString field;
    QString caption;
    bool isCost = false;
};
// The spreadsheet export of the goods list: the grid's columns, without the cost
// columns when the user lacks the currency right.
std::vector<GoodsColumn> GoodsExportColumns(bool currencyRight);
// The choices of "打印选择窗口" for the goods report: only with the currency right
// is the cost variant offered.
QStringList GoodsReportChoices(bool currencyRight);
// Price list and stock report columns (field, caption).
std::vector<GoodsColumn> PriceListColumns();
std::vector<GoodsColumn> StockReportColumns(bool costVariant);

}  // namespace kv
