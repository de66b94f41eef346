#include "settlement/SalesQueryLogic.h"

#include "data/Amounts.h"

namespace kv {

namespace {

double num(TDataSet& ds, const char* name) {
    const TField* f = ds.findField(QString::fromLatin1(name));
    return f ? f->asFloat() : 0;
}

void set(TDataSet& ds, const char* name, const QVariant& v) { ds.fieldByName(QString::fromLatin1(name)).setValue(v); }

void addFields(TKVQuery& q, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (!q.findField(QString::fromLatin1(n))) q.addCalculatedField(QString::fromLatin1(n), ColumnType::Float);
}

QVariant two(double v) { return RoundText(2, QStringLiteral("四舍五入"), v).toDouble(); }

}  // namespace

void AddTicketProfits(TKVQuery& q) {
    addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY", "BILL_GAIN_MONEY"});
    q.OnCalcFields = [](TDataSet& ds) {
        const double sell = num(ds, "SELL_TOTAL_REAL_MONEY") - num(ds, "SELL_COST_MONEY");
        const double ret = num(ds, "RETURN_COST_MONEY") - num(ds, "RETURN_TOTAL_REAL_MONEY");
        set(ds, "SELL_GAIN_MONEY", sell);
        set(ds, "RETURN_GAIN_MONEY", ret);
        const bool selling = ds.fieldByName(QStringLiteral("SELL_TYPE")).asString() == QStringLiteral("商品销售");
        set(ds, "BILL_GAIN_MONEY", selling ? sell : ret);
    };
}

void AddSettlementProfits(TKVQuery& q, bool goodsRows) {
    if (goodsRows) {
        addFields(q, {"SELL_GAIN_MONEY", "RETURN_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_GAIN_MONEY", two(num(ds, "SELL_REAL_MONEY") - num(ds, "SELL_COST_MONEY")));
            set(ds, "RETURN_GAIN_MONEY", two(num(ds, "RETURN_COST_MONEY") - num(ds, "RETURN_REAL_MONEY")));
        };
    } else {
        addFields(q, {"SELL_SUM_GAIN_MONEY", "RETURN_SUM_GAIN_MONEY"});
        q.OnCalcFields = [](TDataSet& ds) {
            set(ds, "SELL_SUM_GAIN_MONEY", two(num(ds, "SELL_SUM_REAL_MONEY") - num(ds, "SELL_SUM_COST_MONEY")));
            set(ds, "RETURN_SUM_GAIN_MONEY", two(num(ds, "RETURN_SUM_COST_MONEY") - num(ds, "RETURN_SUM_REAL_MONEY")));
        };
    }
}

}  // namespace kv
