#include "purchasing/StockBillLogic.h"

#include "data/Amounts.h"
#include "data/Database.h"
#include "data/Decimals.h"
#include "data/RowLocks.h"
#include "data/SqlFunctions.h"
#include "data/SqlText.h"

namespace kv {
namespace {
const QString kDb = QString::fromUtf8(kDatabaseName);

double r2(double v, const QString& mode) { return ParseMoney(RoundText(2, mode, v)); }
}  // namespace

const StockColumns& StockColumnsOf(StockBillKind kind) {
    static const StockColumns into{QString::fromUtf8(kStockIntoBillType), QStringLiteral("应付帐款"), QStringLiteral("B"),
                                   QStringLiteral("商品采购入库单管理"),
                                   QStringLiteral("STOCK_NUMBER"), QStringLiteral("STOCK_PRICE"),
                                   QStringLiteral("STOCK_COST_PRICE"), QStringLiteral("STOCK_MONEY"),
                                   QStringLiteral("STOCK_TAX_MONEY"), QStringLiteral("STOCK_DETAIL_MONEY"),
                                   QStringLiteral("STOCK_MONEY"), QStringLiteral("STOCK_TAX_MONEY"),
                                   QStringLiteral("STOCK_SHOULD_MONEY"), QStringLiteral("STOCK_ALREADY_MONEY"),
                                   QStringLiteral("STOCK_OWE_MONEY"), QStringLiteral("STOCK_COST_MONEY"),
                                   QStringLiteral("付款单据"), QStringLiteral("PAY_MONEY")};
    static const StockColumns ret{QString::fromUtf8(kStockReturnBillType), QStringLiteral("应收帐款"), QStringLiteral("C"),
                                  QStringLiteral("商品采购退货单管理"),
                                  QStringLiteral("RETURN_NUMBER"), QStringLiteral("RETURN_PRICE"),
                                  QStringLiteral("RETURN_COST_PRICE"), QStringLiteral("RETURN_MONEY"),
                                  QStringLiteral("RETURN_TAX_MONEY"), QStringLiteral("RETURN_DETAIL_MONEY"),
                                  QStringLiteral("RETURN_MONEY"), QStringLiteral("RETURN_TAX_MONEY"),
                                  QStringLiteral("RETURN_SHOULD_MONEY"), QStringLiteral("RETURN_ALREADY_MONEY"),
                                  QStringLiteral("RETURN_OWE_MONEY"), QStringLiteral("RETURN_COST_MONEY"),
                                  QStringLiteral("收款单据"), QStringLiteral("RETURN_MONEY")};
    return kind == StockBillKind::Return ? ret : into;
}

Rounding PurchaseRounding() {
    try {
        return ReadDecimalSetting(QStringLiteral("商品采购单据"));
    } catch (const std::exception&) {
        return Rounding{1, QStringLiteral("四舍五入")};
    }
}

StockLineAmounts LineFromPrice(StockLineAmounts a, const QString& mode) {
    a.money = r2(a.price * a.number, mode);
    a.detail = r2(a.money - a.tax, mode);
    return a;
}

StockLineAmounts LineFromMoney(StockLineAmounts a, const QString& mode) {
    if (a.number > 0) {
        a.price = r2(a.money / a.number, mode);
        a.priceCleared = false;
    } else {
        a.price = 0;
        a.priceCleared = true;
    }
    return a;
}

StockLineAmounts LineFromTax(StockLineAmounts a, const QString& mode) {
    a.detail = r2(a.money - a.tax, mode);
    return a;
}

StockLineAmounts LineFromDetail(StockLineAmounts a, const QString& mode) {
    a.tax = r2(a.money - a.detail, mode);
    return a;
}

bool RecomputeStockBillTotals(const QString& id, const Rounding& head) {
    const StockColumns& c = StockColumnsOf(StockBillKindOf(id));
    const QString key = Quoted(id);
    try {
        // Sums read and written with the document's row ours: nobody's line or money row
        // saved meanwhile is left out of what is written.
        Transaction tx(kDb);
        LockRows(Database::main(), QStringLiteral("KV_STOCK_MASTER_TABLE"), QStringLiteral("BILL_RECORD_ID = :B"),
                 {{QStringLiteral("B"), id}});
        // Empty line values count as 0: one empty amount must not empty the sum.
        const QVariantList sums =
            QueryValue(kDb, QStringLiteral("SELECT SUM(COALESCE(%1,0)), SUM(COALESCE(%2,0) * COALESCE(%3,0)), "
                                           "SUM(COALESCE(%4,0)) FROM KV_STOCK_DETAIL_TABLE WHERE BILL_RECORD_ID = ")
                                .arg(c.money, c.costPrice, c.number, c.detail) +
                                key)
                .toList();
        const double money = sums.value(0).toDouble(), cost = sums.value(1).toDouble(),
                     should = sums.value(2).toDouble();
        const double already = QueryNumber(
            kDb, QStringLiteral("SELECT SUM(COALESCE(%1,0)) FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID = ").arg(c.moneyAmount) +
                     key);
        const auto t = [&](double v) { return RoundText(head.decimals, head.mode, v); };
        const bool ok = ExecSql(kDb, QStringLiteral("UPDATE KV_STOCK_MASTER_TABLE SET ") + c.headMoney + QLatin1Char('=') + t(money) +
                                QLatin1Char(',') + c.headCost + QLatin1Char('=') + t(cost) + QLatin1Char(',') +
                                c.headShould + QLatin1Char('=') + t(should) + QLatin1Char(',') + c.headTax +
                                QLatin1Char('=') + t(money - should) + QLatin1Char(',') + c.headAlready +
                                QLatin1Char('=') + t(already) + QLatin1Char(',') + c.headOwe + QLatin1Char('=') +
                                t(should - already) + QStringLiteral(" WHERE BILL_RECORD_ID = ") + key);
        if (ok) tx.commit();
        return ok;
    } catch (const std::exception&) {
        return false;
    }
}

bool StockBillHasMoneyRows(const QString& id) {
    return QueryNumber(kDb, QStringLiteral("SELECT COUNT(BILL_RECORD_ID) FROM KV_STOCK_MONEY_TABLE WHERE BILL_RECORD_ID =") +
                                Quoted(id)) > 0;
}

QString ProviderLookupSql(bool byName, const QString& typed) {
    const QString column = byName ? QStringLiteral("PROVIDER_NAME") : QStringLiteral("PROVIDER_ID");
    return QStringLiteral("SELECT * FROM KV_PROVIDER_TABLE WHERE ") + column + QStringLiteral("  LIKE ") +
           Quoted(QStringLiteral("%") + typed + QStringLiteral("%")) + QStringLiteral(" ORDER BY ") + column;
}

QString GoodsLookupSql(bool byName, const QString& typed) {
    const QString column = byName ? QStringLiteral("A.ENDPRODUCT_NAME") : QStringLiteral("A.ENDPRODUCT_ID");
    return QStringLiteral("SELECT A.ENDPRODUCT_ID,A.ENDPRODUCT_NAME,A.ENDPRODUCT_UNIT,A.SELL_PRICE,A.COST_PRICE,A.ENDPRODUCT_TYPE_ID "
                          " FROM BOM_ENDPRODUCT_TABLE A WHERE  ") +
           column + QStringLiteral(" LIKE ") + Quoted(QStringLiteral("%") + typed + QStringLiteral("%")) +
           QStringLiteral(" ORDER BY ") + column;
}

bool ProviderOnFile(const QString& id, const QString& name) {
    return !id.isEmpty() && !name.isEmpty() &&
           QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM KV_PROVIDER_TABLE WHERE PROVIDER_ID = ") + Quoted(id) +
                                QStringLiteral(" AND PROVIDER_NAME = ") + Quoted(name)) > 0;
}

bool GoodsOnFile(const QString& id, const QString& name) {
    return !id.isEmpty() && !name.isEmpty() &&
           QueryNumber(kDb, QStringLiteral("SELECT COUNT(*) FROM BOM_ENDPRODUCT_TABLE WHERE ENDPRODUCT_ID = ") + Quoted(id) +
                                QStringLiteral(" AND ENDPRODUCT_NAME = ") + Quoted(name)) > 0;
}

}  // namespace kv
