/*
 * Holds the fixed table of picker descriptions and the pure steps built on it. PickerSql turns a
 * description and a search text into a SELECT, using LikeContains to make the search a literal
 * substring match. ApplyPick turns the chosen row back into the two results. FitColumnWidths is
 * separate arithmetic for display widths.
 */
#include "controls/PickerLogic.h"

#include "data/SqlText.h"

#include <cmath>

namespace kv {

QString LikeContains(const QString& text) {
    QString pattern;
    for (const QChar c : text) {
        // Each backslash, % and _ gets a backslash in front, so with ESCAPE '\' it matches only
        // itself: a_b becomes a\_b before quoting.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_')) pattern += QLatin1Char('\\');
        pattern += c;
    }
    return QStringLiteral(" LIKE '%") + Escaped(pattern) + QStringLiteral("%' ESCAPE '\\'");
}

namespace {
// Nearest whole number, an exact half to the even neighbour.
int RoundEven(double v) { return int(std::nearbyint(v)); }
}  // namespace

std::vector<int> FitColumnWidths(const std::vector<int>& widths, int total) {
    std::vector<int> out = widths;
    const int n = int(widths.size());
    if (n == 0) return out;
    int sum = 0;
    for (int w : widths) sum += w;
    if (sum < total) {
        // Example: widths 10 and 20 with total 102 give sum 30 and grow = RoundEven(72/2 - 1) =
        // 35, so the widths become 45 and 55.
        const int grow = RoundEven(double(total - sum) / n - 1);
        for (int& w : out) w += grow;
    } else {
        // Example: widths 60, 40 and 30 against 102 give sum 130 and a = RoundEven(28/3 - 1) = 8.
        // 60 is over 48 and loses 16; 40 and 30 are over 24 and lose 8; the result is 44, 32 and
        // 22.
        const int a = RoundEven(double(sum - total) / n - 1);
        for (int& w : out) {
            if (w > 10 * a) w -= 4 * a;
            else if (w > 8 * a) w -= 3 * a;
            else if (w > 6 * a) w -= 2 * a;
            else if (w > 3 * a) w -= a;
        }
    }
    for (int& w : out) w = qMax(w, 1);
    return out;
}

const std::vector<PickerInfo>& AllPickerInfos() {
    using K = PickerKind;
    using M = PickMarker;
    // Built once, on the first call. Only GoodsByName and Provider have a code column, and only
    // MoneyName lists all rows.
    static const std::vector<PickerInfo> infos = {
        {K::UserName, "SYS_USER_TABLE", {}, "USE_NAME", {"用户姓名"}, M::G, "员工数据库中找不到符合查找条件的员工资料"},
        {K::GoodsByName, "BOM_ENDPRODUCT_TABLE", "ENDPRODUCT_ID", "ENDPRODUCT_NAME", {"商品编码", "商品名称"}, M::Id,
         "商品数据库中找不到符合查找条件的商品"},
        {K::ProviderStatus, "KV_PROVIDER_STATUS_TABLE", {}, "PROVIDER_STATUS", {"厂商状态"}, M::G,
         "厂商状态数据库找不到符合条件的厂商状态"},
        {K::EmployeePost, "KV_EMPLOYEE_POST_TABLE", {}, "EMPLOYEE_POST", {"职务"}, M::G,
         "职务资料数据库中找不到符合查找条件的职务名称"},
        {K::CardType, "KV_CLIENT_CARD_TYPE_TABLE", {}, "CLIENT_CARD_TYPE", {"证件类别"}, M::SameValue,
         "证件类别数据库中找不到符合查找条件的证件类别资料"},
        {K::GiftName, "KV_GIFT_NAME_TABLE", {}, "GIFT_NAME", {"礼品名称"}, M::SameValue, "礼品数据库中找不到符合查找条件的礼品"},
        {K::ProviderKind, "KV_PROVIDER_KIND_TABLE", {}, "PROVIDER_KIND_NAME", {"厂商类别"}, M::SameValue,
         "厂商类别数据库中不能找到符合查找条件的厂商类别"},
        {K::InvoiceType, "KV_INVOICE_TYPE_TABLE", {}, "INVOICE_TYPE", {"发票类别"}, M::G,
         "发票类别数据库中找不到符合查找条件的发票类别"},
        {K::Provider, "KV_PROVIDER_TABLE", "PROVIDER_ID", "PROVIDER_NAME", {"厂商编号", "厂商名称"}, M::Id,
         "厂商资料数据库中不能找到符合查找条件的厂商记录"},
        {K::MoneyName, "KV_STOCK_MONEY_NAME_TABLE", {}, "MONEY_NAME", {"帐款名称"}, M::G,
         "商品采购收付款的帐款名称数据库中找不到帐款名称资料", true},
        {K::PayMode, "KV_STOCK_PAY_MODE_TABLE", {}, "PAY_MODE", {"付款方式"}, M::G,
         "付款方式数据库中找不到符合查找条件的付款方式"},
        {K::BillType, "KV_STOCK_BILL_TYPE_TABLE", {}, "BILL_TYPE", {"帐款名称"}, M::G,
         "商品采购收付款的帐款名称数据库中找不到帐款名称资料"},
    };
    return infos;
}

const PickerInfo& PickerInfoFor(PickerKind kind) {
    for (const PickerInfo& s : AllPickerInfos())
        if (s.kind == kind) return s;
    // A kind not in the table falls back to the first entry, the user-name picker.
    return AllPickerInfos().front();
}

QString PickerSql(const PickerInfo& info, const QString& text) {
    const QString columns = info.idColumn.isEmpty() ? info.nameColumn : info.idColumn + QStringLiteral(", ") + info.nameColumn;
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + info.table;
    // allRows drops the WHERE, so the MoneyName statement is the same for any text.
    if (!info.allRows) sql += QStringLiteral(" WHERE ") + info.nameColumn + LikeContains(text);
    return sql + QStringLiteral(" ORDER BY ") + info.nameColumn;
}

void ApplyPick(const PickerInfo& info, const QStringList& row, QString& text, QString& marker) {
    const bool twoColumns = !info.idColumn.isEmpty();
    // With a code column the name is the second value and the code the first; a row too short for
    // either yields empty strings.
    const QString name = row.value(twoColumns ? 1 : 0);
    text = name;
    switch (info.marker) {
    case PickMarker::G: marker = QStringLiteral("G"); break;
    case PickMarker::SameValue: marker = name; break;
    case PickMarker::Id: marker = row.value(0); break;
    }
}

}  // namespace kv
